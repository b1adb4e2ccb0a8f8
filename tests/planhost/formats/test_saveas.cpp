// The real planhost executable converting plans headless: every plan saved
// with --save-as reads back with the same tasks, levels and links, in schema
// element order; a file that cannot be read makes it fail with the reader's
// message and write nothing. Names that are not UTF-8 keep their bytes. Its
// command line answers -h/--help and -v/--version wherever they stand, names
// an unknown option, and refuses a window without a display.
#include "filename.h"
#include "mspdiorder.h"
#include "planfilereader.h"
#include "plancompare.h"
#include "testplans.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using namespace planhost;

namespace {

// Bytes as printf's format gives them back: every byte octal-escaped.
QByteArray toPrintfFormat(const QByteArray &bytes)
{
    // Each byte becomes a backslash and its value in octal, for example 0x41 (65) becomes "\101",
    // so the shell's printf rebuilds the exact bytes, including ones that are not UTF-8. The uchar
    // cast keeps bytes from 0x80 up from turning into negative numbers. Escapes are not
    // zero-padded; this works because each one is followed by another backslash or by the end of
    // the string.
    QByteArray format;
    for (const char byte : bytes)
        format += '\\' + QByteArray::number(uchar(byte), 8);
    return format;
}

} // namespace

// Each test runs the built planhost as a child process, mostly through runPlanhost, and checks its
// exit code, its standard output and error text, and the files left in a fresh TempTree. QtTest
// feeds each slot ending in _data as the table of the slot of the same name without the suffix.
class TestSaveAs : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void unreadableInputWritesNothing_data();
    void unreadableInputWritesNothing();
    // calculateBeforeSaving and usage have no data table, so each runs once.
    void calculateBeforeSaving();
    void neverWritesOverAnotherFormat_data();
    void neverWritesOverAnotherFormat();
    void usage();
    void commandLine_data();
    void commandLine();
    void withoutDisplay_data();
    void withoutDisplay();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
};

// Rows come from two places: the shared plans folder, limited to *.xml and *.mpx, and every
// regular file in the test's own plans folder, whatever its extension. Each row is named after its
// file's name.
void TestSaveAs::roundTrip_data()
{
    QTest::addColumn<QString>("path");
    QStringList files;
    const QString shared = vantor::test::sharedDir();
    // An empty sharedDir means the shared plans are not present. The rows then come only from the
    // test's own folder.
    if (!shared.isEmpty()) {
        const QDir plans(shared + QStringLiteral("/plans"));
        for (const QString &name : plans.entryList({QStringLiteral("*.xml"), QStringLiteral("*.mpx")}, QDir::Files))
            files << plans.filePath(name);
    }
    const QDir own(vantor::test::testDataDir() + QStringLiteral("/plans"));
    for (const QString &name : own.entryList(QDir::Files))
        files << own.filePath(name);
    for (const QString &file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

// The executable does the saving, but both files are read back in this process with readPlanFile.
// That way the comparison does not depend on anything planhost prints.
void TestSaveAs::roundTrip()
{
    QFETCH(QString, path);
    vantor::test::TempTree tree;
    const QString saved = tree.path(QStringLiteral("saved.xml"));
    // The argument order is --save-as OUT IN: the output path comes before the input path.
    const auto run = vantor::test::runPlanhost({QStringLiteral("--save-as"), saved, path});
    // The exit code is checked first, with the error text as the failure message so the reason
    // shows up. After that the error stream must be completely empty, so a successful save prints
    // no warnings at all.
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(run.errors, QString());

    const Project original = readPlanFile(path);
    const Project again = readPlanFile(saved);
    const QStringList problems = plancompare::differences(QFileInfo(path).fileName() + QStringLiteral(" saved and read again"),
                                                          original, again, plancompare::Dates::Exact, true);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // The title and the work time are checked here as well as by the differences call.
    QCOMPARE(again.title(), original.title());
    QCOMPARE(again.workTime(), original.workTime());
    // The name read back follows the file that was read: it is saved.xml, not the input's name.
    QCOMPARE(again.name(), QStringLiteral("saved.xml"));

    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The ordering check works on the raw bytes of the saved file; an empty list means every
    // element is in schema order.
    const QStringList order = mspdiorder::violations(file.readAll());
    QVERIFY2(order.isEmpty(), qPrintable(order.join(u'\n')));
}

// Each row pairs the bytes of a broken input with a piece of the message expected on the error
// stream.
void TestSaveAs::unreadableInputWritesNothing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a plan") << QByteArray("just words") << "is not a plan file";
    QTest::newRow("damaged MPX") << QByteArray("MPX,Microsoft Project for Windows,4.0,ANSI\n70,1,1,Task\n")
                                 << "is damaged at line 2: a task (record 70) comes before its field numbers";
    // The document stops inside an open UID element, with no closing tags at all.
    QTest::newRow("cut-short XML") << QByteArray("<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks><Task><UID>1")
                                   << "ends in the middle of the document";
}

// Every row is stored under the name in.mpp, whatever its bytes, and the expected reasons differ
// from row to row.
void TestSaveAs::unreadableInputWritesNothing()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, reason);
    vantor::test::TempTree tree;
    const QString in = tree.file(QStringLiteral("in.mpp"), input);
    // existing.xml holds known bytes, so any overwrite shows up. fresh.xml is only a path and is
    // never created here.
    const QString existing = tree.file(QStringLiteral("existing.xml"), "keep me");
    const QString fresh = tree.path(QStringLiteral("fresh.xml"));
    // The same broken input is saved twice: once over a file that exists and once to a name that
    // does not exist yet. Both runs must exit with status 1, quote the input path and give the
    // row's reason.
    for (const QString &out : {existing, fresh}) {
        const auto run = vantor::test::runPlanhost({QStringLiteral("--save-as"), out, in});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(u'"' + in + u'"') && run.errors.contains(reason), qPrintable(run.errors));
    }
    // The new name must never appear, and the existing file must still hold exactly "keep me".
    QVERIFY(!QFile::exists(fresh));
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    // Hidden files are listed too. Only the test's own two files may remain, in name order, so no
    // temporary or partly written output is left behind.
    QCOMPARE(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden), QStringList({"existing.xml", "in.mpp"}));

    // A third case uses an input path that does not exist at all. It gives exit status 1 and the
    // "there is no such file" message.
    const auto missing = vantor::test::runPlanhost({QStringLiteral("--save-as"), fresh, tree.path(QStringLiteral("nowhere.xml"))});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.errors.contains(QStringLiteral("there is no such file")), qPrintable(missing.errors));
}

// --calculate gives the saved tasks the dates their links call for; a plan
// whose links form a loop is refused and nothing is written.
void TestSaveAs::calculateBeforeSaving()
{
    vantor::test::TempTree tree;
    // The second task, Fill, depends on task 1 through "1FS+1d": finish-to-start with a one-day
    // lag.
    const QString plan = vantor::test::writePlan(tree.path(QStringLiteral("plan.xml")),
                                                 {{QStringLiteral("Dig")}, {QStringLiteral("Fill"), 1, QStringLiteral("1FS+1d")}});
    const QString saved = tree.path(QStringLiteral("calculated.xml"));
    // --calculate comes before --save-as on the command line.
    const auto run = vantor::test::runPlanhost({QStringLiteral("--calculate"), QStringLiteral("--save-as"), saved, plan});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    const Project calculated = readPlanFile(saved);
    // task(1) is the row of Fill. The expected start and finish cover one whole working day, from
    // 8:00 to 17:00, and Fill must come out marked critical.
    QCOMPARE(calculated.task(1).start, QDateTime(QDate(2026, 3, 4), QTime(8, 0)));
    QCOMPARE(calculated.task(1).finish, QDateTime(QDate(2026, 3, 4), QTime(17, 0)));
    QVERIFY(calculated.task(1).critical);

    // Each of the two tasks names the other as its predecessor, so the links form a cycle. The
    // message must list task 2 before task 1.
    const QString loop = tree.file(QStringLiteral("loop.xml"),
        "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks>"
        "<Task><UID>1</UID><ID>1</ID><Name>Hen</Name><PredecessorLink><PredecessorUID>2</PredecessorUID></PredecessorLink></Task>"
        "<Task><UID>2</UID><ID>2</ID><Name>Egg</Name><PredecessorLink><PredecessorUID>1</PredecessorUID></PredecessorLink></Task>"
        "</Tasks></Project>");
    const QString refused = tree.path(QStringLiteral("refused.xml"));
    const auto loopRun = vantor::test::runPlanhost({QStringLiteral("--calculate"), QStringLiteral("--save-as"), refused, loop});
    QCOMPARE(loopRun.exitCode, 1);
    QVERIFY2(loopRun.errors.contains(QLatin1String("the links of tasks 2 (Egg), 1 (Hen) form a loop")), qPrintable(loopRun.errors));
    // When the loop is refused, the output file is not created.
    QVERIFY(!QFile::exists(refused));

    // Six linked tasks of the longest duration would end past 9999: refused,
    // naming the first task to leave the range, the target as it was.
    QByteArray chain = "<Project xmlns=\"http://schemas.microsoft.com/project\"><StartDate>2024-03-04T08:00:00</StartDate><Tasks>";
    // This builds UIDs 1 to 6 with the same duration. From UID 2 on, each task links to the UID
    // before it, giving one chain of six tasks that starts at the StartDate in the header.
    for (int uid = 1; uid <= 6; ++uid) {
        chain += "<Task><UID>" + QByteArray::number(uid) + "</UID><ID>" + QByteArray::number(uid) + "</ID><Name>Long "
                 + QByteArray::number(uid) + "</Name><Duration>PT3579139H24M0S</Duration>";
        if (uid > 1)
            chain += "<PredecessorLink><PredecessorUID>" + QByteArray::number(uid - 1) + "</PredecessorUID></PredecessorLink>";
        chain += "</Task>";
    }
    const QString far = tree.file(QStringLiteral("far.xml"), chain + "</Tasks></Project>");
    // kept.xml is a valid plan that already exists and serves as the output. Its hash is taken
    // before the run to prove the refused save leaves it untouched.
    const QString kept = vantor::test::writePlan(tree.path(QStringLiteral("kept.xml")), {{QStringLiteral("Kept")}});
    const QByteArray earlier = vantor::test::fileHash(kept);
    const auto farRun = vantor::test::runPlanhost({QStringLiteral("--calculate"), QStringLiteral("--save-as"), kept, far});
    QCOMPARE(farRun.exitCode, 1);
    // The error must name task 5, the first task in the chain to pass the range, and must state
    // the upper limit.
    QVERIFY2(farRun.errors.contains(QLatin1String("task 5 (UID 5) \"Long 5\"")) && farRun.errors.contains(QLatin1String("9999-12-31")),
             qPrintable(farRun.errors));
    QCOMPARE(vantor::test::fileHash(kept), earlier);
}

// The source is copied in under sourceName and the output goes to outputName. The first four rows
// write over the source itself; the last asks for a new file with another format's extension.
void TestSaveAs::neverWritesOverAnotherFormat_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<QString>("reason");

    QTest::newRow("an MPX file over itself") << "plan.mpx" << "plan.mpx" << "name of another plan format";
    QTest::newRow("a binary plan over itself") << "plan.mpp" << "plan.mpp" << "name of another plan format";
    // Here the content is MPX but the name ends in .xml, so the reason given is about the content,
    // not the name.
    QTest::newRow("MPX content named .xml over itself") << "plan.xml" << "plan.xml" << "it is an MPX plan file";
    QTest::newRow("binary content named .xml over itself") << "binary.xml" << "binary.xml" << "it is a binary plan file";
    QTest::newRow("a new file with another format's name") << "plan.mpx" << "fresh.mpt" << "name of another plan format";
}

// --save-as refuses, with exit status 1 and the reason, to write Project XML
// over a plan of another format or under another format's name; the files
// stay byte for byte.
void TestSaveAs::neverWritesOverAnotherFormat()
{
    QFETCH(QString, sourceName);
    QFETCH(QString, outputName);
    QFETCH(QString, reason);
    const QString mpp = vantor::test::sharedDir() + QStringLiteral("/mpp/task-text/task-text-project2003-mpp9.mpp");
    // Binary rows are those whose sourceName starts with "binary" or ends in ".mpp". They copy the
    // shared .mpp plan; all other rows copy columns.mpx, which is why "plan.xml" holds MPX
    // content.
    const bool binary = sourceName.startsWith(QLatin1String("binary")) || sourceName.endsWith(QLatin1String(".mpp"));
    // Only the binary rows need the shared file, so only they are skipped when it is missing.
    if (binary && !QFile::exists(mpp))
        QSKIP("the shared .mpp plans are not there");
    vantor::test::TempTree tree;
    const QString source = tree.path(sourceName);
    QVERIFY(QFile::copy(binary ? mpp : vantor::test::testDataDir() + QStringLiteral("/plans/columns.mpx"), source));
    const QByteArray before = vantor::test::fileHash(source);
    const QString output = tree.path(outputName);

    const auto run = vantor::test::runPlanhost({QStringLiteral("--save-as"), output, source});

    QCOMPARE(run.exitCode, 1);
    // The message must quote the output path, give the row's reason, and say that Project XML is
    // the only format saved.
    QVERIFY2(run.errors.contains(u'"' + output + u'"') && run.errors.contains(reason), qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QStringLiteral("Project XML only")), qPrintable(run.errors));
    QCOMPARE(vantor::test::fileHash(source), before);
    // The folder must still hold only the source: no output and no leftover file.
    QCOMPARE(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden), QStringList{sourceName});
}

void TestSaveAs::usage()
{
    // --save-as followed by a single name lacks the input path. It is a usage error with exit
    // status 2.
    const auto run = vantor::test::runPlanhost({QStringLiteral("--save-as"), QStringLiteral("only-one")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.contains(QStringLiteral("usage: planhost [--calculate] --save-as OUT IN")), qPrintable(run.errors));
}

void TestSaveAs::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");
    // Expected output and errors are prefixes of what the program prints. An empty string means
    // that stream must be empty.
    const char *usage = "usage: planhost [FILE...]\n       planhost [--calculate] --save-as OUT IN";
    // The version text is joined to the surrounding literals at compile time by string-literal
    // concatenation.
    const char *version = "planhost " PROJECT_VERSION_TEXT "\n";
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << "";
    QTest::newRow("short help") << QStringList{"-h"} << 0 << usage << "";
    // Asked for anywhere, help and the version open no window.
    QTest::newRow("help with more") << QStringList{"--help", "x"} << 0 << usage << "";
    QTest::newRow("help after a file") << QStringList{"plan.xml", "-h"} << 0 << usage << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << version << "";
    QTest::newRow("short version after a file") << QStringList{"plan.xml", "-v"} << 0 << version << "";
    // An unknown option exits with status 2 and prints nothing on standard output. The error text
    // names the option in quotes and then starts the usage text.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "planhost: unknown option '--bogus'\nusage: planhost [FILE...]";
    QTest::newRow("unknown option among files") << QStringList{"a.xml", "-x", "b.xml"} << 2 << ""
                                                << "planhost: unknown option '-x'\nusage: planhost [FILE...]";
    // --calculate without --save-as is a usage error, even when a file is given.
    QTest::newRow("calculate without save-as") << QStringList{"--calculate", "a.xml"} << 2 << ""
                                               << "planhost: usage: planhost [--calculate] --save-as OUT IN\n";
    QTest::newRow("export and save-as at once") << QStringList{"--save-as", "a.xml", "--export", "b.png", "c.xml"} << 2 << ""
                                                << "planhost: usage: planhost --export";
}

// startsWith lets the program print more after the expected text, such as further usage lines.
void TestSaveAs::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    const auto run = vantor::test::runPlanhost(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(output.isEmpty() ? run.output.isEmpty() : run.output.startsWith(output), qPrintable(run.output));
    QVERIFY2(errors.isEmpty() ? run.errors.isEmpty() : run.errors.startsWith(errors), qPrintable(run.errors));
}

// Rows that would need a window expect exit status 2. Help and --export need no window and expect
// 0.
void TestSaveAs::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("an empty window") << QStringList{} << 2;
    QTest::newRow("a file in a window") << QStringList{vantor::test::testDataDir() + QStringLiteral("/plans/columns.mpx")} << 2;
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
    // The relative chart.png is written into the working directory, which withoutDisplay sets to
    // the TempTree root.
    QTest::newRow("export") << QStringList{QStringLiteral("--export"), QStringLiteral("chart.png"),
                                           vantor::test::testDataDir() + QStringLiteral("/plans/columns.mpx")}
                            << 0;
}

// Without a display or a Qt platform, a window is refused in one line with
// exit status 2 (Qt would abort); what needs no window still works.
void TestSaveAs::withoutDisplay()
{
    // This test uses QProcess directly instead of runPlanhost so it can change the child's
    // environment.
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    vantor::test::TempTree tree;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these three variables removed, the child has no X11 or Wayland display to reach and no
    // platform forced through QT_QPA_PLATFORM.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(tree.root());
    process.start(vantor::test::planhostProgram(), arguments);
    // The wait is limited to 60 seconds, so a hung child fails the test instead of blocking it.
    QVERIFY(process.waitForFinished(60000));
    // NormalExit shows the program returned by itself and did not crash or abort.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // For refused rows the error text must contain exactly one newline, meaning a single line that
    // starts with the refusal. Any extra warning line would fail the test.
    if (exitCode == 2) {
        QCOMPARE(errors.count(u'\n'), 1);
        QVERIFY2(errors.startsWith(QLatin1String("planhost: there is no display")), qPrintable(errors));
    }
}

// Each output name contains a byte that does not form valid UTF-8 where it stands.
void TestSaveAs::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("save-as") << "--save-as" << QByteArray("out\xE9.xml");
    QTest::newRow("export") << "--export" << QByteArray("chart\xFF.svg");
}

// Names given in another encoding than UTF-8 are read and written by their
// bytes: the plan opens, and what is written has exactly the name given.
void TestSaveAs::namesThatAreNotUtf8()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, output);
    vantor::test::TempTree tree;
    // The folder's bytes come from encodeName, and the input name is made by appending raw bytes.
    // FileName::decode turns those bytes into a QString that writePlan can take.
    const QByteArray folder = QFile::encodeName(tree.root());
    const QByteArray input = folder + "/in\xE9.xml";
    vantor::test::writePlan(FileName::decode(input), {{QStringLiteral("Dig")}, {QStringLiteral("Fill")}});
    // The arguments go through the shell: Qt would pass them as UTF-8.
    QProcess process;
    // In the sh -c script, $0 is the program, $1 the command, and $2 and $3 the printf formats for
    // the output and input paths. Each $(printf ...) turns the escapes back into raw bytes, and
    // exec leaves planhost's exit code as the process's own. The escapes are pure ASCII, so
    // fromLatin1 passes them through unchanged.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\" \"$(printf \"$2\")\" \"$(printf \"$3\")\""),
                   vantor::test::planhostProgram(), command, QString::fromLatin1(toPrintfFormat(folder + '/' + output)),
                   QString::fromLatin1(toPrintfFormat(input))});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QString written = FileName::decode(folder + '/' + output);
    // The folder must hold exactly the input and output names as raw bytes. The expected list is
    // sorted to match the order entryNames gives.
    QList<QByteArray> names{"in\xE9.xml", output};
    std::sort(names.begin(), names.end());
    QCOMPARE(vantor::test::entryNames(tree.root()), names);
    // stat on the raw byte path proves the file exists under exactly that name and is not empty.
    struct stat info {};
    QCOMPARE(::stat((folder + '/' + output).constData(), &info), 0);
    QVERIFY(info.st_size > 0);
    // Only --save-as output is read back, and it must have as many tasks as the input. An export
    // is checked only for existing and being non-empty.
    if (command == QLatin1String("--save-as"))
        QCOMPARE(readPlanFile(written).taskCount(), readPlanFile(FileName::decode(input)).taskCount());
}

QTEST_GUILESS_MAIN(TestSaveAs)
#include "test_saveas.moc"
