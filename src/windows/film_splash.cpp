// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/film_splash.h"

#include "quirlane_version.h"
#include "runtime/dialog_units.h"
#include "windows/window_layout.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Shows a frameless splash dialog that dismisses itself. FILMSPLASH runs it modally: the
// constructor lays out the panels, artwork and texts in dialog units and prepares the timer, and
// showing the window starts the countdown. The timeout and a left or right click both end in
// reject(), which makes exec() return. The delay below is shared by all splashes and read at the
// moment one is shown.
int splashDelay = 5000;

// The window owns the panel. Siblings stack in order of creation, so panels made before the labels
// lie behind them.
QFrame* addPanel(QWidget* window, const rt::DialogUnits& units, const windows::Place& where,
                 QFrame::Shape shape, QFrame::Shadow shadow)
{
    auto* panel = new QFrame(window);
    panel->setFrameStyle(shape | shadow);
    windows::place(panel, units, where);
    return panel;
}

} // namespace

int FilmSplash::closeDelay()
{
    return splashDelay;
}

void FilmSplash::setCloseDelay(int milliseconds)
{
    // A negative delay becomes 0, which closes the splash as soon as its event loop runs.
    splashDelay = qMax(0, milliseconds);
}

FilmSplash::FilmSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    using windows::Place;
    setObjectName(QStringLiteral("FILMSPLASH"));
    setFont(rt::DialogUnits::windowFont());
    // The units are measured from the window's font, so the font has to be set first.
    const rt::DialogUnits units(font());
    setFixedSize(units.toPixels(QSizeF(227, 128)));

    // Begins 12 units above the window, so its top edge is cut off; its bottom, -12 + 140 = 128,
    // meets the window's.
    addPanel(this, units, Place{0, -12, 225, 140}, QFrame::Panel, QFrame::Raised);
    addPanel(this, units, Place{23, 6, 187, 92}, QFrame::Panel, QFrame::Sunken);

    // The title artwork is 200 x 120 pixels, shown in a 157 x 84 unit frame.
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("IMAGE1"));
    image->setAlignment(Qt::AlignCenter);
    const QPixmap title = windows::artwork(QSize(200, 120));
    if (!title.isNull())
        image->setPixmap(title);
    // Keeps the artwork at its own pixel size, centred, instead of stretching it to the frame.
    image->setScaledContents(false);
    windows::place(image, units, Place{37, 10, 157, 84});

    QLabel* version = windows::addText(
        this, units, QStringLiteral("Version " QUIRLANE_VERSION_SHORT), Place{159, 92, 53, 10},
        QStringLiteral("STRING3"), windows::textFont(QStringLiteral("Arial"), 8, true));
    windows::setTextColor(version, Qt::darkBlue);

    addPanel(this, units, Place{11, 100, 201, 6}, QFrame::HLine, QFrame::Sunken);

    windows::addText(this, units, QStringLiteral("Copyright \u00A9 2026 Orvane"),
                     Place{18, 108, 182, 12}, QStringLiteral("STRING1"));

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QDialog::reject);
}

void FilmSplash::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Started here and not in the constructor, so the time spent building the window does not
    // count.
    timer_->start(splashDelay);
}

void FilmSplash::mousePressEvent(QMouseEvent* event)
{
    closeAtMouse(event->button());
    event->accept();
}

// Qt reports the second press of a double click as this event, so it needs the same handling as a
// press.
void FilmSplash::mouseDoubleClickEvent(QMouseEvent* event)
{
    closeAtMouse(event->button());
    event->accept();
}

void FilmSplash::closeAtMouse(Qt::MouseButton button)
{
    if (button == Qt::LeftButton || button == Qt::RightButton)
        reject();
}

void FILMSPLASH()
{
    FilmSplash splash;
    splash.exec();
}
