// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/report_preview.h"

#include "data/procedure_globals.h"
#include "preview/bound_spin_box.h"
#include "preview/page_images.h"
#include "preview/preview_dialogs.h"
#include "preview/preview_icons.h"
#include "runtime/current_error.h"
#include "runtime/interaction.h"
#include "runtime/report_engine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace PREVIEW {

namespace {

// Shows a queue of report pages either as a grid of thumbnails or as one scrollable, zoomed page.
// Menus, tool bar, keys and clicks change the current page, the grid size or the zoom flags and
// then call CHANGEDISPLAY. That method clamps the state, swaps the controls if the mode changed,
// fills them and brings menus and boxes into line through refreshControls. The zoom flags are
// exclusive: CLEARZOOMVALUES runs before one is set. Printing is just recorded here, and done
// reports it through GLOBALRESPONSE.
constexpr double leastWidth = 315;
constexpr double toolBarHeight = 18;
constexpr double pageZoneWidth = 90;
constexpr double zoomZoneWidth = 70;
// Room between two thumbnails and around the grid.
constexpr int slotGap = 3;

// The order of the items must match zoomTexts, zoomRatios and zoomFlags(), since the number of the
// chosen item less one is the index into them. A leading "-" marks an unchecked item, while a "-"
// alone is a separator.
const QString zoomPopup = QStringLiteral("-No Zoom|-|-Page Width|-50%|-75%|-100%|-200%|-300%");

const std::array<const char16_t*, 7> zoomTexts = {
    u"No Zoom",     u"Zoom (Page Width)", u"Zoom (50%)", u"Zoom (75%)",
    u"Zoom (100%)", u"Zoom (200%)",       u"Zoom (300%)"};

// The first two ratios are not read: no zoom shows thumbnails, and page width works out its ratio
// from the client area.
const std::array<double, 7> zoomRatios = {0, 0, 0.5, 0.75, 1.0, 2.0, 3.0};

// Shows a pop-up menu described as "item|-|+checked item" at the mouse and
// returns the number of the chosen item (separators not counted), 0 for none.
int popupAtMouse(const QString& text, QWidget* parent)
{
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("ZOOMPOPUP"));
    int number = 0;
    for (const QString& item : text.split(u'|')) {
        if (item == u"-") {
            menu.addSeparator();
            continue;
        }
        const bool checked = item.startsWith(u'+');
        const QString caption = item.startsWith(u'+') || item.startsWith(u'-') ? item.mid(1) : item;
        QAction* action = menu.addAction(caption);
        // The number travels with the action and skips separators: in "-No Zoom|-|-Page Width" the
        // last item is 2, not 3.
        action->setData(++number);
        action->setCheckable(checked);
        action->setChecked(checked);
    }
    const QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

// The colours are fixed so that the paper stays white with a black edge under any desktop theme.
// The box starts hidden; FILLTHUMBNAILS shows it once there is a page to put in it.
QFrame* newBorderBox(QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 255));
    colours.setColor(QPalette::WindowText, QColor(0, 0, 0));
    box->setPalette(colours);
    box->setAutoFillBackground(true);
    box->hide();
    return box;
}

} // namespace

// Page Up and Page Down anywhere in the window, taken before the control with
// the focus sees them.
class PageKeys final : public QObject
{
public:
    PageKeys(QWidget* window, std::function<void(bool up)> step)
        : window_(window), step_(std::move(step))
    {
    }

protected:
    // Installed on the application, so it sees events for objects of other windows too. The window
    // test leaves dialogs opened from the preview their own Page Up and Page Down. Qt also passes
    // key events through objects that are not widgets; the cast gives null for those, so one press
    // does not step twice.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Any modifier lets the key through, so Ctrl+Page Down still reaches the focused control.
        if ((key->key() != Qt::Key_PageUp && key->key() != Qt::Key_PageDown) ||
            key->modifiers() != Qt::NoModifier || !widget || widget->window() != window_)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Keeps the key from any shortcut; the press follows.
            event->accept();
            return false;
        }
        step_(key->key() == Qt::Key_PageUp);
        // Ends the event here, so the focused control does not act on the key as well.
        return true;
    }

private:
    QWidget* window_;
    std::function<void(bool up)> step_;
};

// PageImages keeps a reference to the queue, so the queue must outlive the window. The widgets
// have to exist before openWindow, which sets their limits and fills the first page.
ReportPreview::ReportPreview(const rt::PageQueue& PRINTPREVIEWQUEUE, QWidget* parent)
    : QDialog(parent), queue_(PRINTPREVIEWQUEUE), units_(rt::DialogUnits::windowFont()),
      images_(std::make_unique<PageImages>(PRINTPREVIEWQUEUE))
{
    buildWindow();
    openWindow();
}

ReportPreview::~ReportPreview()
{
    // Taken off the application while the members its callback uses still exist.
    qApp->removeEventFilter(pageKeys_.get());
}

void ReportPreview::buildWindow()
{
    setObjectName(QStringLiteral("PREVIEW:WINDOW"));
    setWindowTitle(QStringLiteral("Report Preview"));
    setWindowIcon(printIcon());
    setFont(units_.font());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildMenus();
    layout->setMenuBar(menuBar_);
    buildToolBar();
    layout->addWidget(toolBar_);

    // The client area below the tool bar: thumbnails and the zoomed page live
    // here, placed by hand.
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("CLIENTAREA"));
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The filter catches changes of this area's size, including the one the layout makes when the
    // window is first shown, and has the pages laid out again.
    area_->installEventFilter(this);
    layout->addWidget(area_, 1);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("STATUSBAR"));
    statusBar_->setSizeGripEnabled(true);
    zones_[0] = new QLabel(statusBar_);
    statusBar_->addWidget(zones_[0], 1);
    zones_[1] = new QLabel(statusBar_);
    zones_[1]->setFixedWidth(units_.xPixels(pageZoneWidth));
    statusBar_->addPermanentWidget(zones_[1]);
    zones_[2] = new QLabel(statusBar_);
    zones_[2]->setFixedWidth(units_.xPixels(zoomZoneWidth));
    statusBar_->addPermanentWidget(zones_[2]);
    // Copies the status bar's temporary message into the first label, where statusZone(1) can read
    // it. When the message is cleared, the text arrives empty and the label is emptied too.
    connect(statusBar_, &QStatusBar::messageChanged, this,
            [this](const QString& message) { zones_[0]->setText(message); });
    layout->addWidget(statusBar_);

    // Never so narrow that the tool bar's boxes are cut.
    int toolBarWidth = 0;
    // QRect::right() is the last pixel inside, hence the 1: a box at x 10 and 20 wide has right 29
    // and ends at 30.
    for (const QWidget* control : toolBar_->findChildren<QWidget*>())
        toolBarWidth = std::max(toolBarWidth, control->geometry().right() + 1);
    setMinimumWidth(std::max(units_.xPixels(leastWidth), toolBarWidth + units_.xPixels(3)));

    // Page Up and Page Down belong to the window, not to the control that has
    // the focus (a spin box would step by ten).
    pageKeys_ = std::make_unique<PageKeys>(this, [this](bool up) {
        if (up)
            takePrevious();
        else
            takeNext();
    });
    qApp->installEventFilter(pageKeys_.get());
    // Qt sends status tips for what the mouse is over; this gives the same help for controls
    // reached by keyboard. The new focus widget is null when the application loses the focus, and
    // may belong to another window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !now->statusTip().isEmpty())
            statusBar_->showMessage(now->statusTip());
    });
}

void ReportPreview::buildMenus()
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MENUBAR"));
    const auto item = [](QMenu* menu, const QString& caption, const QString& name,
                         const QString& message) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        action->setStatusTip(message);
        return action;
    };

    QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FILEMENU"));
    print_ = item(file, QStringLiteral("&Print"), QStringLiteral("PRINT"),
                  QStringLiteral("Print the report"));
    connect(print_, &QAction::triggered, this, &ReportPreview::takePrint);
    QAction* savePdf = item(file, QStringLiteral("Save as P&DF..."), QStringLiteral("SAVEPDF"),
                            QStringLiteral("Save the pages of the report as a PDF file"));
    connect(savePdf, &QAction::triggered, this, &ReportPreview::takeSavePdf);
    file->addSeparator();
    QAction* exit = item(file, QStringLiteral("E&xit"), QStringLiteral("EXIT"),
                         QStringLiteral("Exit without printing the report"));
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    viewMenu_ = menuBar_->addMenu(QStringLiteral("&View"));
    viewMenu_->setObjectName(QStringLiteral("VIEWMENU"));
    // This action and the previous one are kept as members because FILLTHUMBNAILS and
    // refreshControls enable and disable them as the page changes.
    next_ = item(viewMenu_, QStringLiteral("&Next Page(s)"), QStringLiteral("NEXT"),
                 QStringLiteral("View the next page or pages of the report"));
    connect(next_, &QAction::triggered, this, &ReportPreview::takeNext);
    previous_ =
        item(viewMenu_, QStringLiteral("&Previous Page(s)"), QStringLiteral("PREVIOUS"), {});
    connect(previous_, &QAction::triggered, this, &ReportPreview::takePrevious);
    viewMenu_->addSeparator();
    QAction* jump = item(viewMenu_, QStringLiteral("&Jump to a page"), QStringLiteral("JUMP"),
                         QStringLiteral("Jump to a specific page of the report"));
    connect(jump, &QAction::triggered, this, &ReportPreview::takeJump);
    viewMenu_->addSeparator();
    QAction* grid =
        item(viewMenu_, QStringLiteral("&Change Display"), QStringLiteral("CHANGEDISPLAY"),
             QStringLiteral("Change the number of pages displayed"));
    connect(grid, &QAction::triggered, this, &ReportPreview::takeChangeDisplay);

    QMenu* zoom = menuBar_->addMenu(QStringLiteral("&Zoom"));
    zoom->setObjectName(QStringLiteral("ZOOMMENU"));
    // In the order of zoomFlags(), because the index of the entry picks the flag to set.
    const std::array<std::pair<const char16_t*, const char16_t*>, 7> zooms = {{
        {u"No &Zoom", u"ZOOMNOZOOM"},
        {u"Page &Width", u"ZOOMPAGEWIDTH"},
        {u"&50 Percent", u"ZOOM50"},
        {u"&75 Percent", u"ZOOM75"},
        {u"&100 Percent", u"ZOOM100"},
        {u"&200 Percent", u"ZOOM200"},
        {u"&300 Percent", u"ZOOM300"},
    }};
    for (std::size_t i = 0; i < zooms.size(); ++i) {
        // Separators go before Page Width and before 50 Percent, which leaves No Zoom and Page
        // Width each in a group of their own.
        if (i == 1 || i == 2)
            zoom->addSeparator();
        QAction* action =
            item(zoom, QString::fromUtf16(zooms[i].first), QString::fromUtf16(zooms[i].second), {});
        // A checkable item toggles itself when clicked, so choosing the active zoom again would
        // clear its mark. refreshControls sets the marks from the flags afterwards.
        action->setCheckable(true);
        zoomItems_[i] = action;
        connect(action, &QAction::triggered, this, [this, i] { takeZoom(*zoomFlags()[i]); });
    }
}

void ReportPreview::buildToolBar()
{
    toolBar_ = new QWidget(this);
    toolBar_->setObjectName(QStringLiteral("TOOLBAR"));
    toolBar_->setFixedHeight(units_.yPixels(toolBarHeight));
    const auto at = [this](QWidget* control, double x, double y, double width, double height) {
        control->setGeometry(units_.toPixels(QRectF(x, y, width, height)));
    };

    const auto button = [&](const QIcon& icon, const QString& name, const QString& tip, double x) {
        auto* b = new QToolButton(toolBar_);
        b->setObjectName(name);
        b->setIcon(icon);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        // A click on a button leaves the focus where it was, for instance in a spin box.
        b->setFocusPolicy(Qt::NoFocus);
        at(b, x, 2, 14, 14);
        b->setIconSize(b->size() - QSize(4, 4));
        return b;
    };
    QToolButton* print =
        button(printIcon(), QStringLiteral("PRINTBUTTON"), QStringLiteral("Print this report"), 3);
    connect(print, &QToolButton::clicked, this, &ReportPreview::takePrint);
    QToolButton* exit = button(noPrintIcon(), QStringLiteral("EXITBUTTON"),
                               QStringLiteral("Exit without printing the report"), 19);
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
    QToolButton* zoom = button(zoomIcon(), QStringLiteral("ZOOMBUTTON"),
                               QStringLiteral("Zoom in on a page of the report"), 37);
    connect(zoom, &QToolButton::clicked, this, &ReportPreview::takeZoomButton);

    // A box the style's arrow buttons would leave too narrow for its digits
    // widens, and the controls right of it move along.
    int widened = 0;
    // Must be called from left to right, because widened carries over from one box to the next. If
    // a box has 33 pixels but needs 40, widened grows by 7 and the boxes after it start 7 pixels
    // further right, with their prompts placed relative to them.
    const auto spinBox = [&](const QString& prompt, const QString& name, int digits, double x,
                             double width, const QString& message) {
        auto* box = new BoundSpinBox(digits, toolBar_);
        box->setObjectName(name);
        box->setRange(1, 10);
        box->setSingleStep(1);
        box->setStatusTip(message);
        QRect place = units_.toPixels(QRectF(x, 3, width, 12));
        place.translate(widened, 0);
        const int least = box->minimumSizeHint().width();
        if (place.width() < least) {
            widened += least - place.width();
            place.setWidth(least);
        }
        box->setGeometry(place);
        auto* label = new QLabel(prompt, toolBar_);
        label->setBuddy(box);
        label->adjustSize();
        // The prompt ends just left of its box.
        label->move(box->x() - label->width() - units_.xPixels(2),
                    box->y() + (box->height() - label->height()) / 2);
        return box;
    };
    currentPage_ = spinBox(QStringLiteral("&Page:"), QStringLiteral("CURRENTPAGE"), 4, 85, 33, {});
    pagesAcross_ = spinBox(QStringLiteral("&Across:"), QStringLiteral("PAGESACROSS"), 2, 152, 20,
                           QStringLiteral("Select the number of thumbnails in a row"));
    pagesDown_ = spinBox(QStringLiteral("&Down:"), QStringLiteral("PAGESDOWN"), 2, 202, 20,
                         QStringLiteral("Select the number of thumbnails in a column"));

    // Connected only after the boxes are set up. setRange(1, 10) has already moved each of them
    // from 0 to 1, and a signal for that would have run CHANGEDISPLAY before area_ is made.
    connect(currentPage_, &QSpinBox::valueChanged, this, [this](int page) {
        CURRENTPAGE = page;
        CHANGEDISPLAY();
    });
    // Choosing a grid also leaves the zoom, since the grid is visible only without one. Both boxes
    // are read, so one handler serves either of them.
    const auto gridChanged = [this] {
        PAGESACROSS = pagesAcross_->value();
        PAGESDOWN = pagesDown_->value();
        CLEARZOOMVALUES();
        ZOOMNOZOOM = 1;
        CHANGEDISPLAY();
    };
    connect(pagesAcross_, &QSpinBox::valueChanged, this, gridChanged);
    connect(pagesDown_, &QSpinBox::valueChanged, this, gridChanged);
}

void ReportPreview::openWindow()
{
    // Every page has the size of page 1: the paper at the screen's resolution.
    const QSizeF paper = images_->paperPoints();
    const double dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const double dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // A point is 1/72 inch, so paper 612 points wide at 96 dots per inch is 816 pixels wide. The
    // exact fraction is kept as the base for the zoomed sizes.
    naturalPixels_ = QSizeF(paper.width() * dpiX / 72, paper.height() * dpiY / 72);
    // At least one unit, so the aspect ratio below neither divides by zero nor becomes zero.
    IMAGEWIDTH = std::max(1, int(units_.xUnits(int(std::lround(naturalPixels_.width())))));
    IMAGEHEIGHT = std::max(1, int(units_.yUnits(int(std::lround(naturalPixels_.height())))));
    IMAGEASPECTRATIO = double(IMAGEHEIGHT) / IMAGEWIDTH;

    IMAGECOUNT = queue_.records();
    CURRENTPAGE = 1;
    PAGESACROSS = 1;
    PAGESDOWN = 1;
    // Zero matches no real grid, so the first CHANGEDISPLAY sees a difference from 1 by 1 and
    // creates the thumbnails.
    DISPLAYEDPAGESACROSS = 0;
    DISPLAYEDPAGESDOWN = 0;

    // With one page or none there is nothing to step through or arrange. Zooming and the File menu
    // stay available.
    if (IMAGECOUNT <= 1) {
        currentPage_->setEnabled(false);
        pagesAcross_->setEnabled(false);
        pagesDown_->setEnabled(false);
        viewMenu_->setEnabled(false);
    } else {
        // Replaces the limit of 10 that the tool bar gave all three boxes.
        currentPage_->setMaximum(IMAGECOUNT);
        currentPage_->setStatusTip(QStringLiteral("Enter a page number from 1 to ") +
                                   QString::number(IMAGECOUNT));
    }

    // A first size that shows a page well; the user resizes as wished.
    QSize size = units_.toPixels(QSizeF(420, 330));
    // Held to nine tenths of the free screen, so 1920 pixels allow 1728, and then raised again if
    // the layout needs more.
    if (const QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size.expandedTo(minimumSizeHint()));

    CLEARZOOMVALUES();
    ZOOMNOZOOM = 1;
    CHANGEDISPLAY();
}

void ReportPreview::run()
{
    exec();
}

// Accepting, rejecting and closing the window all come through here. The answer is taken from
// printChosen_ and not from the dialog's result code.
void ReportPreview::done(int result)
{
    GLOBALRESPONSE = printChosen_ ? RequestCompleted : RequestCancelled;
    QDialog::done(result);
}

// Zones count from 1: the message, the page text and the zoom text. Other numbers give an empty
// string.
QString ReportPreview::statusZone(int zone) const
{
    if (zone < 1 || zone > 3)
        return {};
    return zones_[std::size_t(zone - 1)]->text();
}

bool ReportPreview::event(QEvent* event)
{
    // Menu actions and hovered widgets send their tips up the parent chain. A main window would
    // show them by itself, but a dialog has to do it here.
    if (event->type() == QEvent::StatusTip) {
        statusBar_->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        // Handled after the press, as the click rebuilds the controls.
        if (zoomImage_ && (watched == zoomImage_ || watched == zoomControl_->viewport())) {
            QMetaObject::invokeMethod(this, &ReportPreview::takeZoomClick, Qt::QueuedConnection);
            return true;
        }
        for (std::size_t k = 0; k < slots_.size(); ++k)
            if (watched == slots_[k].image) {
                // The number is copied into the queued call because slots_ may have been rebuilt
                // by the time it runs.
                const int slot = int(k) + 1;
                QMetaObject::invokeMethod(
                    this, [this, slot] { takeThumbnailClick(slot); }, Qt::QueuedConnection);
                return true;
            }
        break;
    }
    case QEvent::Resize:
        // Skipped while minimised, when the area's size is no basis for a layout.
        if (watched == area_ && !isMinimized())
            CHANGEDISPLAY();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::takePrint()
{
    // Set before accept, which runs done, where the flag is read.
    printChosen_ = true;
    accept();
}

void ReportPreview::takeSavePdf()
{
    rt::FileDialogRequest request{QStringLiteral("Save the Report as PDF"),
                                  QStringLiteral("Report.pdf"), QStringLiteral("PDF|*.pdf"),
                                  rt::FileDialogMode::Save};
    if (!rt::interaction().fileDialog(request))
        return;
    QString path = request.fileName;
    // "Report" becomes "Report.pdf", while a name that already has a suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // Written as collection files are: a failure keeps the file that was there.
    if (rt::savePdf(queue_, path)) {
        statusBar_->showMessage(QStringLiteral("Saved as ") + QFileInfo(path).fileName());
        return;
    }
    rt::message(
        QStringLiteral("The report could not be saved as \"%1\": %2.|A file of that name "
                       "was left as it was. Choose a folder you may write to, or another "
                       "name.")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), rt::failureText()),
        QStringLiteral("Save as PDF"), rt::Icon::Exclamation);
}

void ReportPreview::takeNext()
{
    // Page Down also comes here and is not held back when the menu item is disabled, so
    // GETNEXTPAGE checks for the last page itself.
    GETNEXTPAGE();
    CHANGEDISPLAY();
}

void ReportPreview::takePrevious()
{
    GETPREVPAGE();
    CHANGEDISPLAY();
}

void ReportPreview::takeJump()
{
    // A cancelled dialog returns the page passed in, so the display is then refilled without
    // moving. The zoom stays as it is.
    CURRENTPAGE = JUMPTOPAGE(CURRENTPAGE, IMAGECOUNT, this);
    CHANGEDISPLAY();
}

void ReportPreview::takeChangeDisplay()
{
    // The dialog writes into both members directly, without the tool bar boxes' signals. The zoom
    // flags are untouched: over a zoomed page the new grid is remembered and appears once the zoom
    // ends.
    SELECTDISPLAY(PAGESACROSS, PAGESDOWN, this);
    CHANGEDISPLAY();
}

// The flag is a reference to one of the members that CLEARZOOMVALUES resets, so it has to be set
// after the clearing.
void ReportPreview::takeZoom(quint8& flag)
{
    CLEARZOOMVALUES();
    flag = 1;
    CHANGEDISPLAY();
}

void ReportPreview::takeZoomButton()
{
    POPUPTEXT = zoomPopup;
    // The active item's leading "-" becomes "+", its check mark.
    const int active = activeZoom();
    int number = 0;
    for (qsizetype i = 0; i < POPUPTEXT.size(); ++i) {
        // Only the first character of an item matters, that is the start of the text or whatever
        // follows a bar.
        if (i != 0 && POPUPTEXT[i - 1] != u'|')
            continue;
        const bool separator = POPUPTEXT.mid(i, 2) == u"-|";
        if (separator)
            continue;
        // With page width active, No Zoom counts as 1, the separator is skipped and the text
        // becomes "-No Zoom|-|+Page Width|" and so on.
        if (++number == active) {
            POPUPTEXT[i] = u'+';
            break;
        }
    }
    POPUPSELECTION = quint8(popupAtMouse(POPUPTEXT, this));
    // A dismissed menu gives 0, which leaves the zoom unchanged.
    if (POPUPSELECTION >= 1 && POPUPSELECTION <= 7)
        takeZoom(*zoomFlags()[std::size_t(POPUPSELECTION - 1)]);
}

void ReportPreview::takeThumbnailClick(int slot)
{
    // The click was queued, so the grid or page may have changed since; a slot that no longer
    // exists or holds no page is ignored.
    if (slot > THUMBNAILSPRESENT || CURRENTPAGE + slot - 1 > IMAGECOUNT)
        return;
    // Slots count from 1 and the first holds CURRENTPAGE: with page 5 in front, slot 3 opens page
    // 7.
    CURRENTPAGE = CURRENTPAGE + slot - 1;
    CLEARZOOMVALUES();
    ZOOMPAGEWIDTH = 1;
    CHANGEDISPLAY();
}

void ReportPreview::takeZoomClick()
{
    // Two queued clicks can arrive in a row, and the first has already removed the zoomed page.
    if (!ZOOMPRESENT)
        return;
    CLEARZOOMVALUES();
    ZOOMNOZOOM = 1;
    CHANGEDISPLAY();
}

// Returns the number of the mode from 1, in the order of zoomFlags() and the menu texts. No zoom
// is also the answer when no flag is set.
int ReportPreview::activeZoom() const
{
    const std::array<quint8, 7> flags = {ZOOMNOZOOM, ZOOMPAGEWIDTH, ZOOM50, ZOOM75,
                                         ZOOM100,    ZOOM200,       ZOOM300};
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            return int(i) + 1;
    return 1;
}

// Leaves no mode chosen, so a caller must set a flag before CHANGEDISPLAY, which would otherwise
// treat the state as a zoom.
void ReportPreview::CLEARZOOMVALUES()
{
    for (quint8* flag : zoomFlags())
        *flag = 0;
}

void ReportPreview::GETNEXTPAGE()
{
    if (ZOOMNOZOOM) {
        // Steps by a whole grid, and only if that lands on a page. With 10 pages and 4 thumbnails
        // the steps go from 1 to 5 to 9; 13 is past the end, so 9 stays.
        if (CURRENTPAGE + THUMBNAILSPRESENT <= IMAGECOUNT)
            CURRENTPAGE += THUMBNAILSPRESENT;
    } else if (CURRENTPAGE < IMAGECOUNT) {
        ++CURRENTPAGE;
    }
}

void ReportPreview::GETPREVPAGE()
{
    if (ZOOMNOZOOM) {
        // Page 3 with 4 thumbnails would give -1 and is raised to 1. The inner maximum makes the
        // step at least one page.
        CURRENTPAGE = std::max(1, CURRENTPAGE - std::max(1, THUMBNAILSPRESENT));
    } else if (CURRENTPAGE > 1) {
        --CURRENTPAGE;
    }
}

// Every change of page, grid or zoom ends here, so callers may leave numbers out of range.
// Thumbnails and the zoomed page do not coexist: the controls of one mode are removed before those
// of the other are created. Calling it without a change is harmless and simply refills the view.
void ReportPreview::CHANGEDISPLAY()
{
    // The inner maximum keeps the upper bound from falling below the lower one when there are no
    // pages.
    CURRENTPAGE = std::clamp(CURRENTPAGE, 1, std::max(1, IMAGECOUNT));
    PAGESACROSS = std::clamp(PAGESACROSS, 1, 10);
    PAGESDOWN = std::clamp(PAGESDOWN, 1, 10);
    if (ZOOMNOZOOM) {
        if (ZOOMPRESENT)
            DESTROYZOOMCONTROL();
        // The labels are rebuilt only for a different grid; turning a page or resizing reuses
        // them.
        if (PAGESACROSS != DISPLAYEDPAGESACROSS || PAGESDOWN != DISPLAYEDPAGESDOWN) {
            if (THUMBNAILSPRESENT)
                DESTROYTHUMBNAILS();
            CREATETHUMBNAILS();
            DISPLAYEDPAGESACROSS = PAGESACROSS;
            DISPLAYEDPAGESDOWN = PAGESDOWN;
        }
        POSITIONTHUMBNAILS();
        FILLTHUMBNAILS();
        zones_[2]->setText(QString::fromUtf16(zoomTexts[0]));
    } else {
        if (THUMBNAILSPRESENT)
            DESTROYTHUMBNAILS();
        if (!ZOOMPRESENT)
            CREATEZOOMCONTROL();
        FILLZOOMCONTROL();
        // The thumbnails are gone, so the remembered grid is reset; otherwise a return to the same
        // grid would find no difference and create nothing.
        DISPLAYEDPAGESACROSS = 0;
        DISPLAYEDPAGESDOWN = 0;
    }
    refreshControls();
}

void ReportPreview::refreshControls()
{
    const auto flags = zoomFlags();
    for (std::size_t i = 0; i < zoomItems_.size(); ++i)
        zoomItems_[i]->setChecked(*flags[i] != 0);
    const auto show = [](BoundSpinBox* box, int value) {
        // A box that already shows the value is left alone, so text being typed into it is not
        // rewritten.
        if (box->value() == value)
            return;
        // Without the blocker, setValue would call back into CHANGEDISPLAY, and a change to a grid
        // box would also drop the zoom.
        const QSignalBlocker quiet(box);
        box->setValue(value);
    };
    show(currentPage_, CURRENTPAGE);
    show(pagesAcross_, PAGESACROSS);
    show(pagesDown_, PAGESDOWN);
    // Without a zoom, FILLTHUMBNAILS has already set both actions by whole grids.
    if (IMAGECOUNT > 1 && !ZOOMNOZOOM) {
        // A zoomed page steps one at a time.
        previous_->setEnabled(CURRENTPAGE > 1);
        next_->setEnabled(CURRENTPAGE < IMAGECOUNT);
    }
}

// Expects slots_ to be empty, as it appends one frame and one label per grid cell, at most 100
// pairs. They stay hidden and unplaced until POSITIONTHUMBNAILS and FILLTHUMBNAILS have run.
void ReportPreview::CREATETHUMBNAILS()
{
    THUMBNAILSREQUIRED = PAGESACROSS * PAGESDOWN;
    slots_.reserve(std::size_t(THUMBNAILSREQUIRED));
    for (int k = 1; k <= THUMBNAILSREQUIRED; ++k) {
        Slot slot;
        slot.border = newBorderBox(area_);
        slot.border->setObjectName(QStringLiteral("BORDERBOX%1").arg(k));
        slot.image = new QLabel(area_);
        slot.image->setObjectName(QStringLiteral("IMAGEBOX%1").arg(k));
        slot.image->setAlignment(Qt::AlignCenter);
        slot.image->setCursor(zoomCursor());
        // Labels have no click signal, so eventFilter picks up the mouse press.
        slot.image->installEventFilter(this);
        slot.image->hide();
        slots_.push_back(slot);
    }
    THUMBNAILSPRESENT = THUMBNAILSREQUIRED;
}

// Deletes the labels at once and not later, so it must not run while one of them is handling an
// event. That is why eventFilter queues the clicks.
void ReportPreview::DESTROYTHUMBNAILS()
{
    for (const Slot& slot : slots_) {
        slot.border->hide();
        slot.image->hide();
        delete slot.image;
        delete slot.border;
    }
    slots_.clear();
    THUMBNAILSPRESENT = 0;
}

void ReportPreview::POSITIONTHUMBNAILS()
{
    // The client area is the window below its tool bar, so the tool bar's
    // height is already taken off.
    const int windowWidth = int(units_.xUnits(area_->width()));
    const int windowHeight = int(units_.yUnits(area_->height()));
    // One unit before the first thumbnail, slotGap between neighbours and one unit after the last:
    // for three across, 1 + 3 + 3 + 1 = 8, which is 3 * 3 - 1.
    TOTALXSEPARATION = slotGap * PAGESACROSS - 1;
    TOTALYSEPARATION = slotGap * PAGESDOWN - 1;
    THUMBNAILWIDTH = std::max(1, (windowWidth - TOTALXSEPARATION) / PAGESACROSS);
    THUMBNAILHEIGHT = std::max(1, (windowHeight - TOTALYSEPARATION) / PAGESDOWN);
    THUMBNAILASPECTRATIO = double(THUMBNAILHEIGHT) / THUMBNAILWIDTH;
    // The cell is shrunk on one side to the shape of the page. For a page ratio of 1.3 in a cell
    // of 100 by 100, the page is the taller shape, so the height stays and the width becomes 76. A
    // wider shape keeps the width and loses height.
    if (IMAGEASPECTRATIO > THUMBNAILASPECTRATIO)
        THUMBNAILWIDTH = std::max(1, int(THUMBNAILHEIGHT / IMAGEASPECTRATIO));
    else
        THUMBNAILHEIGHT = std::max(1, int(THUMBNAILWIDTH * IMAGEASPECTRATIO));

    int k = 0;
    int y = 1;
    for (int row = 1; row <= PAGESDOWN; ++row) {
        int x = 1;
        for (int column = 1; column <= PAGESACROSS; ++column) {
            const QRect where = units_.toPixels(QRectF(x, y, THUMBNAILWIDTH, THUMBNAILHEIGHT));
            // Slots are taken row by row from the left, so the pages FILLTHUMBNAILS assigns in
            // slot order read the same way.
            const Slot& slot = slots_[std::size_t(k++)];
            slot.border->setGeometry(where);
            slot.image->setGeometry(where);
            x += THUMBNAILWIDTH + slotGap;
        }
        y += THUMBNAILHEIGHT + slotGap;
    }
}

void ReportPreview::FILLTHUMBNAILS()
{
    for (int k = 1; k <= THUMBNAILSPRESENT; ++k) {
        const int page = CURRENTPAGE + k - 1;
        const Slot& slot = slots_[std::size_t(k - 1)];
        if (page <= IMAGECOUNT) {
            // The page sits inside the frame's line.
            const QSize inside = (slot.image->size() - QSize(2, 2)).expandedTo(QSize(1, 1));
            // The pixmap is two pixels smaller than the label and centred in it, which leaves the
            // one-pixel line of the frame below visible on each side.
            slot.image->setPixmap(images_->image(page, inside));
            slot.border->show();
            slot.image->show();
            slot.image->raise();
        } else {
            // Cells past the last page show nothing, and clearing the label lets go of its pixmap.
            slot.border->hide();
            slot.image->hide();
            slot.image->clear();
        }
    }
    if (IMAGECOUNT > 1) {
        previous_->setEnabled(CURRENTPAGE != 1);
        // The same test as in GETNEXTPAGE, so the menu item is enabled exactly when a step would
        // move.
        next_->setEnabled(CURRENTPAGE + THUMBNAILSPRESENT <= IMAGECOUNT);
    }
    if (THUMBNAILSPRESENT == 1 || CURRENTPAGE == IMAGECOUNT)
        showPageText(CURRENTPAGE, CURRENTPAGE);
    else
        showPageText(CURRENTPAGE, std::min(CURRENTPAGE + THUMBNAILSPRESENT - 1, IMAGECOUNT));
}

void ReportPreview::showPageText(int first, int last)
{
    const QString count = QStringLiteral(" of ") + QString::number(IMAGECOUNT);
    if (first == last)
        zones_[1]->setText(QStringLiteral("Page ") + QString::number(first) + count);
    else
        zones_[1]->setText(QStringLiteral("Pages ") + QString::number(first) + u'-' +
                           QString::number(last) + count);
}

void ReportPreview::CREATEZOOMCONTROL()
{
    zoomControl_ = new QScrollArea(area_);
    zoomControl_->setObjectName(QStringLiteral("ZOOMIMAGE"));
    zoomControl_->setFrameShape(QFrame::NoFrame);
    zoomControl_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label keeps the size FILLZOOMCONTROL gives it; a resizable widget would be stretched to
    // the viewport.
    zoomControl_->setWidgetResizable(false);
    QPalette colours = zoomControl_->palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 255));
    zoomControl_->setPalette(colours);
    zoomControl_->setBackgroundRole(QPalette::Window);
    zoomControl_->viewport()->setPalette(colours);
    zoomControl_->viewport()->setAutoFillBackground(true);
    zoomControl_->viewport()->setCursor(zoomCursor());
    // Watched along with the image, so a click beside a page smaller than the area ends the zoom
    // too.
    zoomControl_->viewport()->installEventFilter(this);
    zoomImage_ = new QLabel;
    zoomImage_->setObjectName(QStringLiteral("ZOOMPAGE"));
    zoomImage_->setCursor(zoomCursor());
    zoomImage_->installEventFilter(this);
    // The scroll area takes ownership of the label, so deleting zoomControl_ deletes both.
    zoomControl_->setWidget(zoomImage_);
    zoomControl_->setGeometry(area_->rect());
    // Needed because a child added to a parent that is already visible stays hidden until shown.
    zoomControl_->show();
    ZOOMPRESENT = 1;
}

void ReportPreview::DESTROYZOOMCONTROL()
{
    zoomControl_->hide();
    delete zoomControl_;
    zoomControl_ = nullptr;
    // The label went with the scroll area; eventFilter tests this pointer, so it must not be left
    // dangling.
    zoomImage_ = nullptr;
    ZOOMPRESENT = 0;
}

int ReportPreview::pageWidthPixels() const
{
    const int width = area_->width();
    // If the page at full width also fits in height, no scroll bar is needed. At 800 by 600 with a
    // ratio of 1.3 the page would be 1040 high, so the width of a scroll bar is taken off.
    // Measuring area_ and not the viewport keeps the result independent of the bars shown at the
    // moment.
    if (double(width) * IMAGEASPECTRATIO <= area_->height())
        return std::max(1, width);
    return std::max(1, width -
                           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, zoomControl_));
}

void ReportPreview::CONFIGUREZOOMRATIO()
{
    const int active = activeZoom();
    if (active < 2)
        return;
    if (active == 2) {
        const int width = pageWidthPixels();
        // The ratio that brings the page to that width: 1020 pixels for a page of 816 gives 1.25.
        // FILLZOOMCONTROL uses it for the height.
        ZOOMMODIFIER = width / naturalPixels_.width();
        zoomControl_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Decided here rather than left to the scroll area, so the width
        // taken above is the width the page gets.
        zoomControl_->setVerticalScrollBarPolicy(width < area_->width() ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
    } else {
        ZOOMMODIFIER = zoomRatios[std::size_t(active - 1)];
        zoomControl_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        zoomControl_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    zones_[2]->setText(QString::fromUtf16(zoomTexts[std::size_t(active - 1)]));
}

void ReportPreview::FILLZOOMCONTROL()
{
    zoomControl_->setGeometry(area_->rect());
    // Must come before the size is worked out, as it sets ZOOMMODIFIER and the scroll bar
    // policies.
    CONFIGUREZOOMRATIO();
    showPageText(CURRENTPAGE, CURRENTPAGE);
    // Scaled from the page's exact size, not from its whole units, so 300%
    // is three times the page to the pixel.
    QSize pixels(int(naturalPixels_.width() * ZOOMMODIFIER),
                 int(naturalPixels_.height() * ZOOMMODIFIER));
    if (ZOOMPAGEWIDTH)
        pixels.setWidth(pageWidthPixels());
    // PageImages returns a null pixmap for an empty size, so both sides are kept at one pixel or
    // more.
    pixels = pixels.expandedTo(QSize(1, 1));
    zoomImage_->setPixmap(images_->image(CURRENTPAGE, pixels));
    zoomImage_->resize(pixels);
}

} // namespace PREVIEW

void REPORTPREVIEW(const rt::PageQueue& PRINTPREVIEWQUEUE, QWidget* parent)
{
    // Set first, so an empty queue, for which no window opens, also counts as cancelled. Otherwise
    // done overwrites it when the window closes.
    GLOBALRESPONSE = RequestCancelled;
    if (PRINTPREVIEWQUEUE.records() == 0)
        return;
    PREVIEW::ReportPreview window(PRINTPREVIEWQUEUE, parent);
    window.run();
}
