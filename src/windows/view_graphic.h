// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/picture.h"

#include <QDialog>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;

// The entry's picture at its natural size, with an OK button under it; a
// picture too large for the screen is scaled down to fit its available area.
// The window fits the picture, never smaller than 100 x 60 units of picture
// area, and is centred for its size. A blank name,
// a missing file or one that cannot be read leaves the picture empty and the
// window at its smallest, with the reason in the picture area. The picture
// is read on a thread of its own while this one goes on painting; one that
// takes too long is given up.
class ViewGraphic final : public QDialog
{
    Q_OBJECT

public:
    explicit ViewGraphic(QWidget* parent = nullptr);

    // MOV.GRAPHICFILE as a path to read: a relative name is taken from the
    // collection file's folder; blank when the entry has no picture.
    static QString pictureFile();

private:
    rt::Picture readPicture(const QString& file);
    void sizeToPicture();
    void centre();
    // The available area of the screen the window opens on.
    static QRect screenArea();

    rt::PictureLoader loader_{this};
    QLabel* image_ = nullptr;
    QLabel* reason_ = nullptr; // why there is no picture
    QPushButton* ok_ = nullptr;
    qint16 IW = 0;
    qint16 IH = 0;
};

// Shows the entry's picture and returns when the window has closed; true, as
// the window is always shown, with or without a picture. The record buffer
// is not changed.
bool VIEWGRAPHIC();
