#include "recoveryoffer.h"

#include <cstdio>

namespace planhost {

namespace {

void report(WindowDialogs &dialogs, QWidget *parent, const QStringList &problems)
{
    for (const QString &problem : problems) {
        std::fprintf(stderr, "planhost: %s\n", qPrintable(problem));
        dialogs.showError(parent, problem);
    }
}

} // namespace

void offerRecoveredProjects(RecoveryKeeper &keeper, WindowDialogs &dialogs, QWidget *parent)
{
    if (!keeper.isKeeping()) {
        dialogs.showError(parent, keeper.problem());
        return;
    }
    QStringList problems;
    const QList<LeftCopy> copies = keeper.takeLeftCopies(&problems);
    report(dialogs, parent, problems);
    if (copies.isEmpty())
        return;
    problems.clear();
    switch (dialogs.askRecovery(parent, copies)) {
    case RecoveryAnswer::Restore: keeper.restore(copies, &problems); break;
    case RecoveryAnswer::KeepForLater: keeper.keepForLater(copies); break;
    case RecoveryAnswer::Discard: keeper.discard(copies); break;
    }
    report(dialogs, parent, problems);
}

} // namespace planhost
