// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/custom_names.h"

#include "data/captions.h"
#include "runtime/dialog_units.h"
#include "runtime/interaction.h"
#include "runtime/settings_file.h"
#include "runtime/text.h"
#include "windows/window_layout.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

using windows::Place;

// The same file the main window reads as "Quirlane.ini": settings file names
// compare without regard to case.
const QString namesFile = QStringLiteral("Quirlane.INI");

// These positions and sizes are dialog units, turned into pixels in the constructor, so the layout
// follows the window font.
constexpr double windowWidth = 350;
constexpr double windowHeight = 224;
constexpr double headingY = 6;
constexpr double columnHeadingY = 29;
constexpr double firstRowY = 43;
constexpr double rowStep = 16;
// Two columns of nine rows hold 18 captions. A larger captionCount would index past columns and
// past the 19-element control arrays, so these change together.
constexpr int rowsPerColumn = 9;

// Horizontal positions of one block of rows: the default's label and the entry beside it.
struct Column
{
    double defaultX;
    double entryX;
};
constexpr Column columns[] = {{16, 81}, {195, 269}};
constexpr double entryWidth = 60;
constexpr double entryHeight = 10;

// Object name, shown text, left edge and width of one button; the row and the height are common to
// all three.
struct Button
{
    const char16_t* name;
    const char16_t* text;
    double x;
    double width;
};
constexpr double buttonY = 201;
constexpr double buttonHeight = 14;
// The order matters: the constructor connects the buttons by index, first to takeCancel, second to
// takeReset, third to takeOk.
constexpr Button buttons[] = {
    {u"CANCELBUTTON", u"Cancel", 85, 45},
    {u"BUTTON3", u"Reset to Defaults", 140, 70},
    {u"OKBUTTON", u"OK", 220, 45},
};

// Builds a control's object name, such as "DEF3" from "DEF" and 3.
QString indexed(const char* prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

} // namespace

CustomNames::CustomNames(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CUSTOMNAMES"));
    setWindowTitle(QStringLiteral("Set Field Names"));
    setWindowIcon(windows::windowIcon());
    setFont(rt::DialogUnits::windowFont());
    const rt::DialogUnits units(font());
    setFixedSize(units.toPixels(QSizeF(windowWidth, windowHeight)));

    QLabel* heading = windows::addText(
        this, units, QStringLiteral("Set Field Names"), Place{0, headingY},
        QStringLiteral("HEADING"), windows::textFont(QStringLiteral("MS Sans Serif"), 14, true));
    // Centred only now, since the label's width is known once its text and font are set; the
    // vertical position is kept.
    heading->move((width() - heading->width()) / 2, heading->y());

    for (const Column& column : columns) {
        windows::addText(this, units, QStringLiteral("Default Name"),
                         Place{column.defaultX, columnHeadingY});
        windows::addText(this, units, QStringLiteral("Custom Name"),
                         Place{column.entryX, columnHeadingY});
    }

    // Created in caption order, which is also the order Tab moves through.
    for (int n = 1; n <= captionCount; ++n) {
        // Captions count from 1, so 1 is taken off first: caption 12 gives 11, which is column 11
        // / 9 = 1 and row 11 % 9 = 2, at y = 43 + 2 * 16 = 75.
        const Column& column = columns[(n - 1) / rowsPerColumn];
        const double y = firstRowY + rowStep * ((n - 1) % rowsPerColumn);
        // Left empty here, as display() fills it below. Element 0 of both arrays stays null, so
        // that indexes match caption numbers.
        defaults_[n] =
            windows::addText(this, units, QString(), Place{column.defaultX, y}, indexed("DEF", n));

        auto* entry = new QLineEdit(this);
        entry->setObjectName(indexed("FIELD", n));
        entry->setMaxLength(captionWidth(n));
        // Its caption is the default shown beside it, a text of its own.
        entry->setAccessibleName(rt::trimRight(DEF[n]));
        entry->setAccessibleDescription(QStringLiteral("Custom name"));
        windows::place(entry, units, Place{column.entryX, y, entryWidth, entryHeight});
        // The caption number is captured by value, as n changes with the loop while the connection
        // lives as long as the entry.
        connect(entry, &QLineEdit::editingFinished, this, [this, n] { acceptEntry(n); });
        connect(entry, &QLineEdit::inputRejected, this, [this, n] { takeRejected(n); });
        entries_[n] = entry;
    }

    std::array<QPushButton*, 3> made{};
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Button& b = buttons[i];
        made[i] = new QPushButton(QString::fromUtf16(b.text), this);
        made[i]->setObjectName(QString::fromUtf16(b.name));
        // No button is the default: Return in an entry only completes it.
        made[i]->setAutoDefault(false);
        windows::place(made[i], units, Place{b.x, buttonY, b.width, buttonHeight});
    }
    connect(made[0], &QPushButton::clicked, this, &CustomNames::takeCancel);
    connect(made[1], &QPushButton::clicked, this, &CustomNames::takeReset);
    connect(made[2], &QPushButton::clicked, this, &CustomNames::takeOk);

    // Runs last, because it writes to every label and entry and needs them all to exist.
    display();
}

// Copies the caller's request before clearing the globals, then blocks in exec. PROCEDURERETURN
// publishes LOCALRESPONSE, which keeps the 2 set here since none of the handlers change it.
void CustomNames::run()
{
    LOCALREQUEST = GLOBALREQUEST;
    ORIGINALREQUEST = GLOBALREQUEST;
    LOCALRESPONSE = 2;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    PREPAREPROCEDURE();
    exec();
    PROCEDURERETURN();
}

void CustomNames::PREPAREPROCEDURE()
{
    // The window itself opens as its event loop starts.
    setModal(true);
    FILESOPENED = true;
    WINDOWOPENED = true;
}

void CustomNames::INITIALIZEWINDOW()
{
    REFRESHWINDOW();
}

void CustomNames::REFRESHWINDOW()
{
    display();
    FORCEREFRESH = false;
}

void CustomNames::SYNCWINDOW() {}

// Hides the window only if it was marked open, and hands the response back in either case.
void CustomNames::PROCEDURERETURN()
{
    if (WINDOWOPENED) {
        hide();
        WINDOWOPENED = false;
    }
    GLOBALRESPONSE = LOCALRESPONSE;
}

void CustomNames::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; those must not move the focus back to the first entry.
    if (event->spontaneous())
        return;
    // showEvent and changeEvent may come in either order. The flag lets whichever is first do the
    // initializing.
    if (!WINDOWINITIALIZED) {
        INITIALIZEWINDOW();
        WINDOWINITIALIZED = true;
    }
    entries_[1]->setFocus(Qt::OtherFocusReason);
}

void CustomNames::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange is sent both on gaining and on losing activation; only the gain refreshes
    // the controls.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    FORCEREFRESH = true;
    if (WINDOWINITIALIZED) {
        REFRESHWINDOW();
    } else {
        INITIALIZEWINDOW();
        WINDOWINITIALIZED = true;
    }
}

void CustomNames::keyPressEvent(QKeyEvent* event)
{
    // Buttons are not default buttons, so Return on one would otherwise do nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With the focus elsewhere the cast gives null and the key takes the dialog's normal path.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Called on inputRejected, for instance when a keystroke would exceed the maximum length set from
// captionWidth.
void CustomNames::takeRejected(int n)
{
    // The entry keeps what it had; the refused keystroke only beeps.
    rt::beep();
    entries_[n]->update();
    entries_[n]->setFocus(Qt::OtherFocusReason);
}

void CustomNames::takeOk()
{
    // The entries go into FIELD first, because writeLabels saves from FIELD and not from the
    // controls.
    acceptEntries();
    SYNCWINDOW();
    writeLabels();
    QDialog::accept();
}

void CustomNames::takeReset()
{
    acceptEntries();
    SYNCWINDOW();
    for (int n = 1; n <= captionCount; ++n)
        FIELD[n] = rt::cutToWidth(DEF[n], captionWidth(n));
    // The entries must be reloaded from the reset captions. Otherwise they would still hold the
    // old texts, and the next acceptEntries would copy those back over the defaults.
    display();
}

void CustomNames::takeCancel()
{
    acceptEntries();
    SYNCWINDOW();
    // Calls the base class directly, since this class's own reject would store the entries a
    // second time.
    QDialog::reject();
}

void CustomNames::reject()
{
    acceptEntries();
    QDialog::reject();
}

// Goes from the variables to the controls, the reverse of acceptEntry. Setting text from code does
// not emit editingFinished, so this does not trigger a store in turn.
void CustomNames::display()
{
    for (int n = 1; n <= captionCount; ++n) {
        defaults_[n]->setText(rt::cutToWidth(DEF[n], captionWidth(n)));
        defaults_[n]->adjustSize();
        entries_[n]->setText(rt::trimRight(rt::cutToWidth(FIELD[n], captionWidth(n))));
        // setText leaves the cursor at the end; moving it to the start shows the beginning of a
        // long caption.
        entries_[n]->setCursorPosition(0);
    }
}

// Trailing blanks are dropped, so an entry holding only blanks becomes an empty caption.
void CustomNames::acceptEntry(int n)
{
    FIELD[n] = rt::trimRight(rt::cutToWidth(entries_[n]->text(), captionWidth(n)));
}

void CustomNames::acceptEntries()
{
    // Only the entry being edited can differ from its variable; a button
    // press completes it just as leaving it would.
    for (int n = 1; n <= captionCount; ++n)
        acceptEntry(n);
}

void CustomNames::writeLabels()
{
    // A failed write goes unnoticed, as the program always had it: the
    // captions stay in effect in memory.
    for (int n = 1; n <= captionCount; ++n)
        static_cast<void>(
            rt::putIni(captionSection(n), captionKey(n), rt::trimRight(FIELD[n]), namesFile));
}

void CUSTOMNAMES()
{
    CustomNames window;
    window.run();
}
