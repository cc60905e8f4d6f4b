// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/notice_window.h"

#include "runtime/dialog_units.h"
#include "windows/window_layout.h"

#include <QLabel>
#include <QPushButton>

// Turns a description into a small modal notice with a caption, an optional heading, text lines
// and one button. The two static functions supply the descriptions, and NEWFILEOPENED and PRESSADD
// each run one through exec(), which returns when the notice closes. Positions and sizes are
// dialog units measured from the window's font, so the font is set before anything is placed. The
// description is read during construction and not kept.
NoticeWindow::NoticeWindow(const Description& description, QWidget* parent) : QDialog(parent)
{
    using windows::Place;
    setObjectName(description.name);
    setWindowTitle(description.caption);
    setWindowIcon(windows::windowIcon());
    setFont(rt::DialogUnits::windowFont());
    const rt::DialogUnits units(font());
    setFixedSize(units.toPixels(QSizeF(description.width, description.height)));

    // A blank heading makes no label, and its coordinates are then ignored.
    if (!description.heading.isEmpty()) {
        QLabel* heading = windows::addText(
            this, units, description.heading, Place{description.headingX, description.headingY},
            QStringLiteral("HEADING"),
            windows::textFont(QStringLiteral("MS Sans Serif"), 14, true));
        windows::setTextColor(heading, QColor(255, 0, 0));
    }
    for (const Line& line : description.lines)
        windows::addText(this, units, line.text, Place{line.x, line.y});

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    // Lets Enter press the button.
    ok->setDefault(true);
    windows::place(ok, units, Place{description.okX, description.okY, 40, 14});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

const NoticeWindow::Description& NoticeWindow::newFileOpened()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The values are matched to the fields of Description by position, so their order must
    // follow the struct. Lines of a paragraph stand 10 units apart and paragraphs 20. The button,
    // 14 units high, ends at 157 + 14 = 171 of the 180 units of height.
    static const Description description{
        QStringLiteral("NEWFILEOPENED"),
        QStringLiteral("New File Opened"),
        202,
        180,
        QStringLiteral("First Time User"),
        60,
        8,
        {
            {QStringLiteral("A New Quirlane File was opened using the name"), 12, 27},
            // The name of the file the first start creates, in its case.
            {QStringLiteral("'Newfile.qdz'.  "), 12, 37},
            {QStringLiteral("If you would like to rename this file, use the"), 12, 57},
            {QStringLiteral("File Menu command 'Save Quirlane File As..'"), 12, 67},
            {QStringLiteral("and give the file a different name."), 12, 77},
            {QStringLiteral("If you would like to open an existing file, use the"), 12, 97},
            {QStringLiteral("File Menu command 'Open Quirlane File'."), 12, 107},
            {QStringLiteral("When you open this program in the future, it will"), 12, 127},
            {QStringLiteral("automatically open the last Quirlane file you used."), 12, 137},
        },
        80,
        157,
    };
    return description;
}

const NoticeWindow::Description& NoticeWindow::pressAdd()
{
    // The empty heading makes the two zeros after it mere placeholders. The button ends at 45 + 14
    // = 59 of 65 units.
    static const Description description{
        QStringLiteral("PRESSADD"),
        QStringLiteral("How to Add Comic Entries"),
        155,
        65,
        {},
        0,
        0,
        {{QStringLiteral("Please press ADD to enter a new Comic."), 12, 14}},
        57,
        45,
    };
    return description;
}

void NEWFILEOPENED()
{
    NoticeWindow notice(NoticeWindow::newFileOpened());
    // The result is not looked at: the button and a close request count the same.
    notice.exec();
}

void PRESSADD()
{
    NoticeWindow notice(NoticeWindow::pressAdd());
    notice.exec();
}
