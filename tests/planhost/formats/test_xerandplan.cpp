// Plans from other programs (Primavera P6 XER, Calligra Plan) and the binary
// files other readers open that planhost once refused: each is converted by
// the real planhost with --save-as and the saved Project XML is held against
// an independent reading of the original (plain line splitting for XER, Qt's
// own XML stream reader for Plan documents, the values listed by hand for
// the binary files): every task with its outline level, every link by the
// names at its ends, every resource and assignment. Then bad input of each
// new reader: a clear refusal naming the file and the place.
#include "planfileerror.h"
#include "planfilereader.h"
#include "testsupport.h"
#include "zipfixture.h"

#include <QBuffer>
#include <QDir>
#include <QStringDecoder>
#include <QTest>
#include <QXmlStreamReader>

using namespace planhost;

namespace {

// What a plan holds, in the terms any reading of it can give.
struct Content
{
    // A list rather than a set, so a task that appears twice, or at two levels, still counts in
    // the comparison; sort() makes its order irrelevant.
    QList<QPair<QString, int>> tasks; // name and outline level, in any order
    // As a set, a link read twice from one side collapses into one, so only which pairs exist is
    // compared, not how often.
    QSet<QPair<QString, QString>> links;       // predecessor and successor names
    QSet<QString> resources;
    QSet<QPair<QString, QString>> assignments; // task and resource names

    // QPair orders by name, then by level, so two readings that list the same tasks in different
    // orders end up with equal lists.
    void sort() { std::sort(tasks.begin(), tasks.end()); }
};

// Reads a loaded project back into names. Links and assignments are stored by UID, so they are
// turned into names through rowOfUid and resourceByUid, because UIDs differ from those in the
// original file. Resources come from the resource list, so an unassigned resource still counts.
Content contentOf(const Project &project)
{
    Content content;
    for (const Task &task : project.tasks()) {
        // Blank rows have no counterpart in any original reading, so they are skipped.
        if (task.blank)
            continue;
        content.tasks << qMakePair(task.name, task.outlineLevel);
        for (const TaskLink &link : task.predecessors)
            content.links.insert({project.task(project.rowOfUid(link.predecessorUid)).name, task.name});
        for (const Assignment &assignment : task.assignments)
            content.assignments.insert({task.name, project.resourceByUid(assignment.resourceUid)->name});
    }
    for (const Resource &resource : project.resources())
        content.resources.insert(resource.name);
    content.sort();
    return content;
}

// An XER file read by splitting lines and tabs: the first project's WBS
// nodes (but the project node) and activities, its relationships,
// resources and assignments.
Content xerContent(const QByteArray &bytes)
{
    // tables maps each %T table name to its %R rows, and fields maps it to its %F names. current
    // is the table whose lines are being read.
    QMap<QString, QList<QStringList>> tables;
    QMap<QString, QStringList> fields;
    QString current;
    // P6 writes UTF-8 or a Windows code page, the file as a whole.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The whole file is decoded once only to learn whether all of it is valid UTF-8, and the text
    // is then thrown away. A line of plain ASCII would pass either check, so the choice is made
    // once for every line.
    [[maybe_unused]] const QString whole = utf8(bytes);
    const bool isUtf8 = !utf8.hasError();
    // Splitting on \n and dropping a trailing \r reads both CRLF and LF files. The ERMHDR and %E
    // lines match none of the prefixes and are ignored.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QStringList parts = (isUtf8 ? QString::fromUtf8(line) : QString::fromLatin1(line)).split(u'\t');
        // split always returns at least one element, even for an empty line, so parts[0] exists.
        if (parts[0] == QLatin1String("%T"))
            current = parts.value(1);
        else if (parts[0] == QLatin1String("%F"))
            fields[current] = parts.mid(1);
        else if (parts[0] == QLatin1String("%R"))
            tables[current] << parts.mid(1);
    }
    // A field missing from the table gives indexOf -1, and a row that leaves out its trailing
    // values is short. Either way QStringList::value returns an empty string, so both read as
    // empty.
    const auto value = [&](const QString &table, const QStringList &row, const QString &field) {
        return row.value(fields[table].indexOf(field));
    };
    Content content;
    // The first PROJECT row decides which project is read. With no rows the id is empty, and only
    // rows whose proj_id is empty would match.
    const QString project = value(QStringLiteral("PROJECT"), tables[QStringLiteral("PROJECT")].value(0), QStringLiteral("proj_id"));
    // Index 0 holds the parent id, 1 the name and 2 the proj_node_flag.
    QMap<QString, QStringList> wbs; // id to parent, name, project node flag
    for (const QStringList &row : tables[QStringLiteral("PROJWBS")]) {
        if (value(QStringLiteral("PROJWBS"), row, QStringLiteral("proj_id")) == project)
            wbs[value(QStringLiteral("PROJWBS"), row, QStringLiteral("wbs_id"))]
                = QStringList{value(QStringLiteral("PROJWBS"), row, QStringLiteral("parent_wbs_id")),
                              value(QStringLiteral("PROJWBS"), row, QStringLiteral("wbs_name")),
                              value(QStringLiteral("PROJWBS"), row, QStringLiteral("proj_node_flag"))};
    }
    // Counts the steps from a node up to the project node (flag Y) or to an id outside this
    // project's nodes. For example, a node whose parent is the project node gives 1, and its
    // activities get 1 + 1 = 2. An activity with an empty wbs_id gives 0 + 1 = 1.
    const auto depth = [&](QString id) {
        int levels = 0;
        while (wbs.contains(id) && wbs[id][2] != QLatin1String("Y")) {
            ++levels;
            id = wbs[id][0];
        }
        return levels;
    };
    // The project node itself is left out. Its children become level 1, matching the outline of
    // the converted file.
    for (auto node = wbs.cbegin(); node != wbs.cend(); ++node) {
        if (node.value()[2] != QLatin1String("Y"))
            content.tasks << qMakePair(node.value()[1], depth(node.key()));
    }
    QMap<QString, QString> taskName;
    // Activities of other projects are skipped. Because taskName holds only this project's ids,
    // links and assignments that touch other projects drop out further down.
    for (const QStringList &row : tables[QStringLiteral("TASK")]) {
        if (value(QStringLiteral("TASK"), row, QStringLiteral("proj_id")) != project)
            continue;
        const QString name = value(QStringLiteral("TASK"), row, QStringLiteral("task_name"));
        taskName[value(QStringLiteral("TASK"), row, QStringLiteral("task_id"))] = name;
        content.tasks << qMakePair(name, depth(value(QStringLiteral("TASK"), row, QStringLiteral("wbs_id"))) + 1);
    }
    // TASKPRED rows are not filtered by project. A pair is kept only when both ids name an
    // activity of the first project, so links that cross projects are left out.
    for (const QStringList &row : tables[QStringLiteral("TASKPRED")]) {
        const QString successor = taskName.value(value(QStringLiteral("TASKPRED"), row, QStringLiteral("task_id")));
        const QString predecessor = taskName.value(value(QStringLiteral("TASKPRED"), row, QStringLiteral("pred_task_id")));
        if (!successor.isEmpty() && !predecessor.isEmpty())
            content.links.insert({predecessor, successor});
    }
    QMap<QString, QString> resourceName;
    for (const QStringList &row : tables[QStringLiteral("RSRC")]) {
        // Every RSRC row counts, whatever project it belongs to. When rsrc_name is empty, the
        // short name stands in for it.
        QString name = value(QStringLiteral("RSRC"), row, QStringLiteral("rsrc_name"));
        if (name.isEmpty())
            name = value(QStringLiteral("RSRC"), row, QStringLiteral("rsrc_short_name"));
        resourceName[value(QStringLiteral("RSRC"), row, QStringLiteral("rsrc_id"))] = name;
        content.resources.insert(name);
    }
    for (const QStringList &row : tables[QStringLiteral("TASKRSRC")]) {
        const QString task = taskName.value(value(QStringLiteral("TASKRSRC"), row, QStringLiteral("task_id")));
        const QString resource = resourceName.value(value(QStringLiteral("TASKRSRC"), row, QStringLiteral("rsrc_id")));
        if (!task.isEmpty() && !resource.isEmpty())
            content.assignments.insert({task, resource});
    }
    content.sort();
    return content;
}

// Opens the archive in memory from a QBuffer. It returns an empty array if the archive cannot be
// opened, the entry is missing or the entry cannot be read.
QByteArray unzipped(const QByteArray &archive, const QString &entry)
{
    QBuffer buffer;
    buffer.setData(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    QuaZipFile file(&zip);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A Plan document read with Qt's XML stream reader: task elements and their
// depth, relations, resources and requests.
Content planContent(QByteArray bytes)
{
    // A zip archive begins with the bytes PK. A packed Plan document keeps its XML in maindoc.xml,
    // and plain XML is read as it is.
    if (bytes.startsWith("PK"))
        bytes = unzipped(bytes, QStringLiteral("maindoc.xml"));
    Content content;
    QMap<QString, QString> taskName, resourceName;
    QList<QPair<QString, QString>> relations, requests;
    // A stack of the open task elements. Its size right after a push is the task's depth: a
    // top-level task gives 1, and a task inside it gives 2.
    QStringList openTasks; // ids of the task elements we are in
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // QXmlStreamReader reports a self-closing <task/> as a start and then an end, so every
        // push at a start is matched by this pop.
        if (xml.isEndElement() && xml.name() == QLatin1String("task"))
            openTasks.removeLast();
        if (!xml.isStartElement())
            continue;
        const auto attribute = [&](const char *name) { return xml.attributes().value(QLatin1String(name)).toString(); };
        if (xml.name() == QLatin1String("task")) {
            taskName[attribute("id")] = attribute("name");
            openTasks << attribute("id");
            content.tasks << qMakePair(attribute("name"), int(openTasks.size()));
        } else if (xml.name() == QLatin1String("resource") && !attribute("name").isEmpty()) {
            resourceName[attribute("id")] = attribute("name");
            content.resources.insert(attribute("name"));
        } else if (xml.name() == QLatin1String("relation")) {
            // Relations and requests are only collected here and resolved after the loop, when
            // every task id has been seen, so a reference to a task written later still finds its
            // name.
            relations << qMakePair(attribute("parent-id"), attribute("child-id"));
        } else if (xml.name() == QLatin1String("resource-request")) {
            // A request without task-id belongs to the innermost open task. If none is open,
            // value(-1) gives an empty id.
            requests << qMakePair(attribute("task-id").isEmpty() ? openTasks.value(openTasks.size() - 1) : attribute("task-id"),
                                  attribute("resource-id"));
        }
    }
    for (const auto &[parent, child] : std::as_const(relations))
        content.links.insert({taskName.value(parent), taskName.value(child)});
    for (const auto &[task, resource] : std::as_const(requests))
        content.assignments.insert({taskName.value(task), resourceName.value(resource)});
    content.sort();
    return content;
}

// The binary files of ../shared/mpp/strict, as their task and resource
// tables list them (names read from the tables' text values, links from
// the link table's records, by hand).
Content strictContent(const QString &fileName)
{
    // Hand-listed expectations by file name. A name not listed here yields empty content, so such
    // a file is expected to convert to an empty plan.
    Content content;
    if (fileName == QLatin1String("bug1.mpp")) {
        // Summaries are at level 1 and their children at level 2. Names are kept exactly as
        // stored, with leading and trailing spaces, because the comparison is exact.
        const QList<QPair<QString, int>> tasks{
            {"Design", 1}, {"Designing of SystemAdmin Module", 2}, {"Modification Design in Existing ", 2},
            {"Designing of Out look", 2}, {"Development", 1}, {"SystemAdministrationModule", 2},
            {"Updating Current VersionAccording to Changes needed", 2},
            {"Updating the ProjectView to Languge independent", 2}, {" development of outlook", 2},
            {"integration and testing", 2}, {"BugFixing", 2}, {"Testing", 2}};
        content.tasks = tasks;
        content.links = {{"SystemAdministrationModule", "Updating Current VersionAccording to Changes needed"},
                         {"Updating Current VersionAccording to Changes needed", "Updating the ProjectView to Languge independent"},
                         {"Designing of SystemAdmin Module", "Modification Design in Existing "},
                         {"Modification Design in Existing ", "Designing of Out look"},
                         {"Designing of SystemAdmin Module", "SystemAdministrationModule"},
                         {" development of outlook", "integration and testing"},
                         {"Designing of Out look", " development of outlook"},
                         {"Updating the ProjectView to Languge independent", "BugFixing"},
                         {"Updating the ProjectView to Languge independent", "Testing"}};
        content.resources = {"ap", "sajal"};
        content.assignments = {{"Designing of SystemAdmin Module", "ap"}, {"Modification Design in Existing ", "ap"},
                               {"Designing of Out look", "ap"}, {"SystemAdministrationModule", "sajal"},
                               {"Updating Current VersionAccording to Changes needed", "sajal"},
                               {"Updating the ProjectView to Languge independent", "sajal"}};
    } else if (fileName == QLatin1String("mpp9task.mpp")) {
        content.tasks = {{"Task #1", 1}};
        content.resources = {"Wade Golden"};
        content.assignments = {{"Task #1", "Wade Golden"}};
    } else if (fileName.startsWith(QLatin1String("deleted-resource-assignments"))) {
        content.tasks = {{"Task 1", 1}};
        // Ten resources. The odd numbers 1, 3, 5, 7 and 9 keep their assignments, giving five
        // pairs in all.
        for (int i = 1; i <= 10; ++i)
            content.resources.insert(QStringLiteral("Resource %1").arg(i));
        // The assignments of the even resources are deleted.
        for (int i = 1; i <= 9; i += 2)
            content.assignments.insert({"Task 1", QStringLiteral("Resource %1").arg(i)});
    } else if (fileName.startsWith(QLatin1String("resourceFlags"))) {
        // These files hold resources only: ten named ones plus Flag1 to Flag20, thirty in all, and
        // no tasks or links.
        for (const char *name : {"Work 1", "Material 1", "Work 2", "Material 2", "Budget: No 1", "Budget: Yes 1",
                                 "Budget: No 2", "Budget: Yes 2", "Cost 1", "Cost 2"})
            content.resources.insert(QString::fromLatin1(name));
        for (int i = 1; i <= 20; ++i)
            content.resources.insert(QStringLiteral("Flag%1").arg(i));
    }
    content.sort();
    return content;
}

// Gives one line for each part that differs and an empty list when the readings agree. Tasks are
// printed in full as name@level joined by |, for example "Dig@1|Fill@1". Links and assignments are
// reported only by their counts.
QStringList differences(const Content &want, const Content &got)
{
    QStringList found;
    if (want.tasks != got.tasks) {
        QStringList wanted, gotten;
        for (const auto &[name, level] : want.tasks)
            wanted << QStringLiteral("%1@%2").arg(name).arg(level);
        for (const auto &[name, level] : got.tasks)
            gotten << QStringLiteral("%1@%2").arg(name).arg(level);
        found << QStringLiteral("tasks (name@level): got %1, expected %2").arg(gotten.join(u'|'), wanted.join(u'|'));
    }
    if (want.links != got.links)
        found << QStringLiteral("links differ: %1 read, %2 expected").arg(got.links.size()).arg(want.links.size());
    if (want.resources != got.resources)
        found << QStringLiteral("resources: got %1, expected %2")
                     .arg(QStringList(got.resources.values()).join(u'|'), QStringList(want.resources.values()).join(u'|'));
    if (want.assignments != got.assignments)
        found << QStringLiteral("assignments differ: %1 read, %2 expected").arg(got.assignments.size()).arg(want.assignments.size());
    return found;
}

// Returns an empty array if the file cannot be opened. The readings of empty bytes then expect an
// empty plan.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An XER file of the given tables after its header, with its end mark.
QByteArray xer(const QByteArray &tables, bool endMark = true)
{
    QByteArray text = "ERMHDR\t19.12\t2024-03-01\tProject\tadmin\n" + tables;
    // Leaving out %E builds files the reader must refuse as cut short.
    if (endMark)
        text += "%E\n";
    return text;
}

// One project with id 1. The task rows in the tests use that proj_id.
const QByteArray XerProject = "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tP\n";
// Rows give task_id, proj_id, wbs_id and task_name. The tests leave wbs_id empty with two tabs in
// a row, so their activities sit at level 1.
const QByteArray XerTaskFields = "%T\tTASK\n%F\ttask_id\tproj_id\twbs_id\ttask_name\n";

const QByteArray PlanHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plan>\n"
                            "<plan version=\"0.7.0\" mime=\"application/x-vnd.kde.plan\">\n";
// Two tasks, A and B, with one finish-start relation from a to b.
const QByteArray PlanBody = " <project name=\"P\" id=\"p\">\n  <tasks>\n   <task id=\"a\" name=\"A\"/>\n"
                            "   <task id=\"b\" name=\"B\"/>\n  </tasks>\n  <relations>\n"
                            "   <relation parent-id=\"a\" child-id=\"b\" type=\"Finish-Start\" lag=\"0 0:0:0.0\"/>\n"
                            "  </relations>\n </project>\n</plan>\n";

} // namespace

class TestXerAndPlan : public QObject
{
    Q_OBJECT
private slots:
    void convertsWithEveryTask_data();
    void convertsWithEveryTask();
    void xerDetails();
    void xerWithSeveralProjectsOpensTheFirst();
    void badInput_data();
    void badInput();
};

void TestXerAndPlan::convertsWithEveryTask_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    const QString shared = vantor::test::sharedDir();
    if (!shared.isEmpty()) {
        const QDir others(shared + QStringLiteral("/others"));
        for (const QString &name : others.entryList({QStringLiteral("*.xer")}, QDir::Files))
            QTest::newRow(qPrintable(name)) << others.filePath(name) << "xer";
        for (const QString &name : others.entryList({QStringLiteral("*.plan")}, QDir::Files))
            QTest::newRow(qPrintable(name)) << others.filePath(name) << "plan";
        const QDir strict(shared + QStringLiteral("/mpp/strict"));
        for (const QString &name : strict.entryList({QStringLiteral("*.mpp")}, QDir::Files))
            QTest::newRow(qPrintable(name)) << strict.filePath(name) << "mpp";
    } else {
        // One row with an empty path, which the test turns into a visible skip instead of running
        // no rows at all.
        QTest::newRow("the shared files") << QString() << QString();
    }
    const QDir own(vantor::test::testDataDir() + QStringLiteral("/plans"));
    for (const QString &name : own.entryList({QStringLiteral("*.xer")}, QDir::Files))
        QTest::newRow(qPrintable(name)) << own.filePath(name) << "xer";
    for (const QString &name : own.entryList({QStringLiteral("*.plan")}, QDir::Files))
        QTest::newRow(qPrintable(name)) << own.filePath(name) << "plan";
}

// Runs planhost as a separate process to convert the file, loads the saved XML, checks its
// indexes, compares it with an independent reading of the original, and finally checks that
// opening the original directly gives the same tasks.
void TestXerAndPlan::convertsWithEveryTask()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    if (path.isEmpty())
        QSKIP("the shared plan files are not beside the project");
    vantor::test::TempTree tree;
    const QString saved = tree.path(QStringLiteral("saved.xml"));
    const auto run = vantor::test::runPlanhost({QStringLiteral("--save-as"), saved, path});
    // planhost's error output is shown if the exit code is not zero.
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

    const Project converted = readPlanFile(saved);
    QVERIFY(converted.indexesAreConsistent());
    const QByteArray original = readBytes(path);
    // Any kind other than xer or plan, here mpp, uses the hand-listed content chosen by file name.
    const Content expected = kind == QLatin1String("xer")    ? xerContent(original)
                             : kind == QLatin1String("plan") ? planContent(original)
                                                             : strictContent(QFileInfo(path).fileName());
    const QStringList problems = differences(expected, contentOf(converted));
    QVERIFY2(problems.isEmpty(), qPrintable(QFileInfo(path).fileName() + QStringLiteral(": ") + problems.join(u'\n')));
    // The front door read the original as the converter did.
    QCOMPARE(contentOf(readPlanFile(path)).tasks, expected.tasks);
}

// What the generated XER shows beyond names and links: WBS order, summary
// spans, milestones, constraints, progress, lags and work time.
void TestXerAndPlan::xerDetails()
{
    // Rows are counted from 0: Kick-off is 0, Site work 4, Clear the ground 5 and Build the frames
    // & fill 7.
    const Project project = readPlanFile(vantor::test::testDataDir() + QStringLiteral("/plans/nested.xer"));
    QCOMPARE(project.title(), QStringLiteral("Garden project"));
    // 480 minutes is an 8-hour working day.
    QCOMPARE(project.workTime().minutesPerDay, 480);
    QStringList rows;
    for (const Task &task : project.tasks())
        rows << QStringLiteral("%1:%2").arg(task.name).arg(task.outlineLevel);
    // Activities of a node before its sub-nodes; nodes in their sequence.
    QCOMPARE(rows, (QStringList{"Kick-off:1", "Planting:1", "Sow the seeds:2", "Water:2", "Site work:1",
                                "Clear the ground:2", "Raised beds:2", "Build the frames & fill:3"}));
    const Task &kickOff = project.task(0);
    QVERIFY(kickOff.milestone);
    QCOMPARE(kickOff.percentComplete, 100);
    const Task &site = project.task(4);
    QVERIFY(site.summary);
    QCOMPARE(site.start, QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    QCOMPARE(site.finish, QDateTime(QDate(2024, 3, 8), QTime(17, 0)));
    QCOMPARE(project.task(5).percentComplete, 40);
    const Task &frames = project.task(7);
    QCOMPARE(frames.constraintType, ConstraintType::StartNoEarlierThan);
    QCOMPARE(frames.constraintDate, QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
    // 1440 minutes is three working days of 480 minutes.
    QCOMPARE(frames.duration.minutes, 24 * 60.0);
    // predecessorsText numbers rows from 1. So "6" on row 7 names row 5, Clear the ground, and "8"
    // on row 2 names row 7, Build the frames & fill.
    QCOMPARE(project.predecessorsText(7), QStringLiteral("6FS+1 day"));
    QCOMPARE(project.predecessorsText(2), QStringLiteral("8SS+2 days"));
    // The first resource shows its units as 50%. The second shows none.
    QCOMPARE(project.resourceNamesText(7), QStringLiteral("Bob Digger[50%],Ann Gardener"));
}

// The first project of the file, its activities only, and a note saying so;
// a relationship to an activity of the other project is left out.
void TestXerAndPlan::xerWithSeveralProjectsOpensTheFirst()
{
    // Activities 5 and 7 belong to project 1 and activity 6 to project 2. Of the two links into 7,
    // only the one from 5 stays inside the first project.
    vantor::test::TempTree tree;
    const QString path = tree.file(QStringLiteral("two.xer"),
                                   xer("%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tFirst\n%R\t2\tSecond\n" + XerTaskFields
                                       + "%R\t5\t1\t\tDig\n%R\t6\t2\t\tElsewhere\n%R\t7\t1\t\tFill\n"
                                         "%T\tTASKPRED\n%F\ttask_id\tpred_task_id\n%R\t7\t5\n%R\t7\t6\n"));
    const QString saved = tree.path(QStringLiteral("saved.xml"));
    const auto run = vantor::test::runPlanhost({QStringLiteral("--save-as"), saved, path});
    QCOMPARE(run.exitCode, 0);
    // The note quotes the path and the first project's short name.
    QVERIFY2(run.errors.contains(QStringLiteral("note: \"%1\": the file holds 2 projects; the first, \"First\", is opened").arg(path)),
             qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QLatin1String("a relationship with an activity of another project is left out")), qPrintable(run.errors));
    const Project project = readPlanFile(saved);
    QCOMPARE(contentOf(project).tasks, (QList<QPair<QString, int>>{{"Dig", 1}, {"Fill", 1}}));
    // Fill is row 1 and follows Dig, which is shown as row number 1.
    QCOMPARE(project.predecessorsText(1), QStringLiteral("1"));
}

void TestXerAndPlan::badInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("place");
    using Kind = PlanFileError::Kind;
    // The PROJWBS field names are in a different order from the values used elsewhere. The rows
    // below follow this order, with parent_wbs_id last.
    const QByteArray wbs = "%T\tPROJWBS\n%F\twbs_id\tproj_id\tproj_node_flag\twbs_name\tparent_wbs_id\n";

    QTest::newRow("XER empty of tables") << xer("", false) << int(Kind::Damaged) << "ends before its end mark" << "line 1";
    QTest::newRow("XER cut short") << xer(XerProject + XerTaskFields + "%R\t5\t1\t\tDig", false) << int(Kind::Damaged)
                                   << "ends before its end mark (%E): cut short?" << "line 7";
    // An empty place means the refusal concerns the file as a whole.
    QTest::newRow("XER without TASK") << xer(XerProject) << int(Kind::Damaged) << "it has no TASK table" << "";
    QTest::newRow("XER without a field") << xer(XerProject + "%T\tTASK\n%F\ttask_id\tproj_id\n%R\t5\t1\n")
                                         << int(Kind::Damaged) << "the table TASK has no field task_name" << "line 5";
    QTest::newRow("XER row too long") << xer(XerProject + XerTaskFields + "%R\t5\t1\t\tDig\textra\n") << int(Kind::Damaged)
                                      << "a row of the table TASK has more values than its 4 fields" << "line 7";
    QTest::newRow("XER row before fields") << xer("%T\tPROJECT\n%R\t1\n") << int(Kind::Damaged)
                                           << "a row of the table PROJECT comes before its field names" << "line 3";
    QTest::newRow("XER stray line") << xer(XerProject + "hello\n") << int(Kind::Damaged)
                                    << "\"hello\" is no line of an XER table" << "line 5";
    QTest::newRow("XER circular WBS") << xer(XerProject + wbs + "%R\t7\t1\tN\tNorth\t8\n%R\t8\t1\tN\tSouth\t7\n" + XerTaskFields)
                                      << int(Kind::Damaged) << "the WBS nodes \"North\", \"South\" lie under each other in a circle"
                                      << "line 7";
    QTest::newRow("XER circular links")
        << xer(XerProject + XerTaskFields + "%R\t5\t1\t\tDig\n%R\t6\t1\t\tFill\n"
               "%T\tTASKPRED\n%F\ttask_id\tpred_task_id\tpred_type\tlag_hr_cnt\n%R\t6\t5\tPR_FS\t0\n%R\t5\t6\tPR_FS\t0\n")
        << int(Kind::Damaged) << "the relationships form a circle: \"Dig\" before \"Fill\" before \"Dig\"" << "line 12";
    QTest::newRow("XER bad date") << xer(XerProject + "%T\tTASK\n%F\ttask_id\tproj_id\ttask_name\tact_start_date\n%R\t5\t1\tDig\t2024-13-01 08:00\n")
                                  << int(Kind::Damaged) << "act_start_date of the table TASK is \"2024-13-01 08:00\"" << "line 7";
    // Rows that leave out their trailing values read them as empty without
    // holding them: 100,000 empty rows of a table of 100,000 fields cost
    // their bytes, not ten billion values.
    QByteArray manyFields = "%T\tTASK\n%F\ttask_id\tproj_id\ttask_name";
    for (int field = 3; field < 100000; ++field)
        manyFields += "\tf" + QByteArray::number(field);
    QTest::newRow("XER empty rows of a very wide table")
        << xer(XerProject + manyFields + "\n" + QByteArray("%R\t\n").repeated(100000)) << int(Kind::Damaged)
        << "proj_id of the table TASK is \"\", not a number" << "line 7";
    const QString wide = QString::fromLatin1(xer(XerProject));
    // The same text as 16-bit code units in the host's byte order, twice as many bytes as
    // characters. It must be refused by naming the encoding.
    QTest::newRow("XER in UTF-16") << QByteArray(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2)
                                   << int(Kind::NotAPlanFile) << "UTF-16" << "";

    // Where 200 bytes end decides the line, so only the prefix "line" is checked.
    QTest::newRow("Plan cut short") << (PlanHead + PlanBody).left(200) << int(Kind::Damaged) << "the document ends in the middle"
                                    << "line";
    // Entity b expands to four copies of a. A document that declares entities is refused before
    // any expansion.
    QTest::newRow("Plan entity declarations")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE plan [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                      "<plan><project name=\"&b;\"/></plan>\n")
        << int(Kind::NotAPlanFile) << "declares entities or elements" << "line 2";
    QTest::newRow("Plan undeclared entity") << PlanHead + QByteArray(PlanBody).replace("name=\"A\"", "name=\"&x;\"")
                                            << int(Kind::Damaged) << "the entity reference \"&x;\"" << "line 6";
    // The encoding is declared in upper case and quoted in lower case in the reason.
    QTest::newRow("Plan in Latin-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<plan/>\n")
                                     << int(Kind::NotAPlanFile) << "declares the encoding \"iso-8859-1\"" << "line 1";
    // A lone byte 0xE9 does not form a valid UTF-8 sequence.
    QTest::newRow("Plan not UTF-8") << PlanHead + QByteArray(PlanBody).replace("name=\"A\"", "name=\"\xE9t\xE9\"")
                                    << int(Kind::Damaged) << "byte 0xe9 is not valid UTF-8" << "line 6";
    QTest::newRow("Plan work package") << QByteArray("<?xml version=\"1.0\"?>\n<planwork/>\n") << int(Kind::NotAPlanFile)
                                       << "a Calligra Plan work package" << "line 2";
    // Four MiB of spaces packs into very few bytes, and the reader must refuse it by the ratio.
    // The place names the entry.
    QTest::newRow("zip bomb") << zipOf({{"mimetype", "application/x-vnd.kde.plan"},
                                        {"maindoc.xml", PlanHead + QByteArray(4 * 1024 * 1024, ' ') + PlanBody}})
                              << int(Kind::Damaged) << "packed" << "entry \"maindoc.xml\"";
    // The place counts entries from 1, and the entry that climbs out with ../ comes first.
    QTest::newRow("zip path trick") << zipOf({{"../../maindoc.xml", PlanHead + PlanBody}, {"maindoc.xml", PlanHead + PlanBody}})
                                    << int(Kind::Damaged) << "an entry's name \"../../maindoc.xml\" points outside the archive" << "entry 1";
    QTest::newRow("zip of another kind") << zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}})
                                         << int(Kind::NotAPlanFile)
                                         << "an OpenDocument text (of LibreOffice or another office suite), not a plan" << "";
    const QByteArray zipped = zipOf({{"maindoc.xml", PlanHead + PlanBody}});
    // A zip archive keeps its central directory at the end, so dropping the last 30 bytes damages
    // the archive itself.
    QTest::newRow("zip cut short") << zipped.left(zipped.size() - 30) << int(Kind::Damaged) << "zip archive" << "";
    // Inside an archive, the place names the entry before the line.
    QTest::newRow("zipped XML cut short") << zipOf({{"maindoc.xml", (PlanHead + PlanBody).left(150)}}) << int(Kind::Damaged)
                                          << "the document ends in the middle" << "maindoc.xml, line";
}

// Writes each row's bytes under a .txt name, so the reader has to recognise the format from the
// content. It must then throw a PlanFileError with the expected kind, a description naming the
// path, a reason containing the text and a place starting with the prefix. An empty prefix accepts
// any place.
void TestXerAndPlan::badInput()
{
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QFETCH(QString, place);
    // Makes sure every row built real bytes, so an empty construction cannot pass as a refusal.
    QVERIFY(!content.isEmpty());
    vantor::test::TempTree tree;
    // Picked by content, whatever the name says.
    const QString path = tree.file(QStringLiteral("from a colleague.txt"), content);
    try {
        readPlanFile(path);
        // Reached only when readPlanFile returns without throwing.
        QFAIL("the file was read");
    } catch (const PlanFileError &error) {
        QVERIFY2(int(error.kind()) == kind, qPrintable(error.description()));
        QVERIFY2(error.description().contains(path), qPrintable(error.description()));
        QVERIFY2(error.reason().contains(reason), qPrintable(error.description()));
        QVERIFY2(place.isEmpty() || error.place().startsWith(place), qPrintable(error.description()));
    }
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestXerAndPlan)
#include "test_xerandplan.moc"
