/*
 * Hands out custom field IDs for each owner and kind from the lists CustomFieldIds gives, and
 * counts the IDs used in m_used. Each field handed out is kept as a definition named by its kind's
 * prefix and its ordinal. Values are turned into text forms that addValue stores under a task's
 * fields, and addTo writes every definition to the project once the reading is done.
 */
#include "customfields.h"

#include "customfieldids.h"

#include "mspdiformat.h"
#include "project.h"

#include <cmath>
#include <span>

namespace planhost {

namespace {

// Each kind's prefix, in the order of Kind.
constexpr const char *KindPrefixes[] = {"Text", "Number", "Flag", "Date", "Duration"};

} // namespace

int CustomFields::define(Owner owner, Kind kind, const QString &alias)
{
    // Resources get no date or duration fields here, so such a column falls back to the text list
    // and takes the next free Text field.
    if (owner == Owner::Resource && (kind == Kind::Date || kind == Kind::Duration))
        kind = Kind::Text;
    const char *prefix = KindPrefixes[int(kind)];
    const std::span<const int> ids
        = CustomFieldIds::of(owner == Owner::Task ? CustomFieldIds::Owner::Task : CustomFieldIds::Owner::Resource, prefix);
    // used counts the fields already handed out for this owner and kind: a task's third Number
    // field gets ids[2] and, after the increment, the name Number3.
    int &used = m_used[int(owner)][int(kind)];
    if (used >= int(ids.size()))
        return 0;
    const int fieldId = ids[used++];
    m_definitions << Definition{fieldId, QString::fromLatin1(prefix) + QString::number(used), alias};
    return fieldId;
}

void CustomFields::addValue(FieldValues &fields, int fieldId, const QString &value)
{
    // A field that got no ID (0, every field of its kind taken) or an empty value adds nothing.
    if (fieldId == 0 || value.isEmpty())
        return;
    FieldValues group;
    group.append("FieldID", QString::number(fieldId));
    group.append("Value", value);
    fields.appendGroup("ExtendedAttribute", group);
}

QString CustomFields::numberText(double number)
{
    // Fifteen significant digits in the shortest form, so 2.5 gives "2.5", not "2.50000000000000".
    return QString::number(number, 'g', 15);
}

QString CustomFields::numberText(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Text that is not a number, or that spells inf or nan, gives an empty value, which addValue
    // then drops.
    return ok && std::isfinite(number) ? numberText(number) : QString();
}

QString CustomFields::flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString CustomFields::dateText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? QString::fromLatin1(MspdiFormat::formatDateTime(dateTime)) : QString();
}

QString CustomFields::durationText(double minutes)
{
    return QString::fromLatin1(MspdiFormat::formatDuration(minutes));
}

void CustomFields::addTo(Project &project) const
{
    // With no definitions, no ExtendedAttributes group is added at all.
    if (m_definitions.isEmpty())
        return;
    FieldValues definitions;
    for (const Definition &definition : m_definitions) {
        FieldValues one;
        one.append("FieldID", QString::number(definition.fieldId));
        one.append("FieldName", definition.fieldName);
        one.append("Alias", definition.alias);
        definitions.appendGroup("ExtendedAttribute", one);
    }
    project.fields().appendGroup("ExtendedAttributes", definitions);
}

} // namespace planhost
