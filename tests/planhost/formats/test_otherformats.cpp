// The readers of other programs' files on bad input, and Project XML as other
// programs write it. Every damaged or foreign file fails with a message
// naming the file, the place and what is wrong, and the program that wrote
// it; nothing is expanded, fetched or half-built, a file cut short anywhere
// fails cleanly, and circular links and deep nesting neither hang nor crash.
// Project XML from other writers is read where its meaning is clear, and a
// link a file repeats is read once.
#include "ganttprojectreader.h"
#include "mspdireader.h"
#include "mspdiwriter.h"
#include "planbuilder.h"
#include "planfilereader.h"
#include "planfileerror.h"
#include "plannerreader.h"
#include "projectlibrereader.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace planhost;
using Kind = PlanFileError::Kind;

// Registering both enums as metatypes lets them serve as QTest data columns, which addColumn and
// QFETCH need for any type they carry.
Q_DECLARE_METATYPE(planhost::PlanFileError::Kind)
Q_DECLARE_METATYPE(planhost::PlanFileReader::Format)

namespace {

const QByteArray GanHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<project name=\"House\" webLink=\"\" view-date=\"2024-05-19\" version=\"3.3\">\n";

// Unlike GanHeader, this header has no XML declaration and no newline. ganttProjectWorkingDays
// pastes calendars and tasks straight after it and hands the bytes to GanttProjectReader::read
// without a file.
const QByteArray GanttHeaderForDays = "<project name=\"Days\" view-date=\"2024-05-19\">";

// Extra sections such as resources and allocations go after "</tasks>" and before "</project>".
// Calendars that must come before the tasks are built by hand instead, as in the holiday row.
QByteArray gan(const QByteArray &tasks, const QByteArray &rest = {})
{
    return GanHeader + "<tasks>\n" + tasks + "</tasks>\n" + rest + "</project>\n";
}

// Every task gets name "T<id>", start 2024-05-27, duration 2 and complete 0. Extra attributes come
// after these, so rows that want a different start first strip the fixed one with replace(). The
// inside text becomes the element's children, such as <depend>. The signature matches the function
// pointer that nested() takes.
QByteArray ganTask(int id, const QByteArray &attributes = {}, const QByteArray &inside = {})
{
    return "<task id=\"" + QByteArray::number(id) + "\" name=\"T" + QByteArray::number(id)
           + "\" start=\"2024-05-27\" duration=\"2\" complete=\"0\" " + attributes + ">" + inside + "</task>\n";
}

const QByteArray PlannerHeader = "<?xml version=\"1.0\"?>\n"
                                 "<project name=\"Kitchen\" project-start=\"20040101T000000Z\" mrproject-version=\"2\">\n";

QByteArray planner(const QByteArray &tasks, const QByteArray &rest = {})
{
    return PlannerHeader + rest + "<tasks>\n" + tasks + "</tasks>\n</project>\n";
}

// The start and end fall on one day. The attributes and children are placed the same way as in
// ganTask, so nested() can take this function too.
QByteArray plannerTask(int id, const QByteArray &attributes = {}, const QByteArray &inside = {})
{
    return "<task id=\"" + QByteArray::number(id) + "\" name=\"T" + QByteArray::number(id)
           + "\" work=\"28800\" start=\"20040105T080000Z\" end=\"20040105T170000Z\" percent-complete=\"0\" " + attributes + ">"
           + inside + "</task>\n";
}

// The inner id is always 1, so two links built this way in one file share that id; only
// predecessor-id varies.
QByteArray plannerLink(int predecessor)
{
    return "<predecessors><predecessor id=\"1\" predecessor-id=\"" + QByteArray::number(predecessor) + "\" type=\"FS\"/></predecessors>";
}

// These bytes are what detect() takes as the ProjectLibre format. The length of 51 is given
// explicitly because the bytes hold zeros, and building a QByteArray from the bare char pointer
// would stop at the first one.
const QByteArray PodObjects = QByteArray("\xAC\xED\x00\x05t\x00\x05" "1.0.0sr\x00)com.projectlibre1.server.data.ProjectData", 51);

QByteArray mspdi(const QByteArray &header, const QByteArray &tasks, const QByteArray &rest = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">\n" + header
           + "<Tasks>\n" + tasks + "</Tasks>\n" + rest + "</Project>\n";
}

// UID and ID both take uid, and the name is "T<uid>". The more text follows OutlineLevel inside
// the same element, so rows can add Start, Finish, Summary, CalendarUID or links.
QByteArray mspdiTask(int uid, int level, const QByteArray &more = {})
{
    return "<Task><UID>" + QByteArray::number(uid) + "</UID><ID>" + QByteArray::number(uid) + "</ID><Name>T" + QByteArray::number(uid)
           + "</Name><OutlineLevel>" + QByteArray::number(level) + "</OutlineLevel>" + more + "</Task>\n";
}

// A calendar as TaskJuggler writes it: Monday to Friday, one period a day.
QByteArray tjCalendar(int uid, const QByteArray &name, const QByteArray &from, const QByteArray &to)
{
    // All seven DayType values are written. Only 2 to 6 are working and carry one WorkingTime from
    // "from" to "to"; days 1 and 7 carry just DayWorking 0.
    QByteArray days;
    for (int day = 1; day <= 7; ++day) {
        const bool working = day >= 2 && day <= 6;
        days += "<WeekDay><DayType>" + QByteArray::number(day) + "</DayType><DayWorking>" + (working ? "1" : "0") + "</DayWorking>"
                + (working ? "<WorkingTimes><WorkingTime><FromTime>" + from + "</FromTime><ToTime>" + to
                                 + "</ToTime></WorkingTime></WorkingTimes>"
                           : QByteArray())
                + "</WeekDay>";
    }
    // Each calendar is a base calendar with BaseCalendarUID -1, so its week alone decides its
    // working time.
    return "<Calendar><UID>" + QByteArray::number(uid) + "</UID><Name>" + name
           + "</Name><IsBaseCalendar>1</IsBaseCalendar><BaseCalendarUID>-1</BaseCalendarUID><WeekDays>" + days
           + "</WeekDays></Calendar>\n";
}

// A plan's values beyond the join's, one line each, custom fields by their
// alias: "task Walls: Room = Kitchen", "resource Ann: EmailAddress = ...".
QStringList valuesOf(const Project &project)
{
    // aliasOf maps each custom field's FieldID to its alias, for resolving ExtendedAttribute
    // entries below. The aliases list keeps definition order, so the first output line also checks
    // that order.
    QHash<QString, QString> aliasOf;
    QStringList aliases;
    for (const FieldValues &definitions : project.fields().groups("ExtendedAttributes")) {
        for (const FieldValues &definition : definitions.groups("ExtendedAttribute")) {
            aliasOf.insert(definition.value("FieldID"), definition.value("Alias"));
            aliases << definition.value("Alias");
        }
    }
    // The aliases line is always first, even with no definitions, when it reads "aliases = ". Rows
    // that list no aliases line simply do not check it.
    QStringList lines{QStringLiteral("aliases = ") + aliases.join(QStringLiteral(", "))};
    // Plain entries print their own name and text. Groups named ExtendedAttribute print their
    // field's alias, or "?" when their FieldID has no definition. Any other group is skipped.
    const auto add = [&](const QString &owner, const FieldValues &fields) {
        for (const FieldValues::Entry &entry : fields.entries()) {
            if (!entry.group)
                lines << QStringLiteral("%1: %2 = %3").arg(owner, QString::fromUtf8(entry.name), entry.text());
            else if (entry.name == "ExtendedAttribute")
                lines << QStringLiteral("%1: %2 = %3")
                             .arg(owner, aliasOf.value(entry.children().value("FieldID"), QStringLiteral("?")),
                                  entry.children().value("Value"));
        }
    };
    // Duration is listed for every task, in minutes; the Calligra row expects 3360, seven days of
    // 480. A constraint is listed only when it is not AsSoonAsPossible, as the enum's int and an
    // ISO date.
    for (const Task &task : project.tasks()) {
        const QString owner = QStringLiteral("task ") + task.name;
        lines << QStringLiteral("%1: duration = %2").arg(owner).arg(task.duration.minutes);
        if (task.constraintType != ConstraintType::AsSoonAsPossible)
            lines << QStringLiteral("%1: constraint = %2 %3").arg(owner).arg(int(task.constraintType)).arg(task.constraintDate.toString(Qt::ISODate));
        add(owner, task.fields);
    }
    // Resources contribute only their fields, with no duration or constraint line.
    for (const Resource &resource : project.resources())
        add(QStringLiteral("resource ") + resource.name, resource.fields);
    return lines;
}

QByteArray nested(int depth, QByteArray (*task)(int, const QByteArray &, const QByteArray &))
{
    QByteArray inner;
    for (int level = depth; level >= 1; --level)
        inner = task(level, {}, inner);
    return inner;
}

} // namespace

// Each pair of slots is a data function filling rows and a test QTest runs once per row.
// initTestCase runs before all of them.
class TestOtherFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void cutShortAnywhere_data();
    void cutShortAnywhere();
    void mspdiFromOtherWriters_data();
    void mspdiFromOtherWriters();
    void detection_data();
    void detection();
    void ganttProjectWorkingDays_data();
    void ganttProjectWorkingDays();
    void aLinkRepeatedIsReadOnce_data();
    void aLinkRepeatedIsReadOnce();
    void durationFromTheCalendar_data();
    void durationFromTheCalendar();
    void calendarsSharingAUid();
    void fieldsOfEachFormat_data();
    void fieldsOfEachFormat();

private:
    QString write(const QString &name, const QByteArray &content);
    // All files the tests write go into this one directory, which is removed with the object. Rows
    // reuse names such as "plan.file", each overwriting the last.
    QTemporaryDir m_dir;
};

void TestOtherFormats::initTestCase()
{
    // A failure here stops QTest from running the other slots, which all need the directory.
    QVERIFY(m_dir.isValid());
}

// The content is written under the given name in the temporary directory. An empty string comes
// back if the file cannot be opened or fewer bytes than content.size() are written; refused()
// checks for that.
QString TestOtherFormats::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // Truncate keeps a shorter row's file from ending in bytes left by an earlier, longer row of
    // the same name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return {};
    return path;
}

// Each row gives the bytes, the Kind the error must have, and fragments that must all appear in
// its description.
void TestOtherFormats::refused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("fragments");

    const QByteArray twoTasks = ganTask(1) + ganTask(2);
    QTest::newRow("gan: cut short") << gan(twoTasks).left(GanHeader.size() + 30) << Kind::Damaged
                                    << QStringList{"line 4", "ends in the middle of the document", "GanttProject"};
    // 0xE9 followed by a quote is not a valid UTF-8 sequence. The row expects the byte named in
    // lower-case hex, along with the format's encoding rule.
    QTest::newRow("gan: Latin-1 bytes") << gan(ganTask(1, "notes=\"Caf\xE9\"")) << Kind::Damaged
                                        << QStringList{"line 4", "byte 0xe9 is not valid UTF-8", "GanttProject files are UTF-8"};
    QTest::newRow("gan: declared Latin-1")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") + gan(twoTasks).mid(GanHeader.indexOf('\n') + 1)
        << Kind::NotAPlanFile << QStringList{"line 1", "declares the encoding \"iso-8859-1\"", "GanttProject"};
    // A DOCTYPE is refused outright as NotAPlanFile on its own line, 2, whatever it declares. The
    // project root after it is never reached.
    QTest::newRow("gan: DOCTYPE with an external entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                      "<project name=\"&x;\" view-date=\"2024-01-01\"><tasks/></project>\n")
        << Kind::NotAPlanFile << QStringList{"line 2", "(DOCTYPE)", "nothing in it is expanded or fetched", "GanttProject"};
    // An entity that no DOCTYPE declares is a damaged document, not a foreign one, so the kind
    // here differs from the DOCTYPE row.
    QTest::newRow("gan: undeclared entity") << gan(ganTask(1, "meeting=\"&boom;\"")) << Kind::Damaged
                                            << QStringList{"line 4", "the entity reference \"&boom;\"", "not expanded"};
    // The cycle runs T1 to T2 to T3 and back to T1. The message names the first task in file order
    // and the writer's version from the header.
    QTest::newRow("gan: circular dependencies")
        << gan(ganTask(1, {}, "<depend id=\"2\" type=\"2\"/>") + ganTask(2, {}, "<depend id=\"3\" type=\"2\"/>")
               + ganTask(3, {}, "<depend id=\"1\" type=\"2\"/>"))
        << Kind::Damaged << QStringList{"line 4", "the dependencies of task \"T1\" lead back to itself (in a GanttProject 3.3 file)"};
    // 30 days from 9999-12-20 run past 9999-12-31 even counting every day as a working day. The
    // failure is at the task's line, not a date overflow later.
    QTest::newRow("gan: a task ending after the last day a plan may hold")
        << gan("<task id=\"1\" name=\"Late\" start=\"9999-12-20\" duration=\"30\" complete=\"0\"/>\n") << Kind::Damaged
        << QStringList{"line 4", "task 1 would end after 9999-12-31, the last day a plan may hold"};
    QTest::newRow("gan: task depends on itself") << gan(ganTask(1) + ganTask(2, {}, "<depend id=\"2\"/>")) << Kind::Damaged
                                                 << QStringList{"line 5", "task \"T2\" lead back to itself"};
    QTest::newRow("gan: two tasks, one id") << gan(ganTask(1) + ganTask(1)) << Kind::Damaged
                                            << QStringList{"line 5", "two tasks have id 1"};
    // replace() removes ganTask's fixed start so the bad one, with month 13, is the only start
    // attribute.
    QTest::newRow("gan: bad start") << gan(ganTask(1, "start=\"2024-13-01\"").replace("start=\"2024-05-27\" ", ""))
                                    << Kind::Damaged << QStringList{"line 4", "start=\"2024-13-01\", not a date"};
    // Qt would read a year below zero, which no plan file can hold.
    QTest::newRow("gan: negative year") << gan(ganTask(1, "start=\"-2024-07-01\"").replace("start=\"2024-05-27\" ", ""))
                                        << Kind::Damaged << QStringList{"line 4", "start", "a date such as 2024-05-27"};
    QTest::newRow("gan: bad dependency type") << gan(ganTask(1, {}, "<depend id=\"2\" type=\"9\"/>") + ganTask(2))
                                              << Kind::Damaged << QStringList{"line 4", "type=\"9\", not a dependency type"};
    // No line is expected here; the fragments name only the attribute and the reason.
    QTest::newRow("gan: endless duration") << gan(ganTask(1).replace("duration=\"2\"", "duration=\"99999999\""))
                                           << Kind::Damaged << QStringList{"duration=\"99999999\"", "a number of days a plan can hold"};
    QTest::newRow("gan: completion over 100") << gan(ganTask(1).replace("complete=\"0\"", "complete=\"150\""))
                                              << Kind::Damaged << QStringList{"complete=\"150\", not a percentage"};
    QTest::newRow("gan: nested deeper than any plan")
        << gan(nested(PlanBuilder::MaxOutlineLevel + 5, ganTask)) << Kind::Damaged
        << QStringList{"nested more than 1000 levels deep", "line 4"};
    // A holiday with an empty year is added for every month and day up to 31. The replace() calls
    // then drop the six dates no year has, leaving 366 entries, 29 February included.
    QByteArray everyDayAHoliday = "<calendars>";
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day)
            everyDayAHoliday += "<date year=\"\" month=\"" + QByteArray::number(month) + "\" date=\"" + QByteArray::number(day)
                                + "\" type=\"HOLIDAY\"/>";
    }
    everyDayAHoliday.replace("<date year=\"\" month=\"2\" date=\"30\" type=\"HOLIDAY\"/>", "")
        .replace("<date year=\"\" month=\"2\" date=\"31\" type=\"HOLIDAY\"/>", "")
        .replace("<date year=\"\" month=\"4\" date=\"31\" type=\"HOLIDAY\"/>", "")
        .replace("<date year=\"\" month=\"6\" date=\"31\" type=\"HOLIDAY\"/>", "")
        .replace("<date year=\"\" month=\"9\" date=\"31\" type=\"HOLIDAY\"/>", "")
        .replace("<date year=\"\" month=\"11\" date=\"31\" type=\"HOLIDAY\"/>", "");
    QTest::newRow("gan: every day of the year a holiday")
        << GanHeader + everyDayAHoliday + "</calendars>\n<tasks>\n" + ganTask(1) + "</tasks>\n</project>\n" << Kind::Damaged
        << QStringList{"line 5", "the calendar leaves too few working days for task 1"};

    QTest::newRow("planner: cut short") << planner(plannerTask(1) + plannerTask(2)).left(PlannerHeader.size() + 40) << Kind::Damaged
                                        << QStringList{"line 4", "(in a Planner file)"};
    QTest::newRow("planner: Latin-1 bytes") << planner(plannerTask(1, "note=\"\xE9t\xE9\"")) << Kind::Damaged
                                            << QStringList{"line 4", "byte 0xe9 is not valid UTF-8", "Planner files are UTF-8"};
    // T1 and T2 name each other, the shortest cycle that is not a self-link.
    QTest::newRow("planner: circular predecessors")
        << planner(plannerTask(1, {}, plannerLink(2)) + plannerTask(2, {}, plannerLink(1))) << Kind::Damaged
        << QStringList{"line 4", "the predecessors of task \"T1\" lead back to itself"};
    QTest::newRow("planner: unknown constraint")
        << planner(plannerTask(1, {}, "<constraint type=\"whenever\" time=\"20040105T080000Z\"/>")) << Kind::Damaged
        << QStringList{"line 4", "type=\"whenever\", not a constraint type Planner knows"};
    // Only the end carries month 13, so the error must name end, not start.
    QTest::newRow("planner: bad date") << planner(plannerTask(1).replace("20040105T170000Z", "20041305T170000Z")) << Kind::Damaged
                                       << QStringList{"line 4", "end=\"20041305T170000Z\", not a date"};
    QTest::newRow("planner: bad working time")
        << planner(plannerTask(1), "<calendars><calendar id=\"1\" name=\"x\"><overridden-day-types><overridden-day-type id=\"0\">"
                                   "<interval start=\"0800\" end=\"2500\"/></overridden-day-type></overridden-day-types></calendar></calendars>\n")
        << Kind::Damaged << QStringList{"line 3", "end=\"2500\", not a time such as 0800"};
    QTest::newRow("planner: two tasks, one id") << planner(plannerTask(4) + plannerTask(4)) << Kind::Damaged
                                                << QStringList{"line 5", "two tasks have id 4"};
    QTest::newRow("planner: bad link type") << planner(plannerTask(1) + plannerTask(2, {}, plannerLink(1).replace("FS", "XY")))
                                            << Kind::Damaged << QStringList{"line 5", "type=\"XY\", not FS, FF, SS or SF"};
    // One level past the limit is enough to be refused, where the gan row goes five past.
    QTest::newRow("planner: nested deeper than any plan")
        << planner(nested(PlanBuilder::MaxOutlineLevel + 1, plannerTask)) << Kind::Damaged
        << QStringList{"nested more than 1000 levels deep"};

    // The same head as PodObjects but no ProjectLibreReader::Separator and no XML after it. The
    // result is NotAPlanFile, with advice to save the file again as XML.
    QTest::newRow("ProjectLibre: before 1.5.5") << PodObjects + QByteArray(200, 'x') << Kind::NotAPlanFile
                                                << QStringList{"ProjectLibre file saved by a release older than 1.5.5",
                                                               "save it again as XML"};
    QTest::newRow("ProjectLibre: broken Project XML part")
        << PodObjects + ProjectLibreReader::Separator + mspdi({}, mspdiTask(1, 1, "<Start>never</Start>"))
        << Kind::Damaged
        << QStringList{"line 4, column", "of the Project XML part from byte 98", "<Start> of task UID 1 is \"never\"", "ProjectLibre"};
    // The embedded part is cut to its first 120 bytes, so the reader must report the part, not the
    // outer file, as cut short.
    QTest::newRow("ProjectLibre: part cut short")
        << PodObjects + ProjectLibreReader::Separator + mspdi({}, mspdiTask(1, 1)).left(120) << Kind::Damaged
        << QStringList{"ends in the middle of the document", "Project XML part"};
}

// The name has no format extension; which reader is used is left to readPlanFile. Reading must
// throw. Success fails the row, and so would any exception other than PlanFileError.
void TestOtherFormats::refused()
{
    QFETCH(QByteArray, content);
    QFETCH(Kind, kind);
    QFETCH(QStringList, fragments);
    const QString path = write(QStringLiteral("plan.file"), content);
    QVERIFY(!path.isEmpty());
    try {
        readPlanFile(path);
        QFAIL("the file was read");
    } catch (const PlanFileError &error) {
        QCOMPARE(error.kind(), kind);
        // Every description must name the path, so a message can be traced to its file.
        QVERIFY2(error.description().contains(path), qPrintable(error.description()));
        for (const QString &fragment : std::as_const(fragments))
            QVERIFY2(error.description().contains(fragment), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(fragment, error.description())));
    }
}

// Each row is a complete two-task plan with a link, and the GanttProject row also has a meeting
// task, a resource and an allocation. Cuts therefore land inside many kinds of element and
// attribute.
void TestOtherFormats::cutShortAnywhere_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("gan") << gan(ganTask(1, {}, "<depend id=\"2\" type=\"2\" difference=\"1\"/>") + ganTask(2, "meeting=\"true\""),
                                "<resources><resource id=\"0\" name=\"Ann\"/></resources>"
                                "<allocations><allocation task-id=\"1\" resource-id=\"0\" load=\"50\"/></allocations>\n");
    QTest::newRow("planner") << planner(plannerTask(1) + plannerTask(2, "type=\"milestone\"", plannerLink(1)));
    QTest::newRow("ProjectLibre") << PodObjects + ProjectLibreReader::Separator + mspdi({}, mspdiTask(1, 1) + mspdiTask(2, 1));
}

void TestOtherFormats::cutShortAnywhere()
{
    QFETCH(QByteArray, content);
    // The whole file reads; any shorter part of it fails as damaged (or, cut
    // before its first element, as no plan), never otherwise. Read from
    // memory through the reader the whole file's content picks.
    const PlanFileReader::Format format = PlanFileReader::detect(content.left(PlanFileReader::HeadSize));
    const QString name = QStringLiteral("cut plan");
    // Anything not GanttProject or Planner goes to ProjectLibreReader, which covers the
    // ProjectLibre row. The lambda's return type is the one all three read() calls share.
    auto read = [&](const QByteArray &bytes) {
        switch (format) {
        case PlanFileReader::Format::GanttProject:
            return GanttProjectReader::read(bytes, name);
        case PlanFileReader::Format::Planner:
            return PlannerReader::read(bytes, name);
        default:
            return ProjectLibreReader::read(bytes, name);
        }
    };
    // The whole content must read as two tasks first, so every failure below comes from the cut
    // and not from the sample.
    QCOMPARE(read(content).taskCount(), 2);
    // The last byte is the newline after the closing root tag in all three rows. Dropping only
    // that byte leaves a whole document, so lengths stop at size - 2.
    for (qsizetype length = 0; length < content.size() - 1; ++length) {
        try {
            read(content.left(length));
            QFAIL(qPrintable(QStringLiteral("%1 bytes of %2 read as a plan").arg(length).arg(content.size())));
        } catch (const PlanFileError &error) {
            // Readers here get a name rather than a path, and the name must still appear in the
            // description.
            QVERIFY2(error.description().contains(name), qPrintable(error.description()));
            // A damaged file is damaged somewhere.
            QVERIFY2(error.kind() != Kind::Damaged || !error.place().isEmpty(), qPrintable(error.description()));
        }
    }
}

// Each row is Project XML as some other program writes it, read through readPlanFile. It is
// checked for outline levels, days per month and the last row's predecessors.
void TestOtherFormats::mspdiFromOtherWriters_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("levels"); // outline level of each row
    QTest::addColumn<int>("daysPerMonth");
    QTest::addColumn<QString>("links");      // predecessor text of the last row

    // Decimal values in the header are accepted. 21.726... days per month must come out as 22, the
    // nearest whole number.
    QTest::newRow("decimal header values")
        << mspdi("<MinutesPerDay>480.0</MinutesPerDay><MinutesPerWeek>2400.0</MinutesPerWeek>"
                 "<DaysPerMonth>21.726166666666668</DaysPerMonth>\n",
                 mspdiTask(1, 1))
        << QStringList{"1"} << 22 << "";
    // With level 0 as the top, levels shift up by one: the summary at 0 becomes 1 and its child at
    // 1 becomes 2. No DaysPerMonth is given, and the row expects 20.
    QTest::newRow("top level at 0, no project summary")
        << mspdi({}, mspdiTask(1, 0, "<Summary>1</Summary>") + mspdiTask(2, 1)
                         + mspdiTask(3, 0, "<PredecessorLink><PredecessorUID>2</PredecessorUID></PredecessorLink>"))
        << QStringList{"1", "2", "1"} << 20 << "2";
    // The blank IsNull row keeps level 0, while the real rows at 0 become 1.
    QTest::newRow("top level at 0, blank row at 0")
        << mspdi({}, mspdiTask(1, 0) + "<Task><UID>2</UID><ID>2</ID><IsNull>1</IsNull><OutlineLevel>0</OutlineLevel></Task>\n"
                         + mspdiTask(3, 0))
        << QStringList{"1", "0", "1"} << 20 << "";
    // Task UID 2 comes before UID 1, children appear out of order, and Assignments precede
    // Resources. The replace() puts DaysPerMonth between the header and "<Tasks>". The last row,
    // T1, has no link, hence the empty links column.
    QTest::newRow("elements in any order")
        << mspdi({}, "<Task><PredecessorLink><Type>1</Type><PredecessorUID>1</PredecessorUID></PredecessorLink>"
                     "<OutlineLevel>1</OutlineLevel><Name>Late</Name><ID>2</ID><UID>2</UID></Task>\n"
                     + mspdiTask(1, 1),
                 "<Assignments><Assignment><Units>1</Units><ResourceUID>1</ResourceUID><TaskUID>2</TaskUID></Assignment></Assignments>"
                 "<Resources><Resource><Name>Ann</Name><UID>1</UID></Resource></Resources>\n")
               .replace("<Tasks>", "<DaysPerMonth>20</DaysPerMonth><Tasks>")
        << QStringList{"1", "1"} << 20 << "";
}

// readPlanFile gets the written path directly. Levels are compared as strings, row by row in file
// order.
void TestOtherFormats::mspdiFromOtherWriters()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, levels);
    QFETCH(int, daysPerMonth);
    QFETCH(QString, links);
    Project project;
    try {
        project = readPlanFile(write(QStringLiteral("other.xml"), content));
    } catch (const PlanFileError &error) {
        QFAIL(qPrintable(error.description()));
    }
    QStringList read;
    for (const Task &task : project.tasks())
        read << QString::number(task.outlineLevel);
    QCOMPARE(read, levels);
    QCOMPARE(project.workTime().daysPerMonth, daysPerMonth);
    // predecessorsText takes a row index; here it is the last row.
    QCOMPARE(project.predecessorsText(project.taskCount() - 1), links);
    // Only this row checks that file order sets row order, with "Late" first, and that the
    // assignment given before its resource is resolved.
    if (QTest::currentDataTag() == QLatin1String("elements in any order")) {
        QCOMPARE(project.task(0).name, QStringLiteral("Late"));
        QCOMPARE(project.resourceNamesText(0), QStringLiteral("Ann"));
    }
}

// Each row is a file head and the Format detect() must return for it.
void TestOtherFormats::detection_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<PlanFileReader::Format>("format");
    // An empty task list is enough for the GanttProject head to be recognised.
    QTest::newRow("gan") << gan({}) << PlanFileReader::Format::GanttProject;
    QTest::newRow("planner") << planner({}) << PlanFileReader::Format::Planner;
    // The mrproject-version attribute starts after a 1500-byte name. The row passes only if
    // HeadSize reaches past it and detection does not stop at the first attributes.
    QTest::newRow("planner, long attributes first")
        << "<?xml version=\"1.0\"?>\n<project name=\"" + QByteArray(1500, 'n') + "\" mrproject-version=\"2\">"
        << PlanFileReader::Format::Planner;
    QTest::newRow("ProjectLibre") << PodObjects << PlanFileReader::Format::ProjectLibre;
    // It starts with the same four bytes as PodObjects but names another class, so it must be
    // Unknown and not ProjectLibre. The length is explicit because of zero bytes.
    QTest::newRow("other serialized Java") << QByteArray("\xAC\xED\x00\x05sr\x00\x10java.util.Vector", 24)
                                           << PlanFileReader::Format::Unknown;
    // A <project> root with neither format's telltale attributes falls through to Mspdi.
    QTest::newRow("a build file with a <project> root")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- build -->\n<project name=\"x\" default=\"all\">")
        << PlanFileReader::Format::Mspdi; // which then says its root is not <Project>
    QTest::newRow("Project XML") << mspdi({}, {}) << PlanFileReader::Format::Mspdi;
}

void TestOtherFormats::detection()
{
    QFETCH(QByteArray, head);
    QFETCH(PlanFileReader::Format, format);
    // The head is cut to HeadSize, as detection sees only that much of a real file.
    QCOMPARE(PlanFileReader::detect(head.left(PlanFileReader::HeadSize)), format);
}

void TestOtherFormats::ganttProjectWorkingDays_data()
{
    QTest::addColumn<QByteArray>("calendar");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("lastDay");
    // sun and sat are 1, the weekdays 0; the rows treat 1 as a non-working day. The calendars
    // element is left open so rows can add dates before closing it.
    const QByteArray weekends = "<calendars><day-types><default-week sun=\"1\" mon=\"0\" tue=\"0\" wed=\"0\" thu=\"0\" fri=\"0\" sat=\"1\"/></day-types>";
    // 2024-05-25 is a Saturday.
    QTest::newRow("weekends only, from a Saturday") << weekends + "</calendars>" << QByteArray("2024-05-25") << 10 << QDate(2024, 6, 7);
    // The start, Monday 2024-05-27, is itself the one working day, so the task finishes that day.
    QTest::newRow("weekends only, one day") << weekends + "</calendars>" << QByteArray("2024-05-27") << 1 << QDate(2024, 5, 27);
    // From Monday 2024-01-01, 52 weeks give 260 weekdays, and 30 and 31 December add 2. That makes
    // 262 days ending on the last day of the year.
    QTest::newRow("weekends only, a year") << weekends + "</calendars>" << QByteArray("2024-01-01") << 262 << QDate(2024, 12, 31);
    // The days counted are 27, 28, 30 and 31 May and 3 June; the holiday on the 29th is skipped.
    QTest::newRow("a holiday on the way") << weekends + "<date year=\"2024\" month=\"5\" date=\"29\" type=\"HOLIDAY\"/></calendars>"
                                          << QByteArray("2024-05-27") << 5 << QDate(2024, 6, 3);
    // An empty year makes the date yearly. From Wednesday 2025-12-24, the 25th is skipped, so two
    // days end on Friday the 26th.
    QTest::newRow("a yearly holiday") << weekends + "<date year=\"\" month=\"12\" date=\"25\" type=\"HOLIDAY\"/></calendars>"
                                      << QByteArray("2025-12-24") << 2 << QDate(2025, 12, 26);
    // Friday 31 May and the listed Saturday, 1 June, make the two days.
    QTest::newRow("a worked Saturday") << weekends + "<date year=\"2024\" month=\"6\" date=\"1\" type=\"WORKING_DAY\"/></calendars>"
                                       << QByteArray("2024-05-31") << 2 << QDate(2024, 6, 1);
    // With every weekday marked 1, the reader counts all days rather than finding none. Saturday
    // 25 to Monday 27 is three days.
    QTest::newRow("no working weekday: every day counts")
        << QByteArray("<calendars><day-types><default-week sun=\"1\" mon=\"1\" tue=\"1\" wed=\"1\" thu=\"1\" fri=\"1\" sat=\"1\"/>"
                      "</day-types></calendars>")
        << QByteArray("2024-05-25") << 3 << QDate(2024, 5, 27);
}

void TestOtherFormats::ganttProjectWorkingDays()
{
    QFETCH(QByteArray, calendar);
    QFETCH(QByteArray, start);
    QFETCH(int, days);
    QFETCH(QDate, lastDay);
    // Only start and duration are set, so the calendar alone decides the finish.
    const QByteArray task = "<task id=\"1\" name=\"T\" start=\"" + start + "\" duration=\"" + QByteArray::number(days) + "\"/>\n";
    const Project project = GanttProjectReader::read(GanttHeaderForDays + calendar + "<tasks>" + task + "</tasks></project>",
                                                     QStringLiteral("days.gan"));
    // The finish is 17:00 on the last day, and the duration is 480 minutes for each day, whatever
    // the calendar skipped.
    QCOMPARE(project.task(0).finish, QDateTime(lastDay, QTime(17, 0)));
    QCOMPARE(project.task(0).duration.minutes, days * 480.0);
}

// However a format names a task's predecessor again (another link type, the
// same link repeated), the task keeps one link to it: the first.
void TestOtherFormats::aLinkRepeatedIsReadOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    // Type 3 is listed first, and the test expects StartToStart, so this row's result comes from
    // ss, not from the fs after it.
    const QByteArray ss = "<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>3</Type></PredecessorLink>";
    const QByteArray fs = "<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type></PredecessorLink>";
    QTest::newRow("Project XML") << "repeated.xml" << mspdi({}, mspdiTask(1, 1) + mspdiTask(2, 1, ss + fs + ss));
    // Task 2's predecessor field lists task 1 as SS, then FS, then FF; only the SS entry is kept.
    QTest::newRow("MPX") << "repeated.mpx"
                         << QByteArray("MPX,Microsoft Project for Windows,4.0,ANSI\n61,90,98,1,70\n70,1,1,T1,\n"
                                       "70,2,2,T2,\"1SS,1,1FF\"\n");
    // GanttProject records a link on the predecessor, task 1 naming its successor 2. The three
    // depends repeat it with types 1, 2 and 1, and only the first is kept.
    QTest::newRow("GanttProject") << "repeated.gan"
                                  << gan(ganTask(1, {}, "<depend id=\"2\" type=\"1\"/><depend id=\"2\" type=\"2\"/>"
                                                        "<depend id=\"2\" type=\"1\"/>")
                                         + ganTask(2));
    // Planner gives each predecessor its own id, so the two entries differ in id and type but name
    // the same task.
    QTest::newRow("Planner") << "repeated.planner"
                             << planner(plannerTask(1)
                                        + plannerTask(2, {},
                                                      "<predecessors><predecessor id=\"1\" predecessor-id=\"1\" type=\"SS\"/>"
                                                      "<predecessor id=\"2\" predecessor-id=\"1\" type=\"FS\"/></predecessors>"));
}

// The file name's extension varies by row, and the file goes through readPlanFile. Every format
// must end with one SS link from the second row to the first row's UID.
void TestOtherFormats::aLinkRepeatedIsReadOnce()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    Project project;
    try {
        project = readPlanFile(write(name, content));
    } catch (const PlanFileError &error) {
        QFAIL(qPrintable(error.description()));
    }
    QCOMPARE(project.taskCount(), 2);
    QCOMPARE(project.task(1).predecessors.size(), 1);
    QCOMPARE(project.task(1).predecessors.front().predecessorUid, project.task(0).uid);
    QCOMPARE(project.task(1).predecessors.front().type, LinkType::StartToStart);
}

// Each row gives the task's Start and Finish, with the duration in minutes and the milestone flag
// the reader must settle on.
void TestOtherFormats::durationFromTheCalendar_data()
{
    QTest::addColumn<QByteArray>("task"); // what the task holds besides its UID, ID, name and level
    QTest::addColumn<double>("minutes");
    QTest::addColumn<bool>("milestone");
    // Calendar 0 works 9:00-17:00, calendar 1 9:00-12:00, Monday to Friday;
    // 2011-12-13 is a Tuesday.
    QTest::newRow("three days") << QByteArray("<Start>2011-12-13T09:00:00</Start><Finish>2011-12-15T17:00:00</Finish>") << 3 * 480.0 << false;
    // Friday 16 to Monday 19: the weekend days are not working days, so only Friday and Monday
    // count.
    QTest::newRow("over a weekend") << QByteArray("<Start>2011-12-16T09:00:00</Start><Finish>2011-12-19T17:00:00</Finish>") << 2 * 480.0 << false;
    // Only the 9:00 to 17:00 part of Tuesday lies between the two midnights, so one day of 480.
    QTest::newRow("midnight to midnight") << QByteArray("<Start>2011-12-13T00:00:00</Start><Finish>2011-12-14T00:00:00</Finish>") << 480.0 << false;
    // The task's own CalendarUID wins over the project's, so each day counts 9:00 to 12:00, two
    // days of 180.
    QTest::newRow("the task's own calendar")
        << QByteArray("<Start>2011-12-13T09:00:00</Start><Finish>2011-12-14T17:00:00</Finish><CalendarUID>1</CalendarUID>") << 2 * 180.0 << false;
    // A summary is measured the same way: 9:00 to 13:00 is 240.
    QTest::newRow("a summary") << QByteArray("<Start>2011-12-13T09:00:00</Start><Finish>2011-12-13T13:00:00</Finish><Summary>1</Summary>")
                               << 240.0 << false;
    QTest::newRow("milestone")
        << QByteArray("<Start>2011-12-13T09:00:00</Start><Finish>2011-12-13T09:00:00</Finish><Milestone>1</Milestone>") << 0.0 << true;
    // A Duration element is kept as given, one hour, although the span would count three days.
    QTest::newRow("a duration the file gives stands")
        << QByteArray("<Start>2011-12-13T09:00:00</Start><Finish>2011-12-15T17:00:00</Finish><Duration>PT1H0M0S</Duration>") << 60.0 << false;
    // A finish before the start gives zero, not a negative duration.
    QTest::newRow("finish before start") << QByteArray("<Start>2011-12-15T09:00:00</Start><Finish>2011-12-13T17:00:00</Finish>") << 0.0 << false;
}

void TestOtherFormats::durationFromTheCalendar()
{
    QFETCH(QByteArray, task);
    QFETCH(double, minutes);
    QFETCH(bool, milestone);
    // The header's CalendarUID makes calendar 0 the project's. Both calendars are written as
    // tjCalendar writes them, and the task sits at level 0.
    const QByteArray content = mspdi("<CalendarUID>0</CalendarUID><Calendars>" + tjCalendar(0, "Standard", "09:00:00", "17:00:00")
                                         + tjCalendar(1, "Mornings", "09:00:00", "12:00:00") + "</Calendars>\n",
                                     mspdiTask(1, 0, task));
    Project project;
    try {
        project = readPlanFile(write(QStringLiteral("durations.xml"), content));
    } catch (const PlanFileError &error) {
        QFAIL(qPrintable(error.description()));
    }
    QCOMPARE(project.task(0).duration.minutes, minutes);
    QCOMPARE(project.task(0).milestone, milestone);
    // Saved, the duration is the file's own.
    const Project again = MspdiReader::read(MspdiWriter::toXml(project), QStringLiteral("saved.xml"));
    QCOMPARE(again.task(0).duration.minutes, minutes);
    QCOMPARE(again.task(0).milestone, milestone);
}

void TestOtherFormats::calendarsSharingAUid()
{
    // TaskJuggler numbers a resource's calendar by the calendars it has named
    // so far: two resources of one name give the next resource's calendar
    // the UID of the second one's.
    const QByteArray content
        = mspdi("<CalendarUID>0</CalendarUID><Calendars>" + tjCalendar(0, "Standard", "09:00:00", "17:00:00")
                    + tjCalendar(1, "Calendar A", "09:00:00", "17:00:00") + tjCalendar(2, "Calendar A", "10:00:00", "17:00:00")
                    + tjCalendar(2, "Calendar B", "11:00:00", "17:00:00") + "</Calendars>\n",
                mspdiTask(1, 0, "<CalendarUID>2</CalendarUID>"),
                "<Resources><Resource><UID>1</UID><Name>A</Name><CalendarUID>1</CalendarUID></Resource>"
                "<Resource><UID>2</UID><Name>A</Name><CalendarUID>2</CalendarUID></Resource>"
                "<Resource><UID>3</UID><Name>B</Name><CalendarUID>2</CalendarUID></Resource></Resources>\n");
    // Notices collects what the reader reports without failing; exactly one is expected here.
    QStringList notices;
    Project project;
    try {
        // The second member of the options is where the reader adds its notices; the first is left
        // empty.
        project = PlanFileReader::read(write(QStringLiteral("twins.xml"), content), {QString(), &notices});
    } catch (const PlanFileError &error) {
        QFAIL(qPrintable(error.description()));
    }
    // This gives the hour at which days[1]'s first period starts, as from / 60. For example, the
    // copy of Calendar A starting at 10:00 gives 10. A missing calendar or empty day gives -1, so
    // the compare below fails.
    const auto startOnMonday = [&](int calendarUid) {
        const Calendar *calendar = project.calendarByUid(calendarUid);
        return calendar && !calendar->days[1].periods.isEmpty() ? calendar->days[1].periods.front().from / 60 : -1;
    };
    // All four calendars are kept; none is dropped for its repeated UID.
    QCOMPARE(project.calendars().size(), 4);
    // The second calendar with UID 2, Calendar B, is the one renumbered. Its new UID must be above
    // every UID the file used.
    QCOMPARE(project.calendars()[3].name, QStringLiteral("Calendar B"));
    const int renumbered = project.calendars()[3].uid;
    QVERIFY(renumbered > 2);
    // Resource 1's calendar had a UID of its own and keeps it.
    QCOMPARE(project.resources()[0].calendarUid, 1);
    // Resource 2 keeps UID 2, which now means the first calendar of that UID, starting at 10:00.
    QCOMPARE(startOnMonday(project.resources()[1].calendarUid), 10);
    // Resource 3, the B resource, follows Calendar B to its new UID, starting at 11:00.
    QCOMPARE(startOnMonday(project.resources()[2].calendarUid), 11);
    // A task naming the shared UID keeps the first calendar of it.
    QCOMPARE(startOnMonday(project.task(0).calendarUid), 10);
    // The single notice must name the renumbered calendar and its new UID.
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].contains(QLatin1String("Calendar B")) && notices[0].contains(QString::number(renumbered)), qPrintable(notices[0]));

    QStringList noticesAgain;
    // Once saved, every UID is distinct. Reading the save again must give equal calendars and
    // resources, and no notice at all.
    const Project again
        = PlanFileReader::read(write(QStringLiteral("saved.xml"), MspdiWriter::toXml(project)), {QString(), &noticesAgain});
    QCOMPARE(again.calendars(), project.calendars());
    QCOMPARE(again.resources(), project.resources());
    QVERIFY2(noticesAgain.isEmpty(), qPrintable(noticesAgain.join(u'\n')));
}

void TestOtherFormats::fieldsOfEachFormat_data()
{
    // Each row names a file in the test data and lines valuesOf must produce from it. Lines not
    // listed are not checked.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("values");
    // Names keep a no-break space at their end.
    const QString walls = QStringLiteral("task Walls ") + QChar(0xA0);
    const QString timber = QStringLiteral("resource Timber") + QChar(0xA0);
    const QString compost = QStringLiteral("resource Compost") + QChar(0xA0);
    // Custom task columns are read as ExtendedAttributes, listed by alias in file order.
    QTest::newRow("GanttProject") << "fields.gan"
                                  << QStringList{"aliases = Room, Bricks, Checked, Delivery",
                                                 walls + ": Notes = Use the red bricks & mortar",
                                                 walls + ": Room = Kitchen",
                                                 walls + ": Bricks = 1200",
                                                 walls + ": Checked = 1",
                                                 walls + ": Delivery = 2024-05-24T00:00:00",
                                                 walls + ": constraint = 4 2024-05-29T08:00:00",
                                                 "resource Mason: EmailAddress = mason@example.org",
                                                 "resource Mason: StandardRate = 25"};
    // The Gravel resource's Type is read as 0, as with the other non-worker resources in these
    // rows.
    QTest::newRow("Planner") << "fields.planner"
                             << QStringList{"aliases = Best Case, Site, Phone",
                                            "task Order: Notes = Call the supplier first",
                                            "task Order: Best Case = 1.5",
                                            "task Order: Site = North yard",
                                            "resource Ann: Initials = AN",
                                            "resource Ann: Group = Builders",
                                            "resource Ann: EmailAddress = ann@example.org",
                                            "resource Ann: StandardRate = 42.5",
                                            "resource Ann: OvertimeRate = 60",
                                            "resource Ann: Notes = Works mornings",
                                            "resource Ann: Phone = 555-0100",
                                            "resource Gravel: Type = 0",
                                            "resource Gravel: StandardRate = 3"};
    // The summary runs from Monday 27 May 8:00 to Tuesday 4 June 16:00: seven
    // days of 8 hours.
    QTest::newRow("Calligra Plan") << "fields.plan"
                                   << QStringList{"task Frame: duration = 3360",
                                                  "task Frame: Notes = Square & level\nThen the roof",
                                                  "task Walls: Notes = Plain words",
                                                  "resource Carpenter: Initials = CP",
                                                  "resource Carpenter: EmailAddress = carpenter@example.org",
                                                  "resource Carpenter: MaxUnits = 0.50",
                                                  "resource Carpenter: Notes = Brings own tools",
                                                  timber + ": Type = 0",
                                                  timber + ": MaxUnits = 1.00"};
    // The rate in force when the project starts (2024-03-04) is the second.
    QTest::newRow("XER") << "fields.xer"
                         << QStringList{"aliases = Soil, Depth, Inspected, Badge",
                                        "task Dig: Notes = Mind the cables",
                                        "task Dig: Soil = Clay",
                                        "task Dig: Depth = 0.45",
                                        "task Plant: Inspected = 2024-03-01T09:30:00",
                                        "resource Gardener: EmailAddress = gardener@example.org",
                                        "resource Gardener: MaxUnits = 1.00",
                                        "resource Gardener: StandardRate = 35",
                                        "resource Gardener: Notes = Part time",
                                        "resource Gardener: Badge = B-7",
                                        compost + ": Type = 0"};
}

void TestOtherFormats::fieldsOfEachFormat()
{
    QFETCH(QString, file);
    QFETCH(QStringList, values);
    // Files are read from the shared test data directory, not written, so their bytes are exactly
    // as the other programs saved them.
    const QString path = vantor::test::testDataDir() + QStringLiteral("/plans/") + file;
    Project project;
    try {
        project = readPlanFile(path);
    } catch (const PlanFileError &error) {
        QFAIL(qPrintable(error.description()));
    }
    // Each expected line needs only to appear somewhere among the lines read; order and extra
    // lines are not checked here.
    const QStringList read = valuesOf(project);
    for (const QString &value : values)
        QVERIFY2(read.contains(value), qPrintable(value + QStringLiteral("\nnot among:\n") + read.join(u'\n')));
    // Saved as Project XML and read again, every value is there as it was.
    const Project again = MspdiReader::read(MspdiWriter::toXml(project), QStringLiteral("saved.xml"));
    // After the save and read, the whole list must match line for line, so nothing is lost, added
    // or reordered. Resources and each task's fields must match too.
    QCOMPARE(valuesOf(again), read);
    QCOMPARE(again.resources(), project.resources());
    for (int row = 0; row < project.taskCount(); ++row)
        QCOMPARE(again.task(row).fields, project.task(row).fields);
}

// QTEST_GUILESS_MAIN supplies main with a non-GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOtherFormats)
#include "test_otherformats.moc"
