/*
 * Runs planhost on every file in the program folder's Samples folder, has it save each plan as
 * XML, and checks the saved plan against minimum counts. summarise makes one pass over the XML,
 * collecting each task's child elements as name-to-text pairs, the link types and nonzero lags of
 * predecessor links, and the task UIDs that have a resource assigned. A second pass over the
 * collected tasks turns these into PlanSummary counts. Parse errors and tasks without dates go
 * into problems, which every sample must leave empty.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// What one sample holds, as planhost reads it and saves it back as MSPDI.
struct PlanSummary
{
    int tasks = 0;
    int blankRows = 0;
    int summaries = 0;
    int milestones = 0;
    int estimated = 0;
    int constrained = 0;
    int withResources = 0;
    int lags = 0;
    // Holds the distinct link type numbers seen across all predecessor links; only its size is
    // checked.
    QSet<int> linkTypes;
    QStringList names;
    QStringList problems;
};

PlanSummary summarise(const QByteArray &xml)
{
    PlanSummary plan;
    QList<QHash<QString, QString>> tasks;
    QSet<QString> assignedTasks;
    QXmlStreamReader reader(xml);
    // Reads the current element's text, skipping any nested elements, and leaves the reader at the
    // element's end tag.
    auto text = [&] { return reader.readElementText(QXmlStreamReader::SkipChildElements); };
    // Enters the root element; its direct children are scanned for the task and assignment lists,
    // and everything else is skipped.
    if (reader.readNextStartElement()) {
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Tasks")) {
                while (reader.readNextStartElement()) {
                    QHash<QString, QString> task;
                    while (reader.readNextStartElement()) {
                        if (reader.name() != QLatin1String("PredecessorLink")) {
                            // A later child with the same name overwrites an earlier one in the
                            // hash, so each child name keeps one value.
                            task.insert(reader.name().toString(), text());
                            continue;
                        }
                        while (reader.readNextStartElement()) {
                            if (reader.name() == QLatin1String("Type"))
                                plan.linkTypes.insert(text().toInt());
                            else if (reader.name() == QLatin1String("LinkLag"))
                                plan.lags += text().toInt() != 0;
                            else
                                reader.skipCurrentElement();
                        }
                    }
                    tasks << task;
                }
            } else if (reader.name() == QLatin1String("Assignments")) {
                while (reader.readNextStartElement()) {
                    QString taskUid;
                    // -1 marks an assignment without a ResourceUID; like a UID of 0 it fails the >
                    // 0 test, so the task is not counted as having a resource.
                    int resourceUid = -1;
                    while (reader.readNextStartElement()) {
                        if (reader.name() == QLatin1String("TaskUID"))
                            taskUid = text();
                        else if (reader.name() == QLatin1String("ResourceUID"))
                            resourceUid = text().toInt();
                        else
                            reader.skipCurrentElement();
                    }
                    if (resourceUid > 0)
                        assignedTasks.insert(taskUid);
                }
            } else {
                reader.skipCurrentElement();
            }
        }
    }
    // A parse error ends the loops early and is reported, but the tasks read before it are still
    // counted.
    if (reader.hasError())
        plan.problems << reader.errorString();
    for (const auto &task : std::as_const(tasks)) {
        // Blank rows are counted before the UID check and never count as tasks.
        if (task.value("IsNull") == QLatin1String("1")) {
            ++plan.blankRows;
            continue;
        }
        if (task.value("UID") == QLatin1String("0"))
            continue; // the project's own summary row
        ++plan.tasks;
        plan.names << task.value("Name");
        plan.summaries += task.value("Summary") == QLatin1String("1");
        plan.milestones += task.value("Milestone") == QLatin1String("1");
        plan.estimated += task.value("Estimated") == QLatin1String("1");
        // A missing ConstraintType defaults to "0", so only an explicit nonzero type counts as
        // constrained.
        plan.constrained += task.value("ConstraintType", "0") != QLatin1String("0");
        plan.withResources += assignedTasks.contains(task.value("UID"));
        if (task.value("Start").isEmpty() || task.value("Finish").isEmpty())
            plan.problems << QStringLiteral("no dates on ") + task.value("Name");
    }
    return plan;
}

} // namespace

// The sample plans of the program folder, read by the plan application as a
// join would read them.
class TestSamplePlans : public QObject
{
    Q_OBJECT
private slots:
    void eachSampleIsARealisticPlan_data()
    {
        QTest::addColumn<QString>("path");
        const QDir samples(vantor::test::programDir() + "/Samples");
        // The names are sorted so the data rows come in a stable order; fewer than three samples
        // fails the data function itself.
        const QStringList names = samples.entryList(QDir::Files, QDir::Name);
        QVERIFY2(names.size() >= 3, qPrintable(samples.path()));
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << samples.filePath(name);
    }
    void eachSampleIsARealisticPlan()
    {
        QFETCH(QString, path);
        vantor::test::TempTree out;
        const QString saved = out.path("saved.xml");
        QProcess planhost;
        // planhost writes the plan it read to saved.xml inside a temporary tree that exists for
        // this row only.
        planhost.start(vantor::test::programDir() + "/planhost", {"--save-as", saved, path});
        QVERIFY(planhost.waitForFinished(30000));
        // On a nonzero exit, the process's error output becomes the failure message.
        QVERIFY2(planhost.exitCode() == 0, planhost.readAllStandardError().constData());
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PlanSummary plan = summarise(file.readAll());
        QVERIFY2(plan.problems.isEmpty(), qPrintable(plan.problems.join("; ")));
        QVERIFY(plan.tasks >= 15);
        QVERIFY(plan.summaries >= 3);
        QVERIFY(plan.milestones >= 2);
        QVERIFY(plan.constrained >= 1);
        QVERIFY(plan.linkTypes.size() >= 3);
        QVERIFY(plan.lags >= 2);
        // This is integer division, so a plan with 15 tasks needs at least 7 with resources.
        QVERIFY(plan.withResources >= plan.tasks / 2);
        QVERIFY(!plan.names.contains(QString()));
        // MPX has no estimated flag.
        if (path.endsWith(".xml"))
            QVERIFY(plan.estimated >= 1);
    }

    void theSamplesTogetherHaveABlankRow()
    {
        int blankRows = 0;
        const QDir samples(vantor::test::programDir() + "/Samples");
        // Only the sum matters here, so the file order is irrelevant; the blank rows across all
        // samples must total exactly one.
        for (const QString &name : samples.entryList(QDir::Files)) {
            vantor::test::TempTree out;
            QProcess planhost;
            planhost.start(vantor::test::programDir() + "/planhost",
                           {"--save-as", out.path("saved.xml"), samples.filePath(name)});
            QVERIFY(planhost.waitForFinished(30000));
            QFile file(out.path("saved.xml"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            blankRows += summarise(file.readAll()).blankRows;
        }
        QCOMPARE(blankRows, 1);
    }
};

QTEST_MAIN(TestSamplePlans)
#include "test_sampleplans.moc"
