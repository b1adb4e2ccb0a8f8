#pragma once

#include "chartstyle.h"
#include "ganttpainter.h"
#include "timescale.h"
#include "projectworkingtime.h"

#include <QAbstractScrollArea>

class QTableView;

namespace planhost {

class OutlineModel;

// The chart beside the task table: it shows the table's rows at the
// table's vertical scroll position and selection, with the timescale
// header above and its own horizontal scrolling and zoom. Each paint
// draws only the rows and dates in view.
class GanttChartWidget : public QAbstractScrollArea
{
    Q_OBJECT
public:
    GanttChartWidget(OutlineModel *model, QTableView *table, QWidget *parent = nullptr);

    const ChartStyle &style() const { return m_style; }
    const TimeScale &scale() const { return m_scale; }
    // The hook that names why a task's dates contradict its links or
    // constraints; tasks it names are marked.
    void setConflictReason(ConflictReason reason);
    void setCalendar(const WorkingTimeCalendar *calendar);
    // The moment of the today line (wall seconds); NoTime hides it.
    void setToday(qint64 seconds);

    double pixelsPerDay() const { return m_scale.pixelsPerDay(); }
    // Zooms keeping the moment under viewport x where it is.
    void setPixelsPerDay(double pixelsPerDay, double anchorX = -1);
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    // Scrolls so that a shown row's bar is in view, from its start.
    void scrollToRow(int shownRow);
    // The chart x (scrolled) of a moment in the viewport, for tests and tools.
    double viewportX(qint64 seconds) const;
    double viewportY(int shownRow) const;
    // The bar of a shown row in viewport coordinates.
    QRectF viewportBar(int shownRow) const;
    // What the chart cannot draw, as shown under it.
    QStringList notes() const;
    // The text of a row's tooltip.
    QString toolTipText(int shownRow) const;

signals:
    void zoomChanged(double pixelsPerDay);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutChart();
    void updateScrollRange();
    double maximumPixelsPerDay() const;
    int verticalOffset() const;
    GanttPainter painter() const;

    OutlineModel *m_model;
    QTableView *m_table;
    ChartStyle m_style;
    TimeScale m_scale;
    ProjectWorkingTime m_standardWeek; // until the project's calendar is set
    const WorkingTimeCalendar *m_calendar = &m_standardWeek;
    ConflictReason m_conflictReason;
    qint64 m_today;
    QWidget *m_header;
    // The timeline's ends (wall seconds).
    qint64 m_rangeStart = 0;
    qint64 m_rangeEnd = SecondsPerDay;
    // Whether the user has moved along the timeline (scrolled or zoomed).
    bool m_userMoved = false;
};

} // namespace planhost
