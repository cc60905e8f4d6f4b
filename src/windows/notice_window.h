// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

// A fixed notice: optional heading, lines of text and an "&OK" button, laid
// out from its description in dialog units. It closes by its button or a
// close request only.
class NoticeWindow final : public QDialog
{
    Q_OBJECT

public:
    struct Line
    {
        QString text;
        double x;
        double y;
    };
    struct Description
    {
        QString name; // the procedure's name, as the window's object name
        QString caption;
        double width;
        double height;
        QString heading; // 14-point bold red, blank for none
        double headingX = 0;
        double headingY = 0;
        std::vector<Line> lines;
        double okX;
        double okY;
    };

    explicit NoticeWindow(const Description& description, QWidget* parent = nullptr);

    // The notice shown when the start-up had to create a new collection file.
    static const Description& newFileOpened();
    // The notice shown when the user moves into an entry field of an empty collection.
    static const Description& pressAdd();
};

// Shows "New File Opened" and returns when it has closed.
void NEWFILEOPENED();
// Shows "How to Add Comic Entries" and returns when it has closed.
void PRESSADD();
