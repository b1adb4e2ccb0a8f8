/*
 * Assigns fuzzed UTF-8 text, as a client would, to a fixed ten-task chain and checks that what the
 * project gives back round-trips. Each check first runs the bare parser under another separator,
 * where the only promise is to return or throw Failure. It then assigns the text to the target row
 * of a fresh chain; a refusal there ends the check as kept. Taken text is read back, assigned to
 * the same row of a second fresh chain, and must give the same text and the same links or names
 * again. Predecessor texts are checked in both duration styles and also through a Project XML save
 * and read.
 */
#include "plantextchecks.h"

#include "failure.h"
#include "mspdireader.h"
#include "mspdiwriter.h"
#include "predecessortext.h"
#include "project.h"
#include "resourcenamestext.h"

#include <cmath>

namespace vantor::fuzz {

using planhost::Project;

namespace {

// The row that takes the fuzzed text: task 5 of ten, each of tasks 2 to 9
// linked to the one before, so that texts can close a circle.
constexpr int TargetRow = 4;

// A fresh chain is built for each use, so what is assigned to one project never leaks into the
// project it is compared with.
Project chainOfTasks()
{
    Project project;
    for (int number = 1; number <= 10; ++number)
        project.addTask(QStringLiteral("Task %1").arg(number));
    for (int row = 1; row < 9; ++row)
        project.setPredecessorsText(row, QString::number(row));
    return project;
}

// The names of the resources assigned to the target row, in order.
QStringList assignedNames(const Project &project)
{
    QStringList names;
    // Resolves each assignment's resource UID by lookup, keeping the order of the assignment list,
    // so a reordering also counts as a difference.
    for (const planhost::Assignment &assignment : project.task(TargetRow).assignments)
        names << project.resourceByUid(assignment.resourceUid)->name;
    return names;
}

} // namespace

QString checkPredecessorText(const QByteArray &bytes)
{
    // Invalid UTF-8 sequences become replacement characters, so every byte sequence yields some
    // text for the parsers.
    const QString text = QString::fromUtf8(bytes);
    // Other locales' separators and type words only have to be taken or refused.
    try {
        // The result is discarded and a Failure is swallowed. Only another exception type
        // escaping, or a crash, is noticed here.
        planhost::PredecessorText::parse(text, planhost::WorkTime(), planhost::DurationUnit::Days, u';',
                                         {QStringLiteral("EE"), QStringLiteral("EA"), QStringLiteral("AE"), QStringLiteral("AA")});
    } catch (const vantor::Failure &) {
    }

    Project project = chainOfTasks();
    try {
        project.setPredecessorsText(TargetRow, text);
    } catch (const vantor::Failure &) {
        // A refusal keeps the promise; only text the project took has to round-trip.
        return {};
    }
    // Each output style must be taken again. In a fresh chain the given text must give the same
    // number of links and print back identically, a fixed point after one round.
    for (const auto style : {planhost::DurationText::Style::Long, planhost::DurationText::Style::Abbreviated}) {
        const QString given = project.predecessorsText(TargetRow, style);
        Project other = chainOfTasks();
        try {
            other.setPredecessorsText(TargetRow, given);
        } catch (const vantor::Failure &failure) {
            return QStringLiteral("\"%1\" was taken, but the text given back, \"%2\", is refused: %3")
                .arg(text, given, failure.description());
        }
        // Only the number of links is compared here; links that differ in target but match in
        // number are left to the text comparison below.
        if (other.task(TargetRow).predecessors.size() != project.task(TargetRow).predecessors.size())
            return QStringLiteral("\"%1\" gives back \"%2\", which names other tasks").arg(text, given);
        const QString again = other.predecessorsText(TargetRow, style);
        if (again != given)
            return QStringLiteral("\"%1\" gives back \"%2\", which gives back \"%3\"").arg(text, given, again);
    }
    // Saved and opened again, the links are the same, their lags to the
    // tenth of a minute the file holds.
    try {
        const Project saved = planhost::MspdiReader::read(planhost::MspdiWriter::toXml(project), QStringLiteral("saved plan"));
        const QList<planhost::TaskLink> &before = project.task(TargetRow).predecessors;
        const QList<planhost::TaskLink> &after = saved.task(TargetRow).predecessors;
        // Links are compared pairwise by position, so their order must survive the save as well.
        bool same = before.size() == after.size();
        for (qsizetype i = 0; same && i < before.size(); ++i)
            same = before[i].predecessorUid == after[i].predecessorUid && before[i].type == after[i].type
                   && before[i].lagUnit == after[i].lagUnit && std::abs(before[i].lag - after[i].lag) <= 0.05 + 1e-6;
        if (!same)
            return QStringLiteral("\"%1\" is saved as \"%2\"").arg(text, saved.predecessorsText(TargetRow));
    } catch (const vantor::Failure &failure) {
        return QStringLiteral("\"%1\" was taken, but the plan saved with it cannot be opened: %2").arg(text, failure.description());
    }
    return {};
}

// Has the same shape as checkPredecessorText, but with one output style and no save. It also
// compares the assigned names in order, which catches a text that prints the same yet resolves to
// other resources.
QString checkResourceNamesText(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    try {
        // Parsed with ';' as the separator; the result is discarded and a Failure is swallowed.
        planhost::ResourceNamesText::parse(text, u';');
    } catch (const vantor::Failure &) {
    }

    Project project = chainOfTasks();
    try {
        project.setResourceNamesText(TargetRow, text);
    } catch (const vantor::Failure &) {
        return {};
    }
    const QString given = project.resourceNamesText(TargetRow);
    Project other = chainOfTasks();
    try {
        other.setResourceNamesText(TargetRow, given);
    } catch (const vantor::Failure &failure) {
        return QStringLiteral("\"%1\" was taken, but the text given back, \"%2\", is refused: %3")
            .arg(text, given, failure.description());
    }
    const QString again = other.resourceNamesText(TargetRow);
    if (again != given)
        return QStringLiteral("\"%1\" gives back \"%2\", which gives back \"%3\"").arg(text, given, again);
    // Names are taken from the first project once and compared with the second project's names, in
    // assignment order.
    const QStringList names = assignedNames(project);
    if (assignedNames(other) != names)
        return QStringLiteral("\"%1\" assigns %2, the text given back, \"%3\", assigns %4")
            .arg(text, names.join(u'|'), given, assignedNames(other).join(u'|'));
    return {};
}

} // namespace vantor::fuzz
