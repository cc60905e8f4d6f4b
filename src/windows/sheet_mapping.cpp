// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/sheet_mapping.h"

#include "runtime/interaction.h"
#include "windows/window_layout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString caption = QStringLiteral("Import Spreadsheet");
// The table is 2 + 3 = 5 columns wide: the sheet's header at 0, the samples at 1 to 3 and the
// field choice at 4.
constexpr int sampleCount = 3;

} // namespace

// Builds one table row per sheet column, then preselects the guessed fields. The sheet is held by
// reference and read again in accept(), so it must outlive the window; the captions are copied.
SheetMappingWindow::SheetMappingWindow(const Sheet& sheet, const QString& fileName,
                                       const CaptionSet& captions, bool canAppend, QWidget* parent)
    : QDialog(parent), sheet_(sheet), captions_(captions)
{
    setObjectName(QStringLiteral("SHEETMAPPING"));
    setWindowTitle(caption);
    setWindowIcon(windows::windowIcon());
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    const qsizetype rows = qsizetype(sheet.rows.size());
    auto* intro = new QLabel(
        QStringLiteral("%1 holds %2 %3 below its header row. Choose the field each column goes "
                       "to; rows without a title are not imported.")
            .arg(QFileInfo(fileName).fileName())
            .arg(rows)
            .arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows")),
        this);
    intro->setObjectName(QStringLiteral("INTRO"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* table = new QTableWidget(int(sheet.headers.size()), 2 + sampleCount, this);
    table->setObjectName(QStringLiteral("COLUMNS"));
    QStringList titles{QStringLiteral("Column")};
    for (int i = 1; i <= sampleCount; ++i)
        titles << QStringLiteral("Value %1").arg(i);
    titles << QStringLiteral("Field");
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    const std::vector<SheetField> fields = SheetImport::fields(captions);
    // Table row, sheet column and position in choices_ are the same number, which lets
    // setMapping() and mapping() work by index alone.
    for (int column = 0; column < int(sheet.headers.size()); ++column) {
        table->setItem(column, 0, new QTableWidgetItem(sheet.headers[column]));
        const QStringList samples = sheet.samples(column, sampleCount);
        for (int i = 0; i < samples.size(); ++i) {
            // One line of a multi-line value is enough to know it by.
            QString shown = samples[i].section(u'\n', 0, 0);
            // The first line is shorter than the value only if a line break followed it: "Red", a
            // break and "Blue" show as "Red ...", while a plain "Red" stays as it is.
            if (shown.size() < samples[i].size())
                shown += QStringLiteral(" ...");
            table->setItem(column, 1 + i, new QTableWidgetItem(shown));
        }
        auto* choice = new QComboBox(table);
        choice->setObjectName(QStringLiteral("FIELD%1").arg(column + 1));
        // Has to be the first item, since setMapping() falls back to index 0. Each item carries
        // its field number as data, so mapping() does not depend on the order of the list.
        choice->addItem(QStringLiteral("Not imported"), SheetImport::notImported);
        for (const SheetField& f : fields)
            choice->addItem(f.name, f.field);
        table->setCellWidget(column, 1 + sampleCount, choice);
        choices_.push_back(choice);
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table, 1);

    append_ = new QRadioButton(QStringLiteral("Add the rows to the open collection (Undo cannot "
                                              "take them back)"),
                               this);
    append_->setObjectName(QStringLiteral("APPEND"));
    newFile_ = new QRadioButton(QStringLiteral("Make a new collection file of them"), this);
    newFile_->setObjectName(QStringLiteral("NEWFILE"));
    // Without an open collection only the new file can be chosen, and it is ticked from the start.
    append_->setEnabled(canAppend);
    (canAppend ? append_ : newFile_)->setChecked(true);
    layout->addWidget(append_);
    layout->addWidget(newFile_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IMPORT"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CANCEL"));
    // Goes to the override below, which may keep the window open; Cancel skips that check.
    connect(buttons, &QDialogButtonBox::accepted, this, &SheetMappingWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SheetMappingWindow::reject);
    layout->addWidget(buttons);

    // Needs choices_ complete, as it sets each combo box in turn.
    setMapping(SheetImport::guessMapping(sheet.headers, captions));
    resize(sizeHint().expandedTo(QSize(640, 420)));
}

void SheetMappingWindow::setMapping(const SheetMapping& mapping)
{
    // A mapping shorter than the sheet leaves the remaining columns not imported, and surplus
    // entries are ignored: with 4 columns and 2 entries, the last two columns get notImported.
    for (size_t i = 0; i < choices_.size(); ++i) {
        const int field = i < mapping.size() ? mapping[i] : SheetImport::notImported;
        // findData() gives -1 for a field the list does not offer; that column falls back to "Not
        // imported".
        const int index = choices_[i]->findData(field);
        choices_[i]->setCurrentIndex(index < 0 ? 0 : index);
    }
}

SheetMapping SheetMappingWindow::mapping() const
{
    SheetMapping mapping;
    for (const QComboBox* choice : choices_)
        mapping.push_back(choice->currentData().toInt());
    return mapping;
}

bool SheetMappingWindow::append() const
{
    return append_->isChecked();
}

void SheetMappingWindow::accept()
{
    // An empty text means the mapping can be imported. Otherwise returning without
    // QDialog::accept() keeps the window open with the choices as made.
    const QString problem = SheetImport::mappingProblem(mapping(), sheet_.headers, captions_);
    if (!problem.isEmpty()) {
        rt::message(problem, caption, rt::Icon::Exclamation);
        return;
    }
    QDialog::accept();
}
