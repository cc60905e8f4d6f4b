// Entry editing: new, duplicate, save as a new version, delete and the undo
// history. Find is the next step of the window; until then it does nothing.
#include "app/pelquin.h"
#include "data/collection.h"
#include "runtime/text.h"
#include "services/check_error.h"

#include <QLineEdit>
#include <QListView>

namespace {

const QString allCaption = QStringLiteral("ALL");

} // namespace

void PELQUIN::ADDRECORD()
{
    // 1.
    MOV.DELETED = 1;
    MOV.CREATEDDATE = rt::today();
    MOV.CREATEDTIME = rt::clockNow();
    MOV.CHANGEDDATE = MOV.CREATEDDATE;
    MOV.CHANGEDTIME = MOV.CREATEDTIME;
    // 2.
    TESSARY.add();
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
}

void PELQUIN::newEntry(bool duplicate)
{
    // 1.
    UndoEntry entry;
    entry.SORTKEY = CURRENTSORTKEY;
    entry.KEYTYPE = CURRENTKEYTYPE;
    entry.OLDPOINTER = CURRENTPOINTER;
    // 2. A duplicate keeps the buffer as displayed, unsaved edits included.
    if (!duplicate) {
        MOV.clear();
        if (CURRENTTEXT != allCaption)
            MOV.CATEGORY = CURRENTTEXT;
    }
    // 3.
    ADDRECORD();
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
    TESSARY.begin();
    TESSARY.fetch(PENDINGADD);
    DELETEQUEUE();
    TESSARY.remove();
    TESSARY.commit();
    PENDINGADD = 0;
    setNewDuplicateEnabled(true, true);
}

void PELQUIN::SAVERECORD()
{
    // 1.
    TESSARY.begin();
    // 2.
    DELETEQUEUE();
    // 3. The old version is written back as it was displayed, flagged.
    CHG = MOV;
    MOV = CURRENTRECORD;
    MOV.DELETED = 1;
    TESSARY.put();
    if (rt::errorCode() != rt::NoError) {
        // Nothing was saved: the transaction ends without changes and the
        // window keeps the edited entry.
        TESSARY.rollback();
        MOV = CHG;
        return;
    }
    // 4. The history re-selects the old version's row when the save is undone.
    UndoEntry entry;
    entry.ACTION = 3;
    entry.OLDPOINTER = static_cast<qint32>(TESSARY.position());
    entry.SORTKEY = LISTBYSTARS ? CURRENTRECORD.ARTISTKEY.str() : CURRENTRECORD.TITLEKEY.str();
    entry.KEYTYPE = CURRENTKEYTYPE;
    // 5.
    MOV = CHG;
    BUILDKEYS(MOV);
    MOV.DELETED = 0;
    MOV.CHANGEDDATE = rt::today();
    MOV.CHANGEDTIME = rt::clockNow();
    // 6.
    TESSARY.add();
    const bool added = rt::errorCode() == rt::NoError;
    CHECKERROR(QStringLiteral("Can't Add Saved Record"));
    TESSARY.commit();
    // 7. Without the new version the entry stays out of the list until undone.
    if (added)
        INSERTQUEUE();
    INSERTCATEGORY();
    INSERTARTIST();
    // 8. A category tab inserted before the selected one moved its caption on.
    if (auto* page = qobject_cast<QWidget*>(control(CURRENTTAB));
        page && sheetCaption(CURRENTTAB) != CURRENTTEXT) {
        ++CURRENTTAB;
        selectTab(CURRENTTAB);
    }
    // 9.
    CURRENTPOINTER = static_cast<qint32>(TESSARY.position());
    CURRENTSORTKEY = LISTBYSTARS ? MOV.ARTISTKEY.str() : MOV.TITLEKEY.str();
    // 10.
    entry.POINTER = CURRENTPOINTER;
    UNDOQUEUE.append(entry);
    PENDINGADD = 0;
    // 11.
    if (CURRENTTEXT != allCaption)
        BUILDTABQUEUE();
    // 12.
    setNewDuplicateEnabled(true, true);
    setUndoEnabled(true);
    // 13.
    SELECTCURRENTENTRY();
}

void PELQUIN::saveEntry()
{
    if (PENDINGADD && MOV.TITLE.isBlank()) {
        DELETEPENDINGADD();
    } else {
        PENDINGADD = 0;
        SAVERECORD();
        RECORDCHANGED = 0;
        sortAllQueue();
        if (ACTQUEUE == &ALLQUEUE)
            refreshList();
        DISPLAYSELECTION();
    }
    TOTALENTRIES = ALLQUEUE.records();
    showTotal();
}

void PELQUIN::deleteEntry()
{
    // 1.
    if (PENDINGADD) {
        DELETEPENDINGADD();
        return;
    }
    // 2.
    UndoEntry entry;
    entry.ACTION = 4;
    entry.POINTER = static_cast<qint32>(TESSARY.position());
    entry.SORTKEY = CURRENTSORTKEY;
    entry.KEYTYPE = CURRENTKEYTYPE;
    UNDOQUEUE.append(entry);
    // 3. Unsaved edits are stored with the flag.
    DELETEQUEUE();
    MOV.DELETED = 1;
    TESSARY.put();
    // 4.
    setUndoEnabled(true);
    // 5.
    if (selectedRow() == 0)
        selectRow(ACTQUEUE->records());
    TOTALENTRIES = ALLQUEUE.records();
    showTotal();
    DISPLAYSELECTION();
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
        reselect();
    };
    switch (entry.ACTION) {
    case 1:
    case 2:
        DELETEPENDINGADD();
        TESSARY.fetch(entry.OLDPOINTER);
        if (rt::errorCode() != rt::NoError)
            return;
        reselect();
        break;
    case 3:
        TESSARY.fetch(entry.POINTER);
        if (rt::errorCode() != rt::NoError)
            return;
        MOV.DELETED = 1;
        TESSARY.put();
        CHECKERROR(QStringLiteral("Can't Put Undo Save Record"));
        DELETEQUEUE();
        TESSARY.fetch(entry.OLDPOINTER);
        CHECKERROR(QStringLiteral("Can't Get Undo Old Record"));
        MOV.DELETED = 0;
        TESSARY.put();
        CURRENTPOINTER = entry.OLDPOINTER;
        bringBack();
        break;
    case 4:
        TESSARY.fetch(entry.POINTER);
        if (rt::errorCode() != rt::NoError)
            return;
        MOV.DELETED = 0;
        TESSARY.put();
        bringBack();
        break;
    default:
        break;
    }
    UNDOQUEUE.remove(UNDOQUEUE.records());
    if (UNDOQUEUE.isEmpty())
        setUndoEnabled(false);
    list_->setFocus();
}

void PELQUIN::find() {}

void PELQUIN::markFound() {}
