// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection.h"
#include "runtime/current_error.h"
#include "runtime/sqlite_db.h"
#include "support/several_cores.h"

#include <atomic>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Exercises the collection file, from creation and record access through keys, copying and damage
// to purging and reading in parts. The tests work mostly through one KeyedFile tied to a Record
// buffer: they fill the buffer and add or put it, or fetch a record and look at the buffer. For a
// state that cannot be reached this way, a test closes the file, alters it with raw bytes or with
// SQL on a separate connection, and opens it again to see the verdict. A failure shows as a false
// result together with rt::errorCode(), which is read straight after the call it belongs to.
QByteArray digest(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array instead of the 32 bytes of a digest, so it cannot
    // match a file that was read.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A failing QVERIFY in a helper marks the test as failed but returns from the helper alone; the
// calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs one or more statements on a connection of its own, past all the checks of KeyedFile. The
// callers close file_ first, since an open one would hold its lock. SQLite creates the file if it
// is missing, which the foreign-file rows rely on.
void sql(const QString& path, const char* statement)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statement, nullptr, nullptr, &error);
    // The text is copied before sqlite3_free() releases it, and the check comes last because a
    // failing QVERIFY2 returns at once and would leave the connection open.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// Positions 1, 40001, 80001, ...: a read goes in parts of a few positions
// each, some of them empty.
constexpr char spreadPositions[] = "UPDATE records SET pos = (pos - 1) * 40000 + 1 WHERE pos > 1";

// Gives the positions of a key's members in key order. An unknown key gives an empty list; a key
// whose index is missing or cannot serve the query gives the single value -1, which is no record's
// position.
QList<qint64> positionsInKey(rt::KeyedFile& file, const char* key)
{
    // Walks the index itself: INDEXED BY fails unless the key exists and can
    // serve the query, so membership and order are the key's own.
    const rt::KeyDef* def = nullptr;
    for (const auto& k : file.layout().keys)
        if (k.name == QLatin1String(key))
            def = &k;
    if (!def)
        return {};
    QStringList order, present;
    for (int c : def->components) {
        const auto& f = file.layout().fields[c];
        // Texts are compared without regard to case and count as filled when not empty; numbers
        // count as filled when not zero.
        const bool text = f.kind == rt::FieldKind::Text;
        order << f.name + (text ? QStringLiteral(" COLLATE NOCASE") : QString());
        present << f.name + (text ? QStringLiteral(" <> ''") : QStringLiteral(" <> 0"));
    }
    QString query = QStringLiteral("SELECT pos FROM records INDEXED BY %1 ")
                        .arg(rt::KeyedFile::keyIndexName(*def));
    // An optional key leaves out records whose components are all blank, so its index is partial.
    // SQLite uses a partial index only if the query's WHERE implies the index's own, hence the
    // same condition is spelled out here: one filled component is enough.
    if (def->opt)
        query += QStringLiteral("WHERE ") + present.join(QStringLiteral(" OR "));
    // Position comes last, so records with equal key values are listed in physical order.
    query += QStringLiteral(" ORDER BY ") + order.join(u',') + QStringLiteral(", pos");
    rt::Statement st(file.handle(), query.toUtf8().constData());
    if (!st.isValid())
        return {-1};
    QList<qint64> positions;
    while (st.step() == SQLITE_ROW)
        positions << st.int64(0);
    return positions;
}

} // namespace

class TestCollection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void buildKeys_data();
    void buildKeys();
    void createHoldsHeaderOnly();
    void recordOperations();
    void positionsAreNeverReused();
    void textsCutToWidthAndBlanksDropped();
    void transactionRollsBack();
    void secondWriterIsLockedOut();
    void copyMakesAnOpenableCopy();
    void createReplacesExistingFile();
    void foreignFilesAreRefusedUnchanged_data();
    void foreignFilesAreRefusedUnchanged();
    void missingKeyReadsAsRebuildAndRebuildRepairs();
    void missingFile();
    void keyMembershipAndOrder();
    void purgeRemovesFlaggedAndBlankTitled();
    void purgeOfEmptyAndHeaderOnlyFiles();
    void entriesReadInPartsKeepPhysicalOrder();
    void stretchesSeeOneFile();
    void stretchFailureIsToldInItsOwnWords();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Returns the new record's position, or 0 if the add failed. The record stays in buffer_ and
    // remains the current one, so remove() can follow directly.
    qint64 addEntry(const QString& title, const QString& publisher, const QString& category,
                    quint8 deleted = 0);
    // A closed file of eight entries, their positions spread.
    void makeEightSpreadEntries();

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared before file_, which works on it: members are destroyed in reverse order, so the
    // buffer outlives the file.
    Record buffer_;
    std::unique_ptr<rt::KeyedFile> file_;
};

void TestCollection::init()
{
    // Each test, and each data row, starts in an empty directory of its own with c.qdz named but
    // not yet created.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    file_ = std::make_unique<rt::KeyedFile>(collectionLayout(), buffer_);
    file_->setName(path(u"c.qdz"_qs));
}

void TestCollection::cleanup()
{
    // The file goes first, so that nothing in the directory is still open when the directory is
    // deleted.
    file_.reset();
    dir_.reset();
}

qint64 TestCollection::addEntry(const QString& title, const QString& publisher,
                                const QString& category, quint8 deleted)
{
    stampNew(buffer_);
    buffer_.TITLE = title;
    buffer_.ARTIST = publisher;
    buffer_.CATEGORY = category;
    buffer_.DELETED = deleted;
    // The key texts are built from the title and publisher, so this must follow both assignments
    // and precede add(), which stores the buffer as it stands.
    BUILDKEYS(buffer_);
    return file_->add() ? file_->position() : 0;
}

void TestCollection::buildKeys_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("publisher");
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<QString>("publisherKey");
    QTest::newRow("both") << u"Amazing Tales #1"_qs << u"Acme"_qs << u"Amazing Tales #1 (Acme)"_qs
                          << u"Acme (Amazing Tales #1)"_qs;
    // Without a publisher the title key keeps its empty parentheses, while the publisher key is
    // blank altogether.
    QTest::newRow("no publisher") << u"Solo"_qs << QString() << u"Solo ()"_qs << QString();
    QTest::newRow("trailing blanks")
        << u"Solo  "_qs << u"Acme "_qs << u"Solo (Acme)"_qs << u"Acme (Solo)"_qs;
    // The title key ends at 50 characters, all taken by the title here. The publisher key ends at
    // 80: "Acme (" takes 6 and leaves 74 for the title, and the closing parenthesis is lost.
    const QString longTitle(100, u'T');
    QTest::newRow("long title") << longTitle << u"Acme"_qs << QString(50, u'T')
                                << (u"Acme ("_qs + QString(74, u'T'));
}

void TestCollection::buildKeys()
{
    QFETCH(QString, title);
    QFETCH(QString, publisher);
    Record r;
    r.TITLE = title;
    r.ARTIST = publisher;
    BUILDKEYS(r);
    QTEST(r.TITLEKEY.str(), "titleKey");
    QTEST(r.ARTISTKEY.str(), "publisherKey");
}

void TestCollection::createHoldsHeaderOnly()
{
    // The clock is pinned so that the stamps can be compared with exact values, and released again
    // right after the creation.
    rt::setClockForTesting(QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    QVERIFY(createCollection(*file_));
    rt::setClockForTesting(std::nullopt);
    QVERIFY(!file_->isOpen());
    QVERIFY(file_->open());
    QCOMPARE(file_->records(), 1);
    // set() goes back to the start of physical order without reading; the next() after it loads
    // the first record into buffer_.
    QVERIFY(file_->set());
    QVERIFY(file_->next());
    QVERIFY(buffer_.TITLE.isBlank());
    QCOMPARE(buffer_.DELETED, 0);
    QCOMPARE(buffer_.CREATEDDATE, 72687);
    // Time is counted in hundredths of a second from 1 at midnight, so noon is 12 * 3600 * 100 + 1
    // = 4320001.
    QCOMPARE(buffer_.CREATEDTIME, 4320001);
    QCOMPARE(buffer_.CHANGEDDATE, buffer_.CREATEDDATE);
    QCOMPARE(buffer_.CHANGEDTIME, buffer_.CREATEDTIME);
    // Running off the end is reported as an error code too, so a loop over next() ends with
    // NoRecordErr set.
    QVERIFY(!file_->next());
    QCOMPARE(rt::errorCode(), int(rt::NoRecordErr));
}

void TestCollection::recordOperations()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    const qint64 a = addEntry(u"Alpha"_qs, u"Acme"_qs, u"Hero"_qs);
    const qint64 b = addEntry(u"Beta"_qs, u"Bolt"_qs, u"Horror"_qs);
    // Position 1 belongs to the header record that createCollection() writes, so entries start
    // above it.
    QVERIFY(a > 1 && b > a);
    QCOMPARE(file_->records(), 3);

    QVERIFY(file_->fetch(a));
    QCOMPARE(buffer_.TITLE.str(), u"Alpha"_qs);
    QCOMPARE(file_->position(), a);
    buffer_.VALUE = *rt::Decimal::fromCents(-325);
    buffer_.CONTENTS = u"line one\r\nline two"_qs;
    // put() writes the buffer over the record fetched last, and remove() below deletes that one
    // likewise; both need a fetch before them.
    QVERIFY(file_->put());

    QVERIFY(file_->fetch(b));
    QVERIFY(file_->remove());
    QVERIFY(!file_->fetch(b));
    QCOMPARE(rt::errorCode(), int(rt::RecordNotFoundErr));
    QCOMPARE(file_->records(), 2);

    QVERIFY(file_->close());
    // Reopening shows that the changes reached the file, and the read-only mode sets up the
    // refused put() further down.
    QVERIFY(file_->open(rt::ReadOnly | rt::DenyNone));
    QVERIFY(file_->set());
    QStringList titles;
    while (file_->next())
        titles << buffer_.TITLE.str();
    // The empty string is the header's blank title; reading in physical order does not skip the
    // header.
    QCOMPARE(titles, QStringList({QString(), u"Alpha"_qs}));
    QVERIFY(file_->fetch(a));
    QCOMPARE(buffer_.VALUE.cents(), -325);
    QCOMPARE(buffer_.CONTENTS.str(), u"line one\r\nline two"_qs);
    QVERIFY(!file_->put());
    QCOMPARE(rt::errorCode(), int(rt::AccessDeniedErr));
    QVERIFY(!file_->open());
    QCOMPARE(rt::errorCode(), int(rt::IsOpenErr));
}

void TestCollection::positionsAreNeverReused()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    const qint64 a = addEntry(u"Alpha"_qs, {}, {});
    QVERIFY(file_->remove());
    const qint64 b = addEntry(u"Beta"_qs, {}, {});
    // A plain SQLite rowid would be the highest one in use plus 1, giving Beta the number just
    // freed by Alpha. A removed position has to stay unused, so b must be larger.
    QVERIFY(b > a);
    // Physical order follows insertion, whatever the keys say.
    const qint64 c = addEntry(u"Aardvark"_qs, {}, {});
    QVERIFY(file_->set());
    QList<qint64> order;
    while (file_->next())
        order << file_->position();
    QCOMPARE(order, QList<qint64>({1, b, c}));
}

void TestCollection::textsCutToWidthAndBlanksDropped()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    buffer_.clear();
    // This letter takes two bytes in UTF-8; 100 of them must survive, so the width counts
    // characters and not bytes.
    buffer_.TITLE = QString(120, u'é');
    buffer_.LENGTH = u"#12   "_qs;
    // Each of these is one character but two QChar units. The field keeps 30 characters, which are
    // 60 units, and no pair may be split.
    buffer_.RATING = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(40);
    QVERIFY(file_->add());
    const qint64 pos = file_->position();
    // Emptied so that the values compared below can only have come from the file, not from what
    // was assigned above.
    buffer_.clear();
    QVERIFY(file_->fetch(pos));
    QCOMPARE(buffer_.TITLE.str(), QString(100, u'é'));
    QCOMPARE(buffer_.LENGTH.str(), u"#12"_qs);
    QCOMPARE(rt::characterCount(buffer_.RATING.str()), 30);
}

void TestCollection::transactionRollsBack()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    QVERIFY(file_->begin());
    addEntry(u"Gone"_qs, {}, {});
    QVERIFY(file_->rollback());
    // Just the header is left: the add inside the transaction has been undone.
    QCOMPARE(file_->records(), 1);
    QVERIFY(file_->begin());
    addEntry(u"Kept"_qs, {}, {});
    QVERIFY(file_->commit());
    QVERIFY(file_->close());
    QVERIFY(file_->open());
    QCOMPARE(file_->records(), 2);
}

void TestCollection::secondWriterIsLockedOut()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    // A second KeyedFile with its own buffer stands in for another opener of the same file.
    Record other;
    rt::KeyedFile second(collectionLayout(), other);
    second.setName(file_->name());
    QVERIFY(!second.open());
    QCOMPARE(rt::errorCode(), int(rt::IsLockedErr));
    // A reader that denies nothing gets in beside the writer; it is the second writer that is
    // refused. Once the first has closed, the same open() succeeds.
    QVERIFY(second.open(rt::ReadOnly | rt::DenyNone));
    QVERIFY(second.close());
    QVERIFY(file_->close());
    QVERIFY(second.open());
}

void TestCollection::copyMakesAnOpenableCopy()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    addEntry(u"Alpha"_qs, u"Acme"_qs, u"Hero"_qs);
    QVERIFY(file_->close());
    const QByteArray before = digest(file_->name());
    // The target already exists with other contents, so the copy has to replace it and not merely
    // create it.
    writeFile(path(u"copy.qdz"_qs), "old contents");
    QVERIFY(file_->copy(path(u"copy.qdz"_qs)));
    QCOMPARE(digest(file_->name()), before);

    Record r;
    rt::KeyedFile copy(collectionLayout(), r);
    copy.setName(path(u"copy.qdz"_qs));
    QVERIFY(copy.open());
    QCOMPARE(copy.records(), 2);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 2); // no temporary left

    // An open file copies too.
    QVERIFY(copy.copy(path(u"copy2.qdz"_qs)));
    // A directory that does not exist must make the copy fail with an error code set; copy() does
    // not create it.
    QVERIFY(!copy.copy(path(u"missing/dir/x.qdz"_qs)));
    QVERIFY(rt::errorCode() != 0);
}

void TestCollection::createReplacesExistingFile()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    addEntry(u"Alpha"_qs, {}, {});
    QVERIFY(file_->close());
    // Unlike createCollection(), a bare create() writes no header, so the new file has no records
    // at all.
    QVERIFY(file_->create());
    QVERIFY(file_->open());
    QCOMPARE(file_->records(), 0);
    // A file another opener holds for writing is not replaced under it.
    Record other;
    rt::KeyedFile second(collectionLayout(), other);
    second.setName(file_->name());
    // file_ is still open for writing here, which is what makes this create() fail.
    QVERIFY(!second.create());
    QCOMPARE(rt::errorCode(), int(rt::IsLockedErr));
}

void TestCollection::foreignFilesAreRefusedUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("empty file") << u"empty"_qs << int(rt::BadRecordErr);
    QTest::newRow("text file") << u"text"_qs << int(rt::BadRecordErr);
    QTest::newRow("random bytes") << u"random"_qs << int(rt::BadRecordErr);
    QTest::newRow("other program's database") << u"foreign"_qs << int(rt::BadRecordErr);
    QTest::newRow("same id, other table") << u"wrongschema"_qs << int(rt::BadRecordErr);
    QTest::newRow("truncated collection") << u"truncated"_qs << int(rt::BadRecordErr);
    QTest::newRow("newer version") << u"newer"_qs << int(rt::BadRecordErr);
}

void TestCollection::foreignFilesAreRefusedUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    const QString name = path(u"bad.qdz"_qs);
    if (kind == u"empty"_qs) {
        writeFile(name, {});
    } else if (kind == u"text"_qs) {
        writeFile(name, "\"Amazing Tales\",\"\",12.50\r\n");
    } else if (kind == u"random"_qs) {
        QByteArray bytes;
        // A fixed seed gives the same bytes on every run. The unsigned product wraps at 32 bits,
        // and the top byte of each step is taken.
        quint32 x = 12345;
        for (int i = 0; i < 8192; ++i) {
            x = x * 1103515245 + 12345;
            bytes.append(char(x >> 24));
        }
        writeFile(name, bytes);
    } else if (kind == u"foreign"_qs) {
        sql(name, "CREATE TABLE records (pos INTEGER PRIMARY KEY, title TEXT)");
    } else if (kind == u"wrongschema"_qs) {
        // Sets the two header numbers as well as the table, whereas the row before leaves both at
        // SQLite's default of 0.
        sql(name, "PRAGMA application_id = 1364347982; PRAGMA user_version = 1;"
                  "CREATE TABLE records (pos INTEGER PRIMARY KEY, title TEXT)");
    } else {
        file_->setName(name);
        QVERIFY(createCollection(*file_));
        QVERIFY(file_->open());
        // The long titles and the many entries make the file several pages long, so that halving
        // it takes away pages in use.
        for (int i = 0; i < 200; ++i)
            addEntry(u"Entry %1"_qs.arg(i) + QString(500, u'x'), u"Acme"_qs, u"Hero"_qs);
        QVERIFY(file_->close());
        if (kind == u"truncated"_qs) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        } else {
            // The file is a good collection in every other respect, so the version number alone
            // must cause the refusal.
            sql(name, "PRAGMA user_version = 2");
        }
    }
    // Taken once the bad file is complete; the comparison at the end covers both opens and the
    // rebuild.
    const QByteArray before = digest(name);
    const QStringList filesBefore = QDir(dir_->path()).entryList(QDir::Files);

    file_->setName(name);
    QVERIFY(!file_->open());
    QCOMPARE(rt::errorCode(), error);
    QVERIFY(!file_->isOpen());
    QVERIFY(!file_->open(rt::ReadOnly | rt::DenyNone));
    QCOMPARE(rt::errorCode(), error);
    // Rebuilding is meant for damaged keys, so it must refuse these files too and not rewrite them
    // into collections.
    QVERIFY(!file_->build());
    QVERIFY(rt::errorCode() != 0);

    QCOMPARE(digest(name), before);
    // The list of names must match as well, so no journal or temporary file may be left beside the
    // refused one.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), filesBefore);
}

void TestCollection::missingKeyReadsAsRebuildAndRebuildRepairs()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    addEntry(u"Alpha"_qs, u"Acme"_qs, u"Hero"_qs);
    QVERIFY(file_->close());
    sql(file_->name(), "DROP INDEX key_categorykey");
    QVERIFY(!file_->open());
    // Differs from the BadRecordErr of foreign files: the records are sound and only a key is
    // damaged, which build() can put right.
    QCOMPARE(rt::errorCode(), int(rt::BadKeyErr));
    QVERIFY(file_->build());
    QVERIFY(file_->open());
    // The header has position 1 and is not in this key, so Alpha at position 2 is the sole member.
    QCOMPARE(positionsInKey(*file_, "CATEGORYKEY"), QList<qint64>({2}));

    // A key redefined by someone else counts as damaged too.
    QVERIFY(file_->close());
    // The index keeps its expected name but covers another column, so looking for the name alone
    // would not notice the damage.
    sql(file_->name(),
        "DROP INDEX key_titlekeykey; CREATE INDEX key_titlekeykey ON records(value)");
    QVERIFY(!file_->open());
    QCOMPARE(rt::errorCode(), int(rt::BadKeyErr));
    QVERIFY(file_->build());
    QVERIFY(file_->open());
}

void TestCollection::missingFile()
{
    file_->setName(path(u"none.qdz"_qs));
    QVERIFY(!file_->open());
    QCOMPARE(rt::errorCode(), int(rt::FileNotFoundErr));
    QCOMPARE(rt::errorText(), u"File Not Found"_qs);
    // A missing directory gets a different error from a missing file in an existing one, and
    // create() reports it the same way.
    file_->setName(path(u"no/such/dir/none.qdz"_qs));
    QVERIFY(!file_->open());
    QCOMPARE(rt::errorCode(), int(rt::PathNotFoundErr));
    QVERIFY(!file_->create());
    QCOMPARE(rt::errorCode(), int(rt::PathNotFoundErr));
}

void TestCollection::keyMembershipAndOrder()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    const qint64 banana = addEntry(u"banana"_qs, u"Bolt"_qs, u"hero"_qs);
    const qint64 apple = addEntry(u"Apple"_qs, QString(), u"Hero"_qs);
    const qint64 cherry = addEntry(u"cherry"_qs, u"acme"_qs, QString(), 1);
    const qint64 flagged = addEntry(u"Date"_qs, u"Bolt"_qs, u"Horror"_qs, 2);

    // nocase: "Apple" before "banana" before "cherry" whatever the case.
    QCOMPARE(positionsInKey(*file_, "TITLEKEYKEY"),
             QList<qint64>({apple, banana, cherry, flagged}));
    // Apple has no publisher, so its publisher key is empty; it is still a member and sorts ahead
    // of "acme (cherry)", "Bolt (banana)" and "Bolt (Date)".
    QCOMPARE(positionsInKey(*file_, "ARTISTKEYKEY"),
             QList<qint64>({apple, cherry, banana, flagged}));
    // The header record (all blank) is in no key but the creation stamp's.
    QCOMPARE(positionsInKey(*file_, "CREATEDKEY").size(), 5);
    QVERIFY(positionsInKey(*file_, "CREATEDKEY").contains(1));
    for (const auto& key : file_->layout().keys) {
        if (key.name != u"CREATEDKEY"_qs) {
            const QList<qint64> members = positionsInKey(*file_, key.name.toLatin1().constData());
            // -1 would mean that the key's index could not be used, which must not pass for a key
            // without the header.
            QVERIFY2(!members.contains(-1), qPrintable(key.name));
            QVERIFY2(!members.contains(1), qPrintable(key.name));
        }
    }
    // Only flagged records are in the deletion key.
    QCOMPARE(positionsInKey(*file_, "DELETEKEY"), QList<qint64>({cherry, flagged}));
    // A record with blank category and title is absent from the category key.
    buffer_.clear();
    buffer_.ARTIST = u"Zed"_qs;
    QVERIFY(file_->add());
    const qint64 untitled = file_->position();
    QVERIFY(!positionsInKey(*file_, "CATEGORYKEY").contains(untitled));
    QVERIFY(positionsInKey(*file_, "ARTISTKEYKEY").contains(untitled));
    QCOMPARE(positionsInKey(*file_, "CATEGORYKEY").first(), cherry); // blank category, titled
}

void TestCollection::purgeRemovesFlaggedAndBlankTitled()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    const qint64 live1 = addEntry(u"Zeta"_qs, u"Acme"_qs, u"Hero"_qs);
    addEntry(u"Superseded"_qs, u"Acme"_qs, u"Hero"_qs, 1);
    addEntry(QString(), u"Acme"_qs, u"Hero"_qs);
    // Any value other than 0 in DELETED dooms a record, 7 as much as 1. The blank-titled record
    // above goes although it is not flagged.
    addEntry(u"Deleted"_qs, u"Bolt"_qs, u"Horror"_qs, 7);
    const qint64 live2 = addEntry(u"Alpha"_qs, QString(), u"Horror"_qs);

    const std::vector<LiveEntry> live = purgeAtOpen(*file_);
    QCOMPARE(rt::errorCode(), 0);
    QCOMPARE(live.size(), size_t(2));
    // The survivors come in physical order, so Zeta stands before Alpha.
    QCOMPARE(live[0].position, live1);
    QCOMPARE(live[0].titleKey, u"Zeta (Acme)"_qs);
    QCOMPARE(live[0].artistKey, u"Acme (Zeta)"_qs);
    QCOMPARE(live[0].category, u"Hero"_qs);
    QCOMPARE(live[0].artist, u"Acme"_qs);
    QCOMPARE(live[1].position, live2);
    QCOMPARE(live[1].artistKey, QString());

    QVERIFY(file_->close());
    QVERIFY(file_->open());
    QCOMPARE(file_->records(), 3); // header and the two live entries
    QVERIFY(file_->set());
    QVERIFY(file_->next());
    QCOMPARE(file_->position(), 1);
}

void TestCollection::purgeOfEmptyAndHeaderOnlyFiles()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    QVERIFY(purgeAtOpen(*file_).empty());
    QCOMPARE(rt::errorCode(), 0);
    QCOMPARE(file_->records(), 1);

    // Whatever the first record holds, it is passed over and kept.
    QVERIFY(file_->close());
    QVERIFY(file_->create());
    QVERIFY(file_->open());
    // With no header in the file, this flagged entry is the first record: it is neither returned
    // as live nor deleted, and the count stays at 2.
    addEntry(u"Imported first line"_qs, u"Acme"_qs, u"Hero"_qs, 1);
    addEntry(u"Second"_qs, u"Acme"_qs, u"Hero"_qs);
    const std::vector<LiveEntry> live = purgeAtOpen(*file_);
    QCOMPARE(live.size(), size_t(1));
    QCOMPARE(file_->records(), 2);

    QVERIFY(file_->close());
    QVERIFY(file_->create());
    QVERIFY(file_->open());
    QVERIFY(purgeAtOpen(*file_).empty());
    QCOMPARE(rt::errorCode(), 0);

    QVERIFY(file_->close());
    // A closed file gives the same empty result as one without entries; the error code is what
    // tells them apart.
    QVERIFY(purgeAtOpen(*file_).empty());
    QCOMPARE(rt::errorCode(), int(rt::NotOpenErr));
}

// Positions spread wide make the read go in parts, some of them empty; the
// entries come back in physical order all the same, and a record changed
// between the read and the deletion is an entry again.
void TestCollection::entriesReadInPartsKeepPhysicalOrder()
{
    const support::SeveralCores cores;
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    QStringList titles;
    for (int i = 0; i < 12; ++i) {
        // Of every four entries the second is flagged and the fourth has a blank title, which
        // leaves six live ones. The titles count down from 11, so physical order differs from
        // title order.
        const bool doomed = i % 4 == 1;
        titles << QStringLiteral("Title %1").arg(11 - i);
        addEntry(i % 4 == 3 ? QString() : titles.back(), u"Acme"_qs, u"Hero"_qs, doomed ? 1 : 0);
    }
    QVERIFY(file_->close());
    // The twelve entries at 2 to 13 move to 40001 up to 480001, while the header stays at 1. The
    // file is closed for this and opened again afterwards.
    sql(path(u"c.qdz"_qs), spreadPositions);
    QVERIFY(file_->open());
    std::vector<qint64> doomed;
    // This only reads: the positions to delete are collected in doomed, and deleteLeftOut()
    // removes them in a separate step.
    LiveEntries read = readLiveEntries(*file_, doomed);
    QCOMPARE(rt::errorCode(), 0);
    QVERIFY(read.parts.size() > 1);
    QStringList shown;
    qint64 last = 0;
    for (const LiveEntry* e : read.all()) {
        QVERIFY(e->position > last);
        last = e->position;
        shown << e->titleKey;
    }
    QStringList expected;
    std::vector<qint64> expectedDoomed;
    for (int i = 0; i < 12; ++i) {
        // Entry i was added at position i + 2 and moved to (i + 1) * 40000 + 1, so the first
        // flagged one, i = 1, is at 80001.
        if (i % 4 == 1 || i % 4 == 3)
            expectedDoomed.push_back(qint64(i + 1) * 40000 + 1);
        else
            expected << titles[i] + u" (Acme)"_qs;
    }
    QCOMPARE(shown, expected);
    QCOMPARE(doomed, expectedDoomed);
    // The first blank-titled record takes a title before the deletion.
    QVERIFY(file_->fetch(expectedDoomed[1]));
    buffer_.TITLE = u"Named since"_qs;
    QVERIFY(file_->put());
    // The list may be out of date by now, so each record has to be judged again as it stands
    // before it is deleted.
    QVERIFY(deleteLeftOut(*file_, doomed));
    // The header, the six live entries and the one named since: 8 records.
    QCOMPARE(file_->records(), qint64(1 + expected.size() + 1));
    QVERIFY(file_->fetch(expectedDoomed[1]));
    QCOMPARE(buffer_.TITLE.str(), u"Named since"_qs);
}

void TestCollection::makeEightSpreadEntries()
{
    QVERIFY(createCollection(*file_));
    QVERIFY(file_->open());
    for (int i = 0; i < 8; ++i)
        QVERIFY(addEntry(QStringLiteral("Title %1").arg(i), u"Acme"_qs, u"Hero"_qs) > 0);
    QVERIFY(file_->close());
    sql(path(u"c.qdz"_qs), spreadPositions);
}

void TestCollection::stretchesSeeOneFile()
{
    const support::SeveralCores cores;
    // The stretches read on connections of their own; they agree only while
    // no writer can commit between them, which the rollback journal gives.
    makeEightSpreadEntries();
    // A check that fails inside the helper returns from the helper only, so the test has to ask
    // before it goes on.
    QVERIFY(!QTest::currentTestFailed());
    // A file left in WAL mode by another program is put back by the open.
    sql(path(u"c.qdz"_qs), "PRAGMA journal_mode = WAL");
    QVERIFY(file_->open());
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path(u"c.qdz"_qs)).constData(), &other), SQLITE_OK);
    {
        // The inner scope finalizes the statement before the connection is used again; a pending
        // one would also make sqlite3_close() fail.
        rt::Statement mode(other, "PRAGMA journal_mode");
        QCOMPARE(mode.step(), SQLITE_ROW);
        QCOMPARE(mode.text(0), u"delete"_qs);
    }
    int parts = 0;
    int commitDuringRead = SQLITE_OK;
    // Atomic because stretches may run at the same time and all add to it; commitDuringRead is
    // written by stretch 0 alone and needs no such care.
    std::atomic<int> rows = 0;
    const rt::Result read = file_->readInStretches(
        20'000, [&](int n) { parts = n; },
        [&](int stretch, sqlite3* db, qint64 after, qint64 last) {
            if (stretch == 0) {
                // Another program's change must wait until every stretch is read.
                commitDuringRead =
                    rt::execute(other, "BEGIN IMMEDIATE; UPDATE records SET title = 'X'; COMMIT");
                // A COMMIT refused as busy leaves its transaction open, so this ends it and gives
                // up its lock.
                rt::execute(other, "ROLLBACK");
            }
            // The lower bound is excluded and the upper one included, so a record on the border of
            // two stretches is counted once.
            rt::Statement st(db, "SELECT count(*) FROM records WHERE pos > ? AND pos <= ?");
            st.bind(1, after);
            st.bind(2, last);
            if (st.step() != SQLITE_ROW)
                return SQLITE_ERROR;
            rows += int(st.int64(0));
            return SQLITE_DONE;
        });
    QVERIFY(read);
    QVERIFY(parts > 1);
    QCOMPARE(commitDuringRead, SQLITE_BUSY);
    // Eight and not nine: the header at position 1 lies outside the ranges handed to the
    // stretches.
    QCOMPARE(rows.load(), 8);
    QVERIFY(file_->close());
    sqlite3_close(other);
}

// A stretch read on a connection of its own fails with that connection's
// message, not the window's.
void TestCollection::stretchFailureIsToldInItsOwnWords()
{
    const support::SeveralCores cores;
    makeEightSpreadEntries();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(file_->open());
    int parts = 0;
    const rt::Result read = file_->readInStretches(
        20'000, [&](int n) { parts = n; },
        [&](int stretch, sqlite3* db, qint64, qint64) {
            // Only stretch 1 names a column that does not exist, so a single failure among sound
            // stretches must make the whole read fail.
            rt::Statement st(db, stretch == 1 ? "SELECT no_such_field FROM records"
                                              : "SELECT count(*) FROM records");
            if (!st.isValid())
                return st.prepareResult();
            return st.step() == SQLITE_ROW ? SQLITE_DONE : SQLITE_ERROR;
        });
    // With a single part there would be no stretch 1 and hence no failure to observe.
    QVERIFY(parts > 1);
    QVERIFY(!read);
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr));
    // SQLite keeps its error message per connection, so the text has to be carried over from the
    // stretch's connection before that one closes.
    QVERIFY2(rt::fileErrorText().contains(u"no such column: no_such_field"_qs),
             qPrintable(rt::fileErrorText()));
    QVERIFY(file_->close());
}

// Runs without a GUI application, so no display is needed. The .moc include must follow because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestCollection)
#include "test_collection.moc"
