/*
 * Checks BrowseForFolder against scripted dialogs and against a real QFileDialog. The scripted
 * runs queue one answer and record the request, so the tests can see how answers are cleaned into
 * a folder or into an empty cancel. They also see which owner, text and start folder the dialog
 * received. The real run confirms the dialog as soon as it shows, so the folder it opened at comes
 * back as the result.
 */
#include "filesystem.h"
#include "folderpicker.h"
#include "qtdialogs.h"
#include "scripteddialogs.h"
#include "testsupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace vantor;
using vantor::test::TempTree;

class TestFolderPicker : public QObject
{
    Q_OBJECT
private slots:
    // An empty answer stands for cancel; answers that are files or no longer exist also give back
    // an empty result.
    void answers_data()
    {
        QTest::addColumn<QString>("answer"); // "@" stands for the tree's root
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancel") << "" << "";
        QTest::newRow("folder") << "@/Plans" << "@/Plans";
        // A trailing slash is dropped from the answer, but the top "/" is kept as it is.
        QTest::newRow("folder with a trailing slash") << "@/Plans/" << "@/Plans";
        QTest::newRow("the top") << "/" << "/";
        QTest::newRow("a file is no folder") << "@/Plans/a.mpp" << "";
        QTest::newRow("a folder that is gone") << "@/Gone" << "";
        // A 200-character folder name proves the answer is not cut short.
        QTest::newRow("long path comes back whole") << "@/" + QString(200, QLatin1Char('p')) << "@/" + QString(200, QLatin1Char('p'));
    }
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        TempTree tree;
        tree.file("Plans/a.mpp");
        tree.dir(QString(200, QLatin1Char('p')));
        // The "@" in both columns is swapped for the tree's root before use.
        answer.replace(QLatin1Char('@'), tree.root());
        expected.replace(QLatin1Char('@'), tree.root());
        ScriptedDialogs dialogs;
        dialogs.folderAnswers.enqueue(answer);
        // One scripted answer serves the single dialog call; the start folder is empty here.
        QCOMPARE(BrowseForFolder(dialogs, nullptr, QStringLiteral("Please select folder:"), QString(), localFileSystem()),
                 expected);
    }

    void requestCarriesOwnerTextAndStartFolder_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("preselected");
        QTest::newRow("existing folder") << "@/Plans" << "@/Plans";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("gone") << "@/Gone" << "";
        QTest::newRow("a file") << "@/Plans/a.mpp" << "";
    }
    // Only an existing folder becomes the dialog's preselection; an empty, vanished or file start
    // gives an empty one.
    void requestCarriesOwnerTextAndStartFolder()
    {
        QFETCH(QString, start);
        QFETCH(QString, preselected);
        TempTree tree;
        tree.file("Plans/a.mpp");
        start.replace(QLatin1Char('@'), tree.root());
        preselected.replace(QLatin1Char('@'), tree.root());
        ScriptedDialogs dialogs;
        QWidget owner;
        BrowseForFolder(dialogs, &owner, QStringLiteral("Please select folder:"), start, localFileSystem());
        QCOMPARE(dialogs.folderRequests.size(), 1);
        const FolderRequest &request = dialogs.folderRequests.first();
        QCOMPARE(request.owner, &owner);
        QCOMPARE(request.instruction, QStringLiteral("Please select folder:"));
        QCOMPARE(request.startFolder, preselected);
        // BrowseStartFolder reports the start exactly as passed, even when it was not preselected.
        QCOMPARE(BrowseStartFolder(), start);
    }

    void realPickerOpensAtTheStartFolder()
    {
        TempTree tree;
        const QString start = tree.dir("Plans/Current");
        QWidget owner;
        QtDialogs dialogs(&owner);
        QString shownTitle;
        // Confirm the dialog as it shows: the folder it offers is the start.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // If no modal file dialog is up, nothing is done, and the two checks below then fail.
            if (!dialog)
                return;
            shownTitle = dialog->windowTitle();
            // accept is invoked by name through the meta-object system, just as if the user had
            // confirmed the dialog.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString chosen =
            BrowseForFolder(dialogs, &owner, QStringLiteral("Please select folder:"), start, localFileSystem());
        QCOMPARE(shownTitle, QStringLiteral("Please select folder:"));
        // Confirming without a choice returns the folder the dialog opened at, which must equal
        // the start.
        QCOMPARE(chosen, start);
    }
};

// The real file dialog needs a QApplication.
QTEST_MAIN(TestFolderPicker)
#include "test_folderpicker.moc"
