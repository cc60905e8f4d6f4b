// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

// The pages of the help folder with their titles, keywords and words, for the
// help viewer's search.
class HelpIndex
{
public:
    struct Page
    {
        QString fileName; // inside the folder, e.g. "index.html"
        QString title;
        QStringList keywords;
        QStringList words; // of title, keywords and text, lower case
    };

    // Reads every *.html page of the folder (a resource folder such as
    // ":/help/" or a directory on disk).
    explicit HelpIndex(const QString& root);

    const QString& root() const { return root_; }
    const std::vector<Page>& pages() const { return pages_; }
    // Where a page of the folder can be shown from.
    QUrl url(const QString& fileName) const;

    // Pages that hold every word of the query (a word matches the start of a
    // page's word): those whose title holds them first, then those whose
    // keywords do, then the rest, each group by title. A blank query gives
    // every page.
    std::vector<const Page*> search(const QString& query) const;

private:
    QString root_;
    std::vector<Page> pages_;
};

inline const QString helpContentsPage = QStringLiteral("index.html");
