// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/exchange_commands.h"

#include "data/captions.h"
#include "exchange/csv_export.h"
#include "exchange/csv_import.h"
#include "exchange/exchange_check.h"
#include "runtime/current_error.h"
#include "runtime/dialog_units.h"
#include "runtime/interaction.h"
#include "runtime/text.h"
#include "services/check_error.h"
#include "windows/window_layout.h"

#include <chrono>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Called with the progress window when it is first shown, after each actual redraw and at the
// final count. Null means nobody is told.
void (*observer)(ConversionProgress&) = nullptr;
// An empty function means no spreadsheet import is available, and convertAnyway then does not
// offer it.
std::function<void(const QString&)> sheetImport;

// Before a file that looks like no exchange file is converted: true when the
// conversion goes on; the file may go to the spreadsheet import instead.
bool convertAnyway(const QString& file)
{
    // An empty problem text means the file passed the check, so the user is not asked anything.
    const QString problem = exchangeFileProblem(file, FIELD);
    if (problem.isEmpty())
        return true;
    rt::MessageRequest ask;
    ask.text = problem + u' ' + importAsSheetQuestion;
    ask.caption = QStringLiteral("Converting File from .CSV");
    ask.icon = rt::Icon::Question;
    ask.buttons = rt::ButtonNo | rt::ButtonCancel;
    ask.defaultButton = rt::ButtonCancel;
    // Yes is offered, and made the default, only when there is a handler to call. Without one the
    // choice is between No and Cancel, with Cancel as the default.
    if (sheetImport) {
        ask.buttons |= rt::ButtonYes;
        ask.defaultButton = rt::ButtonYes;
    }
    ask.buttonTexts = {{rt::ButtonYes, QStringLiteral("Import Spreadsheet")},
                       {rt::ButtonNo, QStringLiteral("Convert Anyway")}};
    const int answer = rt::interaction().message(ask);
    // After the spreadsheet import the result is still false, because the file has been dealt with
    // and the caller must not convert it as well. Only No, shown as "Convert Anyway", lets the
    // conversion proceed.
    if (answer == rt::ButtonYes)
        sheetImport(file);
    return answer == rt::ButtonNo;
}

// Replaces the clock behind the redraw interval; null means the steady clock.
qint64 (*testClock)() = nullptr;

qint64 milliseconds()
{
    if (testClock)
        return testClock();
    // The steady clock never runs backwards, so a change of the system time cannot stall the
    // redraws. Only differences between its values have a meaning.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void observe(ConversionProgress& window)
{
    if (observer)
        observer(window);
}

// Prefers the user's caption for the field. Zero stands for no caption, so a field index out of
// range, a field without a caption and an empty caption all fall back to the field's own name in
// capitals.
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
    // Keeps the message to a readable length: 13 issues give ten lines and then "... and 3 more."
    const size_t shown = std::min<size_t>(issues.size(), 10);
    // The two texts go into one arg call, which fills both places in a single pass. In separate
    // calls, a "%3" inside the caption would be taken for a placeholder.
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
    // Must be set before close(), since closeEvent refuses every close while the flag is false.
    window.closing_ = true;
    window.close();
}

// The customized window hints ask for a title bar alone, without a close button, as the window is
// not the user's to close.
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

// Limits how often the window repaints, so that a long conversion does not spend its time on
// drawing. The first call always draws, as redraws_ is still 0; later ones return early until
// redrawInterval has passed since the last drawing. A skipped count is not kept, which is why the
// end of the run goes through showFinalCount.
void ConversionProgress::setCount(qint32 count)
{
    const qint64 now = milliseconds();
    if (redraws_ > 0 && now - shownAt_ < redrawInterval)
        return;
    shownAt_ = now;
    redraw(count);
}

void ConversionProgress::showFinalCount(qint32 count)
{
    // The window closes next: no repaint, and nothing else runs meanwhile
    // that could change the error a failed turn left.
    count_->setText(QString::number(count % 100'000'000));
}

void ConversionProgress::redraw(qint32 count)
{
    // Only the last eight digits are shown, so 100,000,005 would appear as 5; the converter's own
    // count is not touched.
    count_->setText(QString::number(count % 100'000'000));
    ++redraws_;
    // The conversion loop does not return to the event loop, so pending paint events have to be
    // handled here. User input is left out, so that no key or click can start something else in
    // the middle of a conversion.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString ConversionProgress::countText() const
{
    return count_->text();
}

void ConversionProgress::closeEvent(QCloseEvent* event)
{
    // Any close not started by closeProgress is ignored, including one from the window system.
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

// The observer applies to later conversions too, until it is replaced; null removes it.
void setConversionObserver(void (*o)(ConversionProgress&))
{
    observer = o;
}

// The handler is kept for the whole run of the program, so whatever it captures must live as long
// or be replaced here first.
void setSheetImportHandler(std::function<void(const QString& file)> handler)
{
    sheetImport = std::move(handler);
}

// Null brings back the steady clock.
void setConversionClock(qint64 (*c)())
{
    testClock = c;
}

namespace {

// The shared road of both commands, from opening the source to the last
// record, each step followed by the converter check; a failure closes both
// files and ends the command. True when the conversion ran to the end of its
// source.
template <class Converter> bool convert(Converter& converter, ConversionProgress& progress)
{
    // The steps build on one another: source opened, target created and then opened, bulk writing
    // started. Each is checked before the next runs, so a failure is met at the step that caused
    // it.
    converter.openSource();
    if (CHECKERROR()) {
        converter.closeFiles();
        return false;
    }
    converter.createTarget();
    if (CHECKERROR()) {
        converter.closeFiles();
        return false;
    }
    converter.openTarget();
    if (CHECKERROR()) {
        converter.closeFiles();
        return false;
    }
    converter.startBulk();
    if (CHECKERROR()) {
        converter.closeFiles();
        return false;
    }
    // Shown only after all the preparations have succeeded, so a file that cannot be opened does
    // not make the window flash up.
    progress.show();
    observe(progress);
    for (;;) {
        const ConvertTurn turn = converter.convertNext();
        if (turn != ConvertTurn::Converted) {
            // setCount may have skipped the latest records, so the exact total is set here for
            // both a finished and a failed run.
            progress.showFinalCount(converter.COUNT);
            observe(progress);
            if (turn == ConvertTurn::Finished)
                return true;
            // The turn has already failed, so the result of the check makes no difference to the
            // path taken.
            CHECKERROR();
            converter.closeFiles();
            return false;
        }
        // setCount does not say whether it drew. Comparing the counter before and after shows it,
        // and the observer hears of real redraws only.
        const int redraws = progress.redraws();
        progress.setCount(converter.COUNT);
        if (progress.redraws() != redraws)
            observe(progress);
    }
}

// A new file whose name differs from one beside it in letter case only is
// made only when the user says so.
bool targetAccepted(const QString& target, const QString& caption)
{
    // An empty twin means there is no such neighbour, and the target is accepted without a
    // question.
    const QString twin = letterCaseTwin(target);
    if (twin.isEmpty())
        return true;
    const QString name = QFileInfo(target).fileName();
    const QString text =
        QStringLiteral("The folder %1 already holds \"%2\", a name that differs from \"%3\" "
                       "only in letter case.|Create \"%3\" beside it? No converts nothing.")
            .arg(QFileInfo(target).absolutePath(), QFileInfo(twin).fileName(), name);
    // No is the default button, so pressing Return by reflex creates nothing.
    return rt::message(text, caption, rt::Icon::Question, rt::ButtonYes | rt::ButtonNo,
                       rt::ButtonNo) == rt::ButtonYes;
}

// What was written, in a notice the user closes.
void reportConverted(qint32 count, const QString& target, const QString& caption)
{
    rt::message(QStringLiteral("Converted %1 %2 into %3.")
                    .arg(count)
                    .arg(count == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                         QFileInfo(target).absoluteFilePath()),
                caption, rt::Icon::Information);
}

} // namespace

// Asks for the source, checks it, derives the target name and confirms it, then converts. Every
// refusal before convert returns with no target created.
void FROMCSV()
{
    CsvImport import;
    import.clear();
    // Built early but not shown until convert has opened the files; until then it only supplies
    // the title for the questions.
    ConversionProgress progress(QStringLiteral("PROGRESS1"),
                                QStringLiteral("Converting File from .CSV"),
                                QApplication::activeWindow());
    // The previous source name is the dialog's starting value, and a cancelled dialog leaves it as
    // it was.
    rt::FileDialogRequest dialog{QStringLiteral("Select File to Convert from .CSV"), SOURCENAME,
                                 QStringLiteral("Comma-Delimited|*.CSV|ALL|*.*"),
                                 rt::FileDialogMode::Open};
    if (!rt::interaction().fileDialog(dialog))
        return;
    SOURCENAME = dialog.fileName;
    if (!convertAnyway(SOURCENAME))
        return;
    TARGETNAME = chosenTargetName(SOURCENAME, QStringLiteral("QDZ"));
    if (!targetAccepted(TARGETNAME, progress.windowTitle()))
        return;
    import.setFiles(SOURCENAME, TARGETNAME);
    const bool converted = convert(import, progress);
    // Closed before any notice appears, so the messages do not compete with a modal window that
    // refuses to close.
    closeProgress(progress);
    // Issues and unsplit lines are reported even when the conversion failed part way; only the
    // closing count depends on success.
    reportIssues(import.takeIssues(), SOURCENAME);
    if (const qint64 unsplit = import.unsplitLines()) {
        rt::message(QStringLiteral("%1 line(s) in %2 end in a carriage return alone among lines "
                                   "that end in a line feed. They could not be split and were "
                                   "read as part of the record around them.")
                        .arg(unsplit)
                        .arg(SOURCENAME),
                    QStringLiteral("Converting File from .CSV"), rt::Icon::Exclamation);
    }
    if (converted)
        reportConverted(import.COUNT, TARGETNAME, progress.windowTitle());
}

// Takes the same road as FROMCSV in the other direction, without the check of the source's format
// and without the reports on amounts and lines, which concern reading delimited text.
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
    TARGETNAME = chosenTargetName(SOURCENAME, QStringLiteral("CSV"));
    if (!targetAccepted(TARGETNAME, progress.windowTitle()))
        return;
    exporter.setFiles(SOURCENAME, TARGETNAME);
    const bool converted = convert(exporter, progress);
    closeProgress(progress);
    if (converted)
        reportConverted(exporter.COUNT, TARGETNAME, progress.windowTitle());
}
