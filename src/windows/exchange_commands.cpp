// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/exchange_commands.h"

#include "data/captions.h"
#include "exchange/csv_export.h"
#include "exchange/csv_import.h"
#include "runtime/current_error.h"
#include "runtime/dialog_units.h"
#include "runtime/interaction.h"
#include "runtime/text.h"
#include "services/check_error.h"
#include "windows/window_layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

namespace {

void (*observer)(ConversionProgress&) = nullptr;

void observe(ConversionProgress& window)
{
    if (observer)
        observer(window);
}

QString captionOf(const rt::ReadIssue& issue)
{
    const int caption = issue.field >= 0 && issue.field < Record::FIELD_COUNT
                            ? recordFields[issue.field].caption
                            : 0;
    if (caption && !FIELD[static_cast<size_t>(caption)].isEmpty())
        return rt::trimRight(FIELD[static_cast<size_t>(caption)]);
    return issue.fieldName.toUpper();
}

// Amounts that did not fit seven digits were read as zero; the user is told
// where, so that no value changes silently.
void reportIssues(const std::vector<rt::ReadIssue>& issues, const QString& file)
{
    if (issues.empty())
        return;
    QStringList lines;
    const size_t shown = std::min<size_t>(issues.size(), 10);
    for (size_t i = 0; i < shown; ++i)
        lines << QStringLiteral("Line %1, %2: %3")
                     .arg(issues[i].line)
                     .arg(captionOf(issues[i]), issues[i].value);
    if (issues.size() > shown)
        lines << QStringLiteral("... and %1 more.").arg(issues.size() - shown);
    rt::message(QStringLiteral("%1 amount(s) in %2 had more than seven digits and were imported "
                               "as 0.00:|%3")
                    .arg(issues.size())
                    .arg(file, lines.join(u'|')),
                QStringLiteral("Converting File from .CSV"), rt::Icon::Exclamation);
}

} // namespace

void closeProgress(ConversionProgress& window)
{
    window.closing_ = true;
    window.close();
}

ConversionProgress::ConversionProgress(const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    using windows::Place;
    setObjectName(name);
    setWindowTitle(caption);
    setWindowIcon(windows::windowIcon());
    setFont(rt::DialogUnits::windowFont());
    setModal(true);
    const rt::DialogUnits units(font());
    setFixedSize(units.toPixels(QSizeF(107, 33)));
    windows::addText(this, units, QStringLiteral("Converting Record #:"), Place{6, 12});
    count_ = windows::addText(this, units, QStringLiteral("0"), Place{74, 12, 24, 12},
                              QStringLiteral("COUNT"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void ConversionProgress::setCount(qint32 count)
{
    count_->setText(QString::number(count % 100'000'000));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString ConversionProgress::countText() const
{
    return count_->text();
}

void ConversionProgress::closeEvent(QCloseEvent* event)
{
    if (closing_)
        event->accept();
    else
        event->ignore();
}

void ConversionProgress::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this one closes when the conversion ends.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void setConversionObserver(void (*o)(ConversionProgress&))
{
    observer = o;
}

namespace {

// The shared road of both commands: steps 4 to 9, each step followed by the
// converter check; a failure closes both files and ends the command.
template <class Converter> void convert(Converter& converter, ConversionProgress& progress)
{
    converter.openSource();
    if (CHECKERROR()) {
        converter.closeFiles();
        return;
    }
    converter.createTarget();
    if (CHECKERROR()) {
        converter.closeFiles();
        return;
    }
    converter.openTarget();
    if (CHECKERROR()) {
        converter.closeFiles();
        return;
    }
    converter.startBulk();
    if (CHECKERROR()) {
        converter.closeFiles();
        return;
    }
    progress.show();
    observe(progress);
    for (;;) {
        const ConvertTurn turn = converter.convertNext();
        if (turn == ConvertTurn::Finished)
            break;
        if (turn == ConvertTurn::Failed) {
            CHECKERROR();
            converter.closeFiles();
            break;
        }
        progress.setCount(converter.COUNT);
        observe(progress);
    }
}

} // namespace

void FROMCSV()
{
    CsvImport import;
    import.clear();
    ConversionProgress progress(QStringLiteral("PROGRESS1"),
                                QStringLiteral("Converting File from .CSV"),
                                QApplication::activeWindow());
    rt::FileDialogRequest dialog{QStringLiteral("Select File to Convert from .CSV"), SOURCENAME,
                                 QStringLiteral("Comma-Delimited|*.CSV|ALL|*.*"),
                                 rt::FileDialogMode::Open};
    if (!rt::interaction().fileDialog(dialog))
        return;
    SOURCENAME = dialog.fileName;
    TARGETNAME = targetName(SOURCENAME, QStringLiteral("QDZ"));
    import.setFiles(SOURCENAME, TARGETNAME);
    convert(import, progress);
    closeProgress(progress);
    reportIssues(import.takeIssues(), SOURCENAME);
    if (const qint64 unsplit = import.unsplitLines()) {
        rt::message(QStringLiteral("%1 line(s) in %2 end in a carriage return alone among lines "
                                   "that end in a line feed. They could not be split and were "
                                   "read as part of the record around them.")
                        .arg(unsplit)
                        .arg(SOURCENAME),
                    QStringLiteral("Converting File from .CSV"), rt::Icon::Exclamation);
    }
}

void TOCSV()
{
    CsvExport exporter;
    exporter.clear();
    exporter.beepEachRecord = true;
    ConversionProgress progress(QStringLiteral("PROGRESS"), QStringLiteral("Converting File"),
                                QApplication::activeWindow());
    rt::FileDialogRequest dialog{QStringLiteral("Select File to Convert to .CSV"), SOURCENAME,
                                 QStringLiteral("Quirlane|*.QDZ|ALL|*.*"),
                                 rt::FileDialogMode::Open};
    if (!rt::interaction().fileDialog(dialog))
        return;
    SOURCENAME = dialog.fileName;
    TARGETNAME = targetName(SOURCENAME, QStringLiteral("CSV"));
    exporter.setFiles(SOURCENAME, TARGETNAME);
    convert(exporter, progress);
    closeProgress(progress);
}
