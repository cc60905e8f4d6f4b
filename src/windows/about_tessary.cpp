// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/about_tessary.h"

#include "quirlane_version.h"
#include "runtime/dialog_units.h"
#include "runtime/interaction.h"
#include "windows/web_addresses.h"
#include "windows/window_layout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

// Lays out a fixed-size box with a logo, some texts, a link button and an OK button, all placed in
// dialog units. The address is fetched once, before the body runs, and serves both as the link's
// caption and as the target that openHomePage passes on. Pressing the link leaves the dialog
// running; OK ends it through accept. ABOUTTESSARY builds the box without a parent and blocks in
// exec until it has closed.
AboutTessary::AboutTessary(QWidget* parent) : QDialog(parent), address_(windows::homePageAddress())
{
    using windows::Place;
    setObjectName(QStringLiteral("ABOUTTESSARY"));
    setWindowTitle(QStringLiteral("About Quirlane"));
    setWindowIcon(windows::windowIcon());
    setFont(rt::DialogUnits::windowFont());
    // The units are computed from the dialog's own font, so setFont has to come first; otherwise
    // sizes and positions would follow a different font.
    const rt::DialogUnits units(font());
    setFixedSize(units.toPixels(QSizeF(240, 160)));

    // Created before the texts, logo and link, because later siblings are stacked above earlier
    // ones and the panel must stay behind them.
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    windows::place(panel, units, Place{5, 5, 230, 132});

    QLabel* product = windows::addText(
        this, units, QStringLiteral("Quirlane " QUIRLANE_VERSION_SHORT), Place{10, 12},
        QStringLiteral("STRING12"), windows::textFont(QStringLiteral("MS Sans Serif"), 14, true));
    windows::setTextColor(product, Qt::darkBlue);

    // The logo is 146 x 107 pixels, shown at its natural size.
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("LOGO"));
    const QPixmap picture = windows::artwork(QSize(146, 107));
    // Without a picture the label stays empty and the rest of the layout is unaffected.
    if (!picture.isNull())
        logo->setPixmap(picture);
    windows::place(logo, units, Place{15, 35});

    windows::addText(this, units, QStringLiteral("Written by:"), Place{129, 48},
                     QStringLiteral("STRING14"),
                     windows::textFont(QStringLiteral("MS Sans Serif"), 8, true));
    windows::addText(this, units, QStringLiteral("Orvane"), Place{129, 60},
                     QStringLiteral("MAKER"));

    auto* link = new QPushButton(windows::shownAddress(address_), this);
    link->setObjectName(QStringLiteral("LINK"));
    // A push button in a dialog would otherwise become the default when it gets the focus, and
    // Return would open the browser instead of pressing OK.
    link->setAutoDefault(false);
    link->setFont(windows::textFont(QStringLiteral("MS Sans Serif"), 12, true));
    windows::setTextColor(link, QColor(255, 0, 0));
    windows::place(link, units, Place{53, 110, 150});
    connect(link, &QPushButton::clicked, this, &AboutTessary::openHomePage);

    windows::addText(this, units, QStringLiteral("\u00A9 Orvane. All rights reserved."),
                     Place{58, 133}, QStringLiteral("NOTICE"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    windows::place(ok, units, Place{105, 142});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The browser is started without waiting and the box stays open; when it
// cannot be started nothing is shown.
void AboutTessary::openHomePage()
{
    rt::interaction().openUrl(QUrl(address_));
}

void ABOUTTESSARY()
{
    AboutTessary about;
    about.exec();
}
