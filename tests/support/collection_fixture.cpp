#include "support/collection_fixture.h"

#include "data/collection.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"

#include <algorithm>
#include <QTest>

namespace support {

void makeCollection(const QString& path, const std::vector<Entry>& entries)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    QVERIFY2(createCollection(file), qPrintable(path));
    file.open();
    QCOMPARE(rt::errorCode(), 0);
    for (const Entry& e : entries) {
        stampNew(buffer);
        buffer.TITLE = e.title;
        buffer.ARTIST = e.artist;
        buffer.CATEGORY = e.category;
        buffer.GRAPHICFILE = e.graphic;
        if (e.fill)
            e.fill(buffer);
        BUILDKEYS(buffer);
        buffer.DELETED = e.deleted;
        file.add();
        QCOMPARE(rt::errorCode(), 0);
    }
    file.close();
}

QList<Record> readCollection(const QString& path)
{
    Record r;
    rt::KeyedFile file(collectionLayout(), r);
    file.setName(path);
    file.open(rt::ReadOnly | rt::DenyNone);
    QList<Record> records;
    if (rt::errorCode() != rt::NoError)
        return records;
    file.set();
    for (file.next(); rt::errorCode() == rt::NoError; file.next())
        records << r;
    file.close();
    return records;
}

qint64 recordCount(const QString& path)
{
    Record r;
    rt::KeyedFile file(collectionLayout(), r);
    file.setName(path);
    file.open(rt::ReadOnly | rt::DenyNone);
    return rt::errorCode() == rt::NoError ? file.records() : -1;
}

QStringList titlesIn(const QString& path)
{
    QStringList titles;
    for (const Record& r : readCollection(path))
        titles << r.TITLE.str();
    return titles;
}

namespace {

QString describe(const Record& r, int i)
{
    if (collectionLayout().fields[i].kind == rt::FieldKind::Text)
        return u'"' + r.text(i) + u'"';
    return QString::number(r.number(i));
}

} // namespace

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
