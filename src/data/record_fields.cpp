// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/record_fields.h"

#include "data/captions.h"

#include <algorithm>

namespace {

// Checks the field table at compile time and offers two lookups on it. Rows, captions or grid
// places that disagree stop the build, so captionedField and gridFields test nothing at run time.
// Both hand out references or pointers into the constant table, valid for the whole run.
constexpr bool rowsInFieldOrder()
{
    // Tested first, so the loop never reads past a table that is too short.
    if (std::size(recordFields) != record_fields::FIELD_COUNT)
        return false;
    for (int i = 0; i < record_fields::FIELD_COUNT; ++i)
        if (recordFields[i].field != i)
            return false;
    return true;
}
static_assert(rowsInFieldOrder(), "one row per field, in the record's order");

// Each caption labels one field, and a field in the grid has one.
constexpr bool captionsOnce()
{
    for (int n = 1; n <= captionCount; ++n) {
        int labelled = 0;
        for (const FieldDescription& f : recordFields)
            labelled += f.caption == n && f.defaultCaption ? 1 : 0;
        if (labelled != 1)
            return false;
    }
    // Captions above captionCount need this test, as the loop above never reaches them.
    for (const FieldDescription& f : recordFields)
        if ((f.entry.kind != EntryKind::None) != (f.caption > 0) || f.caption > captionCount)
            return false;
    return true;
}
static_assert(captionsOnce(), "captions 1 to 18 label one grid field each");

// No two entries share a place.
constexpr bool gridPlacesOnce()
{
    for (const FieldDescription& a : recordFields) {
        if (a.entry.kind == EntryKind::None)
            continue;
        if (a.entry.row < 1 || a.entry.row > gridRows)
            return false;
        for (const FieldDescription& b : recordFields)
            if (&a != &b && b.entry.kind != EntryKind::None && a.entry.row == b.entry.row &&
                a.entry.column == b.entry.column)
                return false;
    }
    return true;
}
static_assert(gridPlacesOnce(), "one grid entry per place");

} // namespace

// n must be 1 to captionCount: a larger one finds no row, and 0 matches the first field without a
// caption, GIVENTO.
const FieldDescription& captionedField(int n)
{
    return *std::find_if(std::begin(recordFields), std::end(recordFields),
                         [n](const FieldDescription& f) { return f.caption == n; });
}

std::vector<const FieldDescription*> gridFields()
{
    std::vector<const FieldDescription*> grid;
    for (const FieldDescription& f : recordFields)
        if (f.entry.kind != EntryKind::None)
            grid.push_back(&f);
    // Left sorts before Right by enum order: row 4 gives LOCATION, then LENGTH. LENDDATE, second
    // in the table, comes last.
    std::sort(grid.begin(), grid.end(), [](const FieldDescription* a, const FieldDescription* b) {
        return std::pair(a->entry.row, a->entry.column) < std::pair(b->entry.row, b->entry.column);
    });
    return grid;
}
