/*
 * Turns the bytes of an XER export into a Project. Reading::run first checks the encoding and cuts
 * the file into tables of tab-separated rows. It then reads the first project, its work time and
 * calendars, its WBS tree, its activities with their notes and user-defined fields, and then
 * resources, assignments and relationships, handing each to a PlanBuilder. Each step leans on
 * members an earlier step filled: m_projectId filters out other projects' rows, m_calendarUids and
 * m_projectCalendarUid decide activity calendars, and m_uidOfTask and m_resourceUid turn file ids
 * into the UIDs that assignments and links use. Broken structure or a malformed required value
 * throws PlanFileError with the line it came from, while the lenient tables (memos, user fields,
 * rates) skip what they cannot read. Every parsed value is a view into the content buffer, so that
 * buffer must outlive the reading.
 */
#include "xerreader.h"

#include "customfields.h"
#include "linkcircles.h"
#include "plainspace.h"
#include "planbuilder.h"
#include "planfileerror.h"
#include "richtext.h"
#include "utf8check.h"
#include "xercalendardata.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstring>
#include <vector>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

// Windows-1252 where it differs from Latin-1 (0x80 to 0x9F); 0 where the
// code page has no character.
const char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The tables this reader uses; rows of the others are skipped unread.
const char *const WantedTables[] = {"PROJECT", "PROJWBS", "TASK",    "TASKPRED", "RSRC",    "TASKRSRC",
                                    "CALENDAR", "TASKMEMO", "UDFTYPE", "UDFVALUE", "RSRCRATE"};

// At most the first 40 bytes, as a message quotes a value.
QByteArrayView clipped(QByteArrayView bytes)
{
    // A 100-byte value is cut to its first 40 bytes; a 12-byte value is returned whole.
    return bytes.first(std::min<qsizetype>(bytes.size(), 40));
}

// Pairs a cstr_type text with the constraint it sets. taskFromRow compares the bytes exactly, so
// any text not listed leaves the Task's default constraint and its cstr_date unread.
struct ConstraintName
{
    const char *name;
    ConstraintType type;
};
// Two spellings lead to MustStartOn and two to MustFinishOn, so the table has more names than
// types.
const ConstraintName ConstraintNames[] = {
    {"CS_ALAP", ConstraintType::AsLateAsPossible},       {"CS_MSO", ConstraintType::MustStartOn},
    {"CS_MANDSTART", ConstraintType::MustStartOn},       {"CS_MSOA", ConstraintType::StartNoEarlierThan},
    {"CS_MSOB", ConstraintType::StartNoLaterThan},       {"CS_MEO", ConstraintType::MustFinishOn},
    {"CS_MANDFIN", ConstraintType::MustFinishOn},        {"CS_MEOA", ConstraintType::FinishNoEarlierThan},
    {"CS_MEOB", ConstraintType::FinishNoLaterThan},
};

// Pairs a pred_type text with a link type. readLinks keeps TaskLink's default type for an empty
// pred_type and fails the read on any text not listed here.
struct LinkName
{
    const char *name;
    LinkType type;
};
const LinkName LinkNames[] = {
    {"PR_FS", LinkType::FinishToStart},
    {"PR_SS", LinkType::StartToStart},
    {"PR_FF", LinkType::FinishToFinish},
    {"PR_SF", LinkType::StartToFinish},
};

// The TASK fields an activity is made of.
enum TaskField { Name, Type, CalendarId, TargetHours, ActualStart, ActualEnd, EarlyStart, EarlyEnd, TargetStart, TargetEnd, ConstraintKind, ConstraintDate, Status, PercentKind, PhysicalPercent, ActualWork, RemainingWork, RemainingHours, TaskFieldCount };
// Indexed by TaskField, so the order must match the enum: readTasks fills m_taskColumns[field]
// from TaskFieldNames[field], and a shift would read one field's column as another's.
const char *const TaskFieldNames[TaskFieldCount] = {
    "task_name", "task_type", "clndr_id", "target_drtn_hr_cnt", "act_start_date", "act_end_date", "early_start_date", "early_end_date", "target_start_date", "target_end_date", "cstr_type", "cstr_date", "status_code", "complete_pct_type", "phys_complete_pct", "act_work_qty", "remain_work_qty", "remain_drtn_hr_cnt",
};

// One table: its field names and its rows. P6 leaves out empty values at
// the end of a row; they read as empty without being stored, so a table
// never holds more values than its bytes. Rows are gathered whole and split
// into values once the table ends.
struct Table
{
    // Compared byte for byte with the names callers pass to Reading::table and to the wanted list.
    QByteArray name;
    // The %T line, quoted in messages about the table as a whole, such as a missing field.
    int line = 0;
    // Set by the %F line; a second %F, or a %R before any %F, fails the read.
    bool hasFields = false;
    QList<QByteArray> fields;
    // Each entry is a view into the file content and is dropped once splitRows has filled values.
    std::vector<QByteArrayView> rowTexts; // until split
    std::vector<QByteArrayView> values;
    // Holds rowCount() + 1 entries after splitting, so row r's values are values[rowStarts[r]] up
    // to, but not including, values[rowStarts[r + 1]].
    std::vector<size_t> rowStarts; // where each row's values start in values, and their end
    // The file line of each row for messages. Its size is the row count both before and after
    // splitting.
    std::vector<int> rowLines;

    // Counted from rowLines rather than rowStarts, which only fills in once the rows are split.
    int rowCount() const { return int(rowLines.size()); }
    // Linear, case-sensitive search of the %F names; -1 when the table lacks the field.
    int column(const char *field) const
    {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i] == field)
                return i;
        }
        return -1;
    }
    // A missing column, or a column past the values stored for the row, reads as empty; this is
    // how trailing values left out of the file read. Example: fields a, b and c with row "1\t2"
    // give rowStarts {0, 2}, and value(0, 2) computes 2, which is not below 2, so it is empty.
    QByteArrayView value(int row, int column) const
    {
        const size_t at = rowStarts[size_t(row)] + size_t(column);
        return column < 0 || at >= rowStarts[size_t(row) + 1] ? QByteArrayView() : values[at];
    }
};

// A WBS node of the opened project and what hangs below it.
struct WbsNode
{
    // wbs_id, unique within the opened project; readWbs fails on a repeat.
    qint64 id = 0;
    // parent_wbs_id, or 0 when the file leaves it empty.
    qint64 parentId = 0;
    // The node's row in PROJWBS, used to fetch its names and its line for messages.
    int row = 0;
    // seq_num, 0 when empty; only orders siblings and top nodes, with ties kept in file order.
    double sequence = 0;
    // proj_node_flag "Y". Such a node never becomes a row of its own; the nodes below it are
    // placed at the top.
    bool projectNode = false;
    int parent = -1; // index of the parent node, -1 for the top
    // Indices into m_nodes, sorted by sequence at the end of readWbs; emitRows walks them.
    QList<int> children;
    QList<int> tasks; // rows of TASK
};

// One pass over one file. run() calls the steps in an order that each later step relies on, and
// the first error throws out of the whole reading.
class Reading
{
public:
    // Only a reference to content is kept, so the caller's buffer must stay alive while run()
    // works. notices may be null, in which case notices are dropped.
    Reading(const QByteArray &content, const QString &fileName, QStringList *notices)
        : m_content(content), m_fileName(fileName), m_notices(notices)
    {
    }

    Project run();

private:
    // A positive line adds "line N" as the location; -1 gives no location. Never returns.
    [[noreturn]] void fail(Kind kind, int line, const QString &reason) const
    {
        throw PlanFileError(kind, m_fileName, reason, line > 0 ? QStringLiteral("line %1").arg(line) : QString());
    }
    [[noreturn]] void damaged(int line, const QString &reason) const { fail(Kind::Damaged, line, reason); }

    void checkEncoding();
    void parseTables();
    void splitRows(Table &table) const;
    QString text(QByteArrayView bytes) const;
    const Table *table(const char *name) const;
    const Table &required(const char *name, std::initializer_list<const char *> fields) const;
    int column(const Table &table, const char *field) const;
    qint64 id(const Table &table, int row, int column, const char *field) const;
    std::optional<double> number(const Table &table, int row, int column, const char *field) const;
    QDateTime date(const Table &table, int row, int column, const char *field) const;
    [[noreturn]] void badValue(const Table &table, int row, const char *field, const char *expected) const;

    void readProject();
    void readWorkTime(QByteArrayView calendarId);
    void readCalendars(QByteArrayView projectCalendarId);
    // The calendar a row names in its clndr_id, -1 for none the plan holds.
    int calendarOf(const Table &table, int row, int column) const;
    void readWbs();
    void checkWbsCircles() const;
    void readTasks();
    void readTaskFields();
    Task taskFromRow(int row) const;
    void emitRows();
    void readResources();
    FieldValues resourceFields(const Table &resources, int row, qint64 resourceId);
    void readAssignments();
    void readLinks();
    void checkLinkCircles() const;
    void notice(const QString &text)
    {
        if (m_notices)
            *m_notices << text;
    }

    // Every Table view and every m_dates key points into this buffer.
    const QByteArray &m_content;
    QString m_fileName;
    QStringList *m_notices = nullptr;
    // Set by checkEncoding before anything else calls text(); decides how every byte string
    // becomes a QString.
    bool m_utf8 = true;
    // Pointers into this vector only stay valid until the next emplace_back. parseTables splits
    // the previous table before adding a new one, and later steps only take pointers once parsing
    // is done.
    std::vector<Table> m_tables;
    // Receives the %T and %F lines of tables the reader does not use, so their %R lines are
    // checked like the others before being dropped.
    Table m_skipped;

    // Two activities with one UID are refused, and a link from an activity to itself is kept.
    PlanBuilder m_builder{{PlanBuilder::DuplicateUids::Refuse, PlanBuilder::SelfLinks::Keep}};
    // proj_id of the first PROJECT row. WBS, TASK and CALENDAR rows naming another project are
    // skipped by comparing with it.
    qint64 m_projectId = 0;
    QList<WbsNode> m_nodes;
    // wbs_id to index in m_nodes, filled only with this project's nodes.
    QHash<qint64, int> m_nodeById;
    // Rows in file order; key -1 holds the activities placed at the top.
    QHash<int, QList<int>> m_tasksOfNode; // node index (-1: top) to TASK rows
    // Set by readTasks and read by taskFromRow; it points into m_tables, which no longer grows at
    // that stage.
    const Table *m_tasks = nullptr;
    // The TASK table's columns this reader uses, looked up once.
    int m_taskColumns[TaskFieldCount] = {};
    // Dates as parsed, by their text: plans repeat few dates many times.
    mutable QHash<QByteArrayView, QDateTime> m_dates;
    // Filled by emitRows in row order; readAssignments and readLinks drop any row whose task_id is
    // missing here.
    QHash<qint64, int> m_uidOfTask;        // task_id to UID
    // Notes and user-defined fields of activities, by task_id; those of
    // resources by rsrc_id.
    QHash<qint64, FieldValues> m_taskFields;
    QHash<qint64, FieldValues> m_resourceCustomFields; // by rsrc_id
    // Definitions gathered from UDFTYPE and added to the project once, at the end of
    // readTaskFields.
    CustomFields m_customFields;
    // Row names by UID, used only to name the activities in a circle of relationships.
    QHash<int, QString> m_nameOfUid;
    QHash<qint64, int> m_resourceUid; // rsrc_id to resource UID
    // Holds only the calendars readCalendars kept, so calendarOf treats any other clndr_id as
    // none.
    QSet<int> m_calendarUids;         // clndr_id of the calendars read
    // Stays -1 when the file has no CALENDAR table or keeps no calendar.
    int m_projectCalendarUid = -1;
    // Links by successor UID, with the TASKPRED line that gave each.
    struct LinkRow
    {
        int successorUid;
        TaskLink link;
        int line;
    };
    // Gathered whole before any link reaches the builder, so a circle fails the read before any
    // link is added.
    QList<LinkRow> m_links;
};

// A UTF-16 byte order mark, or a zero in either of the first two bytes, means UTF-16. Example:
// "ER" in UTF-16LE starts 'E', 0. Otherwise the whole file is UTF-8 if it holds no invalid
// sequence, and single-byte text if it holds even one.
void Reading::checkEncoding()
{
    if (m_content.startsWith("\xFF\xFE") || m_content.startsWith("\xFE\xFF")
        || (m_content.size() > 1 && (m_content[0] == 0 || m_content[1] == 0)))
        fail(Kind::NotAPlanFile, -1, QStringLiteral("it is encoded in UTF-16; XER files are UTF-8 or single-byte text"));
    m_utf8 = Utf8Check::firstInvalid(m_content) < 0;
}

// UTF-8 files decode as UTF-8. Otherwise each byte becomes one character: 0x80 to 0x9F through
// Cp1252High, and every other byte, or an entry of 0, as the code point equal to the byte.
QString Reading::text(QByteArrayView bytes) const
{
    if (m_utf8)
        return QString::fromUtf8(bytes);
    // Sized to the byte count, because every byte writes exactly one QChar.
    QString result(bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (const char c : bytes) {
        const uchar byte = uchar(c);
        const char16_t high = byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : 0;
        *out++ = QChar(high ? high : char16_t(byte));
    }
    return result;
}

void Reading::parseTables()
{
    const char *data = m_content.constData();
    const qsizetype size = m_content.size();
    // A UTF-8 byte order mark is skipped, but the line count still starts at the header line.
    qsizetype at = m_content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int line = 0;
    Table *current = nullptr;
    bool ended = false;
    while (at < size) {
        ++line;
        const char *start = data + at;
        // The last line may lack a newline; it then runs to the end of the content.
        const char *newline = static_cast<const char *>(std::memchr(start, '\n', size_t(size - at)));
        qsizetype length = newline ? newline - start : size - at;
        // Moves past the newline. After a last line without one, at passes size by one, which also
        // ends the loop.
        at += length + 1;
        // CRLF files lose their carriage returns, so no value ends in '\r'.
        if (length > 0 && start[length - 1] == '\r')
            --length;
        const QByteArrayView lineText(start, length);
        // Only the ERMHDR tag is checked; the rest of the header line is not read.
        if (line == 1) {
            if (!lineText.startsWith("ERMHDR"))
                fail(Kind::NotAPlanFile, 1, QStringLiteral("it does not start with ERMHDR, as XER files do"));
            continue;
        }
        // Blank lines may appear anywhere and are not counted as rows.
        if (lineText.isEmpty())
            continue;
        // The tag must be '%' and a letter, followed by a tab unless the line is exactly two
        // bytes, as "%E" is. Example: "%T\tTASK" passes and gives rest "TASK".
        if (length < 2 || start[0] != '%' || (length > 2 && start[2] != '\t'))
            damaged(line, QStringLiteral("\"%1\" is no line of an XER table (%T, %F, %R or %E)").arg(text(clipped(lineText))));
        // The bytes after "%X\t"; for a two- or three-byte line there are none.
        const QByteArrayView rest = length > 3 ? lineText.sliced(3) : QByteArrayView();
        switch (start[1]) {
        case 'T': {
            // The previous table is complete, so its rows are split now, before emplace_back can
            // move it.
            if (current)
                splitRows(*current);
            const QByteArray name = rest.trimmed().toByteArray();
            if (name.isEmpty())
                damaged(line, QStringLiteral("a table has no name"));
            const bool wanted = std::any_of(std::begin(WantedTables), std::end(WantedTables),
                                            [&](const char *table) { return name == table; });
            // The skip holder is reset so that the unwanted table's own %F is not taken for a
            // second one.
            if (!wanted) {
                m_skipped = Table();
                m_skipped.name = name;
                m_skipped.line = line;
                current = &m_skipped;
                break;
            }
            // Only wanted tables are checked for repeats; a repeated unwanted table passes.
            if (table(name.constData()))
                damaged(line, QStringLiteral("the table %1 comes a second time").arg(QString::fromLatin1(name)));
            m_tables.emplace_back();
            m_tables.back().name = name;
            m_tables.back().line = line;
            current = &m_tables.back();
            break;
        }
        case 'F':
            if (!current)
                damaged(line, QStringLiteral("field names come before any table"));
            if (current->hasFields)
                damaged(line, QStringLiteral("the table %1 has a second line of field names")
                                  .arg(QString::fromLatin1(current->name)));
            current->hasFields = true;
            // Splits the field line in place without copying it; each name is then copied into the
            // table.
            for (const QByteArrayView field : QByteArray::fromRawData(rest.data(), rest.size()).split('\t'))
                current->fields << field.toByteArray();
            break;
        case 'R': {
            if (!current)
                damaged(line, QStringLiteral("a row comes before any table"));
            if (!current->hasFields)
                damaged(line, QStringLiteral("a row of the table %1 comes before its field names")
                                  .arg(QString::fromLatin1(current->name)));
            // The row is checked against its table's field line first and only then dropped.
            if (current == &m_skipped)
                break;
            current->rowTexts.push_back(rest);
            current->rowLines.push_back(line);
            break;
        }
        // Anything after %E is not read, not even checked.
        case 'E':
            ended = true;
            break;
        default:
            damaged(line, QStringLiteral("\"%1\" is no line of an XER table (%T, %F, %R or %E)").arg(text(clipped(lineText))));
        }
        if (ended)
            break;
    }
    // The last table is split whether the loop ended at %E or at the end of the content.
    if (current)
        splitRows(*current);
    // Reached when the content is empty or holds only a byte order mark.
    if (line == 0)
        fail(Kind::NotAPlanFile, -1, QStringLiteral("the file is empty"));
    // A file with rows but no %E fails at its last line, which usually means the file was cut
    // short.
    if (!ended)
        damaged(line, QStringLiteral("the file ends before its end mark (%E): cut short?"));
}

// Cuts each row at its tabs into values, storing only as many as the row text holds, so left-out
// trailing values cost nothing.
void Reading::splitRows(Table &table) const
{
    // Values are a few bytes each: one pass over the bytes finds the tabs
    // sooner than a search started anew for every value.
    const size_t fieldCount = size_t(table.fields.size());
    // Counts row bytes plus one each, an upper bound on the value count, since every value needs
    // at least its separator or row end. Example: 1,000 rows of 50 fields in 20,000 bytes reserve
    // 20,000 values, not 50,000.
    size_t bytes = 0;
    for (const QByteArrayView text : table.rowTexts)
        bytes += size_t(text.size()) + 1;
    table.values.reserve(std::min(bytes, table.rowTexts.size() * fieldCount));
    table.rowStarts.reserve(table.rowTexts.size() + 1);
    for (size_t row = 0; row < table.rowTexts.size(); ++row) {
        table.rowStarts.push_back(table.values.size());
        const char *value = table.rowTexts[row].data();
        const char *end = value + table.rowTexts[row].size();
        // A value ends at a tab or at the row's end; an empty row text still gives one empty
        // value.
        for (const char *at = value;; ++at) {
            if (at != end && *at != '\t')
                continue;
            // Checked before storing, so a row may hold exactly as many values as there are
            // fields. Example: with 3 fields, "a\tb\tc\td" fails when the fourth value is about to
            // be stored.
            if (table.values.size() - table.rowStarts.back() == fieldCount)
                damaged(table.rowLines[row], QStringLiteral("a row of the table %1 has more values than its %2 fields")
                                                 .arg(QString::fromLatin1(table.name))
                                                 .arg(fieldCount));
            table.values.emplace_back(value, at - value);
            if (at == end)
                break;
            value = at + 1;
        }
    }
    // The closing entry that lets value() find where the last row ends.
    table.rowStarts.push_back(table.values.size());
    // Releases the row views; rowLines still gives the count and the lines.
    table.rowTexts = {};
}

// Searches only the wanted tables that were kept; an unwanted name always gives null.
const Table *Reading::table(const char *name) const
{
    for (const Table &table : m_tables) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

// The table must exist and hold every listed field. The column() calls are made only so that they
// fail on a missing field.
const Table &Reading::required(const char *name, std::initializer_list<const char *> fields) const
{
    const Table *found = table(name);
    if (!found)
        damaged(-1, QStringLiteral("it has no %1 table").arg(QString::fromLatin1(name)));
    for (const char *field : fields)
        column(*found, field);
    return *found;
}

// Like Table::column, but a missing field fails the read, quoting the %T line.
int Reading::column(const Table &table, const char *field) const
{
    const int found = table.column(field);
    if (found < 0)
        damaged(table.line, QStringLiteral("the table %1 has no field %2")
                                .arg(QString::fromLatin1(table.name), QString::fromLatin1(field)));
    return found;
}

// Quotes at most 40 bytes of the value; a column the table lacks quotes as empty.
void Reading::badValue(const Table &table, int row, const char *field, const char *expected) const
{
    int column = table.column(field);
    damaged(table.rowLines[size_t(row)], QStringLiteral("%1 of the table %2 is \"%3\", not %4")
                                           .arg(QString::fromLatin1(field), QString::fromLatin1(table.name),
                                                text(clipped(table.value(row, column))), QString::fromLatin1(expected)));
}

// The whole value must be a decimal integer that fits qint64. Empty, "12a", "1.5" and too long a
// number all fail, while "-3" reads as -3.
qint64 Reading::id(const Table &table, int row, int column, const char *field) const
{
    const QByteArrayView value = table.value(row, column);
    qint64 result = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result);
    if (value.isEmpty() || parsed.ec != std::errc() || parsed.ptr != value.data() + value.size())
        badValue(table, row, field, "a number");
    return result;
}

// Empty or missing reads as absent. Otherwise every byte must belong to the number, and a value
// such as "inf" or "nan" that parses but is not finite fails.
std::optional<double> Reading::number(const Table &table, int row, int column, const char *field) const
{
    const QByteArrayView value = table.value(row, column);
    if (value.isEmpty())
        return std::nullopt;
    double result = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result);
    if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || !std::isfinite(result))
        badValue(table, row, field, "a number");
    return result;
}

// Strict "yyyy-MM-dd HH:mm" with optional ":ss"; empty reads as an invalid QDateTime. Each
// distinct text is parsed once and then served from m_dates.
QDateTime Reading::date(const Table &table, int row, int column, const char *field) const
{
    const QByteArrayView value = table.value(row, column);
    if (value.isEmpty())
        return {};
    const auto known = m_dates.constFind(value);
    if (known != m_dates.constEnd())
        return *known;
    // "2019-06-10 08:00", seconds optional.
    const auto digits = [&](int from, int count, int *result) {
        int number = 0;
        for (int i = from; i < from + count; ++i) {
            if (i >= value.size() || value[i] < '0' || value[i] > '9')
                return false;
            number = number * 10 + (value[i] - '0');
        }
        *result = number;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Only lengths 16 and 19 pass, with '-', '-', ' ', ':' at 4, 7, 10 and 13 and, for 19 bytes,
    // ':' at 16.
    const bool shapeOk = (value.size() == 16 || value.size() == 19) && value[4] == '-' && value[7] == '-'
                         && value[10] == ' ' && value[13] == ':' && (value.size() == 16 || value[16] == ':');
    if (!shapeOk || !digits(0, 4, &year) || !digits(5, 2, &month) || !digits(8, 2, &day) || !digits(11, 2, &hour)
        || !digits(14, 2, &minute) || (value.size() == 19 && !digits(17, 2, &second)))
        badValue(table, row, field, "a date such as 2019-06-10 08:00");
    // Digits in the right places can still name no day or time, such as day 30 of month 2 or hour
    // 24; those fail too.
    const QDate calendarDate(year, month, day);
    const QTime time(hour, minute, second);
    if (!calendarDate.isValid() || !time.isValid())
        badValue(table, row, field, "a date such as 2019-06-10 08:00");
    // Only valid dates reach the cache, since every failure above throws.
    return *m_dates.insert(value, QDateTime(calendarDate, time));
}

// Only the first PROJECT row is opened; any further projects are announced as a notice.
void Reading::readProject()
{
    const Table &projects = required("PROJECT", {"proj_id"});
    if (projects.rowCount() == 0)
        damaged(projects.line, QStringLiteral("the PROJECT table holds no project"));
    const int idColumn = projects.column("proj_id");
    // The project's id filters the other tables, so it must be a valid integer.
    m_projectId = id(projects, 0, idColumn, "proj_id");
    // A missing column reads as an empty title; readWbs may later replace it with the project
    // node's name.
    const int shortNameColumn = projects.column("proj_short_name");
    const QString shortName = text(projects.value(0, shortNameColumn));
    if (projects.rowCount() > 1)
        notice(QStringLiteral("the file holds %1 projects; the first, \"%2\", is opened")
                   .arg(projects.rowCount())
                   .arg(shortName));
    Project &project = m_builder.project();
    project.setTitle(shortName);
    // A missing column gives an invalid start, but a malformed date fails the read.
    project.setStart(date(projects, 0, projects.column("plan_start_date"), "plan_start_date"));
    // Work time comes before the calendars. Both take the project's clndr_id as raw text, and
    // emitRows and readLinks later use minutesPerDay.
    readWorkTime(projects.value(0, projects.column("clndr_id")));
    readCalendars(projects.value(0, projects.column("clndr_id")));
}

// Keeps the global, this project's and the resources' calendars, resolves each one's base, reads
// its clndr_data and sets the project's calendar. Only clndr_id is required; every other column
// may be missing.
void Reading::readCalendars(QByteArrayView projectCalendarId)
{
    const Table *calendars = table("CALENDAR");
    if (!calendars)
        return;
    const int idColumn = column(*calendars, "clndr_id");
    const int nameColumn = calendars->column("clndr_name");
    const int defaultColumn = calendars->column("default_flag");
    const int baseColumn = calendars->column("base_clndr_id");
    const int projectColumn = calendars->column("proj_id");
    const int dataColumn = calendars->column("clndr_data");
    // The global calendars, those of the opened project and the resources';
    // other projects' calendars are left out. Bases are known before any
    // calendar's data is read, as a derived calendar inherits what it leaves out.
    QList<int> rows;
    QList<int> order;       // the calendars in file order
    QHash<int, int> baseOf; // calendar to its base, -1 for none
    for (int row = 0; row < calendars->rowCount(); ++row) {
        // A calendar with an empty proj_id is kept; one naming another project is skipped before
        // its clndr_id is checked.
        if (!calendars->value(row, projectColumn).isEmpty() && id(*calendars, row, projectColumn, "proj_id") != m_projectId)
            continue;
        const qint64 calendarId = id(*calendars, row, idColumn, "clndr_id");
        // Calendar UIDs are int, so ids outside 0 to INT_MAX fail.
        if (calendarId < 0 || calendarId > INT_MAX)
            badValue(*calendars, row, "clndr_id", "a calendar number");
        if (m_calendarUids.contains(int(calendarId)))
            damaged(calendars->rowLines[size_t(row)], QStringLiteral("two calendars have the clndr_id %1").arg(calendarId));
        m_calendarUids.insert(int(calendarId));
        // A base outside the int range, or naming the calendar itself, counts as no base.
        const qint64 base = calendars->value(row, baseColumn).isEmpty() ? -1 : id(*calendars, row, baseColumn, "base_clndr_id");
        baseOf.insert(int(calendarId), base >= 0 && base <= INT_MAX && base != calendarId ? int(base) : -1);
        rows << row;
        order << int(calendarId);
    }
    // A base that is not in the plan, or whose chain of bases comes back
    // round, leaves the calendar on its own; the first in the file breaks a circle.
    for (const int calendarId : std::as_const(order)) {
        QSet<int> chain{calendarId};
        for (int base = baseOf.value(calendarId); base != -1; base = baseOf.value(base, -1)) {
            if (!baseOf.contains(base) || chain.contains(base)) {
                baseOf[calendarId] = -1;
                break;
            }
            chain.insert(base);
        }
    }
    QList<Calendar> result;
    int defaultUid = -1;
    for (const int row : std::as_const(rows)) {
        Calendar calendar;
        calendar.uid = int(id(*calendars, row, idColumn, "clndr_id"));
        calendar.name = text(calendars->value(row, nameColumn));
        calendar.baseUid = baseOf.value(calendar.uid);
        // The base UID is set first, since whether the calendar counts as derived is taken from
        // calendar.isBase(), and XerCalendarData::read fills left-out days from the base only when
        // derived.
        const QString error = XerCalendarData::read(calendars->value(row, dataColumn), !calendar.isBase(), &calendar);
        if (!error.isEmpty())
            damaged(calendars->rowLines[size_t(row)],
                    QStringLiteral("clndr_data of the calendar \"%1\" cannot be read: %2").arg(calendar.name, error));
        // The first calendar, in file order, that is a base and carries default_flag "Y".
        if (defaultUid < 0 && calendar.isBase() && calendars->value(row, defaultColumn) == "Y")
            defaultUid = calendar.uid;
        result << calendar;
    }
    // With no calendar kept, the project's calendars and calendar UID are left as they were, and
    // m_projectCalendarUid stays -1.
    if (result.isEmpty())
        return;
    Project &project = m_builder.project();
    project.setCalendars(result);
    // The project's own calendar, else the one P6 gives new projects.
    int projectUid = defaultUid;
    int projectId = 0;
    // The project's clndr_id is used only when it is an integer naming a kept calendar; otherwise
    // the default found above is used, which may be -1.
    const auto parsed = std::from_chars(projectCalendarId.data(), projectCalendarId.data() + projectCalendarId.size(), projectId);
    if (parsed.ec == std::errc() && parsed.ptr == projectCalendarId.data() + projectCalendarId.size()
        && m_calendarUids.contains(projectId))
        projectUid = projectId;
    project.setCalendarUid(projectUid);
    // Read back from the project instead of using projectUid, so activities compare against the
    // calendar the project actually settled on.
    m_projectCalendarUid = project.projectCalendar().uid;
}

// A missing row or column or an empty value gives -1, as does an id outside int or not among the
// kept calendars. A value that is not an integer fails the read.
int Reading::calendarOf(const Table &table, int row, int column) const
{
    if (row < 0 || column < 0 || table.value(row, column).isEmpty())
        return -1;
    const qint64 calendarId = id(table, row, column, "clndr_id");
    return calendarId >= 0 && calendarId <= INT_MAX && m_calendarUids.contains(int(calendarId)) ? int(calendarId) : -1;
}

// Takes day, week and month hours from the first CALENDAR row whose clndr_id has the same bytes as
// the project's, in any project. Values out of range leave the WorkTime defaults. Example: 8, 40
// and 172 hours give 480 minutes a day, 2400 a week, and 172 / 8 = 21.5, rounded to 22 days a
// month.
void Reading::readWorkTime(QByteArrayView calendarId)
{
    const Table *calendars = table("CALENDAR");
    if (!calendars || calendarId.isEmpty())
        return;
    const int idColumn = calendars->column("clndr_id");
    for (int row = 0; row < calendars->rowCount(); ++row) {
        if (calendars->value(row, idColumn) != calendarId)
            continue;
        WorkTime workTime;
        // Strict parsing: a malformed hour count fails the read, while an empty one is simply not
        // used.
        const std::optional<double> day = number(*calendars, row, calendars->column("day_hr_cnt"), "day_hr_cnt");
        const std::optional<double> week = number(*calendars, row, calendars->column("week_hr_cnt"), "week_hr_cnt");
        const std::optional<double> month = number(*calendars, row, calendars->column("month_hr_cnt"), "month_hr_cnt");
        if (day && *day > 0 && *day <= 24)
            workTime.minutesPerDay = int(std::lround(*day * 60));
        if (week && *week > 0 && *week <= 7 * 24)
            workTime.minutesPerWeek = int(std::lround(*week * 60));
        if (day && month && *day > 0) {
            const long days = std::lround(*month / *day);
            if (days >= 1 && days <= 31)
                workTime.daysPerMonth = int(days);
        }
        m_builder.project().setWorkTime(workTime);
        return;
    }
}

// Builds this project's WBS tree, rejects repeated ids and circles, takes the project node's name
// as the title and sorts siblings by seq_num. Without a PROJWBS table every activity lands at the
// top.
void Reading::readWbs()
{
    const Table *wbs = table("PROJWBS");
    if (!wbs)
        return;
    const int idColumn = column(*wbs, "wbs_id");
    const int projectColumn = column(*wbs, "proj_id");
    const int parentColumn = wbs->column("parent_wbs_id");
    const int sequenceColumn = wbs->column("seq_num");
    const int projectNodeColumn = wbs->column("proj_node_flag");
    m_nodeById.reserve(wbs->rowCount());
    for (int row = 0; row < wbs->rowCount(); ++row) {
        // proj_id is parsed strictly on every row, even on rows that are then skipped.
        if (id(*wbs, row, projectColumn, "proj_id") != m_projectId)
            continue;
        WbsNode node;
        node.id = id(*wbs, row, idColumn, "wbs_id");
        node.parentId = wbs->value(row, parentColumn).isEmpty() ? 0 : id(*wbs, row, parentColumn, "parent_wbs_id");
        node.row = row;
        node.sequence = number(*wbs, row, sequenceColumn, "seq_num").value_or(0);
        node.projectNode = wbs->value(row, projectNodeColumn) == "Y";
        if (m_nodeById.contains(node.id))
            damaged(wbs->rowLines[size_t(row)], QStringLiteral("two WBS nodes have the wbs_id %1").arg(node.id));
        m_nodeById.insert(node.id, int(m_nodes.size()));
        m_nodes << node;
    }
    // Parents are linked only after all nodes are known, since a child may come before its parent
    // in the file.
    for (int index = 0; index < m_nodes.size(); ++index) {
        WbsNode &node = m_nodes[index];
        if (node.projectNode)
            continue;
        const auto parent = m_nodeById.constFind(node.parentId);
        // Under the project node, or under nothing this project has: the top.
        if (parent != m_nodeById.constEnd() && !m_nodes[*parent].projectNode) {
            node.parent = *parent;
            m_nodes[*parent].children << index;
        }
    }
    // Done before anything walks the tree, since the depth-first walk in emitRows would loop
    // forever on a circle.
    checkWbsCircles();
    // The project node carries the project's long name.
    const int nameColumn = wbs->column("wbs_name");
    for (const WbsNode &node : std::as_const(m_nodes)) {
        if (node.projectNode && !wbs->value(node.row, nameColumn).isEmpty()) {
            m_builder.project().setTitle(text(wbs->value(node.row, nameColumn)));
            break;
        }
    }
    // stable_sort keeps file order among siblings with equal seq_num.
    for (WbsNode &node : m_nodes) {
        std::stable_sort(node.children.begin(), node.children.end(),
                         [&](int a, int b) { return m_nodes[a].sequence < m_nodes[b].sequence; });
    }
}

// Follows each node's parents until it reaches the top, a node already known to reach it, or a
// node on the current walk; the last case is a circle. Example: A's parent is B and B's parent is
// A, so the walk from A marks A and B, comes back to A while it is still marked 1, and the message
// names A and B.
void Reading::checkWbsCircles() const
{
    // A node whose chain of parents never reaches the top lies on a circle,
    // or below one.
    QList<char> state(m_nodes.size(), 0); // 0 unknown, 1 on the chain being walked, 2 reaches the top
    for (int start = 0; start < m_nodes.size(); ++start) {
        QList<int> chain;
        int index = start;
        while (index >= 0 && state[index] == 0) {
            state[index] = 1;
            chain << index;
            index = m_nodes[index].parent;
        }
        // Stopping at -1, or at a node marked 2, means the walk reached the top.
        if (index >= 0 && state[index] == 1) {
            const Table *wbs = table("PROJWBS");
            QStringList names;
            const int nameColumn = wbs->column("wbs_name");
            for (qsizetype i = chain.indexOf(index); i < chain.size(); ++i)
                names << QStringLiteral("\"%1\"").arg(text(wbs->value(m_nodes[chain[i]].row, nameColumn)));
            damaged(wbs->rowLines[size_t(m_nodes[index].row)],
                    QStringLiteral("the WBS nodes %1 lie under each other in a circle").arg(names.join(QStringLiteral(", "))));
        }
        // Every node walked reaches the top, so each node is walked at most once overall.
        for (const int walked : std::as_const(chain))
            state[walked] = 2;
    }
}

// Groups this project's TASK rows by the WBS node they hang under, in file order; rows become
// Tasks later in emitRows. Optional columns the table lacks stay -1 and read as empty.
void Reading::readTasks()
{
    const Table &tasks = required("TASK", {"task_id", "proj_id", "task_name"});
    m_tasks = &tasks;
    for (int field = 0; field < TaskFieldCount; ++field)
        m_taskColumns[field] = tasks.column(TaskFieldNames[field]);
    const int projectColumn = tasks.column("proj_id");
    const int wbsColumn = tasks.column("wbs_id");
    m_tasksOfNode.reserve(m_nodes.size() + 1);
    for (int row = 0; row < tasks.rowCount(); ++row) {
        // proj_id is parsed strictly on every row, so a malformed one fails even on another
        // project's row.
        if (id(tasks, row, projectColumn, "proj_id") != m_projectId)
            continue;
        int node = -1;
        // An empty wbs_id, or one naming an unknown node or a project node, places the activity at
        // the top.
        if (!tasks.value(row, wbsColumn).isEmpty()) {
            const auto found = m_nodeById.constFind(id(tasks, row, wbsColumn, "wbs_id"));
            if (found != m_nodeById.constEnd() && !m_nodes[*found].projectNode)
                node = *found;
        }
        m_tasksOfNode[node] << row;
    }
}

// What Project XML holds of a value of another table, read leniently: these
// tables add to a plan, and a value they spell otherwise leaves it out.
std::optional<double> lenientNumber(QByteArrayView value)
{
    bool ok = false;
    const double number = value.toByteArray().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Only the minute form parses; a value with seconds or any other shape gives an invalid QDateTime.
QDateTime lenientDate(QByteArrayView value)
{
    return QDateTime::fromString(QString::fromLatin1(value.toByteArray()), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Collects notes from TASKMEMO and user-defined field values from UDFTYPE and UDFVALUE into
// m_taskFields and m_resourceCustomFields, keyed by the owner's id. Unreadable rows are skipped,
// never fail the read.
void Reading::readTaskFields()
{
    if (const Table *memos = table("TASKMEMO")) {
        const int taskColumn = memos->column("task_id");
        const int noteColumn = memos->column("memo_note");
        for (int row = 0; row < memos->rowCount(); ++row) {
            // Notes are reduced to plain text; a row with an empty result, or whose task_id does
            // not read as a number, adds nothing.
            const QString note = RichText::plainText(text(memos->value(row, noteColumn)));
            const std::optional<double> taskId = lenientNumber(memos->value(row, taskColumn));
            if (taskId && !note.isEmpty())
                m_taskFields[qint64(*taskId)].append("Notes", note);
        }
    }
    const Table *types = table("UDFTYPE");
    const Table *values = table("UDFVALUE");
    // Values without their types, or types without values, give no custom fields at all.
    if (!types || !values)
        return;
    struct Field
    {
        CustomFields::Kind kind;
        bool ofTask;
        int fieldId;
    };
    // Field kinds not listed here are skipped, together with all their values.
    static const QHash<QByteArray, CustomFields::Kind> kinds{
        {"FT_TEXT", CustomFields::Kind::Text},           {"FT_START_DATE", CustomFields::Kind::Date},
        {"FT_END_DATE", CustomFields::Kind::Date},       {"FT_FLOAT_2_DECIMALS", CustomFields::Kind::Number},
        {"FT_INT", CustomFields::Kind::Number},          {"FT_MONEY", CustomFields::Kind::Number},
    };
    QHash<QByteArray, Field> fields;
    const int typeIdColumn = types->column("udf_type_id");
    const int tableColumn = types->column("table_name");
    const int labelColumn = types->column("udf_type_label");
    const int nameColumn = types->column("udf_type_name");
    const int kindColumn = types->column("logical_data_type");
    for (int row = 0; row < types->rowCount(); ++row) {
        const auto kind = kinds.constFind(types->value(row, kindColumn).toByteArray());
        const QByteArrayView owner = types->value(row, tableColumn);
        // Only fields of activities or resources are kept.
        if ((owner != "TASK" && owner != "RSRC") || kind == kinds.constEnd())
            continue;
        QString alias = text(types->value(row, labelColumn));
        if (alias.isEmpty())
            alias = text(types->value(row, nameColumn));
        const bool ofTask = owner == "TASK";
        // Keyed by the udf_type_id text, which UDFVALUE rows look up as it stands.
        fields.insert(types->value(row, typeIdColumn).toByteArray(),
                      {*kind, ofTask, m_customFields.define(ofTask ? CustomFields::Owner::Task : CustomFields::Owner::Resource, *kind, alias)});
    }
    const int valueTypeColumn = values->column("udf_type_id");
    const int ownerColumn = values->column("fk_id");
    const int textColumn = values->column("udf_text");
    const int numberColumn = values->column("udf_number");
    const int dateColumn = values->column("udf_date");
    for (int row = 0; row < values->rowCount(); ++row) {
        // Skips values whose type was not kept and values whose fk_id does not read as a number.
        const auto field = fields.constFind(values->value(row, valueTypeColumn).toByteArray());
        const std::optional<double> owner = lenientNumber(values->value(row, ownerColumn));
        if (field == fields.constEnd() || !owner)
            continue;
        QString value;
        // Each kind reads its own column. A number that does not parse leaves the value empty, and
        // a date goes to dateText even when it did not parse.
        if (field->kind == CustomFields::Kind::Text) {
            value = text(values->value(row, textColumn));
        } else if (field->kind == CustomFields::Kind::Number) {
            if (const std::optional<double> number = lenientNumber(values->value(row, numberColumn)))
                value = CustomFields::numberText(*number);
        } else {
            value = CustomFields::dateText(lenientDate(values->value(row, dateColumn)));
        }
        // fk_id is truncated to an integer and names a task_id or an rsrc_id, depending on the
        // field's owner.
        CustomFields::addValue((field->ofTask ? m_taskFields : m_resourceCustomFields)[qint64(*owner)], field->fieldId, value);
    }
    m_customFields.addTo(m_builder.project());
}

// Builds one activity from a TASK row: name, milestone flag, calendar, duration, dates, constraint
// and percent complete. UID, id, outline level and fields are set by emitRows.
Task Reading::taskFromRow(int row) const
{
    const Table &tasks = *m_tasks;
    const auto field = [&](TaskField which) { return tasks.value(row, m_taskColumns[which]); };
    const auto dateOf = [&](TaskField which) { return date(tasks, row, m_taskColumns[which], TaskFieldNames[which]); };
    const auto numberOf = [&](TaskField which) { return number(tasks, row, m_taskColumns[which], TaskFieldNames[which]); };

    Task task;
    task.name = text(field(Name));
    const QByteArrayView type = field(Type);
    task.milestone = type == "TT_Mile" || type == "TT_FinMile";
    // The project's calendar is every activity's unless it names another.
    if (const int calendar = calendarOf(tasks, row, m_taskColumns[CalendarId]); calendar != m_projectCalendarUid)
        task.calendarUid = calendar;
    // Milestones take 0 hours whatever the row holds. Example: 16 target hours give 960 minutes.
    const double hours = task.milestone ? 0 : numberOf(TargetHours).value_or(0);
    task.duration.minutes = hours * 60;
    // A negative duration, or one beyond what any plan can hold, fails the read.
    if (DurationValue::beyondAnyPlan(task.duration.minutes) || task.duration.minutes < 0)
        badValue(tasks, row, TaskFieldNames[TargetHours], "a duration a plan can hold");
    task.duration.unit = DurationUnit::Days;

    const QDateTime actualStart = dateOf(ActualStart);
    const QDateTime actualFinish = dateOf(ActualEnd);
    const QDateTime earlyStart = dateOf(EarlyStart);
    const QDateTime earlyFinish = dateOf(EarlyEnd);
    // Actual dates first, then early dates, then target dates; the target date is parsed only when
    // neither of the others is valid.
    task.start = actualStart.isValid() ? actualStart : earlyStart.isValid() ? earlyStart : dateOf(TargetStart);
    task.finish = actualFinish.isValid() ? actualFinish : earlyFinish.isValid() ? earlyFinish : dateOf(TargetEnd);

    const QByteArrayView constraint = field(ConstraintKind);
    // The names are distinct, so at most one matches, and cstr_date is parsed only for a
    // constraint that is known.
    for (const ConstraintName &known : ConstraintNames) {
        if (constraint == known.name) {
            task.constraintType = known.type;
            task.constraintDate = dateOf(ConstraintDate);
        }
    }

    const QByteArrayView status = field(Status);
    const QByteArrayView percentType = field(PercentKind);
    double percent = 0;
    // Complete rows give 100 and not-started rows 0. Otherwise: physical percent as given; units
    // as actual / (actual + remaining), so 30 and 10 give 75; or by duration, 1 - remaining /
    // target, so 10 left of 40 hours gives 75. A missing remaining count reads as the whole
    // target, giving 0.
    if (status == "TK_Complete") {
        percent = 100;
    } else if (status != "TK_NotStart") {
        if (percentType == "CP_Phys") {
            percent = numberOf(PhysicalPercent).value_or(0);
        } else if (percentType == "CP_Units") {
            const double actual = numberOf(ActualWork).value_or(0);
            const double remaining = numberOf(RemainingWork).value_or(0);
            percent = actual + remaining > 0 ? 100 * actual / (actual + remaining) : 0;
        } else if (hours > 0) {
            percent = 100 * (1 - numberOf(RemainingHours).value_or(hours) / hours);
        }
    }
    // Rounded, then held to 0 to 100, since physical percent or remaining hours may lie outside
    // it.
    task.percentComplete = int(std::clamp(std::lround(percent), 0L, 100L));
    return task;
}

// Working days (Monday to Friday) from one date to another, both counted.
qint64 workingDays(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    const qint64 days = from.daysTo(to) + 1;
    qint64 working = days / 7 * 5;
    for (qint64 i = days / 7 * 7; i < days; ++i)
        working += from.addDays(i).dayOfWeek() <= 5 ? 1 : 0;
    return working;
}

// Lays out the activity rows: top-level activities first, then each WBS node as a summary row
// followed by its activities and child nodes, depth first. It then widens summaries to their rows'
// dates, sets summary durations and hands every row to the builder.
void Reading::emitRows()
{
    const Table *wbs = table("PROJWBS");
    // Never null here, since readTasks required the TASK table.
    const Table &tasks = *table("TASK");
    const int taskIdColumn = tasks.column("task_id");
    m_uidOfTask.reserve(tasks.rowCount());
    struct Entry
    {
        int node;  // -1 for the top
        int level; // of the rows below the node
    };
    // Top first, then depth first: a node's activities, then its children.
    QList<Task> rows;
    // parentRow always names an earlier row, which the bottom-up date pass below relies on.
    QList<int> parentRow; // row index of each row's summary, -1 at the top
    rows.reserve(tasks.rowCount() + m_nodes.size());
    parentRow.reserve(rows.capacity());
    std::vector<std::pair<Entry, int>> stack; // entry and the summary row it fills
    QList<int> topNodes;
    // Top nodes are the non-project nodes without a parent, sorted by seq_num like siblings.
    for (int index = 0; index < m_nodes.size(); ++index) {
        if (!m_nodes[index].projectNode && m_nodes[index].parent < 0)
            topNodes << index;
    }
    std::stable_sort(topNodes.begin(), topNodes.end(),
                     [&](int a, int b) { return m_nodes[a].sequence < m_nodes[b].sequence; });

    // UIDs follow row positions, so rows get UIDs 1 to n in output order, and ids equal UIDs. A
    // task_id met twice fails the read.
    const auto addTasks = [&](int node, int level, int summaryRow) {
        for (const int row : m_tasksOfNode.value(node)) {
            Task task = taskFromRow(row);
            task.uid = int(rows.size()) + 1;
            task.id = task.uid;
            task.outlineLevel = level;
            const qint64 taskId = id(tasks, row, taskIdColumn, "task_id");
            task.fields = m_taskFields.value(taskId);
            if (m_uidOfTask.contains(taskId))
                damaged(tasks.rowLines[size_t(row)], QStringLiteral("two activities have the task_id %1").arg(taskId));
            m_uidOfTask.insert(taskId, task.uid);
            rows << std::move(task);
            parentRow << summaryRow;
        }
    };
    addTasks(-1, 1, -1);
    // Pushed in reverse so that the first top node in order is popped first.
    for (auto it = topNodes.crbegin(); it != topNodes.crend(); ++it)
        stack.push_back({Entry{*it, 1}, -1});
    // wbs is null only when m_nodes is empty, and then the stack stays empty and the loop below
    // never reads it.
    const int nameColumn = wbs ? wbs->column("wbs_name") : -1;
    const int shortNameColumn = wbs ? wbs->column("wbs_short_name") : -1;
    while (!stack.empty()) {
        const auto [entry, summaryParent] = stack.back();
        stack.pop_back();
        // Top nodes sit at level 1 and each child one level deeper, so this fails on the first
        // node deeper than the builder allows.
        if (entry.level > PlanBuilder::MaxOutlineLevel)
            damaged(wbs->rowLines[size_t(m_nodes[entry.node].row)],
                    QStringLiteral("the WBS is nested more than %1 levels deep").arg(PlanBuilder::MaxOutlineLevel));
        const WbsNode &node = m_nodes[entry.node];
        Task summary;
        summary.uid = int(rows.size()) + 1;
        summary.id = summary.uid;
        summary.outlineLevel = entry.level;
        summary.name = text(wbs->value(node.row, nameColumn));
        if (summary.name.isEmpty())
            summary.name = text(wbs->value(node.row, shortNameColumn));
        // A node with neither children nor activities becomes a plain row, not a summary.
        summary.summary = !node.children.isEmpty() || !m_tasksOfNode.value(entry.node).isEmpty();
        const int summaryRow = int(rows.size());
        rows << std::move(summary);
        parentRow << summaryParent;
        addTasks(entry.node, entry.level + 1, summaryRow);
        for (auto child = node.children.crbegin(); child != node.children.crend(); ++child)
            stack.push_back({Entry{*child, entry.level + 1}, summaryRow});
    }

    // Summaries span their rows: earliest start, latest finish. Compared as
    // wall-clock numbers, which local date-times are slow to give.
    const auto key = [](const QDateTime &at) {
        return at.isValid() ? at.date().toJulianDay() * 86400000LL + at.time().msecsSinceStartOfDay() : 0;
    };
    std::vector<qint64> startKey(size_t(rows.size())), finishKey(size_t(rows.size()));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        startKey[size_t(row)] = key(rows[row].start);
        finishKey[size_t(row)] = key(rows[row].finish);
    }
    // Every row comes after its summary, so walking backwards folds a row into its summary only
    // after all of that row's own descendants have folded into it. Example: an activity at the
    // fourth level widens its node's row, and that row then widens the row above it.
    for (qsizetype row = rows.size() - 1; row >= 0; --row) {
        const size_t parent = size_t(parentRow[row]);
        if (parentRow[row] < 0)
            continue;
        const size_t child = size_t(row);
        if (startKey[child] && (!startKey[parent] || startKey[child] < startKey[parent])) {
            startKey[parent] = startKey[child];
            rows[qsizetype(parent)].start = rows[row].start;
        }
        if (finishKey[child] && (!finishKey[parent] || finishKey[child] > finishKey[parent])) {
            finishKey[parent] = finishKey[child];
            rows[qsizetype(parent)].finish = rows[row].finish;
        }
    }
    const int minutesPerDay = m_builder.project().workTime().minutesPerDay;
    m_nameOfUid.reserve(rows.size());
    for (Task &row : rows) {
        // A summary spans its working days, within what plan files can hold.
        if (row.summary && row.start.isValid() && row.finish.isValid())
            row.duration.minutes = std::min(double(workingDays(row.start.date(), row.finish.date()) * minutesPerDay),
                                            DurationValue::MaxMinutes);
        m_nameOfUid.insert(row.uid, row.name);
    }
    // Every row must be added; any other outcome, such as a refused duplicate UID, fails the read.
    for (const Task &row : std::as_const(rows)) {
        if (m_builder.addTask(row) != PlanBuilder::Outcome::Added)
            damaged(-1, QStringLiteral("the activity \"%1\" cannot be placed").arg(row.name));
    }
}

// Builds a resource's fields: Type for material, email, the chosen rate's max units and standard
// rate, notes and its user-defined field groups. Missing columns simply leave their entry out.
FieldValues Reading::resourceFields(const Table &resources, int row, qint64 resourceId)
{
    FieldValues fields;
    // P6's types: labour, non-labour (equipment), material; Project XML's: work 1, material 0.
    if (resources.value(row, resources.column("rsrc_type")) == "RT_Mat")
        fields.append("Type", QStringLiteral("0"));
    if (const QString mail = text(resources.value(row, resources.column("email_addr"))); !mail.isEmpty())
        fields.append("EmailAddress", mail);
    // The rate in force when the project starts (else its first), per hour
    // in both.
    if (const Table *rates = table("RSRCRATE")) {
        const int ownerColumn = rates->column("rsrc_id");
        const int startColumn = rates->column("start_date");
        const QDateTime projectStart = m_builder.project().start();
        int inForce = -1;
        int first = -1;
        QDateTime inForceStart, firstStart;
        for (int rate = 0; rate < rates->rowCount(); ++rate) {
            // rsrc_id is read leniently and compared as a double with the id from RSRC.
            if (lenientNumber(rates->value(rate, ownerColumn)) != double(resourceId))
                continue;
            const QDateTime start = lenientDate(rates->value(rate, startColumn));
            if (first < 0 || start < firstStart) {
                first = rate;
                firstStart = start;
            }
            if ((!projectStart.isValid() || start <= projectStart) && (inForce < 0 || start > inForceStart)) {
                inForce = rate;
                inForceStart = start;
            }
        }
        const int chosen = inForce >= 0 ? inForce : first;
        if (chosen >= 0) {
            // MaxUnits always shows two decimals; StandardRate goes through
            // CustomFields::numberText.
            if (const std::optional<double> units = lenientNumber(rates->value(chosen, rates->column("max_qty_per_hr"))))
                fields.append("MaxUnits", QString::number(*units, 'f', 2));
            if (const std::optional<double> rate = lenientNumber(rates->value(chosen, rates->column("cost_per_qty"))))
                fields.append("StandardRate", CustomFields::numberText(*rate));
        }
    }
    if (const QString notes = RichText::plainText(text(resources.value(row, resources.column("rsrc_notes")))); !notes.isEmpty())
        fields.append("Notes", notes);
    for (const FieldValues::Entry &entry : m_resourceCustomFields.value(resourceId).entries())
        fields.appendGroup(entry.name.toStdString(), entry.children());
    return fields;
}

// Turns each named RSRC row into a project resource by its trimmed name, or by its short name when
// the name is empty; rows with neither are skipped. Rows whose names lead to one UID all map their
// rsrc_id to it, but only the first to give fields sets them.
void Reading::readResources()
{
    const Table *resources = table("RSRC");
    if (!resources)
        return;
    const int idColumn = column(*resources, "rsrc_id");
    const int nameColumn = resources->column("rsrc_name");
    const int shortNameColumn = resources->column("rsrc_short_name");
    const int calendarColumn = resources->column("clndr_id");
    Project &project = m_builder.project();
    for (int row = 0; row < resources->rowCount(); ++row) {
        QString name = PlainSpace::trimmed(text(resources->value(row, nameColumn)));
        if (name.isEmpty())
            name = PlainSpace::trimmed(text(resources->value(row, shortNameColumn)));
        if (name.isEmpty())
            continue;
        const int uid = project.resourceUidForName(name);
        // rsrc_id is parsed strictly, so a malformed one fails even on a row whose fields end up
        // unused.
        const qint64 resourceId = id(*resources, row, idColumn, "rsrc_id");
        m_resourceUid.insert(resourceId, uid);
        if (project.resourceByUid(uid)->fields.isEmpty())
            project.setResourceFields(uid, resourceFields(*resources, row, resourceId));
        // Only a calendar this plan kept is set; otherwise the resource's calendar is left alone.
        if (const int calendar = calendarOf(*resources, row, calendarColumn); calendar >= 0)
            project.setResourceCalendarUid(uid, calendar);
    }
}

// Adds one assignment for each pair of an emitted activity and a known resource. Rows of
// activities not emitted, with an empty rsrc_id or an unknown resource, are skipped; repeats of a
// pair are counted and announced in one notice.
void Reading::readAssignments()
{
    const Table *assignments = table("TASKRSRC");
    if (!assignments)
        return;
    const int taskColumn = column(*assignments, "task_id");
    const int resourceColumn = column(*assignments, "rsrc_id");
    const int unitsColumn = assignments->column("target_qty_per_hr");
    const int remainingUnitsColumn = assignments->column("remain_qty_per_hr");
    QSet<QPair<int, int>> assigned;
    assigned.reserve(assignments->rowCount());
    int repeated = 0;
    for (int row = 0; row < assignments->rowCount(); ++row) {
        // task_id is parsed strictly on every row, so a malformed id fails even for another
        // project's activity.
        const auto task = m_uidOfTask.constFind(id(*assignments, row, taskColumn, "task_id"));
        if (task == m_uidOfTask.constEnd() || assignments->value(row, resourceColumn).isEmpty())
            continue;
        const auto resource = m_resourceUid.constFind(id(*assignments, row, resourceColumn, "rsrc_id"));
        if (resource == m_resourceUid.constEnd())
            continue;
        if (assigned.contains({*task, *resource})) {
            ++repeated;
            continue;
        }
        assigned.insert({*task, *resource});
        // Target units first, then remaining units. A missing, zero or negative value gives 1.0.
        std::optional<double> units = number(*assignments, row, unitsColumn, "target_qty_per_hr");
        if (!units)
            units = number(*assignments, row, remainingUnitsColumn, "remain_qty_per_hr");
        m_builder.addAssignment(*task, Assignment{*resource, units && *units > 0 ? *units : 1.0});
    }
    if (repeated > 0)
        notice(repeated == 1 ? QStringLiteral("an assignment of a resource to an activity it already works on is left out")
                             : QStringLiteral("%1 assignments of a resource to an activity it already works on are left out").arg(repeated));
}

// Reads relationships between this project's activities, rejecting unknown types and lags a plan
// cannot hold, then checks for circles before adding any link.
void Reading::readLinks()
{
    const Table *links = table("TASKPRED");
    if (!links)
        return;
    const int successorColumn = column(*links, "task_id");
    const int predecessorColumn = column(*links, "pred_task_id");
    const int typeColumn = links->column("pred_type");
    const int lagColumn = links->column("lag_hr_cnt");
    const int minutesPerDay = m_builder.project().workTime().minutesPerDay;
    QSet<QPair<int, int>> linked;
    linked.reserve(links->rowCount());
    m_links.reserve(links->rowCount());
    int elsewhere = 0;
    for (int row = 0; row < links->rowCount(); ++row) {
        const auto successor = m_uidOfTask.constFind(id(*links, row, successorColumn, "task_id"));
        const auto predecessor = m_uidOfTask.constFind(id(*links, row, predecessorColumn, "pred_task_id"));
        // Both ends outside this project: another project's relationship, skipped without a
        // notice.
        if (successor == m_uidOfTask.constEnd() && predecessor == m_uidOfTask.constEnd())
            continue;
        if (successor == m_uidOfTask.constEnd() || predecessor == m_uidOfTask.constEnd()) {
            ++elsewhere;
            continue;
        }
        // A repeated pair keeps the first row in the file and drops later ones without a notice.
        if (linked.contains({*predecessor, *successor}))
            continue;
        linked.insert({*predecessor, *successor});
        TaskLink link;
        link.predecessorUid = *predecessor;
        const QByteArrayView type = links->value(row, typeColumn);
        // An empty pred_type is accepted and keeps TaskLink's default type.
        bool known = type.isEmpty();
        for (const LinkName &name : LinkNames) {
            if (type == name.name) {
                link.type = name.type;
                known = true;
            }
        }
        if (!known)
            badValue(*links, row, "pred_type", "a relationship type (PR_FS, PR_SS, PR_FF or PR_SF)");
        // Hours to minutes; a negative lag is allowed.
        link.lag = number(*links, row, lagColumn, "lag_hr_cnt").value_or(0) * 60;
        if (DurationValue::beyondAnyPlan(link.lag))
            badValue(*links, row, "lag_hr_cnt", "a lag a plan can hold");
        // Example: at 480 minutes a day, a 16-hour lag of 960 minutes shows in days, while 4
        // hours, 240 minutes, shows in hours.
        link.lagUnit = std::fmod(link.lag, minutesPerDay) == 0 ? DurationUnit::Days : DurationUnit::Hours;
        m_links << LinkRow{*successor, link, links->rowLines[size_t(row)]};
    }
    if (elsewhere > 0)
        notice(elsewhere == 1 ? QStringLiteral("a relationship with an activity of another project is left out")
                              : QStringLiteral("%1 relationships with activities of other projects are left out").arg(elsewhere));
    checkLinkCircles();
    for (const LinkRow &row : std::as_const(m_links))
        m_builder.addLink(row.successorUid, row.link);
}

// Passes each link as a predecessor and successor UID pair to LinkCircles::find. A non-negative
// result indexes the m_links entry that closes a circle, whose line the message quotes, and the
// circle's UIDs are named in order.
void Reading::checkLinkCircles() const
{
    QList<std::pair<int, int>> pairs;
    pairs.reserve(m_links.size());
    for (const LinkRow &row : m_links)
        pairs.append({row.link.predecessorUid, row.successorUid});
    QList<int> circle;
    const int closing = LinkCircles::find(pairs, &circle);
    if (closing < 0)
        return;
    QStringList names;
    for (const int uid : std::as_const(circle))
        names << QStringLiteral("\"%1\"").arg(m_nameOfUid.value(uid));
    damaged(m_links[closing].line, QStringLiteral("the relationships form a circle: %1").arg(names.join(QStringLiteral(" before "))));
}

// The order matters: readProject sets the project id, work time and calendars used later. readWbs
// fills the nodes readTasks groups by, and readTaskFields fills the fields emitRows attaches.
// emitRows fills the UIDs that assignments and links look up, and readResources fills the resource
// UIDs readAssignments needs.
Project Reading::run()
{
    checkEncoding();
    parseTables();
    readProject();
    readWbs();
    readTasks();
    readTaskFields();
    emitRows();
    readResources();
    readAssignments();
    readLinks();
    return m_builder.finish();
}

} // namespace

// Needs only the first nine bytes of the file: the ERMHDR tag, with or without a UTF-8 byte order
// mark.
bool XerReader::looksLikeXer(const QByteArray &head)
{
    return head.startsWith("ERMHDR") || head.startsWith("\xEF\xBB\xBF" "ERMHDR");
}

// Each call reads from scratch with a fresh Reading. Failures arrive as a thrown PlanFileError,
// and notices may be null.
Project XerReader::read(const QByteArray &content, const QString &fileName, QStringList *notices)
{
    Reading reading(content, fileName, notices);
    return reading.run();
}

} // namespace planhost
