#include "automationclient.h"
#include "commandline.h"
#include "commandlinejoin.h"
#include "filesystem.h"
#include "fontwarmup.h"
#include "form1.h"
#include "paths.h"
#include "pointerposition.h"
#include "qtdialogs.h"
#include "qtskinengine.h"
#include "randomsource.h"
#include "settingsstore.h"
#include "shell.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Without any display Qt would abort with a terse platform-plugin error;
// say what is wrong and how to start the program anyway.
bool haveDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const vantor::CommandLine line = vantor::CommandLine::parse(arguments);
    switch (line.mode) {
    case vantor::CommandLine::Mode::Help:
        std::fputs(vantor::CommandLine::usage().toLocal8Bit().constData(), stdout);
        return 0;
    case vantor::CommandLine::Mode::Version:
        std::printf("vantor %s\n", VANTOR_VERSION);
        return 0;
    case vantor::CommandLine::Mode::Wrong:
        std::fprintf(stderr, "vantor: %s\n%s", line.problem.toLocal8Bit().constData(),
                     vantor::CommandLine::usage().toLocal8Bit().constData());
        return 2;
    case vantor::CommandLine::Mode::Join: {
        // Nothing is shown: no display is needed.
        if (!haveDisplay())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Vantor"));
        vantor::automation::AutomationClient automation;
        return vantor::RunCommandLineJoin(line, automation);
    }
    case vantor::CommandLine::Mode::Window:
        break;
    }

    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "vantor: no graphical display found (DISPLAY is not set).\n"
                     "Vantor is a desktop program. To start it without a desktop, run it under a\n"
                     "virtual display, for example:\n"
                     "    xvfb-run -a -s '-screen 0 1280x1024x24' %s\n",
                     argv[0]);
        return 2;
    }

    // Work that needs no application object runs beside its construction:
    // the instance the installed check at the end of the load step will
    // create starts (so that it comes up while the window is being built),
    // and the font configuration the window's first text needs is read.
    vantor::automation::AutomationClient automation;
    std::thread early([&automation] {
        automation.prestart();
        vantor::LoadFontConfiguration();
    });

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));

    vantor::QtDialogs dialogs;
    vantor::QtShell shell;
    vantor::StandardRandomSource random;
    vantor::SettingsStore settings(vantor::SettingsStore::userFolder());
    vantor::QtSkinEngine skin;
    vantor::LocalFileSystem fileSystem;
    vantor::QtPointerPosition pointerPosition;

    vantor::Services services;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.random = &random;
    services.settings = &settings;
    services.skin = &skin;
    services.automation = &automation;
    services.fileSystem = &fileSystem;
    services.pointerPosition = &pointerPosition;
    services.programFolder = vantor::RunningProgramFolder();
    services.terminate = [] { std::_Exit(0); };

    early.join();
    vantor::Form1 window(services);
    dialogs.setOwner(&window);
    window.Form_Load();
    window.show();
    window.centreOnScreen();
    // Files given on the command line (the file manager's "Open With")
    // are listed as if dropped on the list.
    if (!line.files.isEmpty())
        window.addPaths(line.files);
    return application.exec();
}
