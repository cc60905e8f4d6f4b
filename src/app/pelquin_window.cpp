// SPDX-License-Identifier: GPL-3.0-or-later
// The window description of PELQUIN: menus, controls and the field grid, in
// window units, and the binding of the grid to MOV.
#include "app/pelquin.h"
#include "app/tab_sheet.h"
#include "data/captions.h"
#include "data/collection.h"
#include "reports/report_registry.h"
#include "runtime/interaction.h"
#include "runtime/text.h"
#include "runtime/values.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

namespace {

QString str(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

enum class Row
{
    Menu,
    Item,
    Separator,
    Reports // the registry's rows of a menu
};

struct MenuRow
{
    Row kind;
    const char16_t* text = nullptr;
    const char16_t* key = nullptr;
    const char16_t* control = nullptr;
    int number = 0; // the item's control number; 0: none
    rpt::ReportMenu reports = rpt::ReportMenu::None;
};

// Menus in menu order. The report and label items take the numbers their
// registry rows give; the two help items have no control name in the
// description and take none (their object names only serve lookups).
const MenuRow menuTable[] = {
    {Row::Menu, u"&File"},
    {Row::Item, u"&New Quirlane File...", u"Ctrl+B", u"FILENEW", 1},
    {Row::Item, u"&Open Quirlane File ...", u"Ctrl+O", u"FILEOPEN", 2},
    {Row::Item, u"&Save Quirlane File As ...", u"Ctrl+A", u"FILESAVEAS", 3},
    {Row::Separator},
    {Row::Item, u"Convert To .CSV (comma-delimited) File...", nullptr, u"CONVERTTOCSV", 4},
    {Row::Item, u"Convert From .CSV (comma-delimited) File...", nullptr, u"CONVERTFROMCSV", 5},
    // Added beside the described items: no numbers, so that theirs stay.
    {Row::Item, u"Import Spreadsheet...", nullptr, u"IMPORTSHEET"},
    {Row::Item, u"Export Spreadsheet...", nullptr, u"EXPORTSHEET"},
    {Row::Separator},
    {Row::Item, u"E&xit", nullptr, u"FILEEXIT", 6},
    {Row::Menu, u"&Comic Book"},
    {Row::Item, u"&New", u"Ctrl+N", u"FILMNEW", 7},
    {Row::Item, u"Du&plicate", u"Ctrl+M", u"FILMDUPLICATE", 8},
    {Row::Item, u"&Delete", u"Ctrl+D", u"FILMDELETE", 9},
    {Row::Item, u"&Save", u"Ctrl+S", u"FILMSAVE", 10},
    {Row::Item, u"&Undo", u"Ctrl+U", u"FILMUNDO", 11},
    {Row::Item, u"&Find", u"Ctrl+F", u"FILMFIND", 12},
    {Row::Menu, u"&Graphics"},
    {Row::Item, u"View Graphic", u"Ctrl+I", u"GRAPHICVIEW", 13},
    {Row::Separator},
    {Row::Item, u"New Graphic", u"Ctrl+G", u"GRAPHICNEW", 14},
    {Row::Menu, u"&Labels"},
    {Row::Reports, nullptr, nullptr, nullptr, 0, rpt::ReportMenu::Labels},
    {Row::Menu, u"&Reports"},
    {Row::Reports, nullptr, nullptr, nullptr, 0, rpt::ReportMenu::Reports},
    // "C" is the Comic Book menu's access key.
    {Row::Menu, u"C&ustom Fields"},
    {Row::Item, u"Set up Custom Field Names", nullptr, u"CUSTOMFIELDS", 38},
    {Row::Menu, u"&Help"},
    {Row::Item, u"&How to Use Quirlane...", nullptr, u"HELPCONTENTS"},
    {Row::Item, u"&Search Quirlane Help...", nullptr, u"HELPSEARCH"},
    // The two "Go to" items take access keys of their own.
    {Row::Item, u"Go to &Quirlane Home Page...", nullptr, u"QUIRLANE", 39},
    {Row::Separator},
    {Row::Item, u"Go to &Orvane...", nullptr, u"ORVANE", 40},
    {Row::Separator},
    {Row::Item, u"&About Quirlane ...", nullptr, u"HELPABOUT", 41},
};

// The registry's rows of a menu, in the order of their control numbers.
std::vector<const rpt::ReportEntry*> reportItems(rpt::ReportMenu menu)
{
    std::vector<const rpt::ReportEntry*> items;
    for (const rpt::ReportEntry& e : rpt::reportEntries())
        if (e.menu == menu)
            items.push_back(&e);
    std::ranges::sort(items, {}, &rpt::ReportEntry::number);
    return items;
}

enum class Kind
{
    List,
    IconButton,
    Text,
    Picture,
    Button,
    Check,
    Panel
};

struct ControlRow
{
    const char16_t* name;
    Kind kind;
    const char16_t* text;
    const char16_t* hint;
    double x, y, w, h; // blank (-1): natural size
    bool ariel;        // font "Ariel"
    const char16_t* icon = nullptr;
};

// The window controls after the letter bar, numbered from 573 in this order.
const ControlRow controlTable[] = {
    {u"FILMLIST", Kind::List, nullptr, nullptr, 9, 21, 185, 192, false},
    {u"NEW", Kind::IconButton, nullptr, u"Add New Comic Book", 205, 20, 25, 25, false, u"tool-new"},
    {u"DUPLICATE", Kind::IconButton, nullptr, u"Create Duplicate Comic Book", 230, 20, 25, 25,
     false, u"tool-duplicate"},
    {u"DELETE", Kind::IconButton, nullptr, u"Delete Comic Book", 255, 20, 25, 25, false,
     u"tool-delete"},
    {u"SAVE", Kind::IconButton, nullptr, u"Save Comic Book Contents", 280, 20, 25, 25, false,
     u"tool-save"},
    {u"UNDO", Kind::IconButton, nullptr, u"Undo Last Operation", 305, 20, 25, 25, false,
     u"tool-undo"},
    {u"FIND", Kind::IconButton, nullptr, u"Find Matching Comic Book", 330, 20, 25, 25, false,
     u"tool-find"},
    {u"COMMENT", Kind::IconButton, nullptr, u"Comic Book History", 355, 20, 25, 25, false,
     u"tool-history"},
    {u"SONGSWINDOW", Kind::IconButton, nullptr, u"Characters and Story", 380, 20, 25, 25, false,
     u"tool-story"},
    {u"ADDPIC", Kind::Text, u"ADD", nullptr, 207, 45, -1, -1, true},
    {u"COPYPIC", Kind::Text, u"COPY", nullptr, 230, 45, -1, -1, true},
    {u"DELETEPIC", Kind::Text, u"DELETE", nullptr, 255, 45, -1, -1, true},
    {u"SAVEPIC", Kind::Text, u"SAVE", nullptr, 280, 45, -1, -1, true},
    {u"UNDOPIC", Kind::Text, u"UNDO", nullptr, 305, 45, -1, -1, true},
    {u"FINDPIC", Kind::Text, u"FIND", nullptr, 330, 45, -1, -1, true},
    {u"REVIEWPIC", Kind::Text, u"HISTORY", nullptr, 352, 45, -1, -1, true},
    {u"CASTPIC", Kind::Text, u"STORY", nullptr, 380, 45, -1, -1, true},
    {u"IMAGE", Kind::Picture, nullptr, nullptr, 0, 0, 60, 80, false},
    {u"IMAGEBUTTON", Kind::Button, u"View Graphic", u"View Full Size Image", 0, 0, -1, -1, true},
    {u"ADDBUTTON", Kind::Button, u"Add Graphic", u"Add Graphic", 0, 0, -1, -1, true},
    {u"LISTBYSTARS", Kind::Check, u"Sort by Publisher:", nullptr, 9, 217, -1, -1, true},
    {u"TOTMOV", Kind::Text, u"Total Comic Books:", nullptr, 96, 217, -1, -1, true},
    {u"TOTALENTRIES", Kind::Text, nullptr, nullptr, 165, 219, -1, -1, true},
    {u"PANELUSE", Kind::Panel, nullptr, nullptr, 199, 58, 213, 173, false},
};

const QRectF sheetPlace(3, 3, 417, 249);
const QRectF letterBarPlace(9, 14, 347, 22);
constexpr double letterX0 = 9, letterStep = 13, letterY = 235, letterSize = 13;

// Where the field grid's entries stand, in window units; which field stands
// in which row and column is in recordFields. The captions and entries are
// controls 597 to 632, captions and entries alternating, left before right,
// row by row.
constexpr double rowY[] = {63, 80, 96, 113, 130, 147, 164, 181, 197, 214};
static_assert(std::size(rowY) == gridRows);
struct GridColumnPlace
{
    double captionX, entryX, entryWidth;
};
constexpr GridColumnPlace leftColumn{.captionX = 203, .entryX = 239, .entryWidth = 70};
constexpr GridColumnPlace rightColumn{.captionX = 317, .entryX = 355, .entryWidth = 50};
struct EntryPlace
{
    int field;
    double entryX, entryWidth;
};
// The title and the category reach over the empty right column; the issue
// date's entry leaves room for its longer caption.
constexpr EntryPlace ownPlaces[] = {
    {.field = Record::TITLE_FIELD, .entryX = leftColumn.entryX, .entryWidth = 150},
    {.field = Record::CATEGORY_FIELD, .entryX = leftColumn.entryX, .entryWidth = 100},
    {.field = Record::COPYDATE_FIELD, .entryX = 375, .entryWidth = 30},
};
constexpr double entryHeight = 12;

// An entry with a drop list. The wheel steps from the value shown to its
// neighbour in the list, and only while the entry has the focus: over
// another, the wheel goes on to the window as it does elsewhere.
class DropList final : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (!hasFocus() || count() == 0) {
            event->ignore();
            return;
        }
        const int dy = event->angleDelta().y();
        if (dy == 0) {
            event->ignore();
            return;
        }
        // The list sorts by text; a value not in it lies between two items.
        QStringList items;
        for (int i = 0; i < count(); ++i)
            items << itemText(i);
        const QString shown = currentText();
        const int at = int(std::lower_bound(items.cbegin(), items.cend(), shown) - items.cbegin());
        const bool listed = at < count() && items[at] == shown;
        const int target = dy > 0 ? at - 1 : (listed ? at + 1 : at);
        event->accept();
        if (target < 0 || target >= count())
            return;
        setCurrentIndex(target);
        Q_EMIT activated(target);
    }
};

// On Linux Qt names an editable combo box after its text, so a screen
// reader says only the value. A drop list is named as any other entry is,
// its value apart.
class DropListAccessible final : public QAccessibleWidget
{
public:
    explicit DropListAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return static_cast<const QComboBox*>(widget())->currentText();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* dropListAccessible(const QString& className, QObject* object)
{
    if (className == u"QComboBox")
        if (auto* list = dynamic_cast<DropList*>(object))
            return new DropListAccessible(list);
    return nullptr;
}

QFont arielFont()
{
    return rt::DialogUnits::windowFont(QStringLiteral("Arial"), 8);
}

QIcon resourceIcon(const QString& name)
{
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace

const QString PELQUIN::TITLESTRING =
    QStringLiteral("'Quirlane'").leftJustified(39, u' ') + QStringLiteral(".");

void PELQUIN::number(int n, QObject* control)
{
    numbered_[n] = control;
    control->setProperty("controlNumber", n);
}

QWidget* PELQUIN::addPlaced(QWidget* widget, const QRectF& design)
{
    QRectF rect = design;
    if (rect.width() < 0 || rect.height() < 0) {
        const QSizeF natural = units_.toUnits(widget->sizeHint());
        if (rect.width() < 0)
            rect.setWidth(natural.width());
        if (rect.height() < 0)
            rect.setHeight(natural.height());
    }
    placed_[widget->objectName()] = {widget, rect, rect};
    widget->setGeometry(units_.toPixels(rect));
    return widget;
}

void PELQUIN::buildMenus()
{
    QMenu* menu = nullptr;
    auto addItem = [this, &menu](const QString& text, const QString& name, int number) {
        QAction* item = menu->addAction(text);
        item->setObjectName(name);
        actions_.insert(name, item);
        if (number > 0)
            this->number(number, item);
        return item;
    };
    for (const MenuRow& row : menuTable) {
        if (!menu && row.kind != Row::Menu)
            continue; // the table opens with a menu
        switch (row.kind) {
        case Row::Menu:
            menu = menuBar()->addMenu(str(row.text));
            break;
        case Row::Separator:
            menu->addSeparator();
            break;
        case Row::Item: {
            QAction* item = addItem(str(row.text), str(row.control), row.number);
            if (row.key)
                item->setShortcut(QKeySequence(str(row.key)));
            break;
        }
        case Row::Reports:
            for (const rpt::ReportEntry* e : reportItems(row.reports)) {
                if (e->separated && !menu->isEmpty())
                    menu->addSeparator();
                addItem(e->text.item(), e->control, e->number);
            }
            break;
        }
    }
}

void PELQUIN::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    sheet_ = new TabSheet(central);
    sheet_->setObjectName(QStringLiteral("SHEET"));
    number(45, sheet_);
    addPlaced(sheet_, sheetPlace);
    QObject* all = sheet_->addTab(allCaption);
    all->setObjectName(allCaption);
    number(allTabNumber, all);

    // The option group only holds the letters together; it takes no clicks.
    auto* letterBar = new QWidget(central);
    letterBar->setObjectName(QStringLiteral("LETTER"));
    letterBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    number(546, letterBar);
    addPlaced(letterBar, letterBarPlace);
    letters_ = new QButtonGroup(this);
    letters_->setExclusive(true);
    for (int n = 1; n <= 26; ++n) {
        const QChar letter(u'A' + n - 1);
        auto* button = new QToolButton(central);
        button->setObjectName(letter == u'K' ? QStringLiteral("KA") : QString(letter));
        button->setCheckable(true);
        button->setAutoRaise(true);
        const QIcon icon = resourceIcon(QStringLiteral("letter-%1").arg(letter.toLower()));
        if (icon.isNull())
            button->setText(letter);
        else
            button->setIcon(icon);
        button->setToolTip(letter);
        letters_->addButton(button, n);
        number(546 + n, button);
        addPlaced(button, {letterX0 + letterStep * (n - 1), letterY, letterSize, letterSize});
    }

    int n = 573;
    for (const ControlRow& row : controlTable) {
        const QString name = str(row.name);
        QWidget* widget = nullptr;
        switch (row.kind) {
        case Kind::List: {
            list_ = new QListView(central);
            list_->setUniformItemSizes(true);
            list_->setSelectionMode(QAbstractItemView::SingleSelection);
            list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
            list_->setLayoutMode(QListView::SinglePass);
            list_->setStyleSheet(QStringLiteral("QListView::item { padding-left: 2px; }"));
            widget = list_;
            break;
        }
        case Kind::IconButton: {
            auto* button = new QToolButton(central);
            const QIcon icon = resourceIcon(str(row.icon));
            if (icon.isNull())
                button->setText(str(row.hint).section(u' ', 0, 0));
            else
                button->setIcon(icon);
            button->setAutoRaise(true);
            tools_.insert(name, button);
            widget = button;
            break;
        }
        case Kind::Text: {
            auto* label = new QLabel(str(row.text), central);
            label->setTextFormat(Qt::PlainText);
            if (name == u"TOTALENTRIES") {
                totalEntries_ = label;
                label->setText(QString(10, u'0')); // room for ten digits
            }
            widget = label;
            break;
        }
        case Kind::Picture:
            image_ = new QLabel(central);
            image_->setAlignment(Qt::AlignCenter);
            widget = image_;
            break;
        case Kind::Button:
            widget = new QPushButton(str(row.text), central);
            break;
        case Kind::Check:
            listByStars_ = new QCheckBox(str(row.text), central);
            widget = listByStars_;
            break;
        case Kind::Panel: {
            auto* panel = new QFrame(central);
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            widget = panel;
            break;
        }
        }
        widget->setObjectName(name);
        if (row.hint)
            widget->setToolTip(str(row.hint));
        if (row.ariel)
            widget->setFont(arielFont());
        number(n++, widget);
        addPlaced(widget, {row.x, row.y, row.w, row.h});
        if (widget == totalEntries_)
            totalEntries_->setText(QStringLiteral("0"));
    }
    model_ = new EntryListModel(this);
    model_->setSource(&lists.ALLQUEUE, ShownKey::TitleKey);
    list_->setModel(model_);
    list_->installEventFilter(this);
    buildFieldGrid();
}

void PELQUIN::buildFieldGrid()
{
    [[maybe_unused]] static const bool named =
        (QAccessible::installFactory(&dropListAccessible), true);
    QWidget* central = centralWidget();
    int n = 597;
    for (const FieldDescription* described : gridFields()) {
        GridField f;
        f.caption = described->caption;
        f.name = QStringLiteral("MOV:") + QLatin1StringView(recordFieldNames[described->field]);
        f.field = described->field;
        f.kind = described->entry.kind;
        const GridColumnPlace& column =
            described->entry.column == GridColumn::Left ? leftColumn : rightColumn;
        const double y = rowY[described->entry.row - 1];
        EntryPlace place{
            .field = described->field, .entryX = column.entryX, .entryWidth = column.entryWidth};
        for (const EntryPlace& own : ownPlaces)
            if (own.field == described->field)
                place = own;

        f.label = new QLabel(central);
        f.label->setObjectName(QStringLiteral("FC%1").arg(f.caption));
        f.label->setTextFormat(Qt::PlainText);
        f.label->setText(FC[static_cast<size_t>(f.caption)]);
        number(n++, f.label);
        addPlaced(f.label, {column.captionX, y + 2, -1, -1});

        if (f.kind == EntryKind::DropList) {
            auto* combo = new DropList(central);
            // The wheel does not take the focus to it.
            combo->setFocusPolicy(Qt::StrongFocus);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            f.widget = combo;
            f.edit = combo->lineEdit();
        } else {
            f.edit = new QLineEdit(central);
            f.widget = f.edit;
        }
        f.widget->setObjectName(f.name);
        if (described->entry.length > 0)
            f.edit->setMaxLength(described->entry.length);
        number(n++, f.widget);
        addPlaced(f.widget, {place.entryX, y, place.entryWidth, entryHeight});
        f.widget->installEventFilter(this);
        if (f.edit != f.widget)
            f.edit->installEventFilter(this);
        grid_.push_back(f);
    }
    showCaptions();
    for (int i = 0; i < int(grid_.size()); ++i) {
        const GridField& f = grid_[static_cast<size_t>(i)];
        // Any change typed counts as an edit, whatever had the focus before.
        connect(f.edit, &QLineEdit::textEdited, this, [this] { editTracking(true); });
        if (f.kind == EntryKind::Text) {
            connect(f.edit, &QLineEdit::textEdited, this, [this, i] { acceptEntry(i); });
        } else if (f.kind == EntryKind::DropList) {
            // The list completes what is typed: what the field then shows,
            // the completion included, is the entry's value.
            connect(f.edit, &QLineEdit::textChanged, this, [this, i] { acceptEntry(i); });
            if (auto* combo = qobject_cast<QComboBox*>(f.widget))
                connect(combo, &QComboBox::activated, this, [this, i] {
                    editTracking(true);
                    acceptEntry(i);
                });
        } else {
            connect(f.edit, &QLineEdit::editingFinished, this, [this, i] { acceptEntry(i); });
        }
    }
}

void PELQUIN::showCaptions()
{
    // A caption takes its natural width, wherever the layout has put it.
    for (const GridField& f : grid_) {
        f.label->setText(FC[static_cast<size_t>(f.caption)]);
        // The caption is a text of its own beside the entry: the entry (and
        // a drop list's editor) is named after it for a screen reader.
        const QString name = rt::trimRight(FIELD[static_cast<size_t>(f.caption)]);
        f.widget->setAccessibleName(name);
        f.edit->setAccessibleName(name);
        Placed& placed = placed_[f.label->objectName()];
        const double width = units_.toUnits(f.label->sizeHint()).width();
        placed.design.setWidth(width);
        placed.current.setWidth(width);
        f.label->setGeometry(units_.toPixels(placed.current));
    }
}

void PELQUIN::nameControls()
{
    static const char16_t* const commands[][2] = {
        {u"NEW", u"New"},         {u"DUPLICATE", u"Duplicate"}, {u"DELETE", u"Delete"},
        {u"SAVE", u"Save"},       {u"UNDO", u"Undo"},           {u"FIND", u"Find"},
        {u"COMMENT", u"History"}, {u"SONGSWINDOW", u"Story"},
    };
    for (const auto& command : commands)
        tools_.value(QString::fromUtf16(command[0]))
            ->setAccessibleName(QString::fromUtf16(command[1]));
    for (QAbstractButton* letter : letters_->buttons())
        letter->setAccessibleName(QStringLiteral("Letter ") + letter->toolTip());
    list_->setAccessibleName(QStringLiteral("Comic books"));
    sheet_->setAccessibleName(QStringLiteral("Categories"));
    findChild<QWidget*>(QStringLiteral("PANELUSE"))
        ->setAccessibleName(QStringLiteral("Comic book fields"));
    image_->setAccessibleName(QStringLiteral("Cover"));
}

namespace {

// MOV.LENDDATE holds the day number as digits; anything else is shown as kept.
QString lendDateText(const QString& stored)
{
    bool ok = false;
    const qint32 day = stored.toInt(&ok);
    return ok && day > 0 ? rt::formatDatePicture(day) : stored;
}

rt::Decimal& amountOf(Record& record, int field)
{
    return field == Record::VALUE_FIELD ? record.VALUE : record.BUYPRICE;
}

} // namespace

void PELQUIN::displayRecord(bool anotherEntry)
{
    ++displaying_;
    for (const GridField& f : grid_) {
        QString text;
        switch (f.kind) {
        case EntryKind::Currency:
            text = rt::formatCurrency(amountOf(MOV, f.field));
            break;
        case EntryKind::Date:
            text = lendDateText(MOV.LENDDATE);
            break;
        case EntryKind::None:
        case EntryKind::Text:
        case EntryKind::DropList:
            text = MOV.text(f.field);
            break;
        }
        // The field being typed in keeps its cursor when its text stays;
        // setting the text clears the field's undo history.
        if (anotherEntry || f.edit->text() != text)
            f.edit->setText(text);
        else if (f.edit->hasFocus())
            continue;
        f.edit->setCursorPosition(0);
    }
    --displaying_;
}

void PELQUIN::takeFocusedEntry()
{
    // The amounts and the date are taken when they are left; a command that
    // saves takes them first, since the tool buttons and the keys leave the
    // focus where it is.
    const QWidget* focus = focusWidget();
    for (int i = 0; i < int(grid_.size()); ++i) {
        const GridField& f = grid_[static_cast<size_t>(i)];
        if (focus && (focus == f.edit || focus == f.widget) && f.kind != EntryKind::Text &&
            f.kind != EntryKind::DropList)
            acceptEntry(i);
    }
}

void PELQUIN::acceptEntry(int index)
{
    if (displaying_)
        return;
    const GridField& f = grid_[static_cast<size_t>(index)];
    const QString text = f.edit->text();
    switch (f.kind) {
    case EntryKind::None:
    case EntryKind::Text:
    case EntryKind::DropList:
        MOV.setText(f.field, text);
        return;
    case EntryKind::Currency: {
        const auto amount = rt::parseCurrency(text);
        if (amount)
            amountOf(MOV, f.field) = *amount;
        else
            rt::beep();
        break;
    }
    case EntryKind::Date: {
        if (rt::trimRight(text).trimmed().isEmpty()) {
            MOV.LENDDATE.clear();
        } else if (const auto day = rt::parseDatePicture(text.trimmed())) {
            MOV.LENDDATE = QString::number(*day);
        } else {
            rt::beep();
        }
        break;
    }
    }
    // Show the value as the picture formats it (or as it was, when rejected).
    ++displaying_;
    f.edit->setText(f.kind == EntryKind::Currency ? rt::formatCurrency(amountOf(MOV, f.field))
                                                  : lendDateText(MOV.LENDDATE));
    --displaying_;
}
