// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/record.h"

namespace {

// The definitions come out in the order of recordFields, but each name is looked up by the field's
// own number, so recordFieldNames must stay indexed by that number.
std::vector<rt::FieldDef> fieldDefs()
{
    std::vector<rt::FieldDef> defs;
    for (const FieldDescription& f : recordFields)
        defs.push_back({QString::fromLatin1(recordFieldNames[f.field]).toLower(), f.kind, f.width});
    return defs;
}

// Shorthand for a key with its first and last flags on, leaving only `opt` to choose. CREATEDKEY
// needs its first flag off and is therefore written out in full.
rt::KeyDef key(const char* name, std::initializer_list<int> components, bool opt)
{
    return {QString::fromLatin1(name), components, true, opt, true};
}

// The order of a key's components is its sort order: RATINGKEY compares the rating first, then the
// title among equal ratings, then the publisher.
rt::FileLayout makeLayout()
{
    rt::FileLayout layout;
    layout.label = QStringLiteral("TESSARY");
    layout.fields = fieldDefs();
    // "QRLN": files of any other program are refused.
    layout.applicationId = 0x51524C4E;
    layout.version = 1;
    using R = Record;
    // The keys the program reads, and the two that show a record's state.
    // Four declared keys are left out: STARSKEY and STARSKEYKEY have no
    // components, and GIVENTOKEY and DATEGIVENKEY index fields nothing sets.
    layout.keys = {
        {QStringLiteral("CREATEDKEY"),
         {R::CREATEDDATE_FIELD, R::CREATEDTIME_FIELD, R::DELETED_FIELD},
         false,
         false,
         true},
        key("LENDDATEKEY", {R::LENDDATE_FIELD, R::TITLE_FIELD}, true),
        key("DELETEKEY", {R::DELETED_FIELD}, true),
        key("TITLEKEYKEY", {R::TITLE_FIELD, R::CATEGORY_FIELD, R::ARTIST_FIELD}, true),
        key("ARTISTKEYKEY", {R::ARTIST_FIELD, R::TITLE_FIELD, R::CATEGORY_FIELD}, true),
        key("LOCATIONKEY", {R::LOCATION_FIELD, R::TITLE_FIELD, R::CATEGORY_FIELD}, true),
        key("MEDIAKEY", {R::MEDIA_FIELD, R::TITLE_FIELD, R::CATEGORY_FIELD}, true),
        key("COPYDATEKEY", {R::COPYDATE_FIELD, R::TITLE_FIELD}, true),
        key("CATEGORYKEY", {R::CATEGORY_FIELD, R::TITLE_FIELD}, true),
        key("LENTTOKEY", {R::LENTTO_FIELD, R::TITLE_FIELD}, true),
        key("CUSTOM2KEY", {R::CUSTOM2_FIELD, R::TITLE_FIELD}, true),
        key("LENGTHKEY", {R::LENGTH_FIELD, R::TITLE_FIELD}, true),
        key("PRODUCERKEY", {R::PRODUCER_FIELD, R::TITLE_FIELD}, true),
        key("ENGINEERKEY", {R::ENGINEER_FIELD, R::TITLE_FIELD}, true),
        key("LABELKEY", {R::LABEL_FIELD, R::TITLE_FIELD}, true),
        key("CUSTOM1KEY", {R::CUSTOM1_FIELD, R::TITLE_FIELD}, true),
        key("CONDITIONKEY", {R::CONDITION_FIELD, R::TITLE_FIELD}, true),
        key("RATINGKEY", {R::RATING_FIELD, R::TITLE_FIELD, R::ARTIST_FIELD}, true),
        key("VALUEKEY", {R::VALUE_FIELD, R::TITLE_FIELD}, true),
    };
    return layout;
}

// The branch is chosen at compile time by whether the type has str(), so the field macros can name
// every field whatever its type; a field without it reads as blank.
template <class T> QString textOf(const T& value)
{
    if constexpr (requires { value.str(); })
        return value.str();
    else
        return {};
}

// A Decimal is handed over as whole cents, so 12.50 gives 1250. A text gives 0, which a caller
// can't tell from a stored zero.
template <class T> qint64 numberOf(const T& value)
{
    if constexpr (std::is_same_v<T, rt::Decimal>)
        return value.cents();
    else if constexpr (std::is_integral_v<T>)
        return value;
    else
        return 0;
}

template <class T> void assignText(T& field, const QString& value)
{
    if constexpr (requires { field.str(); })
        field = value;
}

template <class T> void assignNumber(T& field, qint64 value)
{
    // Takes cents, as numberOf gives them. An amount fromCents can't represent replaces the old
    // value with a default Decimal.
    if constexpr (std::is_same_v<T, rt::Decimal>)
        field = rt::Decimal::fromCents(value).value_or(rt::Decimal());
    else if constexpr (std::is_integral_v<T>)
        field = static_cast<T>(value);
}

} // namespace

const rt::FileLayout& collectionLayout()
{
    // Built on the first call and kept, so every record hands out a reference to the same layout.
    static const rt::FileLayout layout = makeLayout();
    return layout;
}

const rt::FileLayout& Record::layout() const
{
    return collectionLayout();
}

QString Record::text(int field) const
{
    switch (field) {
// The field list expands this into one case per field, pasting _FIELD to the member's name. A
// field added to that list is thereby covered here and in the other methods built from it.
#define QUIRLANE_FIELD_TEXT(name)                                                                  \
    case name##_FIELD:                                                                             \
        return textOf(name);
        QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_TEXT)
#undef QUIRLANE_FIELD_TEXT
    default:
        return {};
    }
}

// An unknown field number, or a field that holds no text, is ignored without any sign to the
// caller.
void Record::setText(int field, const QString& value)
{
    switch (field) {
#define QUIRLANE_FIELD_SET_TEXT(name)                                                              \
    case name##_FIELD:                                                                             \
        assignText(name, value);                                                                   \
        break;
        QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_SET_TEXT)
#undef QUIRLANE_FIELD_SET_TEXT
    default:
        break;
    }
}

qint64 Record::number(int field) const
{
    switch (field) {
#define QUIRLANE_FIELD_NUMBER(name)                                                                \
    case name##_FIELD:                                                                             \
        return numberOf(name);
        QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_NUMBER)
#undef QUIRLANE_FIELD_NUMBER
    default:
        return 0;
    }
}

void Record::setNumber(int field, qint64 value)
{
    switch (field) {
#define QUIRLANE_FIELD_SET_NUMBER(name)                                                            \
    case name##_FIELD:                                                                             \
        assignNumber(name, value);                                                                 \
        break;
        QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_SET_NUMBER)
#undef QUIRLANE_FIELD_SET_NUMBER
    default:
        break;
    }
}

void Record::clear()
{
// Each listed field gets the empty value of its own type, so numbers become 0.
#define QUIRLANE_FIELD_CLEAR(name) name = decltype(name){};
    QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_CLEAR)
#undef QUIRLANE_FIELD_CLEAR
}

// Assigns in the field's own type, with no detour through text or cents. Copying TITLE or ARTIST
// leaves TITLEKEY and ARTISTKEY as they were until BUILDKEYS is called.
void Record::copyField(const Record& from, int field)
{
    switch (field) {
#define QUIRLANE_FIELD_COPY(name)                                                                  \
    case name##_FIELD:                                                                             \
        name = from.name;                                                                          \
        break;
        QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_COPY)
#undef QUIRLANE_FIELD_COPY
    default:
        break;
    }
}

bool operator==(const Record& a, const Record& b)
{
    bool same = true;
// Once one field differs, && skips the remaining comparisons.
#define QUIRLANE_FIELD_EQUAL(name) same = same && a.name == b.name;
    QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_EQUAL)
#undef QUIRLANE_FIELD_EQUAL
    return same;
}

// Must run again after TITLE or ARTIST changes, since both keys are derived from them. Title
// "Blue" and publisher "North" give "Blue (North)" and "North (Blue)".
void BUILDKEYS(Record& record)
{
    const QString title = record.TITLE.str();
    const QString publisher = record.ARTIST.str();
    record.TITLEKEY = title + QStringLiteral(" (") + publisher + u')';
    // Without a publisher, ARTISTKEY stays blank instead of becoming " (Blue)", while TITLEKEY
    // still gets its empty brackets, "Blue ()".
    if (publisher.isEmpty())
        record.ARTISTKEY = QString();
    else
        record.ARTISTKEY = publisher + QStringLiteral(" (") + title + u')';
}
