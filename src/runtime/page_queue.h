// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPicture>
#include <QRect>
#include <QString>
#include <vector>

namespace rt {

// A recorded page picture kept packed (zstd) until it is drawn: a page of
// text records its font with every item and shrinks to a fraction, so a
// queue of tens of thousands of pages stays small. Unpacking a page costs
// far less than drawing it.
class PagePicture
{
public:
    PagePicture() = default;
    // Implicit both ways: a page is its picture.
    // NOLINTNEXTLINE(google-explicit-constructor)
    PagePicture(const QPicture& picture);
    // NOLINTNEXTLINE(google-explicit-constructor)
    operator QPicture() const;

private:
    QByteArray packed_;
    QRect bounds_;       // set apart from the recording, so kept apart
    bool whole_ = false; // not packed after all
};

// The pages of one report run, in page order: each finished page recorded as
// a picture drawn in points (1/72 inch) from the paper's top left corner, so
// that the preview can scale it and the printer replay it.
struct PreviewPage
{
    QString name; // text 80: how the page is named in the queue ("Page 3")
    PagePicture picture;
};

struct PageQueue
{
    QPageLayout layout{QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()};
    std::vector<PreviewPage> pages;

    int records() const { return static_cast<int>(pages.size()); }
    void free() { pages.clear(); }
};

} // namespace rt
