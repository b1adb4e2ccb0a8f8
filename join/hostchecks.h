#pragma once

#include "automation.h"

#include <functional>

namespace vantor {

class Dialogs;

// The message shown when the plan application cannot be created.
inline const QString NotInstalledMessage = QStringLiteral(
    "Microsoft Project is not installed on this computer. You need to have it installed to use this software "
    "without error.");

// Creates an instance of the plan application and releases it at once; when
// none can be had, tells the user and ends the program through terminate.
void CheckProjectInstalled(automation::ObjectFactory &factory, Dialogs &dialogs,
                           const std::function<void()> &terminate);

// True when a running instance answers with the name "Microsoft Project".
// Never fails.
bool IsProjectRunning(automation::ObjectFactory &factory);

// Asks whether to go on when the application is already running; true means
// the join must not start. Failures pass to the caller.
bool WarnIfProjectOpen(automation::ObjectFactory &factory, Dialogs &dialogs);

// True when the task's name cannot be read (a blank row, or no task at all).
// Never fails. The name read is handed back when the task is not blank.
bool IsBlankTask(const automation::ObjectPtr &task, automation::Value *name = nullptr);

} // namespace vantor
