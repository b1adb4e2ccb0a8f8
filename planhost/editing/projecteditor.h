#pragma once

#include "edittarget.h"
#include "fieldcatalogue.h"
#include "taskfieldtext.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <optional>

namespace planhost {

// The edits a user makes to one project, each one step on an undo stack
// with a name ("Undo Indent"). Every edit checks what it is given first: a
// refused edit throws vantor::Failure with a message naming what is wrong
// and leaves the project as it was. Rows are the project's rows.
//
// When the project calculates automatically, the calculation that follows
// an edit is part of its step: undo puts back every task it moved.
//
// Automation and the user never write at once: from the moment an
// automation client is about to change the project until the clients are
// done, the editor is locked (every edit, undo and redo is refused), and
// what the clients changed becomes one step, "Automation Changes" (a join
// is undone as a whole).
class ProjectEditor : public QObject
{
    Q_OBJECT
public:
    explicit ProjectEditor(EditTarget &target, QObject *parent = nullptr);
    ~ProjectEditor() override;

    QUndoStack &undoStack() { return m_stack; }
    EditTarget &target() { return m_target; }

    void setField(int row, TaskFieldText::Field field, const QString &text);
    // Sets catalogue fields of the task in row from typed text, in order, as
    // one step named text ("Edit Notes" for one field when text is empty).
    // The first refused value refuses them all.
    void setTaskFields(int row, const QList<std::pair<const CatalogueField *, QString>> &values,
                       const QString &text = {});
    // Sets a field of the resource at index (in the project's resources).
    void setResourceField(int index, const CatalogueField &field, const QString &text);
    // A new task above row (taskCount() for the end); returns its row.
    int insertTask(int row);
    // Removes the rows and everything under them; returns how many went.
    int deleteTasks(const QList<int> &rows);
    void indent(const QList<int> &rows);
    void outdent(const QList<int> &rows);
    // Moves the rows, with the tasks under them, past the task block above
    // or below at the same level.
    void moveUp(const QList<int> &rows);
    void moveDown(const QList<int> &rows);
    // Links each task to the next finish-to-start, in the order given.
    void link(const QList<int> &rowsInOrder);
    // Removes the links among the rows; for one row, all of its links.
    void unlink(const QList<int> &rows);
    // Clipboard data of the rows and the rows under them.
    QByteArray copy(const QList<int> &rows) const;
    // Copies, then removes, as one step; returns the data.
    QByteArray cut(const QList<int> &rows);
    // Inserts copied rows above row; returns how many.
    int paste(int row, const QByteArray &data);

    // Calculates the schedule now, as a step of its own ("Calculate
    // Project"); returns the constraints links could not meet. Throws,
    // changing nothing, when the plan cannot be calculated.
    QList<ScheduleConflict> calculate();

    void undo();
    void redo();

    // Automation is about to change the project: the project as it is now
    // is kept and the editor locks.
    void clientChangeStarting();
    // The automation clients are done: their changes become one step.
    void clientChangesEnded();
    bool isLocked() const { return m_locked; }
    static QString clientChangesText() { return tr("Automation Changes"); }

signals:
    void lockedChanged(bool locked);

private:
    Project &project() { return m_target.project(); }
    void checkUnlocked() const;
    // Pushes an edit already made, with what the calculation that follows
    // it (when the project calculates automatically) changed, as one step.
    void push(QUndoCommand *command);
    // Runs change on the project; if it throws, the tasks are put back as
    // they were before it ran, and the failure goes on.
    void changeTasks(const QString &text, const QList<int> &rows, const std::function<void()> &change);
    void changeLevels(const QString &text, const QList<int> &rows, int step);
    void move(const QList<int> &rows, bool up);

    EditTarget &m_target;
    QUndoStack m_stack;
    bool m_locked = false;
    // The project as it was before the clients began changing it.
    std::optional<Project> m_beforeClients;
};

} // namespace planhost
