// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/entry_list_model.h"
#include "data/collection.h"
#include "data/collection_summary.h"
#include "data/edit_history.h"
#include "data/entry_lists.h"
#include "data/list_queues.h"
#include "data/record_search.h"
#include "runtime/dialog_units.h"
#include "runtime/picture.h"

#include <functional>
#include <map>
#include <optional>
#include <QImage>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QRectF>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class TabSheet;
class QToolButton;
class SummaryWindow;
namespace rpt {
struct ReportEntry;
struct SummaryChoice;
} // namespace rpt

// A busy cursor over the program while it lives, for work the user waits on.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The control number of the tab that lists every entry; the category tabs after it take the numbers
// up to lastLowTabNumber, any further ones numbers after every other control.
inline constexpr int allTabNumber = 46;
inline constexpr int lastLowTabNumber = 545;

// The size of the window's design, in window units. The sheet reaches down
// to 252; a few units of margin below it.
inline constexpr int designWidth = 429;
inline constexpr int designHeight = 258;

// The main window: the open collection as a sheet of tabs over the entry
// list, the letter bar, the picture of the displayed entry and the field grid
// bound to MOV. Controls carry the object names and numbers the routines
// address them by.
class PELQUIN final : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the window from its description.
    explicit PELQUIN(QWidget* parent = nullptr);
    ~PELQUIN() override;

    // The rest of the start-up, without the event loop. A width in
    // window units replaces the size chosen to fit the screen.
    void startUp(std::optional<int> widthUnits = std::nullopt);

    // The control of a number (menu items 1 to 41, sheet 45, tabs 46 to 545,
    // letter bar 546, letters 547 to 572, window controls from 573, further
    // tabs above every control; see tabNumber).
    QObject* control(int number) const;
    int controlNumber(const QObject* control) const;
    // The number of the sheet's tab at an index ("ALL" is 0, number 46): the
    // first 499 category tabs take 47 to 545, the ones after them numbers
    // above every other control, so that no two controls share a number.
    int tabNumber(int index) const;
    int tabIndex(int number) const;
    QAction* action(const QString& name) const;
    const rt::DialogUnits& units() const { return units_; }
    EntryListModel* listModel() const { return model_; }
    // The window's width in window units.
    int widthUnits() const;
    // Where the layout last put a control, in window units.
    QRectF unitGeometry(const QString& name) const;

    // Read access to the window's state, named after it.
    const QString& changeFile() const { return CHANGEFILE; }
    const QString& currentText() const { return CURRENTTEXT; }
    int currentTab() const { return CURRENTTAB; }
    quint8 listByStars() const { return LISTBYSTARS; }
    int totalEntries() const { return TOTALENTRIES; }
    qint32 currentPointer() const { return CURRENTPOINTER; }
    const QString& currentSortKey() const { return CURRENTSORTKEY; }
    quint8 recordChanged() const { return RECORDCHANGED; }
    int pendingFind() const { return PENDINGFIND; }
    const QString& findString() const { return FINDSTRING; }
    quint8 ignoreCase() const { return IGNORECASE; }
    // The picture control's size in window units.
    QSizeF pictureSize() const { return {IWIDTH, IHEIGHT}; }
    int kMilli() const { return KMILLI; }
    // The entry lists the window shows, and the history of its edits.
    const EntryLists& entryLists() const { return lists; }
    const EditHistory& editHistory() const { return history; }

    // "'Quirlane'" padded with blanks, a full stop as the 40th character.
    static const QString TITLESTRING;

    // Routines.
    void DISPLAYSELECTION();
    void SELECTCURRENTENTRY();
    // False when the file refused the new record (reported).
    bool ADDRECORD();
    // False when the file could not take the save: reported, the edit kept.
    bool SAVERECORD();
    void DELETEPENDINGADD();
    void INSERTCATEGORY();
    void RENAMECATEGORIES();
    void DELETECATEGORY();
    void INSERTARTIST();
    void OPENTESSARY();
    void FIELDCOMMA();
    void BUILDFIELDQUEUE();
    void FIELDPRINTMENU();
    void RESOLUTION();

    // The row the list has selected (from 1), 0 when none; selecting does not
    // count as the user's choice.
    int selectedRow() const;
    void selectRow(int row);
    // The letter bar's button of LETTER, none when LETTER is not a letter.
    void showLetter();

Q_SIGNALS:
    // The event loop ended (Exit or the close box) and the window shut down.
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One caption-and-entry pair of the field grid.
    struct GridField
    {
        int caption = 0; // N of FCn
        QString name;    // "MOV:TITLE"
        int field = 0;   // Record::Field
        EntryKind kind = EntryKind::Text;
        QLabel* label = nullptr;
        QWidget* widget = nullptr; // the entry control
        QLineEdit* edit = nullptr; // its line edit
    };
    struct Placed
    {
        QWidget* widget = nullptr;
        QRectF design; // window units as the description gives them
        QRectF current;
    };

    // A key that is the accelerator of a menu item.
    bool isMenuKey(const QKeyEvent& key) const;

    // Window construction (pelquin_window.cpp).
    void buildMenus();
    void buildControls();
    void buildFieldGrid();
    void number(int n, QObject* control);
    QWidget* addPlaced(QWidget* widget, const QRectF& design);
    void place(const QString& name, const QRectF& rect);
    void connectCommands();

    // Binding of the field grid to MOV. Showing another entry clears the
    // fields' own undo histories, so that none brings back another's text.
    void displayRecord(bool anotherEntry = false);
    void acceptEntry(int index);
    // The focused entry's text into MOV, before a command that saves.
    void takeFocusedEntry();
    void showCaptions();
    // The names a screen reader says for the controls that show no text.
    void nameControls();

    // Browsing (pelquin_browse.cpp).
    void designate(ListQueue* queue, ShownKey field);
    // How the lists are shown now: their order and what TABQUEUE holds.
    ListView listView() const;
    ShownKey orderKey() const { return LISTBYSTARS ? ShownKey::StarKey : ShownKey::TitleKey; }
    const QString& shownKey(const ListEntry& entry) const { return lists.shownKey(entry); }
    // The list and the tabs follow each change of the entry lists; the
    // history's changes of the file wait for a file another program holds.
    void bindData();
    void listsChanged(EntryLists::Change change);
    // The purge at open, its failure reported; ALLQUEUE is filled from it.
    // The records that go are deleted once the file's page check has passed.
    LiveEntries purgeLiveEntries();
    void deleteLeftOutRecords();
    void chooseRow();
    // Every row choice the list reports; one that only the focus coming in
    // made (no row selected) is no choice.
    void rowChanged();
    void letterChosen(int letter);
    void resort();
    void showRow(bool fromDisplaySelection);
    void showPicture();
    // Sizes the picture control for the picture shown and the room the layout leaves.
    void fitPicture();
    // A change of tab the user made asks before dropping the shown entry's
    // edits; one that follows a command which settled the entry does not.
    void changeTab(bool ask = true);
    void removeFindTab();
    void refreshList();
    // A command that changes the list in several steps tells the list once,
    // when it releases it.
    void holdList();
    void releaseList();
    void createCategoryTab(int number, const QString& caption);
    void removeTab(int number);
    QString sheetCaption(int number) const;
    // The sheet's index of the tab of a number, -1 when there is none.
    int sheetIndex(int number) const;
    void fillDropLists();
    void markFound();
    void selectTab(int controlNumber);
    void setNewDuplicateEnabled(bool buttons, bool menuItems);
    void setSaveEnabled(bool enabled);
    void setUndoEnabled(bool enabled);
    // A field entered (typed false) or changed by the user.
    void editTracking(bool typed = false);
    // TOTALENTRIES: the live entries listed, a pending entry not among them.
    void showTotal();
    // The grid of an empty list: a cleared entry, nothing touched.
    void showNoEntry();

    // File commands (pelquin_files.cpp).
    void fileNew();
    void fileOpen();
    void fileSaveAs();
    void createWithHeader();
    void setTitle();
    // OPENTESSARY's halves: leaving the collection shown, and showing the
    // one loaded (empty after a failed open, whose message it gives).
    void leaveCollection();
    void showCollection(int openError, const QString& openErrorText);
    // The open's page check runs on while the list is shown; when it ends,
    // a damaged file is refused as at the open. The file's check tells the
    // window through a queued call; a window or message the user is
    // answering is left alone, and the window acts once it has closed.
    void watchPageCheck();
    void pageCheckNotified();
    void stopWatchingPageCheck();
    void pageCheckEnded();
    // For a command that reads the whole file: the purge the open left to
    // the end of the page check is waited for and done first.
    void finishPurge();
    void pickGraphic();
    // The menu item of a report, label or report window row.
    void startReport(const rpt::ReportEntry& entry);
    // Import Spreadsheet (pelquin_sheet.cpp): its File menu item, and the
    // command, on a file chosen already or (blank) one it asks for.
    void connectSheetImport();
    void importSheet(QString file);
    // Export Spreadsheet (pelquin_sheet_export.cpp).
    void exportSheet();

    // Entry editing.
    // Runs a change of the file that leaves the file and the buffer as they
    // were when it fails; a file another program holds is waited for.
    bool storeWithWait(const std::function<bool()>& change);
    // The entry shown, as the history's steps take it.
    EditHistory::Shown shownEntry() const;
    // DELETEPENDINGADD's part in the window: a record the file kept reported,
    // New and Duplicate enabled again.
    void pendingDropped(const EditHistory::Dropped& dropped);
    void newEntry(bool duplicate);
    void deleteEntry();
    // False when the file refused the save (reported, the edit kept).
    bool saveEntry();
    // The pending entry abandoned by Save or Delete: the entry shown before
    // it was made is shown again, untouched.
    void abandonPending();
    // Whether the shown entry holds typed work that showing another would drop.
    bool editsToLose() const;
    // Asked before a command drops the shown entry's edits: true when the
    // command may go on (nothing to lose, saved, or discarded), false when
    // the user cancelled or the save failed.
    bool keepOrDropEdits(bool cancellable = true);
    // The question itself; returns the button pressed.
    int askToSaveEdits(bool cancellable);
    void undo();
    void find();
    // Records as the find result tab under a caption (not empty), in the
    // list's order; markText: the rows mark the find's text in the fields.
    void showAsFound(std::vector<FoundRecord> found, const QString& caption, bool markText);

    // The collection summary (pelquin_summary.cpp).
    // The window a registry row opens, by the row's procedure.
    void openWindow(const QString& procedure);
    void openSummary();
    void showSummaryGroup(SummaryGrouping by, const QString& name);
    void printSummary(const rpt::SummaryChoice& choice);

    // Layout (pelquin_layout.cpp).
    void applyDesignLayout();
    void applyScaledLayout(int kMilli);
    static int scaleFactor(int widthUnits);
    int fittingFactor() const;
    void separateControls();
    // The smallest the window gets: the size it was designed for.
    QSize designSize() const;
    QSize fittingSize() const;

    // Program-wide state of the main window.
    QString CHANGEFILE;
    QString CURRENTTEXT;
    int CURRENTTAB = allTabNumber;
    int SHEET = 1;
    int LETTER = 0;
    quint8 LISTBYSTARS = 0;
    int TOTALENTRIES = 0;
    qint32 CURRENTPOINTER = 0;
    QString CURRENTSORTKEY;
    QString NEWSORTKEY;
    quint8 CURRENTKEYTYPE = 0;
    quint8 RECORDCHANGED = 0;
    int PENDINGFIND = 0;
    QString FINDSTRING;
    quint8 IGNORECASE = 0;
    double IWIDTH = 60;
    double IHEIGHT = 80;
    int KMILLI = 1000; // K in thousandths
    quint8 NEWFILE = 0;

    EntryLists lists;
    EditHistory history{lists};
    rt::DialogUnits units_;
    EntryListModel* model_ = nullptr;
    std::map<int, QObject*> numbered_;
    QMap<QString, QAction*> actions_;
    QMap<QString, Placed> placed_;
    std::vector<GridField> grid_;
    TabSheet* sheet_ = nullptr;
    QListView* list_ = nullptr;
    QButtonGroup* letters_ = nullptr;
    QCheckBox* listByStars_ = nullptr;
    QLabel* totalEntries_ = nullptr;
    QLabel* image_ = nullptr;
    QImage picture_; // the displayed entry's picture at its natural size
    rt::PictureLoader pictures_{this};
    QMap<QString, QToolButton*> tools_;
    int selecting_ = 0;          // programmatic selection of a row or a tab in progress
    int displaying_ = 0;         // the grid is being filled from MOV
    bool choicePending_ = false; // a row chosen by the user waits to be shown
    int firstHighTab_ = 0;       // the number of the 500th category tab
    int listHeld_ = 0;           // refreshList waits for releaseList
    bool listChanged_ = false;   // the list changed while held
    bool started_ = false;       // start-up reached the layout step
    bool shutDown_ = false;
    std::vector<qint64> leftOut_;      // records the purge deletes once the page check passed
    bool pageCheckWatched_ = false;    // the end of the open's page check is awaited
    QPointer<QWidget> pageCheckModal_; // the modal window the end waits for
    bool markFinds_ = true;            // the find result's rows mark the text found
    QPointer<SummaryWindow> summary_;
};

// The procedure the program entry calls: starts the window up, runs its
// event loop and returns when the window has shut down.
void runPELQUIN();
