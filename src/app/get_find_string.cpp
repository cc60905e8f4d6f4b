// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/get_find_string.h"

#include "runtime/dialog_units.h"
#include "runtime/text.h"
#include "windows/window_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The window description, in window units.
constexpr double windowWidth = 200, windowHeight = 70;
// Each rectangle is x, y, width, height in window units. The field and the check box start at 50
// and end at 50 + 140 = 190, which leaves 10 of the 200 units as right margin.
const QRectF promptPlace(8, 10, 40, 10);
const QRectF textPlace(50, 8, 140, 12);
const QRectF ignoreCasePlace(50, 26, 140, 10);
const QRectF okPlace(50, 46, 45, 14);
const QRectF cancelPlace(105, 46, 45, 14);

} // namespace

GetFindString::GetFindString(const QString& findString, bool ignoreCase, QWidget* parent)
    : QDialog(parent)
{
    const rt::DialogUnits units;
    setObjectName(QStringLiteral("GETFINDSTRING"));
    setWindowTitle(QStringLiteral("Find Matching Entries"));
    setFont(units.font());
    setWindowIcon(windows::windowIcon());
    // The controls have fixed geometry and no layout to move them, so the window must not be
    // resized.
    setFixedSize(units.toPixels(QSizeF(windowWidth, windowHeight)));

    auto* prompt = new QLabel(QStringLiteral("&Find what:"), this);
    prompt->setGeometry(units.toPixels(promptPlace));
    text_ = new QLineEdit(rt::trimRight(findString), this);
    text_->setObjectName(QStringLiteral("FINDSTRING"));
    // Setting the limit also cuts a longer text already in the field to its first 20 characters.
    text_->setMaxLength(20);
    text_->setGeometry(units.toPixels(textPlace));
    // The label's Alt+F shortcut works only through its buddy, to which it gives the focus.
    prompt->setBuddy(text_);
    ignoreCase_ = new QCheckBox(QStringLiteral("&Ignore Upper/Lower Case"), this);
    ignoreCase_->setObjectName(QStringLiteral("IGNORECASE"));
    ignoreCase_->setChecked(ignoreCase);
    ignoreCase_->setGeometry(units.toPixels(ignoreCasePlace));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    // Enter in the text field presses this button.
    ok->setDefault(true);
    ok->setGeometry(units.toPixels(okPlace));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    cancel->setGeometry(units.toPixels(cancelPlace));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString GetFindString::findString() const
{
    return text_->text();
}

bool GetFindString::ignoreCase() const
{
    return ignoreCase_->isChecked();
}

void GETFINDSTRING(QString& FINDSTRING, quint8& IGNORECASE)
{
    GetFindString dialog(FINDSTRING, IGNORECASE != 0, QApplication::activeWindow());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Read whichever way the dialog closed, so a changed check box outlasts a cancel. The text
    // does not: OK on an empty field and a cancel both hand back an empty string.
    IGNORECASE = dialog.ignoreCase() ? 1 : 0;
    FINDSTRING = accepted ? rt::cutToWidth(dialog.findString(), 30) : QString();
}
