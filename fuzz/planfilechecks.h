#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

// What every plan reader promises about any input, whatever its bytes: it
// returns a project or throws PlanFileError naming the file and the reason;
// a project it returns saves as Project XML that reads back with the same
// rows; and each task's predecessor text reads back with its links. The
// fuzz targets and the regression tests of what they found share these.
namespace vantor::fuzz {

enum class PlanFormat {
    Mspdi,
    Mpx,
    Mpp,
    GanttProject,
    Planner,
    ProjectLibre,
    Xer,
    CalligraPlan,
};
constexpr int PlanFormatCount = 8;

// The plan in the bytes as that format's reader reads them; PlanFileError
// when it refuses them.
planhost::Project readPlan(PlanFormat format, const QByteArray &bytes, const QString &name);

// The promise that input breaks, or "" when it keeps them all. Anything
// other than a read error escaping the reader is thrown on.
QString checkPlanBytes(PlanFormat format, const QByteArray &bytes);

} // namespace vantor::fuzz
