// Creates a hidden planhost instance, prints its process id, and holds it
// until this process is killed: a client that dies without letting go.
#include "automationclient.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    vantor::automation::AutomationClient client(QString::fromLocal8Bit(argv[1]));
    const vantor::automation::ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
    application->get(QStringLiteral("Visible"));
    std::printf("%lld\n", vantor::automation::AutomationClient::processId(application));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
