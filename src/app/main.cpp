#include "app/first_start.h"
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/collection.h"
#include "runtime/os_file.h"
#include "runtime/qt_interaction.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quirlane"));
    rt::QtInteraction interaction;
    interaction.setHelpHandler(&showProgramHelp);
    rt::setInteraction(&interaction);
    // A halt ends the program; the collection file is closed first.
    rt::addHaltCleanup([] { TESSARY.closeKeepingError(); });
    // A kill by SIGTERM or Ctrl-C leaves no half-built file behind.
    rt::removePartsOnSignals();
    prepareFirstStart(QCoreApplication::applicationDirPath());
    runPELQUIN();
    rt::setInteraction(nullptr);
    return 0;
}
