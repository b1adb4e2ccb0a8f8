// vantor's command line: what the arguments ask for, and the join run
// without a window, end to end through the programs of this build.
#include "commandline.h"
#include "planfilereader.h"
#include "testplans.h"
#include "testsupport.h"

#include <QProcess>
#include <QTest>

using namespace vantor;

namespace {

struct VantorRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

// vantor of this build, with a home of its own.
VantorRun runVantor(const test::TempTree &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.root());
    environment.insert("XDG_CONFIG_HOME", home.root() + "/config");
    environment.insert("XDG_STATE_HOME", home.root() + "/state");
    environment.insert("XDG_RUNTIME_DIR", home.root());
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(test::programDir() + "/vantor", arguments);
    VantorRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("calculate");
        using Mode = CommandLine::Mode;
        QTest::newRow("nothing: the window") << QStringList{} << int(Mode::Window) << "" << QStringList{} << false;
        QTest::newRow("files: the window with them") << QStringList{"a.xml", "b.mpp"} << int(Mode::Window) << ""
                                                     << QStringList{"a.xml", "b.mpp"} << false;
        QTest::newRow("join") << QStringList{"--join", "out.xml", "a.xml", "b.xml"} << int(Mode::Join) << "out.xml"
                              << QStringList{"a.xml", "b.xml"} << false;
        QTest::newRow("join=, calculate anywhere") << QStringList{"a.xml", "--calculate", "--join=out.xml"} << int(Mode::Join)
                                                   << "out.xml" << QStringList{"a.xml"} << true;
        QTest::newRow("a file named like an option after --")
            << QStringList{"--join", "out.xml", "--", "--calculate"} << int(Mode::Join) << "out.xml" << QStringList{"--calculate"} << false;
        QTest::newRow("help wins") << QStringList{"a.xml", "--help"} << int(Mode::Help) << "" << QStringList{"a.xml"} << false;
        QTest::newRow("version") << QStringList{"-v"} << int(Mode::Version) << "" << QStringList{} << false;
        QTest::newRow("unknown option") << QStringList{"--merge"} << int(Mode::Wrong) << "" << QStringList{} << false;
        QTest::newRow("join without files") << QStringList{"--join", "out.xml"} << int(Mode::Wrong) << "out.xml" << QStringList{} << false;
        QTest::newRow("join without output") << QStringList{"--join"} << int(Mode::Wrong) << "" << QStringList{} << false;
        QTest::newRow("calculate without join") << QStringList{"--calculate", "a.xml"} << int(Mode::Wrong) << ""
                                                << QStringList{"a.xml"} << true;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, mode);
        const CommandLine line = CommandLine::parse(arguments);
        QCOMPARE(int(line.mode), mode);
        if (line.mode == CommandLine::Mode::Wrong) {
            QVERIFY(!line.problem.isEmpty());
            return;
        }
        QFETCH(QString, output);
        QFETCH(QStringList, files);
        QFETCH(bool, calculate);
        QCOMPARE(line.output, output);
        QCOMPARE(line.files, files);
        QCOMPARE(line.calculate, calculate);
    }

    void helpAndWrongArgumentsNeedNoDisplay()
    {
        test::TempTree home;
        const VantorRun help = runVantor(home, {"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.output.contains("vantor --join OUT.xml [--calculate] FILE..."));
        const VantorRun version = runVantor(home, {"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.output.startsWith("vantor "));
        const VantorRun wrong = runVantor(home, {"--merge"});
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY(wrong.errors.contains("unknown option --merge"));
    }

    // The join without a window: saved, summarised on standard error, and
    // exit status 1 when a file could not be joined.
    void joinSavesTheJoinedPlan()
    {
        test::TempTree home;
        const QString first = test::writePlan(home.path("first.xml"), {{"Design", 1}, {"Review", 1, "1"}});
        const QString second = test::writePlan(home.path("second.xml"), {{"Build", 1}});
        const QString output = home.path("joined.xml");

        const VantorRun whole = runVantor(home, {"--join", output, "--calculate", first, second});
        QVERIFY2(whole.exitCode == 0, qPrintable(whole.errors));
        QVERIFY2(whole.errors.contains("Processing: second.xml"), qPrintable(whole.errors));
        QVERIFY2(whole.errors.contains("Joined 2 of 2 files: 3 tasks."), qPrintable(whole.errors));
        const planhost::Project joined = planhost::readPlanFile(output);
        QCOMPARE(joined.taskCount(), 3);
        QCOMPARE(joined.task(2).name, QStringLiteral("Build"));
        QCOMPARE(joined.predecessorsText(1), QStringLiteral("1"));

        const VantorRun partial = runVantor(home, {"--join", output, first, home.path("missing.xml")});
        QCOMPARE(partial.exitCode, 1);
        QVERIFY2(partial.errors.contains("Not joined: missing.xml"), qPrintable(partial.errors));
        QCOMPARE(planhost::readPlanFile(output).taskCount(), 2);
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
