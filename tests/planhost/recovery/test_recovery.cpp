// Recovery copies in one process: a copy appears after changes and reads back
// to the same project, owner-only; saving, discarding and quitting remove it;
// copies an earlier run left are offered and restored, kept or discarded;
// two instances never share a copy; only copies that read whole are offered,
// the others reported in one message, the damaged ones set aside and the
// rest left where they are; a copy never outgrows what the readers open; a
// folder that is not the user's (or under a link) is reported, not used.
#include "failure.h"
#include "formatsfileaccess.h"
#include "planfilereader.h"
#include "planwindow.h"
#include "planwindows.h"
#include "recoverycopy.h"
#include "recoverykeeper.h"
#include "recoveryoffer.h"
#include "scriptedwindowdialogs.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace planhost;

Q_DECLARE_METATYPE(planhost::RecoveryAnswer)

namespace {

constexpr int QuietMs = 30;
constexpr int LongestMs = 150;

// A project as a join leaves it: tasks with values, links and resources.
void fill(Project &project, int tasks, const QString &prefix = QStringLiteral("Task"))
{
    for (int i = 0; i < tasks; ++i) {
        Task &task = project.addTask(QStringLiteral("%1 %2").arg(prefix).arg(i + 1));
        task.duration.minutes = 480 * (i % 3 + 1);
        task.percentComplete = i % 101;
        task.start = QDateTime(QDate(2025, 1, 6).addDays(i), QTime(8, 0));
        task.finish = task.start.addSecs(9 * 3600);
        const int row = project.taskCount() - 1;
        if (row > 0)
            project.setPredecessorsText(row, QString::number(row));
        if (i % 4 == 0)
            project.setResourceNamesText(row, QStringLiteral("Ann,Bob[50%]"));
    }
}

uint permissionsOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? uint(info.st_mode & 0777) : 0xFFFFu;
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copyAppearsAfterChangesAndReadsBackEqual();
    void aLongBurstIsWrittenBeforeItEnds();
    void saveDiscardAndQuitRemoveTheCopy_data();
    void saveDiscardAndQuitRemoveTheCopy();
    void leftCopiesAreOffered_data();
    void leftCopiesAreOffered();
    void twoInstancesNeverShareACopy();
    void damagedCopyIsSetAsideAndReported_data();
    void damagedCopyIsSetAsideAndReported();
    void copiesThatCannotBeRestoredAreReportedOnce();
    void aCopyNeverOutgrowsTheReaders();
    void folderNotTheUsersIsReportedNotUsed_data();
    void folderNotTheUsersIsReportedNotUsed();

private:
    // A project changed as a join changes it, in a session of its own.
    int addChangedProject(PlanSession &session, int tasks);
    // Waits until the keeper has written the project's copy.
    bool waitForCopy(RecoveryKeeper &keeper, int projectId);
    // A copy as an instance that died would leave it.
    QString leaveCopy(const Project &project, const RecoveryCopyInfo &info);

    vantor::test::TempTree *m_tree = nullptr;
    QString m_folder;
    FormatsFileAccess m_files;
};

void TestRecovery::init()
{
    m_tree = new vantor::test::TempTree;
    m_folder = m_tree->path(QStringLiteral("state/planhost/recovery"));
}

void TestRecovery::cleanup()
{
    delete m_tree;
}

int TestRecovery::addChangedProject(PlanSession &session, int tasks)
{
    OpenProject &open = session.addProject();
    fill(open.project, tasks);
    session.markModified(open.id);
    return open.id;
}

bool TestRecovery::waitForCopy(RecoveryKeeper &keeper, int projectId)
{
    QSignalSpy written(&keeper, &RecoveryKeeper::copyWritten);
    const bool done = written.wait(5000) && written.first().at(0).toInt() == projectId && written.first().at(1).toBool();
    keeper.waitForWrites();
    return done;
}

QString TestRecovery::leaveCopy(const Project &project, const RecoveryCopyInfo &info)
{
    QString problem;
    RecoveryFolder folder(m_folder);
    if (!folder.prepare(&problem))
        return {};
    const QString copy = folder.newCopyPath();
    RecoveryCopy::write(project, info, copy);
    return copy;
}

void TestRecovery::copyAppearsAfterChangesAndReadsBackEqual()
{
    PlanSession session(m_files);
    RecoveryKeeper keeper(session, RecoveryFolder(m_folder));
    keeper.setDelays(QuietMs, LongestMs);
    // Nothing changed, nothing kept.
    const int untouched = session.addProject().id;
    const int id = addChangedProject(session, 40);
    QVERIFY(waitForCopy(keeper, id));

    const QString copy = keeper.copyOf(id);
    QVERIFY(QFileInfo(copy).isFile());
    QCOMPARE(QFileInfo(copy).absolutePath(), m_folder);
    QVERIFY(keeper.copyOf(untouched).isEmpty());
    QCOMPARE(QDir(m_folder).entryList({QStringLiteral("*.xml")}, QDir::Files).size(), 1);
    QCOMPARE(permissionsOf(m_folder), 0700u);
    QCOMPARE(permissionsOf(copy), 0600u);

    const RecoveryCopyInfo info = RecoveryCopy::readInfo(copy);
    QCOMPARE(info.projectName, QStringLiteral("Project2"));
    QCOMPARE(info.originalPath, QString());
    QVERIFY(qAbs(info.savedAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    const Project copied = RecoveryCopy::readProject(copy);
    QCOMPARE(copied.tasks(), session.find(id)->project.tasks());
    QCOMPARE(copied.resources(), session.find(id)->project.resources());

    // Later changes reach the same copy.
    session.find(id)->project.addTask(QStringLiteral("Added later"));
    session.markModified(id);
    QVERIFY(waitForCopy(keeper, id));
    QCOMPARE(keeper.copyOf(id), copy);
    QCOMPARE(RecoveryCopy::readProject(copy).tasks(), session.find(id)->project.tasks());
}

// Calls that keep coming (a long join) do not hold the copy back for ever.
void TestRecovery::aLongBurstIsWrittenBeforeItEnds()
{
    PlanSession session(m_files);
    RecoveryKeeper keeper(session, RecoveryFolder(m_folder));
    keeper.setDelays(LongestMs, 3 * LongestMs);
    const int id = addChangedProject(session, 1);
    QSignalSpy written(&keeper, &RecoveryKeeper::copyWritten);
    QElapsedTimer burst;
    burst.start();
    while (written.isEmpty() && burst.elapsed() < 5000) {
        session.find(id)->project.addTask(QStringLiteral("More"));
        session.markModified(id);
        QTest::qWait(LongestMs / 10);
    }
    QCOMPARE(written.size(), 1);
    QVERIFY(burst.elapsed() < 6 * LongestMs);
}

void TestRecovery::saveDiscardAndQuitRemoveTheCopy_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("saved") << "save";
    QTest::newRow("closed, changes discarded") << "discard";
    QTest::newRow("instance quits") << "quit";
}

void TestRecovery::saveDiscardAndQuitRemoveTheCopy()
{
    QFETCH(QString, ending);
    PlanSession session(m_files);
    ScriptedWindowDialogs dialogs;
    {
        RecoveryKeeper keeper(session, RecoveryFolder(m_folder));
        keeper.setDelays(QuietMs, LongestMs);
        PlanWindows windows(session, dialogs);
        const int id = addChangedProject(session, 5);
        QVERIFY(waitForCopy(keeper, id));
        const QString copy = keeper.copyOf(id);
        QVERIFY(QFile::exists(copy));
        QVERIFY(QFile::exists(RecoveryFolder::lockPathOf(copy)));

        if (ending == QLatin1String("save")) {
            dialogs.savePaths.enqueue(m_tree->path(QStringLiteral("saved.xml")));
            QVERIFY(windows.windowOf(id)->save());
        } else if (ending == QLatin1String("discard")) {
            dialogs.saveAnswers.enqueue(SaveAnswer::Discard);
            QVERIFY(windows.windowOf(id)->close());
        } else {
            windows.closeAllWithoutAsking();
        }
        keeper.waitForWrites();
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!QFile::exists(RecoveryFolder::lockPathOf(copy)));
        if (ending == QLatin1String("save")) {
            // Changed again after the save: a new copy.
            session.find(id)->project.addTask(QStringLiteral("After saving"));
            session.markModified(id);
            QVERIFY(waitForCopy(keeper, id));
            QVERIFY(QFile::exists(keeper.copyOf(id)));
            windows.closeAllWithoutAsking();
        }
    }
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestRecovery::leftCopiesAreOffered_data()
{
    QTest::addColumn<RecoveryAnswer>("answer");
    QTest::newRow("restore") << RecoveryAnswer::Restore;
    QTest::newRow("keep for later") << RecoveryAnswer::KeepForLater;
    QTest::newRow("discard") << RecoveryAnswer::Discard;
}

void TestRecovery::leftCopiesAreOffered()
{
    QFETCH(RecoveryAnswer, answer);
    Project joined;
    fill(joined, 30, QStringLiteral("Joined"));
    const QDateTime savedAt = QDateTime::currentDateTimeUtc().addSecs(-300);
    const QString original = m_tree->path(QStringLiteral("plans/site.mpp"));
    const QString first = leaveCopy(joined, {QString(), QStringLiteral("Project1"), savedAt});
    Project opened;
    fill(opened, 3, QStringLiteral("Opened"));
    const QString second = leaveCopy(opened, {original, QStringLiteral("site.mpp"), savedAt});
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Left by an instance that was killed: its lock file is still there.
    QFile stale(RecoveryFolder::lockPathOf(first));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("999999\nplanhost\n" + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
                + QSysInfo::bootUniqueId() + '\n');
    stale.close();

    PlanSession session(m_files);
    const int active = session.addProject().id;
    ScriptedWindowDialogs dialogs;
    dialogs.recoveryAnswers.enqueue(answer);
    RecoveryKeeper keeper(session, RecoveryFolder(m_folder));
    offerRecoveredProjects(keeper, dialogs);

    QCOMPARE(dialogs.errors, QStringList());
    QCOMPARE(dialogs.recoveryOffers.size(), 1);
    QList<LeftCopy> offered = dialogs.recoveryOffers.first();
    QCOMPARE(offered.size(), 2);
    if (offered[0].path != first)
        std::swap(offered[0], offered[1]);
    QCOMPARE(offered[0].path, first);
    QCOMPARE(offered[0].info.projectName, QStringLiteral("Project1"));
    QCOMPARE(offered[0].info.originalPath, QString());
    QCOMPARE(offered[1].info.projectName, QStringLiteral("site.mpp"));
    QCOMPARE(offered[1].info.originalPath, original);
    QCOMPARE(offered[1].info.savedAt, savedAt);

    if (answer == RecoveryAnswer::Restore) {
        QCOMPARE(session.projects().size(), size_t(3));
        // The project the user (or a join) works on stays the active one.
        QCOMPARE(session.active()->id, active);
        const bool inOrder = session.projects()[1]->displayName == QLatin1String("Project1");
        const OpenProject &restored = *session.projects()[inOrder ? 1 : 2];
        QCOMPARE(restored.displayName, QStringLiteral("Project1"));
        QVERIFY(restored.modified);
        QVERIFY(restored.path.isEmpty());
        QCOMPARE(restored.project.tasks(), joined.tasks());
        OpenProject &restoredOpened = *session.projects()[inOrder ? 2 : 1];
        QCOMPARE(restoredOpened.project.tasks(), opened.tasks());
        // The restored projects keep their copies until they are saved.
        QCOMPARE(keeper.copyOf(restored.id), first);
        QCOMPARE(keeper.copyOf(restoredOpened.id), second);
        QVERIFY(QFile::exists(first) && QFile::exists(second));
        // A restored project has no path of its own; its next copy still
        // names the file it was first opened from.
        QVERIFY(restoredOpened.path.isEmpty());
        keeper.setDelays(QuietMs, LongestMs);
        fill(restoredOpened.project, 5, QStringLiteral("Changed"));
        session.markModified(restoredOpened.id);
        QVERIFY(waitForCopy(keeper, restoredOpened.id));
        QCOMPARE(RecoveryCopy::readProject(second).tasks().size(), restoredOpened.project.tasks().size());
        QCOMPARE(RecoveryCopy::readInfo(second).originalPath, original);
    } else {
        QCOMPARE(session.projects().size(), size_t(1));
        QCOMPARE(QFile::exists(first), answer == RecoveryAnswer::KeepForLater);
        QCOMPARE(QFile::exists(second), answer == RecoveryAnswer::KeepForLater);
    }
    // Another start finds them again only when kept for later.
    PlanSession next(m_files);
    RecoveryKeeper nextKeeper(next, RecoveryFolder(m_folder));
    QStringList problems;
    QCOMPARE(nextKeeper.takeLeftCopies(&problems).size(), answer == RecoveryAnswer::KeepForLater ? 2 : 0);
    QCOMPARE(problems, QStringList());
}

void TestRecovery::twoInstancesNeverShareACopy()
{
    PlanSession writing(m_files);
    RecoveryKeeper writer(writing, RecoveryFolder(m_folder));
    writer.setDelays(QuietMs, LongestMs);
    const int id = addChangedProject(writing, 3);
    QVERIFY(waitForCopy(writer, id));

    // A second instance starting now leaves the running one's copy alone.
    PlanSession starting(m_files);
    RecoveryKeeper other(starting, RecoveryFolder(m_folder));
    QStringList problems;
    QCOMPARE(other.takeLeftCopies(&problems).size(), 0);

    // A left copy taken by one start is not offered by another.
    Project left;
    fill(left, 2);
    leaveCopy(left, {QString(), QStringLiteral("Left"), QDateTime::currentDateTimeUtc()});
    QCOMPARE(other.takeLeftCopies(&problems).size(), 1);
    PlanSession third(m_files);
    RecoveryKeeper thirdKeeper(third, RecoveryFolder(m_folder));
    QCOMPARE(thirdKeeper.takeLeftCopies(&problems).size(), 0);
    QCOMPARE(problems, QStringList());
}

void TestRecovery::damagedCopyIsSetAsideAndReported_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("setAside");

    const QByteArray header = "<?xml version=\"1.0\"?>\n<?planhost-recovery original=\"\" name=\"Cut\" "
                              "saved=\"2025-01-01T10:00:00.000Z\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">";
    QTest::newRow("empty") << QByteArray() << "it is empty" << true;
    QTest::newRow("not ours") << QByteArray("<?xml version=\"1.0\"?>\n<Project/>\n") << "not a recovery copy" << true;
    QTest::newRow("garbage") << QByteArray("\x01\x02 not xml at all") << "not a recovery copy" << true;
    QTest::newRow("cut short after the header") << header + "<Tasks><Task><UID>1" << "ends in the middle of the document" << true;
    // As an earlier planhost could write it: whole, but not readable again.
    QTest::newRow("a date no plan may hold")
        << header + "<Tasks><Task><UID>1</UID><ID>1</ID><Name>Far</Name><Finish>12309-03-04T17:00:00</Finish></Task></Tasks></Project>"
        << "not a date" << true;
    // Grown past the readers' limit (made sparse below): the work in it is
    // whole, so it stays for a planhost that can take it.
    QTest::newRow("larger than the readers take") << header << "more than any plan file" << false;
}

void TestRecovery::damagedCopyIsSetAsideAndReported()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(bool, setAside);
    Project good;
    fill(good, 2);
    const QString goodCopy = leaveCopy(good, {QString(), QStringLiteral("Good"), QDateTime::currentDateTimeUtc()});
    const QString damaged = m_tree->file(QStringLiteral("state/planhost/recovery/copy-0-damaged.xml"), content);
    if (!setAside)
        QVERIFY(QFile::resize(damaged, PlanFileReader::MaxFileSize + 1));
    const QByteArray before = vantor::test::fileHash(damaged);

    PlanSession session(m_files);
    ScriptedWindowDialogs dialogs;
    dialogs.recoveryAnswers.enqueue(RecoveryAnswer::Restore);
    RecoveryKeeper keeper(session, RecoveryFolder(m_folder));
    offerRecoveredProjects(keeper, dialogs);

    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors.first().contains(damaged) && dialogs.errors.first().contains(reason), qPrintable(dialogs.errors.first()));
    // Only what can be restored is offered.
    QCOMPARE(dialogs.recoveryOffers.size(), 1);
    QCOMPARE(dialogs.recoveryOffers.first().size(), 1);
    QCOMPARE(dialogs.recoveryOffers.first().first().path, goodCopy);
    const QString kept = setAside ? damaged + QStringLiteral(".damaged") : damaged;
    QVERIFY2(dialogs.errors.first().contains(setAside ? QStringLiteral("kept aside as \"%1\"").arg(kept)
                                                       : QStringLiteral("stays where it is")),
             qPrintable(dialogs.errors.first()));
    QCOMPARE(QFile::exists(damaged), !setAside);
    QCOMPARE(vantor::test::fileHash(kept), before);
    // The readable copy is restored all the same.
    QCOMPARE(session.projects().size(), size_t(1));
    QCOMPARE(session.projects().front()->project.tasks(), good.tasks());
}

// However many copies cannot be restored, one message names them all.
void TestRecovery::copiesThatCannotBeRestoredAreReportedOnce()
{
    QStringList damaged;
    for (int i = 0; i < 30; ++i)
        damaged << m_tree->file(QStringLiteral("state/planhost/recovery/copy-%1.xml").arg(i, 2, 10, QLatin1Char('0')), "garbage");
    PlanSession session(m_files);
    ScriptedWindowDialogs dialogs;
    RecoveryKeeper keeper(session, RecoveryFolder(m_folder));
    offerRecoveredProjects(keeper, dialogs);
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors.first().startsWith(QStringLiteral("30 recovery copies cannot be restored")),
             qPrintable(dialogs.errors.first()));
    for (const QString &copy : std::as_const(damaged))
        QVERIFY2(dialogs.errors.first().contains(copy), qPrintable(copy));
    QVERIFY(dialogs.recoveryOffers.isEmpty());
}

// A copy that would grow past what the readers open is not written: the
// last copy stays as it was and is restored whole.
void TestRecovery::aCopyNeverOutgrowsTheReaders()
{
    Project small;
    fill(small, 3);
    const RecoveryCopyInfo info{QString(), QStringLiteral("Project1"), QDateTime::currentDateTimeUtc()};
    const QString copy = leaveCopy(small, info);
    const QByteArray before = vantor::test::fileHash(copy);
    Project grown = small;
    fill(grown, 10, QStringLiteral("More"));
    try {
        RecoveryCopy::write(grown, info, copy, QFileInfo(copy).size() + 100);
        QFAIL("a copy larger than the limit was written");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(copy) && failure.description().contains(QLatin1String("the most a plan file may hold")),
                 qPrintable(failure.description()));
    }
    QCOMPARE(vantor::test::fileHash(copy), before);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(copy).fileName()});

    PlanSession session(m_files);
    ScriptedWindowDialogs dialogs;
    dialogs.recoveryAnswers.enqueue(RecoveryAnswer::Restore);
    RecoveryKeeper keeper(session, RecoveryFolder(m_folder));
    offerRecoveredProjects(keeper, dialogs);
    QCOMPARE(dialogs.errors, QStringList());
    QCOMPARE(session.projects().size(), size_t(1));
    QCOMPARE(session.projects().front()->project.tasks(), small.tasks());
}

void TestRecovery::folderNotTheUsersIsReportedNotUsed_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("another user's folder") << QString();
    QTest::newRow("a link to a folder") << "state/planhost/recovery";
    QTest::newRow("a link above it") << "state/planhost";
}

void TestRecovery::folderNotTheUsersIsReportedNotUsed()
{
    QFETCH(QString, link);
    uid_t owner = RecoveryFolder::currentUser();
    if (!link.isEmpty()) {
        // The link leads to folders of this user all the same.
        m_tree->dir(QStringLiteral("elsewhere/recovery"));
        m_tree->dir(link.section(u'/', 0, -2));
        m_tree->link(link, m_tree->path(link == QLatin1String("state/planhost") ? QStringLiteral("elsewhere")
                                                                                : QStringLiteral("elsewhere/recovery")));
    } else {
        m_tree->dir(QStringLiteral("state/planhost/recovery"));
        // The folder there belongs to someone else as far as this instance knows.
        owner += 1;
    }
    Project left;
    fill(left, 2);
    RecoveryCopy::write(left, {QString(), QStringLiteral("Left"), QDateTime::currentDateTimeUtc()},
                        m_tree->path(QStringLiteral("state/planhost/recovery/copy-1.xml")));
    const QStringList before = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);

    PlanSession session(m_files);
    ScriptedWindowDialogs dialogs;
    RecoveryKeeper keeper(session, RecoveryFolder(m_folder, owner));
    keeper.setDelays(QuietMs, LongestMs);
    offerRecoveredProjects(keeper, dialogs);
    QVERIFY(!keeper.isKeeping());
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors.first().contains(m_folder) && dialogs.errors.first().contains(QStringLiteral("not a folder of this user")),
             qPrintable(dialogs.errors.first()));
    QVERIFY(dialogs.recoveryOffers.isEmpty());

    // Changes are not copied into it either.
    addChangedProject(session, 3);
    QTest::qWait(3 * LongestMs);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), before);
}

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
