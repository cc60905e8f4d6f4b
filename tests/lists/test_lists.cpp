// SPDX-License-Identifier: GPL-3.0-or-later
// The entry lists without a window: rows kept in order under both keys, the
// tab's rows for a category and for a find result, letters, a find result's
// order and the fill at open.
#include "data/entry_lists.h"
#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "support/collection_fixture.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Pointers = QList<qint32>;

// A list whose rows are listed in `keys` order under the shown key of
// `order`, positions 1, 2, ...; the other key runs the other way, so that a
// routine comparing the wrong one misplaces rows.
void fill(EntryLists& lists, const QStringList& keys, ShownKey order,
          const QStringList& categories = {}, const Pointers& positions = {})
{
    // Rows from an earlier call are dropped first, so afterwards the queue holds just the given
    // keys, in the given order. Nothing is sorted here: a test that wants ordered rows has to pass
    // ordered keys.
    lists.ALLQUEUE.free();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        ListEntry row;
        // value() falls back to its second argument past the end of the list, so an empty
        // `positions` gives 1, 2, 3, while {3, 1, 2, 4} gives exactly those. categories.value(i)
        // below does the same and yields an empty category.
        row.POINTER = positions.value(i, qint32(i + 1));
        // The unshown key falls as the row number rises: row 0 gets "Z99", row 1 "Z98", row 2
        // "Z97". A blank shown key gets a blank other key too, so such a row is blank under both
        // orders.
        const QString other = keys[i].isEmpty()
                                  ? QString()
                                  : QStringLiteral("Z%1").arg(99 - i, 2, 10, QLatin1Char('0'));
        row.TITLEKEY = order == ShownKey::TitleKey ? keys[i] : other;
        row.STARKEY = order == ShownKey::StarKey ? keys[i] : other;
        row.CATEGORY = categories.value(i);
        lists.ALLQUEUE.append(row);
    }
}

// The changes told, one letter each: All, Tab, tab Built.
QString changeLetters(const QList<EntryLists::Change>& changes)
{
    // The letters keep the order of the calls: "AB" means that the whole list was told first and
    // the built tab second.
    QString out;
    for (const EntryLists::Change c : changes)
        out += c == EntryLists::Change::All ? u'A' : c == EntryLists::Change::Tab ? u'T' : u'B';
    return out;
}

Pointers pointers(const ListQueue& queue)
{
    // Comparing positions in queue order shows a misplaced, lost or doubled row at once, without
    // spelling out its keys.
    Pointers out;
    for (const ListEntry& row : queue.rows())
        out << row.POINTER;
    return out;
}

Record recordWith(const QString& key, ShownKey order, const QString& category = {})
{
    Record record;
    // Just the key that `order` shows is filled; the other keeps what a new Record holds. The
    // record's counterpart of a row's STARKEY is ARTISTKEY.
    if (order == ShownKey::StarKey)
        record.ARTISTKEY = key;
    else
        record.TITLEKEY = key;
    record.CATEGORY = category;
    return record;
}

FoundRecord found(qint32 position, const QString& key)
{
    // The 1 comes back as KEYTYPE: findResultOrder() expects that value in the tab rows made from
    // these records.
    return {position, key, 1};
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
// QList<FoundRecord> is a test column in findResultOrder_data() and relies on the element type
// being known to the meta-type system.
Q_DECLARE_METATYPE(FoundRecord)

class TestLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests. A slot whose name ends in _data is called before
    // its namesake and fills a table; the namesake then runs once for each row.
    void insertAndDelete_data();
    void insertAndDelete();
    void replaceIsDeleteThenInsert_data();
    void replaceIsDeleteThenInsert();
    void deleteOnEmptyListIsReported();
    void deleteFollowsTheTab_data();
    void deleteFollowsTheTab();
    void tabQueueOfCategory();
    void savedEntryKeepsItsFoundRow();
    void appendedRowsSortIn();
    void letters_data();
    void letters();
    void findResultOrder_data();
    void findResultOrder();
    void fillAtOpen_data();
    void fillAtOpen();
};

void TestLists::insertAndDelete_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("byStars");
    QTest::addColumn<bool>("insert"); // else delete
    QTest::addColumn<qint32>("position");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Pointers>("expected");

    const QStringList ace{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E")};
    const QStringList abbc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B"),
                           QStringLiteral("C")};
    const QStringList acBlank{QStringLiteral("A"), QStringLiteral("C"), QString()};
    // The nine cases below run under both orders, 18 rows in all. Since fill() lets the other key
    // run backwards, a search by the wrong key would fail in one of the two passes.
    for (const bool stars : {false, true}) {
        const QByteArray by = stars ? " by publisher" : " by title";
        auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow((name + by).constData());
        };
        // A, C, E stand at positions 1, 2, 3. B belongs between A and C, so the new position 9
        // becomes the second row.
        row("insert between") << ace << stars << true << 9 << QStringLiteral("B")
                              << Pointers{1, 9, 2, 3};
        row("insert first") << ace << stars << true << 9 << QStringLiteral("0")
                            << Pointers{9, 1, 2, 3};
        row("insert last") << ace << stars << true << 9 << QStringLiteral("F")
                           << Pointers{1, 2, 3, 9};
        // A new row goes behind the rows with an equal key: the Bs are positions 2 and 3, so 9
        // follows 3 and stands before C at 4.
        row("insert after equal keys")
            << abbc << stars << true << 9 << QStringLiteral("B") << Pointers{1, 2, 3, 9, 4};
        row("insert before appended blank")
            << acBlank << stars << true << 9 << QStringLiteral("B") << Pointers{1, 9, 2, 3};
        // Both Bs match the key, so the key alone cannot pick the row; position 3 decides, and the
        // B at 2 stays.
        row("delete of a key") << abbc << stars << false << 3 << QStringLiteral("B")
                               << Pointers{1, 2, 4};
        row("delete of an appended blank")
            << acBlank << stars << false << 3 << QStringLiteral("") << Pointers{1, 2};
        // A key that does not list the record: every row is looked at.
        row("delete under another key")
            << ace << stars << false << 2 << QStringLiteral("Q") << Pointers{1, 3};
        row("delete of none") << ace << stars << false << 7 << QStringLiteral("C")
                              << Pointers{1, 2, 3};
    }
}

void TestLists::insertAndDelete()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, byStars);
    QFETCH(bool, insert);
    QFETCH(qint32, position);
    QFETCH(QString, key);
    QFETCH(Pointers, expected);

    EntryLists lists;
    const ShownKey order = byStars ? ShownKey::StarKey : ShownKey::TitleKey;
    fill(lists, keys, order);
    QList<EntryLists::Change> told;
    // Both callbacks are set after fill(), so `told` and `failed` hold just what the one insert or
    // delete reports.
    lists.changed = [&](EntryLists::Change c) { told << c; };
    QStringList failed;
    lists.checkError = [&](const QString& caption) { failed << caption; };
    ListView view;
    view.byStars = byStars;
    if (insert)
        lists.INSERTQUEUE(recordWith(key, order, QStringLiteral("Hero")), position, order);
    else
        lists.DELETEQUEUE(position, key, view);
    QCOMPARE(pointers(lists.ALLQUEUE), expected);
    // Exactly one change is expected in every case, even for "delete of none", where no row goes.
    QCOMPARE(changeLetters(told), QStringLiteral("A"));
    QCOMPARE(failed, QStringList());
    // The rows that moved kept their texts.
    for (const ListEntry& row : lists.ALLQUEUE.rows())
        if (row.POINTER <= keys.size())
            QCOMPARE(shownKeyOf(row, order), keys[row.POINTER - 1]);
    if (insert) {
        const int row =
            lists.ALLQUEUE.find([&](const ListEntry& e) { return e.POINTER == position; });
        QCOMPARE(lists.ALLQUEUE.get(row)->CATEGORY, QStringLiteral("Hero"));
        QCOMPARE(shownKeyOf(*lists.ALLQUEUE.get(row), order), key);
    }
}

void TestLists::replaceIsDeleteThenInsert_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<Pointers>("positions");
    QTest::addColumn<qint32>("oldPosition");
    QTest::addColumn<QString>("oldKey");
    QTest::addColumn<QString>("newKey");

    const QStringList abbbd{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B"),
                            QStringLiteral("B"), QStringLiteral("D")};
    const QStringList withBlanks{QString(), QStringLiteral("B"), QStringLiteral("C"),
                                 QStringLiteral("D"), QString()};
    const Pointers ordered{1, 2, 3, 4, 5};
    // Taking 3 out leaves 1, 2, 4, 5, and the new row goes behind the remaining Bs: 1, 2, 4, 20,
    // 5. So even an unchanged key can move a row within its run.
    QTest::newRow("same key, in a run") << abbbd << ordered << 3 << "B"
                                        << "B";
    QTest::newRow("same key, alone") << abbbd << ordered << 1 << "A"
                                     << "A";
    QTest::newRow("later key") << abbbd << ordered << 1 << "A"
                               << "C";
    QTest::newRow("earlier key") << abbbd << ordered << 4 << "B"
                                 << "0";
    QTest::newRow("key past the last") << abbbd << ordered << 2 << "B"
                                       << "Z";
    QTest::newRow("next to its own place") << abbbd << ordered << 2 << "B"
                                           << "BA";
    // AZ sorts after A and before B. With 4 gone the new row lands ahead of the whole run of Bs:
    // 1, 20, 2, 3, 5.
    QTest::newRow("just before its own place") << abbbd << ordered << 4 << "B"
                                               << "AZ";
    QTest::newRow("last ordered row") << abbbd << ordered << 5 << "D"
                                      << "A";
    QTest::newRow("blank rows at both ends") << withBlanks << ordered << 3 << "C"
                                             << "A";
    QTest::newRow("to a blank key") << withBlanks << ordered << 3 << "C"
                                    << "";
    QTest::newRow("from a blank key") << withBlanks << ordered << 1 << ""
                                      << "C";
    QTest::newRow("appended blank of the same position")
        << withBlanks << Pointers{1, 2, 3, 4, 3} << 3 << "C"
        << "A";
    // Position 2 is listed twice under the same key, so this checks that the one step treats
    // doubled rows as the delete does.
    QTest::newRow("two rows of one position") << abbbd << Pointers{1, 2, 2, 4, 5} << 2 << "B"
                                              << "C";
    QTest::newRow("listed under another key") << abbbd << ordered << 3 << "Q"
                                              << "C";
    QTest::newRow("position not listed") << abbbd << ordered << 9 << "B"
                                         << "C";
}

// A save and an undo move a row in one step; the rows come out as DELETEQUEUE
// then INSERTQUEUE leave them, whether or not the one step applies.
void TestLists::replaceIsDeleteThenInsert()
{
    QFETCH(QStringList, keys);
    QFETCH(Pointers, positions);
    QFETCH(qint32, oldPosition);
    QFETCH(QString, oldKey);
    QFETCH(QString, newKey);

    for (const bool stars : {false, true}) {
        const ShownKey order = stars ? ShownKey::StarKey : ShownKey::TitleKey;
        ListView view;
        view.byStars = stars;
        const Record record = recordWith(newKey, order, QStringLiteral("Hero"));
        EntryLists replaced;
        EntryLists stepwise;
        fill(replaced, keys, order, {}, positions);
        fill(stepwise, keys, order, {}, positions);
        // Position 20 is used by no row in the table, so the new row can be told from the old
        // ones. The two calls on `stepwise` give the expected result, which is why the table has
        // no column for it.
        replaced.replaceRows(oldPosition, oldKey, record, 20, view);
        stepwise.DELETEQUEUE(oldPosition, oldKey, view);
        stepwise.INSERTQUEUE(record, 20, order);
        // A failed QCOMPARE leaves the test function. Past this line both queues have the same
        // length, so want[i] in the loop below stays in range.
        QCOMPARE(pointers(replaced.ALLQUEUE), pointers(stepwise.ALLQUEUE));
        const auto& got = replaced.ALLQUEUE.rows();
        const auto& want = stepwise.ALLQUEUE.rows();
        for (size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].TITLEKEY, want[i].TITLEKEY);
            QCOMPARE(got[i].STARKEY, want[i].STARKEY);
            QCOMPARE(got[i].CATEGORY, want[i].CATEGORY);
        }
    }
}

void TestLists::deleteOnEmptyListIsReported()
{
    EntryLists lists;
    QStringList failed;
    // The error code is read inside the callback, while the failure is being reported. A failed
    // QCOMPARE here leaves just the lambda; `failed` then stays empty and the check after the call
    // fails as well.
    lists.checkError = [&](const QString& caption) {
        QCOMPARE(rt::errorCode(), int(rt::EntryNotFoundErr));
        failed << caption;
    };
    lists.DELETEQUEUE(recordWith(QStringLiteral("A"), ShownKey::TitleKey), 2, ListView());
    QCOMPARE(failed, QStringList{QStringLiteral("Can't Get Element")});
}

void TestLists::deleteFollowsTheTab_data()
{
    QTest::addColumn<QString>("shown"); // "all", "category" or "find"
    QTest::addColumn<Pointers>("tabAfter");
    QTest::addColumn<QString>("told"); // see changeLetters()

    QTest::newRow("all") << QStringLiteral("all") << Pointers{2, 3} << QStringLiteral("A");
    // The tab starts as 1, 2, because "hero" at 3 differs in case. After the delete it is built
    // anew from the list, which gives 1 and the letters "AB".
    QTest::newRow("category") << QStringLiteral("category") << Pointers{1} << QStringLiteral("AB");
    // A find result is no category: only the record's rows go.
    QTest::newRow("find result") << QStringLiteral("find") << Pointers{3, 1}
                                 << QStringLiteral("AT");
}

void TestLists::deleteFollowsTheTab()
{
    QFETCH(QString, shown);
    QFETCH(Pointers, tabAfter);
    QFETCH(QString, told);

    EntryLists lists;
    fill(lists, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, ShownKey::TitleKey,
         {QStringLiteral("Hero"), QStringLiteral("Hero"), QStringLiteral("hero")});
    ListView view;
    if (shown == u"category") {
        view.category = QStringLiteral("Hero");
        lists.BUILDTABQUEUE(view.category);
    } else {
        // This order differs from the list's 1, 2, 3. The find case expects 3, 1 afterwards, which
        // a tab rebuilt in list order would not give.
        for (const qint32 p : {2, 3, 1}) {
            ListEntry row;
            row.POINTER = p;
            lists.TABQUEUE.append(row);
        }
        view.findResult = shown == u"find";
    }
    lists.ACTQUEUE = &lists.TABQUEUE;
    QList<EntryLists::Change> seen;
    // Set after the tab is built; otherwise the "B" of BUILDTABQUEUE would come first in the
    // category case.
    lists.changed = [&](EntryLists::Change c) { seen << c; };
    lists.DELETEQUEUE(2, QStringLiteral("B"), view);
    QCOMPARE(pointers(lists.ALLQUEUE), (Pointers{1, 3}));
    if (shown != u"all")
        QCOMPARE(pointers(lists.TABQUEUE), tabAfter);
    QCOMPARE(changeLetters(seen), told);
    // Removing the last row of the record from both lists.
    lists.dropRowsOf(3);
    QVERIFY(!pointers(lists.ALLQUEUE).contains(3) && !pointers(lists.TABQUEUE).contains(3));
}

void TestLists::tabQueueOfCategory()
{
    EntryLists lists;
    fill(lists,
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
         ShownKey::TitleKey,
         {QStringLiteral("Hero"), QStringLiteral("Crime"), QStringLiteral("HERO"), QString()});
    QList<EntryLists::Change> seen;
    lists.changed = [&](EntryLists::Change c) { seen << c; };
    // Categories compare as the fixed-width texts do: trailing blanks aside.
    lists.BUILDTABQUEUE(QStringLiteral("Hero  "));
    // "HERO" at position 3 is left out: trailing blanks are ignored but case counts.
    QCOMPARE(pointers(lists.TABQUEUE), (Pointers{1}));
    for (const ListEntry& row : lists.TABQUEUE.rows()) {
        QVERIFY(row.CATEGORY.isEmpty());
        QVERIFY(!row.TITLEKEY.isEmpty());
    }
    lists.BUILDTABQUEUE(QStringLiteral("Western"));
    QVERIFY(lists.TABQUEUE.isEmpty());
    // One "B" for each build, including the one for "Western" that found no rows.
    QCOMPARE(changeLetters(seen), QStringLiteral("BB"));
}

void TestLists::savedEntryKeepsItsFoundRow()
{
    EntryLists lists;
    for (const qint32 p : {4, 2, 6}) {
        ListEntry row;
        row.POINTER = p;
        row.SORTKEY = QStringLiteral("K%1").arg(p);
        lists.TABQUEUE.append(row);
    }
    // The row has to be held before dropRowsOf() removes it. It carries the row number 2 and the
    // text "K2", so the saved entry can return to the same place under its new position 9.
    const EntryLists::HeldRow held = lists.foundRowOf(2);
    QCOMPARE(held.row, 2);
    lists.dropRowsOf(2);
    lists.restoreFoundRow(held, 9);
    QCOMPARE(pointers(lists.TABQUEUE), (Pointers{4, 9, 6}));
    QCOMPARE(lists.TABQUEUE.get(2)->SORTKEY, QStringLiteral("K2"));
    // A record the result does not hold gets no row.
    lists.restoreFoundRow(lists.foundRowOf(5), 10);
    QCOMPARE(pointers(lists.TABQUEUE), (Pointers{4, 9, 6}));
}

void TestLists::appendedRowsSortIn()
{
    // Blank rows of new entries stand at the end until the save sorts them
    // after the blank rows at the front; a pending row is not counted.
    EntryLists lists;
    fill(lists, {QString(), QStringLiteral("A"), QStringLiteral("C"), QString(), QString()},
         ShownKey::TitleKey);
    // Position 5 is the pending row and is left out of the five. Position 0 matches no row, so the
    // next call counts them all.
    QCOMPARE(lists.listedEntries(5), 4);
    QCOMPARE(lists.listedEntries(0), 5);
    lists.sortAllQueue(ShownKey::TitleKey);
    // The blanks 1, 4 and 5 keep their order among themselves, followed by A at 2 and C at 3.
    QCOMPARE(pointers(lists.ALLQUEUE), (Pointers{1, 4, 5, 2, 3}));
}

void TestLists::letters_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<int>("row");
    QTest::newRow("A") << letterOf(QStringLiteral("A")) << 2;
    QTest::newRow("lower case b as B") << letterOf(QStringLiteral("b")) << 3;
    // No key starts with C, so the answer is the first row after that letter, Delta at 4. Past the
    // last key, as for Z, it is the last row.
    QTest::newRow("between") << letterOf(QStringLiteral("C")) << 4;
    QTest::newRow("past the last") << letterOf(QStringLiteral("Z")) << 5;
    QTest::newRow("digit") << letterOf(QStringLiteral("1")) << 1;
}

void TestLists::letters()
{
    QFETCH(int, letter);
    QFETCH(int, row);
    EntryLists lists;
    fill(lists,
         {QStringLiteral("1st"), QStringLiteral("Alpha"), QStringLiteral("Beta"),
          QStringLiteral("Delta"), QStringLiteral("Echo")},
         ShownKey::TitleKey);
    QCOMPARE(lists.rowOfLetter(letter), row);
    QCOMPARE(lists.rowOfKey(QStringLiteral("Delta")), 4);
    // Unlike a letter, a whole key has to be listed; 0 means that it is not.
    QCOMPARE(lists.rowOfKey(QStringLiteral("Gamma")), 0);
}

void TestLists::findResultOrder_data()
{
    QTest::addColumn<QStringList>("listed");        // ALLQUEUE's title keys
    QTest::addColumn<Pointers>("positions");        // of its rows; 1, 2, ... when none given
    QTest::addColumn<QList<FoundRecord>>("result"); // in the file's order
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<Pointers>("expected");

    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QTest::newRow("as listed") << abc << Pointers()
                               << QList<FoundRecord>{found(1, QStringLiteral("A")),
                                                     found(3, QStringLiteral("C"))}
                               << true << Pointers{1, 3};
    // Equal keys in the file's order, whatever order the list has them in.
    QTest::newRow("equal keys") << QStringList{QStringLiteral("A"), QStringLiteral("A"),
                                               QStringLiteral("A"), QStringLiteral("B")}
                                << Pointers{3, 1, 2, 4}
                                << QList<FoundRecord>{found(1, QStringLiteral("A")),
                                                      found(3, QStringLiteral("A")),
                                                      found(4, QStringLiteral("B"))}
                                << true << Pointers{1, 3, 4};
    // A record the list does not hold: the result is sorted by its keys.
    QTest::newRow("not listed") << abc << Pointers()
                                << QList<FoundRecord>{found(1, QStringLiteral("B")),
                                                      found(7, QStringLiteral("A"))}
                                << false << Pointers{7, 1};
    // A key of the result that is not the list's: its order is no help.
    QTest::newRow("publisher key")
        << abc << Pointers()
        << QList<FoundRecord>{found(1, QStringLiteral("Z")), found(2, QStringLiteral("M"))} << false
        << Pointers{2, 1};
}

void TestLists::findResultOrder()
{
    QFETCH(QStringList, listed);
    QFETCH(Pointers, positions);
    QFETCH(QList<FoundRecord>, result);
    QFETCH(bool, fromList);
    QFETCH(Pointers, expected);

    EntryLists lists;
    fill(lists, listed, ShownKey::TitleKey, {}, positions);
    std::vector<FoundRecord> records(result.begin(), result.end());
    // An empty answer from orderByList() means that the list gives no usable order, and
    // fillFindResult() has to sort by the records' own keys.
    QCOMPARE(lists.orderByList(records).empty(), !fromList);
    // The lambda overwrites `told` on each call, so the last change told has to be Tab.
    bool told = false;
    lists.changed = [&](EntryLists::Change c) { told = c == EntryLists::Change::Tab; };
    lists.fillFindResult(records, ShownKey::TitleKey);
    QCOMPARE(pointers(lists.TABQUEUE), expected);
    QVERIFY(told);
    for (const ListEntry& row : lists.TABQUEUE.rows()) {
        QVERIFY(!row.SORTKEY.isEmpty());
        QCOMPARE(row.KEYTYPE, quint8(1));
    }
}

void TestLists::fillAtOpen_data()
{
    QTest::addColumn<bool>("byStars");
    QTest::addColumn<Pointers>("expected");
    // Positions from 2, the header record first: Delta, alpha, Bravo (Zeta),
    // a deleted one, a blank title, Charlie.
    QTest::newRow("by title") << false << Pointers{3, 7, 2, 4};
    // Charlie (7) has no publisher and comes first. Bravo (3) and Delta (2) share Acme and stand
    // in title order rather than file order, and Zeta (4) of Zed is last.
    QTest::newRow("by publisher") << true << Pointers{7, 3, 2, 4};
}

void TestLists::fillAtOpen()
{
    QFETCH(bool, byStars);
    QFETCH(Pointers, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lists.qdz"));
    // Positions run from 2 in this order: Delta 2, Bravo 3, Zeta 4, Gone 5, the blank title 6,
    // Charlie 7. The fourth value marks Gone as deleted. Neither 5 nor 6 is expected in the list.
    support::makeCollection(
        path, {{QStringLiteral("Delta"), QStringLiteral("Acme"), QStringLiteral("Hero")},
               {QStringLiteral("Bravo"), QStringLiteral("Acme"), QStringLiteral("Crime")},
               {QStringLiteral("Zeta"), QStringLiteral("Zed"), QStringLiteral("Hero")},
               {QStringLiteral("Gone"), QStringLiteral("Old"), QStringLiteral("Lost"), 1},
               {QString(), QStringLiteral("Nobody"), QStringLiteral("Lost")},
               {QStringLiteral("Charlie"), QString(), QStringLiteral("Hero")}});
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    QVERIFY(file.open());
    std::vector<qint64> doomed;
    LiveEntries live = readLiveEntries(file, doomed);
    QCOMPARE(rt::errorCode(), int(rt::NoError));

    EntryLists lists;
    const ShownKey order = byStars ? ShownKey::StarKey : ShownKey::TitleKey;
    lists.fillAtOpen(live, order);
    Pointers shown = pointers(lists.ALLQUEUE);
    QCOMPARE(shown, expected);
    // A publisher's blank key sorts first; titles in title-key order otherwise.
    QCOMPARE(lists.ALLQUEUE.get(1)->CATEGORY,
             byStars ? QStringLiteral("Hero") : QStringLiteral("Crime"));
    QStringList categories, artists;
    for (const CategoryEntry& e : lists.CATEGORYQUEUE.rows())
        categories << e.CATEGORY;
    for (const ArtistEntry& e : lists.ARTISTQUEUE.rows())
        artists << e.ARTIST;
    // Hero occurs in three listed records but is expected once. Lost, Old and Nobody belong to the
    // deleted and the untitled record and do not appear, and Charlie's blank publisher adds no
    // entry.
    QCOMPARE(categories, (QStringList{QStringLiteral("Crime"), QStringLiteral("Hero")}));
    QCOMPARE(artists, (QStringList{QStringLiteral("Acme"), QStringLiteral("Zed")}));
    // What a later save adds goes in among them by the same key.
    Record saved;
    saved.TITLE = QStringLiteral("Echo");
    saved.ARTIST = QStringLiteral("Mid");
    // The keys have to be built from the title and publisher before the insert, which places the
    // row by key.
    BUILDKEYS(saved);
    lists.INSERTQUEUE(saved, 20, order);
    // indexOf counts from 0, so this is the fourth row in both orders: Echo follows Bravo, Charlie
    // and Delta, and Mid follows the blank and the two Acme rows.
    QCOMPARE(pointers(lists.ALLQUEUE).indexOf(20), 3);
    QVERIFY(lists.addCategory(QStringLiteral("Western")));
    // addCategory() answers false for a category already listed. The new Western sorts behind
    // Crime and Hero, hence row 3 below.
    QVERIFY(!lists.addCategory(QStringLiteral("Hero")));
    QCOMPARE(lists.CATEGORYQUEUE.get(3)->CATEGORY, QStringLiteral("Western"));
    QVERIFY(file.close());
}

QTEST_GUILESS_MAIN(TestLists)
#include "test_lists.moc"
