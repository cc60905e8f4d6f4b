// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/sheet_import.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QRadioButton;

// The mapping window of Import Spreadsheet: each column of the sheet with
// its first three values and the field it goes to ("Not imported" among
// them), and whether the rows join the open collection or make a new file.
// It closes with Import only on a mapping that can be imported: two columns
// on one field, or none on the title, are refused with a message.
class SheetMappingWindow final : public QDialog
{
    Q_OBJECT

public:
    // canAppend: a collection is open to take the rows.
    SheetMappingWindow(const Sheet& sheet, const QString& fileName, const CaptionSet& captions,
                       bool canAppend, QWidget* parent = nullptr);

    void setMapping(const SheetMapping& mapping);
    SheetMapping mapping() const;
    // True: added to the open collection; false: into a new collection file.
    bool append() const;

    void accept() override;

private:
    const Sheet& sheet_;
    CaptionSet captions_;
    std::vector<QComboBox*> choices_;
    QRadioButton* append_ = nullptr;
    QRadioButton* newFile_ = nullptr;
};
