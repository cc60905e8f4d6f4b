// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/values.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace rt {
namespace {

// Converts amounts, dates and times between their numeric forms and text. Parsed amounts end in
// fromCents, which holds the exact range check. Dates are days counted from one base date and
// times are hundredths counted from 1, with 0 meaning no value in both. today() and clockNow()
// read the same clock, the system's unless a fixed one has been set.
const QDate& dayZero()
{
    static const QDate zero(1800, 12, 28);
    return zero;
}

std::optional<QDateTime>& fixedClock()
{
    static std::optional<QDateTime> clock;
    return clock;
}

QDateTime now()
{
    const auto& fixed = fixedClock();
    return fixed ? *fixed : QDateTime::currentDateTime();
}

} // namespace

std::optional<Decimal> Decimal::fromCents(qint64 cents)
{
    if (!fits(cents))
        return std::nullopt;
    return Decimal(cents);
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would not give the
    // digit's value, hence the ASCII test.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        whole = whole * 10 + (text[i].unicode() - u'0');
        // Keeps a long run of digits from overflowing `whole`. The bound is loose, as it sets
        // whole units against a limit in cents: "100000" passes here and is refused by fromCents
        // as 10,000,000 cents.
        if (whole > maxCents)
            return std::nullopt;
        ++digits;
        ++i;
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            const int d = text[i].unicode() - u'0';
            // The third decimal alone decides the rounding and later ones are read past: "0.0049"
            // gives 0 cents, "0.005" gives 1.
            if (fractionDigits < 2)
                fraction = fraction * 10 + d;
            else if (fractionDigits == 2)
                roundUp = d >= 5;
            ++fractionDigits;
            ++i;
        }
    }
    // Refuses a lone sign or point, while ".5" and "5." both pass.
    if (digits == 0 && fractionDigits == 0)
        return std::nullopt;
    if (i != text.size())
        return std::nullopt;
    // A single decimal means tenths: "12.5" reads a fraction of 5, which becomes 50, for 1250
    // cents.
    if (fractionDigits == 1)
        fraction *= 10;
    // Rounding comes before the sign, so halves move away from zero: "-0.005" gives -1. A carry
    // needs no special case, as "1.999" is 100 + 99 + 1 = 200.
    qint64 cents = whole * 100 + fraction + (roundUp ? 1 : 0);
    if (negative)
        cents = -cents;
    return fromCents(cents);
}

QString Decimal::toString() const
{
    // The sign is written separately because -5 / 100 is 0 and would lose it; -5 cents gives
    // "-0.05".
    const qint64 magnitude = cents_ < 0 ? -cents_ : cents_;
    return QStringLiteral("%1%2.%3")
        .arg(cents_ < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint32 dayNumber(const QDate& date)
{
    return date.isValid() ? static_cast<qint32>(dayZero().daysTo(date)) : 0;
}

QDate dateOfDay(qint32 day)
{
    return day > 0 ? dayZero().addDays(day) : QDate();
}

qint32 timeNumber(const QTime& time)
{
    // The added one keeps midnight apart from 0, which means no time. Midnight is 1 and the last
    // hundredth of the day is 8,640,000, the upper limit in timeOfNumber.
    return time.isValid() ? time.msecsSinceStartOfDay() / 10 + 1 : 0;
}

QTime timeOfNumber(qint32 number)
{
    if (number <= 0 || number > 8'640'000)
        return {};
    return QTime::fromMSecsSinceStartOfDay((number - 1) * 10);
}

qint32 today()
{
    return dayNumber(now().date());
}

qint32 clockNow()
{
    return timeNumber(now().time());
}

void setClockForTesting(std::optional<QDateTime> fixed)
{
    fixedClock() = std::move(fixed);
}

QString formatCurrency(Decimal amount)
{
    return formatCurrencyCents(amount.cents());
}

QString formatCurrencyCents(qint64 cents)
{
    if (cents == 0)
        return {};
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString whole = QString::number(magnitude / 100);
    // Goes from right to left so that an inserted comma does not shift the places still to come:
    // "1234567" gets one at 4, then at 1, giving "1,234,567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    return QStringLiteral("%1$%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), whole)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

std::optional<Decimal> parseCurrency(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text) {
        // These are dropped wherever they stand, so "-$1,234.50" reaches parse as "-1234.50".
        if (c == u'$' || c == u',' || c == u' ')
            continue;
        plain.append(c);
    }
    if (plain.isEmpty())
        return Decimal();
    return Decimal::parse(plain);
}

QString formatDatePicture(qint32 day)
{
    const QDate date = dateOfDay(day);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

std::optional<qint32> parseDatePicture(QStringView text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    // The picture has month, day, year, but QDate takes year, month, day.
    const QDate date(match.captured(3).toInt(), match.captured(1).toInt(),
                     match.captured(2).toInt());
    // The base date would be day 0, which means no date, so it is refused with all earlier ones:
    // 12/28/1800 gives nothing, 12/29/1800 gives 1.
    if (!date.isValid() || date <= dayZero())
        return std::nullopt;
    return dayNumber(date);
}

} // namespace rt
