#pragma once

#include <QString>

namespace planhost {

// Where planhost may save. It writes Project XML only, so it never writes
// over a plan file of another format (whatever that file's name), nor under
// a name that another plan format's programs take for theirs.
class SaveTarget
{
public:
    // True when Project XML may be saved under path; otherwise false with the
    // reason, worded for the user.
    static bool isAllowed(const QString &path, QString *reason = nullptr);
    // Throws vantor::Failure with the reason when Project XML may not be
    // saved under path.
    static void check(const QString &path);
};

} // namespace planhost
