/*
 * Decides, from an assignment's saved fields, whether it keeps its saved span: a work contour, a
 * delay or a leveling delay, or timephased work that pauses in working time. The cheap checks come
 * first, and the timephased entries are scanned only when the saved dates cover more working time
 * than plainSpan.
 */
#include "assignmentshape.h"

#include "xmlduration.h"

#include <algorithm>
#include <vector>

namespace planhost {

namespace {

// Absent or empty text is zero. Text the duration parser rejects is read as a plain number, and
// text that is not a number gives 0.
bool isNonZero(const FieldValues &fields, std::string_view name)
{
    const QString text = fields.value(name);
    if (text.isEmpty())
        return false;
    const auto minutes = XmlDuration::parse(text.toStdString());
    return minutes ? *minutes != 0 : text.toDouble() != 0;
}

// Whether the timephased work (remaining and actual) stops for a while in
// working time and then goes on: the split of a task.
bool pausesInWork(const FieldValues &fields, const WorkingCalendar &calendar)
{
    // Remaining work (1) and actual work (2), which files give in either order.
    struct Stretch
    {
        QDateTime start, finish;
        bool worked = false;
    };
    std::vector<Stretch> stretches;
    for (const FieldValues &entry : fields.groups("TimephasedData")) {
        const int type = entry.value("Type").toInt();
        if (type != 1 && type != 2)
            continue;
        const QString value = entry.value("Value");
        // An empty Value counts as zero; one that does not parse counts as not worked.
        const auto minutes = value.isEmpty() ? std::optional<double>(0) : XmlDuration::parse(value.toStdString());
        stretches.push_back({QDateTime::fromString(entry.value("Start"), Qt::ISODate),
                             QDateTime::fromString(entry.value("Finish"), Qt::ISODate), minutes.value_or(0) > 0});
    }
    // stable_sort keeps the file's order among stretches with the same start.
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const Stretch &a, const Stretch &b) { return a.start < b.start; });
    // A stretch without work after worked ones is a pause only if its span holds working time:
    // worked, an empty working day, then worked gives true; worked Friday, an empty weekend, then
    // worked Monday gives false.
    bool worked = false, paused = false;
    for (const Stretch &stretch : stretches) {
        if (stretch.worked) {
            if (paused)
                return true;
            worked = true;
        } else if (worked && calendar.workOfSpan(stretch.start, stretch.finish) > 0) {
            paused = true;
        }
    }
    return false;
}

} // namespace

AssignmentShape AssignmentShape::of(const FieldValues &fields, const WorkingCalendar &calendar, double plainSpan)
{
    AssignmentShape shape;
    if (fields.isEmpty())
        return shape;
    shape.contour = fields.value("WorkContour").toInt();
    shape.delayed = isNonZero(fields, "Delay") || isNonZero(fields, "LevelingDelay");
    const bool timephased = fields.contains("TimephasedData");
    // Without timephased data no split can be found, and an unshaped assignment needs no dates.
    if (!shape.shaped() && !timephased)
        return shape;
    shape.start = QDateTime::fromString(fields.value("Start"), Qt::ISODate);
    shape.finish = QDateTime::fromString(fields.value("Finish"), Qt::ISODate);
    // The half minute absorbs rounding: for a plainSpan of 480, saved dates covering 480 working
    // minutes skip the scan, while 960 run it.
    shape.split = timephased && double(calendar.workOfSpan(shape.start, shape.finish)) > plainSpan + 0.5
                  && pausesInWork(fields, calendar);
    return shape;
}

} // namespace planhost
