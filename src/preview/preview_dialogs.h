// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QtGlobal>

namespace PREVIEW {

class BoundSpinBox;

// "Jump to a Report Page": a page number from 1 to the page count.
class JumpWindow final : public QDialog
{
    Q_OBJECT

public:
    JumpWindow(qint32 currentPage, qint32 totalPages, QWidget* parent = nullptr);

    qint32 RETURNPAGE = 1;

private:
    void takeOk();

    BoundSpinBox* jumpPage_ = nullptr;
    qint32 JUMPPAGE = 1;
};

// "Change the Report Display": the grid's size, edited in the caller's
// variables as the spin boxes change.
class SelectWindow final : public QDialog
{
    Q_OBJECT

public:
    SelectWindow(qint32& pagesAcross, qint32& pagesDown, QWidget* parent = nullptr);

    void done(int result) override;

private:
    BoundSpinBox* across_ = nullptr;
    BoundSpinBox* down_ = nullptr;
    qint32& across;
    qint32& down;
};

// The page to show; the current one when the dialog is cancelled or closed.
qint32 JUMPTOPAGE(qint32 INPUT_CURRENTPAGE, qint32 INPUT_TOTALPAGES, QWidget* parent = nullptr);

// The variables keep what the spin boxes hold when the dialog closes, however
// it closes.
void SELECTDISPLAY(qint32& INPUT_PAGESACROSS, qint32& INPUT_PAGESDOWN, QWidget* parent = nullptr);

} // namespace PREVIEW
