// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"

#include <functional>
#include <QList>
#include <QString>
#include <vector>

namespace support {

// One entry of a fixture collection; `fill` sets the other fields.
struct Entry
{
    Entry(QString t, QString a = {}, QString c = {}, quint8 d = 0, QString g = {},
          std::function<void(Record&)> f = {})
        : title(std::move(t)), artist(std::move(a)), category(std::move(c)), deleted(d),
          graphic(std::move(g)), fill(std::move(f))
    {
    }
    QString title;
    QString artist;
    QString category;
    quint8 deleted = 0;
    QString graphic;
    std::function<void(Record&)> fill;
};

// A collection file made directly through the record store: the header
// record, then the entries in the order given, keys built.
void makeCollection(const QString& path, const std::vector<Entry>& entries);

// Every record of a collection file in physical order, the header record
// first; empty when the file cannot be opened.
QList<Record> readCollection(const QString& path);
// The records in the file, -1 when it cannot be opened.
qint64 recordCount(const QString& path);
// The titles of every record in physical order.
QStringList titlesIn(const QString& path);

// Compares every field but those in `skip`, naming the first that differs in `why`.
bool sameRecord(const Record& actual, const Record& expected, QString& why,
                const std::vector<int>& skip = {});

} // namespace support
