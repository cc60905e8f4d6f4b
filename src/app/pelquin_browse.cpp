// SPDX-License-Identifier: GPL-3.0-or-later
// Browsing: the list queues, the active list, showing an entry, the letter
// bar, the re-sort and the category tabs.
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "app/tab_sheet.h"
#include "data/collection.h"
#include "data/picture_path.h"
#include "runtime/picture.h"
#include "runtime/text.h"
#include "services/check_error.h"
#include "windows/window_layout.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QListView>
#include <QTimer>
#include <QToolButton>

void PELQUIN::designate(ListQueue* queue, ShownKey field)
{
    ++selecting_;
    lists.designate(queue, field);
    model_->setSource(queue, field);
    --selecting_;
}

ListView PELQUIN::listView() const
{
    return {LISTBYSTARS != 0, PENDINGFIND != 0, CURRENTTEXT};
}

void PELQUIN::bindData()
{
    lists.changed = [this](EntryLists::Change change) { listsChanged(change); };
    lists.checkError = [](const QString& caption) { CHECKERROR(caption); };
    history.checkError = lists.checkError;
    history.store = [this](const std::function<bool()>& change) { return storeWithWait(change); };
}

void PELQUIN::listsChanged(EntryLists::Change change)
{
    const ListQueue* changed =
        change == EntryLists::Change::All ? &lists.ALLQUEUE : &lists.TABQUEUE;
    if (lists.ACTQUEUE == changed)
        refreshList();
    // A category left without entries: "ALL" is shown instead.
    if (change == EntryLists::Change::TabBuilt && lists.TABQUEUE.isEmpty()) {
        selectTab(allTabNumber);
        QMetaObject::invokeMethod(
            this, [this] { changeTab(); }, Qt::QueuedConnection);
    }
}

int PELQUIN::selectedRow() const
{
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void PELQUIN::selectRow(int row)
{
    ++selecting_;
    if (row >= 1 && row <= model_->rowCount()) {
        const QModelIndex index = model_->index(row - 1);
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(index);
    } else {
        list_->selectionModel()->clear();
    }
    --selecting_;
}

// The list after its queue changed: the selection keeps its row number while
// that row still exists.
void PELQUIN::refreshList()
{
    if (listHeld_) {
        listChanged_ = true;
        return;
    }
    const int row = selectedRow();
    ++selecting_;
    if (!model_->sync())
        list_->viewport()->update();
    else if (row >= 1 && row <= model_->rowCount())
        selectRow(row);
    --selecting_;
}

void PELQUIN::holdList()
{
    ++listHeld_;
}

void PELQUIN::releaseList()
{
    if (--listHeld_ == 0 && listChanged_) {
        listChanged_ = false;
        refreshList();
    }
}

void PELQUIN::DISPLAYSELECTION()
{
    if (lists.ALLQUEUE.isEmpty())
        return;
    showRow(true);
}

// Shows the selected row's entry. Only a full showing (not the re-sort's)
// drops an emptied category or find result, clears the edit flag and
// refreshes the total, the found text's marks and the picture.
void PELQUIN::showRow(bool full)
{
    const ListEntry* entry = lists.ACTQUEUE->get(selectedRow());
    const bool anotherEntry = !entry || entry->POINTER != CURRENTPOINTER;
    if (entry) {
        CURRENTPOINTER = entry->POINTER;
        LETTER = letterOf(shownKey(*entry));
        showLetter();
    }
    if (full && lists.ACTQUEUE->isEmpty() && CURRENTTEXT != allCaption) {
        if (PENDINGFIND) {
            // An emptied find result is no category: its tab goes, "ALL" is shown.
            selectTab(allTabNumber);
            changeTab(false);
            return;
        }
        DELETECATEGORY();
        selectTab(allTabNumber);
    }
    if (!TESSARY.fetch(CURRENTPOINTER))
        CHECKERROR(QStringLiteral("Can't Select Quirlane"));
    displayRecord(anotherEntry);
    CURRENTRECORD = MOV;
    if (entry) {
        CURRENTSORTKEY = shownKey(*entry);
        CURRENTKEYTYPE = entry->KEYTYPE;
    }
    if (full) {
        RECORDCHANGED = 0;
        setSaveEnabled(false);
        showTotal();
        if (PENDINGFIND)
            markFound();
        showPicture();
    }
}

void PELQUIN::showNoEntry()
{
    MOV.clear();
    CURRENTRECORD = MOV;
    CURRENTPOINTER = 0;
    CURRENTSORTKEY.clear();
    LETTER = 0;
    showLetter();
    displayRecord(true);
    showPicture();
    RECORDCHANGED = 0;
    setSaveEnabled(false);
}

void PELQUIN::SELECTCURRENTENTRY()
{
    if (!rt::trimRight(NEWSORTKEY).isEmpty())
        CURRENTSORTKEY = NEWSORTKEY;
    const int row = lists.rowOfKey(rt::trimRight(CURRENTSORTKEY));
    if (row > 0)
        selectRow(row);
    showPicture();
}

void PELQUIN::showLetter()
{
    if (LETTER >= 1 && LETTER <= 26) {
        letters_->button(LETTER)->setChecked(true);
    } else if (QAbstractButton* checked = letters_->checkedButton()) {
        letters_->setExclusive(false);
        checked->setChecked(false);
        letters_->setExclusive(true);
    }
}

void PELQUIN::rowChanged()
{
    if (selecting_ || choicePending_)
        return;
    choicePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            choicePending_ = false;
            // The list makes its first row current when the focus comes into
            // it without one, selecting nothing; only a row the user selected
            // is a choice. So a choice whose save failed cannot come back by
            // itself with the focus.
            const QModelIndex current = list_->currentIndex();
            if (current.isValid() && list_->selectionModel()->isSelected(current))
                chooseRow();
        },
        Qt::QueuedConnection);
}

void PELQUIN::chooseRow()
{
    takeFocusedEntry();
    const int row = selectedRow();
    const ListEntry* entry = lists.ACTQUEUE->get(row);
    if (!entry)
        return;
    // A find result takes typing without marking the entry touched: leaving
    // an edited row of it asks first.
    if (PENDINGFIND && editsToLose()) {
        const int answer = askToSaveEdits(true);
        if (answer == rt::ButtonCancel) {
            selectRow(lists.rowOf(CURRENTPOINTER));
            return;
        }
        if (answer == rt::ButtonSave)
            RECORDCHANGED = 1;
        // The question's own event loop may have changed the list.
        entry = lists.ACTQUEUE->get(row);
        if (!entry)
            return;
    }
    NEWSORTKEY = shownKey(*entry);
    const qint32 pending = history.PENDINGADD;
    if (history.PENDINGADD) {
        if (!MOV.TITLE.isBlank()) {
            history.PENDINGADD = 0;
        } else {
            // Abandoned: nothing is left to save.
            DELETEPENDINGADD();
            RECORDCHANGED = 0;
            selectRow(row);
        }
    }
    if (RECORDCHANGED == 1) {
        if (!SAVERECORD()) {
            // The edit could not be saved: it stays shown, on its own row.
            NEWSORTKEY.clear();
            history.PENDINGADD = pending;
            selectRow(lists.rowOf(CURRENTPOINTER));
            return;
        }
    }
    DISPLAYSELECTION();
    NEWSORTKEY.clear();
}

void PELQUIN::letterChosen(int letter)
{
    if (!keepOrDropEdits()) {
        showLetter();
        return;
    }
    LETTER = letter;
    selectRow(lists.rowOfLetter(LETTER));
    DISPLAYSELECTION();
}

LiveEntries PELQUIN::purgeLiveEntries()
{
    LiveEntries live = readLiveEntries(TESSARY, leftOut_);
    // An empty list must never stand for entries that could not be read; a
    // file whose pages failed their check is refused by the open instead.
    if (rt::errorCode() != rt::NoError) {
        leftOut_.clear();
        if (TESSARY.finishPageCheck())
            rt::message(QStringLiteral("The entries of %1 could not be read: %2.|The window shows "
                                       "an empty collection; the file is unchanged.")
                            .arg(rt::trimRight(TESSARYFILE), rt::failureText()),
                        QStringLiteral("Open Quirlane File"), rt::Icon::Exclamation);
        return live;
    }
    if (!TESSARY.pageCheckRunning())
        deleteLeftOutRecords();
    return live;
}

void PELQUIN::deleteLeftOutRecords()
{
    if (leftOut_.empty())
        return;
    const std::vector<qint64> doomed = std::move(leftOut_);
    leftOut_.clear();
    // The records stay hidden either way; a file that refuses the change
    // keeps them until an open that can.
    if (!deleteLeftOut(TESSARY, doomed) && TESSARY.finishPageCheck())
        rt::message(QStringLiteral("The deleted entries of %1 could not be removed from the "
                                   "file: %2.|They stay hidden, and the next open of the file "
                                   "removes them.")
                        .arg(rt::trimRight(TESSARYFILE), rt::failureText()),
                    QStringLiteral("Open Quirlane File"), rt::Icon::Exclamation);
}

void PELQUIN::resort()
{
    // A new entry still pending is abandoned first.
    DELETEPENDINGADD();
    // The same purge as at open; entries go in by the new order.
    lists.ALLQUEUE.free();
    if (TESSARY.isOpen()) {
        const BusyCursor busy;
        LiveEntries live = purgeLiveEntries();
        lists.fillAllQueue(live, orderKey());
    }
    // The shown tab's list again, in the new order.
    CURRENTTAB = tabNumber(sheet_->currentIndex());
    const QString caption = sheet_->tabText(sheet_->currentIndex());
    if (PENDINGFIND && CURRENTTAB == PENDINGFIND) {
        // A find result is no category: its own rows, in the new order (from
        // the file's order, as the find gave them).
        std::vector<FoundRecord> found;
        found.reserve(lists.TABQUEUE.rows().size());
        for (const ListEntry& row : lists.TABQUEUE.rows())
            found.push_back({row.POINTER, row.SORTKEY, row.KEYTYPE});
        std::ranges::sort(found, {}, &FoundRecord::position);
        lists.fillFindResult(found, orderKey());
        designate(&lists.TABQUEUE, ShownKey::SortKey);
    } else if (caption != allCaption) {
        CURRENTTEXT = caption;
        designate(&lists.TABQUEUE, orderKey());
        lists.BUILDTABQUEUE(CURRENTTEXT);
    } else {
        CURRENTTEXT = allCaption;
        designate(&lists.ALLQUEUE, orderKey());
    }
    // The first row's entry shown, short of a full showing (see showRow).
    selectRow(1);
    if (!lists.ACTQUEUE->isEmpty())
        showRow(false);
    // Nothing edited any more; New, Duplicate and the list order enabled again.
    RECORDCHANGED = 0;
    setNewDuplicateEnabled(true, true);
    listByStars_->setEnabled(true);
    list_->viewport()->update();
    showPicture();
    // The re-read leaves out what the purge removed: a blank entry undo brought back.
    showTotal();
}

void PELQUIN::showPicture()
{
    QString path = picturePathOf(MOV.GRAPHICFILE.str(), TESSARYFILE);
    if (path.isEmpty())
        path = windows::noImagePath;
    const QString title = MOV.TITLE.str();
    image_->setAccessibleName(title.isEmpty() ? QStringLiteral("Cover")
                                              : QStringLiteral("Cover of ") + title);
    // Read on a thread of its own, so that a picture slow to decode never
    // holds up the window; the last one stays until the next is there, or
    // for a tenth of a second at most.
    pictures_.load(path, [this](const rt::Picture& picture) {
        picture_ = picture.image;
        fitPicture();
    });
    QTimer::singleShot(100, this, [this] {
        if (pictures_.busy() && !picture_.isNull()) {
            picture_ = QImage();
            fitPicture();
        }
    });
}

void PELQUIN::fitPicture()
{
    IWIDTH = 60;
    IHEIGHT = 80;
    if (!picture_.isNull()) {
        const QSizeF natural = units_.toUnits(picture_.size());
        IWIDTH = natural.width();
        IHEIGHT = natural.height();
    }
    IWIDTH = std::min(IWIDTH, 80.0);
    IHEIGHT = std::min(IHEIGHT, 100.0);
    Placed& placed = placed_[QStringLiteral("IMAGE")];
    // Once placed, the picture keeps above the letter bar and left of the fields.
    if (placed.current.x() > 0) {
        const double letterTop = unitGeometry(QStringLiteral("A")).y();
        const double panelLeft = unitGeometry(QStringLiteral("PANELUSE")).x();
        IHEIGHT = std::min(IHEIGHT, letterTop - placed.current.y() - 1);
        IWIDTH = std::min(IWIDTH, panelLeft - placed.current.x() - 1);
    }
    placed.current.setSize({IWIDTH, IHEIGHT});
    const QRect pixels = units_.toPixels(placed.current);
    image_->setGeometry(pixels);
    if (picture_.isNull()) {
        image_->clear();
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(picture_);
    if (pixmap.width() > pixels.width() || pixmap.height() > pixels.height())
        pixmap = pixmap.scaled(pixels.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image_->setPixmap(pixmap);
}

// Category tabs.

void PELQUIN::createCategoryTab(int n, const QString& caption)
{
    ++selecting_;
    // The find-result tab keeps the number after the last category tab.
    if (PENDINGFIND && PENDINGFIND == n) {
        QObject* findTab = control(n);
        numbered_.erase(n);
        PENDINGFIND = tabNumber(tabIndex(n) + 1);
        number(PENDINGFIND, findTab);
        if (CURRENTTAB == n)
            CURRENTTAB = PENDINGFIND;
    }
    QObject* tab = sheet_->insertTab(tabIndex(n), caption);
    tab->setObjectName(QStringLiteral("TAB%1").arg(n));
    number(n, tab);
    --selecting_;
}

int PELQUIN::sheetIndex(int n) const
{
    const QObject* tab = control(n);
    if (!tab)
        return -1;
    // Tabs stand at the index of their number; a search is the fallback.
    const int index = tabIndex(n);
    return sheet_->widget(index) == tab ? index : sheet_->indexOf(tab);
}

void PELQUIN::removeTab(int n)
{
    const int index = sheetIndex(n);
    if (index < 0)
        return;
    ++selecting_;
    numbered_.erase(n);
    sheet_->removeTab(index);
    SHEET = sheet_->currentIndex() + 1;
    --selecting_;
}

QString PELQUIN::sheetCaption(int n) const
{
    return sheet_->tabText(sheetIndex(n));
}

void PELQUIN::selectTab(int n)
{
    const int index = sheetIndex(n);
    if (index < 0)
        return;
    ++selecting_;
    sheet_->setCurrentIndex(index);
    SHEET = sheet_->currentIndex() + 1;
    --selecting_;
}

void PELQUIN::fillDropLists()
{
    // The field shows the same text afterwards: nothing of it is taken into MOV.
    ++displaying_;
    auto fill = [](QComboBox* combo, const QStringList& items) {
        const QString text = combo->currentText();
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
        combo->setEditText(text);
    };
    QStringList categories, artists;
    for (const CategoryEntry& e : lists.CATEGORYQUEUE.rows())
        categories << e.CATEGORY;
    for (const ArtistEntry& e : lists.ARTISTQUEUE.rows())
        artists << e.ARTIST;
    for (const GridField& f : grid_) {
        if (f.field == Record::CATEGORY_FIELD)
            fill(qobject_cast<QComboBox*>(f.widget), categories);
        else if (f.field == Record::ARTIST_FIELD)
            fill(qobject_cast<QComboBox*>(f.widget), artists);
    }
    --displaying_;
}

void PELQUIN::INSERTCATEGORY()
{
    const QString category = MOV.CATEGORY;
    if (!lists.addCategory(category))
        return;
    CHECKERROR(QStringLiteral("Can't Add Category"));
    createCategoryTab(tabNumber(lists.CATEGORYQUEUE.records()), category);
    RENAMECATEGORIES();
    fillDropLists();
}

void PELQUIN::RENAMECATEGORIES()
{
    for (int n = 1; n <= lists.CATEGORYQUEUE.records(); ++n)
        sheet_->setTabText(sheetIndex(tabNumber(n)), lists.CATEGORYQUEUE.get(n)->CATEGORY);
}

void PELQUIN::DELETECATEGORY()
{
    const int row = tabIndex(CURRENTTAB);
    lists.CATEGORYQUEUE.get(row);
    CHECKERROR(QStringLiteral("Can't Get Sheet Choice"));
    lists.CATEGORYQUEUE.remove(row);
    removeTab(tabNumber(lists.CATEGORYQUEUE.records() + 1));
    RENAMECATEGORIES();
    fillDropLists();
}

void PELQUIN::INSERTARTIST()
{
    if (!lists.addArtist(MOV.ARTIST))
        return;
    CHECKERROR(QStringLiteral("Can't Add Comic"));
    fillDropLists();
}

void PELQUIN::removeFindTab()
{
    if (PENDINGFIND)
        removeTab(PENDINGFIND);
    PENDINGFIND = 0;
}

void PELQUIN::changeTab(bool ask)
{
    // A tab of another caption drops the shown entry's edits: asked first.
    // A save may insert a category tab and move the captions on, so the
    // chosen tab is found again by its caption.
    const QString chosen = sheet_->tabText(sheet_->currentIndex());
    if (ask && chosen != CURRENTTEXT) {
        const bool canStay = control(CURRENTTAB) != nullptr;
        if (!keepOrDropEdits(canStay)) {
            selectTab(CURRENTTAB);
            return;
        }
        if (sheet_->tabText(sheet_->currentIndex()) != chosen) {
            for (int i = 0; i < sheet_->count(); ++i) {
                if (sheet_->tabText(i) == chosen) {
                    selectTab(tabNumber(i));
                    break;
                }
            }
        }
    }
    // Another tab ends the find result.
    if (PENDINGFIND) {
        removeFindTab();
        if (!history.UNDOQUEUE.isEmpty())
            setUndoEnabled(true);
    }
    SHEET = sheet_->currentIndex() + 1;
    CURRENTTAB = tabNumber(SHEET - 1);
    const QString caption = sheet_->tabText(sheet_->currentIndex());
    // The same caption keeps its list and selection.
    if (caption == CURRENTTEXT)
        return;
    DELETEPENDINGADD();
    if (caption == allCaption) {
        CURRENTTEXT = allCaption;
        designate(&lists.ALLQUEUE, orderKey());
    } else {
        // A category's list is built afresh; an empty one loses its tab.
        CURRENTTEXT = caption;
        designate(&lists.TABQUEUE, orderKey());
        lists.BUILDTABQUEUE(CURRENTTEXT);
        if (lists.TABQUEUE.isEmpty()) {
            DELETECATEGORY();
            selectTab(allTabNumber);
            return;
        }
    }
    // The new list's first entry shown.
    selectRow(1);
    DISPLAYSELECTION();
    setNewDuplicateEnabled(true, true);
    list_->viewport()->update();
}

// Enabled states.

void PELQUIN::setNewDuplicateEnabled(bool buttons, bool menuItems)
{
    tools_.value(QStringLiteral("NEW"))->setEnabled(buttons);
    tools_.value(QStringLiteral("DUPLICATE"))->setEnabled(buttons);
    action(QStringLiteral("FILMNEW"))->setEnabled(menuItems);
    action(QStringLiteral("FILMDUPLICATE"))->setEnabled(menuItems);
}

void PELQUIN::setSaveEnabled(bool enabled)
{
    tools_.value(QStringLiteral("SAVE"))->setEnabled(enabled);
    action(QStringLiteral("FILMSAVE"))->setEnabled(enabled);
}

void PELQUIN::setUndoEnabled(bool enabled)
{
    tools_.value(QStringLiteral("UNDO"))->setEnabled(enabled);
    action(QStringLiteral("FILMUNDO"))->setEnabled(enabled);
}

void PELQUIN::showTotal()
{
    TOTALENTRIES = lists.listedEntries(history.PENDINGADD);
    totalEntries_->setText(QString::number(TOTALENTRIES));
}

void PELQUIN::editTracking(bool typed)
{
    if (PENDINGFIND) {
        setSaveEnabled(false);
    } else if (!lists.ALLQUEUE.isEmpty()) {
        setSaveEnabled(true);
        RECORDCHANGED = 1;
    } else if (!typed) {
        // Once, when the field is entered; not again at every key.
        procedureCalls().PRESSADD();
    }
}
