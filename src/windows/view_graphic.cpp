// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/view_graphic.h"

#include "data/collection.h"
#include "data/picture_path.h"
#include "runtime/dialog_units.h"
#include "runtime/picture.h"
#include "windows/window_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int smallestWidth = 100;
constexpr int smallestHeight = 60;
constexpr int buttonRow = 30;
constexpr int buttonGap = 8;
constexpr int buttonLeftOfCentre = 15;
// Pixels kept for the window frame and title bar around the client area.
constexpr int frameAllowance = 48;

// A size in units as the image control reports it, a signed 16-bit number.
qint16 wholeUnits(double units)
{
    const long rounded = std::lround(units);
    return static_cast<qint16>(std::clamp<long>(rounded, 0, std::numeric_limits<qint16>::max()));
}

} // namespace

ViewGraphic::ViewGraphic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VIEWGRAPHIC"));
    setWindowTitle(QStringLiteral("Display Graphic"));
    setFont(rt::DialogUnits::windowFont());
    setWindowIcon(windows::windowIcon());

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("IM"));
    image_->setScaledContents(false);
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("REASON"));
    reason_->setWordWrap(true);
    reason_->setAlignment(Qt::AlignCenter);
    reason_->hide();

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OK"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    sizeToPicture();
    centre();
    ok_->setFocus();
}

QString ViewGraphic::pictureFile()
{
    return picturePathOf(MOV.GRAPHICFILE.str(), TESSARYFILE);
}

void ViewGraphic::sizeToPicture()
{
    const rt::DialogUnits units(font());
    IW = 0;
    IH = 0;

    // The image control takes the picture's natural size; without a picture
    // it has none.
    const rt::Picture read = readPicture(pictureFile());
    const QImage& picture = read.image;
    if (picture.isNull()) {
        image_->clear();
        image_->setGeometry(0, 0, 0, 0);
    } else {
        // The window with its frame and button row stays within the screen.
        const QRect area = screenArea();
        const QSize room(std::max(1, area.width() - frameAllowance),
                         std::max(1, area.height() - frameAllowance - units.yPixels(buttonRow)));
        QPixmap pixmap = QPixmap::fromImage(picture);
        if (pixmap.width() > room.width() || pixmap.height() > room.height())
            pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image_->setPixmap(pixmap);
        image_->setGeometry(QRect(QPoint(0, 0), pixmap.size()));
    }

    IW = wholeUnits(units.xUnits(image_->width()));
    IH = wholeUnits(units.yUnits(image_->height()));
    if (IW < smallestWidth)
        IW = smallestWidth;
    if (IH < smallestHeight)
        IH = smallestHeight;

    setFixedSize(units.xPixels(IW), units.yPixels(IH + buttonRow));
    reason_->setText(read.reason);
    reason_->setGeometry(0, 0, units.xPixels(IW), units.yPixels(IH));
    reason_->setVisible(picture.isNull() && !read.reason.isEmpty());
    // Half of an odd width is lost with the fraction.
    const int buttonX = IW / 2 - buttonLeftOfCentre;
    windows::place(ok_, units, windows::Place{double(buttonX), double(IH + buttonGap)});
}

rt::Picture ViewGraphic::readPicture(const QString& file)
{
    if (file.isEmpty())
        return {};
    // The window opens once the picture is there or given up; meanwhile the
    // windows behind go on painting.
    std::optional<rt::Picture> read;
    QEventLoop wait;
    loader_.load(file, [&](const rt::Picture& picture) {
        read = picture;
        wait.quit();
    });
    if (!read)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    return *read;
}

QRect ViewGraphic::screenArea()
{
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void ViewGraphic::centre()
{
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screenArea()));
}

bool VIEWGRAPHIC()
{
    ViewGraphic viewer;
    viewer.exec();
    return true;
}
