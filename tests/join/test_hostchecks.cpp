#include "automationfake.h"
#include "hostchecks.h"
#include "scripteddialogs.h"

#include <QTest>

using namespace vantor;
using namespace vantor::automation;

class TestHostChecks : public QObject
{
    Q_OBJECT
private slots:
    void installedCheckPassesQuietly()
    {
        AutomationFake fake;
        ScriptedDialogs dialogs;
        int terminated = 0;
        CheckProjectInstalled(fake, dialogs, [&] { ++terminated; });
        QCOMPARE(terminated, 0);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(fake.instances().size(), 1);
        QCOMPARE(fake.liveApplications(), 0); // released at once
    }

    void notInstalledTellsAndEnds()
    {
        AutomationFake fake;
        fake.setCreationFails(true);
        ScriptedDialogs dialogs;
        setApplicationTitle(QStringLiteral("Vantor"));
        int terminated = 0;
        dialogs.onMessage = [&](const MessageRequest &) { QCOMPARE(terminated, 0); };
        CheckProjectInstalled(fake, dialogs, [&] { ++terminated; });
        QCOMPARE(terminated, 1);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("Microsoft Project is not installed on this computer. You need to have it installed "
                                "to use this software without error."));
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("Vantor"));
        QCOMPARE(dialogs.messages[0].icon, MessageIcon::None);
        QCOMPARE(dialogs.messages[0].buttons, MessageButtons::Ok);
    }

    void running_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none running") << false << "" << false;
        QTest::newRow("running") << true << "Microsoft Project" << true;
        QTest::newRow("other name") << true << "Microsoft Project 2" << false;
        QTest::newRow("letter case counts") << true << "microsoft project" << false;
        QTest::newRow("spacing counts") << true << "Microsoft  Project" << false;
    }
    void running()
    {
        QFETCH(bool, running);
        QFETCH(QString, defaultValue);
        QFETCH(bool, expected);
        AutomationFake fake;
        fake.setRunningInstance(running, defaultValue);
        QCOMPARE(IsProjectRunning(fake), expected);

        // The warning asks only when an instance runs; Yes goes on, No stops.
        for (MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
            ScriptedDialogs dialogs;
            dialogs.messageAnswers.enqueue(answer);
            const bool stop = WarnIfProjectOpen(fake, dialogs);
            QCOMPARE(dialogs.messages.size(), expected ? 1 : 0);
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
        AutomationFake fake;
        fake.addFile(QStringLiteral("/p/a.xml"), {FakeTask{.name = QStringLiteral("Dig")}, FakeTask::blankRow()});
        ObjectPtr application = fake.createObject(QStringLiteral("MSProject.Application"));
        application->call(QStringLiteral("FileOpen"), {Value(QStringLiteral("/p/a.xml"))});
        ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
        Value name;
        QVERIFY(!IsBlankTask(tasks->call(QStringLiteral("Item"), {Value(1)}).toObject(), &name));
        QCOMPARE(name.toString(), QStringLiteral("Dig"));
        QVERIFY(IsBlankTask(tasks->call(QStringLiteral("Item"), {Value(2)}).toObject()));
        QVERIFY(IsBlankTask(nullptr));
    }
};

QTEST_MAIN(TestHostChecks)
#include "test_hostchecks.moc"
