/*
 * Draws a Gantt chart beside a task table, as a scroll area that owns only horizontal scrolling
 * and zoom. The row set comes from the outline model, and the vertical position and selection come
 * from the table. Each paint, tooltip and click builds a fresh GanttPainter from the model's rows
 * and links, the TimeScale, the style, the calendar, the conflict hook and the today moment. A
 * child header draws the timescale through that same painter, shifted by the scroll value.
 * layoutChart runs whenever the model reports chartChanged and recomputes the timeline's ends.
 * m_userMoved then decides whether the view jumps to the plan's start or keeps its left-edge
 * moment.
 */
#include "ganttchartwidget.h"

#include "outlinemodel.h"
#include "tasktablemodel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace planhost {

namespace {

// The timescale header above the chart, scrolled with it.
class ChartHeader : public QWidget
{
public:
    // The header keeps no state; each paint hands its painter to the callback, which reads the
    // chart's current scroll position.
    ChartHeader(GanttChartWidget *chart, std::function<void(QPainter &)> paint)
        : QWidget(chart), m_paint(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

// Days of margin added before the plan's start and after its finish in layoutChart; a plan
// starting on day 100 gives a timeline starting on day 93.
constexpr qint64 LeadDays = 7;
constexpr qint64 TrailDays = 21;
// The widest timeline a scroll bar can hold, with room to spare.
constexpr double MaximumWidth = double(1 << 30);

// The C locale keeps tooltip dates the same whatever the user's locale; an invalid moment reads
// "none".
QString dateText(const QDateTime &moment)
{
    return moment.isValid() ? QLocale::c().toString(moment, QStringLiteral("ddd yyyy-MM-dd HH:mm")) : QStringLiteral("none");
}

} // namespace

GanttChartWidget::GanttChartWidget(OutlineModel *model, QTableView *table, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(model), m_table(table),
      m_today(wallSeconds(QDateTime::currentDateTime()))
{
    m_style.font = font();
    // Rows must line up with the table's, so the chart copies its row height and splits the table
    // header's height into two tiers; GanttView sets both sizes before building the chart.
    m_style.rowHeight = table->verticalHeader()->defaultSectionSize();
    m_style.tierHeight = table->horizontalHeader()->height() / 2;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The top margin leaves room above the viewport for the header, which resizeEvent places
    // there.
    setViewportMargins(0, m_style.headerHeight(), 0, 0);
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to erase the viewport before each paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(false);
    // The header gets the visible span [left, left + width] in chart x, and is translated so that
    // chart x maps onto its own pixels.
    m_header = new ChartHeader(this, [this](QPainter &painter) {
        const double left = horizontalScrollBar()->value();
        painter.translate(-left, 0);
        this->painter().paintHeader(painter, left, left + m_header->width());
    });
    horizontalScrollBar()->setSingleStep(20);
    // actionTriggered comes from user actions on the bar or triggerAction, not from setValue, so
    // the scrolling that layoutChart and zooming do by code does not count as a user move.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_userMoved = true; });

    // The chart has no vertical scroll bar of its own; it repaints whenever the table scrolls,
    // reading the offset from the table.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &OutlineModel::chartChanged, this, &GanttChartWidget::layoutChart);
    connect(m_model, &QAbstractItemModel::layoutChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::modelReset, viewport(), qOverload<>(&QWidget::update));
    // Connects only if the table already has a selection model; UniqueConnection keeps a repeated
    // call from connecting twice.
    const auto watchSelection = [this] {
        if (m_table->selectionModel())
            connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, viewport(),
                    qOverload<>(&QWidget::update), Qt::UniqueConnection);
    };
    watchSelection();
    // The starting zoom; layoutChart clamps it to maximumPixelsPerDay.
    m_scale.setPixelsPerDay(24);
    layoutChart();
}

// Builds a painter from the current state on each call, so painting, hit testing and tooltips all
// use the same geometry. Row selection is read live from the table's selection model through a
// callback.
GanttPainter GanttChartWidget::painter() const
{
    GanttPainter painter(m_model->rows(), m_model->links(), m_scale, m_style);
    painter.setCalendar(m_calendar);
    painter.setConflictReason(m_conflictReason);
    painter.setToday(m_today);
    if (QItemSelectionModel *selection = m_table->selectionModel())
        painter.setSelected([selection](int row) { return selection->isRowSelected(row, {}); });
    return painter;
}

void GanttChartWidget::setConflictReason(ConflictReason reason)
{
    m_conflictReason = std::move(reason);
    viewport()->update();
}

void GanttChartWidget::setCalendar(const WorkingTimeCalendar *calendar)
{
    // A null calendar falls back to the built-in standard week.
    m_calendar = calendar ? calendar : &m_standardWeek;
    viewport()->update();
}

void GanttChartWidget::setToday(qint64 seconds)
{
    m_today = seconds;
    viewport()->update();
}

void GanttChartWidget::layoutChart()
{
    // The moment at the left edge stays there while the range changes.
    const qint64 leftMoment = m_scale.secondsAt(horizontalScrollBar()->value());
    const ChartRows &rows = m_model->rows();
    // With no today moment, 0 is used as the fallback for a plan without dates.
    const qint64 today = m_today != ChartRows::NoTime ? m_today : 0;
    const qint64 start = rows.planStart() != ChartRows::NoTime ? rows.planStart() : today;
    const qint64 finish = rows.planFinish() != ChartRows::NoTime ? rows.planFinish() : today;
    // Whole days, so the range ends fall on day boundaries: a start 10 days and 5 hours in gives
    // (10 - 7) days, and a finish on day 20 gives 20 + 21 = 41 days.
    m_rangeStart = (start / SecondsPerDay - LeadDays) * SecondsPerDay;
    m_rangeEnd = (finish / SecondsPerDay + TrailDays) * SecondsPerDay;
    m_scale.setOrigin(m_rangeStart);
    // A longer range may now be too wide for the scroll bar at the current zoom, so the zoom
    // shrinks if needed.
    m_scale.setPixelsPerDay(std::min(m_scale.pixelsPerDay(), maximumPixelsPerDay()));
    updateScrollRange();
    if (!m_userMoved && rows.planStart() != ChartRows::NoTime) {
        // Until the user moves the chart (a plan just opened, or being
        // filled by a join), it shows the plan's start.
        horizontalScrollBar()->setValue(int(m_scale.x(rows.planStart() - SecondsPerDay)));
    } else {
        // Clamped so the int conversion cannot overflow.
        horizontalScrollBar()->setValue(int(std::clamp(m_scale.x(leftMoment), 0.0, MaximumWidth)));
    }
    m_header->update();
    viewport()->update();
}

// The smaller of the largest zoom step and the zoom at which the whole range fits in MaximumWidth.
// days is at least 1, so the division is defined. A range of about 10 million days gives about 107
// pixels per day.
double GanttChartWidget::maximumPixelsPerDay() const
{
    const double days = double(m_rangeEnd - m_rangeStart) / SecondsPerDay;
    return std::min(TimeScale::zoomSteps().last(), MaximumWidth / std::max(1.0, days));
}

// The timeline's width is x of the range end, since the origin is the range start. The range stops
// at zero when the timeline is narrower than the viewport, and one page is one viewport width.
void GanttChartWidget::updateScrollRange()
{
    const double width = m_scale.x(m_rangeEnd);
    horizontalScrollBar()->setRange(0, int(std::max(0.0, width - viewport()->width())));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

// The lowest zoom allowed is the smaller of the first zoom step and the zoom at which the whole
// range fills the viewport. For an 800 px viewport and a 100-day range, that fit is 8 px a day.
void GanttChartWidget::setPixelsPerDay(double pixelsPerDay, double anchorX)
{
    const double smallest = std::min(TimeScale::zoomSteps().first(),
                                     viewport()->width() / (double(m_rangeEnd - m_rangeStart) / SecondsPerDay));
    pixelsPerDay = std::clamp(pixelsPerDay, smallest, maximumPixelsPerDay());
    // A negative anchor means the viewport's centre.
    if (anchorX < 0)
        anchorX = viewport()->width() / 2.0;
    // The anchor moment is taken under the old scale and then put back at anchorX. If it was at
    // chart x 1400 and the new scale puts it at 2800, an anchorX of 400 gives a scroll value of
    // 2400.
    const qint64 anchor = m_scale.secondsAt(horizontalScrollBar()->value() + anchorX);
    m_scale.setPixelsPerDay(pixelsPerDay);
    updateScrollRange();
    horizontalScrollBar()->setValue(int(std::clamp(m_scale.x(anchor) - anchorX, 0.0, MaximumWidth)));
    m_header->update();
    viewport()->update();
    // Emitted on every call with the clamped value, which may differ from the value asked for.
    emit zoomChanged(pixelsPerDay);
}

// Moves to the first zoom step more than 1% above the current zoom, so a step equal to it within
// rounding is skipped. At the top step, nothing changes.
void GanttChartWidget::zoomIn()
{
    m_userMoved = true;
    for (double step : TimeScale::zoomSteps())
        if (step > pixelsPerDay() * 1.01)
            return setPixelsPerDay(step);
}

// Mirror of zoomIn: the largest step more than 1% below the current zoom.
void GanttChartWidget::zoomOut()
{
    m_userMoved = true;
    const QList<double> &steps = TimeScale::zoomSteps();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < pixelsPerDay() / 1.01)
            return setPixelsPerDay(*it);
}

// Does nothing for a plan with no start. The result is only as exact as setPixelsPerDay's clamping
// allows.
void GanttChartWidget::zoomToFit()
{
    const ChartRows &rows = m_model->rows();
    if (rows.planStart() == ChartRows::NoTime)
        return;
    m_userMoved = true;
    // The whole plan with a day's margin either side.
    const double days = double(rows.planFinish() - rows.planStart()) / SecondsPerDay + 2;
    setPixelsPerDay(std::max(1.0, viewport()->width() - 16.0) / days, 0);
    horizontalScrollBar()->setValue(int(m_scale.x(rows.planStart() - SecondsPerDay)));
}

// Scrolls only when the bar is not wholly in view, then puts its start 40 px from the left edge
// (never below 0). A row without a bar leaves the view alone, but still counts as a user move.
void GanttChartWidget::scrollToRow(int shownRow)
{
    m_userMoved = true;
    const QRectF bar = painter().barRect(shownRow);
    if (bar.isNull())
        return;
    const int value = horizontalScrollBar()->value();
    if (bar.left() < value || bar.right() > value + viewport()->width())
        horizontalScrollBar()->setValue(int(std::max(0.0, bar.left() - 40)));
}

// A pixel offset, because GanttView sets the table to per-pixel vertical scrolling.
int GanttChartWidget::verticalOffset() const
{
    return m_table->verticalScrollBar()->value();
}

double GanttChartWidget::viewportX(qint64 seconds) const
{
    return m_scale.x(seconds) - horizontalScrollBar()->value();
}

double GanttChartWidget::viewportY(int shownRow) const
{
    // Row 5 with 24 px rows and a table offset of 30 gives y = 90.
    return double(shownRow) * m_style.rowHeight - verticalOffset();
}

QRectF GanttChartWidget::viewportBar(int shownRow) const
{
    const QRectF bar = painter().barRect(shownRow);
    // A null bar is returned untranslated, so callers can still test isNull.
    return bar.isNull() ? bar : bar.translated(-horizontalScrollBar()->value(), -verticalOffset());
}

QStringList GanttChartWidget::notes() const
{
    return m_model->rows().problems();
}

void GanttChartWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // The exposed rectangle is shifted into chart coordinates, so the painter draws only the rows
    // and dates in view.
    const QRect exposed = event->rect();
    const double left = horizontalScrollBar()->value(), top = verticalOffset();
    painter.save();
    painter.translate(-left, -top);
    this->painter().paintBody(painter, QRectF(exposed).translated(left, top));
    painter.restore();

    // What the chart cannot draw, said where the user looks.
    const QStringList problems = notes();
    if (problems.isEmpty())
        return;
    painter.setFont(font());
    const ChartRows &rows = m_model->rows();
    // With no rows or no dated plan, nothing else is drawn, so the problems take the middle of the
    // viewport.
    if (rows.count() == 0 || rows.planStart() == ChartRows::NoTime) {
        painter.setPen(m_style.faintText);
        painter.drawText(viewport()->rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                         problems.join(QLatin1Char('\n')));
        return;
    }
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height() + 4;
    // A strip along the bottom edge, one line per problem: two problems with a 16 px font give 20
    // px lines and a strip 44 px high.
    const QRect strip(0, viewport()->height() - lineHeight * int(problems.size()) - 4, viewport()->width(),
                      lineHeight * int(problems.size()) + 4);
    painter.fillRect(strip, QColor(255, 248, 214, 235));
    painter.setPen(QColor(226, 200, 120));
    painter.drawLine(strip.topLeft(), strip.topRight());
    painter.setPen(m_style.text);
    for (int i = 0; i < problems.size(); ++i)
        painter.drawText(QRect(8, strip.top() + 2 + i * lineHeight, strip.width() - 16, lineHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(problems[i], Qt::ElideRight, strip.width() - 16));
}

// The header sits in the top viewport margin, exactly as wide as the viewport, and the scroll
// range depends on the viewport's width.
void GanttChartWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - m_style.headerHeight(), area.width(), m_style.headerHeight());
    updateScrollRange();
}

// Nothing is shifted in place; both parts are repainted from the new scroll value.
void GanttChartWidget::scrollContentsBy(int, int)
{
    m_header->update();
    viewport()->update();
}

// An empty result makes viewportEvent hide the tooltip, as happens for a row past the task list or
// a blank task.
QString GanttChartWidget::toolTipText(int shownRow) const
{
    const ChartRows &rows = m_model->rows();
    const int taskRow = rows.taskRow(shownRow);
    const Project &project = *rows.project();
    if (taskRow >= project.taskCount() || project.task(taskRow).blank)
        return {};
    const Task &task = project.task(taskRow);
    QStringList lines;
    // Names and texts are HTML-escaped because the tooltip is shown as rich text.
    lines << QStringLiteral("<b>%1&nbsp;&nbsp;%2</b>").arg(task.id).arg(task.name.toHtmlEscaped());
    lines << QStringLiteral("Start: %1").arg(dateText(task.start));
    lines << QStringLiteral("Finish: %1").arg(dateText(task.finish));
    lines << QStringLiteral("Duration: %1").arg(project.durationText(taskRow).toHtmlEscaped());
    lines << QStringLiteral("Complete: %1%").arg(task.percentComplete);
    if (const QString links = project.predecessorsText(taskRow); !links.isEmpty())
        lines << QStringLiteral("Predecessors: %1").arg(links.toHtmlEscaped());
    if (const QString names = project.resourceNamesText(taskRow); !names.isEmpty())
        lines << QStringLiteral("Resources: %1").arg(names.toHtmlEscaped());
    if (task.milestone)
        lines << QStringLiteral("Milestone");
    if (task.critical)
        lines << QStringLiteral("On the critical path");
    if (rows.finishesBeforeStart(taskRow))
        lines << QStringLiteral("<span style='color:#c00'>Finishes before it starts</span>");
    // Only leaf tasks lacking both dates are noted; summaries take their span from their children.
    if (!task.start.isValid() && !task.finish.isValid() && !rows.hasChildren(taskRow))
        lines << QStringLiteral("No dates: not drawn");
    if (m_conflictReason)
        if (const QString reason = m_conflictReason(taskRow); !reason.isEmpty())
            lines << QStringLiteral("<span style='color:#c00'>%1</span>").arg(reason.toHtmlEscaped());
    return lines.join(QStringLiteral("<br>"));
}

// The tooltip's rectangle is the hovered row, so Qt hides it once the mouse leaves that row.
// Returning true in both branches keeps the base class from handling the event.
bool GanttChartWidget::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = painter().rowAt(help->pos().y() + verticalOffset());
        const QString text = row >= 0 ? toolTipText(row) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(),
                               QRect(0, int(viewportY(row)), viewport()->width(), m_style.rowHeight));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void GanttChartWidget::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Ctrl zooms by a factor of 1.25 about the mouse x.
    if (event->modifiers() & Qt::ControlModifier) {
        m_userMoved = true;
        if (delta.y() > 0)
            setPixelsPerDay(pixelsPerDay() * 1.25, event->position().x());
        else if (delta.y() < 0)
            setPixelsPerDay(pixelsPerDay() / 1.25, event->position().x());
    } else if ((event->modifiers() & Qt::ShiftModifier) || std::abs(delta.x()) > std::abs(delta.y())) {
        m_userMoved = true;
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    } else {
        QScrollBar *bar = m_table->verticalScrollBar();
        // Plain wheeling scrolls the table, which repaints the chart through its scroll bar. A
        // notch of 120 moves three rows, so one notch down with 24 px rows moves 72 px.
        bar->setValue(bar->value() - delta.y() / 120.0 * 3 * m_style.rowHeight);
    }
    event->accept();
}

void GanttChartWidget::mousePressEvent(QMouseEvent *event)
{
    const int row = painter().rowAt(event->position().y() + verticalOffset());
    // Clicks below the last row, or with no selection model, go to the base class.
    if (row < 0 || !m_table->selectionModel())
        return QAbstractScrollArea::mousePressEvent(event);
    const QModelIndex index = m_model->index(row, TaskTableModel::Name);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    // Ctrl toggles the row's selection, and a plain click selects it alone, as in the table.
    if (event->modifiers() & Qt::ControlModifier)
        flags |= QItemSelectionModel::Toggle;
    else
        flags |= QItemSelectionModel::ClearAndSelect;
    m_table->selectionModel()->setCurrentIndex(index, flags);
    m_table->scrollTo(index);
}

void GanttChartWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = painter().rowAt(event->position().y() + verticalOffset());
    // Double-clicking a summary collapses or expands it; any other row scrolls to its bar.
    if (row >= 0 && m_model->rows().hasChildren(m_model->taskRow(row)))
        m_model->toggleCollapsed(m_model->taskRow(row));
    else if (row >= 0)
        scrollToRow(row);
}

void GanttChartWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_userMoved = true;
        // triggerAction also emits actionTriggered, so the constructor's connection marks the move
        // as well.
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        m_userMoved = true;
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Moving between rows is the table's: it moves the selection.
        QCoreApplication::sendEvent(m_table, event);
        return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

} // namespace planhost
