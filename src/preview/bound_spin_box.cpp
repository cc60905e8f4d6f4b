// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/bound_spin_box.h"

#include <algorithm>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace PREVIEW {

// Lets a number be typed freely and settles it into the range once the entry is taken. While
// typing, validate judges the text and leaves an out-of-range number standing; commit then runs
// the text through fixup and hands the result to setValue. It is reached through editingFinished,
// from focusOutEvent and by direct call. The digit limit set here governs the length of the edit,
// validate and the minimum width alike.
BoundSpinBox::BoundSpinBox(int digits, QWidget* parent) : QSpinBox(parent), digits_(digits)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    lineEdit()->setMaxLength(digits_);
    connect(this, &QAbstractSpinBox::editingFinished, this, &BoundSpinBox::commit);
}

QSize BoundSpinBox::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    // Measured as the spin box measures its own hint: the text and a blank,
    // room for the cursor, then the style's frame and buttons around it.
    const int text = metrics.horizontalAdvance(QString(digits_, widest) + u' ') + 2;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize contents(text, QSpinBox::minimumSizeHint().height());
    const QSize hint = style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
    return {hint.width(), QSpinBox::minimumSizeHint().height()};
}

QValidator::State BoundSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    if (input.isEmpty())
        return QValidator::Intermediate;
    if (input.size() > digits_)
        return QValidator::Invalid;
    for (const QChar c : input)
        if (!c.isDigit())
            return QValidator::Invalid;
    const int number = input.toInt();
    // With a range of 1 to 10 and two digits, 55 is Intermediate: it stays in the field until
    // fixup turns it into 10.
    return number >= minimum() && number <= maximum() ? QValidator::Acceptable
                                                      : QValidator::Intermediate;
}

void BoundSpinBox::fixup(QString& input) const
{
    bool ok = false;
    const qlonglong number = input.toLongLong(&ok);
    if (!ok) {
        input = QString::number(value());
        return;
    }
    input = QString::number(std::clamp<qlonglong>(number, minimum(), maximum()));
}

void BoundSpinBox::commit()
{
    QString text = lineEdit()->text();
    fixup(text);
    const int number = text.toInt();
    // An empty entry comes back from fixup as the current value. Nothing changes then, so the edit
    // gets its text back directly.
    if (number != value())
        setValue(number);
    else
        lineEdit()->setText(QString::number(number));
}

void BoundSpinBox::focusOutEvent(QFocusEvent* event)
{
    // Runs before the base class handles the focus loss, so the base finds text already within
    // range.
    commit();
    QSpinBox::focusOutEvent(event);
}

} // namespace PREVIEW
