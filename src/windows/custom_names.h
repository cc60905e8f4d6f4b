// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/procedure_globals.h"

#include <array>
#include <QDialog>
#include <QtGlobal>

class QLabel;
class QLineEdit;

// "Set Field Names": each of the eighteen field captions beside its default.
// The entries edit FIELD1..FIELD18 in place, so what was typed stays in effect
// however the window closes; only OK writes the captions to the settings file.
class CustomNames final : public QDialog
{
    Q_OBJECT

public:
    explicit CustomNames(QWidget* parent = nullptr);

    // The procedure's body: runs the window until OK, Cancel or a close
    // request. GLOBALRESPONSE is 2 afterwards whatever closed it.
    void run();

    // A close request (the frame's close box, Escape) ends the window as
    // Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PREPAREPROCEDURE();
    void INITIALIZEWINDOW();
    void REFRESHWINDOW();
    void SYNCWINDOW();
    void PROCEDURERETURN();

    void takeOk();
    void takeReset();
    void takeCancel();
    void takeRejected(int n);

    // Every control shown again from the variable it is bound to.
    void display();
    // The entry's text stored into its caption variable.
    void acceptEntry(int n);
    void acceptEntries();
    void writeLabels();

    std::array<QLabel*, 19> defaults_{};
    std::array<QLineEdit*, 19> entries_{};

    qint32 LOCALREQUEST = 0;
    qint32 ORIGINALREQUEST = 0;
    qint32 LOCALRESPONSE = 2;
    bool FILESOPENED = false;
    bool WINDOWOPENED = false;
    bool WINDOWINITIALIZED = false;
    bool FORCEREFRESH = false;
};

// Custom Fields > "Set up Custom Field Names". Returns when the window has closed;
// the caller then captions its fields, lists and menus again.
void CUSTOMNAMES();
