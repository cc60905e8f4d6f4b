// SPDX-License-Identifier: GPL-3.0-or-later
// The first start away from an example (as from the desktop menu): the
// example opens from the user's own copy, never from where it was delivered;
// a later start, or one beside an Example.qdz, is left alone.
#include "app/first_start.h"
#include "data/captions.h"
#include "support/file_bytes.h"
#include "support/settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using support::readFile;

// Creates the missing parent folders first, so a test can name a nested path directly. The result
// of mkpath is not looked at: if it fails, open fails too and the answer is false. A short write
// is false as well, and an existing file is truncated.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The tests share process-wide state: the current folder, the settings and the user's data folder,
// which prepareFirstStart reads or changes. That is why init and cleanup both reset it, around a
// temporary folder made anew for each test.
class TestFirstStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void findsTheExampleFromTheProgramFolder_data();
    void findsTheExampleFromTheProgramFolder();
    void findsTheBuiltExample();
    void copiesTheExampleWithItsCovers();
    void keepsTheUsersCopy();
    void failedCopyIsReported();
    void firstStartMovesToTheCopy();
    void laterStartsStayWhereTheyAre_data();
    void laterStartsStayWhereTheyAre();

private:
    // Dereferences dir_, so it works only between init and cleanup.
    QString path(const QString& name) const { return dir_->filePath(name); }
    // A delivered example: Example.qdz and one cover, under `folder`/example.
    QString deliver(const QString& folder);

    std::unique_ptr<QTemporaryDir> dir_;
    // The current folder from before the first test, to which cleanup returns.
    QString startFolder_;
};

void TestFirstStart::initTestCase()
{
    // Test mode sends QStandardPaths to locations of its own. It must be on before init runs,
    // because init and cleanup delete the whole AppDataLocation folder, which would otherwise be
    // the user's real one.
    QStandardPaths::setTestModeEnabled(true);
    startFolder_ = QDir::currentPath();
}

void TestFirstStart::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The new folder is empty, so no Example.qdz in the current folder makes a start look like a
    // later one.
    QVERIFY(QDir::setCurrent(dir_->path()));
    support::writeSettings(QByteArray());
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

void TestFirstStart::cleanup()
{
    // Leaves the temporary folder before dir_.reset() removes it, as some platforms refuse to
    // delete a process's current folder.
    QDir::setCurrent(startFolder_);
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    support::writeSettings(QByteArray());
    dir_.reset();
}

// Returns the example folder itself, or an empty string when either file could not be written. The
// contents "collection" and "cover" are what the tests later look for in the copies.
QString TestFirstStart::deliver(const QString& folder)
{
    QString example = QDir(folder).filePath(u"example"_s);
    if (!writeBytes(example + u"/Example.qdz"_s, "collection") ||
        !writeBytes(example + u"/covers/one.png"_s, "cover"))
        return {};
    return example;
}

void TestFirstStart::findsTheExampleFromTheProgramFolder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("data");
    // The example is looked for relative to the program: from usr/bin it lies in
    // ../share/quirlane/example, from build/src/app in ../../example.
    QTest::newRow("installed") << u"usr/bin"_s << u"usr/share/quirlane"_s;
    QTest::newRow("build tree") << u"build/src/app"_s << u"build"_s;
    QTest::newRow("nothing delivered") << u"opt/bin"_s << QString();
}

void TestFirstStart::findsTheExampleFromTheProgramFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, data);
    QVERIFY(QDir().mkpath(path(program)));
    QString expected;
    // Without a data folder nothing is delivered and expected stays empty, so deliveredExample has
    // to answer with an empty path.
    if (!data.isEmpty()) {
        expected = deliver(path(data));
        QVERIFY(!expected.isEmpty());
    }
    QCOMPARE(deliveredExample(path(program)), expected);
}

// The program's own build tree: the example the build makes, found from the
// folder the program is built in.
void TestFirstStart::findsTheBuiltExample()
{
    QCOMPARE(deliveredExample(QStringLiteral(QUIRLANE_BINARY_DIR "/src/app")),
             QStringLiteral(QUIRLANE_BINARY_DIR "/example"));
}

void TestFirstStart::copiesTheExampleWithItsCovers()
{
    const QString delivered = deliver(path(u"share"_s));
    // QFile::copy carries the permissions over, so a plain copy of this read-only file would be
    // read-only too. The last check depends on this setup.
    QVERIFY(QFile::setPermissions(delivered + u"/Example.qdz"_s, QFile::ReadOwner));
    QVERIFY(copyExample(delivered, path(u"user"_s)));
    QCOMPARE(readFile(path(u"user/Example.qdz"_s)), QByteArray("collection"));
    QCOMPARE(readFile(path(u"user/covers/one.png"_s)), QByteArray("cover"));
    // The copy is the user's to change, whatever the installed file allows.
    QVERIFY(QFileInfo(path(u"user/Example.qdz"_s)).permissions() & QFile::WriteOwner);
}

void TestFirstStart::keepsTheUsersCopy()
{
    const QString delivered = deliver(path(u"share"_s));
    QVERIFY(writeBytes(path(u"user/Example.qdz"_s), "edited by the user"));
    // A copy that is already there counts as success, although its contents are left as they were.
    QVERIFY(copyExample(delivered, path(u"user"_s)));
    QCOMPARE(readFile(path(u"user/Example.qdz"_s)), QByteArray("edited by the user"));
}

void TestFirstStart::failedCopyIsReported()
{
    const QString delivered = deliver(path(u"share"_s));
    // A folder path that runs through a regular file fails for root too.
    QVERIFY(writeBytes(path(u"plain"_s), "not a folder"));
    QVERIFY(!copyExample(delivered, path(u"plain/user"_s)));
    // Here the target could be created but the source does not exist. The call must report that
    // and leave no Example.qdz behind.
    QVERIFY(!copyExample(path(u"nowhere"_s), path(u"user"_s)));
    QVERIFY(!QFileInfo::exists(path(u"user/Example.qdz"_s)));
}

void TestFirstStart::firstStartMovesToTheCopy()
{
    const QString delivered = deliver(path(u"usr/share/quirlane"_s));
    QVERIFY(QDir().mkpath(path(u"usr/bin"_s)));
    prepareFirstStart(path(u"usr/bin"_s));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Both sides are made canonical because the same folder may be reached through a symbolic
    // link, which would make the plain paths differ.
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
             QFileInfo(data).canonicalFilePath());
    QCOMPARE(readFile(data + u"/Example.qdz"_s), QByteArray("collection"));
    QCOMPARE(readFile(data + u"/covers/one.png"_s), QByteArray("cover"));
    // The delivered file must still be there: the example is copied, not moved.
    QCOMPARE(readFile(delivered + u"/Example.qdz"_s), QByteArray("collection"));
}

// Each row sets one of the two conditions and leaves the other off, which shows that either is
// enough to keep the start where it is.
void TestFirstStart::laterStartsStayWhereTheyAre_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<bool>("exampleHere");
    QTest::newRow("a collection is remembered") << true << false;
    QTest::newRow("Example.qdz in the current folder") << false << true;
}

void TestFirstStart::laterStartsStayWhereTheyAre()
{
    QFETCH(bool, remembered);
    QFETCH(bool, exampleHere);
    // An example is delivered here too, so staying put can't be explained by there being nothing
    // to copy.
    deliver(path(u"usr/share/quirlane"_s));
    QVERIFY(QDir().mkpath(path(u"usr/bin"_s)));
    QVERIFY(QDir().mkpath(path(u"here"_s)));
    QVERIFY(QDir::setCurrent(path(u"here"_s)));
    // The test writes no mine.qdz: having a collection remembered is enough, whether or not its
    // file exists.
    if (remembered)
        rememberCollection(path(u"mine.qdz"_s));
    if (exampleHere)
        QVERIFY(writeBytes(path(u"here/Example.qdz"_s), "local"));
    prepareFirstStart(path(u"usr/bin"_s));
    QCOMPARE(QDir::currentPath(), path(u"here"_s));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(!QFileInfo::exists(data + u"/Example.qdz"_s));
}

QTEST_GUILESS_MAIN(TestFirstStart)
#include "test_firststart.moc"
