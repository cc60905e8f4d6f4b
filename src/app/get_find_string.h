// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

// The find dialog: the text to search and whether letter case counts. It
// opens with the values of the previous find.
class GetFindString final : public QDialog
{
    Q_OBJECT

public:
    GetFindString(const QString& findString, bool ignoreCase, QWidget* parent = nullptr);

    QString findString() const;
    bool ignoreCase() const;

private:
    QLineEdit* text_ = nullptr;
    QCheckBox* ignoreCase_ = nullptr;
};

// GETFINDSTRING: on return FINDSTRING holds the text to search, blank when
// the user cancelled, and IGNORECASE the check box.
void GETFINDSTRING(QString& FINDSTRING, quint8& IGNORECASE);
