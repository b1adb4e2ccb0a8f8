/*
 * Tests the Add Files command: how CommonDialog turns chosen files into one result text and its
 * filter string into Qt name filters, and how AddProjectFiles appends chosen paths to a
 * FileListView under a Guard that passes failures to a reporter. It also covers the too-many-files
 * limit and the Add button on Form1. run builds a list with its column and any earlier entries,
 * queues one dialog answer and returns the list texts afterwards. RecordingReporter turns each
 * report into one comparable string.
 */
#include "addfiles.h"
#include "commondialog.h"
#include "errorreport.h"
#include "filelistview.h"
#include "formfixture.h"
#include "guard.h"
#include "listcommands.h"
#include "scripteddialogs.h"

#include <QTest>

using namespace vantor;

namespace {

// Keeps the reports a guard hands on.
class RecordingReporter : public FailureReporter
{
public:
    void reportFailure(const QString &tag, int line, const Failure &failure) override
    {
        // Each report reads tag, label, a space, then the failure number, e.g. the tag followed by
        // "112 424".
        reports.append(tag + QString::number(line) + QLatin1Char(' ') + QString::number(failure.number()));
    }
    QStringList reports;
};

QStringList run(const QStringList &before, const QStringList &chosen, ScriptedDialogs &dialogs,
                RecordingReporter &reporter)
{
    FileListView list;
    list.items().addColumn(QStringLiteral("MS Project File(s)"));
    for (const QString &path : before)
        AddFileEntry(list, path);
    CommonDialog dialog(&dialogs);
    dialogs.fileAnswers.enqueue(chosen);
    Guard guard(tags::AddFiles, reporter);
    AddProjectFiles(list, dialog, dialogs, guard);
    return list.items().texts();
}

} // namespace

class TestAddFiles : public QObject
{
    Q_OBJECT
private slots:
    void resultForm_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("result");
        const QChar nul(0);
        QTest::newRow("cancel") << QStringList() << QString();
        QTest::newRow("one file") << QStringList{"/plans/a.mpp"} << "/plans/a.mpp";
        // Several files give their shared folder, then each path relative to it, NUL-separated:
        // "/plans/2021/a.mpp" and "/plans/b.mpp" give "/plans", "2021/a.mpp", "b.mpp"; one file
        // gives its full path and a cancel gives an empty string.
        QTest::newRow("several files") << QStringList{"/plans/a.mpp", "/plans/b.mpp"}
                                       << QString("/plans") + nul + "a.mpp" + nul + "b.mpp";
        QTest::newRow("several at the top") << QStringList{"/x.mpp", "/y.mpp"} << QString("/") + nul + "x.mpp" + nul + "y.mpp";
        QTest::newRow("several in different folders")
            << QStringList{"/plans/2021/a.mpp", "/plans/b.mpp"} << QString("/plans") + nul + "2021/a.mpp" + nul + "b.mpp";
    }
    void resultForm()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, result);
        QCOMPARE(CommonDialog::resultText(chosen), result);
    }

    void filterBecomesNameFilters()
    {
        // Description and pattern alternate around '|'; "*.*" becomes "*", and a description
        // without parentheses gets its patterns appended with ';' turned into spaces, so
        // "Plans|*.mpp;*.xml" gives "Plans (*.mpp *.xml)".
        QCOMPARE(CommonDialog::nameFilters(QStringLiteral("MS Project Files (*.mpp)|*.mpp|All Files (*.*)|*.*")),
                 (QStringList{"MS Project Files (*.mpp)", "All Files (*)"}));
        QCOMPARE(CommonDialog::nameFilters(QStringLiteral("Plans|*.mpp;*.xml")), QStringList{"Plans (*.mpp *.xml)"});
    }

    void addsInTheDialogsOrder_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("cancel") << QStringList() << QStringList();
        // Paths are added as chosen, with no normalising, duplicate, extension or existence check,
        // so a doubled slash and an already listed file both go in.
        QTest::newRow("one file, unchanged") << QStringList{"/plans//a.mpp"} << QStringList{"/plans//a.mpp"};
        QTest::newRow("three files") << QStringList{"/plans/a.mpp", "/plans/b.mpp", "/plans/c.mpp"}
                                     << QStringList{"/plans/a.mpp", "/plans/b.mpp", "/plans/c.mpp"};
        QTest::newRow("two at the top") << QStringList{"/x.mpp", "/y.mpp"} << QStringList{"/x.mpp", "/y.mpp"};
        QTest::newRow("already listed, added again") << QStringList{"/old/one.mpp", "/old/two.mpp"}
                                                     << QStringList{"/old/one.mpp", "/old/two.mpp"};
        QTest::newRow("any extension, even a missing file") << QStringList{"/tmp/none/notes.txt", "/tmp/none/x"}
                                                            << QStringList{"/tmp/none/notes.txt", "/tmp/none/x"};
    }
    void addsInTheDialogsOrder()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, added);
        ScriptedDialogs dialogs;
        RecordingReporter reporter;
        const QStringList before{"/old/one.mpp"};
        QCOMPARE(run(before, chosen, dialogs, reporter), before + added);
        QVERIFY(reporter.reports.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void dialogIsSetUpBeforeEachOpening()
    {
        ScriptedDialogs dialogs;
        CommonDialog dialog(&dialogs);
        dialog.setFileName(QStringLiteral("/earlier/choice.mpp"));
        dialog.setFlags(0);
        FileListView list;
        RecordingReporter reporter;
        Guard guard(tags::AddFiles, reporter);
        AddProjectFiles(list, dialog, dialogs, guard);
        // Flags, title and filter are reset on each call whatever they held before, and a cancel
        // leaves the file name cleared.
        QCOMPARE(dialog.Flags(), 0x280201);
        QCOMPARE(dialog.DialogTitle(), QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
        QCOMPARE(dialog.Filter(), QStringLiteral("MS Project Files (*.mpp)|*.mpp|All Files (*.*)|*.*"));
        QCOMPARE(dialog.FileName(), QString()); // cancelled: no earlier choice offered again
        QCOMPARE(dialogs.fileRequests.size(), 1);
        const OpenFilesRequest &request = dialogs.fileRequests.first();
        QCOMPARE(request.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
        QCOMPARE(request.nameFilters, (QStringList{"MS Project Files (*.mpp)", "All Files (*)"}));
        QVERIFY(request.allowMultiple);
        QVERIFY(request.readOnlyChecked);
        QCOMPARE(list.count(), 0);
    }

    void tooManyFiles()
    {
        QStringList chosen;
        // Each relative name is 85 to 87 characters, so 400 of them with separators come to about
        // 34,800, past the buffer size.
        for (int i = 0; i < 400; ++i)
            chosen.append(QStringLiteral("/plans/") + QString(80, QLatin1Char('n')) + QString::number(i) + ".mpp");
        QVERIFY(CommonDialog::resultText(chosen).size() > CommonDialog::MaxFileSize);
        ScriptedDialogs dialogs;
        RecordingReporter reporter;
        // Overflow is handled as a message, not a failure: nothing is added and the reporter stays
        // empty.
        QCOMPARE(run({"/old/one.mpp"}, chosen, dialogs, reporter), QStringList{"/old/one.mpp"});
        QVERIFY(reporter.reports.isEmpty());
        QCOMPARE(dialogs.messages.size(), 1);
        const MessageRequest &message = dialogs.messages.first();
        QCOMPARE(message.text, QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the "
                                              "\"Add All\" button."));
        QCOMPARE(message.title, applicationTitle());
        QCOMPARE(message.icon, MessageIcon::None);
        QCOMPARE(message.buttons, MessageButtons::Ok);
    }

    void justFitsTheBuffer()
    {
        // One path of exactly the buffer's size is still taken.
        const QString path = QStringLiteral("/") + QString(CommonDialog::MaxFileSize - 1, QLatin1Char('p'));
        ScriptedDialogs dialogs;
        RecordingReporter reporter;
        // The limit is only passed by a result strictly longer than MaxFileSize, so this single
        // path is added without a message.
        QCOMPARE(run({}, {path}, dialogs, reporter), QStringList{path});
        QVERIFY(dialogs.messages.isEmpty());
    }

    void otherFailuresAreReportedAndTheCommandGoesOn()
    {
        // A dialog control without its platform dialog fails to show.
        CommonDialog dialog(nullptr);
        ScriptedDialogs dialogs;
        FileListView list;
        RecordingReporter reporter;
        Guard guard(tags::AddFiles, reporter);
        AddProjectFiles(list, dialog, dialogs, guard);
        // The failure comes from showing the dialog, reported with label 112; the list stays empty
        // and no message box is shown.
        QCOMPARE(reporter.reports, QStringList{tags::AddFiles + QStringLiteral("112 424")});
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(list.count(), 0);
    }

    void buttonOfTheWindow()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        fixture.dialogs.fileAnswers.enqueue({"/plans/a.mpp", "/plans/b.mpp"});
        form.PushButton1->click();
        QCOMPARE(form.ListView1->items().texts(), (QStringList{"/plans/a.mpp", "/plans/b.mpp"}));
        // No busy check: the command also runs under the hourglass.
        form.setMousePointer(11);
        fixture.dialogs.fileAnswers.enqueue({"/plans/c.mpp"});
        form.PushButton1->click();
        QCOMPARE(form.ListView1->count(), 3);
        // The form's own dialog control ends up with the same flags as in the direct test.
        QCOMPARE(form.CommonDialog1().Flags(), 0x280201);
    }

    void tooManyFilesThroughTheWindow()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        QStringList chosen;
        for (int i = 0; i < 400; ++i)
            chosen.append(QStringLiteral("/plans/") + QString(80, QLatin1Char('n')) + QString::number(i) + ".mpp");
        fixture.dialogs.fileAnswers.enqueue(chosen);
        form.PushButton1->click();
        // Through the window the same overflow yields the shared too-many-files text and an
        // unchanged, empty list.
        QCOMPARE(form.ListView1->count(), 0);
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        QCOMPARE(fixture.dialogs.messages.first().text, TooManyFilesMessage);
    }
};

QTEST_MAIN(TestAddFiles)
#include "test_addfiles.moc"
