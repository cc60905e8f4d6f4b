// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"

#include <QString>
#include <vector>

namespace rpt {

enum class Compare
{
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual
};
// "=", "<>", "<", "<=", ">", ">=": the same in the expression and in SQL.
const char* operatorText(Compare compare);

// One comparison of a record field with a value. The value is data, never
// parsed or spliced into a statement: the view binds it as a parameter or
// compares it on the record.
struct Condition
{
    int field = 0; // Record::Field
    Compare compare = Compare::Equal;
    QString value;
    // Both sides upper-cased and compared as text (a number by its plain
    // decimal text), as UPPER(MOV:Title) >= UPPER(RangeLow) does.
    bool upper = false;
};

// The conditions a record must all satisfy to be printed.
class Filter
{
public:
    Filter& where(int field, Compare compare, const QString& value, bool upper = false);
    const std::vector<Condition>& conditions() const { return conditions_; }

    // Texts compare ignoring trailing blanks; a number field compares with
    // its value as a number, the empty text counting as 0.
    bool accepts(const Record& record) const;
    static bool holds(const Condition& condition, const Record& record);
    // Whether the store can decide the condition exactly (no upper-casing).
    static bool storeDecides(const Condition& condition);

    // As an expression, for reading: "MOV:DELETED = 0 AND MOV:TITLE <> ''".
    QString text() const;

private:
    std::vector<Condition> conditions_;
};

// MOV:Deleted = 0: every entry that is not deleted.
Filter liveEntries();
// MOV:Deleted = 0 AND field <> '': live entries whose field is not blank.
Filter liveEntriesWith(int field);

// A number field's operand: amounts in cents, others whole; the empty text
// and text that is no number count as 0.
qint64 numberOperand(int field, const QString& value);

// The plain text of a number field: digits, a decimal point for amounts, a
// minus sign when negative; the form the range list and the filter share.
QString plainNumberText(const Record& record, int field);

} // namespace rpt
