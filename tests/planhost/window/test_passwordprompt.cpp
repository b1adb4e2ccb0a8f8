// A binary plan protected by a password for reading (the 2000-2003 sample
// beside the project, whose password is "password"): the window asks for
// the password through its dialogs and asks again after a wrong one,
// automation's FileOpen fails without it and opens with it, --save-as
// refuses it, and a file with only a password against changes opens as
// before.
#include "applicationobject.h"
#include "compoundfile.h"
#include "formatsfileaccess.h"
#include "mppfixtures.h"
#include "mppreader.h"
#include "planpassworderror.h"
#include "planwindow.h"
#include "plansession.h"
#include "propsblock.h"
#include "scriptedwindowdialogs.h"
#include "testsupport.h"

#include <QProcess>
#include <QTest>

using namespace planhost;

namespace {

// The bare file name, not the path: each password question is expected to name the file this way,
// and readMpp is given it as the file's name.
const QString ProtectedName = QStringLiteral("password-protected-mpp9.mpp");
// The sample's only task; each successful open is compared against a list holding just this name.
const QString TaskName = QStringLiteral("Task from a password protected file");

// Returns the sample's path in the shared directory's "others" folder, or an empty string when
// there is no shared directory or no file there.
QString protectedSample()
{
    const QString shared = vantor::test::sharedDir();
    const QString path = shared + QStringLiteral("/others/") + ProtectedName;
    return !shared.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

// Names in task order, compared as whole lists so that an extra or missing task fails too.
QStringList taskNames(const Project &project)
{
    QStringList names;
    for (const Task &task : project.tasks())
        names << task.name;
    return names;
}

} // namespace

class TestPasswordPrompt : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every case, so each case is skipped rather than failed when the sample is
    // absent.
    void init()
    {
        m_path = protectedSample();
        if (m_path.isEmpty())
            QSKIP("the protected sample (../shared/others) is not beside the project");
    }

    // Answers are queued in order, and an exhausted queue acts as a cancel. In "wrong, then
    // cancelled", "secret" is refused (one error shown), a second question finds no answer left,
    // so there are 2 questions and no project is added.
    void windowAsksUntilRight_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("wrongShown");
        QTest::addColumn<bool>("opened");
        QTest::newRow("right at once") << QStringList{"password"} << 1 << 0 << true;
        QTest::newRow("wrong, then right") << QStringList{"Password", "password"} << 2 << 1 << true;
        QTest::newRow("cancelled") << QStringList{} << 1 << 0 << false;
        QTest::newRow("wrong, then cancelled") << QStringList{"secret"} << 2 << 1 << false;
    }

    void windowAsksUntilRight()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, questions);
        QFETCH(int, wrongShown);
        QFETCH(bool, opened);
        FormatsFileAccess files;
        PlanSession session(files);
        ScriptedWindowDialogs dialogs;
        PlanWindow window(session, session.addProject().id, dialogs);
        // The file dialog's answer, then one queued password per answer of the row.
        dialogs.openPaths << m_path;
        for (const QString &answer : answers)
            dialogs.passwords << answer;

        window.openFile();
        // QStringList(questions, ProtectedName) holds `questions` copies of the name, so every
        // prompt must name the file by its file name.
        QCOMPARE(dialogs.passwordQuestions, QStringList(questions, ProtectedName));
        QCOMPARE(dialogs.errors.size(), wrongShown);
        for (const QString &error : std::as_const(dialogs.errors))
            QVERIFY2(error.contains(m_path) && error.contains(QLatin1String("not the file's password")), qPrintable(error));
        // The session already holds the project added for the window, so 2 means the file opened
        // as a second project, which the next check reads as the active one.
        QCOMPARE(int(session.projects().size()), opened ? 2 : 1);
        if (opened)
            QCOMPARE(taskNames(session.active()->project), QStringList{TaskName});
    }

    void automationNeedsThePassword()
    {
        FormatsFileAccess files;
        PlanSession session(files);
        ApplicationObject application(session);
        using vantor::automation::NamedArgument;
        using vantor::automation::Value;
        // Calls FileOpen with the given named arguments and returns the Failure's description, or
        // an empty string when the call succeeds.
        const auto failureOf = [&](const QList<NamedArgument> &named) {
            try {
                application.call(QStringLiteral("FileOpen"), {Value(m_path)}, named);
            } catch (const vantor::Failure &failure) {
                return failure.description();
            }
            return QString();
        };
        QVERIFY(failureOf({}).contains(QStringLiteral("Cannot open the file \"%1\": it is protected by a password").arg(m_path)));
        // "Password" with a capital is recognised as the named argument: the wrong value yields
        // the wrong-password message, not the no-password one.
        QVERIFY(failureOf({{QStringLiteral("Password"), Value(QStringLiteral("wrong"))}}).contains(QLatin1String("not the file's password")));
        // Neither failed open leaves a project behind; nothing else added one here.
        QVERIFY(session.projects().empty());
        // The lower-case "password" spelling opens the file, so both spellings of the argument's
        // name are taken.
        QCOMPARE(failureOf({{QStringLiteral("password"), Value(QStringLiteral("password"))}}), QString());
        QCOMPARE(taskNames(session.active()->project), QStringList{TaskName});
    }

    void saveAsRefuses()
    {
        vantor::test::TempTree tree;
        const QString out = tree.path(QStringLiteral("out.xml"));
        QProcess process;
        // Runs the real program with --save-as, allowing it 30 seconds to finish.
        process.start(vantor::test::planhostProgram(), {QStringLiteral("--save-as"), out, m_path});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(errors.contains(m_path) && errors.contains(QLatin1String("protected by a password")), qPrintable(errors));
        // Refusing means writing nothing at all, not a partial file.
        QVERIFY(!QFile::exists(out));
    }

    // Without the password that guards reading (its block emptied), the file
    // opens without asking, with the same tasks.
    void writeReservationOnlyOpens()
    {
        // Reads the file with its password as the reference, then zeroes one 64-byte block of the
        // Props9 stream found by its key, and reads again without any password, expecting an equal
        // project.
        QByteArray bytes = vantor::test::fileBytes(m_path);
        const Project withPassword = mpp::readMpp(bytes, ProtectedName, QStringLiteral("password"));
        const QStringList props9{QStringLiteral("Props9")};
        const QByteArray stream = mpp::CompoundFile(bytes, ProtectedName).readStream(props9);
        const QByteArray block = mpp::PropsBlock(stream, ProtectedName).value(893386756);
        QCOMPARE(block.size(), 64);
        // The offset is where the block's bytes first appear within the stream.
        vantor::test::patchStream(bytes, props9, stream.indexOf(block), QByteArray(64, '\0'));
        QCOMPARE(mpp::readMpp(bytes, ProtectedName), withPassword);
        // Guards against the comparison passing between two empty projects.
        QCOMPARE(taskNames(withPassword), QStringList{TaskName});
    }

private:
    QString m_path;
};

QTEST_MAIN(TestPasswordPrompt)
#include "test_passwordprompt.moc"
