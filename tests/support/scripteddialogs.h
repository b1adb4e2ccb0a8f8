#pragma once

#include "dialogs.h"

#include <QList>
#include <QQueue>
#include <functional>

namespace vantor {

// Dialogs answered from a script, for tests: every request is recorded (with
// its effective title) and answered from the queued answers of its kind. A
// message box without a queued answer takes its default button; an input box,
// file or folder dialog without one is cancelled.
class ScriptedDialogs : public Dialogs
{
public:
    MessageAnswer showMessage(const MessageRequest &request) override;
    QString inputBox(const InputRequest &request) override;
    QStringList openFiles(const OpenFilesRequest &request) override;
    QString browseForFolder(const FolderRequest &request) override;

    QQueue<MessageAnswer> messageAnswers;
    QQueue<QString> inputAnswers;
    QQueue<QStringList> fileAnswers;
    QQueue<QString> folderAnswers;

    // Called while a message box is "open", so a test can act at that moment.
    std::function<void(const MessageRequest &)> onMessage;

    QList<MessageRequest> messages;
    QList<InputRequest> inputs;
    QList<OpenFilesRequest> fileRequests;
    QList<FolderRequest> folderRequests;
};

} // namespace vantor
