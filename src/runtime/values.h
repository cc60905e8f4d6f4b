// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QDate>
#include <QString>
#include <QTime>

namespace rt {

// A signed amount with two decimal places, held as whole cents and bounded to
// seven digits (-99,999.99 to 99,999.99). Out-of-range values are refused,
// never wrapped.
class Decimal
{
public:
    static constexpr qint64 maxCents = 9'999'999;

    constexpr Decimal() = default;

    static constexpr bool fits(qint64 cents) { return cents >= -maxCents && cents <= maxCents; }
    static std::optional<Decimal> fromCents(qint64 cents);
    // Parses "-12.5", "1234.00", "0.005" (rounded half away from zero to two
    // places). Empty or malformed text, or an amount beyond seven digits, gives
    // nothing.
    static std::optional<Decimal> parse(QStringView text);

    constexpr qint64 cents() const { return cents_; }
    constexpr bool isZero() const { return cents_ == 0; }

    // "12.50", "-3.25", "0.00".
    QString toString() const;

    friend constexpr bool operator==(Decimal a, Decimal b) = default;
    friend constexpr auto operator<=>(Decimal a, Decimal b) = default;

private:
    constexpr explicit Decimal(qint64 cents) : cents_(cents) {}
    qint64 cents_ = 0;
};

// Day numbers count from 28 December 1800 (1 January 2000 is 72,687); time
// numbers are hundredths of a second since midnight plus one.
qint32 dayNumber(const QDate& date);
QDate dateOfDay(qint32 day);
qint32 timeNumber(const QTime& time);
QTime timeOfNumber(qint32 number);
qint32 today();
qint32 clockNow();

// Where the current date and time come from; tests pin it.
void setClockForTesting(std::optional<QDateTime> fixed);

// The currency picture: "$99,999.99"-style, blank when zero.
QString formatCurrency(Decimal amount);
// The same picture for any number of cents, such as a sum past the bound of
// one amount.
QString formatCurrencyCents(qint64 cents);
// Accepts what the currency picture shows or a plain number ("$1,234.50",
// "1234.5", "-3"); blank gives zero. Beyond seven digits gives nothing.
std::optional<Decimal> parseCurrency(QStringView text);

// The date picture number 2: month/day/four-digit year ("03/07/2001").
QString formatDatePicture(qint32 day);
// Reads "3/7/2001" or "03/07/2001"; nothing for text that is not a date.
std::optional<qint32> parseDatePicture(QStringView text);

} // namespace rt
