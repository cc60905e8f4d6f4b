// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSpinBox>

namespace PREVIEW {

// A spin box that lets any number of up to `digits` digits be typed and pulls
// a value beyond its bounds back to the bound it crossed when the entry is
// taken (Enter, focus leaving, commit()), instead of refusing the keystroke.
class BoundSpinBox final : public QSpinBox
{
    Q_OBJECT

public:
    BoundSpinBox(int digits, QWidget* parent = nullptr);

    // Takes what was typed: clamped to the bounds, an empty entry keeps the
    // previous value.
    void commit();

    // Wide enough to show any number of its digits whole beside the style's
    // frame and arrow buttons.
    QSize minimumSizeHint() const override;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int digits_;
};

} // namespace PREVIEW
