/*
 * Tests the sample-list feature: scrambling and unscrambling text with a key, recording a snapshot
 * of the Samples folder in settings, and loading that snapshot into a file list. SampleFixture
 * gives each test a temporary program folder, its own settings folder, and scripted dialogs and
 * shell, so takeSnapshot must run before load for anything to be added. The snapshot is the full
 * sample paths joined by '|' and scrambled with SampleKey. load asks a yes/no question each time,
 * adds only recorded paths that still exist and are not already listed, and opens the Samples
 * folder on Yes.
 */
#include "failure.h"
#include "faultyfilesystem.h"
#include "filelistview.h"
#include "listcommands.h"
#include "recordingshell.h"
#include "samples.h"
#include "scripteddialogs.h"
#include "settingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <cerrno>

using namespace vantor;

namespace {

QString snapshotOf(SettingsStore &settings, const QString &fallback = QStringLiteral("<absent>"))
{
    // The "<absent>" fallback lets tests tell a setting that was never written from one saved as
    // an empty string.
    return settings.GetSetting("Quillmark", "Vantor", "Snapshot", fallback);
}

// A program folder with a Samples folder, its own settings store and the
// scripted services that loading the samples talks to.
struct SampleFixture
{
    // settings is built from settingsFolder's path, so settingsFolder must stay declared before
    // settings for the folder to exist when the store is made.
    SampleFixture() : settings(settingsFolder.path()) { tree.dir("Samples"); }

    // Creates a sample file containing "plan" and returns its full path.
    QString sample(const QString &name) { return tree.file("Samples/" + name, "plan"); }
    QString programFolder() const { return tree.root(); }
    // Uses the real local file system; unreadableSamplesFolderFails passes a faulty one instead.
    void takeSnapshot() { TakeSampleSnapshot(programFolder(), localFileSystem(), settings); }
    void load() { LoadSamples(list, programFolder(), settings, dialogs, shell); }

    test::TempTree tree;
    QTemporaryDir settingsFolder;
    SettingsStore settings;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FileListView list;
};

} // namespace

class TestSamples : public QObject
{
    Q_OBJECT
private slots:
    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString();
        QTest::newRow("one character") << "a";
        QTest::newRow("longer than the key") << "/opt/vantor/Samples/Office Move.xml|/opt/vantor/Samples/Launch.mpx";
        QTest::newRow("non-ASCII path") << QString::fromUtf8("/home/j\xc3\xbcrgen/Pl\xc3\xa4ne/\xe6\x97\xa5\xe7\xa8\x8b.mpp");
        QTest::newRow("four-byte characters") << QString::fromUtf8("/tmp/\xf0\x9f\x93\x81 plans/a.mpp");
        // Codes 1 to 127 take one UTF-8 byte and 128 to 255 take two, so this 255 character string
        // scrambles to 127 + 256 = 383 characters.
        QString everyCode;
        for (int code = 1; code <= 255; ++code)
            everyCode.append(QChar(code));
        QTest::newRow("every code 1 to 255") << everyCode;
    }
    void scrambleRoundTrip()
    {
        QFETCH(QString, plain);
        const QString scrambled = ScrambleText(plain, SampleKey);
        // One character per UTF-8 byte, each a single-byte code from 1 to 255.
        QCOMPARE(scrambled.size(), plain.toUtf8().size());
        for (QChar c : scrambled)
            QVERIFY2(c.unicode() >= 1 && c.unicode() <= 255, qPrintable(QString::number(c.unicode())));
        // Empty input scrambles to empty, so only non-empty text is required to change.
        if (!plain.isEmpty())
            QVERIFY(scrambled != plain);
        QCOMPARE(UnscrambleText(scrambled, SampleKey), plain);
    }

    void scrambleArithmetic()
    {
        // 'a' (97) + 'l' (108) = 205.
        QCOMPARE(ScrambleText("a", SampleKey), QString(QChar(205)));
        // The key starts again after its eighth letter.
        const QString nine = ScrambleText("aaaaaaaaa", SampleKey);
        // Positions 0 and 8 meet the same key letter, so equal inputs give equal outputs there.
        QCOMPARE(nine.at(8), nine.at(0));
        // Position 1 meets a different key letter, so its output differs from position 0's.
        QVERIFY(nine.at(1) != nine.at(0));
        // Sums above 255 lose 255: "é" is C3 A9; C3 + 'l' = 303 - 255 = 48, A9 + 'a' = 266 - 255 = 11.
        QCOMPARE(ScrambleText(QString::fromUtf8("\xc3\xa9"), SampleKey), QString(QChar(48)) + QChar(11));
        // Differences below 1 gain 255: 48 - 'l' + 255 = C3, 11 - 'a' + 255 = A9.
        QCOMPARE(UnscrambleText(QString(QChar(48)) + QChar(11), SampleKey), QString::fromUtf8("\xc3\xa9"));
        // A character without a single-byte code counts as "?".
        QCOMPARE(UnscrambleText(QString(QChar(0x263A)), SampleKey), UnscrambleText("?", SampleKey));
    }

    void scrambleFailures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("number");
        // An empty key is refused whatever the text.
        QTest::newRow("empty key") << "abc" << "" << int(errors::InvalidProcedureCall);
        QTest::newRow("32768 bytes") << QString(32768, QLatin1Char('x')) << "lanterns" << int(errors::Overflow);
        // The limit counts UTF-8 bytes, not characters: 16385 two-byte characters make 32770
        // bytes.
        QTest::newRow("16385 two-byte letters") << QString(16385, QChar(0xE9)) << "lanterns" << int(errors::Overflow);
    }
    void scrambleFailures()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(int, number);
        try {
            ScrambleText(text, key);
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QCOMPARE(failure.number(), number);
        }
        // For the overflow rows, 32767 bytes is accepted, so that is the largest input, and
        // unscrambling also refuses 32768 characters.
        if (number == errors::Overflow) {
            QCOMPARE(ScrambleText(QString(32767, QLatin1Char('x')), key).size(), 32767);
            QVERIFY_THROWS_EXCEPTION(Failure, UnscrambleText(QString(32768, QLatin1Char('x')), key));
        }
    }

    void scramblingYieldsToTheWindow()
    {
        bool delivered = false;
        // The zero-delay timer can only fire if ScrambleText processes pending events while it
        // runs.
        QTimer::singleShot(0, this, [&] { delivered = true; });
        ScrambleText("x", SampleKey);
        QVERIFY(delivered);
    }

    void snapshotHoldsTheFullPathsInSearchOrder()
    {
        SampleFixture fixture;
        fixture.sample("a.mpp");
        fixture.sample("b.mpp");
        fixture.sample(QString::fromUtf8("B\xc3\xbcro Umzug.xml"));
        // A subfolder inside Samples is left out, because the snapshot lists files only.
        fixture.tree.dir("Samples/folder is not a sample");
        fixture.takeSnapshot();

        const QString folder = fixture.programFolder() + "/Samples";
        QStringList expected;
        // The order the file system lists them in, unsorted.
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted))
            expected << folder + "/" + name;
        // Three paths are expected: the subfolder does not count, and the non-ASCII name must
        // survive into the stored text.
        QCOMPARE(expected.size(), 3);
        // Read back by a fresh store, as the next start does.
        SettingsStore later(fixture.settingsFolder.path());
        const QString stored = snapshotOf(later);
        // The stored value is the '|'-joined list scrambled as a whole, in the order the directory
        // listing gives.
        QCOMPARE(stored, ScrambleText(expected.join('|'), SampleKey));
        QCOMPARE(UnscrambleText(stored, SampleKey), expected.join('|'));
    }

    void snapshotOfNoSamplesIsEmpty_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("empty folder") << true;
        QTest::newRow("no folder") << false;
    }
    void snapshotOfNoSamplesIsEmpty()
    {
        QFETCH(bool, folderExists);
        SampleFixture fixture;
        if (!folderExists)
            QVERIFY(QDir(fixture.programFolder() + "/Samples").removeRecursively());
        fixture.takeSnapshot();
        // Both an empty and a missing folder store an empty string rather than leaving the setting
        // absent.
        QCOMPARE(snapshotOf(fixture.settings), QString());
    }

    void unreadableSamplesFolderFails()
    {
        SampleFixture fixture;
        fixture.sample("a.mpp");
        FaultyFileSystem fileSystem;
        // Reading the Samples folder fails with EACCES, which must surface as PermissionDenied.
        fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, fixture.programFolder() + "/Samples", EACCES);
        try {
            TakeSampleSnapshot(fixture.programFolder(), fileSystem, fixture.settings);
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QCOMPARE(failure.number(), int(errors::PermissionDenied));
        }
        // A failed snapshot leaves the setting unwritten.
        QCOMPARE(snapshotOf(fixture.settings), QStringLiteral("<absent>"));
    }

    void loadingTwiceAddsOnceAndAsksTwice()
    {
        SampleFixture fixture;
        const QString a = fixture.sample("a.mpp");
        const QString b = fixture.sample("b.mpp");
        fixture.takeSnapshot();
        fixture.load();
        QCOMPARE(fixture.list.count(), 2);
        // The second load finds both paths already in the list and adds neither, yet it still asks
        // the question.
        fixture.load();
        QCOMPARE(fixture.list.count(), 2);
        QStringList added = fixture.list.items().texts();
        // Sorted because the order of adding follows the snapshot's directory order.
        added.sort();
        QCOMPARE(added, QStringList({a, b}));
        QCOMPARE(fixture.dialogs.messages.size(), 2);
        // Every question uses the application title, Yes/No buttons and no icon.
        for (const MessageRequest &question : fixture.dialogs.messages) {
            QCOMPARE(question.text, OpenSamplesQuestion);
            QCOMPARE(question.buttons, MessageButtons::YesNo);
            QCOMPARE(question.icon, MessageIcon::None);
            QCOMPARE(question.title, applicationTitle());
        }
    }

    void onlyRecordedSamplesThatStillExist()
    {
        SampleFixture fixture;
        const QString kept = fixture.sample("kept.mpp");
        const QString deleted = fixture.sample("deleted.mpp");
        fixture.takeSnapshot();
        // The file is removed after the snapshot, so its recorded path no longer exists; the file
        // added afterwards was never recorded.
        QVERIFY(QFile::remove(deleted));
        fixture.sample("added later.mpp");
        fixture.load();
        QCOMPARE(fixture.list.items().texts(), QStringList({kept}));
        QCOMPARE(fixture.dialogs.messages.size(), 1);
    }

    void comparisonWithTheListIsExact()
    {
        SampleFixture fixture;
        const QString sample = fixture.sample("Plan.mpp");
        const QString other = fixture.sample("Other.mpp");
        fixture.takeSnapshot();
        AddFileEntry(fixture.list, sample.toUpper());
        AddFileEntry(fixture.list, other);
        fixture.load();
        // The upper-case text is another entry; the exact one is not added again.
        QCOMPARE(fixture.list.count(), 3);
        QCOMPARE(fixture.list.items().texts().count(sample), 1);
        QCOMPARE(fixture.list.items().texts().count(other), 1);
    }

    void pathsAreAddedAsRecorded()
    {
        SampleFixture fixture;
        const QString sample = fixture.sample("a.mpp");
        // A record written by another build with a doubled separator.
        const QString recorded = fixture.programFolder() + "//Samples/a.mpp";
        // Writes the scrambled record directly, without TakeSampleSnapshot.
        fixture.settings.SaveSetting("Quillmark", "Vantor", "Snapshot", ScrambleText(recorded, SampleKey));
        fixture.load();
        // The path is added exactly as recorded, doubled separator included; it still names the
        // existing file, so it passes the existence check.
        QCOMPARE(fixture.list.items().texts(), QStringList({recorded}));
        QVERIFY(QFile::exists(sample));
    }

    void nothingRecordedAddsNothingButStillAsks_data()
    {
        QTest::addColumn<bool>("absent");
        QTest::newRow("setting absent") << true;
        QTest::newRow("empty Samples folder recorded") << false;
    }
    void nothingRecordedAddsNothingButStillAsks()
    {
        QFETCH(bool, absent);
        SampleFixture fixture;
        // Without a snapshot the setting stays absent; with one taken on the empty folder it holds
        // an empty string.
        if (!absent)
            fixture.takeSnapshot();
        // Files that appear after the record never count.
        fixture.sample("a.mpp");
        fixture.load();
        QCOMPARE(fixture.list.count(), 0);
        // The question is asked even when there is nothing to add.
        QCOMPARE(fixture.dialogs.messages.size(), 1);
    }

    void answerDecidesWhetherTheFolderOpens_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void answerDecidesWhetherTheFolderOpens()
    {
        QFETCH(bool, opened);
        const MessageAnswer answer = opened ? MessageAnswer::Yes : MessageAnswer::No;
        SampleFixture fixture;
        fixture.sample("a.mpp");
        fixture.takeSnapshot();
        // Queues the answer the scripted dialog gives to the sample question.
        fixture.dialogs.messageAnswers.enqueue(answer);
        fixture.shell.result = false; // a desktop that refuses is not reported
        fixture.load();
        QCOMPARE(fixture.list.count(), 1);
        if (opened) {
            QCOMPARE(fixture.shell.opened.size(), 1);
            const QUrl url = fixture.shell.opened.first();
            QVERIFY(url.isLocalFile());
            // The folder is opened as a local file URL that ends in a slash.
            QCOMPARE(url.toLocalFile(), fixture.programFolder() + "/Samples/");
        } else {
            // A No answer opens nothing.
            QVERIFY(fixture.shell.opened.isEmpty());
        }
    }
};

QTEST_MAIN(TestSamples)
#include "test_samples.moc"
