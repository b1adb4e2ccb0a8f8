#pragma once

#include "task.h"

namespace planhost {

// Fields that follow others when a task is edited, as in the desktop plan
// application. Readers never apply them: a file's values stand as it holds
// them.
class TaskRules
{
public:
    // A task whose duration becomes zero is a milestone; one whose duration
    // leaves zero is a milestone no longer. Between such changes the flag
    // stays as it was set.
    static void durationChanged(Task &task, double previousMinutes);
    // A constraint type that needs a date, set on a task without one, takes
    // the task's start (start constraints) or finish (finish constraints,
    // the start when it has none); a type without a date drops the date.
    static void constraintTypeChanged(Task &task);
};

} // namespace planhost
