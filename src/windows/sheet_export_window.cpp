// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/sheet_export_window.h"

#include "runtime/dialog_units.h"
#include "windows/window_layout.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user choose and order the columns of a spreadsheet export. Each list row carries a
// pointer to its column, and the rows themselves, by their order and ticks, are the only record of
// the choice. The move buttons reorder the rows, and update() brings the buttons into line after
// each change. columns() and byteOrderMark() read the answer straight from the widgets.
constexpr int columnRole = Qt::UserRole;

} // namespace

SheetExportWindow::SheetExportWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EXPORTSHEET"));
    setWindowTitle(QStringLiteral("Export Spreadsheet"));
    setWindowIcon(windows::windowIcon());
    setFont(rt::DialogUnits::windowFont());

    auto* prompt = new QLabel(QStringLiteral("Columns, in the order they are written:"), this);
    fields_ = new QListWidget(this);
    fields_->setObjectName(QStringLiteral("FIELDS"));
    prompt->setBuddy(fields_);
    const std::vector<const SheetColumn*> chosen = defaultSheetColumns();
    for (const SheetColumn& column : sheetColumns()) {
        auto* item = new QListWidgetItem(sheetHeading(column), fields_);
        // These flags leave out dragging, so rows change places through move().
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(column.chosen ? Qt::Checked : Qt::Unchecked);
        // Only the address is stored, so the objects behind sheetColumns() must outlive the window
        // and stay where they are.
        item->setData(columnRole, QVariant::fromValue(static_cast<const void*>(&column)));
    }
    fields_->setCurrentRow(0);

    up_ = new QPushButton(QStringLiteral("Move &Up"), this);
    up_->setObjectName(QStringLiteral("UP"));
    down_ = new QPushButton(QStringLiteral("Move &Down"), this);
    down_->setObjectName(QStringLiteral("DOWN"));
    auto* moves = new QVBoxLayout;
    moves->addWidget(up_);
    moves->addWidget(down_);
    moves->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(fields_);
    list->addLayout(moves);

    mark_ = new QCheckBox(
        QStringLiteral("Start the file with a byte-order &mark (for spreadsheets that need it to "
                       "show accents right)"),
        this);
    mark_->setObjectName(QStringLiteral("BOM"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Kept so that update() can switch it off. The new text does not alter its role: it still
    // accepts the dialog.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QStringLiteral("&Export..."));
    ok_->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CANCEL"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(list);
    layout->addWidget(mark_);
    layout->addWidget(buttons);

    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    // A change of row affects the move buttons, a change of tick the export button. Both are
    // connected after the list is filled, so filling it does not call update() for each row; the
    // call at the end sets the first state.
    connect(fields_, &QListWidget::currentRowChanged, this, [this] { update(); });
    connect(fields_, &QListWidget::itemChanged, this, [this] { update(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    update();
}

// Gives the ticked columns from top to bottom: with A and C ticked and B not, the result is A, C.
// The pointers are borrowed from the column table.
std::vector<const SheetColumn*> SheetExportWindow::columns() const
{
    std::vector<const SheetColumn*> chosen;
    for (int row = 0; row < fields_->count(); ++row) {
        const QListWidgetItem* item = fields_->item(row);
        if (item->checkState() == Qt::Checked)
            chosen.push_back(
                static_cast<const SheetColumn*>(item->data(columnRole).value<const void*>()));
    }
    return chosen;
}

bool SheetExportWindow::byteOrderMark() const
{
    return mark_->isChecked();
}

// Shifts the current row by one place, up for -1 and down for 1, and does nothing without a
// current row or at the ends of the list. It hides QWidget::move(), so within this class the name
// does not position the window.
void SheetExportWindow::move(int by)
{
    const int row = fields_->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= fields_->count())
        return;
    // Taking the item out hands it over with its tick and column, and inserting it gives it back
    // to the list. The target also fits downwards: with row 1 taken, the old row 2 becomes row 1,
    // and inserting at 2 lands behind it.
    QListWidgetItem* item = fields_->takeItem(row);
    fields_->insertItem(to, item);
    // Keeps the moved column current, so repeated clicks carry the same one further.
    fields_->setCurrentRow(to);
}

// Sets which buttons can be pressed; it hides QWidget::update() and asks for no repaint. Of three
// rows, row 0 can only go down and row 2 only up. Without a current row, which is -1, neither
// button works.
void SheetExportWindow::update()
{
    const int row = fields_->currentRow();
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < fields_->count());
    // An export needs at least one ticked column.
    ok_->setEnabled(!columns().empty());
}
