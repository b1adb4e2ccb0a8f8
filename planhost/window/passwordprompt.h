#pragma once

#include <QString>

class QWidget;

namespace planhost {

class PlanSession;
class WindowDialogs;

// Opens a plan file in the session as the window does: a file protected by
// a password for reading makes it ask for the password, again after a
// wrong one, until the file opens or the question is cancelled. Returns
// false when cancelled; other failures throw.
bool openAskingPassword(PlanSession &session, WindowDialogs &dialogs, QWidget *parent, const QString &path);

} // namespace planhost
