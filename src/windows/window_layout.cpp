// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/window_layout.h"

#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace windows {

QIcon windowIcon()
{
    return QIcon(windowIconPath);
}

// A negative width or height takes that dimension from the control's size hint, in pixels; the
// other may still be given in dialog units. Text and font must therefore be set before the call.
void place(QWidget* control, const rt::DialogUnits& units, const Place& where)
{
    const QSize natural = control->sizeHint();
    const int width = where.width < 0 ? natural.width() : units.xPixels(where.width);
    const int height = where.height < 0 ? natural.height() : units.yPixels(where.height);
    control->setGeometry(units.xPixels(where.x), units.yPixels(where.y), width, height);
}

QFont textFont(const QString& family, qreal pointSize, bool bold)
{
    QFont font = rt::DialogUnits::windowFont(family, pointSize);
    font.setBold(bold);
    return font;
}

void setTextColor(QWidget* control, const QColor& colour)
{
    // Labels, buttons and entry fields draw their text from different palette roles, so all three
    // are set; the other colours stay as they were.
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    control->setPalette(palette);
}

QPixmap artwork(const QSize& pixels)
{
    QImageReader reader(artworkPath);
    // The size must be set before read(), which then delivers the scaled image: 400 x 200 into 100
    // x 100 gives 100 x 50. If the size can't be told beforehand, the picture keeps its natural
    // size and may exceed the request.
    if (reader.size().isValid())
        reader.setScaledSize(reader.size().scaled(pixels, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QLabel* addText(QWidget* window, const rt::DialogUnits& units, const QString& text,
                const Place& where, const QString& name, const std::optional<QFont>& font)
{
    auto* label = new QLabel(text, window);
    // Qt would otherwise guess the format and could render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    if (font)
        label->setFont(*font);
    place(label, units, where);
    return label;
}

} // namespace windows
