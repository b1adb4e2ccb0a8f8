#pragma once

#include "failure.h"

#include <QString>

namespace planhost {

// A plan file that could not be read: names the file, the place (line, byte
// offset or record) and the reason, and says which kind of failure it is.
class PlanFileError : public vantor::Failure
{
public:
    enum class Kind {
        CannotOpen,  // missing, unreadable, a folder
        NotAPlanFile, // readable, but no plan format we know
        Damaged,     // a plan format, but broken
    };

    // The error number reported for every read failure.
    static constexpr int ErrorNumber = vantor::errors::MethodFailed;

    PlanFileError(Kind kind, const QString &fileName, const QString &reason,
                  const QString &place = {}, int number = ErrorNumber);

    Kind kind() const { return m_kind; }
    const QString &fileName() const { return m_fileName; }
    const QString &place() const { return m_place; }
    const QString &reason() const { return m_reason; }

private:
    Kind m_kind;
    QString m_fileName;
    QString m_place;
    QString m_reason;
};

} // namespace planhost
