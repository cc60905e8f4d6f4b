// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection.h"
#include "data/collection_summary.h"
#include "runtime/current_error.h"
#include "support/collection_fixture.h"
#include "support/summary_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Amounts are in cents. Expected sums are written as multiples of this one, and the sorting rows
// need it well above 250, since DC's value of most must sort after Warp's 250.
constexpr qint64 most = support::mostCents;
using support::summaryEntry;

// Keeps the groups in the order given, so comparing the result checks the sorting as well as which
// groups there are.
QStringList names(const std::vector<SummaryGroup>& groups)
{
    QStringList out;
    for (const SummaryGroup& g : groups)
        out << g.name;
    return out;
}

// A failing QCOMPARE returns from this helper alone: the calling test runs on, but is already
// marked as failed.
void sql(const QString& path, const char* statement)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, statement, nullptr, nullptr, nullptr);
    // Closed before the result is compared, because a failing QCOMPARE returns at once and would
    // leave the connection open.
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

} // namespace

// Checks the sums, groups, shares and positions that are drawn from a collection. One fixture file
// is made at the start and only read afterwards; tests that need other contents make a file of
// their own. Most sums go through summaryOf(), which reaches them in three ways and fails when
// they differ. The expected figures follow from support::summaryFixture(), so a change there moves
// totals, groups, sort orders and positions together.
class TestCollectionSummary : public QObject
{
    Q_OBJECT

private:
    // One directory serves the whole run, so a file name used twice meets the earlier file;
    // unreadable() removes its own before making it again.
    QTemporaryDir dir_;
    QString fixture_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // The summary of a file as read, and again summed entry by entry from
    // the records the open keeps; both must agree.
    CollectionSummary summaryOf(const QString& file)
    {
        // Declared before the file built over it, so that it is destroyed after it.
        Record buffer;
        rt::KeyedFile keyed(collectionLayout(), buffer);
        keyed.setName(file);
        CollectionSummary read;
        if (!keyed.open(rt::ReadOnly | rt::DenyNone)) {
            // qFail() only records the failure and does not leave the function, as QFAIL with its
            // bare return would. An empty summary goes back to the caller, which carries on.
            QTest::qFail("cannot open", __FILE__, __LINE__);
            return read;
        }
        const bool ok = read.read(keyed);
        // The read on a connection of its own, in one stretch, sums the same.
        CollectionSummary connected;
        const rt::Connection reader = keyed.openReader();
        // Success is SQLITE_DONE here, not SQLITE_OK. A reader that could not be opened counts as
        // SQLITE_ERROR and so fails the same check as a differing sum.
        const int connectedResult = reader ? connected.readConnection(reader.get()) : SQLITE_ERROR;
        // The result of read() is reported after this close, so the close has to leave the current
        // error alone for errorText() to tell why the read failed.
        keyed.closeKeepingError();
        if (!ok)
            QTest::qFail(qPrintable(rt::errorText()), __FILE__, __LINE__);
        if (connectedResult != SQLITE_DONE || !same(read, connected))
            QTest::qFail("read and read on a connection differ", __FILE__, __LINE__);
        CollectionSummary added;
        const QList<Record> records = support::readCollection(file);
        // Record 0 is the header record. Flagged records and blank titles are filtered out here,
        // before add(), and the two reads must leave them out by themselves for the sums to agree.
        for (qsizetype i = 1; i < records.size(); ++i)
            if (records[i].DELETED == 0 && !records[i].TITLE.isBlank())
                added.add(records[i]);
        if (!same(read, added))
            QTest::qFail("read and added differ", __FILE__, __LINE__);
        return read;
    }

    // Compares the totals, the entries without value, both dates and the groups of three
    // groupings. Groups are matched by index, so they must also come in the same order.
    static bool same(const CollectionSummary& a, const CollectionSummary& b)
    {
        if (!(a.total() == b.total()) || a.withoutValue() != b.withoutValue() ||
            a.oldestBuyDate() != b.oldestBuyDate() || a.newestBuyDate() != b.newestBuyDate())
            return false;
        for (auto by :
             {SummaryGrouping::Category, SummaryGrouping::Publisher, SummaryGrouping::Series}) {
            const auto ga = a.groups(by), gb = b.groups(by);
            // The loop below indexes both lists by the size of the first, so the sizes have to
            // match before it starts.
            if (ga.size() != gb.size())
                return false;
            for (size_t i = 0; i < ga.size(); ++i)
                if (ga[i].name != gb[i].name || !(ga[i].tally == gb[i].tally))
                    return false;
        }
        return true;
    }

private Q_SLOTS:
    // Qt Test calls this once before the other tests and skips them if it fails, so they can count
    // on the fixture file.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        fixture_ = path(u"fixture.qdz"_s);
        support::makeCollection(fixture_, support::summaryFixture());
    }

    void wholeCollection()
    {
        const CollectionSummary s = summaryOf(fixture_);
        QCOMPARE(s.total().entries, 5);
        QCOMPARE(s.total().value, 2 * most + 1 + 250);
        QCOMPARE(s.total().price, 2 * most + 1250 + 100);
        // Value less price: the two largest amounts on either side cancel out, which leaves 251 -
        // 1350 = -1099 cents.
        QCOMPARE(s.difference(), qint64(1 + 250 - 1250 - 100));
        // This is Harvey's entry, with a value of 0 and a price of 1250.
        QCOMPARE(s.withoutValue(), 1);
        QCOMPARE(s.oldestBuyDate(), std::optional<qint32>(rt::dayNumber(QDate(1950, 2, 3))));
        QCOMPARE(s.newestBuyDate(), std::optional<qint32>(80000));
    }

    void groups_data()
    {
        QTest::addColumn<SummaryGrouping>("by");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("figures"); // entries, value, price of each
        // Texts group exactly: "superhero" is not "Superhero"; a blank field
        // is a group of its own.
        QTest::newRow("category") << SummaryGrouping::Category
                                  << QStringList{{}, u"Kids"_s, u"Superhero"_s, u"superhero"_s}
                                  << QList<qint64>{1, 1,        most, 1, 0,   1250,
                                                   2, 2 * most, most, 1, 250, 100};
        // Three figures belong to each name in turn: Marvel is third, so figures seven to nine are
        // its 2 entries, most + 1 and 2 * most. The entries add up to 5 again, as in the whole
        // collection.
        QTest::newRow("publisher")
            << SummaryGrouping::Publisher
            << QStringList{u"DC"_s, u"Harvey"_s, u"Marvel"_s, u"Warp"_s}
            << QList<qint64>{1, most, 0, 1, 0, 1250, 2, most + 1, 2 * most, 1, 250, 100};
        QTest::newRow("series") << SummaryGrouping::Series << QStringList{{}, u"Main"_s, u"Tomb"_s}
                                << QList<qint64>{1,          0, 1250, 3,   2 * most + 250,
                                                 most + 100, 1, 1,    most};
    }

    void groups()
    {
        QFETCH(SummaryGrouping, by);
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, figures);
        const std::vector<SummaryGroup> groups = summaryOf(fixture_).groups(by);
        // The leading colons reach the helper, which the local variable hides. This check also
        // fixes the number of groups, so the loop finds three figures for each.
        QCOMPARE(::names(groups), names);
        for (const SummaryGroup& g : groups) {
            const SummaryTally expected{figures[0], figures[1], figures[2]};
            QVERIFY2(g.tally == expected, qPrintable(g.name));
            // Drops the three figures just used, so that the next group's stand at the front.
            figures.remove(0, 3);
        }
    }

    void sorting_data()
    {
        QTest::addColumn<SummaryColumn>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("names");
        // Equal figures fall back to the names, ascending either way.
        QTest::newRow("name, descending")
            << SummaryColumn::Name << Qt::DescendingOrder
            << QStringList{u"Warp"_s, u"Marvel"_s, u"Harvey"_s, u"DC"_s};
        QTest::newRow("entries") << SummaryColumn::Entries << Qt::AscendingOrder
                                 << QStringList{u"DC"_s, u"Harvey"_s, u"Warp"_s, u"Marvel"_s};
        // DC, Harvey and Warp have one entry each and stay in this order although the column is
        // descending.
        QTest::newRow("entries, descending")
            << SummaryColumn::Entries << Qt::DescendingOrder
            << QStringList{u"Marvel"_s, u"DC"_s, u"Harvey"_s, u"Warp"_s};
        QTest::newRow("value") << SummaryColumn::Value << Qt::AscendingOrder
                               << QStringList{u"Harvey"_s, u"Warp"_s, u"DC"_s, u"Marvel"_s};
        QTest::newRow("price, descending")
            << SummaryColumn::Price << Qt::DescendingOrder
            << QStringList{u"Marvel"_s, u"Harvey"_s, u"Warp"_s, u"DC"_s};
        // Marvel's value is one cent above DC's, and with most this large both shares round to the
        // same tenth. A tie would put DC first by name, so the order has to follow the exact
        // values.
        QTest::newRow("share, descending")
            << SummaryColumn::Share << Qt::DescendingOrder
            << QStringList{u"Marvel"_s, u"DC"_s, u"Warp"_s, u"Harvey"_s};
    }

    void sorting()
    {
        QFETCH(SummaryColumn, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, names);
        QCOMPARE(::names(summaryOf(fixture_).groups(SummaryGrouping::Publisher, column, order)),
                 names);
    }

    void share_data()
    {
        QTest::addColumn<QList<qint64>>("values");
        QTest::addColumn<qint64>("of");
        QTest::addColumn<qint64>("share"); // tenths of a per cent; -1: none
        // 100 of 300 is 33.33 per cent, which makes 333 tenths.
        QTest::newRow("a third") << QList<qint64>{100, 200} << qint64(100) << qint64(333);
        // 1 of 2000 is 0.05 per cent, exactly half a tenth, and is rounded up to 1.
        QTest::newRow("half a tenth rounds up") << QList<qint64>{1, 1999} << qint64(1) << qint64(1);
        QTest::newRow("the whole") << QList<qint64>{most, most} << 2 * most << qint64(1000);
        QTest::newRow("no value at all") << QList<qint64>{0, 0} << qint64(0) << qint64(-1);
        // The total is 400, above zero, and still there is no share: one value below zero is
        // enough.
        QTest::newRow("a value below zero")
            << QList<qint64>{500, -100} << qint64(500) << qint64(-1);
    }

    void share()
    {
        QFETCH(QList<qint64>, values);
        QFETCH(qint64, of);
        QFETCH(qint64, share);
        CollectionSummary s;
        for (qint64 value : values) {
            Record r;
            r.TITLE = u"Entry"_s;
            r.VALUE = *rt::Decimal::fromCents(value);
            s.add(r);
        }
        QCOMPARE(s.share(of).value_or(-1), share);
    }

    // Far past 32 bits in every sum, over more entries than one stretch of
    // the read holds, so that the parts are added up too.
    void largestValuesInParts()
    {
        const QString file = path(u"large.qdz"_s);
        constexpr int count = 45'000;
        std::vector<support::Entry> entries;
        entries.reserve(count);
        // Each category and publisher recurs throughout the file, so groups have to be joined
        // across stretches as well. The dates rise with i, which puts the oldest in the first
        // entry and the newest in the last.
        for (int i = 0; i < count; ++i)
            entries.push_back(summaryEntry(u"Title %1"_s.arg(i), u"Cat %1"_s.arg(i % 7),
                                           u"Pub %1"_s.arg(i % 13), {}, most, -most,
                                           QString::number(60000 + i)));
        support::makeCollection(file, entries);
        const CollectionSummary s = summaryOf(file);
        QCOMPARE(s.total().entries, count);
        QCOMPARE(s.total().value, count * most);
        QCOMPARE(s.total().price, -count * most);
        // The prices are negative, so each entry contributes most - (-most) = 2 * most.
        QCOMPARE(s.difference(), 2 * most * count);
        QCOMPARE(s.oldestBuyDate(), std::optional<qint32>(60000));
        QCOMPARE(s.newestBuyDate(), std::optional<qint32>(60000 + count - 1));
        QCOMPARE(s.groups(SummaryGrouping::Publisher).size(), size_t(13));
        QCOMPARE(s.share(s.total().value), 1000);
        QVERIFY(CollectionSummary::largestSum > count * most);
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("tamper");
        // 10000000 cents are 100,000.00, one cent more than seven digits can hold.
        QTest::newRow("a value beyond seven digits")
            << QByteArray("UPDATE records SET value = 10000000 WHERE pos = 3");
        QTest::newRow("a buy price as text")
            << QByteArray("UPDATE records SET buyprice = '12.50' WHERE pos = 4");
    }

    void unreadable()
    {
        QFETCH(QByteArray, tamper);
        const QString file = path(u"tampered.qdz"_s);
        // Both rows use this name, and the second must not start from the file the first one
        // damaged.
        QFile::remove(file);
        support::makeCollection(file, support::summaryFixture());
        // Written through SQLite directly, past the record buffer.
        sql(file, tamper.constData());
        Record buffer;
        rt::KeyedFile keyed(collectionLayout(), buffer);
        keyed.setName(file);
        // The damage does not keep the file from opening; it shows when the records are read.
        QVERIFY(keyed.open(rt::ReadOnly | rt::DenyNone));
        CollectionSummary s;
        // Something is added beforehand, so that the 0 entries after the refused read prove the
        // summary was emptied.
        s.add(Record());
        QVERIFY(!s.read(keyed));
        QCOMPARE(rt::errorCode(), rt::FileSystemErr);
        QCOMPARE(s.total().entries, 0);
        // On a connection of its own: refused the same, the current error left alone.
        CollectionSummary connected;
        connected.add(Record());
        // A code that the failing read would not set itself, so that an overwritten error shows up
        // below.
        rt::setError(rt::EntryNotFoundErr);
        QCOMPARE(connected.readConnection(keyed.openReader().get()), SQLITE_CORRUPT);
        QCOMPARE(connected.total().entries, 0);
        QCOMPARE(rt::errorCode(), rt::EntryNotFoundErr);
        keyed.closeKeepingError();
        QVERIFY(!s.read(keyed));
        QCOMPARE(rt::errorCode(), rt::NotOpenErr);
    }

    // A group's live entries by position: the superseded version and the
    // blank title of the same group left out, a blank name the blank field's.
    void groupPositions_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<qint32>>("positions");
        const auto category = int(SummaryGrouping::Category);
        const auto publisher = int(SummaryGrouping::Publisher);
        const auto series = int(SummaryGrouping::Series);
        // The header record is at 1, the fixture's entries from 2 in its order.
        QTest::newRow("category") << category << u"Superhero"_s << QList<qint32>{2, 3};
        // Position 8 in a fixture of five counted entries: records that are left out keep their
        // positions and are not closed up.
        QTest::newRow("category, other case") << category << u"superhero"_s << QList<qint32>{8};
        QTest::newRow("no category") << category << QString() << QList<qint32>{5};
        QTest::newRow("publisher") << publisher << u"Marvel"_s << QList<qint32>{2, 5};
        QTest::newRow("series") << series << u"Main"_s << QList<qint32>{2, 3, 8};
        QTest::newRow("none") << series << u"Nothing"_s << QList<qint32>{};
    }
    void groupPositions()
    {
        QFETCH(int, by);
        QFETCH(QString, name);
        QFETCH(QList<qint32>, positions);
        Record buffer;
        rt::KeyedFile keyed(collectionLayout(), buffer);
        keyed.setName(fixture_);
        QVERIFY(keyed.open(rt::ReadOnly | rt::DenyNone));
        const std::vector<qint32> found = summaryGroupPositions(keyed, SummaryGrouping(by), name);
        // A group without entries and a failure both give an empty list; the current error tells
        // them apart.
        QCOMPARE(rt::errorCode(), rt::NoError);
        keyed.closeKeepingError();
        QCOMPARE(QList<qint32>(found.cbegin(), found.cend()), positions);
        QVERIFY(summaryGroupPositions(keyed, SummaryGrouping(by), name).empty());
        QCOMPARE(rt::errorCode(), rt::NotOpenErr);
    }
};

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestCollectionSummary)
#include "test_collection_summary.moc"
