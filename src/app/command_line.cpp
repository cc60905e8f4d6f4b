// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "data/captions.h"
#include "quirlane_version.h"

#include <QFileInfo>

// Turns the arguments into one action, supplies the help and version texts, and passes a chosen
// file on by remembering it as the collection to open. Parsing takes two passes: the first looks
// only for help and version, even after "--", and the second sorts the rest into options and one
// file.
CommandLine readCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (const QString& argument : arguments) {
        if (argument == u"--help" || argument == u"-h")
            return {CommandLine::Help, {}, {}};
        if (argument == u"--version")
            return {CommandLine::Version, {}, {}};
    }
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == u"--") {
            options = false;
        } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            // A lone "-" has one character and so counts as a file name, as does "-x.qdz" after
            // "--".
            line = {CommandLine::Wrong, {}, QStringLiteral("unknown option %1").arg(argument)};
            break;
        } else if (!line.file.isEmpty()) {
            line = {
                CommandLine::Wrong, {}, QStringLiteral("only one collection file can be opened")};
            break;
        } else {
            line.file = argument;
        }
    }
    return line;
}

QString commandLineHelp()
{
    return QStringLiteral(
        "Usage: quirlane [FILE.qdz]\n"
        "\n"
        "Quirlane keeps a catalogue of a comic-book collection in one file.\n"
        "\n"
        "Without FILE it opens the collection used last (on the first start a copy\n"
        "of the example collection in ~/.local/share/Quirlane/). With FILE it opens\n"
        "that collection as File > Open does and remembers it for later starts.\n"
        "\n"
        "  --help     show this text\n"
        "  --version  show the version\n");
}

QString versionText()
{
    return QStringLiteral("quirlane " QUIRLANE_VERSION "\n");
}

void openAtStart(const QString& file)
{
    // Made absolute so that a later start from another folder finds the same file.
    rememberCollection(QFileInfo(file).absoluteFilePath());
}
