#pragma once

#include "chartlinks.h"
#include "chartrows.h"
#include "chartstyle.h"
#include "timescale.h"
#include "workingtimecalendar.h"

#include <QRectF>
#include <functional>

class QFontMetricsF;
class QPainter;

namespace planhost {

// Why a task's dates contradict its links or constraints, empty when they
// do not; the chart marks the tasks it names.
using ConflictReason = std::function<QString(int taskRow)>;

// Draws the chart: the two-tier timescale header and the body (non-working
// time, grid, today line, bars, summaries, milestones, links, resource
// names, marks) for a range of rows and dates, onto any QPainter. Chart
// coordinates: x from the scale, y = shown row * row height. Only the rows
// and links inside the area painted are touched.
class GanttPainter
{
public:
    GanttPainter(const ChartRows &rows, const ChartLinks &links, const TimeScale &scale, const ChartStyle &style);

    void setCalendar(const WorkingTimeCalendar *calendar) { m_calendar = calendar; }
    void setConflictReason(ConflictReason reason) { m_conflictReason = std::move(reason); }
    // Today's moment for the today line; ChartRows::NoTime for none.
    void setToday(qint64 seconds) { m_today = seconds; }
    void setSelected(std::function<bool(int shownRow)> selected) { m_selected = std::move(selected); }

    void paintBody(QPainter &painter, const QRectF &area) const;
    // The header for x in [left, right), from y = 0 down to the style's header height.
    void paintHeader(QPainter &painter, double left, double right) const;

    // Where a shown row's bar is (the diamond's box for a milestone), empty when none is drawn.
    QRectF barRect(int shownRow) const;
    bool drawnAsMilestone(int taskRow) const;
    // The shown row at chart y, or -1.
    int rowAt(double y) const;

    // What a task row draws right of its bar: from the moment its bar ends
    // (a milestone's date, else its span's finish), reach pixels further at
    // most, for its end cap, its date and its resource names.
    struct Trail
    {
        qint64 from = ChartRows::NoTime;
        double reach = 0;
    };
    Trail trailOf(int taskRow, const QFontMetricsF &metrics) const;

private:
    // Where the words beside a bar begin, right of the bar's end, and the
    // milestone's date among them; the resources' names follow (namesBeside).
    struct Beside
    {
        double gap = 0;
        QString date;
    };
    Beside besideOf(int taskRow) const;
    QString namesBeside(int taskRow) const;

    void paintRow(QPainter &painter, int shownRow, const QRectF &area) const;
    void paintLink(QPainter &painter, const ChartLink &link) const;

    const ChartRows &m_rows;
    const ChartLinks &m_links;
    const TimeScale &m_scale;
    const ChartStyle &m_style;
    const WorkingTimeCalendar *m_calendar = nullptr;
    ConflictReason m_conflictReason;
    qint64 m_today = ChartRows::NoTime;
    std::function<bool(int)> m_selected;
};

} // namespace planhost
