#pragma once

#include "faultingfactory.h"
#include "form1.h"
#include "inprocessplanhost.h"
#include "recordingshell.h"
#include "scripteddialogs.h"
#include "scriptedrandomsource.h"
#include "settingsstore.h"

#include <QTemporaryDir>
#include <memory>

namespace vantor::test {

// A main window wired to scripted services: dialogs answered from a script,
// a recording shell, a fixed random draw, settings in a temporary folder, a
// termination that only records the request, and planhost run in this
// process behind a layer that can make its calls fail.
struct FormFixture
{
    explicit FormFixture(const QString &programFolder = QString())
        : settings(settingsFolder.path())
    {
        services.dialogs = &dialogs;
        services.shell = &shell;
        services.random = &random;
        services.settings = &settings;
        services.automation = &automation;
        services.programFolder = programFolder.isEmpty() ? emptyProgramFolder.path() : programFolder;
        services.terminate = [this] { ++terminateRequests; };
    }

    // Creates the window (after the services have been adjusted).
    Form1 &form()
    {
        if (!window)
            window = std::make_unique<Form1>(services);
        return *window;
    }

    QTemporaryDir settingsFolder;
    QTemporaryDir emptyProgramFolder;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    ScriptedRandomSource random;
    SettingsStore settings;
    InProcessPlanhost planhost;
    FaultingFactory automation{planhost};
    Services services;
    int terminateRequests = 0;
    std::unique_ptr<Form1> window;
};

} // namespace vantor::test
