// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_filter.h"

#include "runtime/text.h"
#include "runtime/values.h"

namespace rpt {

namespace {

bool isText(int field)
{
    return collectionLayout().fields.at(std::size_t(field)).kind == rt::FieldKind::Text;
}

// Serves numbers directly and strings by way of their comparison result: that result is compared
// with 0, so "less" holds when it is negative.
template <typename T> bool compared(const T& a, const T& b, Compare compare)
{
    switch (compare) {
    case Compare::Equal:
        return a == b;
    case Compare::NotEqual:
        return a != b;
    case Compare::Less:
        return a < b;
    case Compare::LessOrEqual:
        return a <= b;
    case Compare::Greater:
        return a > b;
    case Compare::GreaterOrEqual:
        return a >= b;
    }
    return false;
}

} // namespace

// Turns a condition's text into the unit the record stores: "12.50" becomes 1250 for the two money
// fields. Blank or unreadable text counts as 0.
qint64 numberOperand(int field, const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return 0;
    if (field == Record::VALUE_FIELD || field == Record::BUYPRICE_FIELD) {
        const auto amount = rt::Decimal::parse(text);
        return amount ? amount->cents() : 0;
    }
    return text.toLongLong();
}

const char* operatorText(Compare compare)
{
    switch (compare) {
    case Compare::Equal:
        return "=";
    case Compare::NotEqual:
        return "<>";
    case Compare::Less:
        return "<";
    case Compare::LessOrEqual:
        return "<=";
    case Compare::Greater:
        return ">";
    case Compare::GreaterOrEqual:
        return ">=";
    }
    return "=";
}

// Returns the filter itself so that calls can be chained; the conditions are joined by AND, in the
// order added.
Filter& Filter::where(int field, Compare compare, const QString& value, bool upper)
{
    conditions_.push_back({field, compare, value, upper});
    return *this;
}

bool Filter::storeDecides(const Condition& condition)
{
    // SQLite's own upper() folds just ASCII letters while QString::toUpper() follows Unicode, so
    // these conditions are tested on the record.
    return !condition.upper;
}

// Tests one condition on a loaded record. Trailing blanks don't count in text, matching the
// trimmed value that ProcessView::open() binds.
bool Filter::holds(const Condition& c, const Record& record)
{
    if (c.upper) {
        const QString field = isText(c.field) ? rt::trimRight(record.text(c.field))
                                              : plainNumberText(record, c.field);
        // Both sides are folded: "Abc " against "ABC" compares as 0, so Equal holds and Less does
        // not. Number fields are compared as text here, by their characters and not their size.
        return compared(QString::compare(field.toUpper(), rt::trimRight(c.value).toUpper()), 0,
                        c.compare);
    }
    if (isText(c.field))
        return compared(
            QString::compare(rt::trimRight(record.text(c.field)), rt::trimRight(c.value)), 0,
            c.compare);
    return compared(record.number(c.field), numberOperand(c.field, c.value), c.compare);
}

// Tests the store's conditions as well, so it also suits a caller that fetches records without the
// statement. A filter without conditions accepts any record.
bool Filter::accepts(const Record& record) const
{
    for (const Condition& c : conditions_)
        if (!holds(c, record))
            return false;
    return true;
}

QString Filter::text() const
{
    QStringList parts;
    for (const Condition& c : conditions_) {
        QString name = QStringLiteral("MOV:") +
                       collectionLayout().fields.at(std::size_t(c.field)).name.toUpper();
        // Quotes inside the value are doubled: O'Neil appears as 'O''Neil'. Plain number
        // conditions keep the value as given, unquoted.
        QString value = isText(c.field) || c.upper
                            ? u'\'' + QString(c.value).replace(u'\'', QStringLiteral("''")) + u'\''
                            : c.value;
        if (c.upper) {
            name = QStringLiteral("UPPER(%1)").arg(name);
            value = QStringLiteral("UPPER(%1)").arg(value);
        }
        parts
            << QStringLiteral("%1 %2 %3").arg(name, QLatin1String(operatorText(c.compare)), value);
    }
    return parts.join(QStringLiteral(" AND "));
}

Filter liveEntries()
{
    return Filter().where(Record::DELETED_FIELD, Compare::Equal, QStringLiteral("0"));
}

Filter liveEntriesWith(int field)
{
    // The blank operand suits both kinds of field: text must not be blank, and a number must not
    // be 0, since numberOperand() reads blank as 0.
    return liveEntries().where(field, Compare::NotEqual, QString());
}

QString plainNumberText(const Record& record, int field)
{
    // The record holds money in cents, so it is turned back into an amount; cents outside the
    // range of a Decimal come out as a default Decimal.
    if (field == Record::VALUE_FIELD || field == Record::BUYPRICE_FIELD)
        return rt::Decimal::fromCents(record.number(field)).value_or(rt::Decimal()).toString();
    return QString::number(record.number(field));
}

} // namespace rpt
