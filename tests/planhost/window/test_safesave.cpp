// Saving never destroys a plan planhost cannot write: Save on a binary or MPX
// plan goes to Save As with an .xml name, Save As adds .xml to a bare name,
// and no save (window or automation) writes over a plan file in another
// format or under another format's name. The opened files stay byte for byte.
// What a plan held that planhost does not write is said before any save.
#include "failure.h"
#include "formatsfileaccess.h"
#include "planfilereader.h"
#include "planwindow.h"
#include "scriptedwindowdialogs.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QTest>

using namespace planhost;

Q_DECLARE_METATYPE(planhost::LossAnswer)

class TestSafeSave : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveOnAnotherFormatGoesToSaveAs_data();
    void saveOnAnotherFormatGoesToSaveAs();
    void saveAsRefusesAnotherFormat_data();
    void saveAsRefusesAnotherFormat();
    void saveAsAddsXmlToABareName();
    void sessionNeverWritesOverAnotherFormat();
    void saveSaysWhatItLeavesOut_data();
    void saveSaysWhatItLeavesOut();

private:
    // A copy of a plan file in the test's folder, opened in a window.
    PlanWindow *openCopy(const QString &source, const QString &name);

    vantor::test::TempTree *m_tree = nullptr;
    FormatsFileAccess m_files;
    PlanSession *m_session = nullptr;
    ScriptedWindowDialogs *m_dialogs = nullptr;
    PlanWindow *m_window = nullptr;
    QString m_opened;
};

namespace {

QString mppSample()
{
    const QString shared = vantor::test::sharedDir();
    const QString path = shared + QStringLiteral("/mpp/task-text/task-text-project2003-mpp9.mpp");
    return !shared.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

QString mpxSample()
{
    return vantor::test::testDataDir() + QStringLiteral("/plans/columns.mpx");
}

// One of the other programs' plans, or "" when they are not there.
QString otherSample(const QString &name)
{
    const QString others = vantor::test::othersDir();
    return others.isEmpty() ? QString() : others + u'/' + name;
}

} // namespace

void TestSafeSave::init()
{
    m_tree = new vantor::test::TempTree;
    m_session = new PlanSession(m_files);
    m_dialogs = new ScriptedWindowDialogs;
}

void TestSafeSave::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete m_session;
    delete m_dialogs;
    delete m_tree;
}

PlanWindow *TestSafeSave::openCopy(const QString &source, const QString &name)
{
    m_opened = m_tree->path(name);
    if (!QFile::copy(source, m_opened))
        return nullptr;
    const int id = m_session->openFile(m_opened, false).id;
    m_window = new PlanWindow(*m_session, id, *m_dialogs);
    return m_window;
}

void TestSafeSave::saveOnAnotherFormatGoesToSaveAs_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("giveName");

    QTest::newRow("mpp, changed, saved as xml") << mppSample() << "plan.mpp" << true << true;
    QTest::newRow("mpp, unchanged, cancelled") << mppSample() << "plan.mpp" << false << false;
    QTest::newRow("mpx, changed, saved as xml") << mpxSample() << "plan.mpx" << true << true;
    QTest::newRow("mpx, unchanged, saved as xml") << mpxSample() << "plan.mpx" << false << true;
    // The content decides, not the name: an MPX file called .xml.
    QTest::newRow("mpx content named .xml") << mpxSample() << "plan.xml" << true << true;
    QTest::newRow("XER content named .xml") << otherSample(QStringLiteral("PredecessorCalendar.xer")) << "plan.xml" << true << true;
}

void TestSafeSave::saveOnAnotherFormatGoesToSaveAs()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(bool, changed);
    QFETCH(bool, giveName);
    if (source.isEmpty())
        QSKIP("the shared plans are not there");
    PlanWindow *window = openCopy(source, name);
    QVERIFY(window);
    const QByteArray before = vantor::test::fileHash(m_opened);
    const int id = window->projectId();
    if (changed) {
        m_session->find(id)->project.addTask(QStringLiteral("Added"));
        m_session->markModified(id);
    }
    const QString saved = m_tree->path(QStringLiteral("plan-saved.xml"));
    if (giveName)
        m_dialogs->savePaths.enqueue(saved);

    QCOMPARE(window->save(), giveName);

    // Asked where, with the file's own name turned into an .xml one.
    const QString suggested = QFileInfo(m_opened).absolutePath() + u'/' + QFileInfo(m_opened).completeBaseName() + QStringLiteral(".xml");
    QCOMPARE(m_dialogs->suggestedSavePaths, QStringList{name.endsWith(QLatin1String(".xml")) ? m_opened : suggested});
    QCOMPARE(vantor::test::fileHash(m_opened), before);
    QCOMPARE(QFile::exists(saved), giveName);
    if (giveName) {
        QCOMPARE(m_session->find(id)->path, saved);
        QCOMPARE(readPlanFile(saved).taskCount(), m_session->find(id)->project.taskCount());
        // The project's file is now Project XML: the next Save writes it in place.
        QVERIFY(window->save());
        QCOMPARE(m_dialogs->suggestedSavePaths.size(), 1);
    }
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TestSafeSave::saveAsRefusesAnotherFormat_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");

    QTest::newRow("over the opened MPX file") << "plan.mpx" << "name of another plan format";
    QTest::newRow("a new .mpp name") << "new.MPP" << "name of another plan format";
    QTest::newRow("over an MPX file named .xml") << "other.xml" << "it is an MPX plan file";
}

void TestSafeSave::saveAsRefusesAnotherFormat()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    PlanWindow *window = openCopy(mpxSample(), QStringLiteral("plan.mpx"));
    QVERIFY(window);
    QVERIFY(QFile::copy(mpxSample(), m_tree->path(QStringLiteral("other.xml"))));
    const QByteArray opened = vantor::test::fileHash(m_opened);
    const QByteArray other = vantor::test::fileHash(m_tree->path(QStringLiteral("other.xml")));

    m_dialogs->savePaths.enqueue(m_tree->path(typed));
    QVERIFY(!window->saveAs());

    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().contains(reason), qPrintable(m_dialogs->errors.first()));
    QCOMPARE(vantor::test::fileHash(m_opened), opened);
    QCOMPARE(vantor::test::fileHash(m_tree->path(QStringLiteral("other.xml"))), other);
    QVERIFY(!QFile::exists(m_tree->path(QStringLiteral("new.MPP"))));
    QCOMPARE(m_session->find(window->projectId())->path, m_opened);
}

void TestSafeSave::saveAsAddsXmlToABareName()
{
    PlanWindow *window = openCopy(mpxSample(), QStringLiteral("plan.mpx"));
    QVERIFY(window);
    m_dialogs->savePaths.enqueue(m_tree->path(QStringLiteral("reviewed")));
    QVERIFY(window->saveAs());
    QVERIFY(!QFile::exists(m_tree->path(QStringLiteral("reviewed"))));
    QCOMPARE(m_session->find(window->projectId())->path, m_tree->path(QStringLiteral("reviewed.xml")));
    QCOMPARE(readPlanFile(m_tree->path(QStringLiteral("reviewed.xml"))).taskCount(),
             m_session->find(window->projectId())->project.taskCount());
}

// Automation saves (FileClose with Save, a project's own Save) pass the session.
void TestSafeSave::sessionNeverWritesOverAnotherFormat()
{
    const QString source = mppSample().isEmpty() ? mpxSample() : mppSample();
    const QString path = m_tree->path(QFileInfo(source).fileName());
    QVERIFY(QFile::copy(source, path));
    const QByteArray before = vantor::test::fileHash(path);
    const int id = m_session->openFile(path, false).id;
    try {
        m_session->save(id);
        QFAIL("the session wrote Project XML over a plan file in another format");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(QStringLiteral("Project XML only")), qPrintable(failure.description()));
    }
    QCOMPARE(vantor::test::fileHash(path), before);
    QCOMPARE(m_session->find(id)->path, path);
}


void TestSafeSave::saveSaysWhatItLeavesOut_data()
{
    QTest::addColumn<LossAnswer>("answer");
    QTest::addColumn<bool>("saved");

    QTest::newRow("cancelled") << LossAnswer::Cancel << false;
    QTest::newRow("saved as") << LossAnswer::SaveAs << true;
}

void TestSafeSave::saveSaysWhatItLeavesOut()
{
    QFETCH(LossAnswer, answer);
    QFETCH(bool, saved);
    // Two projects in one file: planhost opens the first and leaves the second out.
    const QString source = m_tree->file(QStringLiteral("source.xer"),
                                        "ERMHDR\t19.12\t2024-03-01\tProject\tadmin\n"
                                        "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tFirst\n%R\t2\tSecond\n"
                                        "%T\tTASK\n%F\ttask_id\tproj_id\twbs_id\ttask_name\n%R\t5\t1\t\tDig\n%R\t6\t2\t\tFill\n%E\n");
    PlanWindow *window = openCopy(source, QStringLiteral("two.xer"));
    QVERIFY(window);
    const QByteArray before = vantor::test::fileHash(m_opened);
    const QString target = m_tree->path(QStringLiteral("first.xml"));
    m_dialogs->lossAnswers.enqueue(answer);
    m_dialogs->savePaths.enqueue(target);

    QCOMPARE(window->save(), saved);
    QCOMPARE(m_dialogs->lossQuestions.size(), 1);
    const auto &question = m_dialogs->lossQuestions.first();
    QCOMPARE(question.projectName, QStringLiteral("two.xer"));
    QVERIFY2(question.notWritten.join(u'|').contains(QStringLiteral("holds 2 projects")), qPrintable(question.notWritten.join(u'|')));
    // Project XML is never written over the XER file: only a new name is offered.
    QVERIFY(!question.canSaveInPlace);
    QCOMPARE(m_dialogs->suggestedSavePaths.size(), saved ? 1 : 0);
    QCOMPARE(QFile::exists(target), saved);
    QCOMPARE(vantor::test::fileHash(m_opened), before);
    if (saved) {
        // What planhost wrote itself it writes again without asking.
        QVERIFY(window->save());
        QCOMPARE(m_dialogs->lossQuestions.size(), 1);
    }
}

QTEST_MAIN(TestSafeSave)
#include "test_safesave.moc"
