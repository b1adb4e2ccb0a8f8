/*
 * Builds the message for a plan-file read failure from its kind, file name, reason and place, and
 * passes it to vantor::Failure with the error number. The separate parts stay readable through the
 * accessors.
 */
#include "planfileerror.h"

namespace planhost {

namespace {

QString describe(PlanFileError::Kind kind, const QString &fileName, const QString &reason,
                 const QString &place)
{
    // The place is added as " at <place>" only for files that opened. A CannotOpen message leaves
    // it out, and a kind outside the switch gives the bare reason.
    const QString where = place.isEmpty() ? QString() : QStringLiteral(" at %1").arg(place);
    switch (kind) {
    case PlanFileError::Kind::CannotOpen:
        return QStringLiteral("Cannot open the file \"%1\": %2.").arg(fileName, reason);
    case PlanFileError::Kind::NotAPlanFile:
        return QStringLiteral("\"%1\" is not a plan file%2: %3.").arg(fileName, where, reason);
    case PlanFileError::Kind::Damaged:
        return QStringLiteral("The plan file \"%1\" is damaged%2: %3.").arg(fileName, where, reason);
    }
    return reason;
}

} // namespace

PlanFileError::PlanFileError(Kind kind, const QString &fileName, const QString &reason,
                             const QString &place, int number)
    : vantor::Failure(number, describe(kind, fileName, reason, place)),
      m_kind(kind),
      m_fileName(fileName),
      m_place(place),
      m_reason(reason)
{
}

} // namespace planhost
