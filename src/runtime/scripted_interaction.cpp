// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/scripted_interaction.h"

namespace rt {

// Installs itself as the current interaction when constructed and puts the previous one back when
// destroyed, so nested instances must go in reverse order of creation. Requests are appended to
// one list in call order, and messages(), dialogs() and beeps() filter that list by kind. Answers
// to message boxes and to file dialogs wait in two separate queues, each used up from the front.
ScriptedInteraction::ScriptedInteraction()
{
    previous_ = setInteraction(this);
}

ScriptedInteraction::~ScriptedInteraction()
{
    setInteraction(previous_);
}

std::vector<MessageRequest> ScriptedInteraction::messages() const
{
    std::vector<MessageRequest> list;
    for (const Shown& s : shown_)
        if (s.kind == Shown::Message)
            list.push_back(s.message);
    return list;
}

std::vector<FileDialogRequest> ScriptedInteraction::dialogs() const
{
    std::vector<FileDialogRequest> list;
    for (const Shown& s : shown_)
        if (s.kind == Shown::FileDialog)
            list.push_back(s.dialog);
    return list;
}

int ScriptedInteraction::beeps(std::optional<rt::Beep> kind) const
{
    int count = 0;
    for (const Shown& s : shown_)
        if (s.kind == Shown::Beep && (!kind || s.beep == *kind))
            ++count;
    return count;
}

// Drops the queued answers and the record, but leaves onMessage, onShown and browserStarts as they
// were set.
void ScriptedInteraction::reset()
{
    answers_.clear();
    files_.clear();
    shown_.clear();
}

void ScriptedInteraction::record(Shown shown)
{
    shown_.push_back(std::move(shown));
    // The callback gets a reference into shown_, so it holds only until the callback itself causes
    // another item to be recorded or the list to be reset.
    if (onShown)
        onShown(shown_.back());
}

int ScriptedInteraction::message(const MessageRequest& request)
{
    int button = request.defaultButton;
    if (onMessage) {
        button = onMessage(request);
    } else if (!answers_.empty()) {
        button = answers_.front();
        answers_.pop_front();
    }
    // A box closes only through one of its own buttons.
    if ((button & request.buttons) == 0)
        button = request.defaultButton;
    Shown s{Shown::Message, request, {}, {}, 0, {}, {}};
    record(std::move(s));
    return button;
}

void ScriptedInteraction::halt(const QString& text, int exitCode)
{
    // Recorded before the throw, so a test that catches Halted still finds the text and exit code
    // in shown().
    record({Shown::Halt, {}, {}, text, exitCode, {}, {}});
    throw Halted{text, exitCode};
}

bool ScriptedInteraction::fileDialog(FileDialogRequest& request)
{
    // The copy is taken before fileName is changed below, so dialogs() reports the name that was
    // proposed, not the one chosen.
    record({Shown::FileDialog, {}, request, {}, 0, {}, {}});
    if (files_.empty())
        return false;
    const std::optional<QString> choice = files_.front();
    files_.pop_front();
    // A queued nullopt is a scripted cancel: it uses up its place in the queue and leaves the
    // request as it was.
    if (!choice)
        return false;
    request.fileName = *choice;
    return true;
}

void ScriptedInteraction::beep(rt::Beep kind)
{
    record({Shown::Beep, {}, {}, {}, 0, kind, {}});
}

bool ScriptedInteraction::openUrl(const QUrl& url)
{
    record({Shown::Url, {}, {}, url.toString(), 0, {}, {}});
    return browserStarts;
}

void ScriptedInteraction::showHelp(HelpPlace place, const QString& keyword)
{
    record({Shown::Help, {}, {}, keyword, 0, {}, place});
}

} // namespace rt
