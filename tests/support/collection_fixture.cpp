// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/collection_fixture.h"

#include "data/collection.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"

#include <algorithm>
#include <QTest>

namespace support {

// Writes fixture collections through the record store and reads them back for checking.
// makeCollection and the two functions that open a file for reading each bind a rt::KeyedFile to a
// Record of their own, and that one buffer carries the data: add() stores what it holds and next()
// refills it. A failed open gives the readers an empty list or -1, while makeCollection checks its
// steps with QVERIFY, which leaves the function at the first failure.
void makeCollection(const QString& path, const std::vector<Entry>& entries)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    QVERIFY2(createCollection(file), qPrintable(path));
    QVERIFY(file.open());
    QVERIFY(file.begin()); // one commit: a large fixture is made quickly
    for (const Entry& e : entries) {
        stampNew(buffer);
        buffer.TITLE = e.title;
        buffer.ARTIST = e.artist;
        buffer.CATEGORY = e.category;
        buffer.GRAPHICFILE = e.graphic;
        if (e.fill)
            e.fill(buffer);
        // Built after fill has run, so that the keys go by the fields as the entry leaves them.
        BUILDKEYS(buffer);
        // Set last, so that the entry's own value replaces whatever stampNew or fill left there.
        buffer.DELETED = e.deleted;
        QVERIFY(file.add());
    }
    QVERIFY(file.commit());
    QVERIFY(file.close());
}

QList<Record> readCollection(const QString& path)
{
    Record r;
    rt::KeyedFile file(collectionLayout(), r);
    file.setName(path);
    QList<Record> records;
    if (!file.open(rt::ReadOnly | rt::DenyNone) || !file.set())
        return records;
    while (file.next())
        records << r;
    return records;
}

qint64 recordCount(const QString& path)
{
    Record r;
    rt::KeyedFile file(collectionLayout(), r);
    file.setName(path);
    return file.open(rt::ReadOnly | rt::DenyNone) ? file.records() : -1;
}

QStringList titlesIn(const QString& path)
{
    QStringList titles;
    for (const Record& r : readCollection(path))
        titles << r.TITLE.str();
    return titles;
}

namespace {

// Text is quoted, so that an empty one still shows in the message.
QString describe(const Record& r, int i)
{
    if (collectionLayout().fields[i].kind == rt::FieldKind::Text)
        return u'"' + r.text(i) + u'"';
    return QString::number(r.number(i));
}

} // namespace

// Stops at the first difference and writes `why` only then; `skip` holds field indexes, from 0.
bool sameRecord(const Record& actual, const Record& expected, QString& why,
                const std::vector<int>& skip)
{
    for (int i = 0; i < Record::FIELD_COUNT; ++i) {
        if (std::find(skip.begin(), skip.end(), i) != skip.end())
            continue;
        const bool same = collectionLayout().fields[i].kind == rt::FieldKind::Text
                              ? actual.text(i) == expected.text(i)
                              : actual.number(i) == expected.number(i);
        if (!same) {
            why = QStringLiteral("%1: got %2, expected %3")
                      .arg(collectionLayout().fields[i].name.toUpper(), describe(actual, i),
                           describe(expected, i));
            return false;
        }
    }
    return true;
}

} // namespace support
