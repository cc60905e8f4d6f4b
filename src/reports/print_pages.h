// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report_frame.h"

#include <QDialog>
#include <QtGlobal>

class QLineEdit;
class QRadioButton;

namespace rpt {

// "Choose Pages to Print".
class PrintPagesWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit PrintPagesWindow(QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takePrint();
    // The choice follows the radio button that last received the focus.
    void takeAllPages();
    void takeRange();

    QRadioButton* allPages_ = nullptr;
    QRadioButton* range_ = nullptr;
    QLineEdit* fromPage_ = nullptr;
    QLineEdit* toPage_ = nullptr;
    bool printPressed_ = false;

    qint32 FROMPAGE = 0;
    qint32 TOPAGE = 0;
    bool ALLPAGES = true;
};

} // namespace rpt

// Asks which pages to print; sets PRINTOK, and on Print PRINTPROPFROM and
// PRINTPROPTO. The numbers are passed on as typed.
void PRINTPAGES(QWidget* parent = nullptr);
