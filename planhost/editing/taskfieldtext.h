#pragma once

#include "project.h"

#include <QString>

namespace planhost {

// The task fields a user edits by typing, as text: what an editor starts
// with, and what typed text does to a task. Parsing goes through the
// model's own text forms (durations, predecessors, resource names).
class TaskFieldText
{
public:
    enum class Field {
        Name,
        Duration,
        Start,
        Finish,
        Predecessors,
        ResourceNames,
        PercentComplete,
        ConstraintType,
        ConstraintDate,
    };

    // "Task Name", "Duration", ... as the table's header says.
    static QString title(Field field);
    // The text an editor of the field starts with.
    static QString editText(const Project &project, int row, Field field);
    // Sets a field of the task in row from typed text. Throws vantor::Failure
    // with a message naming what is wrong, leaving the project unchanged.
    static void set(Project &project, int row, Field field, const QString &text);

    // Dates as typed: "2024-03-04", "Mon 2024-03-04", with "HH:mm" after it
    // if wanted; without a time, the time of fallback is kept.
    static QDateTime parseDate(const QString &text, const QDateTime &fallback);
    static QString dateText(const QDateTime &moment);
    // A constraint type by its name ("Must Start On"), its initials ("MSO")
    // or its code (0 to 7).
    static ConstraintType parseConstraintType(const QString &text);
};

} // namespace planhost
