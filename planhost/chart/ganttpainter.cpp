/*
 * Renders the chart through a QPainter from rows, links, scale and style that it holds by
 * reference and never changes. paintHeader draws the two timescale tiers. paintBody paints in a
 * fixed order: background, non-working shading from the optional calendar, grid, today line,
 * selected rows, links, then each visible row's bar and marks. barRect is where a shown row
 * becomes a rectangle, and link routing, hit sizes and labels are all derived from it, so changing
 * bar geometry moves links and labels with it. trailOf measures, with the same gaps paintRow uses,
 * how far a row draws past its bar.
 */
#include "ganttpainter.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace planhost {

namespace {

// Coordinates far off the device are clamped before painting: a bar of a
// plan centuries long at a fine zoom would overflow the paint engine.
constexpr double FarAway = 1e7;
// On any device narrower than 1e7 pixels, a clamped end still lies off-screen, so the visible part
// of a bar is unchanged.
double clampX(double x)
{
    return std::clamp(x, -FarAway, FarAway);
}

constexpr double LinkGap = 7;  // how far a link runs out of a bar before turning

// Half a milestone's diamond, and half the pointed end of a summary band.
double milestoneHalf(double rowHeight)
{
    // For the default rowHeight of 22 this is round(6.6) = 7, so a milestone's box is 14 pixels
    // square.
    return std::round(rowHeight * 0.3);
}
double summaryCapHalf(double rowHeight)
{
    // For rowHeight 22 this is round(3.96) = 4, so each summary end is 8 pixels wide; besideOf
    // adds it to the label gap.
    return std::round(rowHeight * 0.18);
}
constexpr double ArrowSize = 4;

// The base sits 1.5 × ArrowSize (6 pixels) back from the tip along the line, and the two corners
// lie ArrowSize either side of it along the perpendicular; a segment under 0.01 pixels has no
// direction and draws nothing.
void arrowHead(QPainter &painter, QPointF tip, QPointF from)
{
    const double dx = tip.x() - from.x(), dy = tip.y() - from.y();
    const double length = std::hypot(dx, dy);
    if (length < 0.01)
        return;
    const double ux = dx / length, uy = dy / length;
    const QPointF base(tip.x() - ux * ArrowSize * 1.5, tip.y() - uy * ArrowSize * 1.5);
    const QPointF points[3] = {tip, {base.x() - uy * ArrowSize, base.y() + ux * ArrowSize},
                               {base.x() + uy * ArrowSize, base.y() - ux * ArrowSize}};
    painter.drawPolygon(points, 3);
}

} // namespace

GanttPainter::GanttPainter(const ChartRows &rows, const ChartLinks &links, const TimeScale &scale, const ChartStyle &style)
    : m_rows(rows), m_links(links), m_scale(scale), m_style(style)
{
}

int GanttPainter::rowAt(double y) const
{
    // Rejected first because int() truncates toward zero: y = -5 would otherwise give row 0.
    if (y < 0)
        return -1;
    const int row = int(y / m_style.rowHeight);
    return row < m_rows.count() ? row : -1;
}

bool GanttPainter::drawnAsMilestone(int taskRow) const
{
    // Rows laid out before tasks were removed may point past the project's end; such slots are
    // treated as not drawn.
    if (taskRow >= m_rows.project()->taskCount())
        return false;
    const Task &task = m_rows.project()->task(taskRow);
    if (task.blank || m_rows.spanStart(taskRow) == ChartRows::NoTime || m_rows.hasChildren(taskRow))
        return false;
    // A dated leaf is a milestone by its flag or by a zero-length span; a summary never is, even
    // with a zero span.
    return task.milestone || m_rows.spanStart(taskRow) == m_rows.spanFinish(taskRow);
}

QRectF GanttPainter::barRect(int shownRow) const
{
    // With rowHeight 22, a task bar is inset round(4.84) = 5 pixels top and bottom, leaving 12; a
    // summary band starts 7 pixels down and is 6 tall.
    if (shownRow < 0 || shownRow >= m_rows.count())
        return {};
    const int taskRow = m_rows.taskRow(shownRow);
    const qint64 start = m_rows.spanStart(taskRow), finish = m_rows.spanFinish(taskRow);
    // Rows removed from the project since the rows were laid out are not drawn.
    if (taskRow >= m_rows.project()->taskCount() || start == ChartRows::NoTime || m_rows.finishesBeforeStart(taskRow))
        return {};
    const double top = shownRow * m_style.rowHeight, height = m_style.rowHeight;
    const double x0 = clampX(m_scale.x(start)), x1 = clampX(m_scale.x(finish));
    if (drawnAsMilestone(taskRow)) {
        const double half = milestoneHalf(height);
        return {x0 - half, top + height / 2 - half, 2 * half, 2 * half};
    }
    if (m_rows.hasChildren(taskRow))
        return {x0, top + std::round(height * 0.3), std::max(1.0, x1 - x0), std::round(height * 0.26)};
    return {x0, top + std::round(height * 0.22), std::max(1.0, x1 - x0), height - 2 * std::round(height * 0.22)};
}

void GanttPainter::paintHeader(QPainter &painter, double left, double right) const
{
    painter.save();
    painter.setFont(m_style.font);
    const QFontMetricsF metrics(m_style.font, painter.device());
    const double tier = m_style.tierHeight;
    painter.fillRect(QRectF(left, 0, right - left, 2 * tier), m_style.headerBackground);
    // The +1 makes the range end just past the right edge's second, so a cell beginning exactly
    // there is still listed.
    const qint64 from = m_scale.secondsAt(left), to = m_scale.secondsAt(right) + 1;
    const TimeTier tiers[2] = {m_scale.upperTier(), m_scale.lowerTier()};
    for (int level = 0; level < 2; ++level) {
        const double top = level * tier;
        const QList<TimeCell> cells = TimeScale::cells(tiers[level], from, to);
        // One form of label for the whole tier: the longest that every
        // whole cell in view has room for.
        const int forms = cells.isEmpty() ? 0 : int(cells.first().labels.size());
        // If no form fits, form ends equal to forms and every label is skipped below, leaving only
        // the cell lines.
        int form = 0;
        for (; form < forms; ++form) {
            const bool fits = std::all_of(cells.begin(), cells.end(), [&](const TimeCell &cell) {
                const double x0 = m_scale.x(cell.start), x1 = m_scale.x(cell.end);
                const bool whole = x0 >= left && x1 <= right;
                // Cells only partly in view never rule out a form; whole cells need 8 pixels of
                // padding on the upper tier and 4 on the lower.
                return !whole || metrics.horizontalAdvance(cell.labels.value(form)) <= x1 - x0 - (level == 0 ? 8 : 4);
            });
            if (fits)
                break;
        }
        for (const TimeCell &cell : cells) {
            const double x0 = m_scale.x(cell.start), x1 = m_scale.x(cell.end);
            painter.setPen(m_style.headerLine);
            painter.drawLine(QLineF(x0, top, x0, top + tier));
            if (form >= cell.labels.size())
                continue;
            // The upper tier's label stays in view while its cell is.
            const double textLeft = level == 0 ? std::max(x0, left) + 4 : x0 + 2;
            // Upper-tier room shrinks as its cell scrolls off to the left, so a label drawn at the
            // clamped start is dropped once it no longer fits the remainder.
            const double room = level == 0 ? x1 - textLeft - 2 : x1 - x0 - 4;
            const QString &label = cell.labels[form];
            // The tier-wide choice ignored partly visible cells, so each label is checked again
            // here against its own room.
            if (metrics.horizontalAdvance(label) > room + 0.5)
                continue;
            painter.setPen(m_style.text);
            painter.drawText(QRectF(textLeft, top, room, tier),
                             Qt::AlignVCenter | (level == 0 ? Qt::AlignLeft : Qt::AlignHCenter), label);
        }
        painter.setPen(m_style.headerLine);
        // Offset by half a pixel so the 1-pixel line covers one pixel row instead of blurring over
        // two.
        painter.drawLine(QLineF(left, top + tier - 0.5, right, top + tier - 0.5));
    }
    painter.restore();
}

void GanttPainter::paintBody(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.setFont(m_style.font);
    painter.fillRect(area, m_style.background);
    const int rowHeight = m_style.rowHeight;
    // first and last bound the shown rows touching the area; with no rows, last is -1 and links
    // and bars are skipped below.
    const int first = std::max(0, int(std::floor(area.top() / rowHeight)));
    const int last = std::min(m_rows.count() - 1, int(std::ceil(area.bottom() / rowHeight)));

    const qint64 from = m_scale.secondsAt(area.left()), to = m_scale.secondsAt(area.right()) + 1;
    // At 24 pixels per day one pixel is 3600 seconds.
    const double secondsPerPixel = SecondsPerDay / m_scale.pixelsPerDay();
    if (m_calendar) {
        // Nights are left out until hours are wide enough to tell apart.
        const qint64 shortest = m_scale.pixelsPerDay() < 120 ? 16 * 3600 : qint64(secondsPerPixel * 3);
        m_calendar->nonWorkingTime(from, to, shortest, [&](qint64 start, qint64 end) {
            // Each reported gap is clipped to the area before filling.
            const double x0 = std::max(area.left(), m_scale.x(start)), x1 = std::min(area.right(), m_scale.x(end));
            painter.fillRect(QRectF(x0, area.top(), x1 - x0, area.height()), m_style.nonWorking);
        });
    }
    // Grid: the lower tier's boundaries faint, the upper tier's stronger.
    const TimeTier tiers[2] = {m_scale.lowerTier(), m_scale.upperTier()};
    for (int level = 0; level < 2; ++level) {
        const QList<TimeCell> cells = TimeScale::cells(tiers[level], from, to);
        // A tier whose first two boundaries lie under 6 pixels apart draws no lines at all rather
        // than a solid block.
        if (cells.size() > 1 && m_scale.x(cells[1].start) - m_scale.x(cells[0].start) < 6)
            continue;
        painter.setPen(level == 0 ? m_style.grid : m_style.gridStrong);
        for (const TimeCell &cell : cells) {
            // Snapped to the pixel centre so the 1-pixel grid line stays sharp at any scroll
            // position.
            const double x = std::floor(m_scale.x(cell.start)) + 0.5;
            painter.drawLine(QLineF(x, area.top(), x, area.bottom()));
        }
    }
    if (m_today != ChartRows::NoTime) {
        const double x = m_scale.x(m_today);
        // A 2-pixel margin keeps the line when it sits just outside the area, since its 1.5-pixel
        // pen can still reach in.
        if (x >= area.left() - 2 && x <= area.right() + 2) {
            QPen pen(m_style.today, 1.5, Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(QLineF(x, area.top(), x, area.bottom()));
        }
    }

    // Selected rows over the time's shading, under links and bars.
    if (m_selected)
        for (int row = first; row <= last; ++row)
            if (m_selected(row))
                painter.fillRect(QRectF(area.left(), row * rowHeight, area.width(), rowHeight), m_style.selection);

    if (first <= last) {
        // Links under the bars, so that bars stay readable among many links.
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Each link reported for this row range is routed by paintLink from both ends' bar
        // rectangles.
        m_links.linksPassing(first, last, [&](const ChartLink &link) { paintLink(painter, link); });
        for (int row = first; row <= last; ++row)
            paintRow(painter, row, area);
    }
    painter.restore();
}

void GanttPainter::paintLink(QPainter &painter, const ChartLink &link) const
{
    const QRectF from = barRect(link.fromRow), to = barRect(link.toRow);
    // A link whose end has no bar (undated, running backwards, or outside the shown rows) draws
    // nothing.
    if (from.isEmpty() || to.isEmpty())
        return;
    const double fromY = from.center().y(), toY = to.center().y();
    const bool down = link.toRow > link.fromRow;
    // Between the two rows, where a link turns without crossing a bar.
    const double betweenY = (down ? link.toRow : link.toRow + 1) * double(m_style.rowHeight);
    QPolygonF path;
    QPointF tip, beforeTip;
    switch (link.type) {
    case LinkType::FinishToStart: {
        const double startX = from.right(), endX = to.left();
        if (endX >= startX + LinkGap) {
            // Along the predecessor's row, then straight onto the successor.
            const double turnX = std::max(endX + std::min(5.0, to.width() / 2), startX + LinkGap);
            path << QPointF(startX, fromY) << QPointF(turnX, fromY);
            tip = QPointF(turnX, down ? to.top() : to.bottom());
        } else {
            // The successor starts too close or earlier: the link steps out LinkGap, runs along
            // the row gap and comes back in LinkGap left of it, crossing neither bar.
            path << QPointF(startX, fromY) << QPointF(startX + LinkGap, fromY) << QPointF(startX + LinkGap, betweenY)
                 << QPointF(endX - LinkGap, betweenY) << QPointF(endX - LinkGap, toY);
            tip = QPointF(endX, toY);
        }
        break;
    }
    case LinkType::StartToStart: {
        // Runs LinkGap left of whichever bar starts earlier, so the vertical part clears both.
        const double x = std::min(from.left(), to.left()) - LinkGap;
        path << QPointF(from.left(), fromY) << QPointF(x, fromY) << QPointF(x, toY);
        tip = QPointF(to.left(), toY);
        break;
    }
    case LinkType::FinishToFinish: {
        // The mirror of start-to-start: LinkGap right of whichever bar ends later.
        const double x = std::max(from.right(), to.right()) + LinkGap;
        path << QPointF(from.right(), fromY) << QPointF(x, fromY) << QPointF(x, toY);
        tip = QPointF(to.right(), toY);
        break;
    }
    case LinkType::StartToFinish: {
        const double startX = from.left() - LinkGap, endX = to.right() + LinkGap;
        path << QPointF(from.left(), fromY) << QPointF(startX, fromY);
        // When the successor's right end lies well left of the predecessor's start, a single drop
        // reaches it; otherwise the link detours through the row gap to the successor's right
        // side.
        if (endX <= startX) {
            path << QPointF(startX, toY);
        } else {
            path << QPointF(startX, betweenY) << QPointF(endX, betweenY) << QPointF(endX, toY);
        }
        tip = QPointF(to.right(), toY);
        break;
    }
    }
    // The arrow's direction comes from the last bend before the tip, taken before x is clamped.
    beforeTip = path.last();
    path << tip;
    for (QPointF &point : path)
        point.setX(clampX(point.x()));
    painter.setPen(QPen(m_style.link, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(path);
    painter.setBrush(m_style.link);
    arrowHead(painter, tip, beforeTip);
}

GanttPainter::Beside GanttPainter::besideOf(int taskRow) const
{
    Beside beside;
    if (drawnAsMilestone(taskRow)) {
        beside.gap = 4;
        // C locale, so the date reads like 3 Mar whatever the system language.
        beside.date = QLocale::c().toString(fromWallSeconds(m_rows.spanStart(taskRow)).date(), QStringLiteral("d MMM"));
    } else if (m_rows.hasChildren(taskRow)) {
        // Summary ends reach summaryCapHalf past the band's right edge, so words start 4 pixels
        // beyond the cap.
        beside.gap = summaryCapHalf(m_style.rowHeight) + 4; // past the pointed end
    } else {
        beside.gap = 5;
    }
    return beside;
}

QString GanttPainter::namesBeside(int taskRow) const
{
    return m_style.showResourceNames ? m_rows.project()->resourceNamesText(taskRow) : QString();
}

GanttPainter::Trail GanttPainter::trailOf(int taskRow, const QFontMetricsF &metrics) const
{
    const qint64 start = m_rows.spanStart(taskRow);
    if (taskRow >= m_rows.project()->taskCount() || m_rows.project()->task(taskRow).blank || start == ChartRows::NoTime
        || m_rows.finishesBeforeStart(taskRow))
        return {};
    const bool milestone = drawnAsMilestone(taskRow);
    const Beside beside = besideOf(taskRow);
    double reach = beside.gap + (milestone ? milestoneHalf(m_style.rowHeight) : 0);
    if (!beside.date.isEmpty())
        reach += metrics.horizontalAdvance(beside.date) + 6;
    if (const QString names = namesBeside(taskRow); !names.isEmpty())
        reach += metrics.horizontalAdvance(names);
    return {milestone ? start : m_rows.spanFinish(taskRow), reach};
}

void GanttPainter::paintRow(QPainter &painter, int shownRow, const QRectF &area) const
{
    const int taskRow = m_rows.taskRow(shownRow);
    const Project &project = *m_rows.project();
    if (taskRow >= project.taskCount() || project.task(taskRow).blank)
        return;
    const Task &task = project.task(taskRow);
    const double top = shownRow * double(m_style.rowHeight), height = m_style.rowHeight;
    const QFontMetricsF metrics(m_style.font, painter.device());
    // Asked once per row; a non-empty reason adds the warning triangle after the bar.
    QString reason = m_conflictReason ? m_conflictReason(taskRow) : QString();

    if (m_rows.spanStart(taskRow) == ChartRows::NoTime) {
        // An undated summary draws nothing; an undated leaf gets a faint note at the area's left
        // edge so it stays in view while scrolling.
        if (!m_rows.hasChildren(taskRow)) {
            painter.setPen(m_style.faintText);
            painter.drawText(QRectF(area.left() + 6, top, area.width() - 12, height), Qt::AlignVCenter | Qt::AlignLeft,
                             QStringLiteral("(no dates: not drawn)"));
        }
        return;
    }
    double labelX;
    if (m_rows.finishesBeforeStart(taskRow)) {
        // A span that runs backwards cannot be a bar: its two dates are
        // marked and joined by a hatched band.
        const double x0 = clampX(m_scale.x(task.finish)), x1 = clampX(m_scale.x(task.start));
        const QRectF band(x0, top + height * 0.3, std::max(2.0, x1 - x0), height * 0.4);
        painter.setPen(QPen(m_style.conflict, 1));
        painter.setBrush(QBrush(m_style.conflict, Qt::BDiagPattern));
        painter.drawRect(band);
        labelX = band.right() + 6;
        painter.setPen(m_style.conflict);
        painter.drawText(QPointF(labelX, top + height / 2 + metrics.ascent() / 2 - 1),
                         QStringLiteral("finishes before it starts"));
        return;
    }

    const QRectF bar = barRect(shownRow);
    const bool critical = task.critical;
    const Beside beside = besideOf(taskRow);
    labelX = bar.right() + beside.gap;
    if (drawnAsMilestone(taskRow)) {
        const QPointF c = bar.center();
        const QPointF diamond[4] = {{c.x(), bar.top()}, {bar.right(), c.y()}, {c.x(), bar.bottom()}, {bar.left(), c.y()}};
        painter.setPen(QPen(critical ? m_style.criticalBorder : m_style.milestone, 1));
        painter.setBrush(critical ? m_style.critical : m_style.milestone);
        painter.drawPolygon(diamond, 4);
        painter.setPen(m_style.text);
        painter.drawText(QPointF(labelX, top + height / 2 + metrics.ascent() / 2 - 1), beside.date);
        // The names start after the date and a 6-pixel space, matching the reach trailOf adds.
        labelX += metrics.horizontalAdvance(beside.date) + 6;
    } else if (m_rows.hasChildren(taskRow)) {
        // A summary: a dark band with pointed ends over its children's span.
        painter.setPen(Qt::NoPen);
        painter.setBrush(critical ? m_style.critical : m_style.summary);
        painter.drawRect(bar);
        // With height 22 each end gets an 8-pixel cap over the band's height and a triangle
        // reaching round(4.84) - 1 = 4 pixels below it.
        const double tipDepth = std::round(height * 0.22), half = summaryCapHalf(height);
        for (double x : {bar.left(), bar.right()}) {
            const QPointF end[3] = {{x - half, bar.bottom()}, {x + half, bar.bottom()}, {x, bar.bottom() + tipDepth - 1}};
            painter.drawPolygon(end, 3);
            painter.drawRect(QRectF(x - half, bar.top(), 2 * half, bar.height()));
        }
    } else {
        // Bars are drawn without antialiasing so edges land on whole pixels, the rect shrunk by 1
        // so the border stays inside; it is turned back on for later rows' diamonds and triangles.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(critical ? m_style.criticalBorder : m_style.barBorder);
        painter.setBrush(critical ? m_style.critical : m_style.bar);
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        if (task.percentComplete > 0) {
            // Clamped to 0–100: 40% of an 80-pixel bar fills 32 pixels, inset round(12 / 3) = 4
            // pixels top and bottom on a 12-pixel bar.
            const double done = bar.width() * std::clamp(task.percentComplete, 0, 100) / 100.0;
            const double inset = std::round(bar.height() / 3);
            painter.fillRect(QRectF(bar.left(), bar.top() + inset, done, bar.height() - 2 * inset),
                             critical ? m_style.criticalProgress : m_style.progress);
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
    }
    if (!reason.isEmpty()) {
        // A small warning triangle left of the bar.
        const double size = height * 0.55, x = bar.left() - size - 3, y = top + (height - size) / 2;
        const QPointF triangle[3] = {{x + size / 2, y}, {x + size, y + size}, {x, y + size}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.conflict);
        painter.drawPolygon(triangle, 3);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(x, y + size * 0.2, size, size * 0.85), Qt::AlignCenter, QStringLiteral("!"));
    }
    // Names are only drawn when they would start left of the area's right edge.
    if (labelX < area.right()) {
        if (const QString names = namesBeside(taskRow); !names.isEmpty()) {
            painter.setPen(m_style.text);
            painter.drawText(QPointF(labelX, top + height / 2 + metrics.ascent() / 2 - 1), names);
        }
    }
}

} // namespace planhost
