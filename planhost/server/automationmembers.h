/*
 * Helpers that automation objects call while dispatching a member: a case-blind name match, and
 * throws of vantor::Failure carrying the error code that fits an unknown member, a refused
 * argument, or arguments given to a member that takes none.
 */
#pragma once

#include "automation.h"

// Small helpers shared by the automation objects of planhost.
namespace planhost::members {

using vantor::Failure;
using vantor::automation::NamedArgument;
using vantor::automation::Value;
namespace errors = vantor::errors;

// Member names match without regard to case.
inline bool is(const QString &member, const char *name)
{
    return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

[[noreturn]] inline void unknown(const char *objectName, const QString &member)
{
    throw Failure(errors::UnknownMember, QStringLiteral("%1 has no member named \"%2\"").arg(QLatin1String(objectName), member));
}

[[noreturn]] inline void refuse(const QString &description)
{
    throw Failure(errors::InvalidArgument, description);
}

inline void noArguments(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named)
{
    // Any positional or named argument at all is refused, even an empty one.
    if (!positional.isEmpty() || !named.isEmpty())
        throw Failure(errors::WrongArguments, QStringLiteral("%1 takes no arguments").arg(member));
}

} // namespace planhost::members
