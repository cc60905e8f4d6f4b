// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A collection whose summary is known: two amounts at the largest value in
// one group, a blank and a zero value, buy dates as day numbers, one in the
// date picture and one that is no date; a superseded version and a blank
// title at the largest values, both left out.
//
//   entries 5, value 2 * most + 251, buy price 2 * most + 1350, 1 without value,
//   buy dates from 2/3/1950 to day 80000;
//   categories "" 1 / Kids 1 / Superhero 2 / superhero 1,
//   publishers DC 1 / Harvey 1 / Marvel 2 / Warp 1, series "" 1 / Main 3 / Tomb 1.

#include "support/collection_fixture.h"

#include <vector>

namespace support {

inline constexpr qint64 mostCents = rt::Decimal::maxCents;

inline Entry summaryEntry(const QString& title, const QString& category, const QString& publisher,
                          const QString& series, qint64 value, qint64 price,
                          const QString& buyDate = {}, quint8 deleted = 0)
{
    return Entry(title, publisher, category, deleted, {}, [=](Record& r) {
        r.LOCATION = series;
        r.VALUE = *rt::Decimal::fromCents(value);
        r.BUYPRICE = *rt::Decimal::fromCents(price);
        r.LENDDATE = buyDate;
    });
}

inline std::vector<Entry> summaryFixture()
{
    constexpr qint64 most = mostCents;
    return {
        summaryEntry(QStringLiteral("Amazing"), QStringLiteral("Superhero"),
                     QStringLiteral("Marvel"), QStringLiteral("Main"), most, most,
                     QStringLiteral("72687")),
        summaryEntry(QStringLiteral("Batman"), QStringLiteral("Superhero"), QStringLiteral("DC"),
                     QStringLiteral("Main"), most, 0, QStringLiteral("80000")),
        summaryEntry(QStringLiteral("Casper"), QStringLiteral("Kids"), QStringLiteral("Harvey"), {},
                     0, 1250, QStringLiteral("last spring")),
        summaryEntry(QStringLiteral("Dracula"), {}, QStringLiteral("Marvel"),
                     QStringLiteral("Tomb"), 1, most, QStringLiteral("70000")),
        summaryEntry(QStringLiteral("Amazing"), QStringLiteral("Superhero"),
                     QStringLiteral("Marvel"), QStringLiteral("Main"), 5000, 5000,
                     QStringLiteral("60000"), 1),
        summaryEntry({}, QStringLiteral("Superhero"), QStringLiteral("Marvel"),
                     QStringLiteral("Main"), most, most, QStringLiteral("90000")),
        summaryEntry(QStringLiteral("Elfquest"), QStringLiteral("superhero"),
                     QStringLiteral("Warp"), QStringLiteral("Main"), 250, 100,
                     QStringLiteral("2/3/1950")),
    };
}

} // namespace support
