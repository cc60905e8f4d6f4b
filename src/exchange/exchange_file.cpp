// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchange_file.h"

#include "data/record.h"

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
    for (const FieldSpec& f : recordFields)
        if (f.exchanged)
            to.copyField(from, f.field);
}

QString targetName(const QString& source, const QString& extension)
{
    const qsizetype separator = std::max(source.lastIndexOf(u'/'), source.lastIndexOf(u'\\'));
    const qsizetype stop = source.lastIndexOf(u'.');
    if (stop > separator)
        return source.left(stop + 1) + extension;
    return source + u'.' + extension;
}
