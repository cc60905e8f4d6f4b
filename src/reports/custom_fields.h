// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"
#include "runtime/keyed_file.h"
#include "runtime/queue.h"

#include <QString>
#include <QStringView>
#include <span>

// The custom report's choices. They keep their values between uses while
// the program runs.
extern quint8 PRINTTITLE, PRINTSTAR1, PRINTSTAR2, PRINTSTAR3, PRINTCATEGORY, PRINTREVIEW,
    PRINTRATING, PRINTLOCATION, PRINTDIRECTOR, PRINTPRODUCER, PRINTLENGTH, PRINTVALUE, PRINTDATE,
    PRINTCONDITION, PRINTCUSTOM1, PRINTCUSTOM2;
extern quint8 PRINTBIGREVIEW; // the history text
extern quint8 PRINTCAST;      // the story text
extern QString CUSTOMKEY;     // text 40: the sort-by caption
extern QString RANGELOW;      // text 100
extern QString RANGEHIGH;     // text 100
extern quint8 CANCELPRINT;    // 1 when the options window was left with Cancel

struct CustomQueueEntry
{
    QString QUEUEKEY; // CUS:QUEUEKEY, text 150
};
// The distinct values of the sort-by field, ascending, offered as range ends.
extern rt::Queue<CustomQueueEntry> CUSTOMQUEUE;

inline constexpr int customKeyWidth = 40;
inline constexpr int rangeWidth = 100;
inline constexpr int customQueueKeyWidth = 150;

// One field the custom report can print, sort by and limit to a range.
struct CustomField
{
    int caption;      // FIELDn; 0 for the two long texts
    const char* name; // the long texts' fixed caption ("History", "Story")
    quint8* choice;   // the check box's variable
    int field;        // Record::Field
    const char* key;  // order key; nullptr for the long texts
    int band;         // place in the print order, 1 to 18
    int printedWidth; // characters printed at most (0: the long texts, the value)
};

// The eighteen choices in the order in which a sort-by text is matched.
std::span<const CustomField> customFields();
// The same in print order.
std::span<const CustomField* const> customBands();

// The caption shown for a choice: FIELDn, or its fixed text.
QString customCaption(const CustomField& field);

// The first choice with a sort key whose caption equals `customKey`
// (trailing blanks ignored), or nullptr.
const CustomField* sortField(QStringView customKey);

// The field as text, as the range list offers it and the range compares it:
// a text whole; the value as plain decimal text ("-12.50").
QString customValue(const Record& record, const CustomField& field);

// Adds the record's value of the sort-by field `field` to CUSTOMQUEUE in
// ascending order unless it is blank; nothing when `field` is nullptr.
void INSERTCUSTOMQUEUE(const Record& record, const CustomField* field);

// The duplicate removal over ascending entries: an entry equal, all its
// characters, to the first 80 characters of the entry kept before it goes.
// So equal values of up to 80 characters remain once; longer ones stay as
// often as they occur.
void removeCustomDuplicates(rt::Queue<CustomQueueEntry>& queue);

// The range list rebuilt from every record after the header record, in
// physical order and whatever its state, inside a transaction. A file that
// is not open is opened (read/write, deny write) and left open. A failing
// read ends the reading. Returns false when the file could not be opened or
// read to its end; CUSTOMQUEUE holds what was read.
bool rebuildCustomQueue(rt::KeyedFile& file, QStringView customKey);
