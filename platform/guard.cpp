/*
 * Runs guarded steps and turns any exception a step throws into a Failure. The failure goes to the
 * first of three places that takes it: silent capture, then the interceptor, then the reporter.
 * step records the label before running the body, so handle reports the step that failed, and test
 * is built on step.
 */
#include "guard.h"

#include <new>
#include <stdexcept>

namespace vantor {

Guard::Guard(QString procedureTag, FailureReporter &reporter)
    : m_tag(std::move(procedureTag)), m_reporter(reporter)
{
}

bool Guard::step(int lineLabel, const std::function<void()> &body)
{
    m_currentLine = lineLabel;
    try {
        body();
        return true;
    } catch (...) {
        handle(toFailure(std::current_exception()));
        return false;
    }
}

bool Guard::test(int lineLabel, const std::function<bool()> &condition)
{
    bool result = true;
    // A condition that throws leaves result at its starting true.
    step(lineLabel, [&] { result = condition(); });
    return result;
}

void Guard::setInterceptor(std::function<bool(const Failure &)> interceptor)
{
    m_interceptor = std::move(interceptor);
}

void Guard::handle(const Failure &failure)
{
    // In silent mode the interceptor and the reporter are never consulted.
    if (m_silent) {
        m_lastSilentFailure = failure;
        return;
    }
    if (m_interceptor && m_interceptor(failure)) {
        // Nothing in Guard clears this flag once it is set.
        m_leaving = true;
        return;
    }
    m_reporter.reportFailure(m_tag, m_currentLine, failure);
}

Failure toFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure;
    } catch (const std::bad_alloc &) {
        return Failure(errors::OutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::out_of_range &) {
        return Failure(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    } catch (const std::exception &e) {
        return Failure(errors::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Failure(errors::InvalidProcedureCall, QStringLiteral("Unknown failure"));
    }
}

} // namespace vantor
