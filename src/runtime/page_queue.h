// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPageLayout>
#include <QPicture>
#include <QString>
#include <vector>

namespace rt {

// The pages of one report run, in page order: each finished page recorded as
// a picture drawn in points (1/72 inch) from the paper's top left corner, so
// that the preview can scale it and the printer replay it.
struct PreviewPage
{
    QString name; // text 80: how the page is named in the queue ("Page 3")
    QPicture picture;
};

struct PageQueue
{
    QPageLayout layout{QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()};
    std::vector<PreviewPage> pages;

    int records() const { return static_cast<int>(pages.size()); }
    void free() { pages.clear(); }
};

} // namespace rt
