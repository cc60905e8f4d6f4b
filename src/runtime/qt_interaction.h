// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/interaction.h"

#include <functional>

namespace rt {

// The interaction seam on real Qt widgets: message boxes, file dialogs, the
// system's beep and browser. The help viewer is the program's own and is
// handed in.
class QtInteraction final : public Interaction
{
public:
    using HelpHandler = std::function<void(HelpPlace, const QString&)>;

    void setHelpHandler(HelpHandler handler) { help_ = std::move(handler); }

    int message(const MessageRequest& request) override;
    [[noreturn]] void halt(const QString& text, int exitCode) override;
    bool fileDialog(FileDialogRequest& request) override;
    void beep(Beep kind) override;
    bool openUrl(const QUrl& url) override;
    void showHelp(HelpPlace place, const QString& keyword) override;

private:
    HelpHandler help_;
};

// "Quirlane|*.qdz|ALL|*.*" as a Qt name filter list.
QString qtNameFilters(const QString& filterPairs);

} // namespace rt
