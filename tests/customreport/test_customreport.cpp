// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/captions.h"
#include "reports/custom_fields.h"
#include "reports/custom_options.h"
#include "reports/custom_report.h"
#include "reports/report_registry.h"
#include "reports/report_windows.h"
#include "runtime/scripted_interaction.h"
#include "support/gui_helpers.h"
#include "support/report_fixture.h"
#include "support/settings_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using test::Entry;

// Clears the ticks through the pointers in the field table, so a field added there is cleared
// without a change here. The sort caption and both range ends go too, since the report would
// otherwise take them over from the test before.
void clearChoices()
{
    for (const CustomField& f : customFields())
        *f.choice = 0;
    CUSTOMKEY.clear();
    RANGELOW.clear();
    RANGEHIGH.clear();
}

// Keeps the order of the queue, so one comparison checks sorting, duplicates and content together.
QStringList queueTexts()
{
    QStringList out;
    for (const CustomQueueEntry& e : CUSTOMQUEUE.rows())
        out << e.QUEUEKEY;
    return out;
}

// The values printed after the caption `caption` on every page, in order.
QStringList printedAfter(const std::vector<DrawnPage>& pages, const QString& caption)
{
    // Relies on a value being drawn directly after its caption. Any text equal to the caption
    // counts, so test values should not repeat one.
    QStringList out;
    for (const DrawnPage& page : pages) {
        // Written as i + 1 < size() because size() - 1 would wrap round to a huge number on a page
        // without texts. The last text of a page has nothing after it and is passed over.
        for (std::size_t i = 0; i + 1 < page.texts.size(); ++i) {
            if (page.texts[i].text == caption)
                out << page.texts[i + 1].text;
        }
    }
    return out;
}

// The report draws one line for each entry and no others, so this counts the entries printed, even
// those that show no text.
std::size_t separators(const std::vector<DrawnPage>& pages)
{
    std::size_t n = 0;
    for (const DrawnPage& page : pages)
        n += page.lines.size();
    return n;
}

// Category and publisher are the same in each record, so tests that sort by title differ in the
// title alone. A deleted value of 1 marks a version that has been saved over.
Record titled(const QString& title, quint8 deleted = 0)
{
    return test::recordOf(
        Entry(title, QStringLiteral("Cat"), QStringLiteral("Pub"), {}, {}, deleted));
}

} // namespace

// Checks the custom report from its parts up to its window: the queue of values offered for a
// range, the match of a sort caption to a field, the printed pages, and the options window. These
// work on shared globals: the ticks, CUSTOMKEY, RANGELOW, RANGEHIGH, CUSTOMQUEUE and the open
// collection TESSARY. A test therefore makes its collection first, then sets the globals, then
// rebuilds the queue or runs the report. init() clears the choices and the queue between tests,
// but leaves the collection open.
class TestCustomReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void duplicateRemoval_data();
    void duplicateRemoval();
    void insertKeepsOrderAndSkipsBlanks();
    void valueIsPlainDecimalText();
    void sortByMatchesCaptionsInForce_data();
    void sortByMatchesCaptionsInForce();
    void rebuildReadsEveryRecordButTheHeader();
    void rebuildKeepsLongDuplicates();

    void blankRangeEndsSetNoBound_data();
    void blankRangeEndsSetNoBound();
    void rangeOnTitleIgnoresCase();
    void noFieldTickedPrintsSeparatorsOnly();
    void bandsFollowThePrintOrder();
    void supersededValuesOfferedButEntryPrintedOnce();
    void hostileRangeTextIsOnlyCompared_data();
    void hostileRangeTextIsOnlyCompared();
    void valueRangeComparesItsText();
    void historyAndStoryGrow();

    void optionsWindowKeepsChoicesAndOffersSortCaptions();
    void optionsWindowRebuildsRangesOnFocus();
    void optionsPrintWithoutSortFieldAsksForOne();
    void optionsCancelSetsCancelPrint();
    void optionsPrintRunsReportWithTypedRange();

private:
    void makeTitles(const QStringList& titles);
    std::vector<DrawnPage> runCustom();

    // Holds the collections made by the tests and is removed with the test object.
    QTemporaryDir dir_;
    // Numbers the collections, so tests and data rows that share a name pattern each get a file of
    // their own.
    int files_ = 0;
    // One object serves all the tests, so init() resets it. Without that, the message count in
    // optionsPrintWithoutSortFieldAsksForOne() would include earlier messages.
    rt::ScriptedInteraction scripted_;
};

void TestCustomReport::initTestCase()
{
    // Must come before anything touches the settings, or the write below would go to the user's
    // own settings folder.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir_.isValid());
    support::writeSettings(QByteArray());
    readCaptions();
    FIELDCOMMA();
    BUILDFIELDQUEUE();
}

void TestCustomReport::init()
{
    // Runs before each data row as well, so no row sees the ticks or range of the one before.
    clearChoices();
    CUSTOMQUEUE.free();
    scripted_.reset();
    // sortByMatchesCaptionsInForce() renames captions in memory. Reading them again brings the
    // defaults back for the tests that look for "Comic" or "Series".
    readCaptions();
    BUILDFIELDQUEUE();
}

void TestCustomReport::cleanupTestCase()
{
    // The last collection is still open and lies in dir_, so it is closed before the folder is
    // removed.
    QVERIFY(TESSARY.close());
}

// Leaves TESSARY open on the new collection, ready for a rebuild or a report. The records are
// stored in the order given, so tests pass titles unsorted to show that the order comes from
// elsewhere.
void TestCustomReport::makeTitles(const QStringList& titles)
{
    std::vector<Record> records;
    for (const QString& t : titles)
        records.push_back(titled(t));
    test::makeCollection(dir_.filePath(QStringLiteral("c%1.qdz").arg(++files_)), records);
}

// The report takes its ticks, sort caption and range from the globals, so they must be set before
// this call. Each call uses a new report object.
std::vector<DrawnPage> TestCustomReport::runCustom()
{
    rpt::CustomReport report;
    return test::runPages(report);
}

void TestCustomReport::duplicateRemoval_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("kept");
    const QString twenty = QStringLiteral("A title of twenty ch");
    // The row's name promises twenty characters; this catches an edit that changes the length.
    QCOMPARE(twenty.size(), 20);
    const QString ninety = QString(90, u'x');
    const QString eighty = QString(80, u'y');
    QTest::newRow("three equal of 20")
        << QStringList{twenty, twenty, twenty} << QStringList{twenty};
    // Equal values of 90 characters both stay, while those of 80 in the next row become one. The
    // limit therefore lies somewhere above 79 and below 90, and these rows do not fix it more
    // closely.
    QTest::newRow("two equal of 90") << QStringList{ninety, ninety} << QStringList{ninety, ninety};
    QTest::newRow("two equal of 80") << QStringList{eighty, eighty} << QStringList{eighty};
    // Equal values stand next to each other, as they do in a sorted queue. A run of two and a run
    // of three both shrink to one, so the removal must not skip a row after deleting one.
    QTest::newRow("runs between singles")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"),
                       QStringLiteral("c"), QStringLiteral("c"), QStringLiteral("c")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Values that differ in case are different values here, although the range of the report
    // ignores case.
    QTest::newRow("case differs") << QStringList{QStringLiteral("Abc"), QStringLiteral("abc")}
                                  << QStringList{QStringLiteral("Abc"), QStringLiteral("abc")};
    QTest::newRow("one") << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("a")};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestCustomReport::duplicateRemoval()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, kept);
    // append() is used instead of INSERTCUSTOMQUEUE so that the row decides the order, and so that
    // removal is tested apart from sorting.
    for (const QString& v : values)
        CUSTOMQUEUE.append({v});
    removeCustomDuplicates(CUSTOMQUEUE);
    QCOMPARE(queueTexts(), kept);
}

void TestCustomReport::insertKeepsOrderAndSkipsBlanks()
{
    const CustomField* title = sortField(QStringLiteral("Comic"));
    QVERIFY(title);
    // Five titles go in and four rows come out, because the empty one is skipped. None of them
    // arrives in its final place by luck of the order: "delta" comes first and ends last.
    for (const char* t : {"delta", "Alpha", "", "charlie", "Bravo"})
        INSERTCUSTOMQUEUE(titled(QString::fromLatin1(t)), title);
    // Character-code order: capitals first.
    QCOMPARE(queueTexts(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                        QStringLiteral("charlie"), QStringLiteral("delta")}));
    // A null field is what sortField() returns for a caption it does not know, so it must add
    // nothing and not fail.
    INSERTCUSTOMQUEUE(titled(QStringLiteral("x")), nullptr);
    QCOMPARE(CUSTOMQUEUE.records(), 4);
}

void TestCustomReport::valueIsPlainDecimalText()
{
    const CustomField* value = sortField(QStringLiteral("Value"));
    QVERIFY(value);
    Record r;
    // The text is a known good number, so the result of parse() is used without a check.
    r.VALUE = *rt::Decimal::parse(u"-1234.5");
    // Two decimals and a plain minus sign, with no thousands comma or currency sign. The printed
    // page differs: there 1234.5 appears as "$1,234.50".
    QCOMPARE(customValue(r, *value), QStringLiteral("-1234.50"));
    r.VALUE = rt::Decimal();
    // Zero gives a text and not a blank, so it is not skipped as an empty title is.
    QCOMPARE(customValue(r, *value), QStringLiteral("0.00"));
}

void TestCustomReport::sortByMatchesCaptionsInForce_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field"); // -1: no match
    QTest::newRow("default title") << QByteArray() << "Comic" << int(Record::TITLE_FIELD);
    // Blanks after the caption do not matter, but the next row shows that letter case does.
    QTest::newRow("trailing blanks") << QByteArray() << "Series   " << int(Record::LOCATION_FIELD);
    QTest::newRow("case counts") << QByteArray() << "comic" << -1;
    // This caption and the two after it name fields that cannot be sorted by, so they find nothing
    // although they are in use elsewhere.
    QTest::newRow("buy price") << QByteArray() << "Buy Price" << -1;
    QTest::newRow("buy date") << QByteArray() << "Buy Date" << -1;
    QTest::newRow("history") << QByteArray() << "History" << -1;
    QTest::newRow("renamed") << QByteArray("[field4]\nf4=Volume\n") << "Volume"
                             << int(Record::LOCATION_FIELD);
    // The same settings as the row before: once field 4 is renamed, its default caption no longer
    // finds it.
    QTest::newRow("old name gone") << QByteArray("[field4]\nf4=Volume\n") << "Series" << -1;
    // The text is exactly fifteen characters long. A caption cut at nine would read "Cover Dat"
    // and not match.
    QTest::newRow("caption 10 is 15 wide") << QByteArray("[field10]\nf10=Cover Date Long\n")
                                           << "Cover Date Long" << int(Record::COPYDATE_FIELD);
    // The first row of the table that matches wins: title before value.
    QTest::newRow("same caption twice")
        << QByteArray("[field8]\nf8=Comic\n") << "Comic" << int(Record::TITLE_FIELD);
}

void TestCustomReport::sortByMatchesCaptionsInForce()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, text);
    QFETCH(int, field);
    // The file has to be written before readCaptions(), since sortField() matches the captions
    // then in memory.
    support::writeSettings(settings);
    readCaptions();
    const CustomField* f = sortField(text);
    // No match is a null pointer, shown as -1 so that both outcomes fit one int column.
    QCOMPARE(f ? f->field : -1, field);
    support::writeSettings(QByteArray());
}

void TestCustomReport::rebuildReadsEveryRecordButTheHeader()
{
    // "Batman" is there twice and must be offered once.
    makeTitles({QStringLiteral("Batman"), QStringLiteral("Aquaman"), QStringLiteral("Batman")});
    // MOV is the record that TESSARY.add() stores, so it is filled first.
    MOV = titled(QStringLiteral("Zatanna"), 1); // a superseded version
    QVERIFY(TESSARY.add());
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Comic")));
    QCOMPARE(queueTexts(), (QStringList{QStringLiteral("Aquaman"), QStringLiteral("Batman"),
                                        QStringLiteral("Zatanna")}));
    // A text that is no sort caption offers nothing.
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Buy Price")));
    // The queue still held three titles from the call before, so zero rows shows that a rebuild
    // also empties it.
    QCOMPARE(CUSTOMQUEUE.records(), 0);
    // In a caller's transaction it reads the changes made so far and leaves
    // the transaction under way; otherwise it leaves none.
    QVERIFY(TESSARY.begin());
    MOV = titled(QStringLiteral("Hawkman"));
    QVERIFY(TESSARY.add());
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Comic")));
    // The added record is not committed yet. A rebuild that read only committed records would miss
    // it.
    QVERIFY(queueTexts().contains(QStringLiteral("Hawkman")));
    QVERIFY(TESSARY.inTransaction());
    QVERIFY(TESSARY.rollback());
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Comic")));
    // The rollback took the record away, and the rebuild must not offer a row left from the
    // earlier queue.
    QVERIFY(!queueTexts().contains(QStringLiteral("Hawkman")));
    QVERIFY(!TESSARY.inTransaction());
    // A closed file is opened for the rebuild.
    QVERIFY(TESSARY.close());
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Publisher")));
    // All the records share one publisher, so the whole collection gives a single row.
    QCOMPARE(queueTexts(), QStringList{QStringLiteral("Pub")});
    QVERIFY(TESSARY.isOpen());
}

// Read from the file, equal titles of 20 characters give one line and two
// equal ones of 90 characters two; values go by their text.
void TestCustomReport::rebuildKeepsLongDuplicates()
{
    const QString twenty = QStringLiteral("A title of twenty ch");
    const QString ninety = QString(90, u'n');
    makeTitles({twenty, ninety, twenty, ninety, twenty});
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Comic")));
    // The 90-character titles end up side by side and are still both kept, while the three short
    // ones become one. Capital "A" sorts before "n".
    QCOMPARE(queueTexts(), (QStringList{twenty, ninety, ninety}));

    std::vector<Record> records;
    // "2.5" and "2.50" are the same text once written with two decimals, so three of the four
    // records share one row.
    for (const char* v : {"2.5", "2.50", "-1", "2.5"}) {
        Record r = titled(QStringLiteral("T"));
        r.VALUE = *rt::Decimal::parse(QString::fromLatin1(v));
        records.push_back(r);
    }
    test::makeCollection(dir_.filePath(QStringLiteral("values.qdz")), records);
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Value")));
    // The order is that of text: the minus sign has a lower character code than the digits.
    QCOMPARE(queueTexts(), (QStringList{QStringLiteral("-1.00"), QStringLiteral("2.50")}));
}

void TestCustomReport::blankRangeEndsSetNoBound_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<bool>("blankToo");
    // In the key's order.
    const QStringList all{QStringLiteral("\"Quoted\""),     QStringLiteral("(Paren)"),
                          QStringLiteral("007 Files"),      QStringLiteral("Gotham"),
                          QStringLiteral("zzzzzzzzzzzz"),   QStringLiteral("zzzzzzzzzzzzz"),
                          QStringLiteral("\u00c4rger"),     QStringLiteral("\u00c9ditions"),
                          QStringLiteral("\u20acuro Tales")};
    // No lower bound: the entry with a blank series prints too (the key
    // holds it by its title).
    QTest::newRow("both blank") << QString() << QString() << all << true;
    QTest::newRow("blanks only") << QStringLiteral("  ") << QStringLiteral(" ") << all << true;
    // "h" lies above "Gotham", so the first four values drop out and the five from index 4 on
    // remain. The blank series drops out too, now that there is a lower bound.
    QTest::newRow("high blank") << QStringLiteral("h") << QString() << all.mid(4) << false;
    // An upper bound alone keeps the blank series and the four values below "H", including those
    // that begin with a quote or a bracket.
    QTest::newRow("low blank") << QString() << QStringLiteral("h") << all.mid(0, 4) << true;
    // Typed ends compare upper-cased as text, both included: what begins
    // beyond Z lies above twelve z's.
    QTest::newRow("typed 0 to twelve z")
        << QStringLiteral("0") << QStringLiteral("zzzzzzzzzzzz") << all.mid(2, 3) << false;
    // Between U+00C4 and U+00CA lie the two accented names. The euro sign, U+20AC, is far above
    // the upper end.
    QTest::newRow("typed beyond z") << QStringLiteral("\u00c4") << QStringLiteral("\u00ca")
                                    << QStringList{all[6], all[7]} << false;
}

void TestCustomReport::blankRangeEndsSetNoBound()
{
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QStringList, printed);
    QFETCH(bool, blankToo);
    std::vector<Record> records;
    // Stored in a mixed order with the blank series second, so the printed order must come from
    // the sort field and not from the file.
    for (const QString& series :
         {QStringLiteral("Gotham"), QString(), QStringLiteral("\"Quoted\""),
          QStringLiteral("(Paren)"), QStringLiteral("007 Files"), QStringLiteral("zzzzzzzzzzzz"),
          QStringLiteral("zzzzzzzzzzzzz"), QStringLiteral("\u00c4rger"),
          QStringLiteral("\u20acuro Tales"), QStringLiteral("\u00c9ditions")}) {
        Record r = titled(QStringLiteral("T"));
        r.LOCATION = series;
        records.push_back(r);
    }
    test::makeCollection(dir_.filePath(QStringLiteral("range%1.qdz").arg(++files_)), records);
    CUSTOMKEY = QStringLiteral("Series");
    RANGELOW = low;
    RANGEHIGH = high;
    // The tick that prints the series, which is the value compared below.
    PRINTSTAR2 = 1;
    // As the menu and qdz make it, with whatever it does to the range first.
    QString error;
    const std::unique_ptr<rpt::ReportProcedure> report =
        rpt::findReport(u"custom")->make({}, error);
    QVERIFY2(report, qPrintable(error));
    const std::vector<DrawnPage> pages = test::runPages(*report);
    QStringList values = printedAfter(pages, QStringLiteral("Series"));
    // A blank value draws nothing, so its caption is followed by the next one.
    if (blankToo)
        QCOMPARE(values.takeFirst(), QStringLiteral("Series"));
    QCOMPARE(values, printed);
    // Counts the entries apart from their texts, so one printed without a value would still be
    // noticed.
    QCOMPARE(separators(pages), std::size_t(printed.size() + (blankToo ? 1 : 0)));
    // Printing must leave the typed range as it was, even where an end was only blanks.
    QCOMPARE(RANGELOW, low);
    QCOMPARE(RANGEHIGH, high);
}

void TestCustomReport::rangeOnTitleIgnoresCase()
{
    makeTitles({QStringLiteral("Daredevil"), QStringLiteral("Batman"), QStringLiteral("D"),
                QStringLiteral("Aquaman"), QStringLiteral("catwoman")});
    CUSTOMKEY = QStringLiteral("Comic");
    // Upper-cased, the range is "B" to "D" with both ends included. "D" equals the upper end and
    // prints, "Daredevil" is longer and so lies above it, and "Aquaman" lies below "B".
    RANGELOW = QStringLiteral("b");
    RANGEHIGH = QStringLiteral("d");
    PRINTTITLE = 1;
    const std::vector<DrawnPage> pages = runCustom();
    QCOMPARE(
        printedAfter(pages, QStringLiteral("Comic")),
        (QStringList{QStringLiteral("Batman"), QStringLiteral("catwoman"), QStringLiteral("D")}));
}

void TestCustomReport::noFieldTickedPrintsSeparatorsOnly()
{
    makeTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    // With no range and no ticks, the three entries each give a separator and no text.
    CUSTOMKEY = QStringLiteral("Comic");
    const std::vector<DrawnPage> pages = runCustom();
    QCOMPARE(pages.size(), std::size_t(1));
    QCOMPARE(separators(pages), std::size_t(3));
    QStringList texts;
    for (const DrawnText& t : pages[0].texts)
        texts << t.text;
    // Only the page header and footer.
    QCOMPARE(texts, (QStringList{QStringLiteral("Quirlane - Custom Report"),
                                 QStringLiteral("Page #"), QStringLiteral("1")}));
    QCOMPARE(pages[0].texts[0].color, QColor(0, 0, 128)); // dark blue
}

void TestCustomReport::bandsFollowThePrintOrder()
{
    Record r = titled(QStringLiteral("Title"));
    r.VALUE = *rt::Decimal::parse(u"1234.5");
    r.CONTENTS = QStringLiteral("Long ago.");
    r.SONGS = QStringLiteral("Heroes.");
    test::makeCollection(dir_.filePath(QStringLiteral("order.qdz")), {r});
    // Ticks every field through the table, so the captions printed are the full set.
    for (const CustomField& f : customFields())
        *f.choice = 1;
    CUSTOMKEY = QStringLiteral("Comic");
    const std::vector<DrawnPage> pages = runCustom();
    QStringList bold;
    for (const DrawnText& t : pages.at(0).texts) {
        // Captions are bold and upright. Values are italic and not bold, so they stay out of the
        // list.
        if (t.bold && !t.italic)
            bold << t.text;
    }
    // Sixteen one-line fields in print order, then the two long texts. The record leaves most of
    // these fields blank, so the captions print without a value too.
    QCOMPARE(bold,
             (QStringList{
                 QStringLiteral("Comic"), QStringLiteral("Publisher"), QStringLiteral("Series"),
                 QStringLiteral("Group"), QStringLiteral("Category"), QStringLiteral("Condition"),
                 QStringLiteral("Editor"), QStringLiteral("Location"), QStringLiteral("Edition"),
                 QStringLiteral("Writer"), QStringLiteral("Value"), QStringLiteral("Issue #"),
                 QStringLiteral("Artist"), QStringLiteral("Issue Date"), QStringLiteral("Custom1"),
                 QStringLiteral("Custom2"), QStringLiteral("History:"),
                 QStringLiteral("Story and Characters:")}));
    // On the page the value has a currency sign, a thousands comma and two decimals, unlike the
    // plain text offered for a range.
    QCOMPARE(printedAfter(pages, QStringLiteral("Value")),
             QStringList{QStringLiteral("$1,234.50")});
    const DrawnText* title = pages[0].first(QStringLiteral("Title"));
    QVERIFY(title && title->italic && !title->bold);
    QVERIFY(pages[0].first(QStringLiteral("Long ago.")));
    QVERIFY(pages[0].first(QStringLiteral("Heroes.")));
    // Both long texts belong to the same entry, so the separator comes once, not once for each
    // part.
    QCOMPARE(separators(pages), std::size_t(1));
}

void TestCustomReport::supersededValuesOfferedButEntryPrintedOnce()
{
    // The entry saved over: its old version flagged, the new one live.
    test::makeCollection(
        dir_.filePath(QStringLiteral("saved.qdz")),
        {titled(QStringLiteral("Old Name"), 1), titled(QStringLiteral("New Name"))});
    // The rebuild reads flagged versions as well, so the old name is offered although the report
    // will not print it.
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Comic")));
    QCOMPARE(queueTexts(), (QStringList{QStringLiteral("New Name"), QStringLiteral("Old Name")}));
    CUSTOMKEY = QStringLiteral("Comic");
    PRINTTITLE = 1;
    const std::vector<DrawnPage> pages = runCustom();
    // No range is set, so the flagged version is left out because of its flag and not because of
    // its title.
    QCOMPARE(printedAfter(pages, QStringLiteral("Comic")), QStringList{QStringLiteral("New Name")});
}

void TestCustomReport::hostileRangeTextIsOnlyCompared_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    // The low end equals one of the titles in full, so that title must print: both ends count.
    QTest::newRow("quote or") << "' OR '1'='1"
                              << "zzzz";
    // No title is expected. "BATMAN" lies above the upper end, because "A" has a higher code than
    // the apostrophe after the "B".
    QTest::newRow("drop table") << "a"
                                << "b'); DROP TABLE records; --";
    // A percent sign stands for itself and not for any text. Only the title "%" lies in this
    // range.
    QTest::newRow("percent") << "%"
                             << "%zz%";
    // "RangeHigh" is the beginning of the upper end and so lies below it, while "records" lies
    // above. "100%", "Batman" and "RangeHigh" are expected.
    QTest::newRow("expression") << "0"
                                << "RangeHigh) OR UPPER(MOV:Title";
    QTest::newRow("double quotes") << "\""
                                   << "\"\"";
}

void TestCustomReport::hostileRangeTextIsOnlyCompared()
{
    QFETCH(QString, low);
    QFETCH(QString, high);
    // The titles hold the same marks as the range ends, so a mark that was dropped or given a
    // meaning would change which of them print.
    const QStringList titles{QStringLiteral("' OR '1'='1"), QStringLiteral("%"),
                             QStringLiteral("Batman"),      QStringLiteral("\"Quoted\""),
                             QStringLiteral("records"),     QStringLiteral("RangeHigh"),
                             QStringLiteral("100%")};
    makeTitles(titles);
    CUSTOMKEY = QStringLiteral("Comic");
    RANGELOW = low;
    RANGEHIGH = high;
    PRINTTITLE = 1;
    QStringList expected;
    for (const QString& t : titles) {
        // The test works out the answer by plain comparison of upper-cased text. The report has to
        // agree with it for every row.
        if (t.toUpper() >= low.toUpper() && t.toUpper() <= high.toUpper())
            expected << t;
    }
    // The report prints by title without regard to case, so "RangeHigh" comes before "records".
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const std::vector<DrawnPage> pages = runCustom();
    QStringList printed = printedAfter(pages, QStringLiteral("Comic"));
    QCOMPARE(printed, expected);
    // The file is whole.
    QVERIFY(TESSARY.close());
    // Opening the file again reads it from disk and not from what was in memory.
    QVERIFY(TESSARY.open());
    // The seven titles and the header record make eight.
    QCOMPARE(TESSARY.records(), qint64(titles.size() + 1));
}

void TestCustomReport::valueRangeComparesItsText()
{
    std::vector<Record> records;
    for (const char* v : {"5", "12.5", "150", "0"}) {
        // Titles such as "V12.5" keep the entries apart when only the title is printed.
        Record r = titled(QStringLiteral("V%1").arg(QLatin1String(v)));
        r.VALUE = *rt::Decimal::parse(QString::fromLatin1(v));
        records.push_back(r);
    }
    test::makeCollection(dir_.filePath(QStringLiteral("value.qdz")), records);
    QVERIFY(rebuildCustomQueue(TESSARY, QStringLiteral("Value")));
    // The zero value is text too ("0.00"), so it is offered.
    QCOMPARE(queueTexts(), (QStringList{QStringLiteral("0.00"), QStringLiteral("12.50"),
                                        QStringLiteral("150.00"), QStringLiteral("5.00")}));
    // As text, "12.50" <= x <= "5.00" holds 12.50, 150.00 and 5.00.
    CUSTOMKEY = QStringLiteral("Value");
    // As numbers these ends would be the wrong way round and nothing would print. As text, "5.00"
    // lies above "12.50" because "5" comes after "1". "0.00" lies below both and is left out.
    RANGELOW = QStringLiteral("12.50");
    RANGEHIGH = QStringLiteral("5.00");
    PRINTTITLE = 1;
    const std::vector<DrawnPage> pages = runCustom();
    QCOMPARE(printedAfter(pages, QStringLiteral("Comic")).size(), 3);
}

void TestCustomReport::historyAndStoryGrow()
{
    Record r = titled(QStringLiteral("Story Time"));
    QStringList words;
    for (int i = 0; i < 400; ++i)
        words << QStringLiteral("word%1").arg(i);
    // Four hundred words are too many for one line, so the text has to wrap and its band has to
    // grow.
    r.SONGS = words.join(u' ');
    test::makeCollection(dir_.filePath(QStringLiteral("story.qdz")),
                         {r, titled(QStringLiteral("Zed"))});
    CUSTOMKEY = QStringLiteral("Comic");
    // The tick for the story text, whose caption is looked for below.
    PRINTCAST = 1;
    PRINTTITLE = 1;
    const std::vector<DrawnPage> pages = runCustom();
    const DrawnText* caption = pages.at(0).first(QStringLiteral("Story and Characters:"));
    QVERIFY(caption);
    // The story's lines, then the next entry below the last of them.
    qreal lowestStory = 0;
    // y grows downwards, so the largest one belongs to the last line of the story.
    for (const DrawnText& t : pages[0].texts) {
        if (t.text.startsWith(QStringLiteral("word")))
            lowestStory = std::max(lowestStory, t.at.y());
    }
    const DrawnText* next = pages[0].first(QStringLiteral("Zed"));
    QVERIFY(next);
    QVERIFY(next->at.y() > lowestStory);
    // Shows that the story took up several lines. If it had stayed on one, the check on the next
    // entry would pass without any growth.
    QVERIFY(lowestStory - caption->at.y() > 0.5);
}

void TestCustomReport::optionsWindowKeepsChoicesAndOffersSortCaptions()
{
    makeTitles({QStringLiteral("A")});
    PRINTSTAR1 = 1;
    CUSTOMKEY = QStringLiteral("Publisher");
    // A range left from an earlier use must not show in the window, since it may belong to another
    // sort field.
    RANGELOW = QStringLiteral("left over");
    bool checked = false;
    QStringList offered;
    QString sortText;
    QString low;
    // Most of what the window shows is copied into locals and compared after it has closed. A
    // failed check inside the lambda would return before the cancel button is pressed.
    ANSWER_MODAL([&] { CUSTOMOPTIONS(); }, QStringLiteral("CUSTOMOPTIONS"),
                 [&](QWidget* modal) {
                     auto* window = qobject_cast<CustomOptions*>(modal);
                     QVERIFY(window);
                     QCOMPARE(window->windowTitle(), QStringLiteral("Set Custom Report Options"));
                     checked = window->findChild<QCheckBox*>(QStringLiteral("FIELD3"))->isChecked();
                     auto* title = window->findChild<QCheckBox*>(QStringLiteral("FIELD1"));
                     // The click sets PRINTTITLE at once. It stays set although the window is then
                     // cancelled.
                     title->click();
                     auto* box = window->findChild<QComboBox*>(QStringLiteral("CUSTOMKEY"));
                     for (int i = 0; i < box->count(); ++i)
                         offered << box->itemText(i);
                     sortText = box->currentText();
                     low = window->findChild<QComboBox*>(QStringLiteral("RANGELOW"))->currentText();
                     window->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
                 });
    QVERIFY(checked);
    QCOMPARE(PRINTTITLE, quint8(1));
    QCOMPARE(PRINTSTAR1, quint8(1));
    QCOMPARE(sortText, QStringLiteral("Publisher"));
    QCOMPARE(low, QString());
    // Only captions that can be sorted by are offered, which leaves out the two checked next.
    QCOMPARE(offered.size(), 16);
    QVERIFY(!offered.contains(QStringLiteral("Buy Price")));
    QVERIFY(!offered.contains(QStringLiteral("Buy Date")));
    QStringList sorted = offered;
    // std::sort orders by character code, capitals before small letters, and the box must do the
    // same.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(offered, sorted);
}

void TestCustomReport::optionsWindowRebuildsRangesOnFocus()
{
    makeTitles({QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Beta")});
    // The range lists depend on the sort caption, so it is set before the window opens.
    CUSTOMKEY = QStringLiteral("Comic");
    QStringList offered;
    QString typed;
    ANSWER_MODAL([&] { CUSTOMOPTIONS(); }, QStringLiteral("CUSTOMOPTIONS"),
                 [&](QWidget* modal) {
                     auto* window = qobject_cast<CustomOptions*>(modal);
                     QVERIFY(window);
                     window->activateWindow();
                     // Without an active window setFocus() raises no focus event, and the range
                     // list would not be filled.
                     QTRY_VERIFY(window->isActiveWindow());
                     auto* low = window->findChild<QComboBox*>(QStringLiteral("RANGELOW"));
                     low->setFocus();
                     // Typed while the list is newly filled, to show that neither the rebuild nor
                     // the move to another box replaces the text.
                     QTest::keyClicks(low->lineEdit(), QStringLiteral("Al"));
                     window->findChild<QComboBox*>(QStringLiteral("CUSTOMKEY"))->setFocus();
                     QCoreApplication::processEvents();
                     // Both range values are offered once and in order, although "Beta" is stored
                     // twice.
                     for (int i = 0; i < low->count(); ++i)
                         offered << low->itemText(i);
                     typed = low->currentText();
                     window->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
                 });
    QCOMPARE(offered, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // Not completed to "Alpha", though that value is in the list.
    QCOMPARE(typed, QStringLiteral("Al"));
}

void TestCustomReport::optionsPrintWithoutSortFieldAsksForOne()
{
    makeTitles({QStringLiteral("A")});
    bool ran = false;
    // reportProcedure() returns a reference, so it can be assigned to. The replacement notes the
    // call and prints nothing.
    CustomOptions::reportProcedure() = [&] { ran = true; };
    ANSWER_MODAL([&] { CUSTOMOPTIONS(); }, QStringLiteral("CUSTOMOPTIONS"),
                 [&](QWidget* modal) {
                     auto* window = qobject_cast<CustomOptions*>(modal);
                     QVERIFY(window);
                     // "Buy Date" is a caption in use but no sort field, so the box is not empty
                     // and is still refused.
                     window->findChild<QComboBox*>(QStringLiteral("CUSTOMKEY"))
                         ->setEditText(QStringLiteral("Buy Date"));
                     window->findChild<QPushButton*>(QStringLiteral("PRINT2"))->click();
                     // The user has to be able to choose again, so the refusal must not close the
                     // window.
                     QVERIFY(window->isVisible());
                     window->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
                 });
    // Put back before the checks, because one that fails would leave the function early. The
    // lambda refers to the local ran and must not outlive it.
    CustomOptions::reportProcedure() = [] { CUSTOMREPORT2(); };
    QVERIFY(!ran);
    QCOMPARE(scripted_.messages().size(), std::size_t(1));
    QCOMPARE(scripted_.messages()[0].caption, QStringLiteral("Set Custom Report Options"));
}

void TestCustomReport::optionsCancelSetsCancelPrint()
{
    makeTitles({QStringLiteral("A")});
    // Starts at a value that the window does not return in these tests, so an answer that never
    // came would show.
    int cancelled = -1;
    ANSWER_MODAL([&] { cancelled = CUSTOMOPTIONS(); }, QStringLiteral("CUSTOMOPTIONS"),
                 [&](QWidget* window) {
                     window->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
                 });
    QCOMPARE(cancelled, 1);
    // Closing the window by its frame counts as cancelling, the same as the button.
    ANSWER_MODAL([&] { cancelled = CUSTOMOPTIONS(); }, QStringLiteral("CUSTOMOPTIONS"),
                 [&](QWidget* window) { window->close(); });
    QCOMPARE(cancelled, 1);
}

void TestCustomReport::optionsPrintRunsReportWithTypedRange()
{
    makeTitles({QStringLiteral("A")});
    QString low, high, key;
    // Copies the globals at the moment the report would run, which shows that the window stored
    // the typed texts before it called the report.
    CustomOptions::reportProcedure() = [&] {
        key = CUSTOMKEY;
        low = RANGELOW;
        high = RANGEHIGH;
    };
    int cancelled = -1;
    ANSWER_MODAL([&] { cancelled = CUSTOMOPTIONS(); }, QStringLiteral("CUSTOMOPTIONS"),
                 [&](QWidget* window) {
                     // The texts are set without moving the focus, so the print button must take
                     // them from the boxes itself.
                     window->findChild<QComboBox*>(QStringLiteral("CUSTOMKEY"))
                         ->setEditText(QStringLiteral("Comic"));
                     window->findChild<QComboBox*>(QStringLiteral("RANGELOW"))
                         ->setEditText(QStringLiteral("b"));
                     window->findChild<QComboBox*>(QStringLiteral("RANGEHIGH"))
                         ->setEditText(QStringLiteral("d"));
                     window->findChild<QPushButton*>(QStringLiteral("PRINT2"))->click();
                 });
    // Zero means that the report was run and not cancelled.
    QCOMPARE(cancelled, 0);
    // The recording lambda holds references to locals of this function, so the real report is put
    // back before any later check can return.
    CustomOptions::reportProcedure() = [] { CUSTOMREPORT2(); };
    QCOMPARE(key, QStringLiteral("Comic"));
    QCOMPARE(low, QStringLiteral("b"));
    QCOMPARE(high, QStringLiteral("d"));
}

// Tests run in the order in which the class declares its slots, with init() before each of them.
QTEST_MAIN(TestCustomReport)
#include "test_customreport.moc"
