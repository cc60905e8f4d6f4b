// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pelquin.h"
#include "data/collection.h"
#include "exchange/exchange_file.h"
#include "exchange/sheet_export.h"
#include "runtime/interaction.h"
#include "services/check_error.h"
#include "windows/sheet_export_window.h"

#include <QFileInfo>

// File > "Export Spreadsheet...": the live entries of the open collection,
// as saved, into a comma-separated file the user names.
void PELQUIN::exportSheet()
{
    // The export reads the collection by its file name, not from the window's fields, so pending
    // edits are settled first or the command ends.
    if (!keepOrDropEdits())
        return;
    SheetExportWindow choice(this);
    if (choice.exec() != QDialog::Accepted)
        return;
    const QString caption = choice.windowTitle();
    rt::FileDialogRequest dialog{caption, chosenTargetName(TESSARYFILE, QStringLiteral("CSV")),
                                 QStringLiteral("Comma-Separated|*.CSV|ALL|*.*"),
                                 rt::FileDialogMode::Save};
    if (!rt::interaction().fileDialog(dialog))
        return;
    SheetExport sheet;
    sheet.columns = choice.columns();
    sheet.byteOrderMark = choice.byteOrderMark();
    // The columns and the byte order mark must be set before the run, and the row count is read
    // after it.
    if (!sheet.run(TESSARYFILE, dialog.fileName)) {
        CHECKERROR();
        return;
    }
    // One row gives "entry"; 0 or 2 give "entries". The word and the path go in through a single
    // arg call, so a percent sign in the path is not taken for a placeholder.
    rt::message(QStringLiteral("Exported %1 %2 into %3.")
                    .arg(sheet.rows())
                    .arg(sheet.rows() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"),
                         QFileInfo(dialog.fileName).absoluteFilePath()),
                caption, rt::Icon::Information);
}
