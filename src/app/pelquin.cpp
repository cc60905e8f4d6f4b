// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pelquin.h"

#include "app/procedure_calls.h"
#include "app/tab_sheet.h"
#include "data/captions.h"
#include "data/collection.h"
#include "reports/custom_fields.h"
#include "reports/report_registry.h"
#include "runtime/interaction.h"
#include "windows/web_addresses.h"
#include "windows/window_layout.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

PELQUIN::PELQUIN(QWidget* parent) : QMainWindow(parent), units_(rt::DialogUnits::windowFont())
{
    setObjectName(QStringLiteral("PELQUIN"));
    bindData();
    setFont(units_.font());
    buildMenus();
    buildControls();
    nameControls();
    connectCommands();
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    firstHighTab_ = numbered_.rbegin()->first + 1;
    setSaveEnabled(false); // until an entry is touched
    setTitle();
}

PELQUIN::~PELQUIN()
{
    // The children go after this object: their last signals (focus leaving
    // an entry) must not reach it.
    for (const GridField& f : grid_) {
        f.edit->disconnect(this);
        f.widget->disconnect(this);
    }
    for (QWidget* child : findChildren<QWidget*>())
        child->removeEventFilter(this);
    list_->selectionModel()->disconnect(this);
    sheet_->disconnect(this);
    stopWatchingPageCheck();
}

QObject* PELQUIN::control(int n) const
{
    const auto it = numbered_.find(n);
    return it == numbered_.end() ? nullptr : it->second;
}

int PELQUIN::controlNumber(const QObject* c) const
{
    return c ? c->property("controlNumber").toInt() : 0;
}

int PELQUIN::tabNumber(int index) const
{
    constexpr int lowTabs = lastLowTabNumber - allTabNumber;
    return index <= lowTabs ? allTabNumber + index : firstHighTab_ + (index - lowTabs - 1);
}

int PELQUIN::tabIndex(int number) const
{
    constexpr int lowTabs = lastLowTabNumber - allTabNumber;
    return number >= firstHighTab_ ? lowTabs + 1 + (number - firstHighTab_) : number - allTabNumber;
}

QAction* PELQUIN::action(const QString& name) const
{
    return actions_.value(name);
}

QRectF PELQUIN::unitGeometry(const QString& name) const
{
    return placed_.value(name).current;
}

void PELQUIN::startUp(std::optional<int> widthUnits)
{
    // The help file is the program's own help viewer; then the beep.
    rt::beep(rt::Beep::Exclamation);
    // The captions from the settings file, then the splash.
    readCaptions();
    procedureCalls().FILMSPLASH();
    // Never smaller than the design.
    setMinimumSize(designSize());
    if (widthUnits) {
        const int w = units_.xPixels(*widthUnits);
        const double k = std::max(1.0, *widthUnits / double(designWidth));
        resize(w, menuBar()->sizeHint().height() + units_.yPixels(designHeight * k));
    } else {
        resize(fittingSize());
    }
    show();
    setWindowIcon(windows::windowIcon());
    // The window system shows the window a moment after show(): it is let
    // paint itself before the entries load, which takes a while for a large
    // collection.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(500);
    while (limit.isActive() && windowHandle() && !windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    // The layout for the screen: stretched when it is wider than the design.
    started_ = true;
    if (this->widthUnits() > designWidth) {
        RESOLUTION();
        rt::beep(rt::Beep::Exclamation);
    } else {
        // The design's own size, with every control placed.
        applyScaledLayout(1000);
    }
    // Nothing to undo yet; the captions into the menus, the caption list
    // and the grid.
    setUndoEnabled(false);
    FIELDPRINTMENU();
    BUILDFIELDQUEUE();
    FIELDCOMMA();
    selectTab(allTabNumber);
    // The collection of the last run; without one, the example in the
    // current folder, or a new file when there is none.
    NEWFILE = 0;
    TESSARYFILE = rememberedCollection();
    if (rt::trimRight(TESSARYFILE).isEmpty()) {
        TESSARYFILE = QDir::current().absoluteFilePath(QStringLiteral("Example.qdz"));
        TESSARY.setName(TESSARYFILE);
        if (!TESSARY.open()) {
            TESSARYFILE = QDir::current().absoluteFilePath(QStringLiteral("Newfile.qdz"));
            createWithHeader();
            setNewDuplicateEnabled(true, true);
            NEWFILE = 1;
        } else {
            TESSARY.closeKeepingError();
        }
    }
    OPENTESSARY();
    tools_.value(QStringLiteral("NEW"))->setFocus();
    update();
    // A new file made here is announced.
    if (NEWFILE == 1) {
        procedureCalls().NEWFILEOPENED();
        NEWFILE = 0;
    }
}

void runPELQUIN()
{
    PELQUIN window;
    QEventLoop loop;
    QObject::connect(&window, &PELQUIN::finished, &loop, &QEventLoop::quit);
    window.startUp();
    // Unless the start ended the program, the window runs until closed.
    if (window.isVisible())
        loop.exec();
}

void PELQUIN::closeEvent(QCloseEvent* event)
{
    // Nothing is saved implicitly: an unsaved edit is lost, a pending entry
    // stays flagged in the file and is purged at its next open.
    if (!shutDown_) {
        if (!keepOrDropEdits()) {
            event->ignore();
            return;
        }
        shutDown_ = true;
        TESSARY.closeKeepingError();
        event->accept();
        Q_EMIT finished();
    }
    QMainWindow::closeEvent(event);
}

bool PELQUIN::isMenuKey(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* item : actions_)
        if (!item->shortcut().isEmpty() && item->shortcut() == pressed)
            return true;
    return false;
}

bool PELQUIN::eventFilter(QObject* watched, QEvent* event)
{
    // The menu's keys win over a control's own bindings (a line editor's
    // Ctrl+U and Ctrl+A); the key of a disabled command does nothing.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        isMenuKey(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)) {
        // Ctrl+Y redoes in a field as Ctrl+Shift+Z does.
        for (const GridField& f : grid_) {
            if (watched == f.edit) {
                f.edit->redo();
                return true;
            }
        }
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // The list's alert keys post to the menu commands.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QString target = key == Qt::Key_Insert   ? QStringLiteral("FILMNEW")
                               : key == Qt::Key_Delete ? QStringLiteral("FILMDELETE")
                                                       : QString();
        if (!target.isEmpty()) {
            QMetaObject::invokeMethod(action(target), &QAction::trigger, Qt::QueuedConnection);
            return true;
        }
    }
    // A field selected by the user; focus coming back with a window is not a selection.
    if (event->type() == QEvent::FocusIn && !displaying_ &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        for (const GridField& f : grid_) {
            if (watched == f.widget || watched == f.edit) {
                editTracking();
                break;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void PELQUIN::connectCommands()
{
    auto on = [this](const QString& name, auto handler) {
        connect(action(name), &QAction::triggered, this, handler);
    };
    auto onTool = [this](const QString& name, auto handler) {
        connect(tools_.value(name), &QToolButton::clicked, this, handler);
    };

    on(QStringLiteral("FILENEW"), [this] { fileNew(); });
    on(QStringLiteral("FILEOPEN"), [this] { fileOpen(); });
    on(QStringLiteral("FILESAVEAS"), [this] { fileSaveAs(); });
    on(QStringLiteral("CONVERTTOCSV"), [] { procedureCalls().TOCSV(); });
    on(QStringLiteral("CONVERTFROMCSV"), [] { procedureCalls().FROMCSV(); });
    on(QStringLiteral("EXPORTSHEET"), [this] { exportSheet(); });
    connectSheetImport();
    on(QStringLiteral("FILEEXIT"), [this] { close(); });

    // Commands that store the buffer take the focused entry's text first.
    auto taking = [this](auto command) {
        return [this, command] {
            takeFocusedEntry();
            command();
        };
    };
    on(QStringLiteral("FILMNEW"), [this] { newEntry(false); });
    on(QStringLiteral("FILMDUPLICATE"), taking([this] { newEntry(true); }));
    on(QStringLiteral("FILMDELETE"), taking([this] { deleteEntry(); }));
    on(QStringLiteral("FILMSAVE"), taking([this] { saveEntry(); }));
    on(QStringLiteral("FILMUNDO"), [this] { undo(); });
    on(QStringLiteral("FILMFIND"), [this] { find(); });
    onTool(QStringLiteral("NEW"), [this] { newEntry(false); });
    onTool(QStringLiteral("DUPLICATE"), taking([this] { newEntry(true); }));
    onTool(QStringLiteral("DELETE"), taking([this] { deleteEntry(); }));
    onTool(QStringLiteral("SAVE"), taking([this] { saveEntry(); }));
    onTool(QStringLiteral("UNDO"), [this] { undo(); });
    onTool(QStringLiteral("FIND"), [this] { find(); });
    onTool(QStringLiteral("COMMENT"), taking([this] {
               if (procedureCalls().COMMENTWINDOW())
                   SAVERECORD();
           }));
    onTool(QStringLiteral("SONGSWINDOW"), taking([this] {
               if (procedureCalls().SONGSWINDOW())
                   SAVERECORD();
           }));

    on(QStringLiteral("GRAPHICVIEW"), taking([this] {
           if (procedureCalls().VIEWGRAPHIC())
               SAVERECORD();
       }));
    on(QStringLiteral("GRAPHICNEW"), taking([this] { pickGraphic(); }));
    auto* imageButton = findChild<QPushButton*>(QStringLiteral("IMAGEBUTTON"));
    connect(imageButton, &QPushButton::clicked, this, [] { procedureCalls().VIEWGRAPHIC(); });
    auto* addButton = findChild<QPushButton*>(QStringLiteral("ADDBUTTON"));
    connect(addButton, &QPushButton::clicked, this, taking([this] { pickGraphic(); }));

    for (const rpt::ReportEntry& e : rpt::reportEntries())
        if (e.menu != rpt::ReportMenu::None)
            on(e.control, [this, &e] { startReport(e); });
    on(QStringLiteral("CUSTOMFIELDS"), [this] {
        procedureCalls().CUSTOMNAMES();
        FIELDCOMMA();
        FIELDPRINTMENU();
        BUILDFIELDQUEUE();
    });

    on(QStringLiteral("HELPCONTENTS"),
       [] { rt::interaction().showHelp(rt::HelpPlace::Contents, QString()); });
    on(QStringLiteral("HELPSEARCH"),
       [] { rt::interaction().showHelp(rt::HelpPlace::Search, QString()); });
    on(QStringLiteral("QUIRLANE"), [] { windows::openWebPage(procedureCalls().productPage); });
    on(QStringLiteral("ORVANE"), [] { windows::openWebPage(procedureCalls().homePage); });
    on(QStringLiteral("HELPABOUT"), [] { procedureCalls().ABOUTTESSARY(); });

    connect(listByStars_, &QCheckBox::clicked, this, [this](bool checked) {
        if (!keepOrDropEdits()) {
            listByStars_->setChecked(!checked);
            return;
        }
        LISTBYSTARS = checked ? 1 : 0;
        resort();
    });
    connect(letters_, &QButtonGroup::idClicked, this, [this](int id) { letterChosen(id); });
    connect(sheet_, &TabSheet::currentChanged, this, [this] {
        if (!selecting_)
            changeTab();
    });
    // The choice is handled once the list has finished with the mouse or key:
    // a save re-sorts the list, which must not happen under the view's feet.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { rowChanged(); });
}

void PELQUIN::FIELDCOMMA()
{
    ::FIELDCOMMA();
    showCaptions();
}

void PELQUIN::BUILDFIELDQUEUE()
{
    ::BUILDFIELDQUEUE();
}

void PELQUIN::FIELDPRINTMENU()
{
    for (const rpt::ReportEntry& e : rpt::reportEntries())
        if (e.menu != rpt::ReportMenu::None)
            action(e.control)->setText(e.text.item());
}
