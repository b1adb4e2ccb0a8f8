/*
 * Declares the WindowDialogs implementation that puts each of the window's questions through Qt's
 * message boxes and file dialogs. The questions cover saving changes, open and save paths,
 * passwords, recovery copies and deleting subtasks. Code such as offerRecoveredProjects works only
 * through the WindowDialogs interface, so it does not depend on which dialogs answer.
 */
#pragma once

#include "windowdialogs.h"

namespace planhost {

// The window's questions as Qt's message boxes and file dialogs.
class QtWindowDialogs : public WindowDialogs
{
public:
    SaveAnswer askSaveChanges(QWidget *parent, const QString &projectName) override;
    LossAnswer askSaveLosing(QWidget *parent, const QString &projectName, const QStringList &notWritten,
                             bool canSaveInPlace) override;
    QString askOpenPath(QWidget *parent) override;
    QString askSavePath(QWidget *parent, const QString &suggestedPath) override;
    QString askPassword(QWidget *parent, const QString &fileName) override;
    RecoveryAnswer askRecovery(QWidget *parent, const QList<LeftCopy> &copies) override;
    bool askDeleteSubtasks(QWidget *parent, const QString &question) override;
    void showError(QWidget *parent, const QString &text) override;
};

} // namespace planhost
