/*
 * Keeps a plan application's automation server in memory for tests. createObject and getObject
 * hand out application objects over a shared FakeInstance, and calls lead from there to Projects,
 * Project, Tasks and Task objects. Those collection and item objects keep only the instance
 * pointer, a project id and a task position, and look the data up again on every access. So they
 * see each other's changes, and they fail once their project is closed. The application object
 * refuses every member after quit. Member names match without regard to case, positions count from
 * 1, and many calls are written to the fake's log before they act.
 */
#include "automationfake.h"

#include <QRegularExpression>

namespace vantor::automation {

namespace {

// Being [[noreturn]] lets each call method end with this instead of a return value when no member
// matched.
[[noreturn]] void unknownMember(const QString &objectName, const QString &member)
{
    throw Failure(errors::UnknownMember,
                  QStringLiteral("%1 has no member named \"%2\"").arg(objectName, member));
}

[[noreturn]] void refuse(const QString &description)
{
    throw Failure(errors::InvalidArgument, description);
}

// Member names match regardless of case, so "Name", "name" and "NAME" reach the same branch, and
// the mixed spellings used below make no difference.
bool is(const QString &member, const char *name)
{
    return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Builds the argument text for the log: objects appear as "Object", named arguments as
// name:=value, all joined by commas. For example, positional "a" and named Name "b" give
// "a,Name:=b".
QString describeArguments(const QList<Value> &positional, const QList<NamedArgument> &named)
{
    QStringList parts;
    for (const Value &value : positional)
        parts.append(value.isObject() ? QStringLiteral("Object") : value.toString());
    for (const NamedArgument &argument : named)
        parts.append(argument.name + QStringLiteral(":=") + argument.value.toString());
    return parts.join(QLatin1Char(','));
}

} // namespace

// A blank slot answers ID, but every other read and every write through FakeTaskObject fails.
FakeTask FakeTask::blankRow()
{
    FakeTask task;
    task.blank = true;
    return task;
}

// A task slot of one project of a fake instance.
class FakeTaskObject : public Object
{
public:
    // Holds a project id and a 1-based position rather than the task itself. Each access finds the
    // slot again, so the object fails once the project is closed or the slot is past the end.
    FakeTaskObject(AutomationFake &fake, std::shared_ptr<FakeInstance> instance, int projectId, int position)
        : m_fake(fake), m_instance(std::move(instance)), m_projectId(projectId), m_position(position)
    {
    }

    // Property reads go through call with no arguments, so the argument check and the log apply to
    // them too.
    Value get(const QString &member) override { return call(member); }

    Value call(const QString &member, const QList<Value> &positional = {}, const QList<NamedArgument> &named = {}) override
    {
        if (!positional.isEmpty() || !named.isEmpty())
            throw Failure(errors::WrongArguments, QStringLiteral("Task.%1 takes no arguments").arg(member));
        // The read is logged before the injected failure is checked, so a read that fails still
        // shows in the log.
        m_fake.log(QStringLiteral("Task(%1).%2").arg(m_position).arg(member));
        if (m_fake.readFails(member, m_position))
            throw Failure(errors::MethodFailed, QStringLiteral("Reading %1 failed (injected)").arg(member));
        const FakeTask &task = slot();
        // ID is answered before the blank check, so even a blank slot reports its position.
        if (is(member, "ID"))
            return qint64(m_position);
        if (task.blank)
            throw Failure(errors::MethodFailed, QStringLiteral("Task slot %1 is blank").arg(m_position));
        if (is(member, "name")) return task.name;
        if (is(member, "duration")) return task.duration;
        // An invalid date is returned as an empty Value rather than as an invalid date.
        if (is(member, "start")) return task.start.isValid() ? Value(task.start) : Value();
        if (is(member, "finish")) return task.finish.isValid() ? Value(task.finish) : Value();
        if (is(member, "predecessors")) return task.predecessors;
        if (is(member, "resourcenames")) return task.resourceNames;
        if (is(member, "outlinelevel")) return task.outlineLevel;
        if (is(member, "constrainttype")) return task.constraintType;
        if (is(member, "percentcomplete")) return task.percentComplete;
        if (is(member, "estimated")) return task.estimated;
        unknownMember(QStringLiteral("Task"), member);
    }

    void set(const QString &member, const Value &value) override
    {
        // The injected failure is checked before the slot lookup and the blank check, so it fires
        // even on a blank slot or a closed project. Names are matched in lower case.
        m_fake.log(QStringLiteral("Task(%1).%2=%3").arg(m_position).arg(member, value.isObject() ? QStringLiteral("Object") : value.toString()));
        if (m_fake.m_failingWrites.contains(member.toLower()))
            throw Failure(errors::MethodFailed, QStringLiteral("Assigning %1 failed (injected)").arg(member));
        FakeTask &task = slot();
        if (task.blank)
            throw Failure(errors::MethodFailed, QStringLiteral("Task slot %1 is blank").arg(m_position));
        if (is(member, "name")) {
            task.name = value.toString();
        } else if (is(member, "duration")) {
            // A duration is whole minutes, and zero is accepted.
            const qint64 minutes = value.toInt();
            if (minutes < 0)
                refuse(QStringLiteral("A duration cannot be negative"));
            task.duration = minutes;
        } else if (is(member, "start")) {
            task.start = value.toDateTime();
        } else if (is(member, "finish")) {
            task.finish = value.toDateTime();
        } else if (is(member, "predecessors")) {
            setPredecessors(task, value.toString());
        } else if (is(member, "resourcenames")) {
            task.resourceNames = value.toString();
        } else if (is(member, "outlinelevel")) {
            const qint64 level = value.toInt();
            // A task may sit at most one level below the task above it. With the row above at
            // level 2, levels 1 to 3 are allowed; the first task can only be at level 1. The row
            // above is read even when it is blank.
            const qint64 above = m_position > 1 ? project().tasks.at(m_position - 2).outlineLevel : 0;
            if (level < 1 || level > above + 1)
                refuse(QStringLiteral("Outline level %1 is not possible here").arg(level));
            task.outlineLevel = level;
        } else if (is(member, "constrainttype")) {
            const qint64 type = value.toInt();
            // Both ends are allowed, so 0 and 7 pass and 8 is refused.
            if (type < 0 || type > 7)
                refuse(QStringLiteral("Constraint type %1 is not between 0 and 7").arg(type));
            task.constraintType = type;
        } else if (is(member, "percentcomplete")) {
            const qint64 percent = value.toInt();
            if (percent < 0 || percent > 100)
                refuse(QStringLiteral("Percent complete %1 is not between 0 and 100").arg(percent));
            task.percentComplete = percent;
        } else if (is(member, "estimated")) {
            task.estimated = value.toBool();
        } else {
            unknownMember(QStringLiteral("Task"), member);
        }
    }

    // The default value is the name, so for a blank slot it fails the same way a name read does.
    Value defaultValue() override { return get(QStringLiteral("name")); }

private:
    // The project is found by id on each call; FileClose removes it from projects, which makes
    // this throw.
    FakeProject &project()
    {
        for (FakeProject &project : m_instance->projects)
            if (project.id == m_projectId)
                return project;
        throw Failure(errors::MethodFailed, QStringLiteral("The project of this task is closed"));
    }

    // Maps the 1-based position to list index m_position - 1 after checking the range against the
    // current task count.
    FakeTask &slot()
    {
        FakeProject &owner = project();
        if (m_position < 1 || m_position > owner.tasks.size())
            throw Failure(errors::MethodFailed, QStringLiteral("Task %1 does not exist").arg(m_position));
        return owner.tasks[m_position - 1];
    }

    // Each entry starts with the ID of a non-blank task other than this one.
    void setPredecessors(FakeTask &task, const QString &text)
    {
        // The ID is the leading digits after optional spaces, so "3FS+2d" gives 3. An entry with
        // no leading digits gives 0 and is refused.
        static const QRegularExpression entry(QStringLiteral("^\\s*(\\d+)"));
        const FakeProject &owner = project();
        // Empty parts, such as those from ",," or a trailing comma, are skipped. Every entry is
        // checked before anything is stored, so a refused text leaves the old predecessors
        // unchanged. The text is stored exactly as given.
        for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = entry.match(part);
            const int id = match.hasMatch() ? match.captured(1).toInt() : 0;
            if (id < 1 || id > owner.tasks.size() || owner.tasks.at(id - 1).blank)
                refuse(QStringLiteral("\"%1\" names no task of the project").arg(part.trimmed()));
            if (id == m_position)
                refuse(QStringLiteral("A task cannot be its own predecessor"));
        }
        task.predecessors = text;
    }

    AutomationFake &m_fake;
    std::shared_ptr<FakeInstance> m_instance;
    int m_projectId;
    int m_position;
};

// The task collection of one project.
class FakeTasks : public Object
{
public:
    // Like a task object, it keeps only the project id and finds the project again on each call.
    FakeTasks(AutomationFake &fake, std::shared_ptr<FakeInstance> instance, int projectId)
        : m_fake(fake), m_instance(std::move(instance)), m_projectId(projectId)
    {
    }

    Value get(const QString &member) override { return call(member); }
    void set(const QString &member, const Value &) override { unknownMember(QStringLiteral("Tasks"), member); }
    Value defaultValue() override { return get(QStringLiteral("count")); }

    Value call(const QString &member, const QList<Value> &positional = {}, const QList<NamedArgument> &named = {}) override
    {
        // The call is logged before the project lookup, so a call on a closed project is still
        // logged.
        m_fake.log(QStringLiteral("Tasks.%1(%2)").arg(member, describeArguments(positional, named)));
        FakeProject &owner = project();
        if (is(member, "count"))
            return qint64(owner.tasks.size());
        if (is(member, "item")) {
            if (positional.size() != 1)
                throw Failure(errors::WrongArguments, QStringLiteral("Tasks.Item takes one position"));
            const qint64 position = positional.first().toInt();
            if (position < 1 || position > owner.tasks.size())
                throw Failure(errors::InvalidArgument, QStringLiteral("There is no task %1").arg(position));
            return ObjectPtr(std::make_shared<FakeTaskObject>(m_fake, m_instance, m_projectId, int(position)));
        }
        // Add appends at the end, named by the first positional argument or left unnamed. It takes
        // the outline level of the last non-blank task, so it sits at the same depth; with no such
        // task, FakeTask's own default level stays.
        if (is(member, "add")) {
            FakeTask task;
            task.name = positional.isEmpty() ? QString() : positional.first().toString();
            for (auto it = owner.tasks.crbegin(); it != owner.tasks.crend(); ++it)
                if (!it->blank) {
                    task.outlineLevel = it->outlineLevel;
                    break;
                }
            owner.tasks.append(task);
            // The new task's position is the new count, so adding to three tasks returns position
            // 4.
            return ObjectPtr(std::make_shared<FakeTaskObject>(m_fake, m_instance, m_projectId, int(owner.tasks.size())));
        }
        unknownMember(QStringLiteral("Tasks"), member);
    }

private:
    FakeProject &project()
    {
        for (FakeProject &project : m_instance->projects)
            if (project.id == m_projectId)
                return project;
        throw Failure(errors::MethodFailed, QStringLiteral("The project is closed"));
    }

    AutomationFake &m_fake;
    std::shared_ptr<FakeInstance> m_instance;
    int m_projectId;
};

// One open project.
class FakeProjectObject : public Object
{
public:
    FakeProjectObject(AutomationFake &fake, std::shared_ptr<FakeInstance> instance, int projectId)
        : m_fake(fake), m_instance(std::move(instance)), m_projectId(projectId)
    {
    }

    Value get(const QString &member) override { return call(member); }
    void set(const QString &member, const Value &) override { unknownMember(QStringLiteral("Project"), member); }
    Value defaultValue() override { return get(QStringLiteral("Name")); }

    Value call(const QString &member, const QList<Value> &positional = {}, const QList<NamedArgument> &named = {}) override
    {
        if (!positional.isEmpty() || !named.isEmpty())
            throw Failure(errors::WrongArguments, QStringLiteral("Project.%1 takes no arguments").arg(member));
        // Project ids are unique, because both Projects.add and fileOpen take them from
        // s_nextProjectId, so at most one project matches.
        const FakeProject *found = nullptr;
        for (const FakeProject &project : m_instance->projects)
            if (project.id == m_projectId)
                found = &project;
        if (!found)
            throw Failure(errors::MethodFailed, QStringLiteral("The project is closed"));
        if (is(member, "Tasks"))
            return ObjectPtr(std::make_shared<FakeTasks>(m_fake, m_instance, m_projectId));
        // An unsaved project is named "Project" plus its id, so id 3 gives "Project3". Otherwise
        // the name is the part of the path after the last slash, so "/plans/a.mpp" gives "a.mpp".
        if (is(member, "Name"))
            return found->path.isEmpty() ? QStringLiteral("Project%1").arg(m_projectId) : found->path.section(QLatin1Char('/'), -1);
        if (is(member, "FullName"))
            return found->path;
        unknownMember(QStringLiteral("Project"), member);
    }

private:
    AutomationFake &m_fake;
    std::shared_ptr<FakeInstance> m_instance;
    int m_projectId;
};

// The collection of open projects.
class FakeProjects : public Object
{
public:
    FakeProjects(AutomationFake &fake, std::shared_ptr<FakeInstance> instance)
        : m_fake(fake), m_instance(std::move(instance))
    {
    }

    Value get(const QString &member) override { return call(member); }
    void set(const QString &member, const Value &) override { unknownMember(QStringLiteral("Projects"), member); }
    Value defaultValue() override { return get(QStringLiteral("count")); }

    Value call(const QString &member, const QList<Value> &positional = {}, const QList<NamedArgument> &named = {}) override
    {
        m_fake.log(QStringLiteral("Projects.%1(%2)").arg(member, describeArguments(positional, named)));
        if (is(member, "count"))
            return qint64(m_instance->projects.size());
        if (is(member, "add")) {
            FakeProject project;
            // The counter is static and shared by every fake and instance in the process, so ids
            // never repeat even across tests. A project's id is therefore not its position.
            project.id = ++s_nextProjectId;
            m_instance->projects.append(project);
            // The project just added becomes the active one; activeProject is an index into
            // projects.
            m_instance->activeProject = int(m_instance->projects.size()) - 1;
            return ObjectPtr(std::make_shared<FakeProjectObject>(m_fake, m_instance, project.id));
        }
        if (is(member, "item")) {
            const qint64 position = positional.value(0).toInt();
            if (position < 1 || position > m_instance->projects.size())
                throw Failure(errors::InvalidArgument, QStringLiteral("There is no project %1").arg(position));
            // The 1-based position is turned into the project's id, so the returned object keeps
            // following that project when earlier ones close.
            return ObjectPtr(std::make_shared<FakeProjectObject>(m_fake, m_instance, m_instance->projects.at(position - 1).id));
        }
        unknownMember(QStringLiteral("Projects"), member);
    }

    static inline int s_nextProjectId = 0;

private:
    AutomationFake &m_fake;
    std::shared_ptr<FakeInstance> m_instance;
};

// The application object of one fake instance.
class FakeApplication : public Object
{
public:
    // Created applications get a fixed default value; attached ones get whatever
    // setRunningInstance recorded.
    FakeApplication(AutomationFake &fake, std::shared_ptr<FakeInstance> instance, Value defaultValue)
        : m_fake(fake), m_instance(std::move(instance)), m_default(std::move(defaultValue))
    {
    }

    Value get(const QString &member) override { return call(member); }
    Value defaultValue() override
    {
        checkRunning();
        return m_default;
    }

    void set(const QString &member, const Value &value) override
    {
        checkRunning();
        m_fake.log(QStringLiteral("Application.%1=%2").arg(member, value.toString()));
        if (is(member, "Visible"))
            m_instance->visible = value.toBool();
        else
            unknownMember(QStringLiteral("Application"), member);
    }

    Value call(const QString &member, const QList<Value> &positional = {}, const QList<NamedArgument> &named = {}) override
    {
        // After quit, every member throws ServerUnavailable before anything is logged.
        checkRunning();
        m_fake.log(QStringLiteral("Application.%1(%2)").arg(member, describeArguments(positional, named)));
        if (is(member, "Visible"))
            return m_instance->visible;
        if (is(member, "Name"))
            return m_default;
        if (is(member, "Projects"))
            return ObjectPtr(std::make_shared<FakeProjects>(m_fake, m_instance));
        if (is(member, "ActiveProject")) {
            if (m_instance->activeProject < 0)
                throw Failure(errors::MethodFailed, QStringLiteral("No project is open"));
            // The active index is turned into an id, so the returned object follows that project
            // even if its index later shifts.
            return ObjectPtr(std::make_shared<FakeProjectObject>(m_fake, m_instance, m_instance->projects.at(m_instance->activeProject).id));
        }
        if (is(member, "FileOpen"))
            return fileOpen(positional, named);
        if (is(member, "FileClose")) {
            if (m_instance->activeProject < 0)
                throw Failure(errors::MethodFailed, QStringLiteral("No project is open"));
            // The active project moves to closedProjects with its tasks, and the last remaining
            // project becomes active. Closing index 0 of three leaves two projects with index 1
            // active; closing the only one leaves -1.
            m_instance->closedProjects.append(m_instance->projects.takeAt(m_instance->activeProject));
            m_instance->activeProject = int(m_instance->projects.size()) - 1;
            return Value();
        }
        if (is(member, "quit")) {
            // Quit only sets the flag; the objects stay, but checkRunning refuses them from then
            // on.
            m_instance->quit = true;
            return Value();
        }
        unknownMember(QStringLiteral("Application"), member);
    }

private:
    void checkRunning() const
    {
        if (m_instance->quit)
            throw Failure(errors::ServerUnavailable, QStringLiteral("The application has quit"));
    }

    Value fileOpen(const QList<Value> &positional, const QList<NamedArgument> &named)
    {
        // The path comes from the first positional argument. A named Name overrides it, ReadOnly
        // is recorded, and any other named argument is refused before the file is looked for.
        QString path = positional.value(0).toString();
        bool readOnly = false;
        for (const NamedArgument &argument : named) {
            if (is(argument.name, "Name"))
                path = argument.value.toString();
            else if (is(argument.name, "ReadOnly"))
                readOnly = argument.value.toBool();
            else
                throw Failure(errors::WrongArguments, QStringLiteral("FileOpen has no argument named %1").arg(argument.name));
        }
        // The path must match a path registered with addFile exactly and must not be among the
        // failing opens.
        if (m_fake.m_failingOpens.contains(path) || !m_fake.m_files.contains(path))
            throw Failure(errors::MethodFailed, QStringLiteral("Cannot open \"%1\": no such plan file").arg(path));
        FakeProject project;
        project.id = ++FakeProjects::s_nextProjectId;
        project.path = path;
        project.readOnly = readOnly;
        // The tasks are copied out of the registry as a QList value, so edits to the opened
        // project leave the registered file as it was for later opens.
        project.tasks = m_fake.m_files.value(path);
        m_instance->projects.append(project);
        m_instance->activeProject = int(m_instance->projects.size()) - 1;
        return true;
    }

    AutomationFake &m_fake;
    std::shared_ptr<FakeInstance> m_instance;
    Value m_default;
};

AutomationFake::AutomationFake() = default;
AutomationFake::~AutomationFake() = default;

ObjectPtr AutomationFake::createObject(const QString &className)
{
    // The class name is checked before the injected failure, so an unknown class is reported as
    // not registered even while creation is set to fail.
    log(QStringLiteral("CreateObject(%1)").arg(className));
    if (!isPlanClass(className))
        throw Failure(errors::CannotCreateObject, QStringLiteral("No class is registered as \"%1\"").arg(className));
    if (m_creationFails)
        throw Failure(errors::CannotCreateObject, QStringLiteral("Cannot create \"%1\" (injected)").arg(className));
    auto instance = std::make_shared<FakeInstance>();
    m_instances.append(instance);
    auto application = std::make_shared<FakeApplication>(*this, instance, QStringLiteral("Microsoft Project"));
    m_applications.append(application);
    return application;
}

ObjectPtr AutomationFake::getObject(const QString &className)
{
    log(QStringLiteral("GetObject(%1)").arg(className));
    // Each successful call builds a fresh instance marked attached and visible. Two getObject
    // calls therefore share no projects.
    if (!isPlanClass(className) || !m_running)
        throw Failure(errors::NoRunningInstance, QStringLiteral("No running instance of \"%1\"").arg(className));
    auto instance = std::make_shared<FakeInstance>();
    instance->attached = true;
    instance->visible = true;
    m_instances.append(instance);
    auto application = std::make_shared<FakeApplication>(*this, instance, m_runningDefault);
    m_applications.append(application);
    return application;
}

void AutomationFake::addFile(const QString &path, const QList<FakeTask> &tasks)
{
    // Registering a path again replaces its earlier tasks.
    m_files.insert(path, tasks);
}

void AutomationFake::setFieldReadFails(const QString &member, int taskPosition)
{
    // Position 0 makes the read fail for every task, as readFails shows. The member is stored in
    // lower case, so the match ignores case.
    m_failingReads[member.toLower()].insert(taskPosition);
}

void AutomationFake::setRunningInstance(bool running, const Value &defaultValue)
{
    m_running = running;
    m_runningDefault = defaultValue;
}

// Counts application objects handed out whose weak reference has not expired, meaning something
// outside the fake still holds them.
int AutomationFake::liveApplications() const
{
    int live = 0;
    for (const std::weak_ptr<Object> &application : m_applications)
        live += application.expired() ? 0 : 1;
    return live;
}

bool AutomationFake::readFails(const QString &member, int taskPosition) const
{
    const auto found = m_failingReads.constFind(member.toLower());
    // A failure set under position 0 covers every task position.
    return found != m_failingReads.constEnd() && (found->contains(0) || found->contains(taskPosition));
}

} // namespace vantor::automation
