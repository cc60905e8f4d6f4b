// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/summary_report.h"

#include "data/captions.h"
#include "reports/page_band.h"
#include "runtime/text.h"
#include "runtime/values.h"

#include <array>

namespace rpt {

namespace {

// parseSummaryOptions casts a word's index to SummaryGrouping, so the words must stand in the
// order of the enumerators.
constexpr std::array<const char16_t*, 3> groupingWords = {u"category", u"publisher", u"series"};
// The same rule holds here for SummaryColumn: "price" has index 3 and becomes SummaryColumn(3).
constexpr std::array<const char16_t*, 5> columnWords = {u"name", u"entries", u"value", u"price",
                                                        u"share"};

// Ignores case, so "Publisher" gives 1 among the grouping words. A word not in the list gives -1,
// and so does an empty one, which is how a missing argument is noticed.
template <std::size_t N>
int wordIndex(const std::array<const char16_t*, N>& words, QStringView word)
{
    for (std::size_t i = 0; i < N; ++i)
        if (word.compare(QStringView(words[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Blanks at the end are cut because the captions are built into longer labels, where they would
// leave gaps before the next word or the colon.
QString caption(int n)
{
    return rt::trimRight(FIELD.at(std::size_t(n)));
}

// Gives the number of the grouped field's caption. The switch has no default, so a compiler that
// checks enumerations can point out a grouping added later; until it has a case, it would get the
// category's caption.
int groupingCaption(SummaryGrouping by)
{
    switch (by) {
    case SummaryGrouping::Publisher:
        return 3;
    case SummaryGrouping::Series:
        return 4;
    case SummaryGrouping::Category:
        break;
    }
    return 2;
}

// An index into the captions, like the numbers in the table of short reports, where 8 and 14 head
// the two columns of the value report.
constexpr int valueCaption = 8;
constexpr int priceCaption = 14;
constexpr int buyDateCaption = 16;

// A sum as a plain number: "-1234.50".
QString plainAmount(qint64 cents)
{
    // The sign is taken off first, because division drops it for sums under one unit: -50 / 100 is
    // 0. With the magnitude, -50 becomes "-", 0 and 50, thus "-0.50". The cents are padded to two
    // digits, so 5 gives "0.05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString dateText(std::optional<qint32> day)
{
    return day ? rt::formatDatePicture(*day) : QString();
}

// Positions in inches from the band's top left corner. Every figure is
// right-aligned in a box wide enough for the widest sum a file can hold
// (CollectionSummary::largestSum, and twice it for the difference), so no
// figure reaches into its neighbour or its label.
constexpr qreal firstRow = 0.052;
constexpr qreal secondRow = 0.281;
constexpr qreal nameX = 0.063;
// The name ends at 0.063 + 4.85 = 4.913, before the share box at 5.0 in the same row.
constexpr qreal nameWidth = 4.85;
constexpr int nameCharacters = 60;
// This box, priceBox and figureBox all end at 5.936, which gives the rows and the closing figures
// one right edge.
constexpr QRectF shareBox(5.0, 0, 0.936, 0);
// The three boxes of the second row follow each other without touching: entries end at 1.65, the
// value runs from 1.75 to 3.80, the price starts at 3.88.
constexpr QRectF entriesBox(0.45, 0, 1.2, 0);
constexpr QRectF valueBox(1.75, 0, 2.05, 0);
constexpr QRectF priceBox(3.88, 0, 2.056, 0);
constexpr qreal figureLabelX = 0.063;
constexpr qreal figureLabelWidth = 3.85;
constexpr QRectF figureBox(3.95, 0, 1.986, 0);
constexpr qreal figureLine = 0.177;

// The boxes above hold only a horizontal place and a width; their y of 0 is replaced here by the
// line wanted.
QRectF at(const QRectF& box, qreal y)
{
    return QRectF(box.x(), y, box.width(), box.height());
}

} // namespace

// Reads the options from left to right; when one is repeated, the last counts. On failure `choice`
// keeps what was read before the bad option, so a caller should drop it then, as makeSummaryReport
// does.
bool parseSummaryOptions(const QStringList& options, SummaryChoice& choice, QString& error,
                         bool* byGiven)
{
    // Cleared before anything is read, so the caller gets a defined value even if the first option
    // fails.
    if (byGiven)
        *byGiven = false;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        if (option == u"--descending") {
            choice.order = Qt::DescendingOrder;
            continue;
        }
        const bool by = option == u"--by";
        if (!by && option != u"--sort") {
            error = QStringLiteral("The summary takes no option \"%1\".").arg(option);
            return false;
        }
        // Steps over the argument so that the loop doesn't take it for an option. If the option is
        // the last one, the word stays empty, wordIndex gives -1 and the error below is set.
        const QString word = i + 1 < options.size() ? options[++i] : QString();
        const int index = by ? wordIndex(groupingWords, word) : wordIndex(columnWords, word);
        if (index < 0) {
            error = by ? QStringLiteral("--by takes category, publisher or series")
                       : QStringLiteral("--sort takes name, entries, value, price or share");
            return false;
        }
        if (by) {
            choice.by = SummaryGrouping(index);
            if (byGiven)
                *byGiven = true;
        } else {
            choice.column = SummaryColumn(index);
        }
    }
    return true;
}

QString summaryGroupingCaption(SummaryGrouping by)
{
    return caption(groupingCaption(by));
}

QString summaryGroupName(const QString& name, SummaryGrouping by)
{
    return name.isEmpty() ? QStringLiteral("(no %1)").arg(caption(groupingCaption(by))) : name;
}

QString summaryCount(qint64 count)
{
    QString text = QString::number(count < 0 ? -count : count);
    // Sets commas from the right, so that the places still to come don't move: "1234567" gets one
    // at 4, then at 1. The loop stops at 0, so "123456" has no comma in front. The sign is added
    // afterwards and can't be counted as a digit.
    for (qsizetype at = text.size() - 3; at > 0; at -= 3)
        text.insert(at, u',');
    return count < 0 ? u'-' + text : text;
}

QString summaryAmount(qint64 cents)
{
    return cents == 0 ? QStringLiteral("$0.00") : rt::formatCurrencyCents(cents);
}

QString summaryShare(std::optional<qint64> tenths)
{
    if (!tenths)
        return {};
    // 125 tenths give 12 and 5, so "12.5%"; 5 tenths give "0.5%". The last per cent sign has no
    // digit after it, so arg() leaves it in the text.
    return QStringLiteral("%1.%2%").arg(*tenths / 10).arg(*tenths % 10);
}

namespace {

QString countIn(qint64 n, bool plain)
{
    return plain ? QString::number(n) : summaryCount(n);
}

QString amountIn(qint64 cents, bool plain)
{
    return plain ? plainAmount(cents) : summaryAmount(cents);
}

} // namespace

// The labels are put together from the current captions: with the value's caption renamed to
// "Worth", the second one reads "Total Worth". The order here is the order in which printTexts
// prints them.
std::vector<SummaryTexts::Figure> summaryFigures(const CollectionSummary& summary, bool plain)
{
    const QString value = caption(valueCaption);
    const QString price = caption(priceCaption);
    const QString buyDate = caption(buyDateCaption);
    return {
        {QStringLiteral("Entries"), countIn(summary.total().entries, plain)},
        {QStringLiteral("Total ") + value, amountIn(summary.total().value, plain)},
        {QStringLiteral("Total ") + price, amountIn(summary.total().price, plain)},
        {value + QStringLiteral(" less ") + price, amountIn(summary.difference(), plain)},
        {QStringLiteral("Entries without ") + value, countIn(summary.withoutValue(), plain)},
        {QStringLiteral("Oldest ") + buyDate, dateText(summary.oldestBuyDate())},
        {QStringLiteral("Newest ") + buyDate, dateText(summary.newestBuyDate())},
    };
}

QStringList summaryHeadings(SummaryGrouping by)
{
    // The order must match the cells of the rows in summaryTexts.
    return {caption(groupingCaption(by)), QStringLiteral("Entries"), caption(valueCaption),
            caption(priceCaption), QStringLiteral("Share")};
}

SummaryTexts summaryTexts(const CollectionSummary& summary, const SummaryChoice& choice, bool plain)
{
    const auto share = [plain](std::optional<qint64> tenths) {
        // Plain drops the per cent sign, "12.5%" to "12.5". An empty share is chopped by 0, since
        // chopped() must not be given more than the text's length.
        const QString shown = summaryShare(tenths);
        return plain ? shown.chopped(shown.isEmpty() ? 0 : 1) : shown;
    };
    SummaryTexts texts;
    texts.figures = summaryFigures(summary, plain);
    texts.headings = summaryHeadings(choice.by);
    // The groups arrive chosen and sorted by the summary; here they only become text. The share is
    // that of the group's value, not of its entries or price. printTexts picks the cells by index,
    // so their order is fixed.
    for (const SummaryGroup& g : summary.groups(choice.by, choice.column, choice.order))
        texts.rows.push_back({summaryGroupName(g.name, choice.by), countIn(g.tally.entries, plain),
                              amountIn(g.tally.value, plain), amountIn(g.tally.price, plain),
                              share(summary.share(g.tally.value))});
    return texts;
}

rt::ReportLayout SummaryReport::layout() const
{
    rt::ReportLayout layout;
    layout.area = QRectF(1.0, 2.0, 6.0, 8.0);
    layout.header = QPointF(1.0, 0.6);
    layout.footer = QPointF(1.0, 10.005);
    return layout;
}

rt::Band SummaryReport::pageHeader() const
{
    rt::Band header;
    header.width = 6.0;
    header.height = 1.406;
    const rt::ReportFont title = arial(16, true, true, darkRed);
    header.text(QRectF(0.3, 0.24, 0, 0.406), title, QStringLiteral("Quirlane summary by -"));
    header.text(QRectF(4.1, 0.24, 0, 0.406), title, printedCaption(groupingCaption(choice_.by)));
    addHeadingBox(header, QRectF(0.021, 0.813, bandWidth, 0.521));
    const rt::ReportFont bold = arial(9, true);
    // Uses the same boxes as the rows in printTexts, so each heading ends at the right edge of its
    // figures. Name and share stand in the first line, the other three in the second, as in the
    // rows.
    const auto right = [&](const QRectF& box, qreal y, const QString& text) {
        header.text(at(box, y), bold, text, Qt::AlignRight);
    };
    header.text(QRectF(nameX, 0.875, 0, 0), bold, printedCaption(groupingCaption(choice_.by)));
    right(shareBox, 0.875, QStringLiteral("Share"));
    right(entriesBox, 1.104, QStringLiteral("Entries"));
    right(valueBox, 1.104, printedCaption(valueCaption));
    right(priceBox, 1.104, printedCaption(priceCaption));
    return header;
}

rt::Band SummaryReport::pageFooter() const
{
    return sortedPageFooter();
}

Filter SummaryReport::filter() const
{
    // Asks for a title, not for the grouped field. Entries where that field is blank therefore
    // still count and appear under the name summaryGroupName gives them.
    return liveEntriesWith(Record::TITLE_FIELD);
}

void SummaryReport::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    Q_UNUSED(REPORT);
    // Nothing can be printed yet: a group's sums and its share of the whole are known only after
    // the last entry.
    summary_.add(record);
}

void SummaryReport::printClosing(rt::ReportEngine& REPORT)
{
    printTexts(REPORT, summaryTexts(summary_, choice_));
}

// Needs only finished texts and no SummaryReport object. The headings in `texts` are not used,
// because pageHeader draws its own. Each row must have five cells.
void SummaryReport::printTexts(rt::ReportEngine& REPORT, const SummaryTexts& texts)
{
    const rt::ReportFont regular = arial(9);
    const rt::ReportFont bold = arial(9, true);
    for (const QStringList& row : texts.rows) {
        rt::Band band;
        band.height = 0.469;
        addDetailRule(band);
        // Only the name is cut to a number of characters; the figures are printed in full.
        band.text(QRectF(nameX, firstRow, nameWidth, 0), bold, printedText(row[0], nameCharacters));
        band.text(at(shareBox, firstRow), regular, row[4], Qt::AlignRight);
        band.text(at(entriesBox, secondRow), regular, row[1], Qt::AlignRight);
        band.text(at(valueBox, secondRow), regular, row[2], Qt::AlignRight);
        band.text(at(priceBox, secondRow), regular, row[3], Qt::AlignRight);
        REPORT.printBand(band);
    }
    rt::Band whole;
    // The height grows with the number of figures: seven give 0.094 + 7 * 0.177 + 0.05 = 1.383.
    whole.height = 0.094 + figureLine * qreal(texts.figures.size()) + 0.05;
    whole.line(QPointF(0, 0.010), QPointF(bandWidth, 0.010), 0.02);
    qreal y = 0.094;
    for (const SummaryTexts::Figure& f : texts.figures) {
        whole.text(QRectF(figureLabelX, y, figureLabelWidth, 0), bold, f.label + u':');
        whole.text(at(figureBox, y), bold, f.value, Qt::AlignRight);
        y += figureLine;
    }
    REPORT.printBand(whole);
}

std::unique_ptr<ReportProcedure> makeSummaryReport(const QStringList& options, QString& error)
{
    SummaryChoice choice;
    // Without options the defaults of SummaryChoice stand: by category, sorted by name, ascending.
    // After a bad option the result is null and `error` holds the reason.
    if (!parseSummaryOptions(options, choice, error))
        return nullptr;
    return std::make_unique<SummaryReport>(choice);
}

} // namespace rpt
