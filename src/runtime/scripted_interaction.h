// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/interaction.h"

#include <deque>
#include <functional>
#include <optional>
#include <QStringList>
#include <vector>

namespace rt {

// The interaction seam for tests: records everything shown and answers as the
// test scripted it. Unscripted questions take their default button; an
// unscripted file dialog is cancelled. A halt throws Halted.
class ScriptedInteraction final : public Interaction
{
public:
    struct Shown
    {
        enum Kind
        {
            Message,
            Halt,
            FileDialog,
            Beep,
            Url,
            Help
        } kind;
        MessageRequest message;   // Message
        FileDialogRequest dialog; // FileDialog, as asked
        QString text;             // Halt text, Url, Help keyword
        int exitCode = 0;         // Halt
        rt::Beep beep = rt::Beep::Default;
        HelpPlace helpPlace = HelpPlace::Contents;
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    // Answers for the next message boxes, in order.
    void answer(int button) { answers_.push_back(button); }
    // The next file dialog chooses this path; chooseNothing() cancels it.
    void choose(const QString& path) { files_.push_back(path); }
    void chooseNothing() { files_.push_back(std::nullopt); }
    // Called for every message instead of the queued answers when set.
    std::function<int(const MessageRequest&)> onMessage;
    // Called when a message is shown, after the answer is chosen (e.g. to
    // interact with the program while "the box is open").
    std::function<void(const Shown&)> onShown;
    // Whether a browser starts for the addresses opened.
    bool browserStarts = true;

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<MessageRequest> messages() const;
    std::vector<FileDialogRequest> dialogs() const;
    int beeps(std::optional<rt::Beep> kind = std::nullopt) const;
    void reset();

    int message(const MessageRequest& request) override;
    [[noreturn]] void halt(const QString& text, int exitCode) override;
    bool fileDialog(FileDialogRequest& request) override;
    void beep(rt::Beep kind) override;
    bool openUrl(const QUrl& url) override;
    void showHelp(HelpPlace place, const QString& keyword) override;

private:
    void record(Shown shown);

    std::deque<int> answers_;
    std::deque<std::optional<QString>> files_;
    std::vector<Shown> shown_;
    Interaction* previous_ = nullptr;
};

} // namespace rt
