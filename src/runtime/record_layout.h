// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

namespace rt {

enum class FieldKind
{
    Text,    // fixed width, in characters
    Decimal, // two places, held in cents
    Byte,    // unsigned 8-bit
    Long,    // signed 32-bit (day and time numbers too)
};

struct FieldDef
{
    QString name; // column name in the store
    FieldKind kind;
    int width = 0; // characters, for texts
};

struct KeyDef
{
    QString name;
    std::vector<int> components; // field indexes into FileLayout::fields
    bool nocase = false;
    bool opt = false;
    bool dup = true;
};

// Everything the file drivers need to know about a record layout.
struct FileLayout
{
    QString label;
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;
    quint32 applicationId = 0; // stamped into keyed files so foreign ones are refused
    int version = 1;           // files of a newer version are refused
};

// A record buffer the drivers read into and write from, field by field in
// layout order. Decimals travel as cents; bytes and longs as numbers.
class RecordBuffer
{
public:
    virtual ~RecordBuffer() = default;

    virtual const FileLayout& layout() const = 0;
    virtual QString text(int field) const = 0;
    virtual void setText(int field, const QString& value) = 0;
    virtual qint64 number(int field) const = 0;
    virtual void setNumber(int field, qint64 value) = 0;
    virtual void clear() = 0;
};

} // namespace rt
