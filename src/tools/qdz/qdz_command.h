// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/exchange_file.h"

#include <QStringList>
#include <QTextStream>

// Whether two names are one file (the paths of files that exist resolved).
bool sameFile(const QString& a, const QString& b);

// The command-line companion: converts between collection and exchange
// files and describes a collection, through the same code as the menus.
class QdzCommand
{
public:
    QdzCommand(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}

    // `arguments` without the program name; returns the exit status.
    int run(const QStringList& arguments);

    enum Status
    {
        Ok = 0,
        Failed = 1,
        Usage = 2
    };

private:
    int importFile(const QString& source, const QString& target, bool strict);
    int exportFile(const QString& source, const QString& target);
    int settle(const ConvertResult& result, const QString& source, const QString& target,
               const char* done);
    int info(const QString& file);
    int summary(const QStringList& arguments);
    int exportSheet(const QStringList& arguments);
    void usage(QTextStream& stream);
    int fail(const QString& what, const QString& file);

    QTextStream& out_;
    QTextStream& err_;
};
