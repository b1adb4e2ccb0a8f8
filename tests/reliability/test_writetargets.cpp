// What the real planhost must not write over, with --save-as and --export:
// plans of every other format (real files of those programs, whatever they
// are called), the plan being read, what is no file, a full disk and a
// read-only folder. Every row fails with exit status 1 and the reason, and
// leaves the target and its folder as they were: the same bytes, the same
// kind of file, nothing beside it.
#include "testplans.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is at a path, down to its bytes: the kind of file, and a regular
// file's content, a link's target or a folder's entries.
QString stateOf(const QString &path)
{
    // Describes what is at a path as one string, so a row can compare it before and after planhost
    // runs. lstat describes a link itself rather than what it leads to, which keeps link and loop
    // rows comparable.
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Anything lstat cannot reach, including a path under a missing folder, reads as "absent".
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("absent");
    switch (info.st_mode & S_IFMT) {
    case S_IFREG:
        // A regular file is stood for by its hash, so any changed byte changes the string.
        return QStringLiteral("file ") + QString::fromLatin1(vantor::test::fileHash(path));
    case S_IFLNK: {
        char target[4096];
        const ssize_t size = ::readlink(name.constData(), target, sizeof target);
        // readlink adds no terminator, so the returned size bounds the bytes. A failed read gives
        // an empty target instead of a negative length.
        return QStringLiteral("link to ") + QFile::decodeName(QByteArray(target, size < 0 ? 0 : int(size)));
    }
    case S_IFDIR:
        // Hidden entries are listed too, so anything left beside the target, even a dot-file,
        // shows as a change of the folder.
        return QStringLiteral("folder of ") + QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u',');
    default:
        // Other kinds of file, such as the named pipe, are told apart only by their type bits.
        return QStringLiteral("special %1").arg(info.st_mode & S_IFMT);
    }
}

} // namespace

class TestWriteTargets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void targetIsKept_data();
    void targetIsKept();

private:
    // Makes the row's target in folder; "" when done, or why it cannot be.
    QString prepare(const QString &kind, const QString &source, const QString &folder, QString &target);

    vantor::test::TempTree m_tree;
    QString m_input;
    // The folder where prepare mounted a small tmpfs for the current row, or empty; cleanup
    // unmounts it after the row.
    QString m_mounted;
};

void TestWriteTargets::initTestCase()
{
    // Checking up front keeps every row from failing for the same reason.
    QVERIFY(QFileInfo(vantor::test::planhostProgram()).isExecutable());
    // Large enough that each kind of output outgrows the small file system.
    QList<vantor::test::PlanRow> rows;
    // In each row the third field holds the previous row's number, empty for the first: task 150
    // gets "149".
    for (int number = 1; number <= 150; ++number)
        rows.append({QStringLiteral("Task %1 of a plan with a long name").arg(number), 1,
                     number > 1 ? QString::number(number - 1) : QString()});
    // All rows read this one plan or a copy of it that prepare puts in their own folder.
    m_input = vantor::test::writePlan(m_tree.dir(QStringLiteral("input")) + QStringLiteral("/plan.xml"), rows);
}

void TestWriteTargets::cleanup()
{
    // MNT_DETACH detaches even while something still uses the mount, so the next row never runs on
    // top of an earlier row's file system. cleanup runs after every row, skipped rows included.
    if (!m_mounted.isEmpty())
        ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    m_mounted.clear();
}

void TestWriteTargets::targetIsKept_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("source"); // the file a "copy" row puts in the target's place
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<QString>("reason");

    const QString others = vantor::test::othersDir();
    const QString plans = vantor::test::sharedDir() + QStringLiteral("/plans");
    const QString mpp = vantor::test::sharedDir() + QStringLiteral("/mpp/task-text/task-text-project2003-mpp9.mpp");
    // Each entry pairs a real file of another program with the words the reason must contain for
    // it; two files share "a Planner plan".
    const struct
    {
        QString file;
        const char *format;
    } formats[] = {
        {others + QStringLiteral("/PredecessorCalendar.xer"), "a Primavera P6 plan (XER)"},
        {others + QStringLiteral("/Project 1.plan"), "a Calligra Plan document"},
        {others + QStringLiteral("/gantt-view.mrproject"), "a Planner plan"},
        {others + QStringLiteral("/kitchen.planner"), "a Planner plan"},
        {others + QStringLiteral("/HouseBuildingSample.gan"), "a GanttProject plan"},
        {others + QStringLiteral("/projectlibre.pod"), "a ProjectLibre plan"},
        {plans + QStringLiteral("/sample.mpx"), "an MPX plan file"},
        {mpp, "a binary plan file"},
    };
    // The target's name is ours: the content alone tells what it is.
    for (const auto &format : formats) {
        // Row names come from the sample's file name, for example "kitchen.planner, save-as over
        // it named .svg".
        const QString name = QFileInfo(format.file).fileName();
        QTest::addRow("%s, save-as over it named .xml", qPrintable(name))
            << "--save-as" << "copy" << format.file << "target.xml" << format.format;
        QTest::addRow("%s, export over it named .svg", qPrintable(name))
            << "--export" << "copy" << format.file << "target.svg" << format.format;
    }
    // This is a copy of the input, not the file being read, so the refusal must name its format
    // rather than "being read".
    QTest::newRow("Project XML plan, export over it") << "--export" << "copy" << m_input << "target.png" << "a Project XML plan";

    // For "input" rows, targetIsKept passes one path as both target and input. With --export that
    // path is plan.png holding Project XML, so the refusal names the plan's format.
    QTest::newRow("save-as over its input") << "--save-as" << "input" << "" << "" << "it is the file being read";
    QTest::newRow("export over its input") << "--export" << "input" << "" << "" << "a Project XML plan";
    // plan.xml and input.xml become two names for one file, so only a check of identity, not of
    // names, finds that the target is the input.
    QTest::newRow("save-as over a hard link to its input") << "--save-as" << "hard link" << "" << "plan.xml"
                                                           << "it is the file being read";
    QTest::newRow("save-as over a symbolic link to its input") << "--save-as" << "symbolic link" << "" << "plan.xml"
                                                               << "it is the file being read";

    // Each command gets the same five rows, with an output name that suits the command.
    for (const QString &command : {QStringLiteral("--save-as"), QStringLiteral("--export")}) {
        const QString name = command == QLatin1String("--save-as") ? QStringLiteral("target.xml") : QStringLiteral("target.pdf");
        const QByteArray row = command.toLatin1();
        QTest::addRow("%s into a named pipe", row.constData()) << command << "fifo" << "" << name << "it is a named pipe (FIFO)";
        QTest::addRow("%s into a folder", row.constData()) << command << "folder" << "" << name << "it is a folder";
        QTest::addRow("%s into a symbolic link loop", row.constData()) << command << "loop" << "" << name
                                                                       << "leads round in a loop";
        QTest::addRow("%s into a missing folder", row.constData()) << command << "missing folder" << "" << name
                                                                   << "there is no folder";
        QTest::addRow("%s into a read-only folder", row.constData()) << command << "read-only" << "" << name
                                                                     << "is not writable";
    }
    // .xml goes with --save-as and the picture and document names with --export, so each kind of
    // output meets a full file system.
    for (const QString &name : {QStringLiteral("target.xml"), QStringLiteral("target.pdf"), QStringLiteral("target.png"),
                                QStringLiteral("target.svg")}) {
        const QString command = name.endsWith(QLatin1String(".xml")) ? QStringLiteral("--save-as") : QStringLiteral("--export");
        QTest::addRow("%s on a full disk", qPrintable(name)) << command << "full" << "" << name << "No space left on device";
    }
}

// Builds the row's situation inside folder and may rewrite target. A non-empty return makes the
// row skip rather than fail.
QString TestWriteTargets::prepare(const QString &kind, const QString &source, const QString &folder, QString &target)
{
    if (kind == QLatin1String("copy")) {
        // A copy row skips when the other program's sample is not on disk.
        if (!QFileInfo::exists(source))
            return QStringLiteral("%1 is not there").arg(source);
        QFile::copy(source, target);
    } else if (kind == QLatin1String("input")) {
        // The plan itself, under the name of what the command writes.
        QFile::copy(m_input, target);
    } else if (kind == QLatin1String("hard link")) {
        QFile::copy(m_input, folder + QStringLiteral("/input.xml"));
        ::link(QFile::encodeName(folder + QStringLiteral("/input.xml")).constData(), QFile::encodeName(target).constData());
    } else if (kind == QLatin1String("symbolic link")) {
        QFile::copy(m_input, folder + QStringLiteral("/input.xml"));
        // The link's target "input.xml" is relative, so it resolves inside the row folder wherever
        // the tree lives.
        QFile::link(QStringLiteral("input.xml"), target);
    } else if (kind == QLatin1String("fifo")) {
        ::mkfifo(QFile::encodeName(target).constData(), 0600);
    } else if (kind == QLatin1String("folder")) {
        // The folder holds kept.txt, so a write that replaced or emptied the folder would change
        // stateOf(target).
        QDir().mkpath(target);
        QFile kept(target + QStringLiteral("/kept.txt"));
        if (!kept.open(QIODevice::WriteOnly) || kept.write("kept") != 4)
            return QStringLiteral("the folder's file cannot be written");
    } else if (kind == QLatin1String("loop")) {
        // target points to "other" and "other" points back to target's own name, so resolving
        // either never reaches a file.
        QFile::link(QStringLiteral("other"), target);
        QFile::link(QFileInfo(target).fileName(), folder + QStringLiteral("/other"));
    } else if (kind == QLatin1String("missing folder")) {
        // Only the path changes and nothing is made: the target is "absent" before and must stay
        // so, and the error must quote this rewritten path.
        target = folder + QStringLiteral("/missing/") + QFileInfo(target).fileName();
    } else if (kind == QLatin1String("full") || kind == QLatin1String("read-only")) {
        if (::geteuid() != 0)
            return QStringLiteral("only root mounts the small file system");
        // A 16k tmpfs is mounted over the freshly made row folder, so whatever planhost writes
        // there soon runs out of room.
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0700") != 0)
            return QStringLiteral("a small file system cannot be mounted here (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
        // Recorded right after mounting, so cleanup unmounts even when a later step returns a
        // reason.
        m_mounted = folder;
        QFile earlier(target);
        // 16 is the length of "the earlier file". This file must survive, so a write that
        // truncated it before failing would show.
        if (!earlier.open(QIODevice::WriteOnly) || earlier.write("the earlier file") != 16)
            return QStringLiteral("the earlier file cannot be written");
        earlier.close();
        // The remount comes after the earlier file is written, so the target exists on a file
        // system where nothing more can be written.
        if (kind == QLatin1String("read-only")
            && ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return QStringLiteral("the small file system cannot be made read-only");
    }
    return {};
}

void TestWriteTargets::targetIsKept()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, source);
    QFETCH(QString, targetName);
    QFETCH(QString, reason);

    // Each row gets its own folder, named by its data tag with spaces as hyphens, such as
    // "row-save-as-over-its-input", so rows never see each other's leftovers.
    const QString folder = m_tree.dir(QStringLiteral("row-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    QString input = m_input;
    QString target = folder + u'/' + targetName;
    if (kind == QLatin1String("input")) {
        // The output path doubles as the input path, and prepare fills it with the plan.
        target = folder + (command == QLatin1String("--save-as") ? QStringLiteral("/plan.xml") : QStringLiteral("/plan.png"));
        input = target;
    }
    if (kind == QLatin1String("hard link") || kind == QLatin1String("symbolic link"))
        input = folder + QStringLiteral("/input.xml");
    // prepare gets target by reference, so the "missing folder" row goes on with the rewritten
    // path.
    const QString skip = prepare(kind, source, folder, target);
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    // The states are taken after prepare, as what planhost must leave alone. The input state
    // catches a changed read file, and the folder state catches anything made beside the target.
    const QString targetBefore = stateOf(target);
    const QString inputBefore = stateOf(input);
    const QString folderBefore = stateOf(folder);

    // The arguments are in the order command, output path, plan to read.
    const auto run = vantor::test::runPlanhost({command, target, input});

    QVERIFY2(run.finished, "planhost did not finish");
    QCOMPARE(run.exitCode, 1);
    // The message must quote the target path and carry the row's reason; both parts are needed, so
    // a bare failure is not enough.
    QVERIFY2(run.errors.contains(u'"' + target + u'"') && run.errors.contains(reason), qPrintable(run.errors));
    if (kind == QLatin1String("missing folder"))
        QCOMPARE(run.errors.count(u'\n'), 1);
    QCOMPARE(stateOf(target), targetBefore);
    QCOMPARE(stateOf(input), inputBefore);
    QCOMPARE(stateOf(folder), folderBefore);
}

QTEST_GUILESS_MAIN(TestWriteTargets)
#include "test_writetargets.moc"
