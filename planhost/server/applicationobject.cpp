/*
 * Serves the application object's automation members. get, set and call each dispatch on the
 * member name through is(). The file methods read positional arguments first and then named ones,
 * and only after that act on the PlanSession. ActiveProject, CalculateProject, FileSaveAs and
 * FileClose all work on the session's active project and fail with MethodFailed when none is open.
 * get hands FileOpen, FileClose, quit and CalculateProject to call with no arguments, and call
 * hands any member it does not handle back to get; the two never loop, because call takes those
 * four first.
 */
#include "applicationobject.h"

#include "automationmembers.h"
#include "projectobject.h"
#include "projectsobject.h"
#include "windowmodule.h"

namespace planhost {

using namespace members;
using vantor::automation::ObjectPtr;

namespace {

// FileClose's Save argument.
enum SaveChoice { DoNotSave = 0, Save = 1, PromptSave = 2 };

} // namespace

ApplicationObject::ApplicationObject(PlanSession &session) : m_session(session) {}

QString ApplicationObject::applicationName()
{
    return QStringLiteral("Microsoft Project");
}

Value ApplicationObject::defaultValue()
{
    return applicationName();
}

Value ApplicationObject::get(const QString &member)
{
    if (is(member, "Name"))
        return applicationName();
    if (is(member, "Visible"))
        return m_session.isVisible();
    // A new ProjectsObject is built from the session on each read.
    if (is(member, "Projects"))
        return ObjectPtr(std::make_shared<ProjectsObject>(m_session));
    // The object returned is given the project's id, not the OpenProject pointer.
    if (is(member, "ActiveProject")) {
        OpenProject *active = m_session.active();
        if (!active)
            throw Failure(errors::MethodFailed, QStringLiteral("No project is open"));
        return ObjectPtr(std::make_shared<ProjectObject>(m_session, active->id));
    }
    // Reading one of these runs it as a call without arguments: FileOpen then fails for want of a
    // file name, and FileClose falls back to the prompt choice.
    if (is(member, "FileOpen") || is(member, "FileClose") || is(member, "quit") || is(member, "CalculateProject"))
        return call(member, {}, {});
    unknown("Application", member);
}

void ApplicationObject::set(const QString &member, const Value &value)
{
    if (is(member, "Visible")) {
        const bool visible = value.toBool();
        // Only showing needs a display; hiding is always accepted.
        if (visible && !WindowModule::displayAvailable())
            throw Failure(errors::MethodFailed, QStringLiteral("There is no display to show the window on"));
        m_session.setVisible(visible);
        return;
    }
    // Read-only members are listed here so that assigning them fails as MethodFailed rather than
    // as an unknown member.
    if (is(member, "Name") || is(member, "Projects") || is(member, "ActiveProject"))
        throw Failure(errors::MethodFailed, QStringLiteral("Application.%1 cannot be assigned").arg(member));
    unknown("Application", member);
}

Value ApplicationObject::call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named)
{
    if (is(member, "FileOpen"))
        return fileOpen(positional, named);
    if (is(member, "FileClose"))
        return fileClose(positional, named);
    if (is(member, "FileSaveAs"))
        return fileSaveAs(positional, named);
    if (is(member, "CalculateProject")) {
        noArguments(QStringLiteral("Application.CalculateProject"), positional, named);
        OpenProject *active = m_session.active();
        if (!active)
            throw Failure(errors::MethodFailed, QStringLiteral("No project is open"));
        // A window showing the project takes the dates moved as the client's change.
        m_session.beginClientChange(active->id);
        m_session.calculate(active->id);
        return true;
    }
    if (is(member, "quit")) {
        // Arguments (save choices) are accepted and ignored: the caller decides.
        m_session.requestQuit();
        return Value();
    }
    // Any other member is a property read made through call: arguments are refused, then get
    // resolves the member or reports it unknown.
    noArguments(QStringLiteral("Application.") + member, positional, named);
    return get(member);
}

Value ApplicationObject::fileOpen(const QList<Value> &positional, const QList<NamedArgument> &named)
{
    if (positional.size() > 2)
        throw Failure(errors::WrongArguments, QStringLiteral("FileOpen takes the file name and ReadOnly"));
    // A missing positional argument yields an empty Value, so no name gives an empty path and no
    // second argument leaves readOnly false.
    QString path = positional.value(0).toString();
    bool readOnly = positional.size() > 1 && positional.at(1).toBool();
    QString password;
    // Named arguments are applied after positional ones and win: FileOpen("a.xml", Name:="b.xml")
    // opens b.xml.
    for (const NamedArgument &argument : named) {
        if (is(argument.name, "Name"))
            path = argument.value.toString();
        else if (is(argument.name, "Password"))
            password = argument.value.toString();
        else if (is(argument.name, "ReadOnly"))
            readOnly = argument.value.toBool();
        else
            throw Failure(errors::WrongArguments, QStringLiteral("FileOpen has no argument named \"%1\"").arg(argument.name));
    }
    // The check comes after the named arguments, so an empty Name overrides a positional path and
    // is refused too.
    if (path.isEmpty())
        refuse(QStringLiteral("FileOpen needs the name of a file"));
    m_session.openFile(path, readOnly, password);
    return true;
}

Value ApplicationObject::fileSaveAs(const QList<Value> &positional, const QList<NamedArgument> &named)
{
    if (positional.size() > 1)
        throw Failure(errors::WrongArguments, QStringLiteral("FileSaveAs takes the file name"));
    QString path = positional.value(0).toString();
    for (const NamedArgument &argument : named) {
        if (is(argument.name, "Name")) {
            path = argument.value.toString();
        } else if (is(argument.name, "FormatID")) {
            // Project XML is the one format planhost writes.
            if (argument.value.toString().compare(QLatin1String("MSProject.XML"), Qt::CaseInsensitive) != 0)
                refuse(QStringLiteral("FileSaveAs writes Project XML (FormatID \"MSProject.XML\"), not \"%1\"").arg(argument.value.toString()));
        } else {
            throw Failure(errors::WrongArguments, QStringLiteral("FileSaveAs has no argument named \"%1\"").arg(argument.name));
        }
    }
    // The name is checked before the active project, so a call without a name fails for that even
    // when no project is open.
    if (path.isEmpty())
        refuse(QStringLiteral("FileSaveAs needs the name of a file"));
    OpenProject *active = m_session.active();
    if (!active)
        throw Failure(errors::MethodFailed, QStringLiteral("No project is open"));
    m_session.save(active->id, path);
    return true;
}

Value ApplicationObject::fileClose(const QList<Value> &positional, const QList<NamedArgument> &named)
{
    if (positional.size() > 1)
        throw Failure(errors::WrongArguments, QStringLiteral("FileClose takes one save choice"));
    // With no argument the choice is PromptSave, stored as a qint64 like an integer sent by a
    // client.
    Value choice = positional.value(0, Value(qint64(PromptSave)));
    for (const NamedArgument &argument : named) {
        if (is(argument.name, "Save"))
            choice = argument.value;
        else
            throw Failure(errors::WrongArguments, QStringLiteral("FileClose has no argument named \"%1\"").arg(argument.name));
    }
    OpenProject *active = m_session.active();
    if (!active)
        throw Failure(errors::MethodFailed, QStringLiteral("No project is open"));
    // Any integer other than 0, 1 or 2 reaches the default branch.
    switch (choice.toInt()) {
    case DoNotSave:
        break;
    case Save:
        // If the save throws, the close below is not reached and the project stays open.
        m_session.save(active->id);
        break;
    case PromptSave:
        // Nobody to ask through automation: unsaved work is not dropped silently.
        if (active->modified)
            throw Failure(errors::MethodFailed,
                          QStringLiteral("\"%1\" has unsaved changes: close it with 0 (do not save) or 1 (save)").arg(active->displayName));
        break;
    default:
        refuse(QStringLiteral("FileClose: %1 is not a save choice (0, 1 or 2)").arg(choice.toString()));
    }
    // Reached after any branch that does not throw, so the active project is closed only once the
    // save choice has been met.
    m_session.close(active->id);
    return Value();
}

} // namespace planhost
