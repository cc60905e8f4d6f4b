// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/dialog_units.h"

#include <optional>
#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

namespace windows {

// Pictures built into the program (the resource library). A missing one
// shows nothing.
inline const QString windowIconPath = QStringLiteral(":/icons/quirlane.ico");
inline const QString artworkPath = QStringLiteral(":/icons/quirlane.svg");
inline const QString noImagePath = QStringLiteral(":/images/noimage.gif");

// "quirlane.ico", the icon of every window.
QIcon windowIcon();

// A window description's geometry: a blank (negative) width or height means
// the control's natural size.
struct Place
{
    double x = 0;
    double y = 0;
    double width = -1;
    double height = -1;
};

// Positions a control in dialog units.
void place(QWidget* control, const rt::DialogUnits& units, const Place& where);

// A font of the description's family, size and weight.
QFont textFont(const QString& family, qreal pointSize, bool bold);
void setTextColor(QWidget* control, const QColor& colour);

// The built-in artwork drawn at a given pixel size; a null pixmap when the
// resource is missing.
QPixmap artwork(const QSize& pixels);

// A plain text label (no rich text, no mnemonics) placed in dialog units.
QLabel* addText(QWidget* window, const rt::DialogUnits& units, const QString& text,
                const Place& where, const QString& name = {},
                const std::optional<QFont>& font = std::nullopt);

} // namespace windows
