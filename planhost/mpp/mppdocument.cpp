#include "mppdocument.h"

#include "byteview.h"
#include "calendartable.h"
#include "fieldnumbers.h"
#include "fixedtable.h"
#include "keptfields.h"
#include "mppvalues.h"
#include "planbuilder.h"
#include "planfileerror.h"
#include "planpassworderror.h"
#include "readpassword.h"
#include "vardata.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cmath>

namespace planhost::mpp {

namespace {

// The size of one FixedMeta item of each table, the same in MPP9, MPP12 and
// MPP14.
constexpr qint64 TaskItemSize = 47;
constexpr qint64 ResourceItemSize = 37;
constexpr qint64 AssignmentItemSize = 34;
constexpr qint64 LinkItemSize = 10;
constexpr qint64 CalendarItemSize = 10;
// A calendar record: three 32-bit numbers (UID, base UID, resource UID).
constexpr qint64 CalendarRecordSize = 12;
// The bits of a duration unit code that Project XML's DurationFormat keeps:
// the unit and the estimated mark.
constexpr quint16 DurationFormatBits = 0x3F;

// format: the name CompObj gives ("MSProject.MPP8"); version: its number,
// 1 for the first formats, which carry none.
QString tooOldReason(const QString &format, int version)
{
    const QString which = version == 8 ? QStringLiteral("MPP8 (1998)")
                                       : QStringLiteral("%1 (before 1998)").arg(format.left(60));
    return QStringLiteral("it is in the binary format %1, saved by a version too old to read; save it again in a newer "
                          "version or as XML").arg(which);
}

// Office documents are compound documents too; their top streams tell them
// apart.
struct OtherDocument
{
    const char *stream;
    const char *what;
};
const OtherDocument OtherDocuments[] = {
    {"Workbook", "a Microsoft Excel workbook (97 to 2003)"},
    {"Book", "a Microsoft Excel workbook (5.0 or 95)"},
    {"WordDocument", "a Microsoft Word document (97 to 2003)"},
    {"PowerPoint Document", "a Microsoft PowerPoint presentation (97 to 2003)"},
    {"VisioDocument", "a Microsoft Visio drawing"},
    {"EncryptedPackage", "an Office document (2007 or later) encrypted with a password"},
};

// Why a compound document that holds no plan is refused: what it is, by its
// streams and by the kind CompObj names (userType, may be empty).
QString noPlanReason(const QStringList &topNames, const QString &userType)
{
    const QString named = userType.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(userType.left(80));
    if (topNames.contains(QLatin1String("SourceInfo")))
        return QStringLiteral("it is a plan of Deltek Open Plan%1, which planhost does not read; export it from Open Plan "
                              "as Project XML (MSPDI) or MPX, and open that file").arg(named);
    for (const OtherDocument &document : OtherDocuments) {
        if (topNames.contains(QLatin1String(document.stream)))
            return QStringLiteral("it is %1%2, not a plan; export the plan from the program it belongs to as Project XML (MSPDI)")
                .arg(QLatin1String(document.what), named);
    }
    if (!userType.isEmpty())
        return QStringLiteral("it is a document of another program%1, not a plan").arg(named);
    return QStringLiteral("the compound document holds no plan");
}

// A length-prefixed, NUL-terminated ANSI string of CompObj; advances offset.
bool readCompObjString(const ByteView &view, qint64 &offset, QString *text)
{
    quint32 length = 0;
    if (!view.read(offset, &length) || !view.fits(offset + 4, length))
        return false;
    QByteArray bytes(view.data() + offset + 4, length);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    *text = QString::fromLatin1(bytes);
    offset += 4 + qint64(length);
    return true;
}

// The kind of document CompObj names ("Microsoft Excel 97-Tabelle"); empty
// when there is none.
QString userTypeOf(const QByteArray &compObj)
{
    qint64 offset = 28;
    QString userType;
    return readCompObjString(ByteView(compObj), offset, &userType) ? userType.trimmed() : QString();
}

// Adds the FieldIDs of the custom field values among values (and the
// groups inside them: the task's assignments without a resource) to used.
void collectCustomFieldIds(const FieldValues &values, QSet<int> &used)
{
    for (const FieldValues &value : values.groups("ExtendedAttribute"))
        used.insert(value.value("FieldID").toInt());
    for (const FieldValues &assignment : values.groups("Assignment"))
        collectCustomFieldIds(assignment, used);
}

// Project XML lists the custom fields a plan uses among the project's
// values; the desktop application reads no value of a field not listed.
void defineCustomFields(Project &project)
{
    QSet<int> used;
    collectCustomFieldIds(project.summaryTaskFields(), used);
    for (const Task &task : project.tasks()) {
        collectCustomFieldIds(task.fields, used);
        for (const Assignment &assignment : task.assignments)
            collectCustomFieldIds(assignment.fields, used);
    }
    for (const Resource &resource : project.resources())
        collectCustomFieldIds(resource.fields, used);
    const FieldValues definitions = KeptFields::customFieldDefinitions(used);
    if (!definitions.isEmpty())
        project.fields().appendGroup("ExtendedAttributes", definitions);
}

void unscramble(QByteArray &bytes, quint8 mask)
{
    if (mask == 0)
        return;
    char *data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = char(quint8(data[i]) ^ mask);
}

} // namespace

MppDocument::MppDocument(const QByteArray &bytes, const QString &fileNameForMessages, const QString &password)
    : m_bytes(bytes), m_fileName(fileNameForMessages), m_password(password)
{
}

void MppDocument::checkReadPassword() const
{
    const QStringList path{QStringLiteral("Props9")};
    if (m_format.version != 9 || !m_container->hasStream(path))
        return;
    const QString needed = readPassword(PropsBlock(m_container->readStream(path), m_fileName));
    if (needed.isEmpty() || m_password == needed)
        return;
    throw PlanPasswordError(m_fileName, m_password.isEmpty() ? PlanPasswordError::Problem::NotGiven
                                                             : PlanPasswordError::Problem::Wrong);
}

void MppDocument::damaged(const QString &reason, const QString &place) const
{
    throw PlanFileError(PlanFileError::Kind::Damaged, m_fileName, reason, place);
}

std::optional<MppDocument::Format> MppDocument::formatFromCompObj(const QByteArray &compObj)
{
    // A 28-byte header, then the writer's name, the format name and the class.
    const ByteView view(compObj);
    qint64 offset = 28;
    QString writer;
    Format format;
    if (!readCompObjString(view, offset, &writer) || !readCompObjString(view, offset, &format.formatName))
        return std::nullopt;
    static const QRegularExpression formatPattern(QStringLiteral("^MSProject\\.MPP(\\d+)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression olderPattern(QStringLiteral("^MSProject\\."),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writerPattern(QStringLiteral("(\\d+)\\.\\d+\\s*$"));
    const QRegularExpressionMatch match = formatPattern.match(format.formatName);
    if (match.hasMatch())
        format.version = match.captured(1).toInt();
    else if (olderPattern.match(format.formatName).hasMatch())
        format.version = 1; // the first binary formats carried no MPP number
    else
        return std::nullopt;
    const QRegularExpressionMatch writerMatch = writerPattern.match(writer);
    if (writerMatch.hasMatch())
        format.writerMajor = writerMatch.captured(1).toInt();
    return format;
}

QStringList MppDocument::tablePath(const QString &table, const QString &stream) const
{
    if (table.isEmpty())
        return {m_dataStorage, stream};
    return {m_dataStorage, table, stream};
}

QByteArray MppDocument::readTableStream(const QString &table, const QString &stream) const
{
    const QStringList path = tablePath(table, stream);
    if (!m_container->hasStream(path))
        damaged(QStringLiteral("the table %1 is missing").arg(table.isEmpty() ? stream : table + QLatin1Char('/') + stream));
    QByteArray content = m_container->readStream(path);
    if (stream == QLatin1String("FixedData") || stream == QLatin1String("Props"))
        unscramble(content, m_scrambleMask);
    return content;
}

FixedTable MppDocument::readFixedTable(const QString &table, qint64 recordSize, qint64 itemSize) const
{
    const QByteArray meta = readTableStream(table, QStringLiteral("FixedMeta"));
    const QByteArray data = readTableStream(table, QStringLiteral("FixedData"));
    return FixedTable(meta, data, recordSize, table, m_fileName, itemSize);
}

VarData MppDocument::readVarData(const QString &table) const
{
    const QByteArray meta = readTableStream(table, QStringLiteral("VarMeta"));
    const QByteArray data = readTableStream(table, QStringLiteral("Var2Data"));
    return VarData(meta, data, m_format.version == 9, table, m_fileName);
}

FieldMap MppDocument::readMap(const PropsBlock &props, quint32 key, quint32 oldKey, const QString &what) const
{
    const quint32 present = props.contains(key) ? key : oldKey;
    FieldMap map(props.value(present), m_format.version == 9);
    if (map.isEmpty() || map.recordSize() == 0)
        damaged(QStringLiteral("the field map of the %1 is missing").arg(what), QStringLiteral("Props"));
    return map;
}

Project MppDocument::read()
{
    if (!CompoundFile::hasSignature(m_bytes))
        throw PlanFileError(PlanFileError::Kind::NotAPlanFile, m_fileName,
                            QStringLiteral("it is no compound document"));
    m_container.emplace(m_bytes, m_fileName);

    const QStringList compObjPath{QStringLiteral("\x01" "CompObj")};
    const QByteArray compObj = m_container->hasStream(compObjPath) ? m_container->readStream(compObjPath) : QByteArray();
    const std::optional<Format> format = formatFromCompObj(compObj);
    if (!format)
        throw PlanFileError(PlanFileError::Kind::NotAPlanFile, m_fileName,
                            noPlanReason(m_container->childNames({}), userTypeOf(compObj)));
    m_format = *format;
    if (m_format.version < 9)
        throw PlanFileError(PlanFileError::Kind::CannotOpen, m_fileName, tooOldReason(m_format.formatName, m_format.version));
    if (m_format.version != 9 && m_format.version != 12 && m_format.version != 14)
        throw PlanFileError(PlanFileError::Kind::CannotOpen, m_fileName,
                            QStringLiteral("its format %1 is not one this program reads (MPP9, MPP12, MPP14); "
                                           "save it again as XML").arg(m_format.formatName));
    m_dataStorage = QStringLiteral("   1%1").arg(m_format.version);
    checkReadPassword();

    if (!m_container->hasStream({m_dataStorage, QStringLiteral("Props")}))
        damaged(QStringLiteral("the project data is missing"), m_dataStorage.trimmed());
    QByteArray propsStream = m_container->readStream({m_dataStorage, QStringLiteral("Props")});
    if (!PropsBlock::headerMatchesLength(propsStream)) {
        if (m_format.version != 9)
            throw PlanFileError(PlanFileError::Kind::CannotOpen, m_fileName,
                                QStringLiteral("it is protected by a password; save it again without "
                                               "a password or as XML"));
        // MPP9 protection XORs Props and FixedData with one byte. The stream
        // starts with its own length less 4, so its top byte gives the mask.
        if (propsStream.size() >= 4) {
            const quint32 expected = quint32(propsStream.size() - 4);
            m_scrambleMask = quint8(propsStream.at(3)) ^ quint8(expected >> 24);
        }
        unscramble(propsStream, m_scrambleMask);
        if (!PropsBlock::headerMatchesLength(propsStream))
            damaged(QStringLiteral("the project settings cannot be read"), QStringLiteral("Props"));
    }
    const PropsBlock props(propsStream, m_fileName);

    // Of two rows with one unique ID the later wins; a task linked to itself
    // is no link.
    PlanBuilder builder({PlanBuilder::DuplicateUids::LastWins, PlanBuilder::SelfLinks::Drop});
    Project &project = builder.project();
    WorkTime workTime;
    const qint32 minutesPerDay = props.int32(fields::MinutesPerDay, workTime.minutesPerDay);
    const qint32 minutesPerWeek = props.int32(fields::MinutesPerWeek, workTime.minutesPerWeek);
    const quint16 daysPerMonth = props.uint16(fields::DaysPerMonth, quint16(workTime.daysPerMonth));
    if (minutesPerDay > 0 && minutesPerDay <= 24 * 60)
        workTime.minutesPerDay = minutesPerDay;
    if (minutesPerWeek > 0 && minutesPerWeek <= 7 * 24 * 60)
        workTime.minutesPerWeek = minutesPerWeek;
    if (daysPerMonth > 0 && daysPerMonth <= 31)
        workTime.daysPerMonth = daysPerMonth;
    project.setWorkTime(workTime);
    project.setDefaultDurationUnit(values::unitFromCode(props.uint16(fields::DefaultDurationUnit, 7), DurationUnit::Days));

    project.fields() = KeptFields::readProperties(KeptFields::projectProperties(), props);

    readTasks(props, builder);
    readResources(props, project);
    readCalendars(props, project);
    readAssignments(props, builder);
    readLinks(builder);
    Project read = builder.finish();
    defineCustomFields(read);
    return read;
}

void MppDocument::readTasks(const PropsBlock &props, PlanBuilder &builder)
{
    const FieldMap map = readMap(props, fields::TaskMap, fields::OldTaskMap, QStringLiteral("tasks"));
    const QString table = QStringLiteral("TBkndTask");
    const FixedTable fixed = readFixedTable(table, map.recordSize(), TaskItemSize);
    const VarData var = readVarData(table);

    const qint64 uidOffset = map.fixedOffset(fields::TaskUid);
    const qint64 idOffset = map.fixedOffset(fields::TaskId);
    if (uidOffset < 0 || idOffset < 0)
        damaged(QStringLiteral("the field map of the tasks has no unique ID or ID"), QStringLiteral("Props"));
    const auto offset = [&](int field) { return map.fixedOffset(field); };
    const qint64 nameKey = map.varKey(fields::TaskName);
    const qint64 summaryBit = map.metaBit(fields::TaskSummary);
    const qint64 milestoneBit = map.metaBit(fields::TaskMilestone);
    const qint64 criticalBit = m_format.version < 14 ? map.metaBit(fields::TaskCritical) : -1;
    Project &project = builder.project();
    const DurationUnit defaultUnit = project.defaultDurationUnit();

    // Work and what follows it stand behind the manual schedule and the
    // duration format in Project XML's order.
    struct Split
    {
        KeptFields::Placed beforeWork;
        KeptFields::Placed fromWork;
    };
    const auto split = [&](std::span<const KeptFields::Field> all) {
        const auto work = std::find_if(all.begin(), all.end(), [](const KeptFields::Field &field) {
            return field.element == std::string_view("Work");
        });
        Split placed{KeptFields::Placed({all.begin(), work}, map, var), KeptFields::Placed({work, all.end()}, map, var)};
        // Project XML gives them from the 2010 format on, as the manual schedule.
        if (m_format.version < 14)
            placed.fromWork.leaveOut({"StartSlack", "FinishSlack"});
        return placed;
    };
    const Split rowFields = split(KeptFields::taskFields());
    const Split summaryFields = split(KeptFields::summaryTaskFields());
    const KeptFields::Placed manualSchedule(KeptFields::manualScheduleFields(), map, var);
    const KeptFields::Placed custom(KeptFields::customFields(CustomFieldIds::Owner::Task), map, var);
    const std::vector<KeptFields::Placed> baselines = KeptFields::placeBaselines(map, var);

    QList<Task> rows;
    bool seenTask = false;
    for (const FixedTable::Item &item : fixed.items()) {
        if (item.deleted())
            continue;
        // Null items before the first task are placeholders, later ones blank rows.
        if (item.null() && !seenTask)
            continue;
        quint32 uid = 0;
        quint32 id = 0;
        if (!item.record.read(uidOffset, &uid) || !item.record.read(idOffset, &id) || uid > quint32(INT_MAX)
            || id > quint32(INT_MAX))
            continue;
        seenTask = true;
        Task task;
        task.uid = int(uid);
        task.id = int(id);
        // Unique ID 0 is the project summary, never a row.
        if (item.null() && task.uid == PlanBuilder::ProjectSummaryUid)
            continue;
        if (item.null()) {
            task.blank = true;
            rows.append(task);
            continue;
        }
        const ByteView &record = item.record;
        task.name = nameKey >= 0 ? var.text(uid, int(nameKey)) : QString();
        // Level 0 belongs to the project summary; rows sit at 1 to 1000.
        task.outlineLevel = std::clamp<int>(record.value<quint16>(offset(fields::TaskOutlineLevel), 1), 1,
                                            PlanBuilder::MaxOutlineLevel);
        const quint16 unitCode = record.value<quint16>(offset(fields::TaskDurationUnits), 0);
        task.duration.minutes = record.value<qint32>(offset(fields::TaskDuration), 0) / 10.0;
        // The last few tenths at either end of the 32-bit range are beyond
        // what the other plan formats, and so a save, can hold.
        if (DurationValue::beyondAnyPlan(task.duration.minutes))
            damaged(QStringLiteral("the duration of task UID %1, %2 minutes, is not a duration a plan can hold")
                        .arg(uid)
                        .arg(task.duration.minutes, 0, 'f', 1),
                    table);
        task.duration.unit = values::unitFromCode(unitCode, defaultUnit);
        task.duration.estimated = values::estimatedFromCode(unitCode);
        task.start = values::dateFromWord(record.value<quint32>(offset(fields::TaskStart), 0xFFFFFFFF));
        task.finish = values::dateFromWord(record.value<quint32>(offset(fields::TaskFinish), 0xFFFFFFFF));
        // The twins give the shown dates as the early ones, manually
        // scheduled tasks' too.
        task.earlyStart = task.start;
        task.earlyFinish = task.finish;
        task.actualStart = values::dateFromWord(record.value<quint32>(offset(fields::TaskActualStart), 0xFFFFFFFF));
        task.lateStart = values::dateFromWord(record.value<quint32>(offset(fields::TaskLateStart), 0xFFFFFFFF));
        task.lateFinish = values::dateFromWord(record.value<quint32>(offset(fields::TaskLateFinish), 0xFFFFFFFF));
        const quint16 constraint = record.value<quint16>(offset(fields::TaskConstraintType), 0);
        task.constraintType = isConstraintTypeCode(constraint) ? ConstraintType(constraint)
                                                               : ConstraintType::AsSoonAsPossible;
        task.constraintDate = values::dateFromWord(record.value<quint32>(offset(fields::TaskConstraintDate), 0xFFFFFFFF));
        task.percentComplete = std::clamp<int>(record.value<quint16>(offset(fields::TaskPercentComplete), 0), 0, 100);
        task.summary = item.metaBit(summaryBit);
        task.milestone = item.metaBit(milestoneBit);
        task.critical = item.metaBit(criticalBit);
        task.freeSlack = record.value<qint32>(offset(fields::TaskFreeSlack), 0) / 10.0;
        const bool projectSummary = task.uid == PlanBuilder::ProjectSummaryUid;
        const Split &kept = projectSummary ? summaryFields : rowFields;
        KeptFields::read(kept.beforeWork, item, var, uid, task.fields);
        if (m_format.version == 14)
            KeptFields::read(manualSchedule, item, var, uid, task.fields);
        // The writer makes no duration format of the project summary: it
        // stays among the summary's values, where Project XML has it.
        if (projectSummary && offset(fields::TaskDurationUnits) >= 0)
            task.fields.append("DurationFormat", QString::number(unitCode & DurationFormatBits));
        KeptFields::read(kept.fromWork, item, var, uid, task.fields);
        KeptFields::readCustom(CustomFieldIds::Owner::Task, custom, item, var, uid, task.fields);
        KeptFields::readBaselines(baselines, item, var, uid, task.fields);
        // "No unit of its own" is kept to be written again, last, as the
        // XML reader keeps it.
        if (const std::optional<int> code = values::projectUnitCode(unitCode); code && !projectSummary)
            task.fields.append("DurationFormat", QString::number(*code));

        if (projectSummary) {
            // The project summary is the project's header, not a row.
            project.setName(task.name);
            project.setStart(task.start);
            // Its creation date agrees with the XML only when both were
            // saved together: a save may stamp it.
            task.fields.remove("CreateDate");
            project.setSummaryTaskFields(task.fields);
            continue;
        }
        rows.append(task);
    }

    // Rows come in ID order; the builder keeps the later of two with one UID.
    std::stable_sort(rows.begin(), rows.end(), [](const Task &a, const Task &b) { return a.id < b.id; });
    for (const Task &row : std::as_const(rows)) {
        // Levels are clamped as read and a duplicate UID replaces: nothing is refused.
        const PlanBuilder::Outcome outcome = row.blank ? builder.addBlankSlot(row.uid, row.id) : builder.addTask(row);
        Q_ASSERT(outcome == PlanBuilder::Outcome::Added);
    }
}

void MppDocument::readResources(const PropsBlock &props, Project &project)
{
    const FieldMap map = readMap(props, fields::ResourceMap, fields::OldResourceMap, QStringLiteral("resources"));
    const QString table = QStringLiteral("TBkndRsc");
    const FixedTable fixed = readFixedTable(table, map.recordSize(), ResourceItemSize);
    const VarData var = readVarData(table);
    const qint64 uidOffset = map.fixedOffset(fields::ResourceUid);
    const int nameKey = map.varKey(fields::ResourceName);
    KeptFields::Placed kept(KeptFields::resourceFields(), map, var);
    // The 2013 writer of MPP14 does not keep a resource's work up to date:
    // two samples hold 0 where their twins give the sums of the assignments.
    if (m_format.version == 14 && m_format.writerMajor >= 15)
        kept.leaveOut({"Work", "RegularWork", "ActualWork", "RemainingWork", "PercentWorkComplete", "WorkVariance"});
    const KeptFields::Placed custom(KeptFields::customFields(CustomFieldIds::Owner::Resource), map, var);
    QSet<int> seen;
    int nextId = 0;
    for (const FixedTable::Item &item : fixed.items()) {
        quint32 uid = 0;
        if (item.deleted() || item.null() || !item.record.read(uidOffset, &uid) || uid > quint32(INT_MAX)
            || seen.contains(int(uid)))
            continue;
        seen.insert(int(uid));
        Resource resource;
        resource.uid = int(uid);
        resource.id = nextId++;
        resource.name = nameKey >= 0 ? var.text(uid, nameKey) : QString();
        KeptFields::read(kept, item, var, uid, resource.fields);
        KeptFields::readCustom(CustomFieldIds::Owner::Resource, custom, item, var, uid, resource.fields);
        // The built-in resource and rows without a name name nobody, as in
        // the plan's other formats.
        if (!resource.name.isEmpty())
            project.appendResource(resource);
    }
}

void MppDocument::readCalendars(const PropsBlock &props, Project &project)
{
    // Calendars only add to the plan: without a readable calendar table it
    // opens on the standard calendar, as plans without calendars do.
    const QString table = QStringLiteral("TBkndCal");
    for (const char *stream : {"FixedMeta", "FixedData", "VarMeta", "Var2Data"}) {
        if (!m_container->hasStream(tablePath(table, QString::fromLatin1(stream))))
            return;
    }
    std::optional<FixedTable> fixed;
    VarData var;
    try {
        fixed.emplace(readTableStream(table, QStringLiteral("FixedMeta")), readTableStream(table, QStringLiteral("FixedData")),
                      CalendarRecordSize, table, m_fileName, CalendarItemSize);
        var = readVarData(table);
    } catch (const PlanFileError &) {
        return;
    }
    // The 2013 writer of MPP14 moved the UID behind the base and resource.
    const bool uidLast = m_format.version == 14 && m_format.writerMajor >= 15;
    const QByteArray name = props.value(fields::ProjectCalendarName);
    const QString projectCalendar = values::utf16Text(ByteView(name));
    CalendarTable::read(*fixed, var, uidLast ? CalendarTable::Layout::UidLast : CalendarTable::Layout::UidFirst,
                        m_format.version >= 12, projectCalendar, project);
}

void MppDocument::readAssignments(const PropsBlock &props, PlanBuilder &builder)
{
    const FieldMap map = readMap(props, fields::AssignmentMap, fields::OldAssignmentMap, QStringLiteral("assignments"));
    const QString table = QStringLiteral("TBkndAssn");
    const FixedTable fixed = readFixedTable(table, map.recordSize(), AssignmentItemSize);
    // Only custom fields live in the assignments' variable data: a file
    // without it has none.
    const bool hasVarData = m_container->hasStream(tablePath(table, QStringLiteral("VarMeta")))
                            && m_container->hasStream(tablePath(table, QStringLiteral("Var2Data")));
    const VarData var = hasVarData ? readVarData(table) : VarData();
    const qint64 uidOffset = map.fixedOffset(fields::AssignmentUid);
    const qint64 taskOffset = map.fixedOffset(fields::AssignmentTaskUid);
    const qint64 resourceOffset = map.fixedOffset(fields::AssignmentResourceUid);
    const qint64 unitsOffset = map.fixedOffset(fields::AssignmentUnits);
    const qint64 workOffset = map.fixedOffset(fields::AssignmentWork);
    // Units and work, members of an assignment, stand after the dates, before
    // and after VAC, in Project XML.
    const std::span<const KeptFields::Field> all = KeptFields::assignmentFields();
    const auto at = [&](const char *element) {
        return std::find_if(all.begin(), all.end(), [&](const KeptFields::Field &field) {
            return field.element == std::string_view(element);
        });
    };
    const KeptFields::Placed beforeUnits({all.begin(), at("VAC")}, map, var);
    const KeptFields::Placed beforeWork({at("VAC"), at("BCWS")}, map, var);
    const KeptFields::Placed afterWork({at("BCWS"), all.end()}, map, var);
    const KeptFields::Placed custom(KeptFields::customFields(CustomFieldIds::Owner::Assignment), map, var);
    const auto number = [](const ByteView &record, qint64 offset) {
        quint64 bits = 0;
        return offset >= 0 && record.read(offset, &bits) ? std::bit_cast<double>(bits) : std::nan("");
    };
    for (const FixedTable::Item &item : fixed.items()) {
        qint32 taskUid = 0;
        qint32 resourceUid = 0;
        if (item.deleted() || item.null() || !item.record.read(taskOffset, &taskUid)
            || !item.record.read(resourceOffset, &resourceUid))
            continue;
        Assignment assignment{resourceUid, 1.0};
        quint32 uid = 0;
        if (item.record.read(uidOffset, &uid) && uid <= quint32(INT_MAX))
            assignment.uid = int(uid);
        const double units = number(item.record, unitsOffset) / 10000;
        if (units > 0 && units < 1e6)
            assignment.units = units;
        const double work = number(item.record, workOffset) / 1000;
        if (work >= 0 && !DurationValue::beyondAnyPlan(work))
            assignment.work = work;
        if (resourceUid != fields::NoResource && builder.project().resourceByUid(resourceUid)) {
            for (const KeptFields::Placed *part : {&beforeUnits, &beforeWork, &afterWork})
                KeptFields::read(*part, item, var, uid, assignment.fields);
            KeptFields::readCustom(CustomFieldIds::Owner::Assignment, custom, item, var, uid, assignment.fields);
            builder.addAssignment(taskUid, assignment);
            continue;
        }
        // An assignment to no resource of the project (the task's work
        // without a resource, or a resource row that names nobody) stays
        // with its task whole: every value, in Project XML's order, but for
        // the task's UID.
        FieldValues whole;
        if (assignment.uid >= 0)
            whole.append("UID", QString::number(assignment.uid));
        whole.append("ResourceUID", QString::number(resourceUid));
        KeptFields::read(beforeUnits, item, var, uid, whole);
        whole.append("Units", QString::number(assignment.units, 'g', 15));
        KeptFields::read(beforeWork, item, var, uid, whole);
        if (assignment.work >= 0)
            whole.append("Work", values::durationText(assignment.work));
        KeptFields::read(afterWork, item, var, uid, whole);
        KeptFields::readCustom(CustomFieldIds::Owner::Assignment, custom, item, var, uid, whole);
        builder.addUnusedAssignment(taskUid, whole);
    }
}

void MppDocument::readLinks(PlanBuilder &builder)
{
    // Links have no field map: 20-byte records of link, predecessor and
    // successor UIDs, the type, and the lag with its unit, whose places
    // changed with the 2013 writer of MPP14.
    const QString table = QStringLiteral("TBkndCons");
    const FixedTable fixed = readFixedTable(table, 20, LinkItemSize);
    const bool lagFirst = m_format.version == 14 && m_format.writerMajor >= 15;
    const qint64 lagOffset = lagFirst ? 14 : 16;
    const qint64 unitOffset = lagFirst ? 18 : 14;
    for (const FixedTable::Item &item : fixed.items()) {
        qint32 predecessorUid = 0;
        qint32 successorUid = 0;
        quint16 type = 0;
        qint32 lag = 0;
        quint16 unit = 0;
        if (item.deleted() || !item.record.read(4, &predecessorUid) || !item.record.read(8, &successorUid)
            || !item.record.read(12, &type) || !item.record.read(lagOffset, &lag)
            || !item.record.read(unitOffset, &unit))
            continue;
        TaskLink link;
        link.predecessorUid = predecessorUid;
        link.type = type <= 3 ? LinkType(type) : LinkType::FinishToStart;
        link.lag = lag / 10.0;
        link.lagUnit = values::unitFromCode(unit, builder.project().defaultDurationUnit());
        builder.addLink(successorUid, link);
    }
}

} // namespace planhost::mpp
