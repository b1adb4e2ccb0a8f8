#include "automationclient.h"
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
    return application.exec();
}
