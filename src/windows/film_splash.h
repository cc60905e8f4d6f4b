// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QTimer;

// The splash window: title picture, version and the maker's notice. It closes
// after its delay or at a left click, left double click or right click.
class FilmSplash final : public QDialog
{
    Q_OBJECT

public:
    explicit FilmSplash(QWidget* parent = nullptr);

    // How long the splash stays up, in milliseconds (5 seconds unless a test
    // shortens it). Applies to splashes opened afterwards.
    static int closeDelay();
    static void setCloseDelay(int milliseconds);

    QTimer* timer() const { return timer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void closeAtMouse(Qt::MouseButton button);

    QTimer* timer_ = nullptr;
};

// Shows the splash and returns when it has closed.
void FILMSPLASH();
