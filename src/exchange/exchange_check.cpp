// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchange_check.h"

#include "exchange/sheet_import.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The lines looked at, and at most how much of the file.
constexpr qsizetype linesLooked = 5;
constexpr qint64 bytesLooked = qint64(256) * 1024;
constexpr qsizetype exchangeValues = 31;

bool isNumber(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d*)?\\s*$"));
    return number.match(value).hasMatch();
}

} // namespace

QString exchangeFileProblem(const QString& path, const CaptionSet& captions)
{
    // A pipe or device is left to the conversion, which refuses it.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.read(bytesLooked);
    const bool whole = file.atEnd();
    // Ctrl-Z ends the data.
    if (const qsizetype end = bytes.indexOf('\x1A'); end >= 0)
        bytes.truncate(end);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Quotation marks, commas and line ends are the same bytes in every
    // encoding the file may be in; byte for character is enough to count.
    const QString text = QString::fromLatin1(bytes);
    const std::vector<SheetRow> rows = SheetImport::split(text, u',', linesLooked, whole);
    const QString start = QStringLiteral("This file does not look like a Quirlane exchange file: ");
    for (const SheetRow& row : rows) {
        const qsizetype n = row.values.size();
        if (n != exchangeValues)
            return start +
                   (n == 1 ? QStringLiteral("line %1 has 1 value, not 31.").arg(row.line)
                           : QStringLiteral("line %1 has %2 values, not 31.").arg(row.line).arg(n));
    }
    if (rows.empty())
        return QString();
    QStringList names;
    for (const QString& value : rows.front().values) {
        if (isNumber(value))
            return QString();
        if (SheetImport::fieldNamed(value, captions) != SheetImport::notImported)
            names << value.trimmed();
    }
    if (names.size() < 2)
        return QString();
    return start + QStringLiteral("line %1 holds names of columns (%2), not values.")
                       .arg(rows.front().line)
                       .arg(names.mid(0, 3).join(QStringLiteral(", ")));
}
