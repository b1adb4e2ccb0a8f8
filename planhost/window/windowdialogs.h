#pragma once

#include "recoverykeeper.h"

#include <QList>
#include <QString>

class QWidget;

namespace planhost {

// The answers to "save the changes?" before a window closes.
enum class SaveAnswer { Save, Discard, Cancel };

// The answers when saving would leave out what the plan file held: save
// under a new name (the file stays whole), save over it all the same, or not.
enum class LossAnswer { SaveAs, Save, Cancel };

// The answers to the offer of projects recovered from an earlier run.
enum class RecoveryAnswer { Restore, KeepForLater, Discard };

// Every modal question the plan window asks goes through here, so tests
// answer them without a person.
class WindowDialogs
{
public:
    virtual ~WindowDialogs() = default;
    // Asks whether to save the changes to a project before closing it.
    virtual SaveAnswer askSaveChanges(QWidget *parent, const QString &projectName) = 0;
    // Says what saving a project leaves out of what its file held, and asks
    // whether to save under a new name instead; Save is offered only when
    // the project could be saved over its file.
    virtual LossAnswer askSaveLosing(QWidget *parent, const QString &projectName, const QStringList &notWritten,
                                     bool canSaveInPlace) = 0;
    // Asks for a plan file to open; "" when cancelled.
    virtual QString askOpenPath(QWidget *parent) = 0;
    // Asks where to save a project, starting from a suggested path; "" when cancelled.
    virtual QString askSavePath(QWidget *parent, const QString &suggestedPath) = 0;
    // Asks for the password that opens a protected plan file; "" when cancelled.
    virtual QString askPassword(QWidget *parent, const QString &fileName) = 0;
    // Offers the projects an earlier run left unsaved (name, original file,
    // time of the copy): restore them, keep them for later, or discard them.
    virtual RecoveryAnswer askRecovery(QWidget *parent, const QList<LeftCopy> &copies) = 0;
    // Asks whether to delete what is asked (question) when that takes
    // subtasks with it; true to delete.
    virtual bool askDeleteSubtasks(QWidget *parent, const QString &question) = 0;
    // Shows a failure.
    virtual void showError(QWidget *parent, const QString &text) = 0;
};

} // namespace planhost
