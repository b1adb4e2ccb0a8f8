#pragma once

#include "failure.h"

#include <QString>
#include <functional>
#include <optional>

namespace vantor {

// Receives each failure that a guarded procedure traps, with the procedure's
// tag and the label of the step that failed.
class FailureReporter
{
public:
    virtual ~FailureReporter() = default;
    virtual void reportFailure(const QString &procedureTag, int lineLabel, const Failure &failure) = 0;
};

// Runs the labelled steps of one guarded procedure: a failing step is
// reported with the procedure's tag and the step's label, and the procedure
// goes on with its next step. Failures inside helpers that a step calls end
// that helper and surface at the step's label.
class Guard
{
public:
    Guard(QString procedureTag, FailureReporter &reporter);

    // Runs one step; true when it completed, false when it failed (and was
    // reported, or taken by an interceptor).
    bool step(int lineLabel, const std::function<void()> &body);

    // Evaluates the test of a conditional block. A test that fails is
    // reported and counts as true, so the step it guards runs.
    bool test(int lineLabel, const std::function<bool()> &condition);

    // Lets the procedure look at a failure's number first: when the
    // interceptor returns true, no report is shown and leaving() becomes
    // true, so the procedure can end.
    void setInterceptor(std::function<bool(const Failure &)> interceptor);
    bool leaving() const { return m_leaving; }

    // Silent mode: failures are swallowed without a report; the last one is
    // kept for the procedure to inspect.
    void setSilent(bool silent) { m_silent = silent; }
    bool silent() const { return m_silent; }
    const std::optional<Failure> &lastSilentFailure() const { return m_lastSilentFailure; }
    void clearSilentFailure() { m_lastSilentFailure.reset(); }

    const QString &tag() const { return m_tag; }
    int currentLine() const { return m_currentLine; }

private:
    void handle(const Failure &failure);

    QString m_tag;
    FailureReporter &m_reporter;
    std::function<bool(const Failure &)> m_interceptor;
    int m_currentLine = 0;
    bool m_leaving = false;
    bool m_silent = false;
    std::optional<Failure> m_lastSilentFailure;
};

// Turns any exception escaping a body into a Failure, so that standard
// library errors report like our own.
Failure toFailure(std::exception_ptr error);

} // namespace vantor
