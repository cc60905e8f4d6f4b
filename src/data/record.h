// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/record_layout.h"
#include "runtime/text.h"
#include "runtime/values.h"

// The collection record's value fields in declaration order: name, kind,
// width. The groups CREATED and CHANGED hold no value of their own.
#define QUIRLANE_RECORD_FIELDS(X)                                                                  \
    X(TITLE, Text, 100)                                                                            \
    X(LENDDATE, Text, 20)                                                                          \
    X(BUYPRICE, Decimal, 0)                                                                        \
    X(GIVENTO, Text, 50)                                                                           \
    X(DATEGIVEN, Text, 20)                                                                         \
    X(CATEGORY, Text, 80)                                                                          \
    X(ARTIST, Text, 80)                                                                            \
    X(LENTTO, Text, 50)                                                                            \
    X(LOCATION, Text, 80)                                                                          \
    X(LENGTH, Text, 25)                                                                            \
    X(MEDIA, Text, 80)                                                                             \
    X(VALUE, Decimal, 0)                                                                           \
    X(LABEL, Text, 50)                                                                             \
    X(COPYDATE, Text, 50)                                                                          \
    X(ENGINEER, Text, 50)                                                                          \
    X(CUSTOM1, Text, 50)                                                                           \
    X(PRODUCER, Text, 80)                                                                          \
    X(CUSTOM2, Text, 50)                                                                           \
    X(CONDITION, Text, 80)                                                                         \
    X(GRAPHICFILE, Text, 120)                                                                      \
    X(DELETED, Byte, 0)                                                                            \
    X(CREATEDDATE, Long, 0)                                                                        \
    X(CREATEDTIME, Long, 0)                                                                        \
    X(CHANGEDDATE, Long, 0)                                                                        \
    X(CHANGEDTIME, Long, 0)                                                                        \
    X(ARTISTKEY, Text, 80)                                                                         \
    X(TITLEKEY, Text, 50)                                                                          \
    X(LISTBYSTARS, Byte, 0)                                                                        \
    X(CONTENTS, Text, 3000)                                                                        \
    X(RATING, Text, 30)                                                                            \
    X(SONGS, Text, 5000)

namespace record_detail {
template <class Kind, int Width> struct FieldType;
struct TextKind
{
};
struct DecimalKind
{
};
struct ByteKind
{
};
struct LongKind
{
};
template <int W> struct FieldType<TextKind, W>
{
    using type = rt::Text<W>;
};
template <int W> struct FieldType<DecimalKind, W>
{
    using type = rt::Decimal;
};
template <int W> struct FieldType<ByteKind, W>
{
    using type = quint8;
};
template <int W> struct FieldType<LongKind, W>
{
    using type = qint32;
};
} // namespace record_detail

// One record of the collection file, and the layout of every buffer that
// holds one: MOV, CHG, CURRENTRECORD, and the converters' IN and CSV.
struct Record : rt::RecordBuffer
{
    enum Field : int
    {
#define QUIRLANE_FIELD_ENUM(name, kind, width) name##_FIELD,
        QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_ENUM)
#undef QUIRLANE_FIELD_ENUM
            FIELD_COUNT
    };

#define QUIRLANE_FIELD_MEMBER(name, kind, width)                                                   \
    record_detail::FieldType<record_detail::kind##Kind, width>::type name{};
    QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_MEMBER)
#undef QUIRLANE_FIELD_MEMBER

    const rt::FileLayout& layout() const override;
    QString text(int field) const override;
    void setText(int field, const QString& value) override;
    qint64 number(int field) const override;
    void setNumber(int field, qint64 value) override;
    // Texts blank, numbers zero.
    void clear() override;

    friend bool operator==(const Record& a, const Record& b);
};

// The layout of the collection file: fields, the keys kept, identity.
const rt::FileLayout& collectionLayout();

// Computes TITLEKEY and ARTISTKEY from TITLE and ARTIST.
void BUILDKEYS(Record& record);
