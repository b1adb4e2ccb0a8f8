#pragma once

#include "project.h"
#include "taskfieldtext.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace planhost {

// What a field's value is, which decides how it is shown and typed.
enum class FieldKind {
    Text,
    Number,
    Integer,
    Duration, // shown in the project's unit (or the value's own)
    Work,     // a duration shown in hours
    Date,
    Flag,     // Yes / No
    Cost,     // with the project's currency symbol
    Percent,
    Units,    // a fraction shown as a percentage (1 = 100%)
    Rate,     // a cost per hour
    Choice,   // one of a few named codes
};

// Where a field's value lives: a typed member, an element of the task's or
// resource's kept values, one value of a baseline, or a custom field.
struct CatalogueField
{
    QString name; // as users know it: "Notes", "Baseline1 Cost", "Text1"
    FieldKind kind = FieldKind::Text;
    bool editable = false;
    // The value comes from the file and planhost does not work it out again
    // when other fields change (actual work, baselines): shown as the file
    // had it. A field neither editable nor kept is worked out by planhost
    // (work, cost: see DerivedValues).
    bool keptFromFile = false;
    std::optional<TaskFieldText::Field> typed; // a task's typed member
    QByteArray element;                        // the element name in FieldValues
    int baseline = -1;                         // 0 to 10: the element inside that baseline
    int customFieldId = 0;                     // the custom field's FieldID
    QList<QString> choices;                    // the names of codes 0, 1, 2... of a Choice

    bool isCustom() const { return customFieldId != 0; }
};

// Every task and resource field a user can show or edit, by the names users
// know, with how each reads as text and how typed text sets it. The one home
// of the field rules beyond the task table's own columns, which it reaches
// through TaskFieldText. Values that are not typed members are kept in their
// Project XML form (durations "PT16H0M0S", costs in hundredths, flags 0/1).
class FieldCatalogue
{
public:
    static const QList<CatalogueField> &taskFields();
    static const QList<CatalogueField> &resourceFields();
    // By the name users know ("Text1", not an alias); nullptr when none.
    static const CatalogueField *taskField(const QString &name);
    static const CatalogueField *resourceField(const QString &name);

    // The name a field is shown by: a custom field's alias when the project
    // gives one (Text1 defined with the alias "Owner" reads "Owner"). Task
    // and resource custom fields share the project's definitions, told
    // apart by their FieldIDs.
    static QString title(const Project &project, const CatalogueField &field);

    // A task's value as the table shows it; empty for a blank row.
    static QString taskText(const Project &project, int row, const CatalogueField &field);
    // Sets it from typed text. Throws vantor::Failure naming what is wrong,
    // leaving the project unchanged. Empty text clears a kept value.
    static void setTaskText(Project &project, int row, const CatalogueField &field, const QString &text);

    static QString resourceText(const Project &project, int index, const CatalogueField &field);
    // Sets a field of a resource of the project (a copy the caller puts
    // back) from typed text; throws as setTaskText.
    static void setResourceText(const Project &project, Resource &resource, const CatalogueField &field,
                                const QString &text);

    // Values of a kind as shown, and back to their stored form.
    static QString displayText(const Project &project, const CatalogueField &field, const QString &stored,
                               const QString &durationFormat = {});
    static QString storedText(const Project &project, const CatalogueField &field, const QString &typed,
                              const QString &previous = {});
};

} // namespace planhost
