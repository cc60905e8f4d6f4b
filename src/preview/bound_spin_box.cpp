#include "preview/bound_spin_box.h"

#include <algorithm>
#include <QLineEdit>

namespace PREVIEW {

BoundSpinBox::BoundSpinBox(int digits, QWidget* parent) : QSpinBox(parent), digits_(digits)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    lineEdit()->setMaxLength(digits_);
    connect(this, &QAbstractSpinBox::editingFinished, this, &BoundSpinBox::commit);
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
    if (number != value())
        setValue(number);
    else
        lineEdit()->setText(QString::number(number));
}

void BoundSpinBox::focusOutEvent(QFocusEvent* event)
{
    commit();
    QSpinBox::focusOutEvent(event);
}

} // namespace PREVIEW
