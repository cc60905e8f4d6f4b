// SPDX-License-Identifier: GPL-3.0-or-later
// Entry editing: new, duplicate, save as a new version, delete and the undo
// history; and find, with its result tab and the marking of the found text.
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/collection.h"
#include "data/record_search.h"
#include "runtime/interaction.h"
#include "runtime/parallel.h"
#include "runtime/text.h"
#include "services/check_error.h"
#include "services/standard_warning.h"

#include <algorithm>
#include <optional>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QTabWidget>

bool PELQUIN::ADDRECORD()
{
    // 1.
    MOV.DELETED = 1;
    MOV.CREATEDDATE = rt::today();
    MOV.CREATEDTIME = rt::clockNow();
    MOV.CHANGEDDATE = MOV.CREATEDDATE;
    MOV.CHANGEDTIME = MOV.CREATEDTIME;
    // 2. Without the new record there is no pending entry: a row standing
    // for another record would let Save or Delete act on that one.
    if (!storeWithWait([] { return bool(TESSARY.add()); })) {
        STANDARDWARNING(14);
        return false;
    }
    PENDINGADD = static_cast<qint32>(TESSARY.position());
    // 3.
    setNewDuplicateEnabled(false, false);
    // 4. The pending entry is a blank row at the end of the active list.
    ListEntry row;
    row.POINTER = PENDINGADD;
    ACTQUEUE->append(row);
    refreshList();
    selectRow(ACTQUEUE->records());
    DISPLAYSELECTION();
    findChild<QLineEdit*>(QStringLiteral("MOV:TITLE"))->setFocus(Qt::OtherFocusReason);
    return true;
}

void PELQUIN::newEntry(bool duplicate)
{
    // The menu items stay enabled after Duplicate: a new entry still pending
    // is settled first, as Save settles it (kept when it has a title, else
    // abandoned), so that it never stays behind as a blank row.
    if (PENDINGADD)
        saveEntry();
    // 1.
    UndoEntry entry;
    entry.SORTKEY = CURRENTSORTKEY;
    entry.KEYTYPE = CURRENTKEYTYPE;
    entry.OLDPOINTER = CURRENTPOINTER;
    const Record shown = MOV;
    // 2. A duplicate keeps the buffer as displayed, unsaved edits included.
    if (!duplicate) {
        MOV.clear();
        // A find result's caption is no category.
        if (CURRENTTEXT != allCaption && !PENDINGFIND)
            MOV.CATEGORY = CURRENTTEXT;
    }
    // 3. When the file refuses the new record the displayed entry stays as it was.
    if (!ADDRECORD()) {
        MOV = shown;
        return;
    }
    // 4.
    CURRENTPOINTER = PENDINGADD;
    entry.ACTION = 1;
    entry.POINTER = CURRENTPOINTER;
    UNDOQUEUE.append(entry);
    setUndoEnabled(true);
    if (duplicate)
        setNewDuplicateEnabled(false, true);
}

void PELQUIN::DELETEPENDINGADD()
{
    if (PENDINGADD == 0)
        return;
    // Each step acts only on what the one before did: a failed fetch must
    // not remove the rows or the record of whatever else is current.
    const qint32 pending = PENDINGADD;
    bool removed = TESSARY.begin() && TESSARY.fetch(pending);
    if (removed) {
        DELETEQUEUE();
        removed = TESSARY.remove() && TESSARY.commit();
    }
    if (!removed) {
        const QString failure = rt::failureText();
        TESSARY.rollbackKeepingError();
        // Flagged as it is, the record goes at the next open; its blank row
        // goes now.
        dropRowsOf(pending);
        rt::message(QStringLiteral("The new entry could not be removed from the file: %1.|"
                                   "It is removed the next time the file is opened.")
                        .arg(failure),
                    QStringLiteral("Abandon New Entry"), rt::Icon::Exclamation);
    }
    PENDINGADD = 0;
    setNewDuplicateEnabled(true, true);
    showTotal();
}

bool PELQUIN::storeWithWait(const std::function<bool()>& change)
{
    if (change() || rt::errorCode() != rt::IsLockedErr)
        return rt::errorCode() == rt::NoError;
    // Another program reads the file for longer than the store waits: keep
    // trying for a while, and let the user stop.
    QProgressDialog waiting(QStringLiteral("Waiting for the collection file, which another "
                                           "program is using..."),
                            QStringLiteral("Stop Waiting"), 0, 0, this);
    waiting.setObjectName(QStringLiteral("WAITINGFORFILE"));
    waiting.setWindowTitle(QStringLiteral("Waiting for the Collection File"));
    waiting.setWindowModality(Qt::WindowModal);
    waiting.setMinimumDuration(0);
    waiting.show();
    QElapsedTimer waited;
    waited.start();
    constexpr qint64 longestWait = 30000;
    while (!waiting.wasCanceled() && waited.elapsed() < longestWait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (waiting.wasCanceled())
            break;
        if (change() || rt::errorCode() != rt::IsLockedErr)
            return rt::errorCode() == rt::NoError;
    }
    rt::setError(rt::IsLockedErr);
    return false;
}

bool PELQUIN::storeNewVersion(UndoEntry& entry)
{
    // 3. The edited entry is parked in CHG while the old version is written.
    CHG = MOV;
    auto failed = [&] {
        // Nothing of the save stays in the file; the buffer holds the edit again.
        const rt::SavedError failure;
        TESSARY.rollbackKeepingError();
        // The save's failure is the one reported; a current record that
        // cannot be read back is refused again by the next change.
        if (TESSARY.position() != CURRENTPOINTER)
            static_cast<void>(TESSARY.fetch(CURRENTPOINTER));
        MOV = CHG;
        failure.restore();
        return false;
    };
    // Without a displayed entry there is no current record to supersede.
    if (ACTQUEUE->isEmpty()) {
        rt::setError(rt::NoRecordErr);
        return failed();
    }
    // The old version is written to the displayed entry's record, whichever
    // record an earlier failed read-back left current.
    if (TESSARY.position() != CURRENTPOINTER && !TESSARY.fetch(CURRENTPOINTER))
        return failed();
    // 1.
    if (!TESSARY.begin())
        return failed();
    // 3. The old version is written back as it was displayed, flagged.
    MOV = CURRENTRECORD;
    MOV.DELETED = 1;
    if (!TESSARY.put())
        return failed();
    // 4. The history re-selects the old version's row when the save is undone.
    entry.ACTION = 3;
    entry.OLDPOINTER = CURRENTPOINTER;
    entry.SORTKEY = LISTBYSTARS ? CURRENTRECORD.ARTISTKEY.str() : CURRENTRECORD.TITLEKEY.str();
    entry.KEYTYPE = CURRENTKEYTYPE;
    // 5.
    MOV = CHG;
    BUILDKEYS(MOV);
    MOV.DELETED = 0;
    MOV.CHANGEDDATE = rt::today();
    MOV.CHANGEDTIME = rt::clockNow();
    // 6.
    if (!TESSARY.add() || !TESSARY.commit())
        return failed();
    return true;
}

bool PELQUIN::SAVERECORD()
{
    UndoEntry entry;
    if (!storeWithWait([&] { return storeNewVersion(entry); })) {
        // The file is as it was and so is the list; the edit stays on screen,
        // touched, to be saved again.
        CHECKERROR(QStringLiteral("Can't Add Saved Record"));
        editTracking(true);
        return false;
    }
    // 2. The old version's rows go once the file holds the new one; the list
    // is told once, before the selection moves.
    holdList();
    // A find result is no category: the saved entry keeps its row there.
    const int foundRow =
        PENDINGFIND
            ? TABQUEUE.find([&](const ListEntry& e) { return e.POINTER == entry.OLDPOINTER; })
            : 0;
    ListEntry found = foundRow ? *TABQUEUE.get(foundRow) : ListEntry();
    DELETEQUEUE(entry.OLDPOINTER, entry.SORTKEY);
    // 7.
    INSERTQUEUE();
    INSERTCATEGORY();
    INSERTARTIST();
    // 8. A category tab inserted before the selected one moved its caption on.
    if (QObject* page = control(CURRENTTAB); page && sheetCaption(CURRENTTAB) != CURRENTTEXT) {
        CURRENTTAB = tabNumber(tabIndex(CURRENTTAB) + 1);
        selectTab(CURRENTTAB);
    }
    // 9. The snapshot is the version now stored, whichever command saved it.
    CURRENTPOINTER = static_cast<qint32>(TESSARY.position());
    CURRENTSORTKEY = LISTBYSTARS ? MOV.ARTISTKEY.str() : MOV.TITLEKEY.str();
    CURRENTRECORD = MOV;
    // 10.
    entry.POINTER = CURRENTPOINTER;
    UNDOQUEUE.append(entry);
    PENDINGADD = 0;
    // 11.
    if (PENDINGFIND) {
        if (foundRow) {
            found.POINTER = CURRENTPOINTER;
            auto& rows = TABQUEUE.rows();
            rows.insert(rows.begin() + std::min<std::ptrdiff_t>(foundRow - 1, std::ssize(rows)),
                        std::move(found));
            if (ACTQUEUE == &TABQUEUE)
                refreshList();
        }
    } else if (CURRENTTEXT != allCaption) {
        BUILDTABQUEUE();
    }
    // 12.
    setNewDuplicateEnabled(true, true);
    setUndoEnabled(true);
    releaseList();
    // 13.
    SELECTCURRENTENTRY();
    showTotal();
    return true;
}

bool PELQUIN::saveEntry()
{
    if (PENDINGADD && MOV.TITLE.isBlank()) {
        abandonPending();
        return true;
    }
    const qint32 pending = PENDINGADD;
    PENDINGADD = 0;
    if (!SAVERECORD()) {
        PENDINGADD = pending;
        return false;
    }
    RECORDCHANGED = 0;
    sortAllQueue();
    if (ACTQUEUE == &ALLQUEUE)
        refreshList();
    DISPLAYSELECTION();
    return true;
}

void PELQUIN::abandonPending()
{
    const qint32 pending = PENDINGADD;
    const int made = UNDOQUEUE.find([&](const UndoEntry& e) {
        return (e.ACTION == 1 || e.ACTION == 2) && e.POINTER == pending;
    });
    const QString shownBefore = made ? UNDOQUEUE.get(made)->SORTKEY : QString();
    DELETEPENDINGADD();
    // The grid must not go on showing the removed record as touched: a row
    // choice would then try to save it.
    RECORDCHANGED = 0;
    if (ALLQUEUE.isEmpty()) {
        showNoEntry();
        return;
    }
    NEWSORTKEY.clear();
    CURRENTSORTKEY = shownBefore;
    SELECTCURRENTENTRY();
    if (selectedRow() == 0)
        selectRow(ACTQUEUE->records());
    DISPLAYSELECTION();
}

bool PELQUIN::editsToLose() const
{
    // On a find result the fields take typing though nothing marks the entry touched.
    if (RECORDCHANGED != 1 && !PENDINGFIND)
        return false;
    return !(MOV == CURRENTRECORD) || (PENDINGADD && !MOV.TITLE.isBlank());
}

int PELQUIN::askToSaveEdits(bool cancellable)
{
    const int buttons = rt::ButtonSave | rt::ButtonDiscard | (cancellable ? rt::ButtonCancel : 0);
    return rt::message(QStringLiteral("Save the changes to this entry?"),
                       QStringLiteral("Unsaved Changes"), rt::Icon::Question, buttons,
                       rt::ButtonSave);
}

bool PELQUIN::keepOrDropEdits(bool cancellable)
{
    takeFocusedEntry();
    if (!editsToLose())
        return true;
    switch (askToSaveEdits(cancellable)) {
    case rt::ButtonDiscard:
        return true;
    case rt::ButtonSave:
        return saveEntry();
    default:
        return false;
    }
}

void PELQUIN::deleteEntry()
{
    // 1.
    if (PENDINGADD) {
        abandonPending();
        list_->setFocus();
        return;
    }
    // Only the entry shown is deleted: with none (an empty list, or the last
    // entry already deleted) nothing is, and the header record never is.
    const ListEntry* selected = ACTQUEUE->get(selectedRow());
    if (CURRENTPOINTER == 0 || !selected ||
        (selected->POINTER != CURRENTPOINTER &&
         ACTQUEUE->find([&](const ListEntry& e) { return e.POINTER == CURRENTPOINTER; }) == 0))
        return;
    if (TESSARY.position() != CURRENTPOINTER) {
        // The file's current record is the one the rewrite goes to.
        const Record edited = MOV;
        const rt::Result fetched = TESSARY.fetch(CURRENTPOINTER);
        MOV = edited;
        if (!fetched) {
            CHECKERROR(QStringLiteral("Can't Select Quirlane"));
            return;
        }
    }
    // 2.
    UndoEntry entry;
    entry.ACTION = 4;
    entry.POINTER = CURRENTPOINTER;
    entry.SORTKEY = CURRENTSORTKEY;
    entry.KEYTYPE = CURRENTKEYTYPE;
    // 3. Unsaved edits are stored with the flag; the rows go once the file
    // holds it, and a delete the file refused changes nothing.
    MOV.DELETED = 1;
    if (!storeWithWait([] { return bool(TESSARY.put()); })) {
        const rt::SavedError failure;
        MOV.DELETED = 0;
        failure.restore();
        STANDARDWARNING(17, rt::trimRight(TESSARYFILE));
        return;
    }
    UNDOQUEUE.append(entry);
    DELETEQUEUE();
    // 4.
    setUndoEnabled(true);
    // 5.
    if (selectedRow() == 0)
        selectRow(ACTQUEUE->records());
    showTotal();
    DISPLAYSELECTION();
    // The last entry gone, nothing is shown; the deleted one is no edit.
    if (ALLQUEUE.isEmpty())
        showNoEntry();
    list_->setFocus();
}

void PELQUIN::undo()
{
    const UndoEntry* newest = UNDOQUEUE.get(UNDOQUEUE.records());
    if (!newest)
        return;
    const UndoEntry entry = *newest;
    auto reselect = [&] {
        CURRENTSORTKEY = entry.SORTKEY;
        CURRENTKEYTYPE = entry.KEYTYPE;
        SELECTCURRENTENTRY();
        DISPLAYSELECTION();
    };
    auto bringBack = [&] {
        INSERTQUEUE();
        INSERTCATEGORY();
        INSERTARTIST();
        if (CURRENTTEXT != allCaption)
            BUILDTABQUEUE();
        releaseList();
        reselect();
    };
    // The flags of an undo change together or not at all; a failure leaves
    // the history entry for the next Undo.
    const Record shown = MOV;
    const QString putSave = QStringLiteral("Can't Put Undo Save Record");
    bool quiet = false; // a record that cannot be fetched stops the undo quietly
    QString failed;
    auto reflag = [&](qint32 position, quint8 deleted, const QString& fetchCaption,
                      const QString& putCaption) {
        if (!TESSARY.fetch(position)) {
            quiet = fetchCaption.isEmpty();
            failed = fetchCaption;
            return false;
        }
        MOV.DELETED = deleted;
        failed = putCaption;
        return bool(TESSARY.put());
    };
    auto change = [&](const std::function<bool()>& steps) {
        const bool done = storeWithWait([&] {
            quiet = false;
            failed = putSave;
            if (TESSARY.begin() && steps() && TESSARY.commit())
                return true;
            TESSARY.rollbackKeepingError();
            return false;
        });
        if (!done) {
            if (!quiet)
                CHECKERROR(failed);
            // The displayed entry stays current, with what was typed into it;
            // the undo's failure is the one reported.
            if (CURRENTPOINTER)
                static_cast<void>(TESSARY.fetch(CURRENTPOINTER));
            MOV = shown;
        }
        return done;
    };
    switch (entry.ACTION) {
    case 1:
    case 2:
        DELETEPENDINGADD();
        if (!TESSARY.fetch(entry.OLDPOINTER))
            return;
        reselect();
        break;
    case 3: {
        QString newKey; // the saved version's rows are listed under its key
        if (!change([&] {
                if (!reflag(entry.POINTER, 1, QString(), putSave))
                    return false;
                newKey = LISTBYSTARS ? MOV.ARTISTKEY.str() : MOV.TITLEKEY.str();
                return reflag(entry.OLDPOINTER, 0, QStringLiteral("Can't Get Undo Old Record"),
                              putSave);
            }))
            return;
        holdList();
        DELETEQUEUE(entry.POINTER, newKey);
        CURRENTPOINTER = entry.OLDPOINTER;
        bringBack();
        break;
    }
    case 4:
        if (!change([&] { return reflag(entry.POINTER, 0, QString(), putSave); }))
            return;
        holdList();
        bringBack();
        break;
    default:
        break;
    }
    UNDOQUEUE.remove(UNDOQUEUE.records());
    if (UNDOQUEUE.isEmpty())
        setUndoEnabled(false);
    showTotal();
    list_->setFocus();
}

namespace {

// Positions to the indexes of the items that have them (the last one for
// a position several have), when the positions are close enough together
// for a table; without one, no position is found.
class PositionIndex
{
public:
    template <class Position> PositionIndex(size_t count, Position position)
    {
        if (count == 0)
            return;
        qint64 low = position(0), high = low;
        for (size_t i = 1; i < count; ++i) {
            low = std::min<qint64>(low, position(i));
            high = std::max<qint64>(high, position(i));
        }
        if (high - low + 1 > 4 * qint64(count) + 4096)
            return;
        low_ = low;
        at_.assign(static_cast<size_t>(high - low + 1), -1);
        for (size_t i = 0; i < count; ++i)
            at_[static_cast<size_t>(position(i) - low)] = qint32(i);
    }
    bool made() const { return !at_.empty(); }
    // The index for a position, -1 when none.
    qint32 at(qint64 position) const
    {
        const qint64 i = position - low_;
        return i >= 0 && i < qint64(at_.size()) ? at_[static_cast<size_t>(i)] : -1;
    }
    // The same, the position then forgotten.
    qint32 take(qint64 position)
    {
        const qint32 i = at(position);
        if (i >= 0)
            at_[static_cast<size_t>(position - low_)] = -1;
        return i;
    }

private:
    qint64 low_ = 0;
    std::vector<qint32> at_;
};

} // namespace

// The order of a find result taken from ALLQUEUE, which lists the entries
// in title key order already: the found records as it lists them, each run
// of equal keys then put in the file's order. Empty when that cannot be had
// (a record not listed, or the list not in the result's key order), so the
// order given is always that of the keys and positions.
std::vector<size_t> PELQUIN::orderByList(const std::vector<FoundRecord>& found) const
{
    if (found.empty())
        return {};
    PositionIndex index(found.size(), [&](size_t i) { return found[i].position; });
    if (!index.made())
        return {};
    std::vector<size_t> order;
    order.reserve(found.size());
    for (const ListEntry& row : ALLQUEUE.rows()) {
        if (const qint32 i = index.take(row.POINTER); i >= 0) // listed once
            order.push_back(size_t(i));
    }
    const size_t n = order.size();
    if (n != found.size())
        return {};
    // In parts on several threads: first the order checked and where each
    // run of equal keys starts noted, then each run sorted by the part it
    // starts in.
    const int parts = rt::partsFor(n, 25'000);
    std::vector<std::vector<size_t>> runStarts(static_cast<size_t>(parts));
    std::vector<char> inOrder(static_cast<size_t>(parts), 1);
    rt::runParts(parts, [&](int part) {
        auto& starts = runStarts[size_t(part)];
        for (size_t k = rt::partStart(n, parts, part), end = rt::partStart(n, parts, part + 1);
             k < end; ++k) {
            const int c = k == 0 ? 1 : found[order[k]].sortKey.compare(found[order[k - 1]].sortKey);
            if (c < 0) {
                inOrder[size_t(part)] = 0;
                return;
            }
            if (c > 0)
                starts.push_back(k);
        }
    });
    if (std::find(inOrder.begin(), inOrder.end(), 0) != inOrder.end())
        return {};
    std::vector<size_t> ends; // the end of each part's last run
    for (int part = 0; part < parts; ++part) {
        size_t next = n;
        for (int later = part + 1; later < parts && next == n; ++later)
            if (!runStarts[size_t(later)].empty())
                next = runStarts[size_t(later)].front();
        ends.push_back(next);
    }
    rt::runParts(parts, [&](int part) {
        const auto& starts = runStarts[size_t(part)];
        for (size_t r = 0; r < starts.size(); ++r) {
            const size_t end = r + 1 < starts.size() ? starts[r + 1] : ends[size_t(part)];
            if (end - starts[r] > 1)
                std::sort(order.begin() + std::ptrdiff_t(starts[r]),
                          order.begin() + std::ptrdiff_t(end));
        }
    });
    return order;
}

void PELQUIN::find()
{
    // 1.
    procedureCalls().GETFINDSTRING(FINDSTRING, IGNORECASE);
    if (rt::trimRight(FINDSTRING).isEmpty())
        return;
    // 2.
    const QString caption =
        QStringLiteral("Has \"") + rt::trimRight(FINDSTRING) + QStringLiteral("\"");
    // 3.
    if (IGNORECASE)
        FINDSTRING = FINDSTRING.toUpper();
    // The records the open's purge deletes are no result.
    finishPurge();
    if (!TESSARY.isOpen())
        return;
    // 4. and 5. The scan reads the file by itself: the buffer and the file's
    // current record stay those of the displayed entry. The result shares
    // the keys of ALLQUEUE's rows where the file holds the same ones.
    const auto& listed = ALLQUEUE.rows();
    const PositionIndex rowOf(listed.size(), [&](size_t i) { return listed[i].POINTER; });
    std::optional<BusyCursor> busy(std::in_place);
    std::vector<FoundRecord> found = findRecords(
        TESSARY, FINDSTRING, IGNORECASE != 0, [&](qint32 position, int field) -> const QString* {
            const qint32 i = rowOf.at(position);
            if (i < 0)
                return nullptr;
            const ListEntry& row = listed[size_t(i)];
            return field == Record::TITLEKEY_FIELD ? &row.TITLEKEY : &row.STARKEY;
        });
    busy.reset();
    // A scan that failed is no empty result: the list stays as it was.
    if (rt::errorCode() != rt::NoError) {
        rt::message(QStringLiteral("The collection could not be searched: %1.|The list stays as "
                                   "it was; try the find again.")
                        .arg(rt::failureText()),
                    QStringLiteral("Find Matching Comic Entries"), rt::Icon::Exclamation);
        return;
    }
    // 6. Without a match the shown list stays as it was.
    if (found.empty()) {
        rt::message(QStringLiteral("No Matching Comics Were Found"),
                    QStringLiteral("Find Matching Comic Entries"));
        if (PENDINGFIND) {
            removeFindTab();
            if (!UNDOQUEUE.isEmpty())
                setUndoEnabled(true);
            QMetaObject::invokeMethod(
                this, [this] { changeTab(); }, Qt::QueuedConnection);
        }
        return;
    }
    showAsFound(std::move(found), caption, true);
}

void PELQUIN::showAsFound(std::vector<FoundRecord> found, const QString& caption, bool markText)
{
    markFinds_ = markText;
    // The result is built once and sorted once; equal keys keep the
    // file's order, as adding each row in sorted position would.
    TABQUEUE.free();
    auto& rows = TABQUEUE.rows();
    const std::vector<size_t> order = LISTBYSTARS ? std::vector<size_t>() : orderByList(found);
    rows.resize(found.size());
    const int parts = rt::partsFor(found.size(), 25'000);
    rt::runParts(parts, [&](int part) {
        for (size_t k = rt::partStart(rows.size(), parts, part),
                    end = rt::partStart(rows.size(), parts, part + 1);
             k < end; ++k) {
            FoundRecord& f = found[order.empty() ? k : order[k]];
            ListEntry& row = rows[k];
            row.POINTER = f.position;
            row.SORTKEY = std::move(f.sortKey);
            row.KEYTYPE = f.keyType;
        }
    });
    if (order.empty())
        TABQUEUE.sort([](const ListEntry& e) -> const QString& { return e.SORTKEY; });
    if (ACTQUEUE == &TABQUEUE)
        refreshList();
    // 7. One result tab at a time, after the last category tab.
    removeFindTab();
    const int tab = tabNumber(CATEGORYQUEUE.records() + 1);
    createCategoryTab(tab, caption);
    setSaveEnabled(false);
    setUndoEnabled(false);
    selectTab(tab);
    CURRENTTAB = PENDINGFIND = tab;
    CURRENTTEXT = caption;
    // 8.
    designate(&TABQUEUE, ShownKey::SortKey);
    selectRow(1);
    DISPLAYSELECTION();
}

void PELQUIN::markFound()
{
    const QString needle = rt::trimRight(FINDSTRING);
    if (needle.isEmpty() || !markFinds_)
        return;
    CHG = MOV;
    static const int order[] = {
        Record::ARTIST_FIELD,   Record::LOCATION_FIELD,  Record::MEDIA_FIELD,
        Record::PRODUCER_FIELD, Record::CONDITION_FIELD, Record::VALUE_FIELD,
        Record::LABEL_FIELD,    Record::COPYDATE_FIELD,  Record::LENTTO_FIELD,
        Record::RATING_FIELD,   Record::ENGINEER_FIELD,  Record::CONTENTS_FIELD,
        Record::CUSTOM1_FIELD,  Record::CUSTOM2_FIELD,
    };
    for (const int field : order) {
        QString text = field == Record::VALUE_FIELD ? CHG.VALUE.toString() : CHG.text(field);
        if (IGNORECASE)
            text = text.toUpper();
        const qsizetype at = text.indexOf(needle);
        if (at < 0)
            continue;
        // A match in the history text marks the same characters of the title.
        const int marked = field == Record::CONTENTS_FIELD ? Record::TITLE_FIELD : field;
        for (const GridField& f : grid_) {
            if (f.field == marked) {
                f.edit->setFocus(Qt::OtherFocusReason);
                f.edit->setSelection(int(at), int(needle.size()));
            }
        }
    }
}
