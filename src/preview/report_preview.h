// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/dialog_units.h"
#include "runtime/page_queue.h"

#include <array>
#include <memory>
#include <QDialog>
#include <QtGlobal>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace PREVIEW {

class BoundSpinBox;
class PageImages;
class PageKeys;

// "Report Preview": the pages of a report run as a grid of thumbnails or one
// page zoomed, ending with the user's choice to print them or not. The queue
// is only read.
class ReportPreview final : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(const rt::PageQueue& PRINTPREVIEWQUEUE, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Runs the window until it closes; GLOBALRESPONSE is 1 when Print was
    // chosen, else 2.
    void run();

    // Sets GLOBALRESPONSE however the window closes.
    void done(int result) override;

    // The text of status-bar zone 1 (messages), 2 (pages) or 3 (zoom).
    QString statusZone(int zone) const;
    // The pages shown.
    const rt::PageQueue& pages() const { return queue_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot
    {
        QFrame* border = nullptr;
        QLabel* image = nullptr;
    };

    void buildWindow();
    void buildMenus();
    void buildToolBar();
    void openWindow();

    void takePrint();
    // File > Save as PDF: the pages shown, as a PDF file.
    void takeSavePdf();
    void takeNext();
    void takePrevious();
    void takeJump();
    void takeChangeDisplay();
    void takeZoom(quint8& flag);
    void takeZoomButton();
    void takeThumbnailClick(int slot);
    void takeZoomClick();

    void CHANGEDISPLAY();
    void CREATETHUMBNAILS();
    void DESTROYTHUMBNAILS();
    void POSITIONTHUMBNAILS();
    void FILLTHUMBNAILS();
    void CREATEZOOMCONTROL();
    void DESTROYZOOMCONTROL();
    void CONFIGUREZOOMRATIO();
    void FILLZOOMCONTROL();
    void GETNEXTPAGE();
    void GETPREVPAGE();
    void CLEARZOOMVALUES();

    // Check marks, spin-box values and Next/Previous follow the variables.
    void refreshControls();
    // The number of the active zoom item, 1 No Zoom .. 7 300%.
    int activeZoom() const;
    void showPageText(int first, int last);
    // The page spans the width that its vertical scroll bar leaves.
    int pageWidthPixels() const;

    const rt::PageQueue& queue_;
    rt::DialogUnits units_;
    std::unique_ptr<PageImages> images_;
    std::unique_ptr<PageKeys> pageKeys_;

    QMenuBar* menuBar_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QWidget* toolBar_ = nullptr;
    QWidget* area_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::array<QLabel*, 3> zones_{};
    QAction* print_ = nullptr;
    QAction* next_ = nullptr;
    QAction* previous_ = nullptr;
    std::array<QAction*, 7> zoomItems_{};
    BoundSpinBox* currentPage_ = nullptr;
    BoundSpinBox* pagesAcross_ = nullptr;
    BoundSpinBox* pagesDown_ = nullptr;
    std::vector<Slot> slots_;
    QScrollArea* zoomControl_ = nullptr;
    QLabel* zoomImage_ = nullptr;

    bool printChosen_ = false;

    qint32 IMAGECOUNT = 0;
    qint32 IMAGEWIDTH = 0;
    qint32 IMAGEHEIGHT = 0;
    double IMAGEASPECTRATIO = 1;
    // Page 1 at the screen's resolution, the size a zoom of 100% shows.
    QSizeF naturalPixels_;
    qint32 CURRENTPAGE = 1;
    qint32 PAGESACROSS = 1;
    qint32 PAGESDOWN = 1;
    qint32 DISPLAYEDPAGESACROSS = 0;
    qint32 DISPLAYEDPAGESDOWN = 0;
    qint32 THUMBNAILSREQUIRED = 0;
    qint32 THUMBNAILSPRESENT = 0;
    quint8 ZOOMNOZOOM = 1;
    quint8 ZOOMPAGEWIDTH = 0;
    quint8 ZOOM50 = 0;
    quint8 ZOOM75 = 0;
    quint8 ZOOM100 = 0;
    quint8 ZOOM200 = 0;
    quint8 ZOOM300 = 0;
    double ZOOMMODIFIER = 0;
    quint8 ZOOMPRESENT = 0;
    qint32 THUMBNAILWIDTH = 0;
    qint32 THUMBNAILHEIGHT = 0;
    double THUMBNAILASPECTRATIO = 1;
    qint32 TOTALXSEPARATION = 0;
    qint32 TOTALYSEPARATION = 0;
    QString POPUPTEXT;
    quint8 POPUPSELECTION = 0;

    // The seven zoom flags in the order of the menu and the pop-up.
    std::array<quint8*, 7> zoomFlags()
    {
        return {&ZOOMNOZOOM, &ZOOMPAGEWIDTH, &ZOOM50, &ZOOM75, &ZOOM100, &ZOOM200, &ZOOM300};
    }
};

} // namespace PREVIEW

// The preview of a report run's pages. GLOBALRESPONSE is 1 when the user chose
// Print, 2 otherwise (also for an empty queue, which shows nothing).
void REPORTPREVIEW(const rt::PageQueue& PRINTPREVIEWQUEUE, QWidget* parent = nullptr);
