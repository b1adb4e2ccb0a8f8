/*
 * Builds one joined project out of several source plans. addSource brings a plan's calendars,
 * resources and custom field definitions into the joined project and records, in its Source entry,
 * how the plan's calendar and resource UIDs map to the joined ones. takeTaskValues then copies a
 * source task onto the row the join made for it, sending its calendar and assignments through
 * those maps. releaseSource drops the plan but keeps the maps. finish uses what the earlier calls
 * recorded: it picks the "Source file" field, holds the free tasks of sources that start late, and
 * returns the summary lines.
 */
#include "planmerge.h"

#include "customfieldids.h"
#include "customfields.h"
#include "failure.h"
#include "errornumbers.h"

#include <algorithm>

namespace planhost {

namespace {

using vantor::Failure;
namespace errors = vantor::errors;

// Two calendars give the same working time when their weeks, exceptions and
// work weeks agree and they derive from the same base.
bool sameWorkingTime(const Calendar &a, const Calendar &b)
{
    // Names, UIDs and the other file values in `fields` are not compared, so two calendars that
    // differ only there count as one. For a derived calendar, baseUid must already be a joined
    // UID, which mergeCalendar sees to before it compares.
    return a.baseUid == b.baseUid && a.days == b.days && a.exceptions == b.exceptions && a.workWeeks == b.workWeeks;
}

// The resource values whose disagreement a user wants to hear of, with the
// names users know them by. Identifiers and creation stamps differ from file
// to file and say nothing.
struct ComparedValue
{
    // The key the value has in the resource's FieldValues.
    const char *element;
    // How a difference line names the value.
    const char *label;
};
// The order here is the order in which one resource's differences are listed.
constexpr ComparedValue ComparedResourceValues[] = {
    {"Type", "type"},
    {"Initials", "initials"},
    {"Group", "group"},
    {"EmailAddress", "e-mail"},
    {"MaxUnits", "max units"},
    {"StandardRate", "standard rate"},
    {"OvertimeRate", "overtime rate"},
    {"CostPerUse", "cost per use"},
    {"Notes", "notes"},
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString fileList(const QStringList &files)
{
    return files.join(QStringLiteral(", "));
}

// Missing or non-numeric text gives 0, as QString::toInt does.
int fieldIdOf(const FieldValues &definition)
{
    return definition.value("FieldID").toInt();
}

// Rows count from 0; the message counts from 1.
const Task &sourceTask(const Project &plan, int row)
{
    if (row < 0 || row >= plan.taskCount())
        throw Failure(errors::InvalidArgument, QStringLiteral("The source plan has no task row %1").arg(row + 1));
    return plan.task(row);
}

} // namespace

// Sources are numbered from 1, so number 1 is m_sources[0].
PlanMerge::Source &PlanMerge::source(int number)
{
    if (number < 1 || number > int(m_sources.size()))
        throw Failure(errors::InvalidArgument, QStringLiteral("There is no join source %1").arg(number));
    return m_sources[number - 1];
}

// Each notice is prefixed with its file name so the summary can tell files apart.
int PlanMerge::addSource(Project &joined, Project plan, const QString &fileName, const QStringList &notices)
{
    for (const QString &notice : notices)
        m_notices << QStringLiteral("%1: %2").arg(fileName, notice);
    // Taken before the push, because after it m_sources is never empty.
    const bool first = m_sources.empty();
    Source added;
    added.fileName = fileName;
    added.start = plan.scheduleStart();
    // The start is read before the plan is moved away.
    added.plan = std::move(plan);
    m_sources.push_back(std::move(added));
    // The reference stays valid through this call, since nothing else is pushed to m_sources here.
    Source &source = m_sources.back();

    // Clearing lets the first plan's calendars take UIDs from 1 up in mergeCalendar, with no
    // leftover calendar in the way.
    if (first) {
        // A project that holds nothing yet takes the first plan's calendars
        // as they are, the standard one included.
        if (joined.taskCount() == 0 && joined.resources().isEmpty())
            joined.setCalendars({});
    }
    // Only the first "Source file" definition met, and only while no field has been chosen, gives
    // the field's ID. Every other definition, including another plan's "Source file" under a
    // different ID, counts as a use that nameSourceFiles avoids.
    for (const FieldValues &one : source.plan.customFieldDefinitions()) {
        if (one.value("Alias") == SourceFileAlias && m_sourceFileFieldId == 0)
            m_sourceFileFieldId = fieldIdOf(one);
        else
            ++m_fieldUses[fieldIdOf(one)];
    }
    // Calendars come before resources because mergeResources maps each resource's calendar through
    // source.calendarUids.
    mergeCalendars(joined, source);
    mergeResources(joined, source);
    // takeProjectValues reads projectCalendarUid, which mergeCalendars has just set; later sources
    // only add the field definitions the joined project lacks.
    if (first)
        takeProjectValues(joined, source);
    else
        mergeFieldDefinitions(joined, source);
    // Invalid starts are skipped, and a valid one replaces the joined start only when that start
    // is invalid or later, so the joined project ends at the earliest source start.
    if (source.start.isValid() && (!joined.start().isValid() || source.start < joined.start()))
        joined.setStart(source.start);
    // The new source's number, counting from 1.
    return int(m_sources.size());
}

// Overwrites the joined project's title, work time, defaults, summary row and fields with the
// first plan's.
void PlanMerge::takeProjectValues(Project &joined, const Source &source)
{
    const Project &plan = source.plan;
    joined.setTitle(plan.title());
    joined.setWorkTime(plan.workTime());
    joined.setDefaultDurationUnit(plan.defaultDurationUnit());
    joined.setNewTasksEstimated(plan.newTasksEstimated());
    // The joined UID of the plan's project calendar, not the plan's own UID.
    joined.setCalendarUid(source.projectCalendarUid);
    joined.setSummaryTaskFields(plan.summaryTaskFields());
    joined.fields() = plan.fields();
}

// The first definition with the alias wins; with none an empty FieldValues comes back.
FieldValues PlanMerge::sourceFileDefinition(const Project &project)
{
    for (const FieldValues &one : project.customFieldDefinitions()) {
        if (one.value("Alias") == SourceFileAlias)
            return one;
    }
    return {};
}

void PlanMerge::nameSourceFiles(Project &joined, QStringList &lines)
{
    // A plan joined before keeps its field; else the last text field no
    // source uses, so that every file's own fields keep their values; when
    // every one is used, the one used least gives way.
    const auto ids = CustomFieldIds::of(CustomFieldIds::Owner::Task, "Text");
    // A field kept from before stays only while no source counts a use of it. Otherwise the walk
    // below starts at the last text field and moves to an earlier one only when it has strictly
    // fewer uses, so ties go to the later field. With uses Text30 = 2, Text29 = 0 and Text28 = 0,
    // Text29 is chosen.
    if (m_sourceFileFieldId == 0 || m_fieldUses.contains(m_sourceFileFieldId)) {
        m_sourceFileFieldId = ids.back();
        for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
            if (m_fieldUses.value(*id) < m_fieldUses.value(m_sourceFileFieldId))
                m_sourceFileFieldId = *id;
        }
    }
    // The name comes from the field's position in the Text list: the third ID is "Text3".
    const QString fieldName = QStringLiteral("Text%1").arg(std::find(ids.begin(), ids.end(), m_sourceFileFieldId) - ids.begin() + 1);
    // The chosen field's count is above zero only when every text field has one, because a field
    // with none would have been chosen.
    if (const int uses = m_fieldUses.value(m_sourceFileFieldId); uses > 0) {
        lines << QStringLiteral("Every text field holds the files' own values: %1, the one used least, says which file "
                                "each task came from in place of them (%2 values replaced).")
                     .arg(fieldName)
                     .arg(uses);
    }
    // The field is defined as the file names' own, in place of what a file
    // called it.
    QList<FieldValues> definitions = joined.customFieldDefinitions();
    // Any definition with this FieldID, whatever a file called it, is dropped before the new one
    // is added, so exactly one remains.
    definitions.erase(std::remove_if(definitions.begin(), definitions.end(),
                                     [&](const FieldValues &one) { return fieldIdOf(one) == m_sourceFileFieldId; }),
                      definitions.end());
    FieldValues definition;
    definition.append("FieldID", QString::number(m_sourceFileFieldId));
    definition.append("FieldName", fieldName);
    definition.append("Alias", SourceFileAlias);
    definitions << definition;
    joined.setCustomFieldDefinitions(definitions);
    for (const Source &from : m_sources) {
        for (const int uid : from.taskUids) {
            // A task made from a source may have been removed from the joined plan since; then it
            // has no row and is skipped.
            const int row = joined.rowOfUid(uid);
            if (row < 0)
                continue;
            Task &task = joined.taskAt(row);
            QList<FieldValues> custom = task.fields.groups("ExtendedAttribute");
            // The task's old value for this field is dropped and the file name put in its place.
            // CustomFields::addValue builds the new entry in a scratch FieldValues, whose
            // ExtendedAttribute groups are then appended.
            custom.erase(std::remove_if(custom.begin(), custom.end(),
                                        [&](const FieldValues &value) { return fieldIdOf(value) == m_sourceFileFieldId; }),
                         custom.end());
            FieldValues sourceFile;
            CustomFields::addValue(sourceFile, m_sourceFileFieldId, from.fileName);
            custom << sourceFile.groups("ExtendedAttribute");
            task.fields.setGroups("ExtendedAttribute", custom);
        }
    }
}

void PlanMerge::mergeFieldDefinitions(Project &joined, const Source &source)
{
    QList<FieldValues> definitions = joined.customFieldDefinitions();
    bool added = false;
    // A FieldID the joined plan lacks is added. One it has under another alias keeps the joined
    // alias and is listed as a difference; one with the same alias is left as it is.
    for (const FieldValues &one : source.plan.customFieldDefinitions()) {
        const int fieldId = fieldIdOf(one);
        const auto same = std::find_if(definitions.cbegin(), definitions.cend(),
                                       [&](const FieldValues &held) { return fieldIdOf(held) == fieldId; });
        if (same == definitions.cend()) {
            definitions << one;
            added = true;
        } else if (same->value("Alias") != one.value("Alias")) {
            // A field with no FieldName is named by its number.
            const QString name = one.value("FieldName").isEmpty() ? QString::number(fieldId) : one.value("FieldName");
            m_differences << QStringLiteral("Custom field %1 is %2 in %3 and %4 in the joined plan: the joined plan's name is kept")
                                 .arg(name, quoted(one.value("Alias")), source.fileName, quoted(same->value("Alias")));
        }
    }
    // The definitions are written back only when something was added.
    if (added)
        joined.setCustomFieldDefinitions(definitions);
}

void PlanMerge::mergeCalendars(Project &joined, Source &source)
{
    // Base calendars first, so that a derived one finds its base mapped.
    QList<Calendar> ordered = source.plan.calendars();
    // stable_partition keeps the file's order within the base calendars and within the derived
    // ones.
    std::stable_partition(ordered.begin(), ordered.end(), [](const Calendar &calendar) { return calendar.isBase(); });
    for (const Calendar &calendar : ordered)
        source.calendarUids.insert(calendar.uid, mergeCalendar(joined, source, calendar));

    // A plan without a calendar of its own is scheduled on the standard week.
    const Calendar *own = source.plan.calendarByUid(source.plan.calendarUid());
    // The plan's own calendar was mapped in the loop above, so its joined UID is found there.
    if (own)
        source.projectCalendarUid = source.calendarUids.value(own->uid, -1);
    else
        source.projectCalendarUid = mergeCalendar(joined, source, source.plan.projectCalendar());
}

// The calendar is taken by value, so renaming or renumbering it leaves the source plan untouched.
int PlanMerge::mergeCalendar(Project &joined, Source &source, Calendar calendar)
{
    // A base that was not mapped yields -1, which makes the calendar a base calendar in the joined
    // plan.
    if (!calendar.isBase())
        calendar.baseUid = source.calendarUids.value(calendar.baseUid, -1);
    QList<Calendar> calendars = joined.calendars();
    const QString name = calendar.name;
    // Only the first joined calendar of that name is checked.
    const auto sameName = std::find_if(calendars.cbegin(), calendars.cend(), [&](const Calendar &held) { return held.name == name; });
    if (sameName != calendars.cend() && sameWorkingTime(*sameName, calendar)) {
        // The file is noted once under the calendar's name; finish reports names that several
        // files share.
        QStringList &files = m_calendarFiles[sameName->name];
        if (!files.contains(source.fileName))
            files << source.fileName;
        return sameName->uid;
    }
    if (sameName != calendars.cend()) {
        // The file name is added first, then a counter until the name is free. "Night" from b.xml
        // becomes "Night (b.xml)", or "Night (b.xml, 2)" when that name is taken.
        QString renamed = QStringLiteral("%1 (%2)").arg(name, source.fileName);
        for (int n = 2; std::any_of(calendars.cbegin(), calendars.cend(), [&](const Calendar &held) { return held.name == renamed; }); ++n)
            renamed = QStringLiteral("%1 (%2, %3)").arg(name, source.fileName).arg(n);
        m_calendarLines << QStringLiteral("Calendar %1 of %2 has other working time than the one already in the joined plan: "
                                          "it came over as %3")
                               .arg(quoted(name), source.fileName, quoted(renamed));
        calendar.name = renamed;
    }
    // The new UID is one above the highest held, or 1 when the joined plan has no calendars.
    int highest = 0;
    for (const Calendar &held : calendars)
        highest = std::max(highest, held.uid);
    calendar.uid = highest + 1;
    // Noted under the possibly renamed name, so a renamed calendar is never counted with the one
    // it differs from.
    m_calendarFiles[calendar.name] << source.fileName;
    calendars << calendar;
    joined.setCalendars(calendars);
    return calendar.uid;
}

void PlanMerge::mergeResources(Project &joined, Source &source)
{
    // Looked up by name once per source: plans may hold many thousands.
    QHash<QString, int> heldByName;
    int highest = 0;
    for (const Resource &held : joined.resources()) {
        if (!held.name.isEmpty() && !heldByName.contains(held.name))
            heldByName.insert(held.name, held.uid);
        highest = std::max(highest, held.uid);
    }
    for (Resource resource : source.plan.resources()) {
        const int sourceUid = resource.uid;
        // Empty names are noted too; finish leaves them out.
        QStringList &files = m_resourceFiles[resource.name];
        if (!files.contains(source.fileName))
            files << source.fileName;
        // A resource whose calendar was not mapped, or that has none, gets -1.
        const int calendarUid = source.calendarUids.value(resource.calendarUid, -1);
        const auto heldUid = resource.name.isEmpty() ? heldByName.constEnd() : heldByName.constFind(resource.name);
        // A named resource the joined plan already has is not added: its UID maps to the held one,
        // whose values are kept, and any values that differ are listed.
        if (heldUid != heldByName.constEnd()) {
            source.resourceUids.insert(sourceUid, *heldUid);
            noteDifferences(joined, *joined.resourceByUid(*heldUid), resource, calendarUid, source.fileName);
            continue;
        }
        // A new resource gets the next UID and, as its ID, its position in the joined list.
        resource.uid = ++highest;
        resource.id = int(joined.resources().size()) + 1;
        resource.calendarUid = calendarUid;
        joined.appendResource(resource);
        // Indexing the new name means a later resource of the same name, in this source or
        // another, maps onto this one.
        if (!resource.name.isEmpty())
            heldByName.insert(resource.name, resource.uid);
        source.resourceUids.insert(sourceUid, resource.uid);
    }
}

void PlanMerge::noteDifferences(const Project &joined, const Resource &held, const Resource &resource, int calendarUid,
                                const QString &fileName)
{
    for (const ComparedValue &compared : ComparedResourceValues) {
        const QString ours = held.fields.value(compared.element);
        const QString theirs = resource.fields.value(compared.element);
        // A value the later file does not give (null) is no difference; a value only the later
        // file gives is listed against "none".
        if (ours != theirs && !theirs.isNull()) {
            m_differences << QStringLiteral("Resource %1: %2 is %3 in %4, %5 in the joined plan (kept)")
                                 .arg(quoted(resource.name), QLatin1String(compared.label), quoted(theirs), fileName,
                                      ours.isNull() ? QStringLiteral("none") : quoted(ours));
        }
    }
    const Calendar *ours = joined.calendarByUid(held.calendarUid);
    const Calendar *theirs = joined.calendarByUid(calendarUid);
    // Two calendars that are not the same UID but have the same working time are not reported.
    if (ours && theirs && ours->uid != theirs->uid && !sameWorkingTime(*ours, *theirs)) {
        m_differences << QStringLiteral("Resource %1 works other hours in %2 (calendar %3) than in the joined plan (kept)")
                             .arg(quoted(resource.name), fileName, quoted(theirs->name));
    }
}

void PlanMerge::takeTaskValues(Project &joined, int number, int joinedRow, int sourceRow)
{
    // The checks come in this order: source number, source still held, source row, joined row, and
    // neither row blank.
    Source &from = source(number);
    if (from.released)
        throw Failure(errors::MethodFailed, QStringLiteral("Join source %1 has been let go").arg(number));
    const Task &original = sourceTask(from.plan, sourceRow);
    if (joinedRow < 0 || joinedRow >= joined.taskCount())
        throw Failure(errors::InvalidArgument, QStringLiteral("The joined plan has no task row %1").arg(joinedRow + 1));
    const Task &made = joined.task(joinedRow);
    if (original.blank || made.blank)
        throw Failure(errors::InvalidArgument, QStringLiteral("Row %1 is a blank row: it holds no task").arg(original.blank ? sourceRow + 1 : joinedRow + 1));

    // The whole source task is copied, including its fields; the lines below then restore what the
    // join decided.
    Task task = original;
    // What the join placed stays: the task's identity, its row in the
    // outline and its links among the joined tasks.
    task.id = made.id;
    task.uid = made.uid;
    task.predecessors = made.predecessors;
    task.outlineLevel = made.outlineLevel;
    task.summary = made.summary;
    task.name = made.name;

    // The task's own calendar is mapped to its joined UID, or -1 when it was not mapped.
    if (task.calendarUid >= 0)
        task.calendarUid = from.calendarUids.value(task.calendarUid, -1);
    // A task without its own calendar, from a file whose project calendar is not the joined one,
    // gets that file's calendar. The first source gave the joined calendar, so its tasks keep -1,
    // while a task from a second file on "Night (b.xml)" gets that calendar's UID.
    if (task.calendarUid < 0 && from.projectCalendarUid != joined.calendarUid())
        task.calendarUid = from.projectCalendarUid;

    // One counter serves both lists below, so assignments and resourceless work get distinct
    // consecutive UIDs starting at the project's next free one.
    int nextUid = joined.nextAssignmentUid();
    QList<Assignment> assignments;
    for (Assignment assignment : original.assignments) {
        // Assignments whose resource the source did not map are dropped.
        const auto resource = from.resourceUids.constFind(assignment.resourceUid);
        if (resource == from.resourceUids.constEnd())
            continue;
        assignment.resourceUid = *resource;
        assignment.uid = nextUid++;
        assignments << assignment;
    }
    task.assignments = assignments;
    // Work without a resource keeps its own identifier out of the joined
    // plan's numbering.
    QList<FieldValues> unassigned = task.fields.groups("Assignment");
    for (FieldValues &work : unassigned) {
        work.setValue("UID", QString::number(nextUid++));
        // The resourceless work now points at the task's joined UID rather than its source UID.
        work.setValue("TaskUID", QString::number(task.uid));
    }
    if (!unassigned.isEmpty())
        task.fields.setGroups("Assignment", unassigned);

    // Custom field values the task brings count as uses, so nameSourceFiles will not overwrite a
    // field that holds them.
    if (task.fields.contains("ExtendedAttribute")) {
        for (const FieldValues &value : task.fields.groups("ExtendedAttribute"))
            ++m_fieldUses[fieldIdOf(value)];
    }
    // nameSourceFiles finds the task again by this UID.
    from.taskUids << task.uid;

    // Only the project's start holds such a task where it is; a summary's
    // constraint would hold its constrained children too, so summaries are
    // left alone.
    if (!original.summary && original.predecessors.isEmpty() && !original.manual
        && original.constraintType == ConstraintType::AsSoonAsPossible && !original.actualStart.isValid())
        from.freeTaskUids << task.uid;
    // Counted for the summary's first line.
    ++from.tasksTaken;
    joined.replaceTask(joinedRow, std::move(task));
}

void PlanMerge::releaseSource(int number)
{
    Source &from = source(number);
    // The maps, start and task UIDs stay for finish; only the plan is let go, and takeTaskValues
    // then refuses this source.
    from.released = true;
    from.plan = Project();
}

QStringList PlanMerge::finish(Project &joined, const QStringList &failures)
{
    QStringList lines;
    int tasks = 0;
    for (const Source &from : m_sources)
        tasks += from.tasksTaken;
    // Files read plus failures give the number attempted: 3 joined and 1 failure reads "Joined 3
    // of 4 files".
    lines << QStringLiteral("Joined %1 of %2 files: %3 tasks.")
                 .arg(m_sources.size())
                 .arg(m_sources.size() + failures.size())
                 .arg(tasks);
    if (joined.scheduleStart().isValid())
        lines << QStringLiteral("The joined plan starts on %1, its earliest source's start.")
                     .arg(joined.scheduleStart().toString(QStringLiteral("yyyy-MM-dd hh:mm")));

    // The source file field is chosen here, after every takeTaskValues has counted its field uses.
    nameSourceFiles(joined, lines);
    const QDateTime start = joined.start();
    for (Source &from : m_sources) {
        // Sources are skipped when either start is unknown, when the source does not start after
        // the joined project, or when it has no free tasks.
        if (!start.isValid() || !from.start.isValid() || from.start <= start || from.freeTaskUids.isEmpty())
            continue;
        int held = 0;
        for (const int uid : std::as_const(from.freeTaskUids)) {
            const int row = joined.rowOfUid(uid);
            if (row < 0)
                continue;
            Task &task = joined.taskAt(row);
            // The joined task may have been given a constraint or predecessors since it was taken;
            // such a task keeps them.
            if (task.constraintType != ConstraintType::AsSoonAsPossible || !task.predecessors.isEmpty())
                continue;
            task.constraintType = ConstraintType::StartNoEarlierThan;
            task.constraintDate = from.start;
            ++held;
        }
        if (held > 0)
            lines << QStringLiteral("%1 starts later (%2): its tasks without a predecessor or a date of their own are held at "
                                    "that start (Start No Earlier Than): %3.")
                         .arg(from.fileName, from.start.toString(QStringLiteral("yyyy-MM-dd hh:mm")))
                         .arg(held);
    }
    for (const Source &from : m_sources) {
        // Sources already on the joined project's calendar are not reported; that always includes
        // the first source.
        if (from.projectCalendarUid == joined.calendarUid())
            continue;
        const Calendar *calendar = joined.calendarByUid(from.projectCalendarUid);
        if (calendar)
            lines << QStringLiteral("The tasks of %1 keep its project calendar %2 as task calendar.").arg(from.fileName, quoted(calendar->name));
    }

    // m_calendarFiles is a QMap, so shared calendars are reported in name order.
    for (auto calendar = m_calendarFiles.cbegin(); calendar != m_calendarFiles.cend(); ++calendar) {
        if (calendar.value().size() > 1)
            lines << QStringLiteral("Calendar %1: one calendar for %2.").arg(quoted(calendar.key()), fileList(calendar.value()));
    }
    lines << m_calendarLines;
    QStringList merged;
    for (auto resource = m_resourceFiles.cbegin(); resource != m_resourceFiles.cend(); ++resource) {
        // Resources with an empty name are left out.
        if (resource.value().size() > 1 && !resource.key().isEmpty())
            merged << quoted(resource.key());
    }
    merged.sort();
    if (!merged.isEmpty())
        lines << QStringLiteral("Resources found in more than one file, now one each: %1.").arg(merged.join(QStringLiteral(", ")));
    // A long list says its first differences and how many more there are.
    constexpr int ListedDifferences = 100;
    // With 130 differences, the first 100 are listed and then "... and 30 more differences between
    // the files".
    lines << m_differences.mid(0, ListedDifferences);
    if (m_differences.size() > ListedDifferences)
        lines << QStringLiteral("... and %1 more differences between the files").arg(m_differences.size() - ListedDifferences);
    // Reader notices follow the differences, and failures close the list.
    lines << m_notices;
    for (const QString &failure : failures)
        lines << QStringLiteral("Not joined: %1").arg(failure);
    return lines;
}

} // namespace planhost
