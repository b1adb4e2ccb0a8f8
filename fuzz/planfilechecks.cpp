/*
 * Reads fuzzed bytes with the reader a PlanFormat picks, then checks the promises in turn and
 * returns the first one broken. A refusal must be a PlanFileError that names the input and a
 * reason. An accepted project must have consistent indexes. Written as Project XML and read back,
 * each row must keep its blank flag, its UID and its count of resolvable links. Each non-blank
 * task's predecessor text must then parse back into that many links. readPlan is the one dispatch
 * point, and the schedule checks reuse it too; linkCount is the measure both link comparisons use.
 */
#include "planfilechecks.h"

#include "calligraplanreader.h"
#include "ganttprojectreader.h"
#include "mppreader.h"
#include "mpxreader.h"
#include "mspdireader.h"
#include "mspdiwriter.h"
#include "planfileerror.h"
#include "plannerreader.h"
#include "predecessortext.h"
#include "projectlibrereader.h"
#include "xerreader.h"

namespace vantor::fuzz {

using planhost::PlanFileError;
using planhost::Project;

namespace {

// Errors from the fuzzed input must carry InputName, while SavedName labels the re-read of the
// saved copy, so the two reads' errors are told apart.
const QString InputName = QStringLiteral("fuzzed plan");
const QString SavedName = QStringLiteral("saved plan");

} // namespace

Project readPlan(PlanFormat format, const QByteArray &bytes, const QString &name)
{
    // Each enumerator maps to exactly one reader. The empty project after the switch is returned
    // only for a value outside the listed enumerators.
    switch (format) {
    case PlanFormat::Mspdi:
        return planhost::MspdiReader::read(bytes, name);
    case PlanFormat::Mpx:
        return planhost::MpxReader::read(bytes, name);
    case PlanFormat::Mpp:
        return planhost::mpp::readMpp(bytes, name);
    case PlanFormat::GanttProject:
        return planhost::GanttProjectReader::read(bytes, name);
    case PlanFormat::Planner:
        return planhost::PlannerReader::read(bytes, name);
    case PlanFormat::ProjectLibre:
        return planhost::ProjectLibreReader::read(bytes, name);
    case PlanFormat::Xer:
        return planhost::XerReader::read(bytes, name);
    case PlanFormat::CalligraPlan:
        return planhost::CalligraPlanReader::read(bytes, name);
    }
    return {};
}

namespace {

// Counts only links whose predecessor UID resolves to a row of this project, so dropping a
// dangling link on saving is not counted as a lost link. Example: links to UIDs 3 and 99, where
// only 3 exists, give 1.
int linkCount(const Project &project, int row)
{
    int count = 0;
    for (const planhost::TaskLink &link : project.task(row).predecessors)
        count += project.rowOfUid(link.predecessorUid) >= 0 ? 1 : 0;
    return count;
}

} // namespace

QString checkPlanBytes(PlanFormat format, const QByteArray &bytes)
{
    Project project;
    try {
        project = readPlan(format, bytes, InputName);
    } catch (const PlanFileError &error) {
        // A refusal passes only if the error's file name is exactly InputName, its reason is not
        // empty and its full description mentions InputName. Any other refusal is itself the
        // broken promise.
        if (error.fileName() != InputName || error.reason().isEmpty() || !error.description().contains(InputName))
            return QStringLiteral("a read error that names no file or no reason: %1").arg(error.description());
        return {};
    }
    // This runs before saving, so a bad index is reported as such rather than as a difference
    // after the save.
    if (!project.indexesAreConsistent())
        return QStringLiteral("the plan's indexes disagree with the rows read");

    // Saving what was read must give a file that opens again, row for row.
    const QByteArray saved = planhost::MspdiWriter::toXml(project);
    Project again;
    try {
        again = planhost::MspdiReader::read(saved, SavedName);
    } catch (const PlanFileError &error) {
        return QStringLiteral("what was read saves as a file that cannot be opened: %1").arg(error.description());
    }
    // Rows are compared by position, so the counts must agree first; the loop below relies on both
    // projects having the same number of rows.
    if (again.taskCount() != project.taskCount())
        return QStringLiteral("%1 rows read, %2 after saving").arg(project.taskCount()).arg(again.taskCount());
    for (int row = 0; row < project.taskCount(); ++row) {
        const planhost::Task &before = project.task(row);
        const planhost::Task &after = again.task(row);
        // Blank rows must stay blank and keep their UID, but only non-blank rows have their links
        // compared.
        if (before.blank != after.blank || before.uid != after.uid)
            return QStringLiteral("row %1 changed on saving (UID %2 to %3)").arg(row + 1).arg(before.uid).arg(after.uid);
        if (!before.blank && linkCount(project, row) != linkCount(again, row))
            return QStringLiteral("row %1 lost links on saving").arg(row + 1);
    }

    // The join copies links as text: every task's text must read back.
    for (int row = 0; row < project.taskCount(); ++row) {
        if (project.task(row).blank)
            continue;
        const QString text = project.predecessorsText(row);
        try {
            // The text is parsed with the project's own work time and default duration unit. The
            // entry count must equal the resolvable links, and a Failure from the parser is itself
            // the broken promise.
            const auto entries = planhost::PredecessorText::parse(text, project.workTime(), project.defaultDurationUnit());
            if (entries.size() != linkCount(project, row))
                return QStringLiteral("row %1: \"%2\" reads back as %3 links").arg(row + 1).arg(text).arg(entries.size());
        } catch (const vantor::Failure &failure) {
            return QStringLiteral("row %1: its predecessor text does not read back: %2").arg(row + 1).arg(failure.description());
        }
    }
    return {};
}

} // namespace vantor::fuzz
