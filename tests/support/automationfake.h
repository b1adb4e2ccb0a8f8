#pragma once

#include "automation.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace vantor::automation {

// One task slot of a fake plan, with the ten fields the join reads. A blank
// slot has no task: reading its name fails.
struct FakeTask
{
    bool blank = false;
    QString name;
    qint64 duration = 480; // minutes
    QDateTime start;
    QDateTime finish;
    QString predecessors;
    QString resourceNames;
    qint64 outlineLevel = 1;
    qint64 constraintType = 0;
    qint64 percentComplete = 0;
    bool estimated = false;

    static FakeTask blankRow();
};

// One open project of a fake instance.
struct FakeProject
{
    int id = 0;   // stable while the project is open
    QString path; // "" for a project added through Projects.add
    bool readOnly = false;
    QList<FakeTask> tasks;
};

// What one fake instance went through, for tests to inspect.
struct FakeInstance
{
    bool attached = false; // reached through getObject
    bool visible = false;
    bool quit = false;
    int activeProject = -1; // index into projects, -1 when none
    QList<FakeProject> projects;
    QList<FakeProject> closedProjects;
};

// An in-process stand-in for the plan application, with the same members as
// planhost's automation objects over an in-memory plan: FileOpen from a table
// of registered files, ActiveProject, FileClose, quit, Projects.add,
// Tasks.count/Item/add, the ten task fields, Visible and the default value
// "Microsoft Project". Hooks make chosen calls fail, for tests of code that
// drives the application.
class AutomationFake : public ObjectFactory
{
public:
    AutomationFake();
    ~AutomationFake() override;

    ObjectPtr createObject(const QString &className) override;
    ObjectPtr getObject(const QString &className) override;

    // Makes a plan file available to FileOpen under its path.
    void addFile(const QString &path, const QList<FakeTask> &tasks);

    // Failure hooks.
    void setCreationFails(bool fails) { m_creationFails = fails; }
    void setFileOpenFails(const QString &path) { m_failingOpens.insert(path); }
    // Reading this member fails on every task (taskPosition 0) or on the
    // task at that position (from 1) of the active project.
    void setFieldReadFails(const QString &member, int taskPosition = 0);
    // Assigning this member fails on every task.
    void setFieldWriteFails(const QString &member) { m_failingWrites.insert(member.toLower()); }
    // A running instance for getObject, with the default value it answers;
    // without one, getObject fails.
    void setRunningInstance(bool running, const Value &defaultValue = QStringLiteral("Microsoft Project"));

    // Every instance handed out by createObject (and getObject), in order.
    const QList<std::shared_ptr<FakeInstance>> &instances() const { return m_instances; }
    // Every call made, as "Object.member(args)" lines, for tests.
    const QStringList &callLog() const { return m_callLog; }
    // How many application objects are still referenced by callers.
    int liveApplications() const;

private:
    friend class FakeApplication;
    friend class FakeTasks;
    friend class FakeTaskObject;
    friend class FakeProjects;
    friend class FakeProjectObject;

    void log(const QString &line) { m_callLog.append(line); }
    bool readFails(const QString &member, int taskPosition) const;

    bool m_creationFails = false;
    bool m_running = false;
    Value m_runningDefault;
    QHash<QString, QList<FakeTask>> m_files;
    QSet<QString> m_failingOpens;
    QSet<QString> m_failingWrites;
    QHash<QString, QSet<int>> m_failingReads;
    QList<std::shared_ptr<FakeInstance>> m_instances;
    QList<std::weak_ptr<Object>> m_applications;
    QStringList m_callLog;
};

} // namespace vantor::automation
