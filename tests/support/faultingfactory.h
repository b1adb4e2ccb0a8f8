#pragma once

#include "automation.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace vantor::test {

// Something that happens just before one call: the occurrence-th call of
// member on the objects of the instance-th instance created (from 1).
struct Fault
{
    int instance = 0;
    QString member;
    int occurrence = 1;
    // Given the process behind the instance (0 when it runs in this one).
    std::function<void(qint64 processId)> strike;
    // After the struck call has returned or failed.
    std::function<void()> afterwards;
};

struct FaultState;

// Stands between a caller and another factory: passes every call on to the
// objects of the other factory, makes the chosen ones fail on the way, and
// logs them. Objects handed out are wrapped alike, so a fault reaches every
// object of an instance. The failures injected are the plan application's
// own: error 429 for creation, 1004 for the rest.
class FaultingFactory : public automation::ObjectFactory
{
public:
    explicit FaultingFactory(automation::ObjectFactory &inner);
    ~FaultingFactory() override;

    automation::ObjectPtr createObject(const QString &className) override;
    // Passed on unwrapped: attaching is never faulted nor logged.
    automation::ObjectPtr getObject(const QString &className) override;

    void setCreationFails(bool fails);
    // Reading this member of a task fails on every task (taskPosition 0)
    // or on the task reached as Tasks.Item(taskPosition).
    void setFieldReadFails(const QString &member, int taskPosition = 0);
    // Assigning this member of a task fails on every task.
    void setFieldWriteFails(const QString &member);
    // Sets the one fault that strikes before a chosen call.
    void setFault(const Fault &fault);
    bool faultStruck() const;

    // Every creation and every member used through the objects handed out
    // (default values aside): "CreateObject(class)", "Object.member" for a
    // read, "Object.member=value" for an assignment and
    // "Object.member(arguments)" for a call. Objects are named by the member
    // that handed them out, an item of a collection by the collection's name
    // without its "s" and its position: "Application.FileClose(Integer 0)",
    // "Task(2).Finish".
    const QStringList &callLog() const;

private:
    automation::ObjectFactory &m_inner;
    std::shared_ptr<FaultState> m_state;
};

} // namespace vantor::test
