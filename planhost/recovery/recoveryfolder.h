#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace planhost {

// The per-user folder of recovery copies, $XDG_STATE_HOME/planhost/recovery
// (XDG_STATE_HOME defaults to ~/.local/state). It is made owner-only; when
// it or the planhost folder above it is not a folder of this user (another
// owner, a link), it is never used.
class RecoveryFolder
{
public:
    // The folder for this user; ownerUid is the user it must belong to.
    explicit RecoveryFolder(const QString &path = defaultPath(), uid_t ownerUid = currentUser());

    static QString defaultPath();
    static uid_t currentUser();

    const QString &path() const { return m_path; }

    // Makes the folder (owner-only) or checks the one there. False with the
    // reason, worded for the user, when it cannot be used.
    bool prepare(QString *problem) const;

    // The copies in the folder, oldest name first (copies kept aside as
    // damaged are not among them).
    QStringList copies() const;
    // A new copy's file name, used by no copy yet.
    QString newCopyPath() const;
    // Moves a copy that cannot be read out of the way, beside the others, so
    // it is neither offered again nor lost; returns where it went ("" when it
    // could not be moved).
    static QString setAside(const QString &copy);
    // The lock file that says which instance holds a copy.
    static QString lockPathOf(const QString &copy);

private:
    QString m_path;
    uid_t m_ownerUid;
};

} // namespace planhost
