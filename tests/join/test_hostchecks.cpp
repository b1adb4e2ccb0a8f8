/*
 * Tests the checks the join makes on the planhost before it starts: whether the application can be
 * created, whether an instance is already running, and whether a task row is blank. Each check
 * runs against an in-process planhost, against a FaultingFactory that wraps it and makes creation
 * fail, or against OtherApplication, whose objects report a chosen name as their default value.
 * ScriptedDialogs records every message the checks show and hands back queued answers, so each
 * test can compare both the text shown and the decision returned. The terminate callback is a
 * counter, so ending the program is observed rather than performed.
 */
#include "faultingfactory.h"
#include "hostchecks.h"
#include "inprocessplanhost.h"
#include "scripteddialogs.h"
#include "testplans.h"

#include <QTest>

using namespace vantor;
using namespace vantor::automation;

namespace {

// A running instance of an application that answers getObject under
// another name. planhost always answers with its own name, so only this
// stand-in can show that the check compares the name.
class OtherApplication : public ObjectFactory
{
public:
    explicit OtherApplication(QString name) : m_name(std::move(name)) {}
    // Creating forwards to getObject, so either way of reaching this application yields an object
    // carrying m_name.
    ObjectPtr createObject(const QString &className) override { return getObject(className); }
    // Whatever class name is asked for, a fresh Named object is returned.
    ObjectPtr getObject(const QString &) override { return std::make_shared<Named>(m_name); }

private:
    // An object whose get and call return empty values and whose set does nothing, so only its
    // default value carries data.
    class Named : public Object
    {
    public:
        explicit Named(QString name) : m_name(std::move(name)) {}
        Value get(const QString &) override { return {}; }
        void set(const QString &, const Value &) override {}
        Value call(const QString &, const QList<Value> &, const QList<NamedArgument> &) override { return {}; }
        // The name comes back as the default value, the one member the running test depends on.
        Value defaultValue() override { return m_name; }

    private:
        QString m_name;
    };
    QString m_name;
};

} // namespace

class TestHostChecks : public QObject
{
    Q_OBJECT
private slots:
    // Creation succeeds here, so the check must show no message and never call the terminate
    // callback.
    void installedCheckPassesQuietly()
    {
        test::InProcessPlanhost planhost;
        ScriptedDialogs dialogs;
        int terminated = 0;
        CheckProjectInstalled(planhost, dialogs, [&] { ++terminated; });
        QCOMPARE(terminated, 0);
        QVERIFY(dialogs.messages.isEmpty());
        // Exactly one instance was created by the check.
        QCOMPARE(planhost.instanceCount(), 1);
        QCOMPARE(planhost.liveApplications(), 0); // released at once
    }

    void notInstalledTellsAndEnds()
    {
        test::InProcessPlanhost planhost;
        test::FaultingFactory faults(planhost);
        // A failed createObject is what CheckProjectInstalled treats as not installed.
        faults.setCreationFails(true);
        ScriptedDialogs dialogs;
        // Sets the title so the message's title can be compared against it.
        setApplicationTitle(QStringLiteral("Vantor"));
        int terminated = 0;
        // This runs while the message is shown; terminated still being 0 there proves the message
        // comes before the terminate callback.
        dialogs.onMessage = [&](const MessageRequest &) { QCOMPARE(terminated, 0); };
        CheckProjectInstalled(faults, dialogs, [&] { ++terminated; });
        QCOMPARE(terminated, 1);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("Microsoft Project is not installed on this computer. You need to have it installed "
                                "to use this software without error."));
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("Vantor"));
        // A plain message with no icon and only an OK button.
        QCOMPARE(dialogs.messages[0].icon, MessageIcon::None);
        QCOMPARE(dialogs.messages[0].buttons, MessageButtons::Ok);
    }

    // A hidden planhost instance is no running one; a shown one is. Other
    // names come from another application.
    void running_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none running") << false << "" << false;
        QTest::newRow("running") << true << "" << true;
        // These three rows show that the name must match exactly, with letter case and spacing
        // both counting.
        QTest::newRow("other name") << false << "Microsoft Project 2" << false;
        QTest::newRow("letter case counts") << false << "microsoft project" << false;
        QTest::newRow("spacing counts") << false << "Microsoft  Project" << false;
    }
    void running()
    {
        QFETCH(bool, shown);
        QFETCH(QString, otherName);
        QFETCH(bool, expected);
        test::InProcessPlanhost planhost;
        // The created instance starts hidden, so it only counts as running once Visible is set.
        ObjectPtr instance = planhost.createObject(planClassName());
        if (shown)
            instance->set(QStringLiteral("Visible"), true);
        OtherApplication other(otherName);
        // The cast gives both branches of the conditional one type; an empty otherName tests the
        // planhost itself, any other name tests OtherApplication.
        ObjectFactory &factory = otherName.isEmpty() ? static_cast<ObjectFactory &>(planhost) : other;
        QCOMPARE(IsProjectRunning(factory), expected);

        // The warning asks only when an instance runs; Yes goes on, No stops.
        for (MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
            ScriptedDialogs dialogs;
            // One answer is queued each time; when no instance runs, no question is asked and the
            // answer stays unused.
            dialogs.messageAnswers.enqueue(answer);
            const bool stop = WarnIfProjectOpen(factory, dialogs);
            QCOMPARE(dialogs.messages.size(), expected ? 1 : 0);
            // Stopping happens only when an instance runs and the user answers No.
            QCOMPARE(stop, expected && answer == MessageAnswer::No);
            if (expected) {
                const MessageRequest &question = dialogs.messages[0];
                QCOMPARE(question.text, QStringLiteral("Project may be open. It is recommended that you close Project "
                                                       "first.\r\n\r\nWould you like to proceed anyway?"));
                QCOMPARE(question.buttons, MessageButtons::YesNo);
                QCOMPARE(question.defaultButton, MessageAnswer::Yes);
                QCOMPARE(question.icon, MessageIcon::None);
            }
        }
    }

    void blankTask()
    {
        test::InProcessPlanhost planhost;
        // The plan's first row is a task named Dig and its second row is empty.
        planhost.addFile(QStringLiteral("/p/a.xml"), test::makePlan(QStringLiteral("a.xml"), {{QStringLiteral("Dig")}, {}}));
        ObjectPtr application = planhost.createObject(QStringLiteral("MSProject.Application"));
        application->call(QStringLiteral("FileOpen"), {Value(QStringLiteral("/p/a.xml"))});
        ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
        Value name;
        // A named task is not blank, and its name is written through the optional out pointer.
        QVERIFY(!IsBlankTask(tasks->call(QStringLiteral("Item"), {Value(1)}).toObject(), &name));
        QCOMPARE(name.toString(), QStringLiteral("Dig"));
        QVERIFY(IsBlankTask(tasks->call(QStringLiteral("Item"), {Value(2)}).toObject()));
        // A null task counts as blank.
        QVERIFY(IsBlankTask(nullptr));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included below for the slots to run.
QTEST_MAIN(TestHostChecks)
#include "test_hostchecks.moc"
