/*
 * Drives AddAllProjectFilesInFolder, the command that asks for an extension and a folder and
 * appends every matching file beneath that folder to a list. The Intake fixture wires the
 * command's FolderIntake services to scripted dialogs, a TestFileSystem with ascending listing
 * order and injectable faults, a recording reporter, a settings map and a log of pointer codes.
 * run() queues the answers and calls the command under a Guard tagged AddFolder, which gathers the
 * reported failures. The tests check the prompts and remembered defaults, the breadth-first order
 * and filtering, that failures are reported without stopping the scan, and that the pointer reads
 * 11 during the scan and 0 after it.
 */
#include "errorreport.h"
#include "filelistview.h"
#include "folderintake.h"
#include "folderstestsupport.h"
#include "formfixture.h"
#include "guard.h"
#include "listcommands.h"
#include "scripteddialogs.h"
#include "settingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace vantor;
using vantor::test::RecordingReporter;
using vantor::test::TempTree;
using vantor::test::TestFileSystem;

namespace {

// The command with scripted answers, settings in a map and the pointer codes
// it set, over a list of its own.
struct Intake
{
    ScriptedDialogs dialogs;
    // Lists folders in ascending order (set in the constructor) so the expected lists are stable;
    // failOn and makePseudo script faults on single paths.
    TestFileSystem fileSystem;
    RecordingReporter reporter; // the command's reports and the scan's
    // Backs readSetting and saveSetting; an absent key yields the caller's default, and a save
    // overwrites any earlier value.
    QMap<QString, QString> settings;
    // Every code passed to setMousePointer, in order; a full scan records 11 and then 0.
    QList<int> pointers;
    FileListView list;

    Intake() { fileSystem.order = TestFileSystem::Order::Ascending; }

    // Builds a fresh FolderIntake on each call whose lambdas capture this, so the Intake must
    // outlive the returned value. A test may replace one member, as the settings-failure test does
    // with saveSetting.
    FolderIntake services()
    {
        FolderIntake intake;
        intake.dialogs = &dialogs;
        intake.fileSystem = &fileSystem;
        intake.scanReporter = &reporter;
        intake.readSetting = [this](const QString &key, const QString &defaultValue) {
            return settings.value(key, defaultValue);
        };
        intake.saveSetting = [this](const QString &key, const QString &value) { settings.insert(key, value); };
        intake.setMousePointer = [this](int code) { pointers.append(code); };
        return intake;
    }

    // Queues one answer for the extension prompt and one for the folder picker; an empty folder
    // string acts as a cancelled picker, as cancelledPickerKeepsTheLastFolder shows.
    void run(const QString &extension, const QString &folder)
    {
        dialogs.inputAnswers.enqueue(extension);
        dialogs.folderAnswers.enqueue(folder);
        run();
    }

    // With no answer queued, the extension prompt counts as cancelled, which the cancel case of
    // cancelledOrEmptyExtensionEndsTheCommand relies on.
    void run()
    {
        Guard guard(tags::AddFolder, reporter);
        AddAllProjectFilesInFolder(list, services(), guard);
    }

    // Strips the tree's root prefix so expected paths read like /sub/d.mpp; texts from outside the
    // tree are kept whole.
    QStringList entries(const TempTree &tree) const
    {
        QStringList result;
        for (const QString &text : list.items().texts())
            result.append(text.startsWith(tree.root()) ? text.mid(tree.root().size()) : text);
        return result;
    }
};

// A tree with every case the intake tells apart.
void fillTree(TempTree &tree)
{
    // From the expectations for *, the scan takes .readonly.mpp but not .plain.mpp or ~$lock.mpp,
    // enters .hiddenFolder, and passes over system and denied without any report.
    tree.file("a.mpp");
    tree.file("b.txt");
    tree.file("C.TXT");
    tree.file("~$lock.mpp");
    tree.file(".plain.mpp");    // 34: left out
    tree.file(".readonly.mpp"); // 35: taken
    tree.file("sub/d.mpp");
    tree.file("sub/deeper/e.txt");
    tree.file(".hiddenFolder/f.mpp");
    tree.file("system/g.mpp");
    tree.file("denied/h.mpp");
}

void prepareFaults(TempTree &tree, TestFileSystem &fileSystem)
{
    // This failing access check is the only difference between the two hidden .mpp files, and the
    // expected lists take this one while leaving .plain.mpp out.
    fileSystem.failOn(FaultyFileSystem::Call::Access, tree.path(".readonly.mpp"), EACCES);
    // Marked as a pseudo folder, so g.mpp never appears in any expected list.
    fileSystem.makePseudo(tree.path("system"));
    // A read that fails with EACCES is skipped silently, unlike the EIO failure in
    // listingFailuresAreReportedAndTheCommandGoesOn, which is reported.
    fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("denied"), EACCES);
}

} // namespace

class TestFolderIntake : public QObject
{
    Q_OBJECT
private slots:
    void cancelledOrEmptyExtensionEndsTheCommand_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("cancel") << false;
        QTest::newRow("emptied answer") << true;
    }
    // Cancelling the extension prompt, or answering it with an empty string, ends the command
    // before the folder picker: no setting is saved, no pointer code is set, and existing entries
    // stay.
    void cancelledOrEmptyExtensionEndsTheCommand()
    {
        QFETCH(bool, answered);
        Intake intake;
        AddFileEntry(intake.list, QStringLiteral("/kept.mpp"));
        if (answered)
            intake.dialogs.inputAnswers.enqueue(QString());
        intake.run();
        QVERIFY(intake.settings.isEmpty());
        QVERIFY(intake.dialogs.folderRequests.isEmpty());
        QCOMPARE(intake.list.items().texts(), QStringList{"/kept.mpp"});
        QVERIFY(intake.pointers.isEmpty());
    }

    // An empty folder answer still saves the extension, but it keeps the earlier LastFolder and
    // adds nothing.
    void cancelledPickerKeepsTheLastFolder()
    {
        Intake intake;
        intake.settings.insert(LastFolderKey, QStringLiteral("/earlier"));
        intake.run(QStringLiteral("txt"), QString());
        QCOMPARE(intake.settings.value(ExtensionKey), QStringLiteral("txt"));
        QCOMPARE(intake.settings.value(LastFolderKey), QStringLiteral("/earlier"));
        QCOMPARE(intake.list.count(), 0);
        QVERIFY(intake.pointers.isEmpty());
    }

    // The first run offers mpp and an empty start folder. The second offers what the first saved,
    // txt and the Plans folder; its picker is cancelled, so only the extension changes, to xml.
    void offersDefaultsThenTheRememberedAnswers()
    {
        TempTree tree;
        tree.file("Plans/a.txt");
        Intake intake;
        intake.run(QStringLiteral("txt"), tree.path("Plans"));
        QCOMPARE(intake.dialogs.inputs.first().prompt,
                 QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all "
                                "doc files, etc.)"));
        QCOMPARE(intake.dialogs.inputs.first().title, applicationTitle());
        QCOMPARE(intake.dialogs.inputs.first().defaultAnswer, QStringLiteral("mpp"));
        QCOMPARE(intake.dialogs.folderRequests.first().instruction, QStringLiteral("Please select folder:"));
        QCOMPARE(intake.dialogs.folderRequests.first().startFolder, QString());

        intake.run(QStringLiteral("xml"), QString());
        QCOMPARE(intake.dialogs.inputs.last().defaultAnswer, QStringLiteral("txt"));
        QCOMPARE(intake.dialogs.folderRequests.last().startFolder, tree.path("Plans"));
        QCOMPARE(intake.settings.value(ExtensionKey), QStringLiteral("xml"));
    }

    void addsQualifyingFilesBreadthFirst_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all files") << "*"
                                   << QStringList{"/.readonly.mpp", "/C.TXT", "/a.mpp", "/b.txt", "/.hiddenFolder/f.mpp",
                                                  "/sub/d.mpp", "/sub/deeper/e.txt"};
        QTest::newRow("txt, any case") << "txt" << QStringList{"/C.TXT", "/b.txt", "/sub/deeper/e.txt"};
        QTest::newRow("mpp") << "mpp"
                             << QStringList{"/.readonly.mpp", "/a.mpp", "/.hiddenFolder/f.mpp", "/sub/d.mpp"};
        QTest::newRow("nothing matches") << "doc" << QStringList();
    }
    // Breadth-first means a folder's own files, in ascending order, come before those of its
    // subfolders, and the extension match ignores case, so txt takes C.TXT. In ascending order the
    // dot sorts before uppercase and uppercase before lowercase, hence /.readonly.mpp, then
    // /C.TXT, then /a.mpp.
    void addsQualifyingFilesBreadthFirst()
    {
        QFETCH(QString, extension);
        QFETCH(QStringList, expected);
        TempTree tree;
        fillTree(tree);
        Intake intake;
        prepareFaults(tree, intake.fileSystem);
        intake.run(extension, tree.root());
        QCOMPARE(intake.entries(tree), expected);
        QCOMPARE(intake.settings.value(LastFolderKey), tree.root());
        QVERIFY(intake.reporter.reports.isEmpty());
        QVERIFY(intake.dialogs.messages.isEmpty());
        // The pointer is 11 while scanning, then 0, with no other code in between, even though
        // faults were hit.
        QCOMPARE(intake.pointers, (QList<int>{11, 0}));
    }

    // Entries are appended and never deduplicated: one existing x.mpp plus one per run gives
    // three.
    void newEntriesFollowTheOldOnesEveryRun()
    {
        TempTree tree;
        tree.file("x.mpp");
        Intake intake;
        AddFileEntry(intake.list, tree.path("x.mpp"));
        intake.run(QStringLiteral("mpp"), tree.root());
        intake.run(QStringLiteral("mpp"), tree.root());
        QCOMPARE(intake.entries(tree), (QStringList{"/x.mpp", "/x.mpp", "/x.mpp"}));
    }

    // Samples the latest pointer code at each folder read. Every sample is 11, so the wait pointer
    // is set before the first read and cleared only after the last.
    void waitPointerWhileScanning()
    {
        TempTree tree;
        tree.file("sub/a.mpp");
        Intake intake;
        QList<int> seen;
        intake.fileSystem.beforeCall = [&](FaultyFileSystem::Call call, const QByteArray &) {
            if (call == FaultyFileSystem::Call::ReadFolder)
                seen.append(intake.pointers.isEmpty() ? -1 : intake.pointers.last());
        };
        intake.run(QStringLiteral("mpp"), tree.root());
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen, QList<int>(seen.size(), 11));
        QCOMPARE(intake.pointers.last(), 0);
    }

    // With the file system rooted at the tree, choosing / yields /top.mpp rather than a doubled
    // slash, and / itself is what gets remembered.
    void theTopGivesSingleSlashPaths()
    {
        TempTree tree;
        tree.file("top.mpp");
        tree.file("A/inner.mpp");
        Intake intake;
        intake.fileSystem.root = QFile::encodeName(tree.root());
        intake.run(QStringLiteral("mpp"), QStringLiteral("/"));
        QCOMPARE(intake.settings.value(LastFolderKey), QStringLiteral("/"));
        QCOMPARE(intake.list.items().texts(), (QStringList{"/top.mpp", "/A/inner.mpp"}));
    }

    // The EIO read failure on b yields exactly one report tagged AddFolder, while a and c are
    // still scanned and the pointer still ends at 0.
    void listingFailuresAreReportedAndTheCommandGoesOn()
    {
        TempTree tree;
        tree.file("a/1.mpp");
        tree.file("b/2.mpp");
        tree.file("c/3.mpp");
        Intake intake;
        intake.fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("b"), EIO);
        intake.run(QStringLiteral("mpp"), tree.root());
        QCOMPARE(intake.entries(tree), (QStringList{"/a/1.mpp", "/c/3.mpp"}));
        QCOMPARE(intake.reporter.reports.size(), 1);
        QCOMPARE(intake.reporter.reports.first().tag, tags::AddFolder);
        QCOMPARE(intake.reporter.reports.first().line, 124);
        QCOMPARE(intake.pointers, (QList<int>{11, 0}));
    }

    // Every save throws Failure. The guard records two reports with distinct line fields, and the
    // command still goes on to add a.mpp.
    void settingsFailureIsReportedAndTheCommandGoesOn()
    {
        TempTree tree;
        tree.file("a.mpp");
        Intake intake;
        intake.dialogs.inputAnswers.enqueue(QStringLiteral("mpp"));
        intake.dialogs.folderAnswers.enqueue(tree.root());
        FolderIntake services = intake.services();
        services.saveSetting = [](const QString &, const QString &) {
            throw Failure(75, QStringLiteral("Path/File access error"));
        };
        Guard guard(tags::AddFolder, intake.reporter);
        AddAllProjectFilesInFolder(intake.list, services, guard);
        QCOMPARE(intake.reporter.reports.size(), 2);
        QCOMPARE(intake.reporter.reports.at(0).line, 104);
        QCOMPARE(intake.reporter.reports.at(1).line, 334);
        QCOMPARE(intake.entries(tree), QStringList{"/a.mpp"});
    }

    // The scan skips the file and the folder whose names hold an invalid byte, without any report,
    // yet enters the folder really named with U+FFFD. good.mpp and inside.mpp are therefore the
    // only entries.
    void unusableNamesNeverStopTheCommand()
    {
        TempTree tree;
        tree.file("good.mpp");
        // Names Qt can neither give nor remove: made and removed by hand.
        const QByteArray root = QFile::encodeName(tree.root());
        const QByteArray badFile = root + "/bad\xff.mpp";
        const QByteArray badFolder = root + "/bad\xff";
        // Set up before the checks so the odd names are removed even when a QVERIFY returns early.
        const auto removeBadNames = qScopeGuard([&] {
            ::unlink(badFile.constData());
            ::rmdir(badFolder.constData());
        });
        const int file = ::open(badFile.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(file >= 0);
        ::close(file);
        QVERIFY(::mkdir(badFolder.constData(), 0755) == 0);
        tree.file("bad\xef\xbf\xbd/inside.mpp"); // a real U+FFFD, which must not be confused with it
        Intake intake;
        intake.run(QStringLiteral("mpp"), tree.root());
        QCOMPARE(intake.entries(tree), (QStringList{"/good.mpp", QString::fromUtf8("/bad\xef\xbf\xbd/inside.mpp")}));
        QVERIFY(intake.reporter.reports.isEmpty());
    }

    // One folder of 100000 files is added in a single run with no report and just one 11-then-0
    // pointer pair.
    void hundredThousandFilesInOneFolder()
    {
        TempTree tree;
        const QByteArray folder = QFile::encodeName(tree.dir("many"));
        constexpr int Count = 100000;
        for (int i = 0; i < Count; ++i) {
            const QByteArray name = folder + "/p" + QByteArray::number(i) + ".mpp";
            const int file = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(file >= 0);
            ::close(file);
        }
        Intake intake;
        intake.run(QStringLiteral("mpp"), tree.path("many"));
        QCOMPARE(intake.list.count(), Count);
        QVERIFY(intake.reporter.reports.isEmpty());
        QCOMPARE(intake.pointers, (QList<int>{11, 0}));
    }

    // Runs the command through the window's button with the scripted file system. At each folder
    // read the test records the window pointer and clicks Clear List, and afterwards it checks
    // that the answers reached the settings store under Extension and LastFolder.
    void buttonOfTheWindow()
    {
        TempTree tree;
        tree.file("Plans/a.mpp");
        tree.file("Plans/sub/b.mpp");
        test::FormFixture fixture;
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Ascending;
        fixture.services.fileSystem = &fileSystem;
        Form1 &form = fixture.form();
        AddFileEntry(*form.ListView1, QStringLiteral("/kept.mpp"));
        // While the folder is scanned the window is busy: Clear List does
        // nothing then.
        QList<int> pointers;
        fileSystem.beforeCall = [&](FaultyFileSystem::Call call, const QByteArray &) {
            if (call != FaultyFileSystem::Call::ReadFolder)
                return;
            pointers.append(form.MousePointer());
            form.PushButton10_Click();
        };
        fixture.dialogs.inputAnswers.enqueue(QStringLiteral("mpp"));
        fixture.dialogs.folderAnswers.enqueue(tree.path("Plans"));
        form.PushButton4->click();
        QCOMPARE(form.ListView1->items().texts(),
                 (QStringList{"/kept.mpp", tree.path("Plans/a.mpp"), tree.path("Plans/sub/b.mpp")}));
        QVERIFY(!pointers.isEmpty());
        QCOMPARE(pointers, QList<int>(pointers.size(), 11));
        QCOMPARE(form.MousePointer(), 0);
        // The folder picker is opened with the main window as its owner.
        QCOMPARE(fixture.dialogs.folderRequests.first().owner, static_cast<QWidget *>(&form));
        const QString app = QString::fromLatin1(SettingsApplication);
        const QString section = QString::fromLatin1(SettingsSection);
        QCOMPARE(fixture.settings.GetSetting(app, section, QStringLiteral("Extension"), QString()), QStringLiteral("mpp"));
        QCOMPARE(fixture.settings.GetSetting(app, section, QStringLiteral("LastFolder"), QString()), tree.path("Plans"));
        QVERIFY(fixture.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestFolderIntake)
#include "test_folderintake.moc"
