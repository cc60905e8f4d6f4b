// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/custom_fields.h"

#include "data/captions.h"
#include "data/record_fields.h"
#include "reports/report_filter.h"
#include "runtime/current_error.h"
#include "runtime/sqlite_db.h"
#include "runtime/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

quint8 PRINTTITLE = 0, PRINTSTAR1 = 0, PRINTSTAR2 = 0, PRINTSTAR3 = 0, PRINTCATEGORY = 0,
       PRINTREVIEW = 0, PRINTRATING = 0, PRINTLOCATION = 0, PRINTDIRECTOR = 0, PRINTPRODUCER = 0,
       PRINTLENGTH = 0, PRINTVALUE = 0, PRINTDATE = 0, PRINTCONDITION = 0, PRINTCUSTOM1 = 0,
       PRINTCUSTOM2 = 0;
quint8 PRINTBIGREVIEW = 0;
quint8 PRINTCAST = 0;
QString CUSTOMKEY;
QString RANGELOW;
QString RANGEHIGH;
quint8 CANCELPRINT = 0;
rt::Queue<CustomQueueEntry> CUSTOMQUEUE;

namespace {

using R = Record;

// A captioned choice is labelled by its field's caption.
constexpr CustomField captioned(int field, quint8* choice, const char* key, int band,
                                int printedWidth)
{
    const int caption = recordFields[static_cast<std::size_t>(field)].caption;
    return {caption, nullptr, choice, field, key, band, printedWidth};
}

const CustomField fields[] = {
    captioned(R::TITLE_FIELD, &PRINTTITLE, "TITLEKEYKEY", 1, 100),
    captioned(R::ARTIST_FIELD, &PRINTSTAR1, "ARTISTKEYKEY", 2, 80),
    captioned(R::LOCATION_FIELD, &PRINTSTAR2, "LOCATIONKEY", 3, 80),
    captioned(R::MEDIA_FIELD, &PRINTSTAR3, "MEDIAKEY", 4, 80),
    captioned(R::CATEGORY_FIELD, &PRINTCATEGORY, "CATEGORYKEY", 5, 80),
    captioned(R::RATING_FIELD, &PRINTREVIEW, "RATINGKEY", 9, 30),
    captioned(R::LENTTO_FIELD, &PRINTRATING, "LENTTOKEY", 8, 50),
    captioned(R::LABEL_FIELD, &PRINTLOCATION, "LABELKEY", 13, 50),
    captioned(R::CONDITION_FIELD, &PRINTDIRECTOR, "CONDITIONKEY", 6, 80),
    captioned(R::PRODUCER_FIELD, &PRINTPRODUCER, "PRODUCERKEY", 7, 50),
    captioned(R::LENGTH_FIELD, &PRINTLENGTH, "LENGTHKEY", 12, 50),
    captioned(R::VALUE_FIELD, &PRINTVALUE, "VALUEKEY", 11, 0),
    captioned(R::COPYDATE_FIELD, &PRINTDATE, "COPYDATEKEY", 14, 50),
    captioned(R::ENGINEER_FIELD, &PRINTCONDITION, "ENGINEERKEY", 10, 50),
    captioned(R::CUSTOM1_FIELD, &PRINTCUSTOM1, "CUSTOM1KEY", 15, 50),
    captioned(R::CUSTOM2_FIELD, &PRINTCUSTOM2, "CUSTOM2KEY", 16, 50),
    {0, "History", &PRINTBIGREVIEW, R::CONTENTS_FIELD, nullptr, 17, 0},
    {0, "Story", &PRINTCAST, R::SONGS_FIELD, nullptr, 18, 0},
};
constexpr std::size_t fieldCount = std::size(fields);

std::array<const CustomField*, fieldCount> byBand()
{
    std::array<const CustomField*, fieldCount> out{};
    for (const CustomField& f : fields)
        out[static_cast<std::size_t>(f.band - 1)] = &f;
    return out;
}

const std::array<const CustomField*, fieldCount> bands = byBand();

const QString& keyOf(const CustomQueueEntry& e)
{
    return e.QUEUEKEY;
}

constexpr int rememberedWidth = 80; // TEMPCUSKEY

QString queueKey(const Record& record, const CustomField& field)
{
    return rt::trimRight(rt::cutToWidth(customValue(record, field), customQueueKeyWidth));
}

} // namespace

std::span<const CustomField> customFields()
{
    return fields;
}

std::span<const CustomField* const> customBands()
{
    return bands;
}

QString customCaption(const CustomField& field)
{
    return field.caption > 0 ? FIELD[static_cast<std::size_t>(field.caption)]
                             : QString::fromLatin1(field.name);
}

const CustomField* sortField(QStringView customKey)
{
    for (const CustomField& f : fields) {
        if (f.key && rt::sameText(FIELD[static_cast<std::size_t>(f.caption)], customKey))
            return &f;
    }
    return nullptr;
}

QString customValue(const Record& record, const CustomField& field)
{
    if (collectionLayout().fields.at(static_cast<std::size_t>(field.field)).kind !=
        rt::FieldKind::Text)
        return rpt::plainNumberText(record, field.field);
    return record.text(field.field);
}

void INSERTCUSTOMQUEUE(const Record& record, const CustomField* field)
{
    if (!field)
        return;
    const QString value = queueKey(record, *field);
    if (!value.isEmpty())
        CUSTOMQUEUE.add(CustomQueueEntry{value}, keyOf);
}

void removeCustomDuplicates(rt::Queue<CustomQueueEntry>& queue)
{
    // One pass that keeps what the pairwise walk keeps: each entry is compared
    // with the last one kept, whose first 80 characters are remembered.
    std::vector<CustomQueueEntry>& rows = queue.rows();
    if (rows.size() < 2)
        return;
    std::size_t kept = 0;
    QString remembered = rt::cutToWidth(rows[0].QUEUEKEY, rememberedWidth);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rt::sameText(rows[i].QUEUEKEY, remembered))
            continue;
        ++kept;
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        remembered = rt::cutToWidth(rows[kept].QUEUEKEY, rememberedWidth);
    }
    rows.resize(kept + 1);
}

bool rebuildCustomQueue(rt::KeyedFile& file, QStringView customKey)
{
    CUSTOMQUEUE.free();
    if (!file.isOpen() && !file.open(rt::defaultOpenMode))
        return false;
    const CustomField* field = sortField(customKey);
    // One read of the whole file, in the caller's transaction or one of its own.
    std::optional<rt::Transaction> reading;
    if (!file.inTransaction() && !reading.emplace(file).started())
        return false;

    bool complete = true;
    if (field) {
        // Only the one column is read: a large collection's long texts would
        // otherwise dominate a rebuild that runs on every focus change.
        const rt::FieldDef& def = file.layout().fields.at(static_cast<std::size_t>(field->field));
        const QByteArray sql = "SELECT \"" + def.name.toUtf8() + "\" FROM records ORDER BY pos";
        rt::Statement st(file.handle(), sql.constData());
        const bool number = def.kind != rt::FieldKind::Text;
        std::vector<CustomQueueEntry>& rows = CUSTOMQUEUE.rows();
        Record scratch; // holds a number read, as MOV would
        std::unordered_set<QString> seen;
        std::unordered_set<qint64> seenNumbers;
        bool header = true;
        int rc = st.isValid() ? st.step() : st.prepareResult();
        for (; rc == SQLITE_ROW; rc = st.step()) {
            if (header) { // the header record is no entry
                header = false;
                continue;
            }
            QString value;
            if (number) {
                const qint64 n = st.int64(0);
                if (!seenNumbers.insert(n).second)
                    continue; // the same text as before
                scratch.setNumber(field->field, n);
                value = queueKey(scratch, *field);
            } else {
                // Stored texts are already within their width and trimmed.
                value = st.text(0);
                if (value.size() > customQueueKeyWidth || value.endsWith(u' '))
                    value = rt::trimRight(rt::cutToWidth(value, customQueueKeyWidth));
            }
            // A value the removal would take out anyway (one of up to 80
            // characters seen before) is not kept for the sort.
            if (value.isEmpty() || (value.size() <= rememberedWidth && !seen.insert(value).second))
                continue;
            rows.push_back(CustomQueueEntry{std::move(value)});
        }
        complete = rc == SQLITE_DONE;
        // Equal values are equal texts, so the order among them cannot show:
        // one unstable sort gives what adding each in its sorted place gives.
        std::sort(rows.begin(), rows.end(),
                  [](const CustomQueueEntry& a, const CustomQueueEntry& b) {
                      return a.QUEUEKEY < b.QUEUEKEY;
                  });
        removeCustomDuplicates(CUSTOMQUEUE);
    }
    if (reading && !reading->commit())
        return false;
    return complete;
}
