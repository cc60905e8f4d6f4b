#include "runtime/os_file.h"
#include "tools/qdz/qdz_command.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qdz"));
    // A kill by SIGTERM or Ctrl-C leaves no half-built file behind.
    rt::removePartsOnSignals();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return QdzCommand(out, err).run(arguments);
}
