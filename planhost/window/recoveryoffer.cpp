/*
 * Runs the start-up recovery offer. It checks that the keeper can work, takes the copies an
 * earlier run left, and reports those that could not be taken. It then applies the user's single
 * answer, restore, keep for later or discard, to every copy taken.
 */
#include "recoveryoffer.h"

#include <cstdio>

namespace planhost {

namespace {

// However many copies could not be taken, the user hears of them once.
void report(WindowDialogs &dialogs, QWidget *parent, const QStringList &problems)
{
    if (problems.isEmpty())
        return;
    // Each problem also goes to stderr, while the dialog shows them in one message.
    for (const QString &problem : problems)
        std::fprintf(stderr, "planhost: %s\n", qPrintable(problem));
    if (problems.size() == 1) {
        dialogs.showError(parent, problems.front());
        return;
    }
    dialogs.showError(parent, QStringLiteral("%1 recovery copies cannot be restored:\n\n").arg(problems.size())
                                  + problems.join(QStringLiteral("\n\n")));
}

} // namespace

void offerRecoveredProjects(RecoveryKeeper &keeper, WindowDialogs &dialogs, QWidget *parent)
{
    if (!keeper.isKeeping()) {
        dialogs.showError(parent, keeper.problem());
        return;
    }
    QStringList problems;
    // Problems are reported before the question, so failed copies are never part of the answer.
    const QList<LeftCopy> copies = keeper.takeLeftCopies(&problems);
    report(dialogs, parent, problems);
    if (copies.isEmpty())
        return;
    switch (dialogs.askRecovery(parent, copies)) {
    case RecoveryAnswer::Restore: keeper.restore(copies); break;
    case RecoveryAnswer::KeepForLater: keeper.keepForLater(copies); break;
    case RecoveryAnswer::Discard: keeper.discard(copies); break;
    }
}

} // namespace planhost
