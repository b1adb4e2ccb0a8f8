/*
 * Lays out a plan's Gantt chart for output. The constructor fixes the rows, the link map and the
 * date range, and, when no end date is given, the text trail of each bar. gridFor then splits the
 * chart into pages of rows and columns for print, while pictureSize and paintPicture draw it in
 * one piece. Both paths draw through paintSlice, which paints the name column and a clipped slice
 * of the chart. exportChart picks PDF, PNG or SVG by the file's suffix and writes through a
 * SaveTarget committed at the end, and runExportCommand drives it from the command line without a
 * display.
 */
#include "chartdocument.h"

#include "failure.h"
#include "savetarget.h"

#include <QDateTime>
#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace planhost {

namespace {

// A picture larger than this many pixels (or wider or taller than Qt's
// raster limit) cannot be made as PNG.
constexpr qint64 MaxPicturePixels = qint64(1) << 28;
constexpr int MaxPictureSide = 32767;
// Reserved under each printed page for the page number and, on the first page, the problem notes;
// in a picture each problem takes one such line.
constexpr double FooterHeight = 22;

// Floors rather than truncates, so times before the epoch also go back to their day's start: -1
// gives -SecondsPerDay.
qint64 dayStart(qint64 seconds)
{
    return qint64(std::floor(double(seconds) / SecondsPerDay)) * SecondsPerDay;
}

} // namespace

// Expanded keeps the view's rows as they stand; any other choice starts from the project's own
// rows.
ChartDocument::ChartDocument(const Project &project, const ChartRows &viewRows, const ChartExportOptions &options,
                             const ChartStyle &style)
    : m_project(project), m_rows(options.rows == ChartExportOptions::Rows::Expanded ? viewRows : ChartRows(&project)),
      m_options(options), m_style(style), m_workingTime(project), m_today(wallSeconds(QDateTime::currentDateTime()))
{
    // Laid out in 1/96 inch on every device: the font's size in those units.
    if (m_style.font.pixelSize() <= 0)
        m_style.font.setPixelSize(qRound(std::max(1.0, m_style.font.pointSizeF()) * 96 / 72));
    if (options.rows == ChartExportOptions::Rows::All)
        m_rows.expandAll();
    // Rebuilt after the expansion above, so links are resolved against the rows that are actually
    // drawn.
    m_links.rebuild(m_rows);
    const qint64 planStart = m_rows.planStart(), planFinish = m_rows.planFinish();
    // Without an explicit start the chart opens at midnight one day before the plan's first day; a
    // plan with no start opens today.
    m_from = options.from != ChartRows::NoTime ? options.from
             : planStart != ChartRows::NoTime ? dayStart(planStart) - SecondsPerDay
                                              : dayStart(QDateTime::currentSecsSinceEpoch());
    // Without an explicit end it closes two days after the start of the finish day, one whole day
    // past it; a plan with no finish gets a week.
    m_to = options.to != ChartRows::NoTime ? options.to
           : planFinish != ChartRows::NoTime ? dayStart(planFinish) + 2 * SecondsPerDay
                                             : m_from + 7 * SecondsPerDay;
    // An empty or reversed range is widened to one day, keeping m_to - m_from positive for the
    // division in fittedPixelsPerDay.
    if (m_to <= m_from)
        m_to = m_from + SecondsPerDay;
    // Trails are gathered only when the caller fixed no end: only then may text beside the bars
    // widen the chart or shrink the fitted scale.
    if (options.to == ChartRows::NoTime) {
        // Any start and one pixel per day will do: each trail is measured once here and reused
        // with every scale in fittedPixelsPerDay and chartWidthAt.
        const TimeScale anyScale(m_from, 1);
        const GanttPainter painter(m_rows, m_links, anyScale, m_style);
        const QFontMetricsF metrics(m_style.font);
        for (int shown = 0; shown < m_rows.count(); ++shown) {
            const GanttPainter::Trail trail = painter.trailOf(m_rows.taskRow(shown), metrics);
            // Rows without a time or without text beyond their bar add no trail.
            if (trail.from != ChartRows::NoTime && trail.reach > 0)
                m_trails.append(trail);
        }
    }
}

double ChartDocument::fittedPixelsPerDay(double chartWidth) const
{
    // Starts from the scale that fits the whole range: 700 wide over 14 days gives 50 per day.
    double pixelsPerDay = chartWidth / (double(m_to - m_from) / SecondsPerDay);
    // Each bar's words end inside the width; words too wide for half of it
    // are left to be cut rather than shrink the whole chart.
    for (const GanttPainter::Trail &trail : m_trails) {
        const double days = double(trail.from - m_from) / SecondsPerDay;
        // A trail 10 days in with 200 of text in 700 allows (700 - 200) / 10 = 50 per day; trails
        // at or before m_from are skipped, so days is never 0.
        if (days > 0 && trail.reach < chartWidth / 2)
            pixelsPerDay = std::min(pixelsPerDay, (chartWidth - trail.reach) / days);
    }
    return pixelsPerDay;
}

double ChartDocument::chartWidthAt(const TimeScale &scale) const
{
    // The right edge at this scale is the end of the range or the furthest text end of any bar,
    // whichever lies further right.
    double width = scale.x(m_to);
    for (const GanttPainter::Trail &trail : m_trails)
        width = std::max(width, scale.x(trail.from) + trail.reach);
    return width;
}

double ChartDocument::titleHeight() const
{
    return m_style.tierHeight + 6;
}

double ChartDocument::nameColumnWidth(double limit) const
{
    const QFontMetricsF metrics(m_style.font);
    QFont boldFont = m_style.font;
    boldFont.setBold(true);
    const QFontMetricsF boldMetrics(boldFont); // summaries' names are bold
    double widest = metrics.horizontalAdvance(QStringLiteral("Task Name"));
    // Sized for as many digits as the task count has, e.g. 250 tasks measure "250", plus 10 of
    // padding.
    const double idWidth = metrics.horizontalAdvance(QString::number(m_project.taskCount())) + 10;
    for (int shown = 0; shown < m_rows.count(); ++shown) {
        const int taskRow = m_rows.taskRow(shown);
        const Task &task = m_project.task(taskRow);
        const QFontMetricsF &used = m_rows.hasChildren(taskRow) ? boldMetrics : metrics;
        const double indent = 12.0 * std::max(0, task.outlineLevel - 1);
        // horizontalAdvance runs only when the name's length times the font's widest character
        // could beat the current widest.
        if (indent + task.name.size() * used.maxWidth() > widest)
            widest = std::max(widest, indent + used.horizontalAdvance(task.name));
        // Once the cap is reached no later row can change the result, so the scan stops early.
        if (widest + idWidth + 12 >= limit)
            return limit;
    }
    return std::min(limit, widest + idWidth + 12);
}

ChartDocument::PageGrid ChartDocument::gridFor(const QSizeF &page) const
{
    PageGrid grid;
    // The names may take 35% of the page but at least 120: a 1000-wide page allows 350.
    grid.nameWidth = nameColumnWidth(std::max(120.0, page.width() * 0.35));
    // The chart keeps at least 50 even when names fill most of the page.
    grid.chartWidth = std::max(50.0, page.width() - grid.nameWidth);
    const double pixelsPerDay = m_options.scale == ChartExportOptions::Scale::FitToPageWidth
                                    ? fittedPixelsPerDay(grid.chartWidth) : m_options.pixelsPerDay;
    grid.scale = TimeScale(m_from, pixelsPerDay);
    const double body = page.height() - titleHeight() - m_style.headerHeight() - FooterHeight;
    // At least one row per page, even when the body is shorter than a row.
    grid.rowsPerPage = std::max(1, int(body / m_style.rowHeight));
    // Ceiling division: 45 rows at 20 a page give 3 row pages; no rows still give one page.
    grid.rowPages = std::max(1, (m_rows.count() + grid.rowsPerPage - 1) / grid.rowsPerPage);
    // The epsilon keeps a ratio that is 2 up to rounding at 2 column pages instead of 3.
    grid.columnPages = std::max(1, int(std::ceil(chartWidthAt(grid.scale) / grid.chartWidth - 1e-9)));
    return grid;
}

int ChartDocument::pageCount(const QSizeF &page) const
{
    const PageGrid grid = gridFor(page);
    // Pages run across columns first, index = rowPage * columnPages + columnPage, as paintPage
    // decodes it.
    return grid.rowPages * grid.columnPages;
}

// Draws rows firstRow to lastRow at y top: names at x 0, then the chart from chartLeft over
// chartWidth; lastRow below firstRow draws only the headers.
void ChartDocument::paintSlice(QPainter &painter, const TimeScale &scale, double nameWidth, double chartLeft,
                               double chartWidth, int firstRow, int lastRow, double top) const
{
    // Measured for the painter's device, so the ID column matches what is drawn there.
    const QFontMetricsF metrics(m_style.font, painter.device());
    const double header = m_style.headerHeight(), rowHeight = m_style.rowHeight;
    const double bodyHeight = std::max(0, lastRow - firstRow + 1) * rowHeight;
    painter.setFont(m_style.font);

    // The name column: its header, then ID and name per row.
    painter.fillRect(QRectF(0, top, nameWidth, header), m_style.headerBackground);
    painter.setPen(m_style.text);
    painter.drawText(QRectF(6, top, nameWidth - 12, header), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Task Name"));
    const double idWidth = metrics.horizontalAdvance(QString::number(m_project.taskCount())) + 10;
    for (int shown = firstRow; shown <= lastRow; ++shown) {
        const Task &task = m_project.task(m_rows.taskRow(shown));
        const double y = top + header + (shown - firstRow) * rowHeight;
        painter.setPen(m_style.faintText);
        painter.drawText(QRectF(2, y, idWidth - 6, rowHeight), Qt::AlignVCenter | Qt::AlignRight, QString::number(task.id));
        // A blank row keeps its ID but gets no name.
        if (task.blank)
            continue;
        QFont font = m_style.font;
        // Rows with children are named in bold; the font is reset below so the next ID is drawn in
        // the normal face.
        font.setBold(m_rows.hasChildren(m_rows.taskRow(shown)));
        painter.setFont(font);
        painter.setPen(m_style.text);
        const double indent = 12.0 * std::max(0, task.outlineLevel - 1);
        const QRectF box(idWidth + indent, y, nameWidth - idWidth - indent - 6, rowHeight);
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(font, painter.device()).elidedText(task.name, Qt::ElideRight, box.width()));
        painter.setFont(m_style.font);
    }
    painter.setPen(m_style.headerLine);
    painter.drawLine(QLineF(nameWidth - 0.5, top, nameWidth - 0.5, top + header + bodyHeight));
    painter.drawLine(QLineF(0, top + header - 0.5, nameWidth, top + header - 0.5));

    // The chart: header and body, moved so that chart x chartLeft lands at nameWidth.
    GanttPainter gantt(m_rows, m_links, scale, m_style);
    gantt.setCalendar(&m_workingTime);
    gantt.setConflictReason(m_conflictReason);
    gantt.setToday(m_today);
    painter.save();
    // The clip keeps header and bars out of the name column and the footer.
    painter.setClipRect(QRectF(nameWidth, top, chartWidth, header + bodyHeight));
    // Moves chart x chartLeft onto page x nameWidth: chartLeft 700 with nameWidth 250 shifts by
    // -450.
    painter.translate(nameWidth - chartLeft, top);
    gantt.paintHeader(painter, chartLeft, chartLeft + chartWidth);
    // The body paints in whole-chart row coordinates, so the origin moves up by firstRow rows and
    // row firstRow lands just below the header.
    painter.translate(0, header - firstRow * rowHeight);
    if (lastRow >= firstRow)
        gantt.paintBody(painter, QRectF(chartLeft, firstRow * rowHeight, chartWidth, bodyHeight));
    // Clip and translation are dropped before the outer frame is drawn in page coordinates.
    painter.restore();
    painter.setPen(m_style.headerLine);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, top + 0.5, nameWidth + chartWidth - 1, header + bodyHeight - 1));
}

void ChartDocument::paintPage(QPainter &painter, const QSizeF &page, int index) const
{
    const PageGrid grid = gridFor(page);
    // With 3 column pages, index 4 is row page 1, column page 1.
    const int rowPage = index / grid.columnPages, columnPage = index % grid.columnPages;
    const int firstRow = rowPage * grid.rowsPerPage;
    // The last row page may be short: 45 rows at 20 a page put rows 40 to 44 on the third.
    const int lastRow = std::min(m_rows.count(), firstRow + grid.rowsPerPage) - 1;
    const double chartLeft = columnPage * grid.chartWidth;
    // The last column page narrows to what is left of the chart, never below 1.
    const double chartWidth = std::min(grid.chartWidth, std::max(1.0, chartWidthAt(grid.scale) - chartLeft));

    painter.save();
    QFont titleFont = m_style.font;
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(m_style.text);
    const QString title = m_project.title().isEmpty() ? m_project.name() : m_project.title();
    painter.drawText(QRectF(0, 0, page.width(), titleHeight()), Qt::AlignLeft | Qt::AlignTop, title);
    paintSlice(painter, grid.scale, grid.nameWidth, chartLeft, chartWidth, firstRow, lastRow, titleHeight());
    painter.setFont(m_style.font);
    painter.setPen(m_style.faintText);
    QString footer = QStringLiteral("Page %1 of %2").arg(index + 1).arg(grid.rowPages * grid.columnPages);
    // Problems are listed only in the first page's footer, ahead of the page number.
    if (index == 0 && !problems().isEmpty())
        footer = problems().join(QLatin1Char(' ')) + QStringLiteral("   ") + footer;
    painter.drawText(QRectF(0, page.height() - FooterHeight, page.width(), FooterHeight),
                     Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap, footer);
    painter.restore();
}

void ChartDocument::print(QPagedPaintDevice &device) const
{
    QPainter painter(&device);
    if (!painter.isActive())
        throw vantor::Failure(75, QStringLiteral("cannot start printing"));
    // Lay out in 1/96 inch whatever the device's resolution.
    const double scale = device.logicalDpiX() / 96.0;
    // Taken in device pixels, then divided back into layout units for the page size.
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QSizeF page(paintRect.width() / scale, paintRect.height() / scale);
    const int pages = pageCount(page);
    painter.scale(scale, scale);
    for (int index = 0; index < pages; ++index) {
        // newPage comes before each page after the first; a refusal ends printing with a Failure.
        if (index > 0 && !device.newPage())
            throw vantor::Failure(75, QStringLiteral("cannot start page %1").arg(index + 1));
        paintPage(painter, page, index);
    }
}

QSize ChartDocument::pictureSize() const
{
    // Pictures allow names up to 600 wide instead of a share of a page.
    const double nameWidth = nameColumnWidth(600);
    // Fitted pictures give the chart pictureWidth less the names, at least 200; otherwise the
    // chart's full width at the fixed scale.
    const double chartWidth = m_options.scale == ChartExportOptions::Scale::FitToPageWidth
                                  ? std::max(200.0, m_options.pictureWidth - nameWidth)
                                  : chartWidthAt(TimeScale(m_from, m_options.pixelsPerDay));
    // Each problem adds one FooterHeight line below the rows.
    const double notes = problems().isEmpty() ? 0 : FooterHeight * problems().size();
    const double height = titleHeight() + m_style.headerHeight() + double(m_rows.count()) * m_style.rowHeight + notes;
    return QSizeF(std::ceil(nameWidth + chartWidth), std::ceil(height)).toSize();
}

void ChartDocument::paintPicture(QPainter &painter) const
{
    const QSize size = pictureSize();
    // Same limit as in pictureSize, so the name column agrees with the size already computed.
    const double nameWidth = nameColumnWidth(600);
    // Taken from the rounded size, so a fitted scale fills exactly the width the picture has.
    const double chartWidth = size.width() - nameWidth;
    const TimeScale scale(m_from, m_options.scale == ChartExportOptions::Scale::FitToPageWidth
                                      ? fittedPixelsPerDay(chartWidth)
                                      : m_options.pixelsPerDay);
    painter.fillRect(QRect(QPoint(0, 0), size), m_style.background);
    QFont titleFont = m_style.font;
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(m_style.text);
    const QString title = m_project.title().isEmpty() ? m_project.name() : m_project.title();
    painter.drawText(QRectF(6, 0, size.width() - 12, titleHeight()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // All rows in one slice from chart x 0; with no rows lastRow is -1 and only headers are drawn.
    paintSlice(painter, scale, nameWidth, 0, chartWidth, 0, m_rows.count() - 1, titleHeight());
    painter.setFont(m_style.font);
    painter.setPen(m_style.conflict);
    double y = titleHeight() + m_style.headerHeight() + double(m_rows.count()) * m_style.rowHeight;
    for (const QString &problem : problems()) {
        painter.drawText(QRectF(6, y, size.width() - 12, FooterHeight), Qt::AlignLeft | Qt::AlignVCenter, problem);
        y += FooterHeight;
    }
}

void exportChart(const ChartDocument &document, const QString &path)
{
    // Compared in lower case, so "OUT.PNG" counts as PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    SaveTarget target(path, SaveTarget::Content::Chart);
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        target.fail(QStringLiteral("the name must end in .pdf, .png or .svg"));
    const QSize size = document.pictureSize();
    // The size limits are checked before the target is opened.
    if (suffix == QLatin1String("png")
        && (size.width() > MaxPictureSide || size.height() > MaxPictureSide || qint64(size.width()) * size.height() > MaxPicturePixels))
        target.fail(QStringLiteral("the picture would be %1 x %2 pixels, more than a PNG picture can be made of; "
                                   "export the expanded rows only, a shorter date range, or to PDF")
                        .arg(size.width())
                        .arg(size.height()));
    // Drawn into the new file beside the target; a failed write anywhere
    // shows in the commit, and the target stays as it was.
    QIODevice &file = target.open();
    if (suffix == QLatin1String("pdf")) {
        QPdfWriter writer(&file);
        // Landscape A4 at 300 dpi with 10 mm margins; print scales its 1/96 inch layout by 3.125
        // for this resolution.
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        writer.setTitle(QFileInfo(path).completeBaseName());
        writer.setCreator(QStringLiteral("planhost"));
        try {
            document.print(writer);
        } catch (const vantor::Failure &failure) {
            target.fail(failure.description());
        }
    } else if (suffix == QLatin1String("png")) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            document.paintPicture(painter);
        }
        // Encoded in memory first: libpng fails a short write by jumping out
        // of the encoder, which leaves the encoder's buffers behind and
        // prints its own message; a write of the finished bytes fails plainly.
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            target.fail(QStringLiteral("the picture could not be made"));
        // A write that stores fewer bytes than the encoded size counts as failed.
        if (file.write(encoded) != encoded.size())
            target.fail(file.errorString());
    } else {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(QFileInfo(path).completeBaseName());
        generator.setDescription(QStringLiteral("Gantt chart made by planhost"));
        QPainter painter;
        if (!painter.begin(&generator))
            target.fail(QStringLiteral("the drawing could not be begun"));
        document.paintPicture(painter);
        painter.end();
    }
    target.commit();
}

int runExportCommand(int &argc, char **argv, const QStringList &arguments,
                     const std::function<Project(const QString &path)> &readPlan)
{
    // Exactly three entries are expected, with the output name at index 1 and the input at index
    // 2.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "planhost: usage: planhost --export OUT.pdf|OUT.png|OUT.svg IN\n");
        return 2;
    }
    // No window is shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the variable is set, since Qt chooses the platform when the application is
    // constructed.
    QGuiApplication application(argc, argv);
    const QString output = arguments[1], input = arguments[2];
    try {
        // Before the plan is read: the plan itself is never drawn over.
        SaveTarget::check(output, SaveTarget::Content::Chart, input);
        const Project project = readPlan(input);
        const ChartRows rows(&project);
        const ChartDocument document(project, rows, ChartExportOptions{});
        exportChart(document, output);
        // Problems found in the plan are printed after a successful export and leave the exit
        // status 0.
        for (const QString &problem : document.problems())
            std::fprintf(stderr, "planhost: %s: %s\n", qPrintable(input), qPrintable(problem));
    } catch (const vantor::Failure &failure) {
        std::fprintf(stderr, "planhost: %s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}

} // namespace planhost
