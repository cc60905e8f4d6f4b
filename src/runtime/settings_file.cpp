// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/settings_file.h"

#include "runtime/current_error.h"
#include "runtime/os_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace rt {
namespace {

// Reads and rewrites INI files in the configuration folder. getIni and putIni both resolve the
// name through settingsPath and load the whole file as lines on each call, so nothing is cached
// between calls. A section runs from its bracketed line to the next such line or the end of the
// file. putIni edits the lines in memory, then writes them all through a PartFile while the
// current error is kept aside.
QStringList readLines(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as no lines, which is how getIni comes to its default for
    // a missing file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // A final line break leaves an empty last piece after the split. Without this, putIni, which
    // ends the file with a line break, would add a blank line at each save.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or a null string.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.front() == u'[' && t.back() == u']')
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

// Splits at the first '=', so a value may hold more of them: "a=b=c" is key "a" with value "b=c".
// Pass a null `value` to test the key alone.
bool keyMatches(const QString& line, const QString& key, QString* value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

QString configFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config/Quirlane");
    return folder;
}

QString settingsPath(const QString& fileName)
{
    const QString folder = configFolder();
    const QDir dir(folder);
    // The names are compared here because the file system may tell letter case apart. The first
    // match in the listing wins; with none, the name is used as given, so a new file gets that
    // spelling.
    if (dir.exists()) {
        const QStringList entries = dir.entryList(QDir::Files);
        for (const QString& entry : entries)
            if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
    }
    return dir.filePath(fileName);
}

QString getIni(const QString& section, const QString& key, const QString& defaultValue,
               const QString& fileName)
{
    const QStringList lines = readLines(settingsPath(fileName));
    bool inSection = false;
    for (const QString& line : lines) {
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            // A later section of the same name turns this on again, so the search covers repeated
            // sections, while putIni edits the first one only.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && keyMatches(line, key, &value))
            return value;
    }
    return defaultValue;
}

Result putIni(const QString& section, const QString& key, const QString& value,
              const QString& fileName)
{
    const QString path = settingsPath(fileName);
    QStringList lines = readLines(path);
    // A line break inside the value would start a new INI line, so carriage returns are dropped
    // and line feeds become spaces: "a\r\nb" is stored as "a b".
    const QString entry = key + u'=' + QString(value).remove(u'\r').replace(u'\n', u' ');
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        if (name.isNull())
            continue;
        // Tested before the start is set below, so the matching header cannot end its own section.
        if (sectionStart >= 0 && sectionEnd < 0)
            sectionEnd = i;
        if (sectionStart < 0 && name.compare(section, Qt::CaseInsensitive) == 0)
            sectionStart = i;
    }
    if (sectionStart < 0) {
        lines << u'[' + section + u']' << entry;
    } else {
        if (sectionEnd < 0)
            sectionEnd = lines.size();
        bool replaced = false;
        for (qsizetype i = sectionStart + 1; i < sectionEnd; ++i) {
            if (keyMatches(lines[i], key, nullptr)) {
                lines[i] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // Steps back over the blank lines that close the section, so the new entry joins the
            // others. With the header at 0, a key at 1, a blank at 2 and the next header at 3,
            // `at` goes from 3 to 2.
            qsizetype at = sectionEnd;
            while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Built beside the file and put in its place as the collections are;
    // the current error is the file operations', not the settings'.
    const SavedError saved;
    PartFile file;
    Result written = file.create(path);
    if (written) {
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        written = file.commit();
    }
    saved.restore();
    return written;
}

} // namespace rt
