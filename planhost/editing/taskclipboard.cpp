/*
 * Turns task rows into clipboard data and back. encode writes compact JSON holding a version
 * number and one object per row: a blank row carries only its uid and blank flag, while a task
 * carries its fields, its links by predecessor uid and its resources by name. decode reads the
 * same form, checking each value's type and range, and refuses the whole clipboard with one
 * message on the first bad value, a repeated uid or an empty list. plainText gives a tab-separated
 * text form of the same rows.
 */
#include "taskclipboard.h"

#include "failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <climits>
#include <cmath>

namespace planhost {

namespace {

// decode refuses data whose version differs from this.
constexpr int Version = 1;
// Deeper than any plan goes; keeps a damaged level from making the outline
// endless.
constexpr int MaxOutlineLevel = 1000;

[[noreturn]] void refuse(const QString &why)
{
    throw vantor::Failure(vantor::errors::InvalidArgument,
                          QStringLiteral("The clipboard holds no tasks that can be pasted: %1.").arg(why));
}

// An invalid date is written as an empty string, which readDate reads back as no date.
QString dateValue(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(Qt::ISODate) : QString();
}

QDateTime readDate(const QJsonValue &value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        refuse(QStringLiteral("\"%1\" is not a date").arg(text));
    return moment;
}

int readInt(const QJsonObject &object, const char *key, int low, int high)
{
    // A missing or non-numeric key reads as NaN and is refused, and so is a fraction: 3.0 reads as
    // 3, 2.5 is refused.
    const double value = object.value(QLatin1String(key)).toDouble(std::nan(""));
    if (!std::isfinite(value) || value != std::floor(value) || value < low || value > high)
        refuse(QStringLiteral("%1 is out of range").arg(QLatin1String(key)));
    return int(value);
}

double readMinutes(const QJsonObject &object, const char *key)
{
    const double value = object.value(QLatin1String(key)).toDouble(std::nan(""));
    // Only beyondAnyPlan bounds the value here, so negative minutes pass; the caller refuses them
    // for durations, while lags read through this may be negative.
    if (!std::isfinite(value) || DurationValue::beyondAnyPlan(value))
        refuse(QStringLiteral("%1 is out of range").arg(QLatin1String(key)));
    return value;
}

DurationUnit readUnit(const QJsonObject &object, const char *key)
{
    // Codes outside 0 to 100 fail the range check first; the rest must be a known unit code.
    const int code = readInt(object, key, 0, 100);
    if (!isDurationUnitCode(code))
        refuse(QStringLiteral("%1 is no unit").arg(QLatin1String(key)));
    return DurationUnit(code);
}

} // namespace

QByteArray TaskClipboard::encode(const Project &project, const QList<int> &rows)
{
    QJsonArray tasks;
    for (const int row : rows) {
        const Task &task = project.task(row);
        // Every row, blank or not, carries its uid and blank flag.
        QJsonObject object{{"uid", task.uid}, {"blank", task.blank}};
        if (!task.blank) {
            QJsonArray links;
            for (const TaskLink &link : task.predecessors)
                links.append(QJsonObject{{"uid", link.predecessorUid},
                                         {"type", int(link.type)},
                                         {"lag", link.lag},
                                         {"lagUnit", int(link.lagUnit)}});
            QJsonArray resources;
            for (const Assignment &assignment : task.assignments) {
                // Resources are written by name; an assignment whose resource uid the project does
                // not know is left out.
                if (const Resource *resource = project.resourceByUid(assignment.resourceUid))
                    resources.append(QJsonObject{{"name", resource->name}, {"units", assignment.units}});
            }
            object.insert("name", task.name);
            object.insert("minutes", task.duration.minutes);
            object.insert("unit", int(task.duration.unit));
            object.insert("estimated", task.duration.estimated);
            object.insert("start", dateValue(task.start));
            object.insert("finish", dateValue(task.finish));
            object.insert("level", task.outlineLevel);
            object.insert("constraint", int(task.constraintType));
            object.insert("constraintDate", dateValue(task.constraintDate));
            object.insert("percent", task.percentComplete);
            object.insert("milestone", task.milestone);
            object.insert("predecessors", links);
            object.insert("resources", resources);
        }
        tasks.append(object);
    }
    return QJsonDocument(QJsonObject{{"version", Version}, {"tasks", tasks}}).toJson(QJsonDocument::Compact);
}

QString TaskClipboard::plainText(const Project &project, const QList<int> &rows)
{
    QStringList lines;
    for (const int row : rows) {
        const Task &task = project.task(row);
        // A blank row becomes an empty line, so rows keep their positions.
        if (task.blank) {
            lines << QString();
            continue;
        }
        lines << QStringList{task.name, project.durationText(row), task.start.toString(Qt::ISODate),
                             task.finish.toString(Qt::ISODate), project.predecessorsText(row),
                             project.resourceNamesText(row)}
                     .join(u'\t');
    }
    // Every line, the last included, ends in a newline.
    return lines.join(u'\n') + u'\n';
}

QList<TaskClipboard::Row> TaskClipboard::decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        refuse(QStringLiteral("the data is damaged"));
    const QJsonObject top = document.object();
    // A missing version reads as 0 and is refused like any other mismatch.
    if (top.value("version").toInt() != Version || !top.value("tasks").isArray())
        refuse(QStringLiteral("the data comes from another version"));
    QList<Row> rows;
    QList<int> uids;
    for (const QJsonValue &value : top.value("tasks").toArray()) {
        const QJsonObject object = value.toObject();
        Row row;
        Task &task = row.task;
        task.uid = readInt(object, "uid", 0, INT_MAX);
        // Repeated uids are refused because paste maps each old uid to one new uid; a second row
        // with the same uid would leave two rows sharing one.
        if (uids.contains(task.uid))
            refuse(QStringLiteral("unique ID %1 is there twice").arg(task.uid));
        uids << task.uid;
        task.blank = object.value("blank").toBool();
        if (task.blank) {
            // Blank rows take level 0 and skip every other field.
            task.outlineLevel = 0;
            rows << row;
            continue;
        }
        task.name = object.value("name").toString();
        task.duration.minutes = readMinutes(object, "minutes");
        if (task.duration.minutes < 0)
            refuse(QStringLiteral("a duration is negative"));
        task.duration.unit = readUnit(object, "unit");
        task.duration.estimated = object.value("estimated").toBool();
        task.start = readDate(object.value("start"));
        task.finish = readDate(object.value("finish"));
        // Levels run from 1 to MaxOutlineLevel; paste shifts them to their new place afterwards.
        task.outlineLevel = readInt(object, "level", 1, MaxOutlineLevel);
        task.constraintType = ConstraintType(readInt(object, "constraint", 0, 7));
        task.constraintDate = readDate(object.value("constraintDate"));
        task.percentComplete = readInt(object, "percent", 0, 100);
        task.milestone = object.value("milestone").toBool();
        // A missing predecessors or resources array reads as empty.
        for (const QJsonValue &linkValue : object.value("predecessors").toArray()) {
            const QJsonObject link = linkValue.toObject();
            const int type = readInt(link, "type", 0, 3);
            task.predecessors << TaskLink{readInt(link, "uid", 0, INT_MAX), LinkType(type), readMinutes(link, "lag"),
                                          readUnit(link, "lagUnit")};
        }
        for (const QJsonValue &resourceValue : object.value("resources").toArray()) {
            const QJsonObject resource = resourceValue.toObject();
            const QString name = resource.value("name").toString().trimmed();
            const double units = resource.value("units").toDouble(std::nan(""));
            // Names are trimmed; an empty name, a name with a square bracket, or units that are
            // not a finite number from 0 to 1e7 refuse the clipboard.
            if (name.isEmpty() || name.contains(u'[') || name.contains(u']') || !std::isfinite(units) || units < 0
                || units > 1e7)
                refuse(QStringLiteral("a resource is damaged"));
            row.resources << ResourceNamesText::Entry{name, units};
        }
        rows << row;
    }
    // A clipboard with no rows is refused as well, so paste always has rows to insert.
    if (rows.isEmpty())
        refuse(QStringLiteral("there are no rows in it"));
    return rows;
}

} // namespace planhost
