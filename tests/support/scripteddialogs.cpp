/*
 * Each request is appended to its record list before its answer queue is read, so a test can
 * inspect requests even for dialogs that end up cancelled. Answers come out in the order they were
 * queued, one per call, and each kind of dialog has its own queue.
 */
#include "scripteddialogs.h"

namespace vantor {

MessageAnswer ScriptedDialogs::showMessage(const MessageRequest &request)
{
    MessageRequest shown = request;
    shown.title = effectiveTitle(request.title);
    messages.append(shown);
    // The hook runs after the message has been recorded, so inside it messages already ends with
    // the box being shown.
    if (onMessage)
        onMessage(shown);
    if (!messageAnswers.isEmpty())
        return messageAnswers.dequeue();
    // A box with only an Ok button answers Ok whatever its defaultButton says; any other box
    // answers with its defaultButton.
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : request.defaultButton;
}

QString ScriptedDialogs::inputBox(const InputRequest &request)
{
    InputRequest shown = request;
    shown.title = effectiveTitle(request.title);
    inputs.append(shown);
    return inputAnswers.isEmpty() ? QString() : inputAnswers.dequeue();
}

QStringList ScriptedDialogs::openFiles(const OpenFilesRequest &request)
{
    // File and folder requests are recorded as given, without the title rewriting that messages
    // and input boxes get.
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
}

QString ScriptedDialogs::browseForFolder(const FolderRequest &request)
{
    folderRequests.append(request);
    return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
}

} // namespace vantor
