/*
 * Keeps trying to open a file, and asks for a password whenever the session reports that one is
 * needed or was wrong.
 */
#include "passwordprompt.h"

#include "planpassworderror.h"
#include "plansession.h"
#include "windowdialogs.h"

#include <QFileInfo>

namespace planhost {

bool openAskingPassword(PlanSession &session, WindowDialogs &dialogs, QWidget *parent, const QString &path)
{
    QString password;
    while (true) {
        try {
            // The first try uses an empty password, so a file without one opens with no question.
            session.openFile(path, false, password);
            return true;
        } catch (const PlanPasswordError &error) {
            // Only a wrong password gets a message; any other password problem goes straight to
            // the question.
            if (error.problem() == PlanPasswordError::Problem::Wrong)
                dialogs.showError(parent, error.description());
            password = dialogs.askPassword(parent, QFileInfo(path).fileName());
            if (password.isEmpty())
                return false;
        }
    }
}

} // namespace planhost
