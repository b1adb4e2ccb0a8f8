#pragma once

#include "planfileerror.h"

namespace planhost {

// A plan protected by a password for reading, opened without its password
// or with a wrong one. The window asks for the password and tries again;
// automation and the command line report it.
class PlanPasswordError : public PlanFileError
{
public:
    enum class Problem {
        NotGiven, // no password was given
        Wrong,    // the password given is not the file's
    };

    PlanPasswordError(const QString &fileName, Problem problem)
        : PlanFileError(Kind::CannotOpen, fileName,
                        problem == Problem::NotGiven
                            ? QStringLiteral("it is protected by a password for reading, and no password was given")
                            : QStringLiteral("the password given is not the file's password"),
                        {}, vantor::errors::ReadPasswordNeeded),
          m_problem(problem)
    {
    }

    Problem problem() const { return m_problem; }

private:
    Problem m_problem;
};

} // namespace planhost
