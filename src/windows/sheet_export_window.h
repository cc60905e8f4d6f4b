// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/sheet_export.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

// The choice before a spreadsheet export: which fields become columns, in
// which order, and whether the file starts with a byte-order mark. Every
// field is listed under its caption in force, the chosen ones ticked.
class SheetExportWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit SheetExportWindow(QWidget* parent = nullptr);

    // The ticked fields, top to bottom.
    std::vector<const SheetColumn*> columns() const;
    bool byteOrderMark() const;

private:
    void move(int by);
    void update();

    QListWidget* fields_ = nullptr;
    QCheckBox* mark_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* ok_ = nullptr;
};
