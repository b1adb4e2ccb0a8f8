#pragma once

#include "automation.h"

#include <QString>
#include <memory>

namespace vantor::automation {

class AutomationLink;

// The real factory: the plan application's class is served by the planhost
// program. createObject starts a new, hidden planhost process linked to this
// one by a private socket pair; getObject connects to the per-user endpoint
// of the visible instance. Each instance is its own process; releasing the
// last reference to its objects drops the link, and a hidden instance then
// quits by itself.
//
// A call that gets no answer within the timeout fails with error 462 and the
// hidden instance it went to is ended, so a hung instance never freezes the
// caller. While waiting, window repaints go on (user input is held back).
class AutomationClient : public ObjectFactory
{
public:
    // Finds planhost beside the running program, then on PATH.
    AutomationClient();
    // Uses the given planhost program (tests).
    explicit AutomationClient(QString planhostPath);

    ObjectPtr createObject(const QString &className) override;
    // Starts one instance ahead of need, so that the next createObject only
    // has to wait for its greeting (used at start-up, where the installed
    // check would otherwise wait for a whole program start). Does nothing
    // when planhost cannot be started: createObject then says why. May run
    // on another thread while nothing else uses this factory.
    void prestart();
    ObjectPtr getObject(const QString &className) override;

    // The call timeout: 30 s unless VANTOR_AUTOMATION_TIMEOUT_MS says otherwise.
    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeoutMs() const { return m_timeoutMs; }

    // The planhost program this factory starts ("" when none was found).
    QString planhostPath() const { return m_planhostPath; }

    // Process id of the instance behind an object from this factory (0 when
    // unknown, as for objects of other factories).
    static qint64 processId(const ObjectPtr &object);

    // Finds planhost beside the running program, then on PATH ("" if none).
    static QString locatePlanhost();

private:
    std::shared_ptr<AutomationLink> startInstance(const QString &className);

    QString m_planhostPath;
    std::shared_ptr<AutomationLink> m_prestarted;
    int m_timeoutMs;
};

// Waits up to waitMs for a process started by this program (or any other)
// to end, collecting it when it is our child. True when it has ended.
bool waitForProcessEnd(qint64 processId, int waitMs);

} // namespace vantor::automation
