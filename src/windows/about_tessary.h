// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// The About box: version, the maker's logo and name, and a button that opens
// the maker's home page in the system's browser.
class AboutTessary final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutTessary(QWidget* parent = nullptr);

private:
    void openHomePage();

    QString address_;
};

// Shows the About box and returns when it has closed.
void ABOUTTESSARY();
