// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/qdz/qdz_report.h"

#include "data/captions.h"
#include "data/collection.h"
#include "reports/process_view.h"
#include "reports/report_frame.h"
#include "reports/report_registry.h"
#include "runtime/current_error.h"
#include "runtime/interaction.h"

#include <memory>
#include <QCoreApplication>
#include <QFileInfo>

// Prints one report of a collection as a PDF file without opening a window. The report is looked
// up by name in the registry, the page range is parsed here, and the other options go to the
// report's own factory; only then is the shared TESSARY file opened and the pages made. Mistakes
// in the arguments return 2 before the collection is opened, later failures return 1. During the
// run a ConsoleInteraction stands in for the installed rt::Interaction, so messages reach the
// error stream and nothing waits for an answer.
const char* const reportUsage =
    "  report NAME IN.qdz OUT.pdf [--from N] [--to M]\n"
    "                           print a report of the Reports menu as a PDF file,\n"
    "                           pages N to M only when given (OUT is written only\n"
    "                           when the report succeeds)\n"
    "  report custom IN.qdz OUT.pdf --sort CAPTION [--fields CAPTION,...]\n"
    "                [--low TEXT] [--high TEXT]\n"
    "                           the custom report: the fields named (by their\n"
    "                           captions, History and Story for the long texts),\n"
    "                           sorted by one of them, limited to the range\n"
    "  report labels-5160 IN.qdz OUT.pdf [--skip N]\n"
    "                           a label sheet (also labels-5198, -5371, -5196,\n"
    "                           -5066, -5315, -5167), the first N labels of the\n"
    "                           first sheet left empty\n"
    "  report summary IN.qdz OUT.pdf [--by category|publisher|series]\n"
    "                [--sort name|entries|value|price|share] [--descending]\n"
    "                           the collection summary, its groups as qdz summary\n"
    "                           orders them\n"
    "  report --list            the report names with their menu texts\n";

namespace {

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Warnings of a run go to the error stream; no window is shown.
class ConsoleInteraction final : public rt::Interaction
{
public:
    explicit ConsoleInteraction(QTextStream& err) : err_(err)
    {
        // The replaced interaction is kept so that the destructor can put it back. Objects of this
        // class must therefore end in the reverse order of their creation, and the stream must
        // outlive them.
        previous_ = rt::setInteraction(this);
    }
    ~ConsoleInteraction() override { rt::setInteraction(previous_); }
    // A copy would restore the previous interaction a second time, possibly while the first object
    // is still in use.
    ConsoleInteraction(const ConsoleInteraction&) = delete;
    ConsoleInteraction& operator=(const ConsoleInteraction&) = delete;

    int message(const rt::MessageRequest& request) override
    {
        err_ << "qdz: " << QString(request.text).replace(u'|', u' ') << '\n';
        err_.flush();
        // Nobody can be asked, so the default button of the request is the answer and the run
        // carries on with it.
        return request.defaultButton;
    }
    [[noreturn]] void halt(const QString& text, int exitCode) override
    {
        err_ << "qdz: " << text << '\n';
        err_.flush();
        // NOLINTNEXTLINE(concurrency-mt-unsafe): halts come from the main thread
        std::exit(exitCode == 0 ? 1 : exitCode);
    }
    bool fileDialog(rt::FileDialogRequest&) override { return false; }
    void beep(rt::Beep) override {}
    bool openUrl(const QUrl&) override { return false; }
    void showHelp(rt::HelpPlace, const QString&) override {}

private:
    QTextStream& err_;
    rt::Interaction* previous_ = nullptr;
};

// Accepts whole numbers from 1: "0", "-2" and "3x" are refused. The page is overwritten even then
// (with 0 for "3x"), so it must not be used after a false result.
bool pageNumber(const QString& text, qint32& page)
{
    bool ok = false;
    page = text.toInt(&ok);
    return ok && page >= 1;
}

} // namespace

void readProgramCaptions()
{
    const QString name = QCoreApplication::applicationName();
    // The application name is shared by the whole process and main() has set it to qdz. It is
    // changed only around readCaptions(), which thereby finds the program's settings, and then put
    // back.
    QCoreApplication::setApplicationName(QStringLiteral("Quirlane"));
    readCaptions();
    QCoreApplication::setApplicationName(name);
}

int runReportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const auto usageError = [&err](const QString& text) {
        err << "qdz: " << text << "; see qdz --help\n";
        err.flush();
        // The same value as QdzCommand::Usage, because run() returns this status unchanged.
        return 2;
    };
    readProgramCaptions();
    if (arguments.size() == 1 && arguments[0] == u"--list") {
        for (const rpt::ReportEntry& e : rpt::reportEntries())
            if (!e.command.isEmpty())
                out << e.command.leftJustified(18) << ' ' << e.menuText() << '\n';
        out.flush();
        return 0;
    }
    if (arguments.size() < 3)
        return usageError(QStringLiteral("report needs a report name, a collection file and a "
                                         "PDF file"));
    // A row without a command runs from the main window's menu only.
    const rpt::ReportEntry* entry = rpt::findReport(arguments[0]);
    if (!entry || entry->command.isEmpty())
        return usageError(QStringLiteral("no report is named %1 (qdz report --list names them)")
                              .arg(quoted(arguments[0])));
    const QString& collection = arguments[1];
    const QString& target = arguments[2];
    // -1 stands for a limit that was not given and is passed on as such to runReportToPdf().
    qint32 first = -1;
    qint32 last = -1;
    QStringList options;
    // The first three arguments have fixed places, so options start at index 3. Whatever is not a
    // page limit is collected unjudged and in order: "--skip 3 --from 2" leaves "--skip" and "3"
    // for the report and sets first to 2.
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == u"--from" || option == u"--to") {
            if (i + 1 >= arguments.size() ||
                !pageNumber(arguments[i + 1], option == u"--from" ? first : last))
                return usageError(option + QStringLiteral(" needs a page number from 1"));
            // Steps over the page number just read, which would otherwise be collected as an
            // option of the report.
            ++i;
        } else {
            options << option;
        }
    }
    // Compared only when both were given. Equal limits are allowed and select a single page.
    if (first > 0 && last > 0 && first > last)
        return usageError(QStringLiteral("--from %1 lies after --to %2").arg(first).arg(last));

    QString error;
    // The report judges its own options here: a null result means they were refused, with the
    // reason in error.
    const std::unique_ptr<rpt::ReportProcedure> report = entry->make(options, error);
    if (!report)
        return usageError(error);

    const QFileInfo source(collection);
    const QFileInfo pdf(target);
    // Only two existing files can be the same one. A missing collection passes this test and is
    // reported when the open below fails.
    if (source.exists() && pdf.exists() && source.canonicalFilePath() == pdf.canonicalFilePath()) {
        err << "qdz: " << quoted(target) << " would replace the collection file\n";
        err.flush();
        return 1;
    }
    // Needs a name: an unnamed temporary would restore the old interaction at the end of this
    // statement. As a local object it lasts until the function returns, on whichever path.
    const ConsoleInteraction console(err);
    // Read only: a collection open in the program can be printed meanwhile.
    TESSARY.closeKeepingError();
    TESSARY.setName(collection);
    if (!TESSARY.open(rt::ReadOnly | rt::DenyNone)) {
        err << "qdz: cannot open " << quoted(collection) << ": " << rt::failureText() << '\n';
        err.flush();
        return 1;
    }
    // The entries the window prints once it has opened (and purged) the file.
    rpt::ReportRun::setViewFactory([](rt::KeyedFile& file) {
        // The factory captures nothing from this call, so it does no harm that it stays set after
        // the function has returned.
        return std::make_unique<rpt::ProcessView>(file, rpt::ProcessView::AsOpened);
    });
    const rpt::PdfResult result = rpt::runReportToPdf(*report, target, first, last);
    // Closed before the result is looked at, so success and failure both leave the file closed.
    // The reason for a failure is already held in result.error.
    TESSARY.closeKeepingError();
    if (!result.written) {
        err << "qdz: " << entry->command << ": " << result.error << '\n';
        err.flush();
        return 1;
    }
    out << "printed " << result.records << " entries on " << result.pages << " pages to "
        << quoted(target) << '\n';
    out.flush();
    return 0;
}
