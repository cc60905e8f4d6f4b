// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the program's command line asks for: `quirlane [FILE]`, `--help`,
// `--version`.
struct CommandLine
{
    enum Action
    {
        Start,
        Help,
        Version,
        Wrong
    };
    Action action = Start;
    QString file;    // Start: the collection to open; empty for the usual start
    QString problem; // Wrong: what is wrong, for standard error
};

// `arguments` without the program name. --help and --version win wherever
// they stand, so that they answer before anything else is looked at.
CommandLine readCommandLine(const QStringList& arguments);

QString commandLineHelp();
QString versionText();

// Makes the next start open `file` as File > Open would: the collection is
// remembered under its full name, so that the start opens it (or refuses it
// as Open refuses) and later starts come back to it.
void openAtStart(const QString& file);
