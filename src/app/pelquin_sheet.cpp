// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Import Spreadsheet...": a collector's own sheet read into the open
// collection or a new collection file.
#include "app/pelquin.h"
#include "exchange/exchange_file.h"
#include "exchange/sheet_import.h"
#include "runtime/current_error.h"
#include "runtime/interaction.h"
#include "runtime/text.h"
#include "windows/exchange_commands.h"
#include "windows/sheet_mapping.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace {

// Turns a delimited text file into collection records, using a column mapping the user confirms in
// a dialog. The file comes from the menu command, which asks for it, or from another command that
// hands it over. The accepted mapping then leads one of two ways: into a collection file of its
// own, with the open collection left as it is, or into the open file, which is closed for the
// write and opened again afterwards. Nothing is written to a collection before the mapping is
// accepted.
const QString caption = QStringLiteral("Import Spreadsheet");

void tell(const QString& text, rt::Icon icon = rt::Icon::Information)
{
    rt::message(text, caption, icon);
}

} // namespace

void PELQUIN::connectSheetImport()
{
    connect(action(QStringLiteral("IMPORTSHEET")), &QAction::triggered, this,
            [this] { importSheet(QString()); });
    // Convert From .CSV hands over a file that is a spreadsheet, while this
    // window lives.
    setSheetImportHandler([window = QPointer<PELQUIN>(this)](const QString& file) {
        if (window)
            window->importSheet(file);
    });
}

void PELQUIN::importSheet(QString file)
{
    // A file handed over skips the dialog and leaves SOURCENAME, the name the dialog starts from,
    // as it was.
    if (file.isEmpty()) {
        rt::FileDialogRequest dialog{QStringLiteral("Select Spreadsheet to Import"), SOURCENAME,
                                     QStringLiteral("Spreadsheet saved as text|*.CSV;*.TXT;*.TSV|"
                                                    "ALL|*.*"),
                                     rt::FileDialogMode::Open};
        if (!rt::interaction().fileDialog(dialog))
            return;
        file = SOURCENAME = dialog.fileName;
    }
    const std::optional<Sheet> sheet = SheetImport::read(file);
    if (!sheet) {
        tell(QStringLiteral("%1 could not be read: %2.|Nothing was imported.")
                 .arg(file, rt::failureText()),
             rt::Icon::Exclamation);
        return;
    }
    if (sheet->headers.isEmpty()) {
        tell(QStringLiteral("%1 holds no header row of column names.|Nothing was imported.")
                 .arg(file),
             rt::Icon::Exclamation);
        return;
    }
    SheetMappingWindow window(*sheet, file, FIELD, TESSARY.isOpen(), this);
    // A mapping remembered for these same headers replaces the window's initial one; an empty
    // result leaves the window as it was built.
    if (const SheetMapping remembered = SheetImport::rememberedMapping(sheet->headers);
        !remembered.empty())
        window.setMapping(remembered);
    if (window.exec() != QDialog::Accepted)
        return;
    const SheetMapping mapping = window.mapping();
    // Stored before any writing, so the mapping is kept even if the save dialog is cancelled or
    // the write fails.
    SheetImport::rememberMapping(sheet->headers, mapping);

    if (!window.append()) {
        rt::FileDialogRequest save{
            QStringLiteral("Save the Imported Rows As"), targetName(file, QStringLiteral("QDZ")),
            QStringLiteral("Quirlane|*.QDZ|ALL|*.*"), rt::FileDialogMode::Save};
        if (!rt::interaction().fileDialog(save))
            return;
        SheetSummary summary;
        bool written = false;
        {
            // The block ends the busy cursor before a message is shown.
            const BusyCursor busy;
            // The build runs first, as an argument of the write, and fills in the summary reported
            // below.
            written = SheetImport::write(save.fileName,
                                         SheetImport::build(*sheet, mapping, summary), false);
        }
        if (!written) {
            tell(QStringLiteral("%1 could not be made: %2.|Nothing was written.")
                     .arg(save.fileName, rt::failureText()),
                 rt::Icon::Exclamation);
            return;
        }
        tell(summary.text() + QStringLiteral("||The entries are in the new collection file %1; "
                                             "File > Open Quirlane File shows them.")
                                  .arg(save.fileName));
        return;
    }

    // Added to the open collection in one transaction, which the reopening
    // then lists; the reopening also ends the undo history, as every open does.
    if (!keepOrDropEdits())
        return;
    // Must come before the close below: entries the purge left out can be deleted only while the
    // file is open, and reopening clears their list.
    finishPurge();
    const QString target = rt::trimRight(TESSARYFILE);
    SheetSummary summary;
    bool written = false;
    QString failure;
    {
        const BusyCursor busy;
        const std::vector<Record> records = SheetImport::build(*sheet, mapping, summary);
        // The records are complete by now, so the window gives up the file only for the write
        // itself.
        TESSARY.closeKeepingError();
        written = SheetImport::write(target, records, true);
        // Copied at once, because the reopening below can set an error of its own.
        failure = rt::failureText();
    }
    // Runs after a failed write too, since the file was closed above; the result is told once the
    // list is back.
    OPENTESSARY();
    if (!written) {
        tell(QStringLiteral("The rows could not be added to %1: %2.|The collection is as it was.")
                 .arg(target, failure),
             rt::Icon::Exclamation);
        return;
    }
    tell(summary.text() + QStringLiteral("||The entries were added to %1. Undo cannot take "
                                         "them back.")
                              .arg(target));
}
