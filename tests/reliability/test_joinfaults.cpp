// The join against the real planhost when things go wrong under it: a hidden
// instance killed or stopped in the middle of the capture, the result
// instance killed while tasks are created, listed files deleted or replaced
// while the run goes on, and a file that takes the reader long. Every run
// ends with "Done.", reports what failed, joins the other files, and leaves
// no planhost behind but a visible result instance.
//
// The faults are real (signals to the instance's process); a thin layer over
// the automation client only picks the exact call before which they strike.
#include "automationclient.h"
#include "faultingfactory.h"
#include "joinharness.h"
#include "testplans.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace vantor;
using namespace vantor::automation;

namespace {

// Three tasks and a great many resources: the reader works on it for a long
// while, the capture reads only the three tasks.
QString writeSlowPlan(const QString &path, int resources)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">\n<Tasks>\n");
    for (int uid = 1; uid <= 3; ++uid)
        file.write(QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>Slow %1</Name><OutlineLevel>1</OutlineLevel>"
                                  "<Start>2026-03-02T08:00:00</Start><Finish>2026-03-02T17:00:00</Finish></Task>\n")
                       .arg(uid).toUtf8());
    file.write("</Tasks>\n<Resources>\n");
    QByteArray chunk;
    for (int uid = 1; uid <= resources; ++uid) {
        chunk += "<Resource><UID>" + QByteArray::number(uid) + "</UID><ID>" + QByteArray::number(uid)
                 + "</ID><Name>Resource number " + QByteArray::number(uid) + "</Name></Resource>\n";
        if (chunk.size() > 1 << 20) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    file.write("</Resources>\n</Project>\n");
    return path;
}

QString lineList(const QList<int> &lines)
{
    QStringList texts;
    for (const int line : lines)
        texts << QString::number(line);
    return texts.join(u',');
}

void endProcess(qint64 processId)
{
    ::kill(pid_t(processId), SIGKILL);
    waitForProcessEnd(processId, 5000);
}

// A join through the planhost program of this build, behind the layer
// that picks the call before which a fault strikes.
struct FaultyJoin
{
    FaultyJoin() : client(test::planhostProgram()), faults(client), join(faults) {}

    AutomationClient client;
    test::FaultingFactory faults;
    test::JoinHarness join;
};

// What a run leaves when it is over: the pointer and bar at rest, the run
// idle, and no planhost but the visible result instance (when one is
// expected).
void checkRunEnded(test::JoinHarness &join, int visibleInstances)
{
    QCOMPARE(join.messages().value(join.messages().size() - 1), QStringLiteral("Done."));
    QVERIFY(!join.run.JoinInProgress());
    QCOMPARE(join.pointer(), 0);
    QCOMPARE(join.progress.barText(), QStringLiteral("Progress Bar"));
    QTRY_COMPARE_WITH_TIMEOUT(test::processesOf(test::planhostProgram()).size(), visibleInstances, 10000);
}

} // namespace

class TestJoinFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hiddenInstanceKilledMidCapture();
    void hiddenInstanceStopsAnswering();
    void resultInstanceKilledMidCreation();
    void listedFileChangedDuringTheRun_data();
    void listedFileChangedDuringTheRun();
    void fileThatTakesTheReaderLong();

private:
    std::unique_ptr<test::TempTree> m_tree;
    QString m_first;
    QString m_second;
    QString m_third;
};

void TestJoinFaults::initTestCase()
{
    QVERIFY(QFileInfo(test::planhostProgram()).isExecutable());
}

void TestJoinFaults::init()
{
    QVERIFY2(test::processesOf(test::planhostProgram()).isEmpty(), "a planhost is left from an earlier test");
    m_tree = std::make_unique<test::TempTree>();
    m_first = test::writePlan(m_tree->path(QStringLiteral("first.xml")), {{"A1"}, {"A2"}, {"A3"}});
    m_second = test::writePlan(m_tree->path(QStringLiteral("second.xml")), {{"B1"}, {"B2"}, {"B3"}});
    m_third = test::writePlan(m_tree->path(QStringLiteral("third.xml")), {{"C1"}, {"C2"}});
}

void TestJoinFaults::cleanup()
{
    // Whatever a failed check left.
    test::endPlanhostInstances();
    m_tree.reset();
}

// Killed before the second task's duration is read: that read and the rest
// of the file are reported, the task already read is kept, the next file is
// joined.
void TestJoinFaults::hiddenInstanceKilledMidCapture()
{
    FaultyJoin faulty;
    test::JoinHarness &join = faulty.join;
    faulty.faults.setFault({2, QStringLiteral("duration"), 2, endProcess, {}});
    join.start({m_first, m_second, m_third});

    QVERIFY(faulty.faults.faultStruck());
    checkRunEnded(join, 1);
    const QList<int> lines = join.reportedLines();
    QVERIFY2(lines.contains(172), qPrintable(join.reports()));
    const QStringList names = join.joinedNames();
    QCOMPARE(names.mid(0, 4), QStringList({"A1", "A2", "A3", "B1"}));
    QCOMPARE(names.mid(names.size() - 2), QStringList({"C1", "C2"}));
    QVERIFY(!names.contains(QStringLiteral("B3")));
    qInfo("reports after the instance died: %s", qPrintable(lineList(lines)));
}

// Stopped before the second task's duration is read: the read fails after
// the call timeout, with the window's events going on while it waits; the
// stopped instance is ended and the next file is joined.
void TestJoinFaults::hiddenInstanceStopsAnswering()
{
    constexpr int TimeoutMs = 1500;
    FaultyJoin faulty;
    test::JoinHarness &join = faulty.join;
    faulty.client.setTimeoutMs(TimeoutMs);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QElapsedTimer waited;
    int ticksBefore = 0;
    qint64 waitedMs = -1;
    int ticksWhileWaiting = -1;
    qint64 stopped = 0;
    faulty.faults.setFault({2, QStringLiteral("duration"), 2,
                            [&](qint64 processId) {
                                stopped = processId;
                                ::kill(pid_t(processId), SIGSTOP);
                                ticksBefore = ticks;
                                waited.start();
                            },
                            [&] {
                                waitedMs = waited.elapsed();
                                ticksWhileWaiting = ticks - ticksBefore;
                            }});
    join.start({m_first, m_second, m_third});

    QVERIFY(faulty.faults.faultStruck());
    checkRunEnded(join, 1);
    QVERIFY2(waitedMs >= TimeoutMs - 100 && waitedMs < TimeoutMs + 10000, qPrintable(QString::number(waitedMs)));
    QVERIFY2(ticksWhileWaiting >= 3, qPrintable(QString::number(ticksWhileWaiting)));
    QVERIFY(waitForProcessEnd(stopped, 0));
    QVERIFY2(join.reports().contains(QStringLiteral("did not answer")), qPrintable(join.reports()));
    const QStringList names = join.joinedNames();
    QCOMPARE(names.mid(0, 4), QStringList({"A1", "A2", "A3", "B1"}));
    QCOMPARE(names.mid(names.size() - 2), QStringList({"C1", "C2"}));
}

// Killed before its third task is added: the run reaches "Done.", each task
// it could no longer create is reported, and a second join works as before.
void TestJoinFaults::resultInstanceKilledMidCreation()
{
    FaultyJoin faulty;
    test::JoinHarness &join = faulty.join;
    // Instances 1 to 3 read the files; the 4th is the result. Its first
    // "add" makes the project, the next ones the tasks.
    faulty.faults.setFault({4, QStringLiteral("add"), 4, endProcess, {}});
    join.start({m_first, m_second, m_third});

    QVERIFY(faulty.faults.faultStruck());
    checkRunEnded(join, 0);
    const QList<int> lines = join.reportedLines();
    QVERIFY(!lines.isEmpty());
    // Each task it could not create, each file's values it could not take
    // and the summary it could not give.
    for (const int line : lines)
        QVERIFY2(line == 232 || line == 216 || line == 252 || line == 262, qPrintable(join.reports()));
    QVERIFY2(lines.contains(232), qPrintable(join.reports()));
    qInfo("reports after the result instance died, with 6 tasks left to create: %s", qPrintable(lineList(lines)));

    // Vantor is still usable: the next join goes through.
    join.dialogs.messages.clear();
    join.list.items().clear();
    join.start({m_third});
    QCOMPARE(join.reportedLines(), QList<int>());
    checkRunEnded(join, 1);
    QCOMPARE(join.joinedNames(), QStringList({"C1", "C2"}));
}

void TestJoinFaults::listedFileChangedDuringTheRun_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason"); // in the report; "" when none is expected
    QTest::addColumn<QStringList>("joined");
    QTest::newRow("deleted") << "delete" << "there is no such file" << QStringList{"A1", "A2", "A3", "C1", "C2"};
    QTest::newRow("replaced by a folder") << "folder" << "it is a folder" << QStringList{"A1", "A2", "A3", "C1", "C2"};
    QTest::newRow("replaced by text") << "text" << "is not a plan file" << QStringList{"A1", "A2", "A3", "C1", "C2"};
    QTest::newRow("replaced by another plan") << "plan" << "" << QStringList{"A1", "A2", "A3", "X1", "C1", "C2"};
}

// The second file changes while the first is read: the run reads each path
// only when it reaches it.
void TestJoinFaults::listedFileChangedDuringTheRun()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    QFETCH(QStringList, joined);
    FaultyJoin faulty;
    test::JoinHarness &join = faulty.join;
    const QString second = m_second;
    QObject::connect(&join.progress, &TextProgressBar::barTextChanged, [&](const QString &text) {
        if (text != QLatin1String("Processing: first.xml"))
            return;
        QFile::remove(second);
        if (change == QLatin1String("folder"))
            QDir().mkdir(second);
        else if (change == QLatin1String("text"))
            m_tree->file(QStringLiteral("second.xml"), "Shopping list: milk, eggs\n");
        else if (change == QLatin1String("plan"))
            test::writePlan(second, {{"X1"}});
    });
    join.start({m_first, m_second, m_third});

    checkRunEnded(join, 1);
    if (reason.isEmpty()) {
        QVERIFY2(join.reportedLines().isEmpty(), qPrintable(join.reports()));
    } else {
        QCOMPARE(join.reportedLines(), QList<int>({148}));
        QVERIFY2(join.reports().contains(QStringLiteral("second.xml")) && join.reports().contains(reason),
                 qPrintable(join.reports()));
    }
    QCOMPARE(join.joinedNames(), joined);
}

// The reader works on the first file for a long while: the run waits for it
// with the window's events going on, then joins it and the next one.
void TestJoinFaults::fileThatTakesTheReaderLong()
{
    const QString slow = writeSlowPlan(m_tree->path(QStringLiteral("slow.xml")), 600000);
    QVERIFY(QFileInfo(slow).size() > 40 * 1024 * 1024);
    FaultyJoin faulty;
    test::JoinHarness &join = faulty.join;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    int ticksBefore = 0;
    int ticksWhileReading = -1;
    faulty.faults.setFault({1, QStringLiteral("FileOpen"), 1, [&](qint64) { ticksBefore = ticks; },
                            [&] { ticksWhileReading = ticks - ticksBefore; }});
    join.start({slow, m_third});

    QVERIFY(faulty.faults.faultStruck());
    checkRunEnded(join, 1);
    QVERIFY2(join.reportedLines().isEmpty(), qPrintable(join.reports()));
    QVERIFY2(ticksWhileReading >= 2, qPrintable(QString::number(ticksWhileReading)));
    QCOMPARE(join.joinedNames(), QStringList({"Slow 1", "Slow 2", "Slow 3", "C1", "C2"}));
}

QTEST_MAIN(TestJoinFaults)
#include "test_joinfaults.moc"
