// Editing at scale: on a plan of TASKS (100,000) linked tasks open in a plan
// window, each kind of edit a user makes is made through the window's
// editor, undone and redone, at rows in the middle of the plan; next to it,
// the same change made through the plan model directly on a copy of the
// plan (the floor). Twice: with automatic calculation off, then on (the
// plan calculated first, so an edit moves the few tasks it drives; the
// floor is then the change and one calculation of the copy). Goal: an
// edit, its undo and its redo each within a frame (16 ms). Prints the
// best, the median and the slowest of ROUNDS (15) per figure (on a loaded
// machine the slowest says more about the machine), what finding the
// conflict marks again after an edit costs (once per edit, before the next
// paint), and what the table's catch-up after automation's changes costs
// (it runs once, up to 100 ms after a burst of them; the window's own
// edits need none).
//
//   bench_editing [TASKS [ROUNDS]]
#include "benchplan.h"
#include "durationtext.h"
#include "failure.h"
#include "planwindow.h"
#include "projecteditor.h"
#include "scheduler.h"
#include "silentwindowdialogs.h"
#include "tasktableediting.h"
#include "tasktablemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace planhost;
using Field = TaskFieldText::Field;

namespace {

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

struct Figures
{
    QList<double> edit, undo, redo, floor;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double best(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::min_element(values.begin(), values.end());
}

double slowest(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// One kind of edit: through the editor at a row, and the same change on
// the floor's plan through the model, then taken back there untimed.
struct Kind
{
    const char *name;
    std::function<void(ProjectEditor &, int row)> edit;
    std::function<void(Project &, int row)> direct;
    std::function<void(Project &, int row)> takeBack;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tasks = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    // Three plans of their own, so no change copies another's rows or indexes.
    Project plan = bench::joinedPlan(tasks);
    Project floor = bench::joinedPlan(tasks);
    bench::NoPlanFiles files;
    PlanSession session(files);
    OpenProject &open = session.addProject();
    open.project = bench::joinedPlan(tasks);
    SilentWindowDialogs dialogs;
    PlanWindow window(session, open.id, dialogs);
    window.show();
    QCoreApplication::processEvents();
    ProjectEditor &editor = window.editing()->editor();

    Task saved;
    const Kind kinds[] = {
        {"rename", [](ProjectEditor &e, int row) { e.setField(row, Field::Name, QStringLiteral("Renamed task")); },
         [](Project &p, int row) { p.taskAt(row).name = QStringLiteral("Renamed task"); }, nullptr},
        {"duration", [](ProjectEditor &e, int row) { e.setField(row, Field::Duration, QStringLiteral("3 days?")); },
         [](Project &p, int row) {
             p.taskAt(row).duration = DurationText::parse(QStringLiteral("3 days?"), p.workTime(), p.defaultDurationUnit());
         },
         nullptr},
        {"predecessors",
         [](ProjectEditor &e, int row) { e.setField(row, Field::Predecessors, QStringLiteral("%1FS+2d").arg(row - 1)); },
         [](Project &p, int row) { p.setPredecessorsText(row, QStringLiteral("%1FS+2d").arg(row - 1)); },
         [](Project &p, int row) { p.setPredecessorsText(row, QStringLiteral("%1FS+1d").arg(row)); }},
        {"resource names",
         [](ProjectEditor &e, int row) { e.setField(row, Field::ResourceNames, QStringLiteral("Resource 7[50%],Resource 8")); },
         [](Project &p, int row) { p.setResourceNamesText(row, QStringLiteral("Resource 7[50%],Resource 8")); },
         nullptr},
        {"indent", [](ProjectEditor &e, int row) { e.indent({row}); },
         [](Project &p, int row) { p.setOutlineLevel(row, 3); }, [](Project &p, int row) { p.setOutlineLevel(row, 2); }},
        {"move down", [](ProjectEditor &e, int row) { e.moveDown({row}); },
         [](Project &p, int row) { p.moveTasks(row, 1, row + 1); }, [](Project &p, int row) { p.moveTasks(row + 1, 1, row); }},
        {"link two tasks", [](ProjectEditor &e, int row) { e.link({row - 3, row}); },
         [](Project &p, int row) { p.setPredecessorsText(row, QStringLiteral("%1FS+1d,%2").arg(row).arg(row - 2)); },
         [](Project &p, int row) { p.setPredecessorsText(row, QStringLiteral("%1FS+1d").arg(row)); }},
        {"insert task", [](ProjectEditor &e, int row) { e.insertTask(row); },
         [](Project &p, int row) {
             Task task;
             task.uid = p.nextTaskUid();
             task.outlineLevel = 2;
             p.insertTask(row, task);
         },
         [](Project &p, int row) { p.removeTasks({row}); }},
        {"delete task", [](ProjectEditor &e, int row) { e.deleteTasks({row}); },
         [&saved](Project &p, int row) {
             saved = p.task(row);
             p.removeTask(row);
         },
         [&saved](Project &p, int row) { p.insertTask(row, saved); }},
    };

    std::printf("editing a plan of %d tasks in a window (offscreen), %d rounds at rows in its middle\n", tasks, rounds);
    std::printf("figures in ms, best / median / slowest of the rounds\n");
    bool withinGoal = true;
    const auto measure = [&](bool automatic) {
        std::printf("\nautomatic calculation %s\n", automatic ? "on" : "off");
        std::printf("%-15s %24s %24s %24s %24s\n", "edit", "edit", "undo", "redo",
                    automatic ? "model + calculation" : "model directly");
        for (const Kind &kind : kinds) {
            Figures figures;
            for (int round = 0; round < rounds; ++round) {
                // A level-2 task in the middle of a phase, a different one each round.
                const int row = tasks / 2 + round * 10 + 5;
                figures.edit << milliseconds([&] { kind.edit(editor, row); });
                figures.undo << milliseconds([&] { editor.undo(); });
                figures.redo << milliseconds([&] { editor.redo(); });
                editor.undo();
                figures.floor << milliseconds([&] {
                    kind.direct(floor, row);
                    // As the window does: a plan that cannot be calculated
                    // (a task indented under its predecessor) keeps its dates.
                    if (automatic) {
                        try {
                            Scheduler::calculate(floor);
                        } catch (const vantor::Failure &) {
                        }
                    }
                });
                if (kind.takeBack)
                    kind.takeBack(floor, row);
            }
            const auto print = [](const QList<double> &values) {
                std::printf(" %6.3f / %6.3f / %6.3f", best(values), median(values), slowest(values));
            };
            std::printf("%-15s", kind.name);
            for (const QList<double> *values : {&figures.edit, &figures.undo, &figures.redo, &figures.floor})
                print(*values);
            std::printf("\n");
            withinGoal = withinGoal && slowest(figures.edit) <= 16 && slowest(figures.undo) <= 16 && slowest(figures.redo) <= 16;
        }
    };
    for (Project *manual : {&open.project, &plan, &floor})
        manual->setCalculatesAutomatically(false);
    measure(false);
    bool unchanged = open.project == plan;
    // Calculated before, so that each edit moves what it drives and no more;
    // the first task of each phase is linked to its own summary, a loop to
    // the calculation, so it loses that link first.
    for (Project *calculated : {&open.project, &plan, &floor}) {
        for (int row = 1; row < tasks; row += 10)
            calculated->setPredecessorsText(row, QString());
        calculated->setCalculatesAutomatically(true);
        Scheduler::calculate(*calculated);
    }
    window.model()->refresh();
    QCoreApplication::processEvents();
    measure(true);
    unchanged = unchanged && open.project == plan;
    const double conflicts = milliseconds([&] { session.conflicts(open.id); });
    std::printf("conflict marks found again after an edit: %.3f ms\n", conflicts);
    // The table's catch-up after automation's changes (column widths from the first rows included).
    const double catchUp = milliseconds([&] { window.model()->refresh(); });
    std::printf("table catch-up after automation's changes: %.3f ms\n", catchUp);
    std::printf("every edit undone: plan %s\n", unchanged ? "as generated" : "CHANGED");
    std::printf("goal: edit, undo and redo each at most 16 ms, every round: %s\n", withinGoal ? "met" : "NOT MET");
    return unchanged ? 0 : 1;
}
