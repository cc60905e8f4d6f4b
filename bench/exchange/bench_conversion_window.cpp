// SPDX-License-Identifier: GPL-3.0-or-later
// The two Convert commands through their progress windows against the same
// conversions as qdz runs them, on the generated collection (100,000
// entries unless QUIRLANE_BENCH_RECORDS says otherwise):
//
//   bench_conversion_window
//   taskset -c 0,1 bench_conversion_window
//
// The window's figure should stay within 1.2 times the bare one.

#include "../support/generated_collection.h"
#include "../support/window_run.h"
#include "exchange/csv_export.h"
#include "exchange/csv_import.h"
#include "exchange/exchange_file.h"
#include "runtime/interaction.h"
#include "windows/exchange_commands.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>

namespace {

using bench::scratch;

// The file dialog chooses the file given, every box is closed with its
// default button and beeps are counted, not sounded: what the window adds
// is left, the user's time is not.
class Unattended final : public rt::Interaction
{
public:
    QString chosen;
    qint64 beeps = 0;
    int messages = 0;

    int message(const rt::MessageRequest& request) override
    {
        ++messages;
        return request.defaultButton;
    }
    [[noreturn]] void halt(const QString& text, int exitCode) override
    {
        throw rt::Halted{text, exitCode};
    }
    bool fileDialog(rt::FileDialogRequest& request) override
    {
        request.fileName = chosen;
        return true;
    }
    void beep(rt::Beep) override { ++beeps; }
    bool openUrl(const QUrl&) override { return false; }
    void showHelp(rt::HelpPlace, const QString&) override {}
};

// A copy of a generated file under a name of the benchmark's own, so that
// the command's target, named after it, is no file another benchmark uses.
QString copyOf(const QString& file, const QString& name)
{
    QString copy = scratch(name);
    if (QFileInfo(copy).size() != QFileInfo(file).size()) {
        QFile::remove(copy);
        QFile::copy(file, copy);
    }
    return copy;
}

void removeTarget(benchmark::State& state, const QString& target)
{
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
}

void BM_ImportThroughWindow(benchmark::State& state)
{
    Unattended seam;
    seam.chosen = copyOf(bench::exchangeFile(), QStringLiteral("window-import.csv"));
    const QString target = chosenTargetName(seam.chosen, QStringLiteral("QDZ"));
    rt::Interaction* before = rt::setInteraction(&seam);
    for (auto _ : state) {
        removeTarget(state, target);
        FROMCSV();
    }
    rt::setInteraction(before);
    if (seam.messages != int(state.iterations())) // the notice, nothing else
        state.SkipWithError("the import showed a message besides its notice");
    QFile::remove(target);
    state.SetItemsProcessed(state.iterations() * bench::recordCount());
}
BENCHMARK(BM_ImportThroughWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportAsQdz(benchmark::State& state)
{
    const QString source = copyOf(bench::exchangeFile(), QStringLiteral("window-import.csv"));
    const QString target = chosenTargetName(source, QStringLiteral("QDZ"));
    for (auto _ : state) {
        removeTarget(state, target);
        CsvImport conversion;
        if (!conversion.run(source, target).ok())
            state.SkipWithError("the import failed");
    }
    QFile::remove(target);
    state.SetItemsProcessed(state.iterations() * bench::recordCount());
}
BENCHMARK(BM_ImportAsQdz)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportThroughWindow(benchmark::State& state)
{
    Unattended seam;
    seam.chosen = copyOf(bench::collectionFile(), QStringLiteral("window-export.qdz"));
    const QString target = chosenTargetName(seam.chosen, QStringLiteral("CSV"));
    rt::Interaction* before = rt::setInteraction(&seam);
    for (auto _ : state) {
        removeTarget(state, target);
        TOCSV();
    }
    rt::setInteraction(before);
    if (seam.messages != int(state.iterations()))
        state.SkipWithError("the export showed a message besides its notice");
    QFile::remove(target);
    state.SetItemsProcessed(state.iterations() * bench::recordCount());
}
BENCHMARK(BM_ExportThroughWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportAsQdz(benchmark::State& state)
{
    const QString source = copyOf(bench::collectionFile(), QStringLiteral("window-export.qdz"));
    const QString target = chosenTargetName(source, QStringLiteral("CSV"));
    for (auto _ : state) {
        removeTarget(state, target);
        CsvExport conversion;
        if (!conversion.run(source, target).ok())
            state.SkipWithError("the export failed");
    }
    QFile::remove(target);
    state.SetItemsProcessed(state.iterations() * bench::recordCount());
}
BENCHMARK(BM_ExportAsQdz)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv);
}
