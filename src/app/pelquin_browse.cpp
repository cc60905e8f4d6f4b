// Browsing: the list queues, the active list, showing an entry, the letter
// bar, the re-sort and the category tabs.
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/collection.h"
#include "runtime/picture.h"
#include "runtime/text.h"
#include "services/check_error.h"
#include "windows/window_layout.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QToolButton>

void PELQUIN::designate(ListQueue* queue, ShownKey field)
{
    ++selecting_;
    ACTQUEUE = queue;
    ACTSORTKEY = field;
    model_->setSource(queue, field);
    --selecting_;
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
    const int row = selectedRow();
    ++selecting_;
    model_->reset();
    if (row >= 1 && row <= model_->rowCount())
        selectRow(row);
    --selecting_;
}

void PELQUIN::sortAllQueue()
{
    if (LISTBYSTARS)
        ALLQUEUE.sort([](const ListEntry& e) -> const QString& { return e.STARKEY; });
    else
        ALLQUEUE.sort([](const ListEntry& e) -> const QString& { return e.TITLEKEY; });
}

void PELQUIN::INSERTQUEUE()
{
    ListEntry entry;
    entry.CATEGORY = MOV.CATEGORY;
    entry.POINTER = static_cast<qint32>(TESSARY.position());
    entry.TITLEKEY = MOV.TITLEKEY;
    entry.STARKEY = MOV.ARTISTKEY;
    if (LISTBYSTARS)
        ALLQUEUE.add(std::move(entry),
                     [](const ListEntry& e) -> const QString& { return e.STARKEY; });
    else
        ALLQUEUE.add(std::move(entry),
                     [](const ListEntry& e) -> const QString& { return e.TITLEKEY; });
    if (ACTQUEUE == &ALLQUEUE)
        refreshList();
}

void PELQUIN::DELETEQUEUE()
{
    DELETEQUEUE(TESSARY.position());
}

void PELQUIN::DELETEQUEUE(qint64 position)
{
    if (ALLQUEUE.isEmpty()) {
        ALLQUEUE.get(1);
        CHECKERROR(QStringLiteral("Can't Get Element"));
    }
    int row = 1;
    while (row <= ALLQUEUE.records()) {
        const ListEntry* entry = ALLQUEUE.get(row);
        if (!entry) {
            CHECKERROR(QStringLiteral("Can't Get Element"));
            break;
        }
        if (entry->POINTER == position) {
            ALLQUEUE.remove(row);
            CHECKERROR(QStringLiteral("Can't Delete Element"));
        } else {
            ++row;
        }
    }
    if (ACTQUEUE == &ALLQUEUE)
        refreshList();
    if (CURRENTTEXT != allCaption)
        BUILDTABQUEUE();
}

void PELQUIN::BUILDTABQUEUE()
{
    TABQUEUE.free();
    for (const ListEntry& entry : ALLQUEUE.rows()) {
        if (rt::sameText(entry.CATEGORY, CURRENTTEXT)) {
            ListEntry copy = entry;
            copy.CATEGORY.clear();
            TABQUEUE.append(std::move(copy));
        }
    }
    if (ACTQUEUE == &TABQUEUE)
        refreshList();
    if (TABQUEUE.isEmpty()) {
        selectTab(46);
        QMetaObject::invokeMethod(this, &PELQUIN::changeTab, Qt::QueuedConnection);
    }
}

void PELQUIN::DISPLAYSELECTION()
{
    if (ALLQUEUE.isEmpty())
        return;
    showRow(true);
}

// DISPLAYSELECTION's steps 2 and 4 to 9; the re-sort leaves out 3 and 8.
void PELQUIN::showRow(bool full)
{
    const ListEntry* entry = ACTQUEUE->get(selectedRow());
    if (entry) {
        CURRENTPOINTER = entry->POINTER;
        LETTER = letterOf(shownKey(*entry));
        showLetter();
    }
    if (full && ACTQUEUE->isEmpty() && CURRENTTEXT != allCaption) {
        DELETECATEGORY();
        selectTab(46);
    }
    TESSARY.fetch(CURRENTPOINTER);
    CHECKERROR(QStringLiteral("Can't Select Quirlane"));
    displayRecord();
    CURRENTRECORD = MOV;
    if (entry) {
        CURRENTSORTKEY = shownKey(*entry);
        CURRENTKEYTYPE = entry->KEYTYPE;
    }
    if (full) {
        RECORDCHANGED = 0;
        setSaveEnabled(false);
        if (PENDINGFIND)
            markFound();
        showPicture();
    }
}

void PELQUIN::SELECTCURRENTENTRY()
{
    if (!rt::trimRight(NEWSORTKEY).isEmpty())
        CURRENTSORTKEY = NEWSORTKEY;
    const int row = ACTQUEUE->find(
        [&](const ListEntry& e) { return rt::sameText(shownKey(e), CURRENTSORTKEY); });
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

void PELQUIN::chooseRow()
{
    takeFocusedEntry();
    const int row = selectedRow();
    const ListEntry* entry = ACTQUEUE->get(row);
    if (!entry)
        return;
    NEWSORTKEY = shownKey(*entry);
    const qint32 pending = PENDINGADD;
    if (PENDINGADD) {
        if (!MOV.TITLE.isBlank()) {
            PENDINGADD = 0;
        } else {
            // Abandoned: nothing is left to save.
            DELETEPENDINGADD();
            RECORDCHANGED = 0;
            selectRow(row);
        }
    }
    if (RECORDCHANGED == 1 && !SAVERECORD()) {
        // The edit could not be saved: it stays shown, on its own row.
        NEWSORTKEY.clear();
        PENDINGADD = pending;
        selectRow(ACTQUEUE->find([&](const ListEntry& e) { return e.POINTER == CURRENTPOINTER; }));
        return;
    }
    DISPLAYSELECTION();
    NEWSORTKEY.clear();
}

void PELQUIN::letterChosen(int letter)
{
    LETTER = letter;
    int reached = 0;
    const int steps = ALLQUEUE.records();
    const int rows = ACTQUEUE->records();
    for (int row = 1; row <= steps && row <= rows; ++row) {
        if (letterOf(shownKey(ACTQUEUE->rows()[static_cast<size_t>(row - 1)])) >= LETTER) {
            reached = row;
            break;
        }
    }
    if (reached == 0)
        reached = rows;
    selectRow(reached);
    DISPLAYSELECTION();
}

std::vector<LiveEntry> PELQUIN::purgeLiveEntries()
{
    std::vector<LiveEntry> live = purgeAtOpen(TESSARY);
    // An empty list must never stand for entries that could not be read.
    if (rt::errorCode() != rt::NoError)
        rt::message(QStringLiteral("The entries of %1 could not be read: %2.|The window shows "
                                   "an empty collection; the file is unchanged.")
                        .arg(rt::trimRight(TESSARYFILE), rt::errorCode() == rt::FileSystemErr
                                                             ? rt::fileErrorText()
                                                             : rt::errorText()),
                    QStringLiteral("Open Quirlane File"), rt::Icon::Exclamation);
    return live;
}

void PELQUIN::fillAllQueue(std::vector<LiveEntry>& live)
{
    // One pass, one sort: a large collection loads in O(n log n).
    ALLQUEUE.rows().reserve(live.size());
    for (LiveEntry& e : live) {
        ListEntry entry;
        entry.POINTER = e.position;
        entry.TITLEKEY = std::move(e.titleKey);
        entry.STARKEY = std::move(e.artistKey);
        entry.CATEGORY = std::move(e.category);
        ALLQUEUE.append(std::move(entry));
    }
    sortAllQueue();
}

void PELQUIN::resort()
{
    // 1.
    DELETEPENDINGADD();
    // 2. The same purge as at open; entries go in by the new order.
    ALLQUEUE.free();
    if (TESSARY.isOpen()) {
        std::vector<LiveEntry> live = purgeLiveEntries();
        fillAllQueue(live);
    }
    // 3.
    CURRENTTAB = 46 + sheet_->currentIndex();
    const QString caption = sheet_->tabText(sheet_->currentIndex());
    if (caption != allCaption) {
        CURRENTTEXT = caption;
        designate(&TABQUEUE, orderKey());
        BUILDTABQUEUE();
    } else {
        CURRENTTEXT = allCaption;
        designate(&ALLQUEUE, orderKey());
    }
    // 4.
    selectRow(1);
    if (!ACTQUEUE->isEmpty())
        showRow(false);
    // 5.
    RECORDCHANGED = 0;
    setNewDuplicateEnabled(true, true);
    listByStars_->setEnabled(true);
    list_->viewport()->update();
    showPicture();
}

void PELQUIN::showPicture()
{
    QString path = MOV.GRAPHICFILE.str();
    if (path.isEmpty())
        path = windows::noImagePath;
    else if (QFileInfo(path).isRelative())
        path = QFileInfo(TESSARYFILE).absoluteDir().filePath(path);
    picture_ = rt::loadPicture(path);
    fitPicture();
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
        number(++PENDINGFIND, findTab);
        if (CURRENTTAB == n)
            CURRENTTAB = PENDINGFIND;
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TAB%1").arg(n));
    sheet_->insertTab(n - 46, page, caption);
    number(n, page);
    --selecting_;
}

void PELQUIN::removeTab(int n)
{
    auto* page = qobject_cast<QWidget*>(control(n));
    if (!page)
        return;
    ++selecting_;
    sheet_->removeTab(sheet_->indexOf(page));
    numbered_.erase(n);
    delete page;
    SHEET = sheet_->currentIndex() + 1;
    --selecting_;
}

QString PELQUIN::sheetCaption(int n) const
{
    auto* page = qobject_cast<QWidget*>(control(n));
    return page ? sheet_->tabText(sheet_->indexOf(page)) : QString();
}

void PELQUIN::selectTab(int n)
{
    auto* page = qobject_cast<QWidget*>(control(n));
    if (!page)
        return;
    ++selecting_;
    sheet_->setCurrentWidget(page);
    SHEET = sheet_->currentIndex() + 1;
    --selecting_;
}

void PELQUIN::fillDropLists()
{
    auto fill = [](QComboBox* combo, const QStringList& items) {
        const QString text = combo->currentText();
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
        combo->setEditText(text);
    };
    QStringList categories, artists;
    for (const CategoryEntry& e : CATEGORYQUEUE.rows())
        categories << e.CATEGORY;
    for (const ArtistEntry& e : ARTISTQUEUE.rows())
        artists << e.ARTIST;
    for (const GridField& f : grid_) {
        if (f.field == Record::CATEGORY_FIELD)
            fill(qobject_cast<QComboBox*>(f.widget), categories);
        else if (f.field == Record::ARTIST_FIELD)
            fill(qobject_cast<QComboBox*>(f.widget), artists);
    }
}

void PELQUIN::INSERTCATEGORY()
{
    const QString category = MOV.CATEGORY;
    if (category.isEmpty())
        return;
    if (CATEGORYQUEUE.find([&](const CategoryEntry& e) { return e.CATEGORY == category; }) > 0)
        return;
    CATEGORYQUEUE.add({category},
                      [](const CategoryEntry& e) -> const QString& { return e.CATEGORY; });
    CHECKERROR(QStringLiteral("Can't Add Category"));
    createCategoryTab(46 + CATEGORYQUEUE.records(), category);
    RENAMECATEGORIES();
    fillDropLists();
}

void PELQUIN::RENAMECATEGORIES()
{
    for (int n = 1; n <= CATEGORYQUEUE.records(); ++n) {
        if (auto* page = qobject_cast<QWidget*>(control(46 + n)))
            sheet_->setTabText(sheet_->indexOf(page), CATEGORYQUEUE.get(n)->CATEGORY);
    }
}

void PELQUIN::DELETECATEGORY()
{
    const int row = CURRENTTAB - 46;
    CATEGORYQUEUE.get(row);
    CHECKERROR(QStringLiteral("Can't Get Sheet Choice"));
    CATEGORYQUEUE.remove(row);
    removeTab(47 + CATEGORYQUEUE.records());
    RENAMECATEGORIES();
    fillDropLists();
}

void PELQUIN::INSERTARTIST()
{
    const QString artist = MOV.ARTIST;
    if (artist.isEmpty())
        return;
    if (ARTISTQUEUE.find([&](const ArtistEntry& e) { return e.ARTIST == artist; }) > 0)
        return;
    ARTISTQUEUE.add({artist}, [](const ArtistEntry& e) -> const QString& { return e.ARTIST; });
    CHECKERROR(QStringLiteral("Can't Add Comic"));
    fillDropLists();
}

void PELQUIN::removeFindTab()
{
    if (PENDINGFIND)
        removeTab(PENDINGFIND);
    PENDINGFIND = 0;
}

void PELQUIN::changeTab()
{
    // 1.
    if (PENDINGFIND) {
        removeFindTab();
        if (!UNDOQUEUE.isEmpty())
            setUndoEnabled(true);
    }
    // 2.
    SHEET = sheet_->currentIndex() + 1;
    CURRENTTAB = 45 + SHEET;
    const QString caption = sheet_->tabText(sheet_->currentIndex());
    // 3.
    if (caption == CURRENTTEXT)
        return;
    // 4.
    DELETEPENDINGADD();
    if (caption == allCaption) {
        // 5.
        CURRENTTEXT = allCaption;
        designate(&ALLQUEUE, orderKey());
    } else {
        // 6.
        CURRENTTEXT = caption;
        designate(&TABQUEUE, orderKey());
        BUILDTABQUEUE();
        if (TABQUEUE.isEmpty()) {
            DELETECATEGORY();
            selectTab(46);
            return;
        }
    }
    // 7.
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
    totalEntries_->setText(QString::number(TOTALENTRIES));
}

void PELQUIN::editTracking(bool typed)
{
    if (PENDINGFIND) {
        setSaveEnabled(false);
    } else if (!ALLQUEUE.isEmpty()) {
        setSaveEnabled(true);
        RECORDCHANGED = 1;
    } else if (!typed) {
        // Once, when the field is entered; not again at every key.
        procedureCalls().PRESSADD();
    }
}
