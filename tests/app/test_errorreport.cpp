/*
 * Checks error reports and Guard. errorReportText builds the report from a failure's description,
 * a procedure tag and a line number, and ShowErrorReport puts that text in a warning box through a
 * dialogs object. Guard runs numbered steps: it catches a Failure or a std exception, passes it to
 * a FailureReporter and still runs the later steps. An interceptor sees each failure first and can
 * make the guard leave without a report. In silent mode the guard keeps the last failure instead
 * of reporting it.
 */
#include "errorreport.h"
#include "guard.h"
#include "scripteddialogs.h"

#include <QTest>
#include <stdexcept>

using namespace vantor;

namespace {

// Records each report as "tag|line|description".
class RecordingReporter : public FailureReporter
{
public:
    void reportFailure(const QString &tag, int line, const Failure &failure) override
    {
        reports << QStringLiteral("%1|%2|%3").arg(tag).arg(line).arg(failure.description());
    }
    QStringList reports;
};

// A helper without a guard of its own: its failure ends it.
void unguardedHelper(QStringList &trace)
{
    trace << QStringLiteral("helper start");
    throw Failure(53, QStringLiteral("File not found"));
    // Never reached; the test expects only "helper start" from this function.
    trace << QStringLiteral("helper end");
}

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT
private slots:
    void reportText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        // The expected text is the description, CR LF, the tag with its trailing space followed by
        // "at line" and the number, two bare CRs, and then the support line.
        QTest::newRow("join open") << "File not found" << QStringLiteral("in Vantor2021/08/31.Form1.PushButton2_Click ") << 148
                                   << "File not found\r\nin Vantor2021/08/31.Form1.PushButton2_Click at line 148\r\r"
                                      "Please email screenshot of this message to support@vantor.example";
        // With an empty description the text starts straight with CR LF.
        QTest::newRow("empty description") << "" << tags::FormLoad << 102
                                           << "\r\nin Vantor2021/08/31.Form1.Form_Load at line 102\r\r"
                                              "Please email screenshot of this message to support@vantor.example";
        QTest::newRow("scan tag") << "Permission denied"
                                  << "in CorvaneTitle2021/08/31.AddFolder.GetSubDirectories2016 " << 1000
                                  << "Permission denied\r\nin CorvaneTitle2021/08/31.AddFolder.GetSubDirectories2016 at line 1000\r\r"
                                     "Please email screenshot of this message to support@vantor.example";
    }
    void reportText()
    {
        QFETCH(QString, description);
        QFETCH(QString, tag);
        QFETCH(int, line);
        QFETCH(QString, expected);
        const QString text = errorReportText(Failure(1, description), tag, line);
        QCOMPARE(text, expected);
        QVERIFY(text.endsWith(QLatin1String(SupportAddress)));
    }

    void reportBox()
    {
        ScriptedDialogs dialogs;
        // The expected text names PushButton3_Click, so tags::MoveUp must carry that procedure
        // name.
        ShowErrorReport(dialogs, tags::MoveUp, 104, Failure(91, QStringLiteral("Object variable not set")));
        QCOMPARE(dialogs.messages.size(), 1);
        const MessageRequest &box = dialogs.messages.first();
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MessageIcon::Warning);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QVERIFY(box.text.contains(QStringLiteral("PushButton3_Click at line 104")));
    }

    void failingStepsAreReportedAndTheProcedureGoesOn()
    {
        RecordingReporter reporter;
        Guard guard(QStringLiteral("in T "), reporter);
        QStringList trace;
        int value = 5;
        guard.step(100, [&] { trace << "100"; });
        // step returns false when its work throws; the lambda stops at the throw, so value is
        // never set to 7.
        const bool ok = guard.step(102, [&] {
            throw Failure(11, QStringLiteral("Division by zero"));
            value = 7;
        });
        guard.step(104, [&] { trace << "104"; });
        // A std::runtime_error is caught as well, and its what() text becomes the reported
        // description.
        guard.step(106, [&] { throw std::runtime_error("boom"); });
        guard.step(108, [&] { trace << "108"; });
        QVERIFY(!ok);
        QCOMPARE(value, 5); // a failed step leaves its values as they were
        QCOMPARE(trace, QStringList({"100", "104", "108"}));
        QCOMPARE(reporter.reports, QStringList({"in T |102|Division by zero", "in T |106|boom"}));
    }

    void failedTestLetsTheGuardedStepRun()
    {
        RecordingReporter reporter;
        Guard guard(QStringLiteral("in T "), reporter);
        bool guardedStepRan = false;
        // test reports a throwing check and then returns true, so the guarded step still runs; a
        // check that simply returns false gives false.
        if (guard.test(104, [&]() -> bool { throw Failure(5, QStringLiteral("Invalid procedure call")); }))
            guard.step(106, [&] { guardedStepRan = true; });
        QVERIFY(guardedStepRan);
        QCOMPARE(reporter.reports, QStringList({"in T |104|Invalid procedure call"}));
        QVERIFY(!guard.test(108, [] { return false; }));
    }

    void failureInsideHelperSurfacesAtCallerLabel()
    {
        RecordingReporter reporter;
        Guard guard(tags::FormLoad, reporter);
        QStringList trace;
        guard.step(108, [&] { unguardedHelper(trace); });
        guard.step(126, [&] { trace << "126"; });
        QCOMPARE(trace, QStringList({"helper start", "126"}));
        QCOMPARE(reporter.reports, QStringList({tags::FormLoad + "|108|File not found"}));
    }

    void handlerLooksAtTheNumberFirst()
    {
        RecordingReporter reporter;
        Guard guard(tags::AddFiles, reporter);
        QList<int> seen;
        // Returning true for FileNameBufferTooSmall makes the guard skip the report and set
        // leaving(); number 13 returns false and is reported as usual.
        guard.setInterceptor([&](const Failure &failure) {
            seen << failure.number();
            return failure.number() == errors::FileNameBufferTooSmall;
        });
        guard.step(110, [] { throw Failure(13, QStringLiteral("Type mismatch")); });
        QVERIFY(!guard.leaving());
        guard.step(112, [] { throw Failure(errors::FileNameBufferTooSmall, QStringLiteral("Buffer too small")); });
        QVERIFY(guard.leaving());
        QCOMPARE(seen, QList<int>({13, errors::FileNameBufferTooSmall}));
        QCOMPARE(reporter.reports, QStringList({tags::AddFiles + "|110|Type mismatch"}));
    }

    void silentModeKeepsTheFailureWithoutReport()
    {
        RecordingReporter reporter;
        Guard guard(QStringLiteral("in T "), reporter);
        // While silent, the failure goes unreported and is kept until clearSilentFailure.
        guard.setSilent(true);
        guard.step(118, [] { throw Failure(70, QStringLiteral("Permission denied")); });
        QVERIFY(reporter.reports.isEmpty());
        QVERIFY(guard.lastSilentFailure().has_value());
        QCOMPARE(guard.lastSilentFailure()->number(), 70);
        guard.clearSilentFailure();
        guard.setSilent(false);
        // Back out of silent mode, failures are reported again.
        guard.step(150, [] { throw Failure(76, QStringLiteral("Path not found")); });
        QCOMPARE(reporter.reports, QStringList({"in T |150|Path not found"}));
    }
};

QTEST_MAIN(TestErrorReport)
#include "test_errorreport.moc"
