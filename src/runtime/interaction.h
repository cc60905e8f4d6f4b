// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

namespace rt {

enum class Icon
{
    None,
    Exclamation,
    Question,
    Stop,
    Information
};

// The runtime's button numbering; a message's buttons are an OR of these.
enum Button : int
{
    ButtonOk = 1,
    ButtonYes = 2,
    ButtonNo = 4,
    ButtonAbort = 8,
    ButtonRetry = 16,
    ButtonIgnore = 32,
    ButtonCancel = 64,
    ButtonHelp = 128,
    ButtonSave = 256,
    ButtonDiscard = 512,
};

enum class Beep
{
    Default,
    Exclamation,
    Question,
    Hand,
    Asterisk
};

struct MessageRequest
{
    QString text; // "|" stands for a line break
    QString caption;
    Icon icon = Icon::None;
    int buttons = ButtonOk;
    int defaultButton = ButtonOk;
    // Words of the program's own in place of a button's usual ones.
    std::vector<std::pair<int, QString>> buttonTexts = {};
};

enum class FileDialogMode
{
    Open,
    Save
};

struct FileDialogRequest
{
    QString title;
    QString fileName; // in: the suggestion; out: the full path chosen
    QString filter;   // pairs of description and pattern, separated by "|"
    FileDialogMode mode = FileDialogMode::Open;
};

enum class HelpPlace
{
    Contents,
    Search
};

// Raised by a scripted halt so that a test observes it; production halts exit.
struct Halted
{
    QString text;
    int exitCode = 0;
};

// Everything the program shows to or asks of the user outside its own
// windows goes through here, so that tests can script the answers.
class Interaction
{
public:
    virtual ~Interaction() = default;

    // Returns the button pressed, always one of request.buttons.
    virtual int message(const MessageRequest& request) = 0;
    // Shows text in a box captioned "Halt", then ends the program. Never returns.
    [[noreturn]] virtual void halt(const QString& text, int exitCode) = 0;
    // True when a file was chosen; request.fileName then holds its full path.
    virtual bool fileDialog(FileDialogRequest& request) = 0;
    virtual void beep(Beep kind) = 0;
    // False when no program could be started for the address.
    virtual bool openUrl(const QUrl& url) = 0;
    virtual void showHelp(HelpPlace place, const QString& keyword) = 0;
};

Interaction& interaction();
// Installs the implementation in force; the previous one is returned. Not owned.
Interaction* setInteraction(Interaction* implementation);

// Shorthands for the installed implementation.
int message(const QString& text, const QString& caption, Icon icon = Icon::None,
            int buttons = ButtonOk, int defaultButton = ButtonOk);
[[noreturn]] void halt(const QString& text, int exitCode = 0);
void beep(Beep kind = Beep::Default);

// Called before a halt ends the program, so that open files are closed.
void addHaltCleanup(void (*cleanup)());

} // namespace rt
