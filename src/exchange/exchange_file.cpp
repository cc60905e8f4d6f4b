// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchange_file.h"

#include "data/record.h"

#include <QDir>
#include <QFileInfo>

// Holds the layout and the naming rules that both converters share. The layout takes over the
// collection's fields but not its keys, so one field number means the same in both files. Target
// names come from the source name alone; only the search for a twin looks at the disk.
QString SOURCENAME;
QString TARGETNAME;

const rt::FileLayout& exchangeLayout()
{
    static const rt::FileLayout layout = [] {
        rt::FileLayout l;
        l.label = QStringLiteral("FILMCSV");
        l.fields = collectionLayout().fields;
        return l;
    }();
    return layout;
}

void copyExchanged(Record& to, const Record& from)
{
    for (const FieldDescription& f : recordFields)
        if (f.exchanged)
            to.copyField(from, f.field);
}

QString targetName(const QString& source, const QString& extension)
{
    const qsizetype separator = std::max(source.lastIndexOf(u'/'), source.lastIndexOf(u'\\'));
    const qsizetype stop = source.lastIndexOf(u'.');
    // A full stop in a folder name does not count: "a.b/films" has its stop at 1 and separator at
    // 3, so the extension is appended.
    if (stop > separator)
        return source.left(stop + 1) + extension;
    return source + u'.' + extension;
}

QString chosenTargetName(const QString& source, const QString& extension)
{
    const qsizetype separator = std::max(source.lastIndexOf(u'/'), source.lastIndexOf(u'\\'));
    const qsizetype stop = source.lastIndexOf(u'.');
    const QString old = stop > separator ? source.mid(stop + 1) : QString();
    // The last test needs a letter: "123" equals both its forms and leaves the extension as
    // passed.
    const bool lower = !old.isEmpty() && old == old.toLower() && old != old.toUpper();
    return targetName(source, lower ? extension.toLower() : extension);
}

QString letterCaseTwin(const QString& target)
{
    const QFileInfo info(target);
    if (info.exists())
        return {};
    const QString name = info.fileName();
    const QStringList beside =
        info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& other : beside)
        if (other.compare(name, Qt::CaseInsensitive) == 0 && other != name)
            return info.dir().filePath(other);
    return {};
}
