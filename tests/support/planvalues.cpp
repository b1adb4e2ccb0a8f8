/*
 * Flattens a Project XML document into five key-to-text maps, one per Part, and compares them by
 * meaning. of walks the root's children. It sends Tasks, Resources, Assignments and Calendars
 * through flatten under keys built from a UID or a task>resource pair, and puts everything else in
 * the Project map. flatten builds keys from element paths and names repeated elements with
 * identityOf, using a child value instead of position where it can. keptIn looks up each key of
 * this document in the other and compares the texts with sameMeaning.
 */
#include "planvalues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <optional>

namespace vantor::test {

namespace {

bool elementChildren(const pugi::xml_node &node)
{
    for (const pugi::xml_node &child : node.children()) {
        // Only element children count, so an element holding just text or comments is treated as a
        // leaf.
        if (child.type() == pugi::node_element)
            return true;
    }
    return false;
}

QString childText(const pugi::xml_node &node, const char *name)
{
    // A missing child gives an empty string, because pugixml returns "" for a null node's value.
    return QString::fromUtf8(node.child(name).child_value()).trimmed();
}

// What tells one repeated element from its siblings, by meaning.
QString identityOf(const pugi::xml_node &node)
{
    // An unlisted element name gives an empty identity, and flatten then falls back to the
    // element's position.
    const char *name = node.name();
    if (!std::strcmp(name, "Baseline"))
        return childText(node, "Number");
    if (!std::strcmp(name, "ExtendedAttribute") || !std::strcmp(name, "OutlineCode"))
        return childText(node, "FieldID");
    if (!std::strcmp(name, "PredecessorLink"))
        return childText(node, "PredecessorUID");
    if (!std::strcmp(name, "TimephasedData"))
        return childText(node, "Type") + QLatin1Char('@') + childText(node, "Start");
    if (!std::strcmp(name, "WeekDay"))
        return childText(node, "DayType") + QLatin1Char('@') + childText(node.child("TimePeriod"), "FromDate");
    if (!std::strcmp(name, "Rate"))
        return childText(node, "RateTable") + QLatin1Char('@') + childText(node, "RatesFrom");
    if (!std::strcmp(name, "AvailabilityPeriod"))
        return childText(node, "AvailableFrom");
    if (!std::strcmp(name, "WorkingTime"))
        return childText(node, "FromTime");
    if (!std::strcmp(name, "Exception") || !std::strcmp(name, "WorkWeek"))
        return childText(node.child("TimePeriod"), "FromDate");
    // ValueID and Value are joined with no separator, unlike the '@' used above.
    if (!std::strcmp(name, "Value"))
        return childText(node, "ValueID") + childText(node, "Value");
    if (!std::strcmp(name, "Mask"))
        return childText(node, "Level");
    return {};
}

// Adds every leaf under node, keyed from prefix; repeated elements without
// an identity of their own are told apart by their place among their like.
void flatten(const pugi::xml_node &node, const QString &prefix, QMap<QString, QString> &into)
{
    // seen is local to each call, so counts restart for each parent; leaves and positioned groups
    // with the same key share one counter.
    QMap<QString, int> seen;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        QString key = prefix + QLatin1Char('/') + QString::fromUtf8(child.name());
        if (!elementChildren(child)) {
            const QString text = QString::fromUtf8(child.child_value()).trimmed();
            // An empty leaf adds no key, so an empty element and a missing one look alike.
            if (text.isEmpty())
                continue;
            const int repeat = seen[key]++;
            // The first leaf gets the plain key and the next ones get "#1", "#2"..., e.g.
            // "Task[3]/Foo" then "Task[3]/Foo#1".
            into.insert(repeat ? key + QStringLiteral("#%1").arg(repeat) : key, text);
            continue;
        }
        QString identity = identityOf(child);
        if (identity.isEmpty())
            identity = QString::number(seen[key]++);
        flatten(child, key + QLatin1Char('[') + identity + QLatin1Char(']'), into);
    }
}

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that does not parse, and any non-finite value, is not a number.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Minutes of a Project XML duration ("PT8H0M0S", "PT1.5H", "P2DT3H").
std::optional<double> durationMinutes(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(-)?P(?:(\\d+(?:\\.\\d+)?)D)?(?:T(?:(\\d+(?:\\.\\d+)?)H)?(?:(\\d+(?:\\.\\d+)?)M)?(?:(\\d+(?:\\.\\d+)?)S)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // A bare "P" or "PT" matches the pattern because every part is optional, so both are turned
    // away here.
    if (!match.hasMatch() || text == QLatin1String("P") || text == QLatin1String("PT"))
        return std::nullopt;
    // "P2DT3H" gives 2×1440 + 3×60 = 3060; "PT1.5H" gives 90; "PT8H0M0S" gives 480.
    const double minutes = match.captured(2).toDouble() * 1440 + match.captured(3).toDouble() * 60
                           + match.captured(4).toDouble() + match.captured(5).toDouble() / 60;
    return match.captured(1).isEmpty() ? minutes : -minutes;
}

std::optional<QDateTime> dateTime(const QString &text)
{
    // Formats run from most to least precise and the first valid one wins; a time zone suffix
    // matches none of them.
    for (const char *format : {"yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm", "yyyy-MM-dd"}) {
        const QDateTime value = QDateTime::fromString(text, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

std::optional<bool> boolean(const QString &text)
{
    // Only these four spellings count, so "True" is not a Boolean.
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

PlanValues PlanValues::of(const QByteArray &xml)
{
    PlanValues result;
    pugi::xml_document document;
    // A parse failure, like a root other than Project, leaves all five maps empty.
    if (!document.load_buffer(xml.constData(), size_t(xml.size())))
        return result;
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "Project") != 0)
        return result;
    for (const pugi::xml_node &child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const char *name = child.name();
        if (!std::strcmp(name, "Tasks")) {
            for (const pugi::xml_node &task : child.children("Task"))
                flatten(task, QStringLiteral("Task[%1]").arg(childText(task, "UID")), result.m_values[int(Part::Task)]);
        } else if (!std::strcmp(name, "Resources")) {
            for (const pugi::xml_node &resource : child.children("Resource"))
                flatten(resource, QStringLiteral("Resource[%1]").arg(childText(resource, "UID")),
                        result.m_values[int(Part::Resource)]);
        } else if (!std::strcmp(name, "Assignments")) {
            QMap<QString, int> seen;
            for (const pugi::xml_node &assignment : child.children("Assignment")) {
                // Assignments with the same task and resource get #0, #1 in document order.
                const QString pair = childText(assignment, "TaskUID") + QLatin1Char('>') + childText(assignment, "ResourceUID");
                flatten(assignment, QStringLiteral("Assignment[%1#%2]").arg(pair).arg(seen[pair]++),
                        result.m_values[int(Part::Assignment)]);
            }
        } else if (!std::strcmp(name, "Calendars")) {
            for (const pugi::xml_node &calendar : child.children("Calendar"))
                flatten(calendar, QStringLiteral("Calendar[%1]").arg(childText(calendar, "UID")),
                        result.m_values[int(Part::Calendar)]);
        } else if (!std::strcmp(name, "SaveVersion") || !std::strcmp(name, "Name")) {
            // The version of the program that saved it, and the file name it
            // was saved under: facts of the save, not of the plan.
        } else if (elementChildren(child)) {
            QMap<QString, QString> &into = result.m_values[int(Part::Project)];
            QMap<QString, QString> section;
            pugi::xml_document holder;
            // The child is copied under a Project wrapper because flatten keys only the children
            // of its node; this way keys start "Project/<name>". insert then merges the section,
            // and a repeated key keeps the later value.
            pugi::xml_node wrapper = holder.append_child("Project");
            wrapper.append_copy(child);
            flatten(wrapper, QStringLiteral("Project"), section);
            into.insert(section);
        } else {
            const QString text = QString::fromUtf8(child.child_value()).trimmed();
            if (!text.isEmpty())
                result.m_values[int(Part::Project)].insert(QStringLiteral("Project/") + QString::fromUtf8(name), text);
        }
    }
    return result;
}

bool PlanValues::sameMeaning(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // The order matters: "1" and "true" are equal as Booleans; "1" and "1.0" are not both
    // Booleans, so they are compared as numbers and found equal.
    if (const auto x = boolean(a), y = boolean(b); x && y)
        return *x == *y;
    if (const auto x = number(a), y = number(b); x && y)
        return std::abs(*x - *y) <= 1e-6 * std::max(1.0, std::abs(*x));
    if (const auto x = durationMinutes(a), y = durationMinutes(b); x && y)
        return std::abs(*x - *y) < 0.01;
    if (const auto x = dateTime(a), y = dateTime(b); x && y)
        return *x == *y;
    return false;
}

PlanValues::Comparison PlanValues::keptIn(const PlanValues &other, Part part) const
{
    Comparison result;
    const QMap<QString, QString> &mine = values(part);
    const QMap<QString, QString> &theirs = other.values(part);
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
        // total counts only this document's keys; keys found only in the other are never counted.
        ++result.total;
        const auto found = theirs.constFind(it.key());
        if (found != theirs.cend() && sameMeaning(it.value(), *found))
            ++result.kept;
        else
            result.lost << QStringLiteral("%1: %2 / %3").arg(it.key(), it.value().left(60),
                                                             found == theirs.cend() ? QStringLiteral("(none)") : found->left(60));
    }
    return result;
}

} // namespace vantor::test
