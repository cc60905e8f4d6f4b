#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "runtime/qt_interaction.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quirlane"));
    rt::QtInteraction interaction;
    interaction.setHelpHandler(&showProgramHelp);
    rt::setInteraction(&interaction);
    runPELQUIN();
    rt::setInteraction(nullptr);
    return 0;
}
