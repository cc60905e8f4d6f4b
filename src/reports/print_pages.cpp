// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/print_pages.h"

#include "runtime/dialog_units.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace rpt {

namespace {

const QString iconPath = QStringLiteral(":/icons/quirlane.ico");

} // namespace

// Builds the controls at fixed places in dialog units, converted to pixels for the window font,
// then starts with the full print chosen and both page boxes disabled.
PrintPagesWindow::PrintPagesWindow(QWidget* parent) : QDialog(parent)
{
    const rt::DialogUnits units(rt::DialogUnits::windowFont());
    setObjectName(QStringLiteral("PRINTPAGES"));
    setWindowTitle(QStringLiteral("Choose Pages to Print"));
    if (QFile::exists(iconPath))
        setWindowIcon(QIcon(iconPath));
    setFont(units.font());
    setFixedSize(units.toPixels(QSizeF(150, 130)));
    // Sizes a control to its content before moving it, so its font and text must be set before
    // this is called.
    const auto at = [&units](QWidget* control, double x, double y) {
        control->adjustSize();
        control->move(units.toPixels(QPointF(x, y)));
    };

    auto* heading = new QLabel(QStringLiteral("Choose Print Range"), this);
    QFont big = units.font();
    big.setPointSize(14);
    big.setBold(true);
    heading->setFont(big);
    QPalette blue = heading->palette();
    blue.setColor(QPalette::WindowText, Qt::darkBlue);
    heading->setPalette(blue);
    at(heading, 15, 10);

    // The box is just a frame: the radio buttons are children of the window, not of the box. It is
    // created before them so that they lie on top of it.
    auto* group = new QGroupBox(QStringLiteral("Print Range"), this);
    group->setGeometry(units.toPixels(QRectF(15, 30, 120, 74)));
    allPages_ = new QRadioButton(QStringLiteral("All Pages"), this);
    allPages_->setObjectName(QStringLiteral("ALLPAGES"));
    at(allPages_, 20, 42);
    range_ = new QRadioButton(QStringLiteral("Range"), this);
    range_->setObjectName(QStringLiteral("RANGE"));
    at(range_, 20, 66);
    // The button group makes the two choices exclusive, so checking one unchecks the other.
    auto* buttons = new QButtonGroup(this);
    buttons->addButton(allPages_);
    buttons->addButton(range_);

    const auto pageBox = [&](const QString& name, double y) {
        auto* box = new QLineEdit(QStringLiteral("0"), this);
        box->setObjectName(name);
        // The lower bound has one digit fewer because the sign takes one of the six characters:
        // -99999 and 999999 both fit the maximum length.
        box->setValidator(new QIntValidator(-99999, 999999, box));
        box->setMaxLength(6);
        box->setGeometry(units.toPixels(QRectF(80, y, 40, 12)));
        return box;
    };
    fromPage_ = pageBox(QStringLiteral("FROMPAGE"), 66);
    toPage_ = pageBox(QStringLiteral("TOPAGE"), 84);

    auto* print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("OK"));
    print->setDefault(true);
    print->setGeometry(units.toPixels(QRectF(38, 110, 35, 14)));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    cancel->setGeometry(units.toPixels(QRectF(78, 110, 35, 14)));
    connect(print, &QPushButton::clicked, this, &PrintPagesWindow::takePrint);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Focus, not the check, decides: a radio button gains the focus when
    // clicked or reached with the keyboard.
    allPages_->installEventFilter(this);
    // Clicks are connected besides the focus filter, since clicking a button that already has the
    // focus brings no new FocusIn event.
    range_->installEventFilter(this);
    connect(allPages_, &QRadioButton::clicked, this, &PrintPagesWindow::takeAllPages);
    connect(range_, &QRadioButton::clicked, this, &PrintPagesWindow::takeRange);

    fromPage_->setEnabled(false);
    toPage_->setEnabled(false);
    ALLPAGES = true;
    allPages_->setChecked(true);
    allPages_->setFocus();
    TOPAGE = 0;
    FROMPAGE = 0;
}

// The event is watched, not consumed: it goes on to QDialog, so the radio button still receives
// its focus.
bool PrintPagesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == allPages_)
            takeAllPages();
        else if (watched == range_)
            takeRange();
    }
    return QDialog::eventFilter(watched, event);
}

void PrintPagesWindow::takeAllPages()
{
    fromPage_->setEnabled(false);
    toPage_->setEnabled(false);
    ALLPAGES = true;
    // setChecked() does not emit clicked, so this cannot call itself through the connection made
    // in the constructor.
    allPages_->setChecked(true);
}

void PrintPagesWindow::takeRange()
{
    fromPage_->setEnabled(true);
    toPage_->setEnabled(true);
    ALLPAGES = false;
    range_->setChecked(true);
}

// Copies the typed numbers to the shared print settings. With a range of 2 to 5 PRINTPROPFROM
// becomes 2 and PRINTPROPTO 5; with the full print chosen both become -1, whatever the boxes hold.
void PrintPagesWindow::takePrint()
{
    // toInt() gives 0 for an empty box or a lone minus sign.
    FROMPAGE = fromPage_->text().toInt();
    TOPAGE = toPage_->text().toInt();
    // Must be set before accept(), which ends in done(); otherwise done() would take this for a
    // cancel and put PRINTOK back to 0.
    printPressed_ = true;
    PRINTOK = 1;
    if (ALLPAGES) {
        PRINTPROPFROM = -1;
        PRINTPROPTO = -1;
    } else {
        PRINTPROPFROM = FROMPAGE;
        PRINTPROPTO = TOPAGE;
    }
    accept();
}

// Accepting, rejecting and closing the dialog all pass through here, which makes it the one place
// to settle PRINTOK. After a cancel PRINTPROPFROM and PRINTPROPTO keep their earlier values.
void PrintPagesWindow::done(int result)
{
    // Cancel and the close command alike print nothing.
    if (!printPressed_)
        PRINTOK = 0;
    QDialog::done(result);
}

} // namespace rpt

void PRINTPAGES(QWidget* parent)
{
    rpt::PrintPagesWindow window(parent);
    // exec() returns once the dialog is finished, so the caller can read PRINTOK right after this
    // call.
    window.exec();
}
