/*
 * Wraps the objects of another ObjectFactory so tests can make chosen calls fail and read back
 * every call made. createObject wraps the real application in a FaultingObject whose Place points
 * at a FaultState shared with the factory. Each get, set, call, setLater and getLater logs a line
 * and asks the state whether the one Fault strikes before it. It then runs the real member through
 * settle, which tells the fault the call is over and wraps any object returned in a Place derived
 * from the member. Task field reads and writes raise injected MethodFailed failures according to
 * lists held in the same state.
 */
#include "faultingfactory.h"

#include "automationclient.h"

#include <QHash>
#include <QSet>

namespace vantor::test {

using automation::NamedArgument;
using automation::Object;
using automation::ObjectPtr;
using automation::Value;
namespace errors = vantor::errors;

namespace {

bool is(const QString &member, const char *name)
{
    return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Positional descriptions come first, then named ones as name:=description, all joined by commas
// with no spaces.
QString describeArguments(const QList<Value> &positional, const QList<NamedArgument> &named)
{
    QStringList parts;
    for (const Value &value : positional)
        parts.append(value.describe());
    for (const NamedArgument &argument : named)
        parts.append(argument.name + QStringLiteral(":=") + argument.value.describe());
    return parts.join(QLatin1Char(','));
}

} // namespace

// The faults to inject, what has been struck, and the call log, shared by
// the factory and every object it handed out.
struct FaultState
{
    bool creationFails = false;
    QHash<QString, QSet<int>> failingReads; // lower-case member: task positions, 0 for all
    QSet<QString> failingWrites;            // lower-case members
    Fault fault;
    bool struck = false;
    // Keyed by instance and lower-case member, so FileOpen and fileopen on one instance share a
    // count.
    QHash<QPair<int, QString>, int> calls;
    QStringList log;
    int created = 0;

    // True when the fault strikes before this call.
    bool before(int instance, qint64 processId, const QString &member)
    {
        // The count rises before any test, so every call counts, whether or not it matches. With
        // occurrence 2 on FileOpen, the first FileOpen of that instance gives seen 1 and passes;
        // the second gives seen 2 and strikes.
        const int seen = ++calls[{instance, member.toLower()}];
        if (struck || instance != fault.instance || member.compare(fault.member, Qt::CaseInsensitive) != 0
            || seen != fault.occurrence)
            return false;
        // Set before strike runs, and checked first above, so the fault fires at most once per
        // state.
        struck = true;
        if (fault.strike)
            fault.strike(processId);
        return true;
    }
    void after(bool struckThisCall)
    {
        if (struckThisCall && fault.afterwards)
            fault.afterwards();
    }
};

namespace {

// Where a wrapped object belongs: its instance and the name it is logged by.
struct Place
{
    std::shared_ptr<FaultState> state;
    int instance = 0;
    qint64 processId = 0;
    QString kind;
    int position = 0; // of an item taken from a collection by position

    // Position 0 means the object was not taken by position, so items from add read "Task" while
    // Tasks.Item(2) reads "Task(2)".
    QString label() const { return position ? QStringLiteral("%1(%2)").arg(kind).arg(position) : kind; }
    bool isTask() const { return is(kind, "Task"); }

    // The place of an object that member handed out.
    Place child(const QString &member, const QList<Value> &positional) const
    {
        // Copying keeps state, instance and processId, so children match faults of the instance
        // that created them.
        Place made = *this;
        made.position = 0;
        // Item and add on a plural kind give the singular: Tasks.Item(2) gives kind "Task" at
        // position 2. Any other member becomes the kind itself, e.g. ActiveProject.
        if ((is(member, "Item") || is(member, "add")) && kind.endsWith(QLatin1Char('s'), Qt::CaseInsensitive)) {
            made.kind = kind.chopped(1);
            if (is(member, "Item") && !positional.isEmpty())
                made.position = int(positional.first().toInt());
        } else {
            made.kind = member;
        }
        return made;
    }
};

Failure injected(const QString &what, const QString &member)
{
    return Failure(errors::MethodFailed, QStringLiteral("%1 %2 failed (injected)").arg(what, member));
}

// Forwards every member to the real object, giving the faults their chance
// first; objects it hands out are wrapped alike.
class FaultingObject : public Object
{
public:
    FaultingObject(ObjectPtr real, Place place) : m_real(std::move(real)), m_place(std::move(place)) {}

    Value get(const QString &member) override
    {
        log(m_place.label() + QLatin1Char('.') + member);
        // The fault check in forward runs before checkRead, so a call failed by injection still
        // counts as an occurrence and still triggers afterwards.
        return forward(member, {}, [&] {
            checkRead(member);
            return m_real->get(member);
        });
    }
    void set(const QString &member, const Value &value) override
    {
        log(m_place.label() + QLatin1Char('.') + member + QLatin1Char('=') + value.describe());
        forward(member, {}, [&] {
            checkWrite(member);
            m_real->set(member, value);
            return Value();
        });
    }
    Value call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named) override
    {
        log(m_place.label() + QLatin1Char('.') + member + QLatin1Char('(') + describeArguments(positional, named) + QLatin1Char(')'));
        return forward(member, positional, [&] { return m_real->call(member, positional, named); });
    }
    Value defaultValue() override { return m_real->defaultValue(); }

    // Sent ahead as the real object sends them; a fault strikes before the
    // sending, an injected failure comes with the outcome.
    std::function<void()> setLater(const QString &member, const Value &value) override
    {
        log(m_place.label() + QLatin1Char('.') + member + QLatin1Char('=') + value.describe());
        // The fault strikes now, at sending time. A failure from checkWrite or the real setLater
        // is kept and rethrown only when the returned function runs.
        const bool struck = m_place.state->before(m_place.instance, m_place.processId, member);
        std::function<void()> outcome;
        try {
            checkWrite(member);
            outcome = m_real->setLater(member, value);
        } catch (const Failure &failure) {
            outcome = [failure] { throw failure; };
        }
        return [place = m_place, struck, outcome] {
            // An empty member is enough here, since the body returns an empty Value that is never
            // wrapped.
            settle(place, struck, {}, {}, [&] {
                outcome();
                return Value();
            });
        };
    }
    std::function<Value()> getLater(const QString &member) override
    {
        log(m_place.label() + QLatin1Char('.') + member);
        const bool struck = m_place.state->before(m_place.instance, m_place.processId, member);
        std::function<Value()> outcome;
        try {
            checkRead(member);
            outcome = m_real->getLater(member);
        } catch (const Failure &failure) {
            outcome = [failure]() -> Value { throw failure; };
        }
        // The member is captured so an object fetched later gets a child Place named after it.
        return [place = m_place, struck, outcome, member] { return settle(place, struck, member, {}, outcome); };
    }

private:
    void log(const QString &line) { m_place.state->log.append(line); }

    void checkRead(const QString &member) const
    {
        // Only objects whose kind is Task, which come from Tasks.Item or Tasks.add, are subject to
        // field faults.
        if (!m_place.isTask())
            return;
        const auto found = m_place.state->failingReads.constFind(member.toLower());
        // An entry of 0 faults every task. A task from add has position 0, so only that entry
        // reaches it.
        if (found != m_place.state->failingReads.constEnd() && (found->contains(0) || found->contains(m_place.position)))
            throw injected(QStringLiteral("Reading"), member);
    }
    void checkWrite(const QString &member) const
    {
        if (m_place.isTask() && m_place.state->failingWrites.contains(member.toLower()))
            throw injected(QStringLiteral("Assigning"), member);
    }

    Value forward(const QString &member, const QList<Value> &positional, const std::function<Value()> &body)
    {
        const bool struck = m_place.state->before(m_place.instance, m_place.processId, member);
        return settle(m_place, struck, member, positional, body);
    }

    // Runs what the real object does, lets the fault know it is over (also
    // when it failed), and wraps an object it hands out.
    static Value settle(const Place &place, bool struck, const QString &member, const QList<Value> &positional,
                        const std::function<Value()> &body)
    {
        Value result;
        try {
            result = body();
        } catch (...) {
            place.state->after(struck);
            throw;
        }
        place.state->after(struck);
        // Wrapping every returned object is what lets faults and logging reach objects several
        // steps below the application.
        if (result.isObject())
            return Value(ObjectPtr(std::make_shared<FaultingObject>(result.toObject(), place.child(member, positional))));
        return result;
    }

    ObjectPtr m_real;
    Place m_place;
};

} // namespace

FaultingFactory::FaultingFactory(automation::ObjectFactory &inner) : m_inner(inner), m_state(std::make_shared<FaultState>()) {}

FaultingFactory::~FaultingFactory() = default;

ObjectPtr FaultingFactory::createObject(const QString &className)
{
    // Logged before the check, so failed creations still appear in the log.
    m_state->log.append(QStringLiteral("CreateObject(%1)").arg(className));
    if (m_state->creationFails)
        throw Failure(errors::CannotCreateObject, QStringLiteral("Cannot create \"%1\" (injected)").arg(className));
    ObjectPtr real = m_inner.createObject(className);
    const qint64 processId = automation::AutomationClient::processId(real);
    // Pre-incrementing numbers instances from 1, as Fault.instance expects. A creation that throws
    // takes no number.
    return std::make_shared<FaultingObject>(real, Place{m_state, ++m_state->created, processId, QStringLiteral("Application"), 0});
}

ObjectPtr FaultingFactory::getObject(const QString &className)
{
    // Attached objects take no instance number, so Fault.instance counts only created instances.
    return m_inner.getObject(className);
}

void FaultingFactory::setCreationFails(bool fails)
{
    m_state->creationFails = fails;
}

void FaultingFactory::setFieldReadFails(const QString &member, int taskPosition)
{
    // Positions accumulate per member; once 0 is present, every task fails regardless of the
    // others.
    m_state->failingReads[member.toLower()].insert(taskPosition);
}

void FaultingFactory::setFieldWriteFails(const QString &member)
{
    m_state->failingWrites.insert(member.toLower());
}

void FaultingFactory::setFault(const Fault &fault)
{
    // Neither struck nor the call counts are reset. A fault set after one has struck never fires,
    // and occurrence includes calls made before it was set.
    m_state->fault = fault;
}

bool FaultingFactory::faultStruck() const
{
    return m_state->struck;
}

const QStringList &FaultingFactory::callLog() const
{
    return m_state->log;
}

} // namespace vantor::test
