/*
 * Each ask method records its arguments in its own list, except askOpenPath, which records
 * nothing, and returns the next queued answer of its kind. The parent widget is ignored
 * throughout. A test fills the answer queues before acting and reads the record lists afterwards.
 * showError answers nothing and only collects the text.
 */
#pragma once

#include "windowdialogs.h"

#include <QQueue>
#include <QStringList>

namespace planhost {

// The window's questions answered from a script, for tests. Every question
// is recorded; one without a queued answer is cancelled (recovered projects
// are kept for later).
class ScriptedWindowDialogs : public WindowDialogs
{
public:
    SaveAnswer askSaveChanges(QWidget *, const QString &projectName) override
    {
        saveQuestions.append(projectName);
        return saveAnswers.isEmpty() ? SaveAnswer::Cancel : saveAnswers.dequeue();
    }
    LossAnswer askSaveLosing(QWidget *, const QString &projectName, const QStringList &notWritten,
                             bool canSaveInPlace) override
    {
        // The project name, the list of what was not written and the in-place flag are kept
        // together as one LossQuestion, so a test can check all three for each ask.
        lossQuestions.append({projectName, notWritten, canSaveInPlace});
        return lossAnswers.isEmpty() ? LossAnswer::Cancel : lossAnswers.dequeue();
    }
    // Unlike the other questions this one is not recorded; an empty queue gives "", which stands
    // for a cancelled open.
    QString askOpenPath(QWidget *) override { return openPaths.isEmpty() ? QString() : openPaths.dequeue(); }
    QString askSavePath(QWidget *, const QString &suggestedPath) override
    {
        suggestedSavePaths.append(suggestedPath);
        return savePaths.isEmpty() ? QString() : savePaths.dequeue();
    }
    QString askPassword(QWidget *, const QString &fileName) override
    {
        passwordQuestions.append(fileName);
        return passwords.isEmpty() ? QString() : passwords.dequeue();
    }
    RecoveryAnswer askRecovery(QWidget *, const QList<LeftCopy> &copies) override
    {
        recoveryOffers.append(copies);
        return recoveryAnswers.isEmpty() ? RecoveryAnswer::KeepForLater : recoveryAnswers.dequeue();
    }
    bool askDeleteSubtasks(QWidget *, const QString &question) override
    {
        deleteQuestions.append(question);
        // The && short-circuits, so an empty queue answers false and declines the deletion without
        // dequeuing anything.
        return !deleteAnswers.isEmpty() && deleteAnswers.dequeue();
    }
    // Errors need no answer, so there is no queue for them; the texts pile up in the order shown.
    void showError(QWidget *, const QString &text) override { errors.append(text); }

    // One recorded askSaveLosing call; canSaveInPlace defaults to false only for a
    // default-constructed entry, since every recorded entry copies the argument.
    struct LossQuestion
    {
        QString projectName;
        QStringList notWritten;
        bool canSaveInPlace = false;
    };
    QQueue<SaveAnswer> saveAnswers;
    QQueue<LossAnswer> lossAnswers;
    QList<LossQuestion> lossQuestions;
    QQueue<QString> openPaths;
    QQueue<QString> savePaths;
    QQueue<QString> passwords;
    QStringList passwordQuestions;
    QQueue<RecoveryAnswer> recoveryAnswers;
    QList<QList<LeftCopy>> recoveryOffers;
    QQueue<bool> deleteAnswers;
    QStringList deleteQuestions;
    QStringList saveQuestions;
    QStringList suggestedSavePaths;
    QStringList errors;
};

} // namespace planhost
