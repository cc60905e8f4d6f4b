// SPDX-License-Identifier: GPL-3.0-or-later
// Find, delete and the tabs of the main window, driven through its real
// widgets with the scripted interaction seam.
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "app/tab_sheet.h"
#include "data/captions.h"
#include "data/collection.h"
#include "runtime/keyed_file.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "runtime/text.h"
#include "support/collection_fixture.h"
#include "support/main_window_fixture.h"
#include "support/several_cores.h"

#include <algorithm>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <set>
#include <sqlite3.h>
#include <utility>

namespace {

// What the find in parts test divides the program's grains by.
constexpr std::size_t grainDivisor = 25;

using support::Entry;
using support::makeCollection;

// Title, publisher and category. The file order Beta, Alpha, Charlie is deliberately not the title
// order, so a list that was never sorted shows up. Alpha has no publisher and lists as "Alpha ()".
// Hero holds two entries and Funny one, which with "ALL" makes three tabs.
const std::vector<Entry> threeEntries = {
    {QStringLiteral("Beta"), QStringLiteral("Zeta Press"), QStringLiteral("Hero")},
    {QStringLiteral("Alpha"), QString(), QStringLiteral("Funny")},
    {QStringLiteral("Charlie"), QStringLiteral("Acme"), QStringLiteral("Hero")},
};

// The simple definition of what a find searches: every field in record
// order, texts blank-padded to their width in characters, numbers as their
// stored bytes, low byte first, one character each.
QString recordImage(const Record& record)
{
    QString image;
    const auto& fields = collectionLayout().fields;
    for (int i = 0; i < int(fields.size()); ++i) {
        const rt::FieldDef& field = fields[static_cast<size_t>(i)];
        if (field.kind == rt::FieldKind::Text) {
            const QString text = record.text(i);
            // The padding is counted in characters, not in UTF-16 units. An emoji followed by x is
            // two characters but three units, so in a field 20 wide it gets 18 blanks; counting
            // units would shift every field after it.
            image += text + QString(field.width - int(rt::characterCount(text)), u' ');
            continue;
        }
        const int bytes = field.kind == rt::FieldKind::Byte ? 1 : 4;
        // Made unsigned so that the shifts below give the plain stored bytes for negative numbers
        // as well.
        const auto value = static_cast<quint64>(record.number(i));
        // Low byte first: 0x241 in four bytes becomes the characters 0x41, 0x02, 0 and 0, and the
        // first of them reads as "A".
        for (int b = 0; b < bytes; ++b)
            image += QChar(static_cast<char16_t>((value >> (8 * b)) & 0xFF));
    }
    return image;
}

// Calls visit(record, position) for every record of a file in physical
// order, the header record first.
template <class Visit> void eachRecord(const QString& path, Visit visit)
{
    // One buffer serves the whole walk and next() refills it, so a visitor has to copy whatever it
    // wants to keep from a record.
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    // Read only and denying nothing to others, because several tests walk the file while the
    // window has it open.
    QVERIFY(file.open(rt::ReadOnly | rt::DenyNone));
    // Puts the walk at the start of the physical order; the first next() after it delivers the
    // header record.
    QVERIFY(file.set());
    while (file.next())
        visit(buffer, static_cast<qint32>(file.position()));
    QVERIFY(file.close());
}

// The result the find's steps give, each match added in sorted position
// after its equals: its rows' keys and positions.
QList<std::pair<QString, qint32>> simpleFind(const QString& path, QString text, bool ignoreCase)
{
    // Both the text and the image are turned to capitals as whole strings, because the length may
    // change: "Straße" becomes "STRASSE", which no comparison letter by letter would find.
    if (ignoreCase)
        text = text.toUpper();
    // Blanks at the end of the text do not take part in the search, while blanks at its start do.
    // That is why " Zed" does not match a Zed at the very beginning of the image.
    const QString needle = rt::trimRight(text);
    QList<std::pair<QString, qint32>> rows;
    bool header = true;
    eachRecord(path, [&](const Record& record, qint32 position) {
        // The exchange has to come first. It clears the flag on the first record whatever else is
        // true of that record, so exactly one record is passed over as the header.
        if (std::exchange(header, false) || record.DELETED)
            return;
        const QString image = recordImage(record);
        if (!(ignoreCase ? image.toUpper() : image).contains(needle))
            return;
        // A record with a blank title key is listed under its publisher key, and the sort below
        // uses that same key.
        rows.append(
            {record.TITLEKEY.isBlank() ? record.ARTISTKEY.str() : record.TITLEKEY.str(), position});
    });
    // Must be stable: records with equal keys keep their physical order, which is the same as
    // putting each match after its equals. The comparison is by code unit, with no regard to
    // language.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return rows;
}

// Entries to search and sort: words with shared beginnings, letters that
// change length or turn into plain capitals when upper-cased, characters
// beyond the basic plane, equal titles, flagged and blank-titled records,
// and amounts whose bytes read as letters.
std::vector<Entry> generatedEntries(int count = 400)
{
    const QStringList words = {
        QStringLiteral("Amazing"),     QStringLiteral("amazing"), QStringLiteral("Into"),
        QStringLiteral("Int"),         QStringLiteral("Straße"),  QStringLiteral("ſtar"),
        QStringLiteral("ﬀolk"),        QStringLiteral("Café"),    QStringLiteral("Über"),
        QStringLiteral("\U0001F600x"), QStringLiteral("\uFFFDy"), QStringLiteral("Kelvin\u212A"),
        QStringLiteral("night"),       QStringLiteral("Night"),   QStringLiteral("a"),
        QStringLiteral("ab"),          QStringLiteral("abc"),     QStringLiteral("Zed"),
    };
    // The seed is fixed, so each run searches the same entries and a failure can be repeated.
    // Adding or moving a draw changes all the entries that come after it.
    QRandomGenerator rng(11);
    auto pick = [&] { return words.at(int(rng.bounded(quint32(words.size())))); };
    auto phrase = [&](int most) {
        QStringList parts;
        // bounded() leaves out its upper end, hence the + 1: phrase(3) gives 0 to 3 words. No
        // words means an empty text, so a title can also be blank by chance.
        const int n = int(rng.bounded(quint32(most + 1)));
        for (int i = 0; i < n; ++i)
            parts << pick();
        return parts.join(u' ');
    };
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        Entry e{QString()};
        // With 400 entries this blanks at least the eleven titles at 0, 37, 74 and so on up to
        // 370.
        e.title = i % 37 == 0 ? QString() : phrase(3);
        e.artist = i % 5 == 0 ? QString() : pick();
        e.category = pick();
        // Flags entries 0, 23, 46 and so on, 18 of 400. Entry 0 is both flagged and without a
        // title.
        e.deleted = i % 23 == 0 ? 1 : 0;
        const QString songs = phrase(12);
        const QString custom = i % 3 ? phrase(2) : QString();
        // The texts are drawn outside and captured by value. The function runs later, when the
        // locals of this pass are gone, and drawing inside it would make the random sequence
        // depend on when it is called.
        e.fill = [songs, custom, i](Record& r) {
            r.SONGS = songs;
            r.CUSTOM1 = custom;
            // An amount whose low byte reads "A" and a text that fills its
            // field, so matches can run from a field into the next.
            r.VALUE = rt::Decimal::fromCents(0x41 + 256 * (i % 7)).value();
            // 37 of 400 entries, each with a text of exactly 20 characters that leaves no padding
            // at its end.
            if (i % 11 == 0)
                r.LENDDATE = QString(19, u'q') + u'x';
        };
        entries.push_back(std::move(e));
    }
    return entries;
}

// The image of the first physical record. The walk visits the rest too, but an image once set is
// no longer null, so nothing replaces it.
QString headerImage(const QString& path)
{
    QString image;
    eachRecord(path, [&](const Record& record, qint32) {
        if (image.isNull())
            image = recordImage(record);
    });
    return image;
}

} // namespace

// The tests work on real collection files and compare two independent answers: the one the window
// gives, and the one simpleFind() works out by the plain definition from the file. A test makes
// its file first and then calls start(), which opens it. findText() stores the wanted text and
// triggers the find action, and the hook set in init() passes that text on where the program asks
// for it. activeRows() and simpleFind() return the same kind of pairs, so they can be compared
// directly.
class TestFind : public QObject, private support::MainWindowFixture
{
    Q_OBJECT

private:
    // What the GETFINDSTRING hook hands to the program. It is read while the find action runs, so
    // findText() sets it before the trigger.
    QString findText_;
    bool ignoreCase_ = false;

    QString example() const { return path(QStringLiteral("Example.qdz")); }

    TabSheet* sheet() const { return find<TabSheet>(QStringLiteral("SHEET")); }
    // Triggering a disabled action does nothing in Qt, and a test could then pass without having
    // tested anything; so a missing or disabled action is a failure here. Events that the action
    // posted are handled before the return.
    void trigger(const char* name)
    {
        QAction* action = window_->action(QString::fromLatin1(name));
        QVERIFY2(action && action->isEnabled(), name);
        action->trigger();
        QCoreApplication::processEvents();
    }
    void findText(const QString& text, bool ignoreCase = false)
    {
        findText_ = text;
        ignoreCase_ = ignoreCase;
        trigger("FILMFIND");
    }
    // Reads the active list itself and not the widget: for every row the key it is sorted by and
    // the position of its record. The position tells apart entries whose keys are equal.
    QList<std::pair<QString, qint32>> activeRows() const
    {
        QList<std::pair<QString, qint32>> shown;
        for (const ListEntry& e : window_->entryLists().ACTQUEUE->rows())
            shown.append({shownKeyOf(e, window_->entryLists().ACTSORTKEY), e.POINTER});
        return shown;
    }

private Q_SLOTS:
    void initTestCase() { setUpRun(); }

    void init()
    {
        setUpTest();
        // Stands in for asking the user. It captures this and not the values, because the text is
        // set later, once for each find.
        procedureCalls().GETFINDSTRING = [this](QString& text, quint8& ignoreCase) {
            text = findText_;
            ignoreCase = ignoreCase_ ? 1 : 0;
        };
    }

    void cleanup() { tearDownTest(); }

    void findAgreesWithTheRecordImage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("byPublisher"); // the list in another order than the result
        QTest::newRow("word") << QStringLiteral("night") << false << false;
        QTest::newRow("word, list by publisher") << QStringLiteral("night") << false << true;
        QTest::newRow("word, any case") << QStringLiteral("night") << true << false;
        QTest::newRow("one letter") << QStringLiteral("a") << false << false;
        // The capital form of ß is SS, so the typed word is one letter longer than the stored
        // "Straße".
        QTest::newRow("eszett as SS") << QStringLiteral("STRASSE") << true << false;
        // The long s turns into a plain S, so "ſtar" and STAR meet only once both are in capitals.
        QTest::newRow("long s as S") << QStringLiteral("STAR") << true << false;
        // One stored character for the ligature against two typed letters.
        QTest::newRow("ligature as FF") << QStringLiteral("ffolk") << true << false;
        QTest::newRow("accented") << QStringLiteral("café") << true << false;
        QTest::newRow("beyond the basic plane") << QStringLiteral("\U0001F600") << false << false;
        // VALUE of every generated entry has 0x41 as its low byte, so this matches through the
        // number and not just through words with a capital A.
        QTest::newRow("amount byte") << QStringLiteral("A") << false << false;
        QTest::newRow("blank padding into an amount") << QStringLiteral(" A") << false << false;
        QTest::newRow("long padding into an amount") << QString(19, u' ') + u'A' << false << false;
        QTest::newRow("field end into the next") << QStringLiteral("qx") << false << false;
        QTest::newRow("leading blank") << QStringLiteral(" Zed") << false << false;
        // The one row meant to take the branch without a result, where a message is expected in
        // place of a tab.
        QTest::newRow("no match") << QStringLiteral("nothing like it") << true << false;
    }
    void findAgreesWithTheRecordImage()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, byPublisher);
        makeCollection(example(), generatedEntries());
        PELQUIN& w = start();
        // Changes the order of the list the window shows, but not what is expected of the find:
        // its result is ordered by title key either way.
        if (byPublisher)
            find<QCheckBox>(QStringLiteral("LISTBYSTARS"))->click();
        // The file as the open left it, its blank-titled records purged.
        const auto expected = simpleFind(example(), text, ignoreCase);
        findText(text, ignoreCase);
        // A find without a match opens no result tab and says so in a single message; the active
        // list is still the old one, so there are no rows to compare.
        if (expected.isEmpty()) {
            QCOMPARE(w.pendingFind(), 0);
            QCOMPARE(seam_->messages().size(), size_t(1));
            return;
        }
        // The control number of the result tab, 0 when there is none. Without this check a find
        // that never opened its tab would have the ordinary list compared below.
        QVERIFY(w.pendingFind() != 0);
        QCOMPARE(activeRows(), expected);
    }

    // A collection scanned and ordered in parts, on several threads, gives
    // the same result. The grains are cut so that some thousands of entries
    // go into the parts some hundred thousand would.
    void findInPartsAgreesWithTheRecordImage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("byPublisher");
        QTest::newRow("one letter") << QStringLiteral("a") << false << false;
        QTest::newRow("one letter, any case, list by publisher")
            << QStringLiteral("a") << true << true;
    }
    void findInPartsAgreesWithTheRecordImage()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, byPublisher);
        // Has to stay alive until the test ends, as the cut grains are meant for the window's
        // whole work. Divided by 25, the grains treat 4,000 entries as 100,000 would be treated.
        const support::SeveralCores cores(grainDivisor);
        // Made once for the rows of this test.
        static QTemporaryDir made;
        // Making this file is the slow part, so the rows share it, and each one works on a copy:
        // opening a collection purges records, and that must not reach the shared file.
        // QFile::copy() refuses an existing target, so the example must not be there yet.
        const QString many = made.filePath(QStringLiteral("many.qdz"));
        if (!QFile::exists(many))
            makeCollection(many, generatedEntries(4'000));
        QVERIFY(QFile::copy(many, example()));
        PELQUIN& w = start();
        if (byPublisher)
            find<QCheckBox>(QStringLiteral("LISTBYSTARS"))->click();
        findText(text, ignoreCase);
        // The purge the open left to the end of its page check came first:
        // the file holds the listed entries and its header record only.
        QCOMPARE(support::recordCount(example()), qint64(w.entryLists().ALLQUEUE.records() + 1));
        const auto expected = simpleFind(example(), text, ignoreCase);
        // The result too goes in parts: two of the grain the program orders it by.
        QVERIFY2(size_t(expected.size()) > size_t(2 * 25'000) / grainDivisor,
                 qPrintable(QString::number(expected.size())));
        QVERIFY(w.pendingFind() != 0);
        QCOMPARE(activeRows(), expected);
    }

    // Texts of every length up to past two words, with the needle and a
    // character beyond ASCII at every offset, read by whole words.
    void findAgreesAtEveryOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreCase");
        QTest::newRow("ASCII tail") << QStringLiteral("lq") << false;
        QTest::newRow("ASCII tail, any case") << QStringLiteral("LQ") << true;
        QTest::newRow("across an accent") << QStringLiteral("x\u00E9a") << false;
        QTest::newRow("across an accent, any case") << QStringLiteral("X\u00C9A") << true;
        // These four sit right beside the letter ranges: ` before a, { after z, @ before A and [
        // after Z. Capitalizing with a range that is off by one would alter them and lose the
        // match.
        QTest::newRow("letters next to a-z") << QStringLiteral("`{@[") << true;
    }
    void findAgreesAtEveryOffset()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreCase);
        std::vector<Entry> entries;
        // The run of x pushes the needle along by one character per entry. Lengths 0 to 20 bring
        // each of the eight offsets in an eight-byte word up at least twice.
        for (int k = 0; k <= 20; ++k) {
            const QString run(k, u'x');
            // The accented letter follows k times x: for k = 3 the title is "xxxéab". With k = 0
            // there is no x before it, so "xéa" does not match that title.
            entries.push_back({run + QStringLiteral("\u00E9ab"), run + QStringLiteral("zq"),
                               QString(), 0, QString(), [run](Record& r) {
                                   r.CUSTOM1 = run + QStringLiteral("`{@[");
                                   r.LOCATION = run + QStringLiteral("lq"); // in no key
                               }});
        }
        makeCollection(example(), entries);
        PELQUIN& w = start();
        const auto expected = simpleFind(example(), text, ignoreCase);
        // Guards against two empty lists agreeing with each other.
        QVERIFY(!expected.isEmpty());
        findText(text, ignoreCase);
        QVERIFY(w.pendingFind() != 0);
        QCOMPARE(activeRows(), expected);
    }

    // Malformed UTF-8 in the file reads as the buffer reads it.
    void findReadsMalformedTextAsTheBuffer_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the Custom 2 text, as SQL
        QTest::addColumn<QString>("text");
        QTest::newRow("stray byte")
            << QByteArray("'ab' || CAST(X'80' AS TEXT) || 'cd'") << QStringLiteral("b\uFFFDc");
        QTest::newRow("byte order mark, then a stray byte")
            << QByteArray("CAST(X'EFBBBF' AS TEXT) || 'bom' || CAST(X'80' AS TEXT)")
            << QStringLiteral("\uFEFFbom");
    }
    void findReadsMalformedTextAsTheBuffer()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        makeCollection(example(), threeEntries);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(example()).constData(), &db), SQLITE_OK);
        // The stored text is an SQL expression and not a literal, so it goes into the statement as
        // it is. The CAST from a blob is what lets SQLite keep bytes that are not valid UTF-8.
        const QByteArray sql =
            "UPDATE records SET custom2 = " + stored + " WHERE title = 'Charlie'";
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // This connection is closed before start(), so the window opens a file that nobody else
        // holds.
        sqlite3_close(db);
        PELQUIN& w = start();
        const auto expected = simpleFind(example(), text, false);
        // Just the edited record may match. If the plain definition did not find it either, the
        // comparison below would prove nothing.
        QCOMPARE(expected.size(), 1);
        findText(text);
        QVERIFY(w.pendingFind() != 0);
        QCOMPARE(activeRows(), expected);
    }

    void listOrderAgreesWithAStableSort_data()
    {
        QTest::addColumn<bool>("byPublisher");
        QTest::newRow("title") << false;
        QTest::newRow("publisher") << true;
    }
    void listOrderAgreesWithAStableSort()
    {
        QFETCH(bool, byPublisher);
        std::vector<Entry> entries = generatedEntries();
        // Keys that differ only after many equal characters, and a zero code.
        entries.push_back({QString(40, u'n') + u'b', QStringLiteral("P")});
        entries.push_back({QString(40, u'n') + u'a', QStringLiteral("P")});
        // The zero code is part of the title. Code that takes it for the end of a string would
        // confuse this title with a plain "ab", which is among the generated words.
        entries.push_back({QStringLiteral("ab") + QChar(u'\0'), QStringLiteral("P")});
        makeCollection(example(), entries);
        PELQUIN& w = start();
        if (byPublisher)
            find<QCheckBox>(QStringLiteral("LISTBYSTARS"))->click();
        QCOMPARE(w.listByStars(), quint8(byPublisher ? 1 : 0));
        std::vector<std::pair<QString, qint32>> expected;
        bool header = true;
        eachRecord(example(), [&](const Record& record, qint32 position) {
            // The exchange stands first for the sake of the header, as in simpleFind(). Records
            // with a blank title are left out because the open purges them from the list.
            if (!std::exchange(header, false) && !record.DELETED && !record.TITLE.isBlank())
                expected.emplace_back(byPublisher ? record.ARTISTKEY.str() : record.TITLEKEY.str(),
                                      position);
        });
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The outer parentheses are needed: the comma between the template arguments would
        // otherwise split the macro's argument in two.
        QCOMPARE(activeRows(),
                 (QList<std::pair<QString, qint32>>(expected.begin(), expected.end())));
    }

    // The result lists each record under the key the file holds, as the
    // buffer reads it (cut to its width, trailing blanks off), whatever the
    // entry list was filled with or the file became since.
    void resultKeysAreTheFileKeys_data()
    {
        QTest::addColumn<QByteArray>("change"); // SQL on the file
        QTest::addColumn<bool>("beforeOpen");
        QTest::addColumn<bool>("byPublisher");
        // The blanks are in the file but not in the key as the buffer reads it, so the result must
        // not carry them.
        QTest::newRow("trailing blanks in the file")
            << QByteArray("UPDATE records SET titlekey = titlekey || '   '") << true << false;
        // In SQLite's printf the precision repeats the character, so sixty times k is added and
        // the key is cut to the width of its field.
        QTest::newRow("key longer than its field")
            << QByteArray("UPDATE records SET titlekey = titlekey || printf('%.60c', 'k')") << true
            << false;
        // With every title key empty the result falls back to the publisher keys, and these are
        // given trailing blanks as well.
        QTest::newRow("publisher key with trailing blanks, list by publisher")
            << QByteArray("UPDATE records SET titlekey = '', artistkey = artistkey || '  '") << true
            << true;
        // 65279 is U+FEFF. It has to remain the first character of the key and take part in the
        // sort.
        QTest::newRow("byte order mark leading the key")
            << QByteArray("UPDATE records SET titlekey = char(65279) || titlekey") << true << false;
        QTest::newRow("key changed after the open")
            << QByteArray("UPDATE records SET titlekey = 'Changed ' || titlekey WHERE "
                          "title = 'Charlie'")
            << false << false;
        // The entry list still has Beta under its title, but the file now gives a blank title key,
        // so the result has to list it under its publisher.
        QTest::newRow("key blanked after the open")
            << QByteArray("UPDATE records SET titlekey = '' WHERE title = 'Beta'") << false
            << false;
    }
    void resultKeysAreTheFileKeys()
    {
        QFETCH(QByteArray, change);
        QFETCH(bool, beforeOpen);
        QFETCH(bool, byPublisher);
        makeCollection(example(), threeEntries);
        auto edit = [&](sqlite3* db) {
            QCOMPARE(sqlite3_exec(db, change.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        };
        if (beforeOpen) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(example()).constData(), &db), SQLITE_OK);
            edit(db);
            sqlite3_close(db);
        }
        PELQUIN& w = start();
        if (byPublisher)
            find<QCheckBox>(QStringLiteral("LISTBYSTARS"))->click();
        // A change after the open goes through the program's own connection, so it meets no lock,
        // and the entry lists filled at the open know nothing of it.
        if (!beforeOpen)
            edit(TESSARY.handle());
        // All three entries have an "a" in their title, so the result covers every key, whichever
        // of them the row changed.
        findText(QStringLiteral("a"), true);
        QVERIFY(w.pendingFind() != 0);
        QCOMPARE(activeRows(), simpleFind(example(), QStringLiteral("a"), true));
    }

    // A scan the file refuses (another program holds it) says so rather
    // than that nothing matched, and the list stays as it was.
    void aFindTheFileRefusesSaysSo()
    {
        makeCollection(example(), threeEntries);
        PELQUIN& w = start();
        // Taken before the refused find and compared after it, so any loss or reordering of the
        // list shows.
        const QStringList shown = rows();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(example()).constData(), &other), SQLITE_OK);
        // Started after the window has opened the file, since the lock is meant to refuse the scan
        // and not the open. Alpha is in the collection, so a message that nothing matched would be
        // untrue.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        findText(QStringLiteral("Alpha"));
        // The lock is given up before the first check, so a failing check cannot leave the file
        // locked for the steps after it.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(w.pendingFind(), 0);
        QCOMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(seam_->messages()[0].caption, QStringLiteral("Find Matching Comic Entries"));
        QVERIFY2(seam_->messages()[0].text.startsWith(QStringLiteral("The collection could not "
                                                                     "be searched")),
                 qPrintable(seam_->messages()[0].text));
        QCOMPARE(rows(), shown);
        // Once the file is free again, the find works.
        findText(QStringLiteral("Alpha"));
        QVERIFY(w.pendingFind() != 0);
    }

    void noMatchOnACategoryTabKeepsTheList()
    {
        makeCollection(example(), threeEntries);
        PELQUIN& w = start();
        // Index 0 is "ALL" and the categories follow in alphabetical order, Funny at 1 and Hero at
        // 2.
        sheet()->setCurrentIndex(2); // "Hero"
        QCOMPARE(rows(), (QStringList{QStringLiteral("Beta (Zeta Press)"),
                                      QStringLiteral("Charlie (Acme)")}));
        findText(QStringLiteral("nowhere"));
        QCOMPARE(seam_->messages().at(0).text, QStringLiteral("No Matching Comics Were Found"));
        // No tab was added for the failed find and none was lost, and the Hero tab is still the
        // current one with its own rows.
        QCOMPARE(sheet()->count(), 3);
        QCOMPARE(sheet()->currentIndex(), 2);
        QCOMPARE(w.currentText(), QStringLiteral("Hero"));
        QCOMPARE(rows(), (QStringList{QStringLiteral("Beta (Zeta Press)"),
                                      QStringLiteral("Charlie (Acme)")}));
    }

    void deleteOnAFindResult()
    {
        makeCollection(example(), threeEntries);
        PELQUIN& w = start();
        findText(QStringLiteral("Hero"));
        QCOMPARE(rows(), (QStringList{QStringLiteral("Beta (Zeta Press)"),
                                      QStringLiteral("Charlie (Acme)")}));
        clickRow(2);
        // Kept because the deletion makes another record current, and the position is needed to
        // look at the deleted one afterwards.
        const qint32 charlie = w.currentPointer();
        trigger("FILMDELETE");
        QVERIFY(seam_->messages().empty());
        QCOMPARE(rows(), QStringList{QStringLiteral("Beta (Zeta Press)")});
        // Deleting in the result takes the entry out of the full list as well: three entries
        // become two.
        QCOMPARE(w.entryLists().ALLQUEUE.records(), 2);
        QCOMPARE(w.totalEntries(), 2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        // The record is still in the file. Deleting has set its flag and not removed it, which is
        // what makes undo possible.
        QVERIFY(TESSARY.fetch(charlie));
        QCOMPARE(MOV.DELETED, quint8(1));
        // Deleting the last row of the result goes back to "ALL".
        trigger("FILMDELETE");
        QVERIFY(seam_->messages().empty());
        QCOMPARE(w.pendingFind(), 0);
        QCOMPARE(sheet()->count(), 3);
        // Compares pointers: the active list must be the full list itself again, not a copy with
        // equal rows.
        QCOMPARE(w.entryLists().ACTQUEUE, &w.entryLists().ALLQUEUE);
        QCOMPARE(rows(), QStringList{QStringLiteral("Alpha ()")});
    }

    void headerRecordIsNeverChanged_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty collection: find, delete, undo") << true;
        QTest::newRow("last entry deleted twice, undone twice") << false;
    }
    void headerRecordIsNeverChanged()
    {
        QFETCH(bool, empty);
        makeCollection(example(),
                       empty ? std::vector<Entry>{} : std::vector<Entry>{{QStringLiteral("Only")}});
        // Taken before the window has opened the file and compared again once it is closed, so
        // that anything written in between, including at closing, is covered.
        const QString header = headerImage(example());
        PELQUIN& w = start();
        if (empty)
            findText(QStringLiteral("x"));
        // Triggered directly and not through trigger(), which fails on a disabled action. Here
        // some of the actions may have nothing left to work on, and doing nothing is then a good
        // outcome.
        w.action(QStringLiteral("FILMDELETE"))->trigger();
        w.action(QStringLiteral("FILMDELETE"))->trigger();
        // One entry deleted twice gives one step to undo. A second step would mean that the
        // repeated delete had taken hold of some other record, and the header is the one left.
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), empty ? 0 : 1);
        w.action(QStringLiteral("FILMUNDO"))->trigger();
        w.action(QStringLiteral("FILMUNDO"))->trigger();
        QCOMPARE(rows(), empty ? QStringList() : QStringList{QStringLiteral("Only ()")});
        QCOMPARE(w.totalEntries(), empty ? 0 : 1); // the total counts what undo brought back
        // The window is shut first, so the image below is read from the file as the program
        // finally left it.
        stop();
        QCOMPARE(headerImage(example()), header);
        // Opening the file anew shows that the total agrees with what is stored and not just with
        // what the window had counted.
        PELQUIN& again = start();
        QCOMPARE(again.totalEntries(), empty ? 0 : 1);
    }

    void failedFindAfterAFoundOneEnablesUndo()
    {
        makeCollection(example(), threeEntries);
        PELQUIN& w = start();
        // Deletes Alpha, the entry current after the open, which leaves Charlie to be found below
        // and gives undo something to do.
        trigger("FILMDELETE");
        QVERIFY(w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        findText(QStringLiteral("Charlie"));
        QVERIFY(w.pendingFind() != 0);
        // Undo is switched off while a find result is showing, although the deletion is still
        // there to be undone.
        QVERIFY(!w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        findText(QStringLiteral("nowhere"));
        // Keeps handling events until the value is reached or the wait runs out, so the test does
        // not depend on the old result tab being closed within the trigger itself.
        QTRY_COMPARE(w.pendingFind(), 0);
        QCOMPARE(sheet()->count(), 3);
        QVERIFY(w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        // The tool button is checked apart from the action, as both have to come back.
        QVERIFY(find<QToolButton>(QStringLiteral("UNDO"))->isEnabled());
    }

    void newOnAFindResultLeavesTheCategoryBlank()
    {
        makeCollection(example(), threeEntries);
        PELQUIN& w = start();
        findText(QStringLiteral("Beta"));
        QVERIFY(w.pendingFind() != 0);
        trigger("FILMNEW");
        QVERIFY(w.editHistory().PENDINGADD != 0);
        // A result tab is not a category, so its caption must not find its way into the new
        // record. The buffer and the control on the screen are both looked at, because they could
        // disagree.
        QCOMPARE(MOV.CATEGORY.str(), QString());
        QCOMPARE(find<QComboBox>(QStringLiteral("MOV:CATEGORY"))->currentText(), QString());
    }

    void abandoningANewEntryChecksTheStore()
    {
        makeCollection(example(), threeEntries);
        PELQUIN& w = start();
        const qint32 alpha = w.currentPointer();
        trigger("FILMNEW");
        // The position of the record that holds the unsaved entry; 0 means that none is pending.
        const qint32 pending = w.editHistory().PENDINGADD;
        QVERIFY(pending != 0);
        // The pending record vanishes behind the window's back, and another
        // record is current in the file.
        const QByteArray drop = "DELETE FROM records WHERE pos = " + QByteArray::number(pending);
        QCOMPARE(sqlite3_exec(TESSARY.handle(), drop.constData(), nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Puts Alpha in the buffer. If the abandoning deleted whatever is current without first
        // making sure of the pending record, it would hit Alpha, and the last checks of this test
        // would show it.
        QVERIFY(TESSARY.fetch(alpha));
        trigger("FILMDELETE");
        QCOMPARE(w.editHistory().PENDINGADD, 0);
        QCOMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(seam_->messages()[0].caption, QStringLiteral("Abandon New Entry"));
        // The blank row of the pending entry is gone, though its record could not be found, and
        // the three real entries remain.
        QCOMPARE(rows().size(), 3);
        QVERIFY(!rows().contains(QString()));
        // Fetched again so that the checks see the stored record and not what was left in the
        // buffer.
        QVERIFY(TESSARY.fetch(alpha));
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(MOV.DELETED, quint8(0));
    }

    void sixHundredCategories()
    {
        std::vector<Entry> entries;
        entries.reserve(600);
        // The category numbers are filled up to three digits, so alphabetical order is numerical
        // order and the category of a tab can be told from its index.
        for (int i = 0; i < 600; ++i)
            entries.push_back({QStringLiteral("Title %1").arg(i), QString(),
                               QStringLiteral("Cat %1").arg(i, 3, 10, QLatin1Char('0'))});
        makeCollection(example(), entries);
        PELQUIN& w = start();
        // "ALL" and the 600 categories.
        QCOMPARE(sheet()->count(), 601);
        // Every tab has a number of its own, none taken from another control.
        std::set<int> numbers;
        for (int i = 0; i < sheet()->count(); ++i) {
            const int n = w.controlNumber(sheet()->widget(i));
            // The lookup has to work both ways: the number found for a tab must lead back to that
            // same tab.
            QVERIFY2(w.control(n) == sheet()->widget(i), qPrintable(QString::number(i)));
            numbers.insert(n);
        }
        QCOMPARE(numbers.size(), size_t(601));
        // These numbers are kept for other controls; 547 is the "A" button, as checked below.
        // Numbering the tabs straight on past 545 would run into them.
        for (int n = 546; n <= 572; ++n)
            QVERIFY(numbers.count(n) == 0);
        QCOMPARE(w.control(547), static_cast<QObject*>(find<QToolButton>(QStringLiteral("A"))));
        // A tab past the 545th shows its category.
        sheet()->setCurrentIndex(550);
        QCOMPARE(w.currentText(), QStringLiteral("Cat 549"));
        QCOMPARE(w.currentTab(), w.controlNumber(sheet()->widget(550)));
        QCOMPARE(rows(), QStringList{QStringLiteral("Title 549 ()")});
        // The find result comes after the last category tab, on a number of its own.
        findText(QStringLiteral("Title 59"));
        QCOMPARE(sheet()->count(), 602);
        QCOMPARE(sheet()->currentIndex(), 601);
        QCOMPARE(w.control(w.pendingFind()), sheet()->widget(601));
        QVERIFY(numbers.count(w.pendingFind()) == 0);
        // Leaving the result removes its tab. It stood last, so the indexes of the category tabs
        // do not move, and 599 is still Cat 598.
        sheet()->setCurrentIndex(599);
        QCOMPARE(sheet()->count(), 601);
        QCOMPARE(w.currentText(), QStringLiteral("Cat 598"));
    }

    void duplicateTwiceLeavesNoBlankRow()
    {
        makeCollection(example(), threeEntries);
        PELQUIN& w = start();
        trigger("FILMDUPLICATE");
        // Duplicating again while a copy is pending keeps that copy first and then starts another.
        trigger("FILMDUPLICATE");
        // The first copy was kept; only the pending one is a blank row.
        QVERIFY(w.editHistory().PENDINGADD != 0);
        QCOMPARE(rows().count(QString()), 1);
        QCOMPARE(rows().count(QStringLiteral("Alpha ()")), 2);
        // Three entries and the copy that was kept. The pending one is not counted until it is
        // saved.
        QCOMPARE(w.totalEntries(), 4);
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        trigger("FILMSAVE");
        QVERIFY(!rows().contains(QString()));
        // The original and two copies.
        QCOMPARE(rows().count(QStringLiteral("Alpha ()")), 3);
        QCOMPARE(w.totalEntries(), 5);
        QCOMPARE(find<QLabel>(QStringLiteral("TOTALENTRIES"))->text(), QStringLiteral("5"));
    }

    void saveByChoosingARowUpdatesTheTotal()
    {
        makeCollection(example(), threeEntries);
        PELQUIN& w = start();
        trigger("FILMNEW");
        auto* title = find<QLineEdit>(QStringLiteral("MOV:TITLE"));
        // The click gives the field the focus before the keys are sent, as a user would.
        QTest::mouseClick(title, Qt::LeftButton);
        QTest::keyClicks(title, QStringLiteral("Delta"));
        QCOMPARE(w.recordChanged(), quint8(1));
        // No save is triggered. Choosing another row while the new entry has changes must store
        // it, and the list, the total and the label all have to go from 3 to 4.
        clickRow(1);
        QCOMPARE(w.entryLists().ALLQUEUE.records(), 4);
        QCOMPARE(w.totalEntries(), 4);
        QCOMPARE(find<QLabel>(QStringLiteral("TOTALENTRIES"))->text(), QStringLiteral("4"));
    }
};

// The tests drive real widgets, so the main() made here has to come with a QApplication.
QTEST_MAIN(TestFind)
#include "test_find.moc"
