#include "twinplan.h"

#include <QRegularExpression>
#include <pugixml.hpp>
#include <cmath>
#include <stdexcept>

namespace vantor::test {

using namespace planhost;

namespace {

QString text(const pugi::xml_node &node, const char *child)
{
    return QString::fromUtf8(node.child(child).text().as_string());
}

int number(const pugi::xml_node &node, const char *child, int fallback = 0)
{
    return node.child(child) ? node.child(child).text().as_int(fallback) : fallback;
}

QDateTime date(const pugi::xml_node &node, const char *child)
{
    if (!node.child(child))
        return {};
    return QDateTime::fromString(text(node, child), Qt::ISODate);
}

double minutesOf(const QString &duration)
{
    static const QRegularExpression pattern(
        QStringLiteral("^PT(?:([\\d.]+)H)?(?:([\\d.]+)M)?(?:([\\d.]+)S)?$"));
    const QRegularExpressionMatch m = pattern.match(duration);
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toDouble() * 60 + m.captured(2).toDouble() + m.captured(3).toDouble() / 60;
}

DurationUnit unitOf(int code, DurationUnit projectDefault)
{
    if (code >= 35 && code <= 52)
        code -= 32;
    return isDurationUnitCode(code) ? DurationUnit(code) : projectDefault;
}

QString show(const QDateTime &value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QStringLiteral("(none)");
}

QString linksText(const Task &task)
{
    QStringList parts;
    for (const TaskLink &link : task.predecessors)
        parts << QStringLiteral("%1 %2 %3min unit %4")
                     .arg(link.predecessorUid)
                     .arg(linkTypeText(link.type))
                     .arg(link.lag)
                     .arg(int(link.lagUnit));
    return parts.join(QStringLiteral("; "));
}

QString resourceNames(const Project &project, const Task &task)
{
    QStringList names;
    for (const Assignment &assignment : task.assignments) {
        const Resource *resource = project.resourceByUid(assignment.resourceUid);
        names << (resource ? resource->name : QStringLiteral("?%1").arg(assignment.resourceUid));
    }
    return names.join(QLatin1Char(','));
}

} // namespace

TwinPlan readTwin(const QString &path)
{
    pugi::xml_document document;
    if (!document.load_file(path.toLocal8Bit().constData()))
        throw std::runtime_error("cannot read the twin " + path.toStdString());
    const pugi::xml_node root = document.child("Project");
    TwinPlan twin;
    Project &project = twin.project;
    WorkTime workTime;
    workTime.minutesPerDay = number(root, "MinutesPerDay", 480);
    workTime.minutesPerWeek = number(root, "MinutesPerWeek", 2400);
    workTime.daysPerMonth = number(root, "DaysPerMonth", 20);
    project.setWorkTime(workTime);
    project.setDefaultDurationUnit(unitOf(number(root, "DurationFormat", 7), DurationUnit::Days));

    for (const pugi::xml_node &node : root.child("Resources").children("Resource"))
        project.appendResource(Resource{number(node, "UID"), number(node, "ID"), text(node, "Name")});

    for (const pugi::xml_node &node : root.child("Tasks").children("Task")) {
        Task task;
        task.uid = number(node, "UID");
        task.id = number(node, "ID");
        if (task.uid == 0)
            continue; // the project summary
        task.blank = number(node, "IsNull") == 1;
        if (!task.blank) {
            task.name = text(node, "Name");
            task.outlineLevel = number(node, "OutlineLevel", 1);
            task.start = date(node, "Start");
            task.finish = date(node, "Finish");
            task.duration.minutes = minutesOf(text(node, "Duration"));
            task.duration.unit = unitOf(number(node, "DurationFormat", 21), project.defaultDurationUnit());
            task.duration.estimated = number(node, "Estimated") == 1;
            task.constraintType = ConstraintType(number(node, "ConstraintType"));
            task.constraintDate = date(node, "ConstraintDate");
            task.percentComplete = number(node, "PercentComplete");
            task.summary = number(node, "Summary") == 1;
            task.milestone = number(node, "Milestone") == 1;
            for (const pugi::xml_node &linkNode : node.children("PredecessorLink")) {
                TaskLink link;
                link.predecessorUid = number(linkNode, "PredecessorUID");
                link.type = LinkType(number(linkNode, "Type", 1));
                link.lag = number(linkNode, "LinkLag") / 10.0;
                link.lagUnit = unitOf(number(linkNode, "LagFormat", 7), project.defaultDurationUnit());
                task.predecessors.append(link);
            }
            if (number(node, "Manual") == 1)
                twin.manualUids.insert(task.uid);
        }
        project.appendTask(task);
    }

    for (const pugi::xml_node &node : root.child("Assignments").children("Assignment")) {
        const int resourceUid = number(node, "ResourceUID");
        const int row = project.rowOfUid(number(node, "TaskUID"));
        if (resourceUid == -65535 || row < 0)
            continue;
        project.taskAt(row).assignments.append(Assignment{resourceUid, node.child("Units").text().as_double(1.0)});
    }
    return twin;
}

QStringList compareWithTwin(const Project &read, const TwinPlan &twin, const Allowances &allowances,
                            const QString &fileLabel)
{
    QStringList differences;
    const Project &expected = twin.project;
    const auto differ = [&](const QString &where, const QString &field, const QString &got, const QString &want) {
        if (got != want)
            differences << QStringLiteral("%1: %2: %3: read \"%4\", twin \"%5\"")
                               .arg(fileLabel, where, field, got, want);
    };
    differ(QStringLiteral("project"), QStringLiteral("minutes per day"),
           QString::number(read.workTime().minutesPerDay), QString::number(expected.workTime().minutesPerDay));
    differ(QStringLiteral("project"), QStringLiteral("minutes per week"),
           QString::number(read.workTime().minutesPerWeek), QString::number(expected.workTime().minutesPerWeek));
    differ(QStringLiteral("project"), QStringLiteral("task slots"),
           QString::number(read.taskCount()), QString::number(expected.taskCount()));

    for (int row = 0; row < std::min(read.taskCount(), expected.taskCount()); ++row) {
        const Task &got = read.task(row);
        const Task &want = expected.task(row);
        const QString where = QStringLiteral("row %1 (task UID %2)").arg(row + 1).arg(want.uid);
        const auto field = [&](const char *name, const auto &a, const auto &b) {
            differ(where, QString::fromLatin1(name), a, b);
        };
        field("UID", QString::number(got.uid), QString::number(want.uid));
        field("ID", QString::number(got.id), QString::number(want.id));
        field("blank row", QString::number(got.blank), QString::number(want.blank));
        if (got.blank || want.blank)
            continue;
        field("name", got.name, want.name);
        field("outline level", QString::number(got.outlineLevel), QString::number(want.outlineLevel));
        field("start", show(got.start), show(want.start));
        field("finish", show(got.finish), show(want.finish));
        if (std::abs(got.duration.minutes - want.duration.minutes) > 0.05)
            field("duration minutes", QString::number(got.duration.minutes), QString::number(want.duration.minutes));
        field("duration unit", QString::number(int(got.duration.unit)), QString::number(int(want.duration.unit)));
        field("estimated", QString::number(got.duration.estimated), QString::number(want.duration.estimated));
        const bool allowConstraint = allowances.constraints
                                     || (allowances.manualConstraints && twin.manualUids.contains(want.uid));
        if (!allowConstraint) {
            field("constraint type", QString::number(int(got.constraintType)), QString::number(int(want.constraintType)));
            field("constraint date", show(got.constraintDate), show(want.constraintDate));
        }
        field("percent complete", QString::number(got.percentComplete), QString::number(want.percentComplete));
        field("summary", QString::number(got.summary), QString::number(want.summary));
        field("milestone", QString::number(got.milestone), QString::number(want.milestone));
        field("links", linksText(got), linksText(want));
        field("resource names", resourceNames(read, got), resourceNames(expected, want));
    }
    return differences;
}

} // namespace vantor::test
