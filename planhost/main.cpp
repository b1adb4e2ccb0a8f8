// planhost: the plan application. It opens plan files, holds projects and
// saves them; `planhost --save-as OUT IN` converts one file headless.
#include "failure.h"
#include "mspdiwriter.h"
#include "planfilereader.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "planhost: %s\n", qPrintable(message));
}

// Reads IN and saves it as MSPDI under OUT; nothing is written when IN
// cannot be read. Returns the process exit code.
int runSaveAs(const QStringList &arguments)
{
    if (arguments.size() != 3) {
        printError(QStringLiteral("usage: planhost --save-as OUT IN"));
        return 2;
    }
    const QString output = arguments[1];
    const QString input = arguments[2];
    try {
        const planhost::Project project = planhost::readPlanFile(input);
        planhost::MspdiWriter::save(project, output);
    } catch (const vantor::Failure &failure) {
        printError(failure.description());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (!arguments.isEmpty() && arguments.front() == QLatin1String("--save-as"))
        return runSaveAs(arguments);
    printError(QStringLiteral("usage: planhost --save-as OUT IN"));
    return 2;
}
