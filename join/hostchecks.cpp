/*
 * Checks the plan application from outside before a join. It tests whether an instance can be
 * created and whether one is already running, and reads a task's name. Each check turns an
 * automation failure into a plain answer, except the dialog call in WarnIfProjectOpen.
 */
#include "hostchecks.h"

#include "dialogs.h"

namespace vantor {

void CheckProjectInstalled(automation::ObjectFactory &factory, Dialogs &dialogs,
                           const std::function<void()> &terminate)
{
    // Stays false when createObject throws or returns null, so both cases lead to the message.
    bool obtained = false;
    try {
        automation::ObjectPtr application = factory.createObject(QStringLiteral("MSProject.Application"));
        obtained = application != nullptr;
    } catch (...) {
        // Only whether an instance was obtained counts.
    }
    if (obtained)
        return;
    MessageRequest message;
    message.text = NotInstalledMessage;
    dialogs.showMessage(message);
    // Called only after the message is dismissed; if terminate returns, so does this function.
    terminate();
}

bool IsProjectRunning(automation::ObjectFactory &factory)
{
    try {
        // Uses getObject rather than createObject, so no new instance is started just to ask; a
        // null result means false.
        automation::ObjectPtr application = factory.getObject(QStringLiteral("MSProject.Application"));
        if (!application)
            return false;
        const automation::Value name = application->defaultValue();
        // Only this exact text counts as running; a value that cannot be read as text throws and
        // ends in the catch.
        return name.toString() == QStringLiteral("Microsoft Project");
    } catch (...) {
        return false;
    }
}

bool WarnIfProjectOpen(automation::ObjectFactory &factory, Dialogs &dialogs)
{
    if (!IsProjectRunning(factory))
        return false;
    MessageRequest question;
    question.text = QStringLiteral("Project may be open. It is recommended that you close Project first.\r\n\r\n"
                                   "Would you like to proceed anyway?");
    question.buttons = MessageButtons::YesNo;
    question.defaultButton = MessageAnswer::Yes;
    // Yes is the default, so accepting the dialog lets the join go on; any other answer stops it.
    return dialogs.showMessage(question) != MessageAnswer::Yes;
}

bool IsBlankTask(const automation::ObjectPtr &task, automation::Value *name)
{
    try {
        if (!task)
            return true;
        automation::Value value = task->get(QStringLiteral("name"));
        // A value that is not text throws here, so the row is reported blank and name is left
        // untouched.
        const QString text = value.toString(); // read as text
        if (name)
            *name = text;
        return false;
    } catch (...) {
        return true;
    }
}

} // namespace vantor
