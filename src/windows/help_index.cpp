// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/help_index.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// Reads the help folder once into memory and answers word searches over it. The constructor takes
// the title, keywords and plain text of each page and reduces them to a list of distinct
// lower-case words. A query is split by the same function as the pages, so case and punctuation
// are treated alike on both sides. Results are pointers into the index's own page list and must
// not be used after the index is gone.
QStringList wordsOf(const QString& text)
{
    // Any run of characters other than letters, digits and underscores separates words: "Convert
    // .CSV-files" gives "convert", "csv" and "files". Without the Unicode option an accented
    // letter would split its word.
    static const QRegularExpression nonWord(QStringLiteral("[^\\w]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return text.toLower().split(nonWord, Qt::SkipEmptyParts);
}

bool anyStartsWith(const QStringList& words, const QString& prefix)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const QString& word) { return word.startsWith(prefix); });
}

// Gives the content of the first keywords tag that has a quoted value, or an empty string when
// there is none.
QString metaKeywords(const QString& html)
{
    // <meta name="keywords" content="..."> with its attributes in either order.
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The character required after the name keeps longer names such as "keywords2" from matching.
    static const QRegularExpression isKeywords(
        QStringLiteral("\\bname\\s*=\\s*[\"']?keywords[\"'\\s>/]"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression content(
        QStringLiteral("\\bcontent\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"),
        QRegularExpression::CaseInsensitiveOption);
    auto tags = meta.globalMatch(html);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        if (!isKeywords.match(tag).hasMatch())
            continue;
        const auto value = content.match(tag);
        if (value.hasMatch())
            return value.captured(2).isNull() ? value.captured(3) : value.captured(2);
    }
    return {};
}

} // namespace

HelpIndex::HelpIndex(const QString& root) : root_(root)
{
    // url() joins root and file name directly, so the root needs its closing slash. An empty root
    // stays empty, as a lone "/" would mean the top of the file system.
    if (!root_.isEmpty() && !root_.endsWith(u'/'))
        root_ += u'/';
    const QDir dir(root_);
    const QStringList files =
        dir.entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (const QString& fileName : files) {
        QFile file(dir.filePath(fileName));
        // A page that cannot be opened is left out of the index; the others are still read.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        QTextDocument document;
        document.setHtml(html);
        Page page;
        page.fileName = fileName;
        page.title = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
        // The file name stands in for a missing title, so the page still has something to be
        // listed by.
        if (page.title.isEmpty())
            page.title = fileName;
        // Keywords are parted by commas only and may hold several words: "film, comic books, ,"
        // gives "film" and "comic books".
        for (const QString& keyword : metaKeywords(html).split(u',', Qt::SkipEmptyParts)) {
            if (!keyword.trimmed().isEmpty())
                page.keywords << keyword.trimmed();
        }
        page.words =
            wordsOf(page.title + u' ' + page.keywords.join(u' ') + u' ' + document.toPlainText());
        page.words.removeDuplicates();
        pages_.push_back(std::move(page));
    }
}

QUrl HelpIndex::url(const QString& fileName) const
{
    // A resource path gets the scheme Qt expects: ":/help/" and "index.html" become
    // "qrc:/help/index.html". Other folders give a file URL with an absolute path.
    const QString path = root_ + fileName;
    if (path.startsWith(u":/"))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(QDir(root_).absoluteFilePath(fileName));
}

std::vector<const HelpIndex::Page*> HelpIndex::search(const QString& query) const
{
    const QStringList wanted = wordsOf(query);
    std::vector<std::pair<int, const Page*>> found;
    for (const Page& page : pages_) {
        // With no words wanted this holds for each page, which is how a blank query lists them
        // all.
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&](const QString& word) {
            return anyStartsWith(page.words, word);
        });
        if (!all)
            continue;
        // Pages named by the words come first, then those indexed under them.
        auto holdsAll = [&](const QStringList& words) {
            return !wanted.isEmpty() &&
                   std::all_of(wanted.begin(), wanted.end(),
                               [&](const QString& word) { return anyStartsWith(words, word); });
        };
        // For "conv rec", a page titled "Converting Records" ranks 0. One titled "Converting" with
        // the keyword "records" ranks 1, since title and keywords are pooled. If "records" stands
        // only in its text, it ranks 2. A blank query ranks each page 2, leaving the order to the
        // titles.
        const int rank = holdsAll(wordsOf(page.title))                                     ? 0
                         : holdsAll(wordsOf(page.title + u' ' + page.keywords.join(u' '))) ? 1
                                                                                           : 2;
        found.emplace_back(rank, &page);
    }
    // The stable sort keeps pages of equal rank and title in file name order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return QString::localeAwareCompare(a.second->title, b.second->title) < 0;
    });
    std::vector<const Page*> result;
    result.reserve(found.size());
    for (const auto& entry : found)
        result.push_back(entry.second);
    return result;
}
