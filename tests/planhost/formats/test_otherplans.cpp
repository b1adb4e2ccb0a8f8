// Plans written by other programs (GanttProject, Planner, ProjectLibre,
// TaskJuggler's Project XML), read where they stand: each reading matches an
// independent pass over the file with Qt's own XML reader (names, nesting,
// links and resources by task), a ProjectLibre file matches its own Project
// XML part, Planner files made from Project XML with Planner's stylesheet
// match that Project XML, and planhost --save-as keeps every task, level,
// link and resource.
#include "planfilereader.h"
#include "plancompare.h"
#include "planfileerror.h"
#include "projectlibrereader.h"
#include "scheduler.h"
#include "mspdireader.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace planhost;
using vantor::test::othersDir;

namespace {

// What a plan holds that the join carries, in a form two readings of one
// plan share: tasks (level, name, milestone, completion) in row order, links
// between task positions (blank rows left out) and resources by task.
struct Shape
{
    // Entries made by taskEntry, one per non-blank task, kept in row order so that a shift in rows
    // shows up as a difference.
    QStringList tasks;
    // Entries made by linkEntry, sorted before comparison so that the order in which a file lists
    // its links does not matter.
    QStringList links;
    QStringList resources;
};

// Joins the four task fields with bars, e.g. level 2, "Design", not a milestone, 40 percent gives
// "2|Design|task|40%".
QString taskEntry(int level, const QString &name, bool milestone, int percent)
{
    return QStringLiteral("%1|%2|%3|%4%").arg(level).arg(name).arg(milestone ? "milestone" : "task").arg(percent);
}

// Positions are zero-based and are printed one-based, so linkEntry(0, 2, "FS", 480) gives "1>3 FS
// 480min". A predecessor passed as -2 because it could not be found prints as "-1", so it can
// never match a real task.
QString linkEntry(int predecessor, int successor, const QString &type, double lagMinutes)
{
    return QStringLiteral("%1>%2 %3 %4min").arg(predecessor + 1).arg(successor + 1).arg(type).arg(lagMinutes);
}

QString resourceEntry(int task, const QString &name, double units)
{
    return QStringLiteral("%1: %2@%3").arg(task + 1).arg(name).arg(units);
}

// Makes two passes over the tasks. The first numbers only the non-blank tasks by UID, so positions
// skip blank rows. The second writes each task's entry along with its incoming links and its
// assignments. Links and resources are sorted at the end, and tasks keep their row order.
Shape shapeOf(const Project &project)
{
    Shape shape;
    QHash<int, int> positionOfUid;
    for (const Task &task : project.tasks()) {
        if (!task.blank)
            positionOfUid.insert(task.uid, int(positionOfUid.size()));
    }
    for (const Task &task : project.tasks()) {
        if (task.blank)
            continue;
        const int position = positionOfUid.value(task.uid);
        shape.tasks << taskEntry(task.outlineLevel, task.name, task.milestone, task.percentComplete);
        for (const TaskLink &link : task.predecessors)
            shape.links << linkEntry(positionOfUid.value(link.predecessorUid, -2), position, linkTypeText(link.type), link.lag);
        for (const Assignment &assignment : task.assignments) {
            const Resource *resource = project.resourceByUid(assignment.resourceUid);
            // An assignment whose resource UID is not found is listed under the name "?" instead
            // of being dropped.
            shape.resources << resourceEntry(position, resource ? resource->name : QStringLiteral("?"), assignment.units);
        }
    }
    shape.links.sort();
    shape.resources.sort();
    return shape;
}

// Returns an empty list when the two shapes agree. Otherwise it adds a header line for each list
// that differs, followed by one line per differing position. Detail stops once twelve lines have
// been gathered across all three lists.
QStringList shapeDifferences(const QString &label, const Shape &want, const Shape &got)
{
    QStringList found;
    auto compare = [&](const char *what, const QStringList &expected, const QStringList &actual) {
        if (expected == actual)
            return;
        found << QStringLiteral("%1: %2 differ (%3 read, %4 expected)").arg(label, QString::fromLatin1(what)).arg(actual.size()).arg(expected.size());
        // QStringList::value gives an empty string past the end, so surplus entries on either side
        // are shown against "". The cap of twelve counts header lines too.
        for (qsizetype at = 0; at < qMax(expected.size(), actual.size()) && found.size() < 12; ++at) {
            if (expected.value(at) != actual.value(at))
                found << QStringLiteral("  #%1 read \"%2\", expected \"%3\"").arg(at + 1).arg(actual.value(at), expected.value(at));
        }
    };
    compare("tasks", want.tasks, got.tasks);
    compare("links", want.links, got.links);
    compare("resources", want.resources, got.resources);
    return found;
}

// Attributes of every element named element, in document order, with the
// depth of that element among its own kind.
struct XmlElement
{
    // The number of enclosing nesting elements that are open when this element starts. It is
    // counted before the element itself is pushed, so a top-level task has depth 0.
    int depth = 0;
    QXmlStreamAttributes attributes;
    // Empty when no nesting element encloses this one, because value(-1) on the list returns a
    // default string.
    QString parentId; // the id of the closest enclosing task
};

// Streams the file once. It records each element with the given name, and it keeps a stack holding
// the id of every open nesting element. When element and nesting are the same name, the element is
// recorded before its own id is pushed, so parentId is the id of its enclosing task, not its own.
// An unreadable file gives an empty list, and a parse error ends the loop with whatever was found
// up to that point.
QList<XmlElement> elementsOf(const QString &path, const QString &element, const QString &nesting)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QList<XmlElement> found;
    QStringList openIds;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == element)
                found << XmlElement{int(openIds.size()), xml.attributes(), openIds.value(openIds.size() - 1)};
            if (xml.name() == nesting)
                openIds << xml.attributes().value(QStringLiteral("id")).toString();
        } else if (xml.isEndElement() && xml.name() == nesting) {
            openIds.removeLast();
        }
    }
    return found;
}

QString value(const XmlElement &element, const char *name)
{
    return element.attributes.value(QString::fromLatin1(name)).toString();
}

// GanttProject: <depend> sits on the predecessor and names the successor;
// types 1 to 4 are SS, FS, FF, SF; lags are days of 8 hours.
Shape ganShape(const QString &path)
{
    // Builds the expected shape straight from the GanttProject XML, without going through the plan
    // reader.
    Shape shape;
    const QList<XmlElement> tasks = elementsOf(path, QStringLiteral("task"), QStringLiteral("task"));
    QHash<QString, int> position;
    for (const XmlElement &task : tasks) {
        position.insert(value(task, "id"), int(shape.tasks.size()));
        // Depth 0 becomes level 1. A task counts as a milestone only when its meeting attribute is
        // exactly "true".
        shape.tasks << taskEntry(task.depth + 1, value(task, "name"), value(task, "meeting") == QLatin1String("true"),
                                 value(task, "complete").toInt());
    }
    // Index 0 is empty, so a missing type, or a type that does not convert to a number, gives an
    // empty type text.
    const QStringList types{QString(), QStringLiteral("SS"), QStringLiteral("FS"), QStringLiteral("FF"), QStringLiteral("SF")};
    // The predecessor is the task that encloses the depend element, and the successor is the task
    // named by its id attribute. A difference of 2 days becomes 2 × 480 = 960 minutes.
    for (const XmlElement &depend : elementsOf(path, QStringLiteral("depend"), QStringLiteral("task")))
        shape.links << linkEntry(position.value(depend.parentId), position.value(value(depend, "id")),
                                 types.value(value(depend, "type").toInt()), value(depend, "difference").toDouble() * 480);
    QHash<QString, QString> names;
    // Resources do not sit inside tasks, so only their attributes are used here.
    for (const XmlElement &resource : elementsOf(path, QStringLiteral("resource"), QStringLiteral("task")))
        names.insert(value(resource, "id"), value(resource, "name"));
    for (const XmlElement &allocation : elementsOf(path, QStringLiteral("allocation"), QStringLiteral("task")))
        shape.resources << resourceEntry(position.value(value(allocation, "task-id")), names.value(value(allocation, "resource-id")),
                                         value(allocation, "load").toDouble() / 100);
    shape.links.sort();
    shape.resources.sort();
    return shape;
}

// Planner: <predecessor> sits on the successor; lags are seconds; units
// are percent, 100 when not given.
Shape plannerShape(const QString &path)
{
    // Builds the expected shape straight from Planner XML. Planner task nesting gives the levels,
    // just as it does for GanttProject.
    Shape shape;
    const QList<XmlElement> tasks = elementsOf(path, QStringLiteral("task"), QStringLiteral("task"));
    QHash<QString, int> position;
    for (const XmlElement &task : tasks) {
        position.insert(value(task, "id"), int(shape.tasks.size()));
        // Only type "milestone" counts as a milestone. Any other value, or a missing type, counts
        // as a task.
        shape.tasks << taskEntry(task.depth + 1, value(task, "name"), value(task, "type") == QLatin1String("milestone"),
                                 value(task, "percent-complete").toInt());
    }
    for (const XmlElement &link : elementsOf(path, QStringLiteral("predecessor"), QStringLiteral("task"))) {
        const QString type = value(link, "type");
        // The successor is the enclosing task. An unknown predecessor-id maps to -2. A lag of
        // 144000 seconds becomes 2400 minutes, and a missing type is read as FS.
        shape.links << linkEntry(position.value(value(link, "predecessor-id"), -2), position.value(link.parentId),
                                 type.isEmpty() ? QStringLiteral("FS") : type, value(link, "lag").toDouble() / 60);
    }
    QHash<QString, QString> names;
    for (const XmlElement &resource : elementsOf(path, QStringLiteral("resource"), QStringLiteral("task")))
        names.insert(value(resource, "id"), value(resource, "name"));
    for (const XmlElement &allocation : elementsOf(path, QStringLiteral("allocation"), QStringLiteral("task"))) {
        const QString units = value(allocation, "units");
        shape.resources << resourceEntry(position.value(value(allocation, "task-id")), names.value(value(allocation, "resource-id")),
                                         units.isEmpty() ? 1.0 : units.toDouble() / 100);
    }
    shape.links.sort();
    shape.resources.sort();
    return shape;
}

// Project XML with top-level tasks at level 0 and no project summary, as
// TaskJuggler writes it: every level one deeper.
Shape taskJugglerShape(const QString &path)
{
    // Reads the Project XML by hand. It keeps a stack of element names and files character data
    // under the name of the innermost element, according to its parent.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QList<QHash<QString, QString>> tasks;
    QList<QList<QHash<QString, QString>>> links;
    QHash<QString, QString> resourceNames;
    QList<QHash<QString, QString>> assignments;
    // Names of the open elements from the root down to the current one.
    QStringList stack;
    // Fields of the Resource or Assignment being read. It is cleared when one starts and stored
    // when it ends, so the two kinds can share it.
    QHash<QString, QString> current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            stack << xml.name().toString();
            // The parent of the element that has just opened. At the root, value(-1) gives an
            // empty string.
            const QString parent = stack.value(stack.size() - 2);
            // Only a Task directly under Tasks starts a task. A links list is added alongside it,
            // so links[i] always belongs to tasks[i].
            if (stack.last() == QLatin1String("Task") && parent == QLatin1String("Tasks")) {
                tasks << QHash<QString, QString>();
                links << QList<QHash<QString, QString>>();
            } else if (stack.last() == QLatin1String("PredecessorLink")) {
                // Each PredecessorLink belongs to the most recently started task.
                links.last() << QHash<QString, QString>();
            } else if (stack.last() == QLatin1String("Resource") || stack.last() == QLatin1String("Assignment")) {
                current.clear();
            }
        } else if (xml.isCharacters() && stack.size() >= 3) {
            const QString parent = stack.value(stack.size() - 2);
            const QString grand = stack.value(stack.size() - 3);
            if (parent == QLatin1String("Task") && grand == QLatin1String("Tasks"))
                tasks.last()[stack.last()] += xml.text();
            else if (parent == QLatin1String("PredecessorLink"))
                links.last().last()[stack.last()] += xml.text();
            else if (parent == QLatin1String("Resource") || parent == QLatin1String("Assignment"))
                current[stack.last()] += xml.text();
        } else if (xml.isEndElement()) {
            if (stack.last() == QLatin1String("Resource"))
                resourceNames.insert(current.value(QStringLiteral("UID")), current.value(QStringLiteral("Name")));
            else if (stack.last() == QLatin1String("Assignment"))
                assignments << current;
            // Pops the name only after the end handlers have seen it as the innermost element.
            stack.removeLast();
        }
    }
    Shape shape;
    QHash<QString, int> position;
    for (const auto &task : std::as_const(tasks)) {
        position.insert(task.value(QStringLiteral("UID")), int(shape.tasks.size()));
        // TaskJuggler's level 0 becomes level 1. Milestone must be exactly "1".
        shape.tasks << taskEntry(task.value(QStringLiteral("OutlineLevel")).toInt() + 1, task.value(QStringLiteral("Name")),
                                 task.value(QStringLiteral("Milestone")) == QLatin1String("1"),
                                 task.value(QStringLiteral("PercentComplete")).toInt());
    }
    // Project XML link types 0 to 3, in that order. A link without a Type defaults to "1", that is
    // FS.
    const QStringList types{QStringLiteral("FF"), QStringLiteral("FS"), QStringLiteral("SF"), QStringLiteral("SS")};
    for (qsizetype at = 0; at < tasks.size(); ++at) {
        for (const auto &link : std::as_const(links[at]))
            shape.links << linkEntry(position.value(link.value(QStringLiteral("PredecessorUID")), -2), int(at),
                                     types.value(link.value(QStringLiteral("Type"), QStringLiteral("1")).toInt()),
                                     link.value(QStringLiteral("LinkLag")).toInt() / 10.0);
    }
    for (const auto &assignment : std::as_const(assignments)) {
        const QString name = resourceNames.value(assignment.value(QStringLiteral("ResourceUID")));
        const auto task = position.constFind(assignment.value(QStringLiteral("TaskUID")));
        // An assignment is dropped when its resource has no name or its TaskUID is not a task read
        // above. Units default to 1.
        if (!name.isEmpty() && task != position.constEnd())
            shape.resources << resourceEntry(*task, name, assignment.value(QStringLiteral("Units"), QStringLiteral("1")).toDouble());
    }
    shape.links.sort();
    shape.resources.sort();
    return shape;
}

// Returns bare file names sorted by name. These also name the data rows. Only Project XML files
// whose names start with "taskjuggler-" are included.
QStringList otherFiles()
{
    return QDir(othersDir()).entryList({QStringLiteral("*.gan"), QStringLiteral("*.planner"), QStringLiteral("*.mrproject"),
                                        QStringLiteral("*.pod"), QStringLiteral("taskjuggler-*.xml")},
                                       QDir::Files, QDir::Name);
}

// Every Project XML file of ../shared/plans and ../shared/mpp.
QStringList sharedProjectXmlFiles()
{
    QStringList files;
    for (const char *folder : {"/plans", "/mpp"}) {
        QDirIterator it(vantor::test::sharedDir() + QString::fromLatin1(folder), {QStringLiteral("*.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

} // namespace

class TestOtherPlans : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesTheFile_data();
    void matchesTheFile();
    void projectLibreMatchesItsProjectXml();
    void ganttProjectDatesAndCalendar();
    void plannerDurationsFollowTheCalendar();
    void taskJugglerDurationsFollowTheCalendar();
    void plannerTwinsMatchTheirSource();
    void saveAsKeepsEverything_data();
    void saveAsKeepsEverything();
};

void TestOtherPlans::initTestCase()
{
    // Every test depends on these files, so the whole case is skipped when the folder is absent.
    if (othersDir().isEmpty())
        QSKIP("The other programs' plan files (../shared/others) are not beside the project.");
}

void TestOtherPlans::matchesTheFile_data()
{
    QTest::addColumn<QString>("path");
    // The row is named after the file, and its data is the full path.
    for (const QString &name : otherFiles())
        QTest::newRow(qPrintable(name)) << othersDir() + u'/' + name;
}

// Reads the file with planhost's reader and checks that IDs run 1 to n by row. It then builds an
// expected shape with the independent reader chosen by extension and compares the two shapes. Any
// read error fails the row with the reader's description.
void TestOtherPlans::matchesTheFile()
{
    QFETCH(QString, path);
    Project project;
    try {
        project = readPlanFile(path);
    } catch (const PlanFileError &error) {
        QFAIL(qPrintable(error.description()));
    }
    QVERIFY2(project.indexesAreConsistent(), qPrintable(path));
    QVERIFY2(project.taskCount() > 0, qPrintable(path));
    for (int row = 0; row < project.taskCount(); ++row)
        QVERIFY2(project.task(row).id == row + 1, qPrintable(QStringLiteral("%1: row %2 has ID %3").arg(path).arg(row + 1).arg(project.task(row).id)));

    Shape expected;
    // ".xml" reaches this point only through the taskjuggler-*.xml pattern in otherFiles.
    if (path.endsWith(QLatin1String(".gan")))
        expected = ganShape(path);
    else if (path.endsWith(QLatin1String(".planner")) || path.endsWith(QLatin1String(".mrproject")))
        expected = plannerShape(path);
    else if (path.endsWith(QLatin1String(".xml")))
        expected = taskJugglerShape(path);
    else
        QSKIP("a ProjectLibre file is compared with its own Project XML part");
    // An empty expected shape would hide a reader that also returns nothing, so at least one task
    // is required.
    QVERIFY2(!expected.tasks.isEmpty(), qPrintable(path));
    const QStringList problems = shapeDifferences(QFileInfo(path).fileName(), expected, shapeOf(project));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestOtherPlans::projectLibreMatchesItsProjectXml()
{
    const QString path = othersDir() + QStringLiteral("/projectlibre.pod");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray content = file.readAll();
    const qsizetype separator = content.indexOf(ProjectLibreReader::Separator);
    // The separator must be found, and it must not sit at the very start of the file.
    QVERIFY(separator > 0);
    // The part begins right after the separator with its own declaration.
    const QByteArray part = content.mid(content.indexOf("<?xml", separator));
    const Project expected = MspdiReader::read(part, path);
    const Project actual = readPlanFile(path);
    QVERIFY(expected.taskCount() > 0);
    // Reads the embedded part on its own with MspdiReader and compares it with the whole-file
    // reading, requiring exact dates.
    const QStringList problems = plancompare::differences(QStringLiteral("projectlibre.pod"), expected, actual,
                                                          plancompare::Dates::Exact, true);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // The full resource lists must be equal, not just the names that shapes carry.
    QCOMPARE(actual.resources(), expected.resources());
}

void TestOtherPlans::ganttProjectDatesAndCalendar()
{
    // Working days skip the file's weekends (Saturday and Sunday) and its
    // holidays; a milestone ends where it starts.
    const Project project = readPlanFile(othersDir() + QStringLiteral("/HouseBuildingSample.gan"));
    // Looks a task up by its name with whitespace trimmed, giving -1 when the name is absent.
    auto row = [&](const QString &name) {
        for (int at = 0; at < project.taskCount(); ++at) {
            if (project.task(at).name.trimmed() == name)
                return at;
        }
        return -1;
    };
    const int draft = row(QStringLiteral("Create draft of architecture"));
    QVERIFY(draft >= 0);
    // Monday 27 May 8:00 to Friday 7 June 17:00 spans two Monday-to-Friday weeks, ten working
    // days, which matches "10d" below.
    QCOMPARE(project.task(draft).start, QDateTime(QDate(2024, 5, 27), QTime(8, 0)));
    QCOMPARE(project.task(draft).finish, QDateTime(QDate(2024, 6, 7), QTime(17, 0)));
    QCOMPARE(project.durationText(draft, DurationText::Style::Abbreviated), QStringLiteral("10d"));
    QCOMPARE(project.resourceNamesText(draft), QStringLiteral("Jack House[50%],Michelangelo"));
    const int agreement = row(QStringLiteral("Agreement on architectural plan"));
    QVERIFY(project.task(agreement).milestone);
    QCOMPARE(project.task(agreement).finish, project.task(agreement).start);
    const int architecture = row(QStringLiteral("Architectural design"));
    QVERIFY(project.task(architecture).summary);
    QCOMPARE(project.task(architecture).percentComplete, 85);
    // Task 0 of the file cannot keep UID 0, which is the project summary's.
    QVERIFY(project.task(architecture).uid != 0);
    // The expected text is just that task's ID, with no type or lag attached.
    QCOMPARE(project.predecessorsText(architecture, DurationText::Style::Abbreviated),
             QString::number(project.task(row(QStringLiteral("GanttProject 3.3"))).id));
}

void TestOtherPlans::plannerDurationsFollowTheCalendar()
{
    // sample-1.planner holds no durations: "Analysis" runs from Thursday
    // 1 July 2004 00:00 to Thursday 8 July 10:40 on the 8-12, 13-17 weekday
    // calendar: five whole days and 2h40, Saturday and Sunday off.
    const Project project = readPlanFile(othersDir() + QStringLiteral("/sample-1.planner"));
    QCOMPARE(project.task(1).name, QStringLiteral("Analysis"));
    // Thursday 1, Friday 2, Monday 5, Tuesday 6 and Wednesday 7 July are five 480-minute days.
    // Thursday 8 adds 8:00 to 10:40, which is 160 minutes, for 2560 minutes in all.
    QCOMPARE(project.task(1).duration.minutes, 5 * 480.0 + 160);
    QCOMPARE(project.resourceNamesText(1), QStringLiteral("Alvaro del Castillo[75%]"));
    QVERIFY(project.task(2).milestone);
    QCOMPARE(project.task(2).duration.minutes, 0.0);
    // kitchen.planner: a lag of 144000 seconds is 40 hours of elapsed time,
    // as Planner counts it: "Go/No-Go Decision" sits on Sunday 09:00, 40
    // hours after its predecessor ends on Friday 17:00.
    const Project kitchen = readPlanFile(othersDir() + QStringLiteral("/kitchen.planner"));
    // 144000 s / 3600 = 40 hours. Friday 17:00 plus 24 h is Saturday 17:00, and plus 16 h more is
    // Sunday 09:00.
    QCOMPARE(kitchen.predecessorsText(3, DurationText::Style::Abbreviated), QStringLiteral("3FS+40eh"));
    QCOMPARE(kitchen.task(3).start, QDateTime(QDate(2004, 1, 11), QTime(9, 0)));
    // Planner puts a successor at its predecessor's finish, Friday 17:00:
    // no conflict with the link either.
    const QHash<int, QString> conflicts = Scheduler::conflicts(kitchen);
    QVERIFY2(conflicts.isEmpty(), qPrintable(QStringList(conflicts.values()).join(QLatin1Char('\n'))));
}

void TestOtherPlans::taskJugglerDurationsFollowTheCalendar()
{
    // TaskJuggler writes no durations: "Errands" runs from Tuesday 13
    // December 2011 00:00 to Friday 23 December 00:00 on a 9-17 weekday
    // calendar, eight working days.
    const Project todo = readPlanFile(othersDir() + QStringLiteral("/taskjuggler-ToDo-List_todolist.xml"));
    QCOMPARE(todo.task(0).name, QStringLiteral("Errands"));
    // Tuesday 13 through Thursday 22 December, without the weekend of 17 and 18, is eight days of
    // 480 minutes, 9 to 17.
    QCOMPARE(todo.task(0).duration.minutes, 8 * 480.0);
    int checked = 0;
    for (const QString &name : otherFiles()) {
        if (!name.startsWith(QLatin1String("taskjuggler-")))
            continue;
        const Project project = readPlanFile(othersDir() + u'/' + name);
        for (const Task &task : project.tasks()) {
            // Milestones and tasks with no time span may rightly have no duration.
            if (task.milestone || task.start >= task.finish)
                continue;
            QVERIFY2(task.duration.minutes > 0, qPrintable(QStringLiteral("%1: \"%2\" has no duration").arg(name, task.name)));
            ++checked;
        }
    }
    // Ensures that at least one TaskJuggler task was actually checked.
    QVERIFY(checked > 0);
}

void TestOtherPlans::plannerTwinsMatchTheirSource()
{
    // Turns each shared Project XML file into a Planner file with Planner's stylesheet. It reads
    // both files and compares their shapes, then pairs the non-blank source tasks with the twin's
    // tasks by position to compare start, finish, duration and summary.
    const QString xsltproc = QStandardPaths::findExecutable(QStringLiteral("xsltproc"));
    const QString stylesheet = QStringLiteral("/usr/share/planner/stylesheets/msp2planner.xsl");
    if (xsltproc.isEmpty() || !QFileInfo::exists(stylesheet))
        QSKIP("xsltproc or Planner's stylesheet (package planner-data) is not installed.");
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QStringList sources = sharedProjectXmlFiles();
    QVERIFY(!sources.isEmpty());
    QStringList problems;
    int compared = 0;
    for (const QString &source : sources) {
        const QString label = QFileInfo(source).fileName();
        // The counter only grows on success, so a failed conversion's file name is reused by the
        // next source.
        const QString twin = temporary.filePath(QStringLiteral("twin%1.planner").arg(compared));
        QProcess process;
        process.setStandardOutputFile(twin);
        process.start(xsltproc, {stylesheet, source});
        // Allows 30 s per conversion. A failure is recorded and not counted, so the final count
        // check fails too.
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            problems << label + QStringLiteral(": the stylesheet failed");
            continue;
        }
        ++compared;
        Project expected, actual;
        try {
            expected = readPlanFile(source);
            actual = readPlanFile(twin);
        } catch (const PlanFileError &error) {
            problems << label + QStringLiteral(": ") + error.description();
            continue;
        }
        // The stylesheet writes neither blank rows nor the constraints other
        // than "must start on" apart; the rest must come back as it was.
        Shape want = shapeOf(expected);
        const Shape got = shapeOf(actual);
        problems << shapeDifferences(label, want, got);
        QList<const Task *> wantTasks, gotTasks;
        // Blank rows are left out of the source list only, because the stylesheet writes none, so
        // positions line up.
        for (const Task &task : expected.tasks()) {
            if (!task.blank)
                wantTasks << &task;
        }
        for (const Task &task : actual.tasks())
            gotTasks << &task;
        // Pairs tasks only up to the shorter list. A difference in count is already reported by
        // the shape comparison.
        for (qsizetype at = 0; at < qMin(wantTasks.size(), gotTasks.size()); ++at) {
            const Task &want = *wantTasks[at];
            const Task &got = *gotTasks[at];
            // Durations may differ by up to 0.01 minute; the other fields must be equal.
            if (want.start != got.start || want.finish != got.finish || qAbs(want.duration.minutes - got.duration.minutes) > 0.01
                || want.summary != got.summary)
                problems << QStringLiteral("%1, task %2 \"%3\": start, finish, duration or summary differ (%4 %5 %6, expected %7 %8 %9)")
                                .arg(label).arg(at + 1).arg(want.name)
                                .arg(got.start.toString(Qt::ISODate), got.finish.toString(Qt::ISODate)).arg(got.duration.minutes)
                                .arg(want.start.toString(Qt::ISODate), want.finish.toString(Qt::ISODate)).arg(want.duration.minutes);
        }
        // Stops converting once the report passes 40 lines, so the failure message stays readable.
        if (problems.size() > 40)
            break;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // Every source must have converted, not merely produced no problems.
    QCOMPARE(compared, sources.size());
}

void TestOtherPlans::saveAsKeepsEverything_data()
{
    // Uses the same rows, including the ProjectLibre file.
    matchesTheFile_data();
}

void TestOtherPlans::saveAsKeepsEverything()
{
    QFETCH(QString, path);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString saved = temporary.filePath(QStringLiteral("saved.xml"));
    QProcess process;
    // Runs the planhost program to write a Project XML copy, then compares the reading of the
    // original with the reading of that copy.
    process.start(vantor::test::planhostProgram(), {QStringLiteral("--save-as"), saved, path});
    QVERIFY2(process.waitForFinished(60000), "planhost did not finish");
    // On a non-zero exit, the program's standard error becomes the failure message.
    QVERIFY2(process.exitCode() == 0, qPrintable(QString::fromUtf8(process.readAllStandardError())));
    const Project read = readPlanFile(path);
    const Project again = readPlanFile(saved);
    // Both readings must agree, with exact dates.
    const QStringList problems = plancompare::differences(QFileInfo(path).fileName(), read, again, plancompare::Dates::Exact, true);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    QCOMPARE(again.resources(), read.resources());
}

QTEST_GUILESS_MAIN(TestOtherPlans)
#include "test_otherplans.moc"
