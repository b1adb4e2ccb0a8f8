#pragma once

#include "chartlinks.h"
#include "chartrows.h"
#include "chartstyle.h"
#include "ganttpainter.h"
#include "projectworkingtime.h"
#include "timescale.h"

#include <QImage>
#include <QSizeF>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace planhost {

// What an export or a printout holds.
struct ChartExportOptions
{
    enum class Rows { All, Expanded };
    enum class Scale { FitToPageWidth, ActualSize };

    // The dates shown (wall seconds); NoTime for the whole plan.
    qint64 from = ChartRows::NoTime;
    qint64 to = ChartRows::NoTime;
    Rows rows = Rows::All;
    Scale scale = Scale::FitToPageWidth;
    // The zoom of an actual-size export.
    double pixelsPerDay = 24;
    // The width a fitted picture (PNG, SVG) is made to.
    int pictureWidth = 1600;
};

// The chart laid out for paper or a picture: the rows chosen, a timescale
// for the date range, and pages that each repeat the header and the task
// name column. Pages and pictures are drawn by the chart's own painter, as
// the window draws them: shaded by the project's calendar, with today's line.
// A whole plan's range reaches as far as the words beside its last bars.
class ChartDocument
{
public:
    // viewRows: the rows as a view shows them, for an export of the expanded rows.
    ChartDocument(const Project &project, const ChartRows &viewRows, const ChartExportOptions &options,
                  const ChartStyle &style = {});
    ChartDocument(const ChartDocument &) = delete;
    ChartDocument &operator=(const ChartDocument &) = delete;

    void setConflictReason(ConflictReason reason) { m_conflictReason = std::move(reason); }
    // Today's line, the present moment unless set (ChartRows::NoTime: none).
    void setToday(qint64 seconds) { m_today = seconds; }

    // Pages: a page's paint rectangle in 1/96 inch.
    int pageCount(const QSizeF &page) const;
    void paintPage(QPainter &painter, const QSizeF &page, int index) const;
    // Prints every page on a printer or PDF writer.
    void print(QPagedPaintDevice &device) const;

    // One picture of everything, in pixels.
    QSize pictureSize() const;
    void paintPicture(QPainter &painter) const;

    // What the chart cannot draw, in words.
    QStringList problems() const { return m_rows.problems(); }
    const ChartRows &rows() const { return m_rows; }

private:
    struct PageGrid
    {
        TimeScale scale;
        double nameWidth = 0;
        double chartWidth = 0; // per page
        int rowsPerPage = 1;
        int rowPages = 1;
        int columnPages = 1;
    };
    PageGrid gridFor(const QSizeF &page) const;
    // The zoom at which the range and the words beside the bars fit a width.
    double fittedPixelsPerDay(double chartWidth) const;
    // How wide the chart is at a zoom: the range, and the words beside bars
    // that end near its end.
    double chartWidthAt(const TimeScale &scale) const;
    double nameColumnWidth(double limit) const;
    double titleHeight() const;
    void paintSlice(QPainter &painter, const TimeScale &scale, double nameWidth, double chartLeft, double chartWidth,
                    int firstRow, int lastRow, double top) const;

    const Project &m_project;
    ChartRows m_rows;
    ChartLinks m_links;
    ChartExportOptions m_options;
    ChartStyle m_style;
    qint64 m_from = 0;
    qint64 m_to = SecondsPerDay;
    ConflictReason m_conflictReason;
    ProjectWorkingTime m_workingTime;
    qint64 m_today = ChartRows::NoTime;
    // Per row whose words could pass the range's end: where its bar ends and
    // how far the words reach (only for a whole plan's range).
    QList<GanttPainter::Trail> m_trails;
};

// Writes the chart of a project to a PDF, PNG or SVG file chosen by the
// path's extension. Throws vantor::Failure naming the file and the reason
// when it cannot.
void exportChart(const ChartDocument &document, const QString &path);

// `planhost --export OUT IN`: reads IN and writes its chart to OUT without a
// window; what the chart cannot draw is said on standard error. Returns the
// exit code. Builds its own application on the offscreen platform; readPlan
// reads a plan file or throws vantor::Failure.
int runExportCommand(int &argc, char **argv, const QStringList &arguments,
                     const std::function<Project(const QString &path)> &readPlan);

} // namespace planhost
