#pragma once

#include "fieldvalues.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace planhost {

class Project;

// The task and resource fields of another program's plan that Project XML
// holds as custom fields: each becomes the next free field of its kind
// (Text1, Text2, ..., Number1, ...) under the program's own name for it as
// alias, and its values take Project XML's text forms. One per read.
class CustomFields
{
public:
    enum class Kind { Text, Number, Flag, Date, Duration };
    enum class Owner { Task, Resource };

    // The field ID for a field of the plan; 0 when every field of its kind
    // is taken (its values are then left out). A resource's date or duration
    // is kept as text.
    int define(Owner owner, Kind kind, const QString &alias);

    // A task's value of a field, as a group "ExtendedAttribute" of its fields.
    static void addValue(FieldValues &fields, int fieldId, const QString &value);
    static QString numberText(double number);
    // The number a text spells, in that form; empty when it spells none.
    static QString numberText(const QString &text);
    static QString flagText(bool flag);
    static QString dateText(const QDateTime &dateTime);
    static QString durationText(double minutes);

    // Adds the definitions to the project's fields ("ExtendedAttributes").
    void addTo(Project &project) const;

private:
    struct Definition
    {
        int fieldId;
        QString fieldName;
        QString alias;
    };
    QList<Definition> m_definitions;
    int m_used[2][5] = {};
};

} // namespace planhost
