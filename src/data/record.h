// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record_fields.h"
#include "runtime/record_layout.h"
#include "runtime/text.h"
#include "runtime/values.h"

namespace record_detail {
template <rt::FieldKind Kind, int Width> struct FieldType;
template <int W> struct FieldType<rt::FieldKind::Text, W>
{
    using type = rt::Text<W>;
};
template <int W> struct FieldType<rt::FieldKind::Decimal, W>
{
    using type = rt::Decimal;
};
template <int W> struct FieldType<rt::FieldKind::Byte, W>
{
    using type = quint8;
};
template <int W> struct FieldType<rt::FieldKind::Long, W>
{
    using type = qint32;
};
} // namespace record_detail

// One record of the collection file, and the layout of every buffer that
// holds one: MOV, CHG, CURRENTRECORD, and the converters' IN and CSV.
struct Record : rt::RecordBuffer
{
    using Field = record_fields::Field;
    using enum record_fields::Field;

#define QUIRLANE_FIELD_MEMBER(name)                                                                \
    record_detail::FieldType<recordFields[name##_FIELD].kind,                                      \
                             recordFields[name##_FIELD].width>::type name{};
    QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_MEMBER)
#undef QUIRLANE_FIELD_MEMBER

    const rt::FileLayout& layout() const override;
    QString text(int field) const override;
    void setText(int field, const QString& value) override;
    qint64 number(int field) const override;
    void setNumber(int field, qint64 value) override;
    // Texts blank, numbers zero.
    void clear() override;
    // The field's value taken from `from`, exactly as held there.
    void copyField(const Record& from, int field);

    friend bool operator==(const Record& a, const Record& b);
};

// The layout of the collection file: fields, the keys kept, identity.
const rt::FileLayout& collectionLayout();

// Computes TITLEKEY and ARTISTKEY from TITLE and ARTIST.
void BUILDKEYS(Record& record);
