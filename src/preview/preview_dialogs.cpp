// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/preview_dialogs.h"

#include "preview/bound_spin_box.h"
#include "runtime/dialog_units.h"

#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace PREVIEW {

namespace {

// Builds two modal dialogs whose controls are placed in dialog units converted to pixels. The jump
// dialog edits its own copy of the page number and hands it over when OK is taken, while the
// display dialog writes through references into the caller's variables. Both use commit to settle
// a number that is still being typed before the result is read. JUMPTOPAGE and SELECTDISPLAY each
// run one dialog to its end and then return.
void placeAt(QWidget* control, const rt::DialogUnits& units, double x, double y, double width,
             double height)
{
    control->setGeometry(units.toPixels(QRectF(x, y, width, height)));
}

void placePrompt(QLabel* prompt, const rt::DialogUnits& units, double x, double y)
{
    prompt->adjustSize();
    prompt->move(units.toPixels(QPointF(x, y)));
}

void setUpWindow(QDialog* window, const rt::DialogUnits& units, const QString& caption,
                 double width, double height)
{
    window->setWindowTitle(caption);
    window->setFont(units.font());
    window->setFixedSize(units.toPixels(QSizeF(width, height)));
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

} // namespace

JumpWindow::JumpWindow(qint32 currentPage, qint32 totalPages, QWidget* parent)
    : QDialog(parent), RETURNPAGE(currentPage), JUMPPAGE(currentPage)
{
    const rt::DialogUnits units;
    setObjectName(QStringLiteral("JUMPWINDOW"));
    setUpWindow(this, units, QStringLiteral("Jump to a Report Page"), 181, 26);

    jumpPage_ = new BoundSpinBox(5, this);
    jumpPage_->setObjectName(QStringLiteral("JUMPPAGE"));
    jumpPage_->setStatusTip(QStringLiteral("Select a page of the report"));
    // The range comes before the value because setValue clamps to it. The inner maximum keeps the
    // range valid when there are no pages.
    jumpPage_->setRange(1, std::max(1, totalPages));
    jumpPage_->setSingleStep(1);
    jumpPage_->setValue(JUMPPAGE);
    // Read back because the box may have clamped the number: page 12 of 8 becomes 8. The signal is
    // connected further down, so it would not report this change. RETURNPAGE keeps the number
    // passed in.
    JUMPPAGE = jumpPage_->value();
    placeAt(jumpPage_, units, 30, 7, 50, 12);
    connect(jumpPage_, &QSpinBox::valueChanged, this, [this](int page) { JUMPPAGE = page; });

    auto* prompt = new QLabel(QStringLiteral("&Page:"), this);
    prompt->setObjectName(QStringLiteral("JUMPPROMPT"));
    prompt->setBuddy(jumpPage_);
    placePrompt(prompt, units, 5, 8);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBUTTON"));
    ok->setStatusTip(QStringLiteral("Jump to the selected page"));
    ok->setDefault(true);
    placeAt(ok, units, 89, 7, 40, 12);
    connect(ok, &QPushButton::clicked, this, &JumpWindow::takeOk);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCELBUTTON"));
    cancel->setStatusTip(QStringLiteral("Cancel this selection"));
    // An auto-default button becomes the default when it gets the focus; without this, Enter could
    // go to Cancel instead of OK.
    cancel->setAutoDefault(false);
    placeAt(cancel, units, 134, 7, 40, 12);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    jumpPage_->setFocus();
    jumpPage_->selectAll();
}

void JumpWindow::takeOk()
{
    // commit may change the box's value, and valueChanged then updates JUMPPAGE. Copying first
    // would return the number from before the last typing.
    jumpPage_->commit();
    RETURNPAGE = JUMPPAGE;
    accept();
}

SelectWindow::SelectWindow(qint32& pagesAcross, qint32& pagesDown, QWidget* parent)
    : QDialog(parent), across(pagesAcross), down(pagesDown)
{
    const rt::DialogUnits units;
    setObjectName(QStringLiteral("SELECTWINDOW"));
    setUpWindow(this, units, QStringLiteral("Change the Report Display"), 141, 64);

    auto* group = new QGroupBox(QStringLiteral("Pages Displayed"), this);
    group->setObjectName(QStringLiteral("GROUP1"));
    placeAt(group, units, 3, 2, 135, 43);

    const auto spinBox = [&](const QString& name, const QString& caption, double x,
                             qint32& variable) {
        auto* box = new BoundSpinBox(2, this);
        box->setObjectName(name);
        box->setRange(1, 10);
        // The clamped number is written back at once, so a caller's 0 becomes 1 even if the box is
        // left untouched.
        box->setValue(std::clamp(variable, 1, 10));
        variable = box->value();
        placeAt(box, units, x, 22, 50, 12);
        // The capture reaches the caller's own variable, not a copy, so that variable must live as
        // long as the dialog.
        connect(box, &QSpinBox::valueChanged, this, [&variable](int v) { variable = v; });
        auto* prompt = new QLabel(caption, this);
        prompt->setBuddy(box);
        prompt->adjustSize();
        prompt->move(units.toPixels(QPointF(x, 12)));
        return box;
    };
    across_ = spinBox(QStringLiteral("INPUT:PAGESACROSS"), QStringLiteral("Across"), 13, across);
    down_ = spinBox(QStringLiteral("INPUT:PAGESDOWN"), QStringLiteral("Down"), 79, down);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    placeAt(ok, units, 98, 47, 40, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    across_->setFocus();
}

// Accepting, rejecting and closing the window all end here, so the caller's variables are final
// before exec returns.
void SelectWindow::done(int result)
{
    // What is typed but not yet taken counts, whichever way the dialog closes.
    across_->commit();
    down_->commit();
    QDialog::done(result);
}

qint32 JUMPTOPAGE(qint32 INPUT_CURRENTPAGE, qint32 INPUT_TOTALPAGES, QWidget* parent)
{
    JumpWindow window(INPUT_CURRENTPAGE, INPUT_TOTALPAGES, parent);
    window.exec();
    return window.RETURNPAGE;
}

void SELECTDISPLAY(qint32& INPUT_PAGESACROSS, qint32& INPUT_PAGESDOWN, QWidget* parent)
{
    SelectWindow window(INPUT_PAGESACROSS, INPUT_PAGESDOWN, parent);
    window.exec();
}

} // namespace PREVIEW
