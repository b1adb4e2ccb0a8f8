#pragma once

#include "windowdialogs.h"

#include <cstdio>

namespace planhost {

// Answers nothing, for benchmarks of windows: they never close with unsaved
// work, open or save through a dialog, or find copies to recover; a delete
// goes ahead. An error
// shown is printed, since it means the run did not measure what it says.
class SilentWindowDialogs : public WindowDialogs
{
public:
    QString askOpenPath(QWidget *) override { return {}; }
    QString askSavePath(QWidget *, const QString &) override { return {}; }
    SaveAnswer askSaveChanges(QWidget *, const QString &) override { return SaveAnswer::Discard; }
    LossAnswer askSaveLosing(QWidget *, const QString &, const QStringList &, bool) override { return LossAnswer::Cancel; }
    QString askPassword(QWidget *, const QString &) override { return {}; }
    RecoveryAnswer askRecovery(QWidget *, const QList<LeftCopy> &) override { return RecoveryAnswer::KeepForLater; }
    bool askDeleteSubtasks(QWidget *, const QString &) override { return true; }
    void showError(QWidget *, const QString &text) override { std::fprintf(stderr, "error shown: %s\n", qPrintable(text)); }
};

} // namespace planhost
