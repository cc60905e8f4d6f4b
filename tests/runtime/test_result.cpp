// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/current_error.h"
#include "runtime/delimited_file.h"
#include "runtime/keyed_file.h"
#include "runtime/settings_file.h"

#include <functional>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A one-field layout with one key: enough for a keyed file of its own.
class NameBuffer final : public rt::RecordBuffer
{
public:
    static const rt::FileLayout& nameLayout()
    {
        // The layout is built on first use and lives until the program ends, so the files and
        // buffers that refer to it can share it. It has a single text field, and the key refers to
        // that field by its index 0.
        static const rt::FileLayout l{
            u"NAMES"_s, {{u"name"_s, rt::FieldKind::Text, 20}}, {{u"byname"_s, {0}}}, 0x4e414d45};
        return l;
    }
    const rt::FileLayout& layout() const override { return nameLayout(); }
    // With one field there is nothing to choose, so the index is ignored. The number functions
    // exist only because the interface asks for them.
    QString text(int) const override { return name; }
    void setText(int, const QString& value) override { name = value; }
    qint64 number(int) const override { return 0; }
    void setNumber(int, qint64) override {}
    void clear() override { name.clear(); }

    QString name;
};

// One operation in a folder of its own, answering its result.
using Operation = std::function<rt::Result(const QDir& dir)>;

// A keyed file created in `dir` and, unless told otherwise, opened.
struct Names
{
    // The buffer is declared before the file because members are made in this order and the file
    // is given the buffer. On destruction the file goes first, while its buffer still exists.
    NameBuffer buffer;
    rt::KeyedFile file{NameBuffer::nameLayout(), buffer};

    explicit Names(const QDir& dir, quint8 mode = rt::defaultOpenMode)
    {
        file.setName(dir.filePath(u"names.dat"_s));
        // A constructor cannot be left with a QtTest check, so a failed preparation ends the whole
        // program with qFatal. The same holds for the helpers below that return a value.
        if (!file.create() || !file.open(mode))
            qFatal("the keyed file could not be made");
    }
};

// The file is closed on return, so the bytes are on disk before the code under test opens the
// path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("the file could not be written");
}

rt::Result readEmptyExchangeFile(const QDir& dir)
{
    // A file of no bytes can be opened, as there is nothing in it to refuse; the end of the data
    // shows up only with the first next().
    writeFile(dir.filePath(u"empty.csv"_s), {});
    NameBuffer buffer;
    rt::DelimitedFile file(NameBuffer::nameLayout(), buffer);
    file.setName(dir.filePath(u"empty.csv"_s));
    if (!file.open(rt::ReadOnly | rt::DenyNone))
        qFatal("the exchange file could not be opened");
    return file.next();
}

} // namespace

// Lets QVariant hold the function type, which a column of test data requires.
Q_DECLARE_METATYPE(Operation)

class TestResult : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void resultCarriesTheCurrentError_data();
    void resultCarriesTheCurrentError();
    void settingsWriteKeepsTheCurrentError();
    void transactionEndsOnEveryWayOut_data();
    void transactionEndsOnEveryWayOut();
};

void TestResult::resultCarriesTheCurrentError_data()
{
    // Each row is a piece of work with the error code and the words it must leave. The file
    // objects inside it are destroyed before the checks run, so their clean-up must not disturb
    // the current error either.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words"); // in the failure's text

    QTest::newRow("success") << Operation([](const QDir& dir) {
        NameBuffer buffer;
        rt::DelimitedFile file(NameBuffer::nameLayout(), buffer);
        file.setName(dir.filePath(u"new.csv"_s));
        return file.create();
    }) << int(rt::NoError) << u""_s;
    QTest::newRow("missing file") << Operation([](const QDir& dir) {
        NameBuffer buffer;
        rt::KeyedFile file(NameBuffer::nameLayout(), buffer);
        file.setName(dir.filePath(u"missing.dat"_s));
        return file.open();
    }) << int(rt::FileNotFoundErr) << u"File Not Found"_s;
    QTest::newRow("missing folder") << Operation([](const QDir& dir) {
        NameBuffer buffer;
        rt::DelimitedFile file(NameBuffer::nameLayout(), buffer);
        file.setName(dir.filePath(u"no/such/folder.csv"_s));
        return file.create();
    }) << int(rt::PathNotFoundErr) << u"Path Not Found"_s;
    QTest::newRow("read-only file changed") << Operation([](const QDir& dir) {
        // The file is created first and then opened for reading only, so it is add() that is
        // refused and not the opening.
        Names names(dir, rt::ReadOnly | rt::DenyNone);
        return names.file.add();
    }) << int(rt::AccessDeniedErr) << u"Access Denied"_s;
    QTest::newRow("not a keyed file, with what happened") << Operation([](const QDir& dir) {
        // The file exists and can be read, but its 200 equal bytes are no store. The words looked
        // for come from the explanation added to the error, not from its general text.
        writeFile(dir.filePath(u"other.dat"_s), QByteArray(200, 'x'));
        NameBuffer buffer;
        rt::KeyedFile file(NameBuffer::nameLayout(), buffer);
        file.setName(dir.filePath(u"other.dat"_s));
        return file.open();
    }) << int(rt::BadRecordErr) << u"not a Quirlane collection"_s;
    QTest::newRow("end of the data")
        << Operation(readEmptyExchangeFile) << int(rt::NoRecordErr) << u"Record Not Available"_s;
    QTest::newRow("opened twice") << Operation([](const QDir& dir) {
        Names names(dir);
        return names.file.open();
    }) << int(rt::IsOpenErr) << u"File Already Open"_s;
    QTest::newRow("not open") << Operation([](const QDir&) {
        NameBuffer buffer;
        rt::KeyedFile file(NameBuffer::nameLayout(), buffer);
        return file.next();
    }) << int(rt::NotOpenErr) << u"File Not Open"_s;
    // The two ends of a transaction share their last steps; each carries the
    // store's own words for a statement it refused.
    QTest::newRow("commit without a transaction") << Operation([](const QDir& dir) {
        Names names(dir);
        return names.file.commit();
    }) << int(rt::FileSystemErr) << u"cannot commit"_s;
    QTest::newRow("rollback without a transaction") << Operation([](const QDir& dir) {
        Names names(dir);
        return names.file.rollback();
    }) << int(rt::FileSystemErr) << u"cannot rollback"_s;
    QTest::newRow("pipe") << Operation([](const QDir& dir) {
        const QString pipe = dir.filePath(u"pipe"_s);
        // Opening a pipe for reading normally waits for a writer, and none comes here, so the file
        // type must be noticed without such a wait.
        if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
            qFatal("no pipe");
        NameBuffer buffer;
        rt::DelimitedFile file(NameBuffer::nameLayout(), buffer);
        file.setName(pipe);
        return file.open();
    }) << int(rt::FileSystemErr)
                          << u"Not a regular file"_s;
}

void TestResult::resultCarriesTheCurrentError()
{
    QFETCH(Operation, operation);
    QFETCH(int, code);
    QFETCH(QString, words);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An earlier failure, which every outcome replaces.
    rt::setFileError(u"earlier"_s, u"E"_s, u"something earlier"_s);

    const rt::Result result = operation(QDir(dir.path()));
    QCOMPARE(result.code(), code);
    // A result converts to true for NoError alone, which is what lets callers write `if
    // (!file.open())`.
    QCOMPARE(bool(result), code == rt::NoError);
    QVERIFY2(result.failureText().contains(words), qPrintable(result.failureText()));
    // The store's or system's own words come with its own error alone.
    QCOMPARE(result.driverText().isEmpty(), code != rt::FileSystemErr);
    // The current error is the same failure, for the checks that read it.
    QCOMPARE(rt::errorCode(), code);
    QCOMPARE(result.driverText(), rt::fileErrorText());
    QCOMPARE(result.driverCode(), rt::fileErrorCode());
    QCOMPARE(result.happened(), rt::errorHappened());
    QCOMPARE(result.failureText(), rt::failureText());

    // Put back after a clean-up cleared it, all of it comes back.
    const QString text = rt::failureText();
    rt::clearError();
    result.restore();
    QCOMPARE(rt::errorCode(), code);
    QCOMPARE(rt::fileErrorCode(), result.driverCode());
    QCOMPARE(rt::failureText(), text);
}

void TestResult::settingsWriteKeepsTheCurrentError()
{
    // A folder where the settings file belongs: the write is refused.
    QVERIFY(QDir().mkpath(rt::settingsPath(u"Folder.ini"_s)));
    // An unrelated error is set beforehand. The refused write must report itself through its
    // result alone and leave this one current, so that saving a setting cannot hide an earlier
    // failure.
    rt::setError(rt::NoRecordErr);
    const rt::Result written = rt::putIni(u"s"_s, u"k"_s, u"v"_s, u"Folder.ini"_s);
    QCOMPARE(written.code(), int(rt::AccessDeniedErr));
    QCOMPARE(rt::errorCode(), int(rt::NoRecordErr));
    // The folder would otherwise stay in the test settings and be found there by later runs.
    QVERIFY(QDir().rmdir(rt::settingsPath(u"Folder.ini"_s)));
}

void TestResult::transactionEndsOnEveryWayOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<qint64>("kept"); // records in the file afterwards
    QTest::addColumn<int>("error");   // the current error afterwards
    // A single record is added in each way, so `kept` tells whether it survived. For the nested
    // way the one record is the outer transaction's, not the one the inner attempt would have
    // added.
    QTest::newRow("committed") << u"commit"_s << qint64(1) << int(rt::NoError);
    QTest::newRow("left early") << u"return"_s << qint64(0) << int(rt::NoError);
    QTest::newRow("a step failed") << u"fail"_s << qint64(0) << int(rt::RecordNotFoundErr);
    QTest::newRow("an exception") << u"throw"_s << qint64(0) << int(rt::NoError);
    // One that could not begin leaves the transaction under way alone.
    QTest::newRow("inside another") << u"nested"_s << qint64(1) << int(rt::IsOpenErr);
}

void TestResult::transactionEndsOnEveryWayOut()
{
    QFETCH(QString, way);
    QFETCH(qint64, kept);
    QFETCH(int, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Names names(QDir(dir.path()));
    rt::KeyedFile& file = names.file;
    if (way == u"nested") {
        // An outer transaction with a record of its own is under way before the guard tries to
        // begin a second one.
        QVERIFY(file.begin());
        names.buffer.name = u"outer"_s;
        QVERIFY(file.add());
    }

    // The guard lives inside this function, so each way out of it, by its end, a return or an
    // exception, runs the guard's destructor. What was not committed by then is rolled back. The
    // checks in here leave only the lambda.
    const auto change = [&] {
        rt::Transaction adding(file);
        // When the begin was refused, nothing may be added: the record would join the outer
        // transaction and be kept with it.
        if (!adding.started())
            return;
        names.buffer.name = u"Ada"_s;
        if (!file.add())
            return;
        if (way == u"commit")
            QVERIFY(adding.commit());
        else if (way == u"fail")
            QVERIFY(!file.fetch(99));
        else if (way == u"throw")
            throw std::runtime_error("left by an exception");
    };
    try {
        change();
    } catch (const std::runtime_error&) {
        // The exception is caught outside the lambda, after the guard has been unwound. It is
        // expected for this way alone.
        QCOMPARE(way, u"throw"_s);
    }
    // Read before any further call on the file, since such a call could replace the current error.
    QCOMPARE(rt::errorCode(), error);
    if (way == u"nested") {
        // The failed inner attempt must not have ended the outer transaction; it is still open and
        // can be committed here.
        QVERIFY(file.inTransaction());
        QVERIFY(file.commit());
    }
    QVERIFY(!file.inTransaction());
    QCOMPARE(file.records(), kept);
}

// Nothing is drawn in these tests, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestResult)
#include "test_result.moc"
