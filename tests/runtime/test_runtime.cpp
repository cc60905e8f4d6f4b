// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/current_error.h"
#include "runtime/parallel.h"
#include "runtime/queue.h"
#include "runtime/settings_file.h"
#include "runtime/text.h"
#include "runtime/values.h"
#include "support/several_cores.h"

#include <atomic>
#include <chrono>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <thread>

namespace {

// Built before anything reads the current error and so destroyed after it,
// were it ever destroyed: like a static file closing at exit.
struct ReadsErrorAtExit
{
    // The text is thrown away: the read itself is the test. If the error state were torn down
    // first at exit, this call would touch freed strings and a memory checker or a crash would
    // show it.
    ~ReadsErrorAtExit() { (void)rt::fileErrorText(); }
} readsErrorAtExit;

} // namespace

// Qt Test runs the private slots in declaration order, and runs a slot with a _data twin once per
// row of its table. The current error and the test clock outlast a single slot, so a test that
// depends on one of them sets it up itself, and the clock is handed back after use.
class TestRuntime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode moves the writable QStandardPaths locations to separate test folders, so paths
    // taken from there do not reach the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void textCutsToCharacters_data();
    void textCutsToCharacters();
    void textComparisonIgnoresTrailingBlanks();
    void decimalParse_data();
    void decimalParse();
    void decimalNeverWraps();
    void currencyPicture_data();
    void currencyPicture();
    void dayAndTimeNumbers();
    void datePicture_data();
    void datePicture();
    void errorTexts();
    void queueKeepsArrivalOrderOfEqualKeys();
    void queueBulkSortIsStableTextOrder_data();
    void queueBulkSortIsStableTextOrder();
    void queueRowsCountFromOne();
    void partsJoinBeforeAnExceptionPasses_data();
    void partsJoinBeforeAnExceptionPasses();
    void iniReadWrite();
    void iniFileNameIgnoresCase();
    // Last: it leaves an error for the exit.
    void errorOutlivesStaticObjects();
};

void TestRuntime::textCutsToCharacters_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<int>("width");
    // Expected text after the cut and then a right trim. For "New Comic Book" at width 4 the cut
    // gives "New " and the trim gives "New".
    QTest::addColumn<QString>("out");
    QTest::newRow("short") << u"Acme"_qs << 9 << u"Acme"_qs;
    QTest::newRow("cut") << u"Publishers"_qs << 9 << u"Publisher"_qs;
    QTest::newRow("trailing blanks dropped") << u"Acme   "_qs << 9 << u"Acme"_qs;
    QTest::newRow("cut then trailing blank") << u"New Comic Book"_qs << 4 << u"New"_qs;
    QTest::newRow("accents count once") << u"ééééé"_qs << 3 << u"ééé"_qs;
    // The width counts characters, not UTF-16 units. The letter and one emoji make 2 characters
    // but 3 units, so a cut at 2 units would leave half a surrogate pair.
    QTest::newRow("no split surrogate") << QString::fromUtf8("a\xF0\x9F\x98\x80\xF0\x9F\x98\x80")
                                        << 2 << QString::fromUtf8("a\xF0\x9F\x98\x80");
    QTest::newRow("leading blanks kept") << u"  x"_qs << 9 << u"  x"_qs;
}

void TestRuntime::textCutsToCharacters()
{
    QFETCH(QString, in);
    QFETCH(int, width);
    QFETCH(QString, out);
    QCOMPARE(rt::trimRight(rt::cutToWidth(in, width)), out);
    // The width of Text is fixed at compile time, so a row's width can't be passed to it. Rows of
    // width 9 also go through assignment and rows of width 3 through the constructor; the others
    // test just the free functions.
    if (width == 9) {
        rt::Text<9> t;
        t = in;
        QCOMPARE(t.str(), out);
    }
    if (width == 3) {
        rt::Text<3> t(in);
        QCOMPARE(t.str(), out);
        QCOMPARE(rt::characterCount(t.str()), 3);
    }
}

// Blanks at the end do not count in a comparison, but case and leading blanks do. Text<10> follows
// the same rule against a view that is longer than its own content.
void TestRuntime::textComparisonIgnoresTrailingBlanks()
{
    QVERIFY(rt::sameText(u"Down ", u"Down"));
    QVERIFY(!rt::sameText(u"down", u"Down"));
    QVERIFY(!rt::sameText(u" Down", u"Down"));
    rt::Text<10> t(u"ALL"_qs);
    QVERIFY(t == QStringView(u"ALL   "));
}

void TestRuntime::decimalParse_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("whole") << u"30"_qs << true << qint64(3000);
    QTest::newRow("one place") << u"12.5"_qs << true << qint64(1250);
    QTest::newRow("negative") << u"-3.25"_qs << true << qint64(-325);
    // Half a cent rounds up: 0.005 is 0.5 cents and gives 1, while 0.004 is 0.4 cents and gives 0.
    QTest::newRow("third place rounds up") << u"0.005"_qs << true << qint64(1);
    QTest::newRow("third place rounds down") << u"0.004"_qs << true << qint64(0);
    QTest::newRow("largest") << u"99999.99"_qs << true << qint64(9999999);
    QTest::newRow("eight digits") << u"100000.00"_qs << false << qint64(0);
    // The bound applies after rounding. 99999.995 is 9,999,999.5 cents, which rounds to
    // 10,000,000, one more than the largest value allowed.
    QTest::newRow("rounds past the bound") << u"99999.995"_qs << false << qint64(0);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("junk") << u"12a"_qs << false << qint64(0);
}

void TestRuntime::decimalParse()
{
    QFETCH(QString, in);
    QFETCH(bool, valid);
    QFETCH(qint64, cents);
    const auto d = rt::Decimal::parse(in);
    QCOMPARE(d.has_value(), valid);
    // An invalid row has no value to read, and dereferencing the empty optional would be
    // undefined.
    if (valid)
        QCOMPARE(d->cents(), cents);
}

void TestRuntime::decimalNeverWraps()
{
    // The first values out of range on either side, one cent beyond 9,999,999. They must give an
    // empty optional, not a wrapped or clipped amount.
    QVERIFY(!rt::Decimal::fromCents(10'000'000));
    QVERIFY(!rt::Decimal::fromCents(-10'000'000));
    QCOMPARE(rt::Decimal::fromCents(-325)->toString(), u"-3.25"_qs);
    QCOMPARE(rt::Decimal().toString(), u"0.00"_qs);
    QCOMPARE(rt::Decimal::fromCents(123400)->toString(), u"1234.00"_qs);
}

void TestRuntime::currencyPicture_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shown");
    // Zero is shown as an empty text, so parseCurrency must read an empty text back as 0, although
    // Decimal::parse refuses one.
    QTest::newRow("zero is blank") << qint64(0) << QString();
    QTest::newRow("small") << qint64(1250) << u"$12.50"_qs;
    QTest::newRow("thousands") << qint64(123456) << u"$1,234.56"_qs;
    QTest::newRow("largest") << qint64(9999999) << u"$99,999.99"_qs;
    QTest::newRow("negative") << qint64(-500) << u"-$5.00"_qs;
}

void TestRuntime::currencyPicture()
{
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    const rt::Decimal amount = *rt::Decimal::fromCents(cents);
    QCOMPARE(rt::formatCurrency(amount), shown);
    QCOMPARE(rt::parseCurrency(shown)->cents(), cents);
    // The picture is at most 10 characters wide; the widest row, $99,999.99, fills it exactly.
    QVERIFY(rt::formatCurrency(amount).size() <= 10);
    // Independent of the row: 12,345,600 cents is past the bound, so a well-formed picture is
    // refused for its size.
    QVERIFY(!rt::parseCurrency(u"$123,456.00"));
}

void TestRuntime::dayAndTimeNumbers()
{
    QCOMPARE(rt::dayNumber(QDate(2000, 1, 1)), 72687);
    QCOMPARE(rt::dateOfDay(72687), QDate(2000, 1, 1));
    QCOMPARE(rt::timeNumber(QTime(0, 0)), 1);
    // Times count hundredths of a second from midnight, plus one. Noon is 12 * 3600 * 100 + 1 =
    // 4,320,001 and midnight is 1, which leaves 0 free.
    QCOMPARE(rt::timeNumber(QTime(12, 0)), 4320001);
    QCOMPARE(rt::timeOfNumber(4320001), QTime(12, 0));
    // With the clock held at a known moment, today() and clockNow() must give the same numbers as
    // the direct conversions above.
    rt::setClockForTesting(QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    QCOMPARE(rt::today(), 72687);
    QCOMPARE(rt::clockNow(), 4320001);
    // Drops the fixed moment so that later tests don't run at noon on that day.
    rt::setClockForTesting(std::nullopt);
}

void TestRuntime::datePicture_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("shown");
    QTest::newRow("padded") << u"03/07/2001"_qs << true << u"03/07/2001"_qs;
    QTest::newRow("unpadded") << u"3/7/2001"_qs << true << u"03/07/2001"_qs;
    // A day that does not exist is refused, not rolled over into March.
    QTest::newRow("no such day") << u"02/30/2001"_qs << false << QString();
    QTest::newRow("two-digit year") << u"3/7/01"_qs << false << QString();
    QTest::newRow("words") << u"yesterday"_qs << false << QString();
}

void TestRuntime::datePicture()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, shown);
    const auto day = rt::parseDatePicture(typed);
    QCOMPARE(day.has_value(), valid);
    if (valid)
        QCOMPARE(rt::formatDatePicture(*day), shown);
}

// A runtime error has a code and a text. A file error takes the general code 90 and its text, and
// keeps the store's own text and code beside them; clearing must remove both layers.
void TestRuntime::errorTexts()
{
    rt::setError(rt::FileNotFoundErr);
    QCOMPARE(rt::errorCode(), 2);
    QCOMPARE(rt::errorText(), u"File Not Found"_qs);
    // Text of its own, not a literal's shared data.
    rt::setFileError(QString::fromLatin1("disk I/O error"), QString::number(10));
    QCOMPARE(rt::errorCode(), 90);
    QCOMPARE(rt::errorText(), u"File System Error"_qs);
    QCOMPARE(rt::fileErrorText(), u"disk I/O error"_qs);
    QCOMPARE(rt::fileErrorCode(), u"10"_qs);
    rt::clearError();
    QCOMPARE(rt::errorCode(), 0);
    QVERIFY(rt::fileErrorText().isEmpty());
}

// The arrival number is no part of the key, so it shows which of two rows with equal keys came
// first.
struct Row
{
    QString key;
    int arrival;
};

// Two ways to a sorted queue must agree: add() with a key places each row as it comes, while
// append() followed by sort() orders them at the end. Equal keys keep arrival order in both, so b1
// stays before b3.
void TestRuntime::queueKeepsArrivalOrderOfEqualKeys()
{
    rt::Queue<Row> q;
    auto key = [](const Row& r) -> const QString& { return r.key; };
    q.add({u"b"_qs, 1}, key);
    q.add({u"a"_qs, 2}, key);
    q.add({u"b"_qs, 3}, key);
    q.add({u"B"_qs, 4}, key); // capitals sort before small letters
    QStringList order;
    for (const Row& r : q.rows())
        order << r.key + QString::number(r.arrival);
    QCOMPARE(order, QStringList({u"B4"_qs, u"a2"_qs, u"b1"_qs, u"b3"_qs}));

    rt::Queue<Row> bulk;
    for (const Row& r : {Row{u"b"_qs, 1}, Row{u"a"_qs, 2}, Row{u"b"_qs, 3}, Row{u"B"_qs, 4}})
        bulk.append(r);
    bulk.sort(key);
    QStringList bulkOrder;
    for (const Row& r : bulk.rows())
        bulkOrder << r.key + QString::number(r.arrival);
    QCOMPARE(bulkOrder, order);
}

void TestRuntime::queueBulkSortIsStableTextOrder_data()
{
    QTest::addColumn<QStringList>("keys");
    const QString shared = u"AMAZING TALES OF"_qs; // longer than one step of the sort
    // Picked to catch short cuts in comparing: empty texts, repeats, texts that are beginnings of
    // others (" DOO" and " DOOM"), and pairs that differ in the last letter after a long common
    // start.
    const QStringList common = {shared + u" DOOM"_qs,
                                shared,
                                u""_qs,
                                shared + u" DOOM"_qs,
                                u"A"_qs,
                                u"AB"_qs,
                                shared + u" DOO"_qs,
                                u"a"_qs,
                                u""_qs,
                                shared,
                                u"CAF\u00C9"_qs,
                                u"CAFE"_qs};
    QTest::newRow("latin-1 below 0xFF")
        << common + QStringList{u"\u00FE"_qs, u"\u00FEA"_qs, u"\u00FE"_qs};
    // QString compares UTF-16 units, so the emoji, which starts with unit D83D, must sort before
    // U+FFFF although its code point is higher.
    QTest::newRow("0xFF and beyond")
        << common + QStringList{u"\u00FF"_qs,     u"\u00FE"_qs, u"\u0100"_qs,
                                u"\U0001F600"_qs, u"\uFFFF"_qs, u"\u00FF"_qs};
    // Enough texts to be sorted in four parts with the grain the test sets,
    // many of them equal and many sharing long beginnings.
    for (const QString& wide : {QString(), u"\u20AC"_qs}) {
        QStringList many;
        for (int k = 0; k < 20'000; ++k) {
            const QString& base = common[k % common.size()];
            // Every third text stays plain. As common has 12 entries, those come from positions 0,
            // 3, 6 and 9, so 6,667 rows share three texts. The others get a number from 0 to 996;
            // k = 1 gives 7919 % 997 = 940.
            many << (k % 3 == 0 ? base : base + wide + QString::number((k * 7919) % 997));
        }
        QTest::newRow(wide.isEmpty() ? "many, sorted in parts" : "many beyond 0xFF, in parts")
            << many;
    }
}

void TestRuntime::queueBulkSortIsStableTextOrder()
{
    QFETCH(QStringList, keys);
    // A named object, so that it lives until the end of the test and covers the sort below.
    const support::SeveralCores cores(16);
    rt::Queue<Row> bulk;
    std::vector<Row> expected;
    for (int i = 0; i < keys.size(); ++i) {
        bulk.append({keys[i], i});
        expected.push_back({keys[i], i});
    }
    // The standard stable sort serves as the reference. Both lists are filled with the same keys
    // and arrival numbers, so a swap of two equal keys shows up in the arrival column.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Row& a, const Row& b) { return a.key < b.key; });
    bulk.sort([](const Row& r) -> const QString& { return r.key; });
    QCOMPARE(bulk.records(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(bulk.rows()[i].key, expected[i].key);
        QCOMPARE(bulk.rows()[i].arrival, expected[i].arrival);
    }
}

void TestRuntime::queueRowsCountFromOne()
{
    rt::Queue<Row> q;
    // Row 1 of an empty queue does not exist. The failed get must set the error, and after the
    // successful get below the code must be 0 again.
    QVERIFY(!q.get(1));
    QCOMPARE(rt::errorCode(), int(rt::EntryNotFoundErr));
    q.append({u"x"_qs, 1});
    QVERIFY(q.get(1));
    QCOMPARE(rt::errorCode(), 0);
    QVERIFY(!q.remove(2));
    QVERIFY(q.remove(1));
    QVERIFY(q.isEmpty());
}

void TestRuntime::partsJoinBeforeAnExceptionPasses_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("throwing"); // the part that throws; -1 none
    QTest::newRow("none") << 4 << -1;
    QTest::newRow("a thread's part") << 4 << 1;
    // The highest part runs on the calling thread; its exception must wait for the other threads
    // just as one from a thread's part does.
    QTest::newRow("the caller's part") << 4 << 3;
    QTest::newRow("one part") << 1 << 0;
}

void TestRuntime::partsJoinBeforeAnExceptionPasses()
{
    QFETCH(int, parts);
    QFETCH(int, throwing);
    // Sized once here, because atomics can't be moved when a vector grows.
    std::vector<std::atomic<int>> ran(static_cast<size_t>(parts));
    bool caught = false;
    try {
        rt::runParts(parts, [&](int part) {
            // Every other part is still busy when the throwing one throws.
            if (part != throwing)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Marked before the throw, so the throwing part counts as run too.
            ran[size_t(part)] = 1;
            if (part == throwing)
                throw std::runtime_error("part failed");
        });
    } catch (const std::runtime_error&) {
        caught = true;
    }
    // Had runParts let the exception through before joining, the sleeping parts would still show 0
    // below, and they would go on writing to a vector that is about to vanish.
    QCOMPARE(caught, throwing >= 0);
    for (const auto& r : ran)
        QCOMPARE(r.load(), 1);
}

void TestRuntime::iniReadWrite()
{
    // A file left by an earlier run would hide the default value expected next.
    QFile::remove(rt::settingsPath(u"Test.ini"_qs));
    QCOMPARE(rt::getIni(u"CurrentFile"_qs, u"TessaryFile"_qs, u"dflt"_qs, u"Test.ini"_qs),
             u"dflt"_qs);
    QVERIFY(rt::putIni(u"field3"_qs, u"f3"_qs, u"Imprint"_qs, u"Test.ini"_qs));
    QVERIFY(
        rt::putIni(u"CurrentFile"_qs, u"TessaryFile"_qs, u"/home/a b/x.qdz"_qs, u"Test.ini"_qs));
    // Writing a key again replaces its value in place: the file below has one f3 line, and its
    // section is still first.
    QVERIFY(rt::putIni(u"field3"_qs, u"f3"_qs, u"Label"_qs, u"Test.ini"_qs));
    QCOMPARE(rt::getIni(u"field3"_qs, u"f3"_qs, {}, u"Test.ini"_qs), u"Label"_qs);
    // Section and key are found whatever their case, and the blank inside the value survives.
    QCOMPARE(rt::getIni(u"currentfile"_qs, u"tessaryfile"_qs, {}, u"Test.ini"_qs),
             u"/home/a b/x.qdz"_qs);

    QFile file(rt::settingsPath(u"Test.ini"_qs));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exact bytes matter: CRLF line ends, sections in the order of their first write, and no
    // blanks around the equals sign.
    QCOMPARE(
        file.readAll(),
        QByteArray("[field3]\r\nf3=Label\r\n[CurrentFile]\r\nTessaryFile=/home/a b/x.qdz\r\n"));
}

void TestRuntime::iniFileNameIgnoresCase()
{
    QVERIFY(rt::putIni(u"s"_qs, u"k"_qs, u"v"_qs, u"Case.INI"_qs));
    QCOMPARE(rt::settingsPath(u"case.ini"_qs), rt::settingsPath(u"Case.INI"_qs));
    QCOMPARE(rt::getIni(u"s"_qs, u"k"_qs, {}, u"CASE.ini"_qs), u"v"_qs);
}

// The error is deliberately not cleared, so that strings with storage of their own are still held
// when the static object at the top of the program is destroyed.
void TestRuntime::errorOutlivesStaticObjects()
{
    // Text of its own, not a literal's shared data.
    rt::setFileError(QString::fromLatin1("disk I/O error"), QString::number(10));
    QCOMPARE(rt::fileErrorText(), u"disk I/O error"_qs);
}

QTEST_GUILESS_MAIN(TestRuntime)
#include "test_runtime.moc"
