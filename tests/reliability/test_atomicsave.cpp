// A save that fails leaves the earlier file as it was and says why. The
// failures are real ones, met by the real planhost saving a plan of about a
// megabyte over a small earlier file: a tiny file system that fills up and
// one mounted read-only (when this user may mount), the process's file-size
// limit, the process killed by that limit in the middle of writing, and a
// target the file system will not let anyone replace.
#include "mspdiwriter.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr rlim_t FileSizeLimit = 64 * 1024;

// A plan whose saved form is far larger than the small file system and
// the file-size limit.
planhost::Project largePlan()
{
    planhost::Project project;
    project.setName(QStringLiteral("large"));
    for (int number = 1; number <= 3000; ++number)
        project.addTask(QStringLiteral("Task number %1 of the large plan").arg(number));
    return project;
}

bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

struct SaveRun
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    int signal = 0;
    QString errors;
};

} // namespace

class TestAtomicSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void failedSaveKeepsTheEarlierFile_data();
    void failedSaveKeepsTheEarlierFile();

private:
    // Prepares the folder the row saves into; "" when it made it, or why not.
    QString prepare(const QString &failure, const QString &folder);
    SaveRun save(const QString &failure, const QString &target);

    vantor::test::TempTree m_tree;
    QString m_input;
    QString m_mounted;
    QString m_immutable;
};

void TestAtomicSave::initTestCase()
{
    QVERIFY(QFileInfo(vantor::test::planhostProgram()).isExecutable());
    m_input = m_tree.path(QStringLiteral("large.xml"));
    planhost::MspdiWriter::save(largePlan(), m_input);
    QVERIFY(QFileInfo(m_input).size() > 16 * qint64(FileSizeLimit));
}

void TestAtomicSave::cleanup()
{
    if (!m_immutable.isEmpty())
        setImmutable(m_immutable, false);
    m_immutable.clear();
    if (!m_mounted.isEmpty())
        ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    m_mounted.clear();
}

void TestAtomicSave::failedSaveKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason"); // what the message says, "" when the process is killed
    QTest::newRow("full file system") << "full" << "No space left on device";
    QTest::newRow("read-only file system") << "read-only" << "is not writable";
    QTest::newRow("file size limit") << "size limit" << "File too large";
    QTest::newRow("killed mid-write") << "killed" << "";
    QTest::newRow("target cannot be replaced") << "immutable" << "is not writable";
}

QString TestAtomicSave::prepare(const QString &failure, const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (failure == QLatin1String("full") || failure == QLatin1String("read-only")) {
        if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
            return QStringLiteral("a tiny file system cannot be mounted here (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
        m_mounted = folder;
    }
    return {};
}

SaveRun TestAtomicSave::save(const QString &failure, const QString &target)
{
    QProcess planhost;
    planhost.setProgram(vantor::test::planhostProgram());
    planhost.setArguments({QStringLiteral("--save-as"), target, m_input});
    if (failure == QLatin1String("size limit") || failure == QLatin1String("killed")) {
        const bool killed = failure == QLatin1String("killed");
        planhost.setChildProcessModifier([killed] {
            const rlimit limit{FileSizeLimit, FileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Ignored, the write fails with "File too large"; by default the
            // process is killed where it stands.
            ::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        });
    }
    planhost.start();
    SaveRun run;
    if (!planhost.waitForFinished(120000)) {
        planhost.kill();
        planhost.waitForFinished();
        run.errors = QStringLiteral("planhost did not finish");
        return run;
    }
    run.status = planhost.exitStatus();
    run.exitCode = planhost.exitCode();
    run.errors = QString::fromUtf8(planhost.readAllStandardError());
    return run;
}

void TestAtomicSave::failedSaveKeepsTheEarlierFile()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    const QString folder = m_tree.dir(QStringLiteral("save-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    const QString why = prepare(failure, folder);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));

    const QByteArray earlier("<?xml version=\"1.0\"?>\n<Project><Name>earlier</Name></Project>\n");
    const QString target = folder + QStringLiteral("/plan.xml");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), earlier.size());
    }
    if (failure == QLatin1String("read-only"))
        QCOMPARE(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    if (failure == QLatin1String("immutable")) {
        if (!setImmutable(target, true))
            QSKIP("this user cannot make a file immutable here");
        m_immutable = target;
    }

    const SaveRun run = save(failure, target);
    if (reason.isEmpty()) {
        QCOMPARE(run.status, QProcess::CrashExit);
    } else {
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("Cannot save the file \"%1\"").arg(target)), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(reason), qPrintable(run.errors));
    }

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    // A save that failed cleanly leaves no half-written file beside it.
    if (!reason.isEmpty())
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.xml")});
}

QTEST_GUILESS_MAIN(TestAtomicSave)
#include "test_atomicsave.moc"
