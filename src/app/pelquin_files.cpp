// SPDX-License-Identifier: GPL-3.0-or-later
// OPENTESSARY and the collection file commands of the File menu.
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/captions.h"
#include "data/collection.h"
#include "data/picture_path.h"
#include "reports/custom_fields.h"
#include "reports/report_registry.h"
#include "reports/report_windows.h"
#include "runtime/interaction.h"
#include "runtime/text.h"
#include "services/check_error.h"

#include <malloc.h>
#include <optional>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>
#include <utility>

namespace {

const QString collectionFilter = QStringLiteral("Quirlane|*.qdz|ALL|*.*");

bool chooseFile(const QString& title, QString& name, rt::FileDialogMode mode)
{
    rt::FileDialogRequest request{title, rt::trimRight(name), collectionFilter, mode};
    if (!rt::interaction().fileDialog(request))
        return false;
    name = request.fileName;
    // A new name without a full stop takes the collection's extension, so
    // that the Open dialog's filter shows the file.
    if (mode == rt::FileDialogMode::Save && !QFileInfo(name).fileName().contains(u'.'))
        name += QStringLiteral(".qdz");
    return true;
}

// Tells once that a modal window closed: hidden, or gone.
class ModalClosing final : public QObject
{
public:
    ModalClosing(QWidget* modal, std::function<void()> closed)
        : QObject(modal), closed_(std::move(closed))
    {
        modal->installEventFilter(this);
    }
    ~ModalClosing() override { tell(); }
    ModalClosing(const ModalClosing&) = delete;
    ModalClosing& operator=(const ModalClosing&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == parent()) {
            tell();
            deleteLater();
        }
        return false;
    }

private:
    void tell()
    {
        if (closed_)
            std::exchange(closed_, {})();
    }
    std::function<void()> closed_;
};

// The window the page check of TESSARY tells of its end.
PELQUIN* pageCheckReceiver = nullptr;

} // namespace

void PELQUIN::setTitle()
{
    setWindowTitle(TITLESTRING + QStringLiteral(" (") + rt::trimRight(TESSARYFILE) +
                   QStringLiteral(")"));
}

void PELQUIN::OPENTESSARY()
{
    // The title names the file being opened.
    setTitle();
    // The window opens on "ALL", with New and Duplicate enabled.
    CURRENTTEXT = allCaption;
    setNewDuplicateEnabled(true, true);
    // Listed by title again; the file being left leaves no tab, list or history.
    LISTBYSTARS = 0;
    listByStars_->setChecked(false);
    designate(&lists.ALLQUEUE, ShownKey::TitleKey);
    leaveCollection();
    // While the entries load the window stands painted, its list empty,
    // under a busy cursor.
    std::optional<BusyCursor> busy(std::in_place);
    model_->reset();
    if (isVisible())
        repaint();
    // The file being left is closed, the new one named.
    TESSARY.closeKeepingError();
    TESSARY.setName(rt::trimRight(TESSARYFILE));
    // Every page is checked beside the reading of the entries (below) and
    // while they are shown; no change is written before it passed.
    if (pageCheckReceiver != this) {
        pageCheckReceiver = this;
        TESSARY.setPageCheckEnded([this] {
            QMetaObject::invokeMethod(this, &PELQUIN::pageCheckNotified, Qt::QueuedConnection);
        });
    }
    int openError = TESSARY.open(rt::defaultOpenMode, true) ? rt::NoError : rt::errorCode();
    QString openErrorText = rt::failureText();
    // The next start-up opens this file, even one that failed to open.
    rememberCollection(TESSARYFILE);
    // The entries the purge leaves go into the lists in the chosen order.
    if (openError == rt::NoError) {
        LiveEntries live = purgeLiveEntries();
        lists.fillAtOpen(live, orderKey());
    }
    // The read's threads leave the memory of their parts free in heaps of
    // their own, which would otherwise stay with the process (some 20 ms).
    malloc_trim(0);
    busy.reset();
    showCollection(openError, openErrorText);
    watchPageCheck();
}

void PELQUIN::leaveCollection()
{
    // A find result and the undo history belong to the file being left.
    removeFindTab();
    history.clear();
    setUndoEnabled(false);
    RECORDCHANGED = 0;
    leftOut_.clear();
    // The category tabs go, from the last.
    for (int n = lists.CATEGORYQUEUE.records(); n >= 1; --n)
        removeTab(tabNumber(n));
    // Every list of the file being left emptied.
    lists.clear();
}

void PELQUIN::showCollection(int openError, const QString& openErrorText)
{
    if (openError != rt::NoError) {
        rt::message(QStringLiteral("The collection file %1 could not be opened: %2.|"
                                   "The window shows an empty collection.")
                        .arg(rt::trimRight(TESSARYFILE), openErrorText),
                    QStringLiteral("Open Quirlane File"), rt::Icon::Exclamation);
    }
    // A tab for each category, in the list's order.
    for (int n = 1; n <= lists.CATEGORYQUEUE.records(); ++n) {
        lists.CATEGORYQUEUE.get(n);
        CHECKERROR(QStringLiteral("Can't Get Category"));
        createCategoryTab(tabNumber(n), lists.CATEGORYQUEUE.get(n)->CATEGORY);
    }
    fillDropLists();
    // "ALL" shown, its first entry selected.
    selectTab(allTabNumber);
    CURRENTTAB = allTabNumber;
    model_->reset();
    selectRow(1);
    showTotal();
    // An empty collection shows blank fields.
    if (lists.ALLQUEUE.isEmpty())
        showNoEntry();
    DISPLAYSELECTION();
    update();
}

void PELQUIN::watchPageCheck()
{
    if (!TESSARY.pageCheckLater()) {
        pageCheckEnded();
        return;
    }
    // The check told the window when it ended, however soon that was.
    pageCheckWatched_ = true;
}

void PELQUIN::pageCheckNotified()
{
    // A later open's check still running tells of its own end.
    if (!pageCheckWatched_ || TESSARY.pageCheckRunning())
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal != pageCheckModal_) {
            pageCheckModal_ = modal;
            new ModalClosing(modal, [window = QPointer<PELQUIN>(this)] {
                if (!window)
                    return;
                window->pageCheckModal_ = nullptr;
                QMetaObject::invokeMethod(window, &PELQUIN::pageCheckNotified,
                                          Qt::QueuedConnection);
            });
        }
        return;
    }
    pageCheckEnded();
}

void PELQUIN::stopWatchingPageCheck()
{
    if (pageCheckReceiver == this) {
        TESSARY.setPageCheckEnded({});
        pageCheckReceiver = nullptr;
    }
}

void PELQUIN::finishPurge()
{
    if (!leftOut_.empty())
        pageCheckEnded();
}

void PELQUIN::pageCheckEnded()
{
    pageCheckWatched_ = false;
    if (!TESSARY.isOpen())
        return;
    if (TESSARY.finishPageCheck()) {
        deleteLeftOutRecords();
        return;
    }
    // A damaged file is refused as at the open, its entries no longer shown.
    const int error = rt::errorCode();
    const QString text = rt::failureText();
    TESSARY.closeKeepingError();
    CURRENTTEXT = allCaption;
    designate(&lists.ALLQUEUE, ShownKey::TitleKey);
    leaveCollection();
    showCollection(error, text);
}

// Creates TESSARYFILE holding only its header record, left closed: for New
// File and the first run.
void PELQUIN::createWithHeader()
{
    TESSARY.setName(rt::trimRight(TESSARYFILE));
    int step = -1;
    if (!createCollection(TESSARY, &step)) {
        static const char16_t* const messages[] = {u"Can't Create File", u"Can't Open New File",
                                                   u"Can't Add First Record"};
        CHECKERROR(QString::fromUtf16(messages[std::clamp(step, 0, 2)]));
    }
    TESSARY.closeKeepingError();
}

void PELQUIN::fileNew()
{
    if (!keepOrDropEdits())
        return;
    if (!chooseFile(QStringLiteral("Create a New Quirlane File"), TESSARYFILE,
                    rt::FileDialogMode::Save))
        return;
    TESSARY.closeKeepingError();
    createWithHeader();
    setNewDuplicateEnabled(true, true);
    OPENTESSARY();
}

void PELQUIN::fileOpen()
{
    if (!keepOrDropEdits())
        return;
    if (!chooseFile(QStringLiteral("Open a Different Quirlane File"), TESSARYFILE,
                    rt::FileDialogMode::Open))
        return;
    TESSARY.closeKeepingError();
    OPENTESSARY();
}

void PELQUIN::fileSaveAs()
{
    if (!keepOrDropEdits())
        return;
    if (!chooseFile(QStringLiteral("Save Quirlane File As ..."), CHANGEFILE,
                    rt::FileDialogMode::Save))
        return;
    if (!TESSARY.close())
        CHECKERROR(QStringLiteral("Can't Close Quirlane"));
    // A refused copy leaves the window on the collection it shows, opened again.
    if (TESSARY.copy(rt::trimRight(CHANGEFILE)))
        TESSARYFILE = CHANGEFILE;
    else
        CHECKERROR(QStringLiteral("Can't Copy Quirlane"));
    OPENTESSARY();
}

void PELQUIN::pickGraphic()
{
    // Every kind the picture reader takes, then each kind by itself.
    rt::FileDialogRequest request{
        QStringLiteral("Pick a Graphic File"), picturePathOf(MOV.GRAPHICFILE.str(), TESSARYFILE),
        QStringLiteral("All Pictures|*.GIF;*.JPG;*.JPEG;*.PNG;*.BMP;*.PCX;*.WMF;*.ICO|Gif|*.GIF|"
                       "JPEG|*.JPG;*.JPEG|PNG|*.PNG|Bitmap|*.BMP|Paintbrush|*.PCX|Windows "
                       "Metafile|*.WMF|Icon|*.ICO|ALL|*.*"),
        rt::FileDialogMode::Open};
    if (!rt::interaction().fileDialog(request))
        return;
    MOV.GRAPHICFILE = storedPicturePath(request.fileName, TESSARYFILE);
    SAVERECORD();
    showPicture();
}

void PELQUIN::startReport(const rpt::ReportEntry& entry)
{
    const QString text = action(entry.control)->text();
    // A run gives up the collection file; it is opened again after it.
    switch (entry.start) {
    case rpt::MenuStart::Run:
        finishPurge();
        if (procedureCalls().report(entry.procedure, text))
            OPENTESSARY();
        break;
    case rpt::MenuStart::Options:
        CANCELPRINT = static_cast<quint8>(procedureCalls().CUSTOMOPTIONS());
        if (!CANCELPRINT)
            OPENTESSARY();
        break;
    case rpt::MenuStart::ShownList: {
        finishPurge();
        std::vector<qint32> positions;
        positions.reserve(lists.ACTQUEUE->rows().size());
        for (const ListEntry& row : lists.ACTQUEUE->rows())
            positions.push_back(row.POINTER);
        const auto report = entry.makeForList(std::move(positions),
                                              CURRENTTEXT == allCaption ? QString() : CURRENTTEXT);
        if (rpt::runReport(*report, this))
            OPENTESSARY();
        break;
    }
    case rpt::MenuStart::Window:
        openWindow(entry.procedure);
        break;
    }
}
