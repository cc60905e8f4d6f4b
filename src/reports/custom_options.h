// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QDialog>

class QComboBox;

// "Set Custom Report Options": the fields to print, the field to sort by and
// the range of its values. Print runs the custom report; Cancel sets
// CANCELPRINT.
class CustomOptions final : public QDialog
{
    Q_OBJECT

public:
    explicit CustomOptions(QWidget* parent = nullptr);

    // Runs the window until Print, Cancel or a close request.
    void run();
    // A close request leaves as Cancel does.
    void reject() override;

    // The report Print runs; tests put a recorder here.
    static std::function<void()>& reportProcedure();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The range list rebuilt from the collection for the sort-by text.
    void rebuildRanges();
    void takePrint();
    void takeCancel();
    // The boxes' texts into CUSTOMKEY, RANGELOW and RANGEHIGH.
    void acceptBoxes();

    QComboBox* sortBy_ = nullptr;
    QComboBox* rangeLow_ = nullptr;
    QComboBox* rangeHigh_ = nullptr;
};

// Reports > "Custom Report". Returns CANCELPRINT: 1 when the window was left
// with Cancel, so nothing ran.
int CUSTOMOPTIONS();
