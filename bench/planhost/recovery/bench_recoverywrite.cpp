// One recovery write of a large plan (TASKS, 100,000 by default), as a visible
// planhost makes it in the middle of a join: the main thread takes the
// snapshot and goes on adding tasks while the copy is written off it.
//
// Measured in one run:
// - the longest time the main thread is held while the write is under way
//   (the largest gap between turns of its event loop, each turn adding one
//   task as a join's calls do; the turn after the snapshot pays for copying
//   what the snapshot shares), next to the floor: copying the model's tasks
//   outright, which a snapshot taken by plain copy would cost. Goal: at most
//   16 ms, a frame;
// - the same loop without any recovery write, to show the loop's own turns;
// - the whole write, from the change that starts it to the copy on disk,
//   next to a plain save of the same project.
#include "benchplan.h"
#include "mspdiwriter.h"
#include "plansession.h"
#include "recoverykeeper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace planhost;

namespace {

constexpr int Rounds = 5;

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Copying the model's tasks outright: the floor.
double deepCopyMs(const Project &project)
{
    QElapsedTimer timer;
    timer.start();
    Project copy = project;
    copy.taskAt(0).percentComplete = 1; // copies the shared task list
    return msSince(timer);
}

// What one snapshot costs the main thread: the copy itself, and the next
// change to the project while the snapshot is still held (it copies what
// the two share).
QPair<double, double> snapshotAndNextChangeMs(Project &project, bool valueCopy)
{
    QElapsedTimer timer;
    timer.start();
    const Project snapshot = valueCopy ? project.valueCopy() : project;
    const double copy = msSince(timer);
    timer.restart();
    project.addTask(QStringLiteral("Added after the snapshot"));
    const double change = msSince(timer);
    return {copy, change};
}

struct LoopRun
{
    double longestTurnMs = 0;
    int turns = 0;
    double writeMs = 0; // from the change that starts it to the copy on disk
};

// Turns the event loop, adding a task each turn, until the keeper has
// written a copy (with a keeper) or for the given turns (without).
LoopRun runLoop(PlanSession &session, int id, RecoveryKeeper *keeper, int turnsWithout)
{
    LoopRun run;
    QElapsedTimer sinceTurn;
    QElapsedTimer sinceStart;
    QTimer turn;
    // About a thousand tasks a second, as a join adds them.
    turn.setInterval(1);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        run.longestTurnMs = std::max(run.longestTurnMs, msSince(sinceTurn));
        ++run.turns;
        session.find(id)->project.addTask(QStringLiteral("Added while writing"));
        session.markModified(id);
        if (!keeper && run.turns >= turnsWithout)
            QCoreApplication::exit(0);
        sinceTurn.restart();
    });
    if (keeper)
        QObject::connect(keeper, &RecoveryKeeper::copyWritten, &turn, [&] {
            run.writeMs = msSince(sinceStart);
            QCoreApplication::exit(0);
        });
    sinceStart.start();
    sinceTurn.start();
    session.markModified(id);
    turn.start();
    QCoreApplication::exec();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir folder;
    std::printf("building %d tasks...\n", count);
    Project built = bench::joinedPlan(count);

    double floor = deepCopyMs(built);
    double plainSave = 0;
    for (int round = 0; round < Rounds; ++round) {
        floor = std::min(floor, deepCopyMs(built));
        QElapsedTimer timer;
        timer.start();
        MspdiWriter::save(built, folder.filePath(QStringLiteral("plain.xml")));
        plainSave = round == 0 ? msSince(timer) : std::min(plainSave, msSince(timer));
    }

    // The keeper's snapshot (a value copy), and a plain copy of the project
    // that would share its indexes as well.
    QPair<double, double> snapshot = snapshotAndNextChangeMs(built, true);
    QPair<double, double> plainCopy = snapshotAndNextChangeMs(built, false);
    for (int round = 1; round < Rounds; ++round) {
        const QPair<double, double> again = snapshotAndNextChangeMs(built, true);
        snapshot = {std::min(snapshot.first, again.first), std::min(snapshot.second, again.second)};
        const QPair<double, double> plain = snapshotAndNextChangeMs(built, false);
        plainCopy = {std::min(plainCopy.first, plain.first), std::min(plainCopy.second, plain.second)};
    }

    bench::NoPlanFiles files;
    PlanSession session(files);
    const int id = session.addProject().id;
    session.find(id)->project = std::move(built);

    LoopRun without = runLoop(session, id, nullptr, 2000);
    LoopRun with;
    for (int round = 0; round < Rounds; ++round) {
        RecoveryKeeper keeper(session, RecoveryFolder(folder.filePath(QStringLiteral("state/planhost/recovery"))));
        keeper.setDelays(0, 0);
        const LoopRun run = runLoop(session, id, &keeper, 0);
        if (round == 0 || run.longestTurnMs < with.longestTurnMs)
            with.longestTurnMs = run.longestTurnMs, with.turns = run.turns;
        with.writeMs = round == 0 ? run.writeMs : std::min(with.writeMs, run.writeMs);
        session.find(id)->modified = false; // the copy goes with the keeper's end
    }

    std::printf("%-58s %10s\n", "", "ms");
    std::printf("%-58s %10.2f\n", "floor: copying the model's tasks outright", floor);
    std::printf("%-58s %10.2f\n", "snapshot: taking the value copy", snapshot.first);
    std::printf("%-58s %10.2f\n", "snapshot: the next change while it is held", snapshot.second);
    std::printf("%-58s %10.2f\n", "(a plain copy sharing the indexes: the next change)", plainCopy.second);
    std::printf("%-58s %10.2f\n", "main thread held, longest, during one recovery write", with.longestTurnMs);
    std::printf("%-58s %10.2f\n", "main thread held, longest, same loop without recovery", without.longestTurnMs);
    std::printf("(%d tasks added while the copy was written; best of %d writes)\n", with.turns, Rounds);
    std::printf("goal: held at most 16 ms: %s\n", with.longestTurnMs <= 16 ? "met" : "NOT met");
    std::printf("%-58s %10.1f\n", "one recovery write, change to copy on disk", with.writeMs);
    std::printf("%-58s %10.1f\n", "plain save of the same project", plainSave);
    return 0;
}
