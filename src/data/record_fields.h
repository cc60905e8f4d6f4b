// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/record_layout.h"

#include <vector>

// The collection record's value fields in declaration order, which is also
// their order in the file and in every exchange line. The groups CREATED and
// CHANGED hold no value of their own. Everything else about a field is in
// recordFields below.
#define QUIRLANE_RECORD_FIELDS(X)                                                                  \
    X(TITLE)                                                                                       \
    X(LENDDATE)                                                                                    \
    X(BUYPRICE)                                                                                    \
    X(GIVENTO)                                                                                     \
    X(DATEGIVEN)                                                                                   \
    X(CATEGORY)                                                                                    \
    X(ARTIST)                                                                                      \
    X(LENTTO)                                                                                      \
    X(LOCATION)                                                                                    \
    X(LENGTH)                                                                                      \
    X(MEDIA)                                                                                       \
    X(VALUE)                                                                                       \
    X(LABEL)                                                                                       \
    X(COPYDATE)                                                                                    \
    X(ENGINEER)                                                                                    \
    X(CUSTOM1)                                                                                     \
    X(PRODUCER)                                                                                    \
    X(CUSTOM2)                                                                                     \
    X(CONDITION)                                                                                   \
    X(GRAPHICFILE)                                                                                 \
    X(DELETED)                                                                                     \
    X(CREATEDDATE)                                                                                 \
    X(CREATEDTIME)                                                                                 \
    X(CHANGEDDATE)                                                                                 \
    X(CHANGEDTIME)                                                                                 \
    X(ARTISTKEY)                                                                                   \
    X(TITLEKEY)                                                                                    \
    X(LISTBYSTARS)                                                                                 \
    X(CONTENTS)                                                                                    \
    X(RATING)                                                                                      \
    X(SONGS)

namespace record_fields {

// Record::TITLE_FIELD ...: a field's index in the record and its layout.
enum Field : int
{
#define QUIRLANE_FIELD_ENUM(name) name##_FIELD,
    QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_ENUM)
#undef QUIRLANE_FIELD_ENUM
        FIELD_COUNT
};

} // namespace record_fields

// How the main window's grid takes a field.
enum class EntryKind
{
    None,     // not in the grid
    Text,     // typed text, cut to the entry's length
    DropList, // typed text with a list of the values in use
    Currency, // the currency picture, taken when the entry is left
    Date,     // the date picture over the day number's digits, taken when left
};

enum class GridColumn
{
    Left,
    Right,
};

// The grid has two columns of ten rows.
inline constexpr int gridRows = 10;

// A field's entry on the main window: its kind, the characters it accepts
// (0: its picture decides) and its place, row 1 at the top.
struct GridEntry
{
    EntryKind kind = EntryKind::None;
    int length = 0;
    int row = 0;
    GridColumn column = GridColumn::Left;
};

struct FieldDescription
{
    int field; // Record::Field, the row's index in recordFields
    rt::FieldKind kind;
    int width = 0;                        // characters, for texts
    int caption = 0;                      // N of the caption FIELDn that labels it; 0: none
    const char* defaultCaption = nullptr; // DEFn
    GridEntry entry{};
    // Copied by both converters; otherwise it goes out and comes in blank or zero.
    bool exchanged = true;
};

// Every field of the record, one row each, with what the user keeps in it.
// The captions' defaults, the main window's grid and the converters' copies
// are derived from here.
inline constexpr FieldDescription recordFields[] = {
    // The comic's title; an entry with a blank title is never kept.
    {.field = record_fields::TITLE_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 100,
     .caption = 1,
     .defaultCaption = "Comic",
     .entry = {.kind = EntryKind::Text, .length = 100, .row = 1}},
    // The buy date: the day number of the purchase as digits.
    {.field = record_fields::LENDDATE_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 20,
     .caption = 16,
     .defaultCaption = "Buy Date",
     .entry = {.kind = EntryKind::Date, .row = 10, .column = GridColumn::Right}},
    // The buy price.
    {.field = record_fields::BUYPRICE_FIELD,
     .kind = rt::FieldKind::Decimal,
     .caption = 14,
     .defaultCaption = "Buy Price",
     .entry = {.kind = EntryKind::Currency, .row = 9, .column = GridColumn::Right}},
    // Kept in the file only; nothing shows or converts it.
    {.field = record_fields::GIVENTO_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 50,
     .exchanged = false},
    // Kept in the file only; nothing shows or converts it.
    {.field = record_fields::DATEGIVEN_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 20,
     .exchanged = false},
    // The category; each one in use is a category tab.
    {.field = record_fields::CATEGORY_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 80,
     .caption = 2,
     .defaultCaption = "Category",
     .entry = {.kind = EntryKind::DropList, .length = 80, .row = 2}},
    // The publisher: the second part of the title key, the publisher key's first.
    {.field = record_fields::ARTIST_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 80,
     .caption = 3,
     .defaultCaption = "Publisher",
     .entry = {.kind = EntryKind::DropList, .length = 80, .row = 3}},
    // Where the comic is kept; the entry accepts 80, the field keeps 50.
    {.field = record_fields::LENTTO_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 50,
     .caption = 15,
     .defaultCaption = "Location",
     .entry = {.kind = EntryKind::Text, .length = 80, .row = 10}},
    // The series.
    {.field = record_fields::LOCATION_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 80,
     .caption = 4,
     .defaultCaption = "Series",
     .entry = {.kind = EntryKind::Text, .length = 80, .row = 4}},
    // The issue number.
    {.field = record_fields::LENGTH_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 25,
     .caption = 7,
     .defaultCaption = "Issue #",
     .entry = {.kind = EntryKind::Text, .length = 25, .row = 4, .column = GridColumn::Right}},
    // The group.
    {.field = record_fields::MEDIA_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 80,
     .caption = 5,
     .defaultCaption = "Group",
     .entry = {.kind = EntryKind::Text, .length = 80, .row = 5}},
    // The current value.
    {.field = record_fields::VALUE_FIELD,
     .kind = rt::FieldKind::Decimal,
     .caption = 8,
     .defaultCaption = "Value",
     .entry = {.kind = EntryKind::Currency, .row = 5, .column = GridColumn::Right}},
    // The artist.
    {.field = record_fields::LABEL_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 50,
     .caption = 9,
     .defaultCaption = "Artist",
     .entry = {.kind = EntryKind::Text, .length = 50, .row = 6}},
    // The issue date, as typed.
    {.field = record_fields::COPYDATE_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 50,
     .caption = 10,
     .defaultCaption = "Issue Date",
     .entry = {.kind = EntryKind::Text, .length = 50, .row = 6, .column = GridColumn::Right}},
    // The writer.
    {.field = record_fields::ENGINEER_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 50,
     .caption = 11,
     .defaultCaption = "Writer",
     .entry = {.kind = EntryKind::Text, .length = 50, .row = 7}},
    // The user's own first field.
    {.field = record_fields::CUSTOM1_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 50,
     .caption = 17,
     .defaultCaption = "Custom1",
     .entry = {.kind = EntryKind::Text, .length = 50, .row = 7, .column = GridColumn::Right}},
    // The editor.
    {.field = record_fields::PRODUCER_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 80,
     .caption = 12,
     .defaultCaption = "Editor",
     .entry = {.kind = EntryKind::Text, .length = 80, .row = 8}},
    // The user's own second field.
    {.field = record_fields::CUSTOM2_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 50,
     .caption = 18,
     .defaultCaption = "Custom2",
     .entry = {.kind = EntryKind::Text, .length = 50, .row = 8, .column = GridColumn::Right}},
    // The condition.
    {.field = record_fields::CONDITION_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 80,
     .caption = 13,
     .defaultCaption = "Condition",
     .entry = {.kind = EntryKind::Text, .length = 80, .row = 9}},
    // The cover picture's file; blank: none.
    {.field = record_fields::GRAPHICFILE_FIELD, .kind = rt::FieldKind::Text, .width = 120},
    // 0: the record is an entry (or the header); otherwise pending, superseded
    // or deleted.
    {.field = record_fields::DELETED_FIELD, .kind = rt::FieldKind::Byte},
    // The day and time the entry was first added (the CREATED stamp).
    {.field = record_fields::CREATEDDATE_FIELD, .kind = rt::FieldKind::Long},
    {.field = record_fields::CREATEDTIME_FIELD, .kind = rt::FieldKind::Long},
    // The day and time of its last save (the CHANGED stamp).
    {.field = record_fields::CHANGEDDATE_FIELD, .kind = rt::FieldKind::Long},
    {.field = record_fields::CHANGEDTIME_FIELD, .kind = rt::FieldKind::Long},
    // "Publisher (Title)", blank without a publisher: built by BUILDKEYS.
    {.field = record_fields::ARTISTKEY_FIELD, .kind = rt::FieldKind::Text, .width = 80},
    // "Title (Publisher)": built by BUILDKEYS; what the entry list shows.
    {.field = record_fields::TITLEKEY_FIELD, .kind = rt::FieldKind::Text, .width = 50},
    // Kept in the file only; never set, not converted.
    {.field = record_fields::LISTBYSTARS_FIELD, .kind = rt::FieldKind::Byte, .exchanged = false},
    // The history, edited in the history window.
    {.field = record_fields::CONTENTS_FIELD, .kind = rt::FieldKind::Text, .width = 3000},
    // The edition.
    {.field = record_fields::RATING_FIELD,
     .kind = rt::FieldKind::Text,
     .width = 30,
     .caption = 6,
     .defaultCaption = "Edition",
     .entry = {.kind = EntryKind::Text, .length = 15, .row = 3, .column = GridColumn::Right}},
    // The story and characters, edited in the story window.
    {.field = record_fields::SONGS_FIELD, .kind = rt::FieldKind::Text, .width = 5000},
};

// The upper-case name of each field: "TITLE" ...
inline constexpr const char* recordFieldNames[] = {
#define QUIRLANE_FIELD_NAME(name) #name,
    QUIRLANE_RECORD_FIELDS(QUIRLANE_FIELD_NAME)
#undef QUIRLANE_FIELD_NAME
};

// The field labelled by caption N (1 to 18).
const FieldDescription& captionedField(int n);
// The fields with an entry on the main window, row by row, left before right.
std::vector<const FieldDescription*> gridFields();
