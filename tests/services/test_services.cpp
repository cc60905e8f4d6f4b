// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection.h"
#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "runtime/scripted_interaction.h"
#include "services/check_error.h"
#include "services/check_open.h"
#include "services/standard_warning.h"

#include <fcntl.h>
#include <memory>
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Qt Test keeps table columns as metatypes, so a type needs this before it can be used in
// addColumn and QFETCH.
Q_DECLARE_METATYPE(rt::Icon)

namespace {

using Shown = rt::ScriptedInteraction::Shown;

// Plain int copies, so that a combination such as Yes | No has the same type as the int columns it
// is compared with.
constexpr int Ok = rt::ButtonOk;
constexpr int Yes = rt::ButtonYes;
constexpr int No = rt::ButtonNo;
constexpr int Retry = rt::ButtonRetry;
constexpr int Cancel = rt::ButtonCancel;
constexpr auto Exclamation = rt::Icon::Exclamation;
constexpr auto Question = rt::Icon::Question;

// Root may write to any folder. While this lives, the process acts as an
// ordinary user (the saved id stays root, so the destructor may return), and
// a read-only folder refuses it as it refuses anyone else.
class OrdinaryUser
{
public:
    // Sets the real and effective user to nobody but leaves the saved id at 0. The call fails for
    // a process without the right to change users; changed_ is then false and nothing needs
    // undoing.
    OrdinaryUser() : changed_(::setresuid(nobody, nobody, 0) == 0) {}
    ~OrdinaryUser()
    {
        // Going back works because the saved id is still 0. Without the check, an ordinary process
        // would fail here, having changed nothing.
        if (changed_)
            QVERIFY(::setresuid(0, 0, 0) == 0);
    }
    // A copy would switch the user back while the first object is still in use.
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    bool changed() const { return changed_; }

private:
    // The usual number of the unprivileged user "nobody" on Linux.
    static constexpr uid_t nobody = 65534;
    bool changed_;
};

// -1 in a data table stands for an argument left out.
std::optional<quint8> given(int value)
{
    // Zero is a real argument and must not be taken for a missing one: CHECKOPEN reports a missing
    // file differently for creation 0 and for creation left out.
    if (value < 0)
        return std::nullopt;
    return quint8(value);
}

// Runs a call that may end the program; the halt, if any, is handed back.
template <class Call> std::optional<rt::Halted> untilHalt(Call call)
{
    // The program's end arrives as an rt::Halted exception, so a test can go on after it. Other
    // exceptions pass through and fail the test.
    try {
        call();
    } catch (const rt::Halted& halted) {
        return halted;
    }
    return std::nullopt;
}

// Gives empty bytes when the path can't be opened, so a missing file and an empty one look the
// same here. A caller that must tell them apart checks for existence as well.
QByteArray contents(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A failed check returns from this function alone. The caller runs on, so it must ask
// QTest::currentTestFailed() before relying on the file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Works on the file directly through SQLite, behind the back of rt::KeyedFile, and creates the
// file if there is none.
bool execSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // A failed open skips the statement, and the handle is still closed below: SQLite may hand out
    // a handle even when opening fails, and closing null does nothing.
    ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// How the file's place looks before CHECKOPEN runs.
enum class Setup
{
    Collection,       // a collection file holding its header record
    AlreadyOpen,      // that file, already open read-only through the same object
    LockedByWriter,   // that file, held open for writing by another opener
    Missing,          // nothing at the name
    MissingFolder,    // the name's folder does not exist
    ParentIsFile,     // the name's "folder" is a plain file
    ReadOnlyFolder,   // nothing at the name, and its folder may not be written
    FolderInPlace,    // a folder where the file should be
    KeyDropped,       // a collection file one of whose keys is gone
    KeyDroppedLocked, // that, and another program takes the file while the question is open
    // From here to EmptyFile the file exists but holds no collection. CHECKOPEN must report it and
    // leave it alone, even when creation is allowed.
    TextFile,
    RandomBytes,
    // SQLite by itself accepts a file of zero bytes as an empty database, so this one does not
    // fail for being unreadable.
    EmptyFile,
    ForeignDatabase, // an SQLite database of another program
    StoreRefusesNew, // the store writes a new file that it then refuses to open
};

} // namespace

// Needed for the setup columns of the two CHECKOPEN tables.
Q_DECLARE_METATYPE(Setup)

class TestServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every row, not just once per test function, so no row sees the files, boxes or
    // error of the one before.
    void init();
    void cleanup();

    void standardWarning_data();
    void standardWarning();
    void errorTextFromCurrentError_data();
    void errorTextFromCurrentError();
    void invalidKeyAnswer_data();
    void invalidKeyAnswer();
    void unknownWarningShowsNothing_data();
    void unknownWarningShowsNothing();

    void checkOpenReturnsOpen_data();
    void checkOpenReturnsOpen();
    void checkOpenEndsProgram_data();
    void checkOpenEndsProgram();

    void checkError_data();
    void checkError();
    void converterCheck_data();
    void converterCheck();

private:
    // Needs dir_, so it may be called only between init() and cleanup().
    QString path(const QString& name) const { return dir_->filePath(name); }
    void prepare(Setup setup, const QString& name);
    void dropTitleKey(const QString& name);

    // The folder holding the files of the current row; it is deleted with its contents when this
    // is reset.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<rt::ScriptedInteraction> script_;
    // The other opener of a locked file, and the descriptor of another program's lock.
    Record holderBuffer_;
    // Built on holderBuffer_, which is declared before it so that it is destroyed after it.
    std::unique_ptr<rt::KeyedFile> holder_;
    // Negative means that no lock is held. The descriptor is opened in the middle of CHECKOPEN and
    // closed in cleanup().
    int lockFd_ = -1;
};

void TestServices::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // A new script starts with no boxes shown and no answers waiting, which the counts in the
    // tests rely on.
    script_ = std::make_unique<rt::ScriptedInteraction>();
    rt::clearError();
}

void TestServices::cleanup()
{
    // The openers go first, so that nothing still holds a file when the folder is removed.
    holder_.reset();
    if (lockFd_ >= 0)
        ::close(lockFd_);
    // Forgetting the number keeps the next cleanup from closing a descriptor that has since been
    // given to something else.
    lockFd_ = -1;
    script_.reset();
    // Empty if init() did not get as far as making the folder. In rows without an "ro" folder the
    // permission call fails, and its result is ignored.
    if (dir_) {
        // A folder left read-only would keep the temporary folder from going.
        QFile::setPermissions(path(u"ro"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    dir_.reset();
    rt::clearError();
}

// ---------------------------------------------------------------------------
// Standard warnings

void TestServices::standardWarning_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    // It is 2 in most rows, which puts "File Not Found (2)" into the texts that quote the error.
    // Rows whose text quotes none show that the code is not added to them.
    QTest::addColumn<int>("code");   // current error on entry
    QTest::addColumn<int>("answer"); // 0: the box's default
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<rt::Icon>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    // Compared only when the call returns; in rows that halt the 0 is a filler.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("halt"); // empty: returns

    const QString file = u"Tessary.qdz"_s;
    const QString none;

    // A box that ends the program: its OK button leads to a halt with a shorter text of its own,
    // given in the last column.
    QTest::newRow("1 invalid file")
        << 1 << file << none << 2 << 0 << u"Invalid File"_s
        << u"Error: (File Not Found (2)) accessing Tessary.qdz.  Press OK to end this application."_s
        << Exclamation << Ok << Ok << 0 << u"Invalid File!"_s;
    // The text leaves out the error, and the default is Yes, so the call returns here. The answer
    // No, which halts, is tested in invalidKeyAnswer.
    QTest::newRow("2 invalid key")
        << 2 << file << none << 46 << 0 << u"Invalid Key"_s
        << u"Tessary.qdz key file is invalid.  Do you want to rebuild the key?"_s << Question
        << (Yes | No) << Yes << Yes << none;
    QTest::newRow("3 key rebuild error")
        << 3 << file << none << 2 << 0 << u"Key Rebuild Error"_s
        << u"Error: (File Not Found (2)) repairing key for Tessary.qdz.  Press OK to end this application."_s
        << Exclamation << Ok << Ok << 0 << u"Error Rebuilding Key!"_s;
    QTest::newRow("4 file creation error")
        << 4 << file << none << 2 << 0 << u"File Creation Error"_s
        << u"Error: (File Not Found (2)) creating Tessary.qdz.  Press OK to end this application."_s
        << Exclamation << Ok << Ok << 0 << u"File Creation Error!"_s;
    QTest::newRow("5 opening created file")
        << 5 << file << none << 2 << 0 << u"File Creation Error"_s
        << u"Error: (File Not Found (2)) opening created file:Tessary.qdz.  Press OK to end this application."_s
        << Exclamation << Ok << Ok << 0 << u"File Creation Error!"_s;
    QTest::newRow("6 procedure not defined")
        << 6 << u"UPDATECOMIC"_s << none << 2 << 0 << u"Procedure not defined"_s
        << u"The Procedure UPDATECOMIC has not been defined."_s << Exclamation << Ok << Ok << Ok
        << none;
    // This warning has no caption, and neither of the two texts is needed.
    QTest::newRow("7 unable to read keyed record")
        << 7 << none << none << 2 << 0 << QString()
        << u"Unable to read keyed record.  Error: File Not Found (2).  Insert Aborted"_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("8 lower than") << 8 << u"Value"_s << u"100"_s << 2 << 0 << u"Range Error"_s
                                  << u"The value of Value must be lower than 100."_s << Exclamation
                                  << Ok << Ok << Ok << none;
    QTest::newRow("9 higher than")
        << 9 << u"Value"_s << u"0"_s << 2 << 0 << u"Range Error"_s
        << u"The value of Value must be higher than 0."_s << Exclamation << Ok << Ok << Ok << none;
    // Both bounds come in the second text as "1 and 10"; the warning joins it into its sentence
    // and does not read the numbers.
    QTest::newRow("10 between") << 10 << u"Rating"_s << u"1 and 10"_s << 2 << 0 << u"Range Error"_s
                                << u"The value of Rating must be between 1 and 10."_s << Exclamation
                                << Ok << Ok << Ok << none;
    QTest::newRow("11 field contents")
        << 11 << u"Category"_s << u"Categories"_s << 2 << 0 << u"Field Contents Error"_s
        << u"The value for Category must be found in the Categories file."_s << Exclamation << Ok
        << Ok << Ok << none;
    QTest::newRow("12 referential update")
        << 12 << file << none << 2 << 0 << u"Referential Integrity Update Error"_s
        << u"This record is referenced from the file Tessary.qdz.  Linking field(s) have been restricted from change and have been reset to original values."_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("13 referential delete")
        << 13 << file << none << 2 << 0 << u"Referential Integrity Delete Error"_s
        << u"This record is referenced from the file Tessary.qdz.  This record cannot be deleted while these references exist."_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("14 record insert")
        << 14 << none << none << 2 << 0 << u"Record Insert Error"_s
        << u"An error was experienced during the update of record.  Error: File Not Found (2)."_s
        << Exclamation << Ok << Ok << Ok << none;
    // Error 0 and error 89 both mean that another station changed the record. The first text is
    // then not shown, though it is passed in.
    QTest::newRow("15 no error: changed by another station")
        << 15 << u"Locked"_s << none << 0 << 0 << u"Update Operation Error"_s
        << u"This record was changed by another station."_s << Exclamation << Ok << Ok << Ok
        << none;
    QTest::newRow("15 error 89: changed by another station")
        << 15 << u"Locked"_s << none << 89 << 0 << u"Update Operation Error"_s
        << u"This record was changed by another station."_s << Exclamation << Ok << Ok << Ok
        << none;
    // With another error the first text comes into use as the probable cause, and the error is
    // quoted with its code.
    QTest::newRow("15 other error: probable cause")
        << 15 << u"Record locked"_s << none << 5 << 0 << u"Update Operation Error"_s
        << u"An error (Access Denied (5)) was experienced when attempting to update a record from the file.  Probable Cause: Record locked."_s
        << Exclamation << Ok << Ok << Ok << none;
    // This row and the next differ in the answer alone: the first takes the default, Cancel, and
    // the second shows that a scripted Yes is what comes back.
    QTest::newRow("16 record update, default")
        << 16 << none << none << 2 << 0 << u"Record Update Error"_s
        << u"An error was experienced changing this record.  Do you want to try to save again?"_s
        << Exclamation << (Yes | No | Cancel) << Cancel << Cancel << none;
    QTest::newRow("16 record update, answered Yes")
        << 16 << none << none << 2 << Yes << u"Record Update Error"_s
        << u"An error was experienced changing this record.  Do you want to try to save again?"_s
        << Exclamation << (Yes | No | Cancel) << Cancel << Yes << none;
    QTest::newRow("17 delete operation")
        << 17 << file << none << 2 << 0 << u"Delete Operation Error"_s
        << u"An error (File Not Found (2)) was experienced when attempting to delete a record from the file Tessary.qdz."_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("18 record delete")
        << 18 << none << none << 2 << No << u"Record Update Error"_s
        << u"An error was experienced deleting this record.  Do you want to try to save again?"_s
        << Exclamation << (Yes | No | Cancel) << Cancel << No << none;
    QTest::newRow("19 no inserts")
        << 19 << none << none << 2 << 0 << u"Invalid Request"_s
        << u"This procedure was called to insert a record, however inserts are not allowed for this procedure.  Press OK to return to the calling procedure"_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("20 no changes")
        << 20 << none << none << 2 << 0 << u"Invalid Request"_s
        << u"This procedure was called to change a record, however changes are not allowed for this procedure.  Press OK to return to the calling procedure"_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("21 no deletions")
        << 21 << none << none << 2 << 0 << u"Invalid Request"_s
        << u"This procedure was called to delete a record, however deletions are not allowed for this procedure.  Press OK to return to the calling procedure"_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("22 creation not allowed")
        << 22 << file << none << 2 << 0 << u"File Creation Not Allowed"_s
        << u"The File Tessary.qdzwas not found, and creation of the file is not allowed.  Press OK to end this application."_s
        << Exclamation << Ok << Ok << 0 << u"File Creation Error!"_s;
    QTest::newRow("23 cancel update")
        << 23 << none << none << 2 << 0 << u"Update Cancelled"_s
        << u"Are you sure you want to cancel?"_s << Question << (Yes | No) << No << No << none;
    QTest::newRow("24 duplicate key")
        << 24 << u"TITLEKEY"_s << none << 2 << 0 << u"Duplicate Key Error"_s
        << u"Adding this record creates a duplicate entry for the key:TITLEKEY"_s << Exclamation
        << Ok << Ok << Ok << none;
    // The result is the button itself, so the caller can tell Retry from Cancel. Cancel is the
    // default.
    QTest::newRow("25 auto increment, answered Retry")
        << 25 << none << none << 2 << Retry << u"Auto Increment Error"_s
        << u"Attempts to automatically number this record have failed.  Error: File Not Found (2)."_s
        << Exclamation << (Retry | Cancel) << Cancel << Retry << none;
    QTest::newRow("26 file load") << 26 << u"Notes.txt"_s << none << 2 << 0 << u"File Load Error"_s
                                  << u"Notes.txt File Load Error.  Error: File Not Found (2)."_s
                                  << Exclamation << Ok << Ok << Ok << none;
    // Asks with OK and Cancel where other questions use Yes and No, and defaults to Cancel, so an
    // unthinking Enter does not stop the loading.
    QTest::newRow("27 stop loading")
        << 27 << u"Notes.txt"_s << none << 2 << 0 << u"Cancel Request"_s
        << u"Are you certain you want to stop loading Notes.txt?"_s << Question << (Ok | Cancel)
        << Cancel << Cancel << none;
    QTest::newRow("28 no text")
        << 28 << u"Notes.txt"_s << none << 2 << 0 << u"File Load Error"_s
        << u"Notes.txt File Load Error.  The file you've requested contains no text."_s
        << Exclamation << Ok << Ok << Ok << none;
    // These two texts are shared by the four rows for warning 29, which picks one by the direction
    // in its first text.
    const QString endText =
        u"The end of the viewed file was encountered.  Do you want to start again from the beginning?"_s;
    const QString beginText =
        u"The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?"_s;
    QTest::newRow("29 Down") << 29 << u"Down"_s << none << 2 << 0 << u"End of File Error"_s
                             << endText << Question << (Yes | No) << Yes << Yes << none;
    // A trailing blank is ignored in matching "Down", so the end-of-file text still appears.
    QTest::newRow("29 Down with trailing blank")
        << 29 << u"Down "_s << none << 2 << No << u"End of File Error"_s << endText << Question
        << (Yes | No) << Yes << No << none;
    // Case counts: "down" does not match "Down" and gets the other text, just as "Up" does.
    QTest::newRow("29 down in lower case")
        << 29 << u"down"_s << none << 2 << 0 << u"Beginning of File Error"_s << beginText
        << Question << (Yes | No) << Yes << Yes << none;
    QTest::newRow("29 Up") << 29 << u"Up"_s << none << 2 << 0 << u"Beginning of File Error"_s
                           << beginText << Question << (Yes | No) << Yes << Yes << none;
    QTest::newRow("30 file access")
        << 30 << file << none << 2 << 0 << u"File Access Error"_s
        << u"File (Tessary.qdz) could not be opened.  Error: File Not Found (2)."_s << Exclamation
        << Ok << Ok << Ok << none;
    // Names may come padded to a fixed width. The three blanks at the end go, but the one inside
    // "My Comics" is part of the name.
    QTest::newRow("30 name: trailing blanks go, inner ones stay")
        << 30 << u"My Comics.qdz   "_s << none << 2 << 0 << u"File Access Error"_s
        << u"File (My Comics.qdz) could not be opened.  Error: File Not Found (2)."_s << Exclamation
        << Ok << Ok << Ok << none;
    // The file name in the second text is trimmed too, or the sentence would read "the Tessary
    // file".
    QTest::newRow("31 Put")
        << 31 << u"Put"_s << u"Tessary   "_s << 2 << 0 << u"Process PUT Error"_s
        << u"An error was experienced when making changes to the Tessary file.  Error: File Not Found (2)"_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("31 Put with trailing blank")
        << 31 << u"Put  "_s << u"Tessary"_s << 2 << 0 << u"Process PUT Error"_s
        << u"An error was experienced when making changes to the Tessary file.  Error: File Not Found (2)"_s
        << Exclamation << Ok << Ok << Ok << none;
    QTest::newRow("31 Delete")
        << 31 << u"Delete"_s << u"Tessary"_s << 2 << 0 << u"Process DELETE Error"_s
        << u"An error was experienced when deleting a record from the Tessary file.  Error: File Not Found (2)"_s
        << Exclamation << Ok << Ok << Ok << none;
    // Matching respects case here as well. "PUT" is not "Put", and what is not "Put" gets the
    // delete text.
    QTest::newRow("31 PUT in upper case")
        << 31 << u"PUT"_s << u"Tessary"_s << 2 << 0 << u"Process DELETE Error"_s
        << u"An error was experienced when deleting a record from the Tessary file.  Error: File Not Found (2)"_s
        << Exclamation << Ok << Ok << Ok << none;
    // The default is Cancel, so a deletion needs a deliberate OK; this row scripts that answer.
    QTest::newRow("32 confirm delete")
        << 32 << none << none << 2 << Ok << u"Confirm Delete"_s
        << u"You've selected to delete the highlighted record.  Press OK to confirm deletion of this record."_s
        << Question << (Ok | Cancel) << Cancel << Ok << none;
    // Three buttons with No as the default: without an answer the changes are not saved.
    QTest::newRow("33 save changes") << 33 << none << none << 2 << 0 << u"Update Cancelled"_s
                                     << u"Do you want to save the changes to this record?"_s
                                     << Question << (Yes | No | Cancel) << No << No << none;
    // The action appears twice, once in capitals and once as passed, both without its trailing
    // blank. The result is 0 although the box has just an OK button, and so it is for warnings 35
    // and 36.
    QTest::newRow("34 transaction framing")
        << 34 << u"Save "_s << u"Tessary"_s << 2 << 0 << u"Transaction Framing Error"_s
        << u"Error: (File Not Found (2)) attempting to frame the SAVE transaction on Tessary.  Save transaction cancelled."_s
        << Exclamation << Ok << Ok << 0 << none;
    QTest::newRow("35 record retrieval")
        << 35 << u"Tessary"_s << none << 2 << 0 << u"Record Retrieval Error"_s
        << u"Error: (File Not Found (2)) attempting to access a record from the Tessary file.  Returning to previous window."_s
        << Exclamation << Ok << Ok << 0 << none;
    // Takes no text from the caller; the current error is the single part of the message that
    // varies.
    QTest::newRow("36 view open")
        << 36 << none << none << 2 << 0 << u"View Open Error"_s
        << u"Error: (File Not Found (2)) attempting to open the current VIEW. Filter and Range Limits ignored."_s
        << Exclamation << Ok << Ok << 0 << none;
    QTest::newRow("37 record added")
        << 37 << none << none << 2 << No << u"Record Added"_s
        << u"This record has been added to the file. Do you want to add another record?"_s
        << Question << (Yes | No) << Yes << No << none;
    // The current error is 2 in this row but is left out of the text, unlike in warning 15, which
    // chooses its text by the error.
    QTest::newRow("38 record not updated")
        << 38 << none << none << 2 << 0 << u"Record Was Not Updated"_s
        << u"This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes."_s
        << Exclamation << Ok << Ok << Ok << none;
}

void TestServices::standardWarning()
{
    QFETCH(int, id);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(int, code);
    QFETCH(int, answer);
    QFETCH(QString, halt);

    // STANDARDWARNING reads the current error rather than taking it as an argument, so it must be
    // set before the call.
    rt::setError(code);
    // An answer is scripted only when the row names one; otherwise the script presses the box's
    // default button.
    if (answer != 0)
        script_->answer(answer);
    // A value that no warning returns. It stays if the call halts, because the assignment is then
    // never reached.
    int result = -1;
    const auto halted = untilHalt([&] { result = STANDARDWARNING(id, text1, text2); });

    const auto& shown = script_->shown();
    // A halt is recorded as a second entry after the message, so a halting row must show exactly
    // two.
    QCOMPARE(shown.size(), size_t(halt.isEmpty() ? 1 : 2));
    QCOMPARE(shown[0].kind, Shown::Message);
    const rt::MessageRequest& box = shown[0].message;
    // QTEST fetches the expected column by its name, which is why these columns are missing from
    // the QFETCH lines above.
    QTEST(box.caption, "caption");
    QTEST(box.text, "text");
    QTEST(box.icon, "icon");
    QTEST(box.buttons, "buttons");
    QTEST(box.defaultButton, "defaultButton");

    if (halt.isEmpty()) {
        QVERIFY(!halted);
        QTEST(result, "result");
    } else {
        // The box first, then the halt box with its own text.
        QVERIFY(halted);
        QCOMPARE(shown[1].kind, Shown::Halt);
        QCOMPARE(halted->text, halt);
        // A halt after a warning still ends the program with exit code 0.
        QCOMPARE(halted->exitCode, 0);
    }
}

void TestServices::errorTextFromCurrentError_data()
{
    // For code 90 the store's own text and code replace the general error text; for the others
    // both store columns stay empty.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("storeText");
    QTest::addColumn<QString>("storeCode");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("runtime error") << 5 << QString() << QString() << u"Access Denied (5)"_s;
    QTest::newRow("locked") << 32 << QString() << QString() << u"File Is Already Locked (32)"_s;
    // The text and the code are trimmed separately before they are joined, giving "disk I/O error
    // (10)" with a single blank between them.
    QTest::newRow("store's own text and code, blanks trimmed")
        << 90 << u"disk I/O error   "_s << u"10  "_s << u"disk I/O error (10)"_s;
    // The limit of 150 applies to the joined text. The 200 letters fill it, so the code in
    // brackets is lost.
    QTest::newRow("long store text cut to 150")
        << 90 << QString(200, u'x') << u"14"_s << QString(150, u'x');
    // 149 letters plus " (7)" make 153 characters. The cut at 150 keeps the blank as the last one,
    // and it is then dropped, leaving 149.
    QTest::newRow("cut ending on a blank shows none")
        << 90 << QString(149, u'x') << u"7"_s << QString(149, u'x');
}

void TestServices::errorTextFromCurrentError()
{
    QFETCH(int, code);
    QFETCH(QString, storeText);
    QFETCH(QString, storeCode);
    QFETCH(QString, errorText);

    // Code 90 has to go through setFileError, which also stores the text and code that the message
    // quotes.
    if (code == rt::FileSystemErr)
        rt::setFileError(storeText, storeCode);
    else
        rt::setError(code);
    // Warning 30 serves as the carrier because its message ends with the error text. The second
    // text is left out of the call.
    QCOMPARE(STANDARDWARNING(30, u"Tessary.qdz"_s), Ok);
    QCOMPARE(script_->messages().size(), size_t(1));
    QCOMPARE(script_->messages()[0].text,
             u"File (Tessary.qdz) could not be opened.  Error: "_s + errorText + u'.');
}

// One warning, two outcomes: Yes returns to the caller, who may then rebuild the key, while No
// halts.
void TestServices::invalidKeyAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("ends");

    QTest::newRow("Yes returns 2") << Yes << false;
    QTest::newRow("No ends the program") << No << true;
}

void TestServices::invalidKeyAnswer()
{
    QFETCH(int, answer);
    QFETCH(bool, ends);

    rt::setError(rt::BadKeyErr);
    script_->answer(answer);
    // Compared only in the row that returns; after a halt it still holds -1.
    int result = -1;
    const auto halted = untilHalt([&] { result = STANDARDWARNING(2, u"Tessary.qdz"_s); });

    QCOMPARE(bool(halted), ends);
    if (ends) {
        QCOMPARE(halted->text, u"Invalid Key!"_s);
        QCOMPARE(halted->exitCode, 0);
        // The question and then the halt. The row that returns must show the question alone.
        QCOMPARE(script_->shown().size(), size_t(2));
        QCOMPARE(script_->shown()[1].kind, Shown::Halt);
    } else {
        QCOMPARE(result, Yes);
        QCOMPARE(script_->shown().size(), size_t(1));
    }
}

void TestServices::unknownWarningShowsNothing_data()
{
    QTest::addColumn<int>("id");
    // The ids in use run from 1 to 38, so 0 and 39 are the nearest unknown ones; -1 covers
    // negative numbers.
    QTest::newRow("0") << 0;
    QTest::newRow("39") << 39;
    QTest::newRow("-1") << -1;
}

void TestServices::unknownWarningShowsNothing()
{
    QFETCH(int, id);
    // An error is pending, so the test shows that an unknown id stays silent and returns 0 even
    // then.
    rt::setError(rt::FileNotFoundErr);
    QCOMPARE(STANDARDWARNING(id, u"Tessary.qdz"_s, u"x"_s), 0);
    QVERIFY(script_->shown().empty());
}

// ---------------------------------------------------------------------------
// File open check

void TestServices::dropTitleKey(const QString& name)
{
    // Drops the index behind the title key directly in the database, leaving the records
    // untouched. The file then looks like one with a damaged key, which CHECKOPEN offers to
    // rebuild.
    QVERIFY(execSql(path(name), "DROP INDEX key_titlekeykey"));
}

// Puts the place on disk into the wanted state before CHECKOPEN sees it. Some setups need a step
// more in the test itself, where the file object, its layout or the script is at hand. A failed
// check here only ends prepare(), so callers test for failure before going on.
void TestServices::prepare(Setup setup, const QString& name)
{
    const QString full = path(name);
    // The buffer and the file object belong to the lambda and are gone when it returns, so the
    // tests start from what is on disk. The new collection holds one record, its header.
    auto collection = [&] {
        Record buffer;
        rt::KeyedFile file(collectionLayout(), buffer);
        file.setName(full);
        QVERIFY(createCollection(file));
    };
    switch (setup) {
    case Setup::Collection:
    case Setup::AlreadyOpen:
        collection();
        break;
    case Setup::LockedByWriter:
        collection();
        // Kept in a member, because the file must stay open after prepare() returns, while
        // CHECKOPEN runs.
        holder_ = std::make_unique<rt::KeyedFile>(collectionLayout(), holderBuffer_);
        holder_->setName(full);
        // Denies writing to others but not reading. That is why one row can still open the file in
        // mode 0x40, while another, which asks for the default mode, finds it locked.
        QVERIFY(holder_->open(rt::ReadWrite | rt::DenyWrite));
        break;
    // Nothing to make for these three. The missing folder comes from the row's name,
    // "gone/Tessary.qdz", and the refusal from a changed layout in the test.
    case Setup::Missing:
    case Setup::MissingFolder:
    case Setup::StoreRefusesNew:
        break;
    case Setup::ParentIsFile:
        // The row's name is "plain/Tessary.qdz", so this file must be called "plain" to stand
        // where the folder should be.
        writeFile(path(u"plain"_s), "not a folder\n");
        break;
    case Setup::ReadOnlyFolder:
        QVERIFY(QDir(dir_->path()).mkdir(u"ro"_s));
        // Readable and searchable by all, so that an ordinary user sees no file there.
        QVERIFY(QFile::setPermissions(dir_->path(), QFile::permissions(dir_->path()) |
                                                        QFile::ExeGroup | QFile::ExeOther));
        // Nobody gets the right to write. The rights for others matter when the test acts as
        // "nobody", who does not own the folder.
        QVERIFY(QFile::setPermissions(path(u"ro"_s), QFile::ReadOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther));
        break;
    case Setup::FolderInPlace:
        // Made under the file's own name, so something exists there but can't be opened as a file.
        QVERIFY(QDir(dir_->path()).mkdir(name));
        break;
    case Setup::KeyDropped:
    case Setup::KeyDroppedLocked:
        collection();
        // The collection must be complete before this step, since it removes an index that
        // creation has just made.
        dropTitleKey(name);
        break;
    case Setup::TextFile:
        writeFile(full, "Title,Category\r\n\"Night Patrol #1\",\"Action\"\r\n");
        break;
    case Setup::RandomBytes: {
        QByteArray bytes(8192, '\0');
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator gen(1234);
        for (char& b : bytes)
            b = char(gen.bounded(256));
        writeFile(full, bytes);
        break;
    }
    case Setup::EmptyFile:
        writeFile(full, {});
        break;
    case Setup::ForeignDatabase:
        // A sound SQLite database with one table and one row. Being readable by SQLite is not
        // enough to pass for a collection.
        QVERIFY(execSql(full, "CREATE TABLE records (pos INTEGER PRIMARY KEY, name TEXT);"
                              "INSERT INTO records (name) VALUES ('other program');"));
        break;
    }
}

void TestServices::checkOpenReturnsOpen_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("create"); // -1: left out
    QTest::addColumn<int>("mode");   // -1: left out
    QTest::addColumn<int>("answer"); // 0: the box's default
    QTest::addColumn<QStringList>("captions");
    // The mode the file must be in afterwards, which differs from the mode asked for when that was
    // left out or the file was already open.
    QTest::addColumn<int>("openMode");
    QTest::addColumn<qint64>("records");

    const QStringList nothing;
    const QStringList invalidKey{u"Invalid Key"_s};
    // With the mode left out the file opens in mode 34, which is 0x22. The one record is the
    // header made by prepare().
    QTest::newRow("opened in mode 34")
        << Setup::Collection << -1 << -1 << 0 << nothing << 34 << qint64(1);
    // Permission to create must not lead to a new file over an old one: the record count stays 1
    // instead of dropping to 0.
    QTest::newRow("existing file is kept when creation is allowed")
        << Setup::Collection << 1 << -1 << 0 << nothing << 34 << qint64(1);
    QTest::newRow("mode given") << Setup::Collection << -1 << 0x40 << 0 << nothing << 0x40
                                << qint64(1);
    // The test opens the file with ReadOnly | DenyNone, which is 0x40. A second open in mode 34
    // would show in the mode column.
    QTest::newRow("already open stays as it was")
        << Setup::AlreadyOpen << 1 << -1 << 0 << nothing << 0x40 << qint64(1);
    QTest::newRow("locked by a writer, opened to read")
        << Setup::LockedByWriter << -1 << 0x40 << 0 << nothing << 0x40 << qint64(1);
    // A file made by CHECKOPEN has no records. The header comes from createCollection, not from
    // opening.
    QTest::newRow("missing, created empty in mode 34")
        << Setup::Missing << 1 << -1 << 0 << nothing << 34 << qint64(0);
    QTest::newRow("missing, created in the mode given")
        << Setup::Missing << 1 << 0x12 << 0 << nothing << 0x12 << qint64(0);
    // After the rebuild the record is still there, so the key was repaired from the data and the
    // file was not made anew.
    QTest::newRow("key rebuilt on Yes")
        << Setup::KeyDropped << -1 << -1 << Yes << invalidKey << 34 << qint64(1);
    // The mode asked for must survive the detour through the rebuild, not fall back to 34.
    QTest::newRow("key rebuilt, reopened in the mode given")
        << Setup::KeyDropped << 1 << 0x40 << Yes << invalidKey << 0x40 << qint64(1);
}

void TestServices::checkOpenReturnsOpen()
{
    QFETCH(Setup, setup);
    QFETCH(int, create);
    QFETCH(int, mode);
    QFETCH(int, answer);
    QFETCH(QStringList, captions);

    const QString name = path(u"Tessary.qdz"_s);
    prepare(setup, u"Tessary.qdz"_s);
    // A check that failed in prepare() did not stop this function, and going on would just add
    // misleading failures.
    if (QTest::currentTestFailed())
        return;
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(name);
    // Done here and not in prepare(), because it must be the very object that is later passed to
    // CHECKOPEN.
    if (setup == Setup::AlreadyOpen) {
        QVERIFY(file.open(rt::ReadOnly | rt::DenyNone));
    }
    if (answer != 0)
        script_->answer(answer);

    // A negative column value becomes an empty optional, which is how the call sees an argument
    // that was left out.
    const auto halted = untilHalt([&] { CHECKOPEN(file, given(create), given(mode)); });

    // The halt's text goes into the failure message, but an empty optional must not be read, hence
    // the second test of halted.
    QVERIFY2(!halted, qPrintable(halted ? halted->text : QString()));
    QStringList shown;
    for (const auto& box : script_->messages())
        shown << box.caption;
    // Compares number and order as well: an empty list means that CHECKOPEN worked without showing
    // a box.
    QCOMPARE(shown, captions);
    QVERIFY(file.isOpen());
    QTEST(int(file.openMode()), "openMode");
    QTEST(file.records(), "records");

    // What CHECKOPEN leaves behind is a sound file that opens without help.
    QVERIFY(file.close());
    // The other opener has to let go first, or the plain open below could be refused because of
    // its lock. In other rows this does nothing.
    holder_.reset();
    QVERIFY(file.open());
}

void TestServices::checkOpenEndsProgram_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("name"); // relative to the temporary folder
    QTest::addColumn<int>("create");   // -1: left out
    QTest::addColumn<int>("mode");     // -1: left out
    QTest::addColumn<int>("answer");   // 0: the box's default
    QTest::addColumn<QStringList>("captions");
    // The full path is known only once the temporary folder exists, so the test puts it in place
    // of the marker.
    QTest::addColumn<QStringList>("texts"); // <name> stands for the file's name
    QTest::addColumn<QString>("halt");

    const QString file = u"Tessary.qdz"_s;
    const QString accessError = u"File Access Error"_s;
    const QString creationError = u"File Creation Error"_s;
    // Builds the text of the box for a file that exists or might exist but can't be opened; its
    // partner below is for a failed or forbidden creation.
    auto notOpened = [](const QString& error) {
        return u"File (<name>) could not be opened.  Error: "_s + error + u'.';
    };
    auto notCreated = [](const QString& error) {
        return u"Error: ("_s + error + u") creating <name>.  Press OK to end this application."_s;
    };
    const QString invalidKey = u"<name> key file is invalid.  Do you want to rebuild the key?"_s;
    // Error 47 is shared by the four rows whose file is not a collection: text, random bytes, an
    // empty file and another program's database.
    const QString invalidFile =
        u"Error: (Invalid Record Declaration (47)) accessing <name>.  Press OK to end this application."_s;

    // With creation left out, a missing file counts as an access error and halts with "Disk
    // Error". Passing 0 in the next row gives a creation error instead.
    QTest::newRow("missing, creation left out")
        << Setup::Missing << file << -1 << -1 << 0 << QStringList{accessError}
        << QStringList{notOpened(u"File Not Found (2)"_s)} << u"Disk Error"_s;
    QTest::newRow("missing, creation 0")
        << Setup::Missing << file << 0 << -1 << 0 << QStringList{creationError}
        << QStringList{notCreated(u"File Not Found (2)"_s)} << u"File Creation Error!"_s;
    // Just the value 1 allows creation; 2 is treated like 0, and the box still quotes the first
    // error, File Not Found.
    QTest::newRow("missing, creation 2")
        << Setup::Missing << file << 2 << -1 << 0 << QStringList{creationError}
        << QStringList{notCreated(u"File Not Found (2)"_s)} << u"File Creation Error!"_s;
    // Creation is allowed but not tried. A missing folder gives error 3 rather than 2, and
    // CHECKOPEN reports it as an access error.
    QTest::newRow("missing folder")
        << Setup::MissingFolder << u"gone/Tessary.qdz"_s << 1 << -1 << 0 << QStringList{accessError}
        << QStringList{notOpened(u"Path Not Found (3)"_s)} << u"Disk Error"_s;
    // Here creation is tried and fails. The box quotes the error of that attempt, Path Not Found,
    // not the one that led to it.
    QTest::newRow("creation fails: folder is a file")
        << Setup::ParentIsFile << u"plain/Tessary.qdz"_s << 1 << -1 << 0
        << QStringList{creationError} << QStringList{notCreated(u"Path Not Found (3)"_s)}
        << u"File Creation Error!"_s;
    QTest::newRow("creation fails: read-only folder")
        << Setup::ReadOnlyFolder << u"ro/Tessary.qdz"_s << 1 << -1 << 0
        << QStringList{creationError} << QStringList{notCreated(u"Access Denied (5)"_s)}
        << u"File Creation Error!"_s;
    // Creation succeeds but the open that follows is refused, so the box is the one for opening a
    // created file, with the same caption and halt text as a failed creation.
    QTest::newRow("created file does not open")
        << Setup::StoreRefusesNew << file << 1 << -1 << 0 << QStringList{creationError}
        << QStringList{u"Error: (Invalid Record Declaration (47)) opening created file:<name>.  Press OK to end this application."_s}
        << u"File Creation Error!"_s;
    // Something does exist at the name, so CHECKOPEN reports that access was denied and does not
    // try to create.
    QTest::newRow("folder in the file's place")
        << Setup::FolderInPlace << file << 1 << -1 << 0 << QStringList{accessError}
        << QStringList{notOpened(u"Access Denied (5)"_s)} << u"Disk Error"_s;
    // The row leaves the mode out, and the default asks for more than the holder allows. The same
    // setup opens well in mode 0x40 in the other table.
    QTest::newRow("locked by a writer")
        << Setup::LockedByWriter << file << 1 << -1 << 0 << QStringList{accessError}
        << QStringList{notOpened(u"File Is Already Locked (32)"_s)} << u"Disk Error"_s;
    QTest::newRow("key must be rebuilt, answered No")
        << Setup::KeyDropped << file << 1 << -1 << No << QStringList{u"Invalid Key"_s}
        << QStringList{invalidKey} << u"Invalid Key!"_s;
    // The user agrees, but the rebuild finds the file locked. The question and the error box both
    // appear, in that order, before the halt.
    QTest::newRow("key rebuild fails")
        << Setup::KeyDroppedLocked << file << 1 << -1 << Yes
        << QStringList{u"Invalid Key"_s, u"Key Rebuild Error"_s}
        << QStringList{invalidKey,
                       u"Error: (File Is Already Locked (32)) repairing key for <name>.  Press OK to end this application."_s}
        << u"Error Rebuilding Key!"_s;
    QTest::newRow("text file") << Setup::TextFile << file << 1 << -1 << 0
                               << QStringList{u"Invalid File"_s} << QStringList{invalidFile}
                               << u"Invalid File!"_s;
    QTest::newRow("random bytes") << Setup::RandomBytes << file << 1 << -1 << 0
                                  << QStringList{u"Invalid File"_s} << QStringList{invalidFile}
                                  << u"Invalid File!"_s;
    QTest::newRow("empty file") << Setup::EmptyFile << file << 1 << -1 << 0
                                << QStringList{u"Invalid File"_s} << QStringList{invalidFile}
                                << u"Invalid File!"_s;
    QTest::newRow("another program's database")
        << Setup::ForeignDatabase << file << 1 << -1 << 0 << QStringList{u"Invalid File"_s}
        << QStringList{invalidFile} << u"Invalid File!"_s;
}

void TestServices::checkOpenEndsProgram()
{
    QFETCH(Setup, setup);
    QFETCH(QString, name);
    QFETCH(int, create);
    QFETCH(int, mode);
    QFETCH(int, answer);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, texts);
    QFETCH(QString, halt);

    prepare(setup, name);
    if (QTest::currentTestFailed())
        return;
    // Filled for a single setup and empty otherwise, so the other rows keep the user they started
    // with.
    std::optional<OrdinaryUser> ordinary;
    // The folder has no write permission, so it looks writable only to a process that ignores
    // permissions, such as one run by root.
    if (setup == Setup::ReadOnlyFolder && QFileInfo(path(u"ro"_s)).isWritable()) {
        ordinary.emplace();
        QVERIFY(ordinary->changed());
    }
    const QString full = path(name);
    // The state before the call, for comparison at the end.
    const bool existed = QFileInfo::exists(full);
    const QByteArray before = contents(full);

    // A layout the store writes but will not read back.
    rt::FileLayout refused = collectionLayout();
    // Only the copy is changed; the other rows use the normal layout.
    refused.version = 0;
    Record buffer;
    rt::KeyedFile file(setup == Setup::StoreRefusesNew ? refused : collectionLayout(), buffer);
    file.setName(full);
    if (answer != 0)
        script_->answer(answer);
    if (setup == Setup::KeyDroppedLocked) {
        // The script calls this as a box is shown, so the lock arrives after the key was found
        // invalid but before the rebuild starts. Taken any earlier, it would make the first open
        // fail and the question would never appear.
        script_->onShown = [&](const Shown& shown) {
            if (shown.kind == Shown::Message && shown.message.caption == u"Invalid Key"_s) {
                // Read-only access is enough for flock. A lock belongs to the opened descriptor,
                // so this one conflicts with the store's even inside the same process, just as
                // another program's would.
                lockFd_ = ::open(QFile::encodeName(full).constData(), O_RDONLY | O_CLOEXEC);
                QVERIFY(lockFd_ >= 0);
                // Without LOCK_NB a lock held elsewhere would make the test hang instead of fail.
                QCOMPARE(::flock(lockFd_, LOCK_EX | LOCK_NB), 0);
            }
        };
    }

    const auto halted = untilHalt([&] { CHECKOPEN(file, given(create), given(mode)); });
    // Back to the first user before the checks and cleanup, which need to read and remove files
    // that "nobody" may not.
    ordinary.reset();

    QStringList shownCaptions, shownTexts;
    for (const auto& box : script_->messages()) {
        shownCaptions << box.caption;
        shownTexts << box.text;
        // The rebuild question is the one box here with a choice; the error boxes offer just OK,
        // as the program ends whatever is pressed.
        QCOMPARE(box.buttons, box.caption == u"Invalid Key"_s ? (Yes | No) : Ok);
    }
    // Done on the fetched copy, so the table keeps its marker for other rows.
    for (QString& text : texts)
        text.replace(u"<name>"_s, full);
    QCOMPARE(shownCaptions, captions);
    QCOMPARE(shownTexts, texts);
    QVERIFY(halted);
    QCOMPARE(halted->text, halt);
    QCOMPARE(halted->exitCode, 0);
    // The halt must be the last thing recorded: no box may follow it.
    QCOMPARE(script_->shown().back().kind, Shown::Halt);
    QVERIFY(!file.isOpen());

    // Whatever was at the name is left as it was; nothing half made is left behind.
    if (setup == Setup::StoreRefusesNew)
        return;
    // Existence is compared apart from the bytes, because contents() gives empty bytes for a
    // missing file, an empty one and a folder alike. The setup that returns above does write a new
    // file, so it has nothing to match.
    QCOMPARE(QFileInfo::exists(full), existed);
    QCOMPARE(contents(full), before);
}

// ---------------------------------------------------------------------------
// Error reports

void TestServices::checkError_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text"); // empty: nothing shown

    // The caption is given but must not appear, as no error means no box.
    QTest::newRow("no error") << 0 << u"Can't Add Category"_s << QString();
    // The error text is set in by ten blanks, and unlike in the standard warnings the code is not
    // added.
    QTest::newRow("access denied") << 5 << u"Can't Add Category"_s << u"          Access Denied"_s;
    QTest::newRow("file not found")
        << 2 << u"Can't Add Saved Record"_s << u"          File Not Found"_s;
    // What happened follows the error's text.
    QTest::newRow("store error") << 90 << u"Can't Save"_s
                                 << u"          File System Error: disk I/O error"_s;
}

void TestServices::checkError()
{
    QFETCH(int, code);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    if (code == rt::FileSystemErr)
        rt::setFileError(u"disk I/O error"_s, u"10"_s);
    else
        rt::setError(code);
    // The form with a caption, for errors after an operation. The form without one, tested in
    // converterCheck, has another layout and returns the code.
    CHECKERROR(caption);

    if (text.isEmpty()) {
        QVERIFY(script_->shown().empty());
    } else {
        QCOMPARE(script_->shown().size(), size_t(1));
        // Taken as a copy, so it stays valid whatever messages() returns. The size check above
        // keeps at(0) within range.
        const rt::MessageRequest box = script_->messages().at(0);
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, Exclamation);
        QCOMPARE(box.buttons, Ok);
        QCOMPARE(box.defaultButton, Ok);
    }
    // The caller goes on with the state the failed operation left.
    QCOMPARE(rt::errorCode(), code);
}

// The form without arguments puts "Error: " before the text and shows a box with no caption and no
// icon.
void TestServices::converterCheck_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text"); // empty: nothing shown

    QTest::newRow("no error") << 0 << QString();
    QTest::newRow("file not found") << 2 << u"Error: File Not Found"_s;
    QTest::newRow("locked") << 32 << u"Error: File Is Already Locked"_s;
}

void TestServices::converterCheck()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    rt::setError(code);
    // The code comes back even when it is 0, so a caller can use the result directly as a
    // condition.
    QCOMPARE(CHECKERROR(), code);

    if (text.isEmpty()) {
        QVERIFY(script_->shown().empty());
    } else {
        QCOMPARE(script_->shown().size(), size_t(1));
        const rt::MessageRequest box = script_->messages().at(0);
        QCOMPARE(box.caption, QString());
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, rt::Icon::None);
        QCOMPARE(box.buttons, Ok);
    }
}

// No window is opened, because the script answers the boxes; an application object without a
// display is enough.
QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"
