// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/interaction.h"

#include <cstdlib>
#include <vector>

namespace rt {
namespace {

// Used until the program or a test installs its own: answers every question
// with its default and never blocks, so that logic runs headless.
class DefaultInteraction final : public Interaction
{
public:
    int message(const MessageRequest& request) override { return request.defaultButton; }
    [[noreturn]] void halt(const QString&, int exitCode) override
    {
        std::exit(exitCode); // NOLINT(concurrency-mt-unsafe): halts come from the main thread
    }
    bool fileDialog(FileDialogRequest&) override { return false; }
    void beep(Beep) override {}
    bool openUrl(const QUrl&) override { return false; }
    void showHelp(HelpPlace, const QString&) override {}
};

DefaultInteraction defaultInteraction;
Interaction* installed = &defaultInteraction;

std::vector<void (*)()>& cleanups()
{
    static std::vector<void (*)()> list;
    return list;
}

} // namespace

Interaction& interaction()
{
    return *installed;
}

Interaction* setInteraction(Interaction* implementation)
{
    Interaction* previous = installed;
    installed = implementation ? implementation : &defaultInteraction;
    return previous;
}

int message(const QString& text, const QString& caption, Icon icon, int buttons, int defaultButton)
{
    return interaction().message({text, caption, icon, buttons, defaultButton});
}

void halt(const QString& text, int exitCode)
{
    for (auto cleanup : cleanups())
        cleanup();
    interaction().halt(text, exitCode);
    std::abort(); // an implementation that returned from halt
}

void beep(Beep kind)
{
    interaction().beep(kind);
}

void addHaltCleanup(void (*cleanup)())
{
    cleanups().push_back(cleanup);
}

} // namespace rt
