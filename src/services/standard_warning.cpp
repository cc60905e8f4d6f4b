// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/standard_warning.h"

#include "runtime/current_error.h"
#include "runtime/interaction.h"
#include "runtime/text.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Shows a numbered message and carries out what follows from the answer. STANDARDWARNING gathers
// the trimmed texts and the current error into Parts, finds the row with the given id in the
// warnings table, and lets the row's functions build the message and, in some rows, the caption.
// The row's After value then decides whether the button or 0 is returned or the program is ended.
// Wording, buttons and outcome are thus changed in the table, not in the function.
constexpr int errorTextWidth = 150;

// What a message is built from: the texts put in and the current error, all
// without trailing blanks.
struct Parts
{
    // Often the name of a file or field, but rows 29 and 31 compare it with a fixed word to choose
    // their wording.
    QString text1;
    QString text2;
    QString error; // ERRORTEXT
    // Read by row 15 alone, to tell a changed record from other failures; the other rows show the
    // code as part of `error`.
    int code = 0;  // CURRENTERRORCODE
};

using Build = QString (*)(const Parts&);

// Applied after the box has closed, so the user has seen the message even when the program is
// ended.
enum class After
{
    Button,   // return the button pressed
    Halt,     // end the program
    HaltOnNo, // end the program when answered No, else return the button
    Nothing,  // return 0
};

// The table fills rows by position, so the order of these fields must match it. The last three
// have defaults, which lets a row that just returns the button stop after defaultButton.
struct Warning
{
    int id;
    // Null in the rows that set captionFor, so it must not be read before that field has been
    // tested.
    const char16_t* caption;
    // A plain function pointer: the lambdas in the table cannot capture and get everything they
    // show through Parts.
    Build text;
    rt::Icon icon;
    // Button values joined with '|'. In each row defaultButton is one of them.
    int buttons;
    int defaultButton;
    After after = After::Button;
    // Passed to rt::halt. A row whose After is Halt or HaltOnNo has to set it; the others leave it
    // null.
    const char16_t* haltText = nullptr;
    Build captionFor = nullptr; // replaces caption when the caption depends on the texts
};

constexpr auto Exclamation = rt::Icon::Exclamation;
constexpr auto Question = rt::Icon::Question;
constexpr int Ok = rt::ButtonOk;
constexpr int Yes = rt::ButtonYes;
constexpr int No = rt::ButtonNo;
constexpr int Retry = rt::ButtonRetry;
constexpr int Cancel = rt::ButtonCancel;

// The match is exact, letter case included. Trailing blanks do not matter, as they were removed
// when Parts was built.
bool isDown(const Parts& p)
{
    return p.text1 == u"Down";
}
// Whatever is not exactly "Put" gets the delete wording and caption in row 31.
bool isPut(const Parts& p)
{
    return p.text1 == u"Put";
}

// clang-format off
const Warning warnings[] = {
    {1, u"Invalid File",
     [](const Parts& p) { return u"Error: ("_s + p.error + u") accessing "_s + p.text1 + u".  Press OK to end this application."_s; },
     Exclamation, Ok, Ok, After::Halt, u"Invalid File!"},
    {2, u"Invalid Key",
     [](const Parts& p) { return p.text1 + u" key file is invalid.  Do you want to rebuild the key?"_s; },
     Question, Yes | No, Yes, After::HaltOnNo, u"Invalid Key!"},
    {3, u"Key Rebuild Error",
     [](const Parts& p) { return u"Error: ("_s + p.error + u") repairing key for "_s + p.text1 + u".  Press OK to end this application."_s; },
     Exclamation, Ok, Ok, After::Halt, u"Error Rebuilding Key!"},
    {4, u"File Creation Error",
     [](const Parts& p) { return u"Error: ("_s + p.error + u") creating "_s + p.text1 + u".  Press OK to end this application."_s; },
     Exclamation, Ok, Ok, After::Halt, u"File Creation Error!"},
    {5, u"File Creation Error",
     [](const Parts& p) { return u"Error: ("_s + p.error + u") opening created file:"_s + p.text1 + u".  Press OK to end this application."_s; },
     Exclamation, Ok, Ok, After::Halt, u"File Creation Error!"},
    {6, u"Procedure not defined",
     [](const Parts& p) { return u"The Procedure "_s + p.text1 + u" has not been defined."_s; },
     Exclamation, Ok, Ok},
    {7, u"",
     [](const Parts& p) { return u"Unable to read keyed record.  Error: "_s + p.error + u".  Insert Aborted"_s; },
     Exclamation, Ok, Ok},
    {8, u"Range Error",
     [](const Parts& p) { return u"The value of "_s + p.text1 + u" must be lower than "_s + p.text2 + u"."_s; },
     Exclamation, Ok, Ok},
    {9, u"Range Error",
     [](const Parts& p) { return u"The value of "_s + p.text1 + u" must be higher than "_s + p.text2 + u"."_s; },
     Exclamation, Ok, Ok},
    {10, u"Range Error",
     [](const Parts& p) { return u"The value of "_s + p.text1 + u" must be between "_s + p.text2 + u"."_s; },
     Exclamation, Ok, Ok},
    {11, u"Field Contents Error",
     [](const Parts& p) { return u"The value for "_s + p.text1 + u" must be found in the "_s + p.text2 + u" file."_s; },
     Exclamation, Ok, Ok},
    {12, u"Referential Integrity Update Error",
     [](const Parts& p) { return u"This record is referenced from the file "_s + p.text1 + u".  Linking field(s) have been restricted from change and have been reset to original values."_s; },
     Exclamation, Ok, Ok},
    {13, u"Referential Integrity Delete Error",
     [](const Parts& p) { return u"This record is referenced from the file "_s + p.text1 + u".  This record cannot be deleted while these references exist."_s; },
     Exclamation, Ok, Ok},
    {14, u"Record Insert Error",
     [](const Parts& p) { return u"An error was experienced during the update of record.  Error: "_s + p.error + u"."_s; },
     Exclamation, Ok, Ok},
    {15, u"Update Operation Error",
     [](const Parts& p) {
         // The warning can be raised with no error set. It then reads the same as for
         // RecordChangedErr, and neither the error text nor text1 is shown.
         if (p.code == rt::NoError || p.code == rt::RecordChangedErr)
             return u"This record was changed by another station."_s;
         // Here text1 gives the probable cause instead of naming a file.
         return u"An error ("_s + p.error + u") was experienced when attempting to update a record from the file.  Probable Cause: "_s + p.text1 + u"."_s;
     },
     Exclamation, Ok, Ok},
    {16, u"Record Update Error",
     [](const Parts&) { return u"An error was experienced changing this record.  Do you want to try to save again?"_s; },
     Exclamation, Yes | No | Cancel, Cancel},
    {17, u"Delete Operation Error",
     [](const Parts& p) { return u"An error ("_s + p.error + u") was experienced when attempting to delete a record from the file "_s + p.text1 + u"."_s; },
     Exclamation, Ok, Ok},
    {18, u"Record Update Error",
     [](const Parts&) { return u"An error was experienced deleting this record.  Do you want to try to save again?"_s; },
     Exclamation, Yes | No | Cancel, Cancel},
    {19, u"Invalid Request",
     [](const Parts&) { return u"This procedure was called to insert a record, however inserts are not allowed for this procedure.  Press OK to return to the calling procedure"_s; },
     Exclamation, Ok, Ok},
    {20, u"Invalid Request",
     [](const Parts&) { return u"This procedure was called to change a record, however changes are not allowed for this procedure.  Press OK to return to the calling procedure"_s; },
     Exclamation, Ok, Ok},
    {21, u"Invalid Request",
     [](const Parts&) { return u"This procedure was called to delete a record, however deletions are not allowed for this procedure.  Press OK to return to the calling procedure"_s; },
     Exclamation, Ok, Ok},
    {22, u"File Creation Not Allowed",
     [](const Parts& p) { return u"The File "_s + p.text1 + u"was not found, and creation of the file is not allowed.  Press OK to end this application."_s; },
     Exclamation, Ok, Ok, After::Halt, u"File Creation Error!"},
    {23, u"Update Cancelled",
     [](const Parts&) { return u"Are you sure you want to cancel?"_s; },
     Question, Yes | No, No},
    {24, u"Duplicate Key Error",
     [](const Parts& p) { return u"Adding this record creates a duplicate entry for the key:"_s + p.text1; },
     Exclamation, Ok, Ok},
    {25, u"Auto Increment Error",
     [](const Parts& p) { return u"Attempts to automatically number this record have failed.  Error: "_s + p.error + u"."_s; },
     Exclamation, Retry | Cancel, Cancel},
    {26, u"File Load Error",
     [](const Parts& p) { return p.text1 + u" File Load Error.  Error: "_s + p.error + u"."_s; },
     Exclamation, Ok, Ok},
    {27, u"Cancel Request",
     [](const Parts& p) { return u"Are you certain you want to stop loading "_s + p.text1 + u"?"_s; },
     Question, Ok | Cancel, Cancel},
    {28, u"File Load Error",
     [](const Parts& p) { return p.text1 + u" File Load Error.  The file you've requested contains no text."_s; },
     Exclamation, Ok, Ok},
    {29, nullptr,
     [](const Parts& p) {
         // The text and the caption both go by isDown, so they agree on the direction. Any word
         // but "Down" means the beginning was reached.
         return isDown(p) ? u"The end of the viewed file was encountered.  Do you want to start again from the beginning?"_s
                          : u"The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?"_s;
     },
     Question, Yes | No, Yes, After::Button, nullptr,
     [](const Parts& p) { return isDown(p) ? u"End of File Error"_s : u"Beginning of File Error"_s; }},
    {30, u"File Access Error",
     [](const Parts& p) { return u"File ("_s + p.text1 + u") could not be opened.  Error: "_s + p.error + u"."_s; },
     Exclamation, Ok, Ok},
    {31, nullptr,
     [](const Parts& p) {
         // text1 only selects the wording in this row; the file name comes in text2.
         return isPut(p) ? u"An error was experienced when making changes to the "_s + p.text2 + u" file.  Error: "_s + p.error
                         : u"An error was experienced when deleting a record from the "_s + p.text2 + u" file.  Error: "_s + p.error;
     },
     Exclamation, Ok, Ok, After::Button, nullptr,
     [](const Parts& p) { return isPut(p) ? u"Process PUT Error"_s : u"Process DELETE Error"_s; }},
    {32, u"Confirm Delete",
     [](const Parts&) { return u"You've selected to delete the highlighted record.  Press OK to confirm deletion of this record."_s; },
     Question, Ok | Cancel, Cancel},
    {33, u"Update Cancelled",
     [](const Parts&) { return u"Do you want to save the changes to this record?"_s; },
     Question, Yes | No | Cancel, No},
    {34, u"Transaction Framing Error",
     [](const Parts& p) { return u"Error: ("_s + p.error + u") attempting to frame the "_s + p.text1.toUpper() + u" transaction on "_s + p.text2 + u".  "_s + p.text1 + u" transaction cancelled."_s; },
     Exclamation, Ok, Ok, After::Nothing},
    {35, u"Record Retrieval Error",
     [](const Parts& p) { return u"Error: ("_s + p.error + u") attempting to access a record from the "_s + p.text1 + u" file.  Returning to previous window."_s; },
     Exclamation, Ok, Ok, After::Nothing},
    {36, u"View Open Error",
     [](const Parts& p) { return u"Error: ("_s + p.error + u") attempting to open the current VIEW. Filter and Range Limits ignored."_s; },
     Exclamation, Ok, Ok, After::Nothing},
    {37, u"Record Added",
     [](const Parts&) { return u"This record has been added to the file. Do you want to add another record?"_s; },
     Question, Yes | No, Yes},
    {38, u"Record Was Not Updated",
     [](const Parts&) { return u"This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes."_s; },
     Exclamation, Ok, Ok},
};
// clang-format on

// ERRORTEXT: the store's own text and code for a file system error, the
// runtime's text and number for any other.
QString currentErrorText()
{
    // Both branches trim before adding the code, so no padding stands in front of the bracket: a
    // runtime text "Denied   " with number n becomes "Denied (n)". The width limit applies to text
    // and code together.
    const int code = rt::errorCode();
    QString text;
    if (code == rt::FileSystemErr)
        text = rt::trimRight(rt::fileErrorText()) + u" ("_s + rt::trimRight(rt::fileErrorCode()) +
               u')';
    else
        text = rt::trimRight(rt::errorText()) + u" ("_s + QString::number(code) + u')';
    // The cut may leave a blank at the end, which no message shows.
    return rt::trimRight(rt::cutToWidth(text, errorTextWidth));
}

} // namespace

int STANDARDWARNING(int WARNINGID, const QString& WARNINGTEXT1, const QString& WARNINGTEXT2)
{
    // The texts and the error are fixed before the box opens, so message, caption and choice of
    // wording rest on the same state even if the current error changes meanwhile.
    const Parts parts{rt::trimRight(WARNINGTEXT1), rt::trimRight(WARNINGTEXT2), currentErrorText(),
                      rt::errorCode()};

    // Rows are found by id, not by position, so they may stand in any order. If two had the same
    // id, the first would be used.
    const auto row = std::find_if(std::begin(warnings), std::end(warnings),
                                  [&](const Warning& w) { return w.id == WARNINGID; });
    // An unknown id shows no box and returns 0, which a caller cannot tell from a row marked
    // After::Nothing.
    if (row == std::end(warnings))
        return 0;

    // captionFor goes first because the rows that have it leave `caption` null.
    const QString caption =
        row->captionFor ? row->captionFor(parts) : QString::fromUtf16(row->caption);
    const int button =
        rt::message(row->text(parts), caption, row->icon, row->buttons, row->defaultButton);

    switch (row->after) {
    // CHECKOPEN depends on this for warning 30: the row itself does not end the program, but the
    // caller halts when the result is not 0.
    case After::Button:
        return button;
    // The button is not looked at, since OK is the only one these rows offer.
    case After::Halt:
        // This case has no return of its own and relies on rt::halt not coming back; otherwise
        // control would run on into the next case.
        rt::halt(QString::fromUtf16(row->haltText), 0);
    case After::HaltOnNo:
        // Row 2 is the one that uses this. Its Yes is returned, and CHECKOPEN goes on to rebuild
        // the key without testing the answer, because No never gets back to it.
        if (button == rt::ButtonNo)
            rt::halt(QString::fromUtf16(row->haltText), 0);
        return button;
    // Used by rows 34 to 36, which offer OK alone, so the dropped button carries no choice.
    case After::Nothing:
        return 0;
    }
    return 0;
}
