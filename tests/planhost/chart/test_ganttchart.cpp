// The chart drawn by its own painter: bars, milestones and collapsed
// summaries checked by their pixels, the link index against a plain search,
// the exports' PDF pages (through pdftoppm) and SVG text, plans the chart
// cannot fully draw, and `planhost --export`.
#include "chartdocument.h"
#include "chartlinks.h"
#include "chartrows.h"
#include "failure.h"
#include "ganttpainter.h"
#include "testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace planhost;

namespace {

// This is the plans' base day; at() counts days and hours from it in local time.
const QDate Monday(2026, 3, 2);

QDateTime at(int day, int hour)
{
    return QDateTime(Monday.addDays(day), QTime(hour, 0));
}

struct Row
{
    QString name;
    int level = 1;
    // Any negative start leaves the task without dates. finishDay is read only when startDay is
    // set.
    int startDay = -1; // -1: no dates
    int finishDay = -1;
    bool milestone = false;
    bool critical = false;
    QString predecessors{};
};

// Tasks start at 08:00 and finish at 17:00 on their days; a milestone finishes where it starts.
// Links are set in a second pass so a row can name a later row. Summary flags are worked out last,
// from the finished outline.
Project plan(const QList<Row> &rows)
{
    Project project;
    project.setName(QStringLiteral("Chart test"));
    for (const Row &row : rows) {
        Task &task = project.addTask(row.name);
        if (row.startDay >= 0) {
            task.start = at(row.startDay, 8);
            task.finish = row.milestone ? task.start : at(row.finishDay, 17);
        }
        task.milestone = row.milestone;
        task.critical = row.critical;
        // The outline level goes on the task just added, which is the last index.
        project.setOutlineLevel(project.taskCount() - 1, row.level);
    }
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].predecessors.isEmpty())
            project.setPredecessorsText(i, rows[i].predecessors);
    project.updateSummaryFlags();
    return project;
}

// PDF text as pdftotext reads it, pages apart by form feeds; "" without it.
QString pdfText(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // This waits up to 60 s. A missing or too slow program gives an empty string, so callers
    // either check for the program first or see their texts fail to match.
    return pdftotext.waitForFinished(60000) ? QString::fromUtf8(pdftotext.readAllStandardOutput()) : QString();
}

// The chart of a plan painted into a picture at a zoom, from its first day.
struct Painted
{
    // The optional change runs before the links are rebuilt, so collapsed rows are already settled
    // when the links are laid out. Time zero is Monday midnight, so at(0, 8) lies 8/24 of a day
    // right of the left edge. The image is 800 pixels wide and at least one row tall, even for an
    // empty plan.
    Painted(const Project &project, double pixelsPerDay, const std::function<void(ChartRows &)> &change = {})
        : rows(&project)
    {
        if (change)
            change(rows);
        links.rebuild(rows);
        scale = TimeScale(wallSeconds(QDateTime(Monday, QTime(0, 0))), pixelsPerDay);
        image = QImage(800, style.rowHeight * std::max(1, rows.count()), QImage::Format_RGB32);
        QPainter painter(&image);
        GanttPainter gantt(rows, links, scale, style);
        gantt.paintBody(painter, QRectF(image.rect()));
    }
    double x(const QDateTime &moment) const { return scale.x(moment); }
    int midY(int shownRow) const { return shownRow * style.rowHeight + style.rowHeight / 2; }
    // x is floored, so an edge at 15.9 is looked up in column 15.
    QColor pixel(double x, int y) const { return image.pixelColor(int(std::floor(x)), y); }

    ChartRows rows;
    ChartLinks links;
    ChartStyle style;
    TimeScale scale;
    QImage image;
};

// This scans rows top to top+height-1 across the full width and stops at the first pixel of
// exactly that colour.
bool rowHasColour(const QImage &image, int top, int height, const QColor &colour)
{
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Every pixel colour of an image and how often it occurs.
bool imageHasColour(const QImage &image, const QColor &colour)
{
    // The whole image is scanned as one band.
    return rowHasColour(image, 0, image.height(), colour);
}

} // namespace

class TestGanttChart : public QObject
{
    Q_OBJECT
private slots:
    void barCoversItsDates_data();
    void barCoversItsDates();
    void milestoneSitsAtItsDate();
    void conflictMarkedWhereTheHookNamesOne();
    void collapsedSummaryHidesItsChildrenBars();
    void summaryWithoutDatesSpansItsChildren();
    void linksFoundFromEveryRowTheyPass();
    void rowsAndLinksUpdatedInPlaceMatchARebuild();
    void headerTiersFitTheZoom_data();
    void headerTiersFitTheZoom();
    void awkwardPlansSayWhatIsNotDrawn_data();
    void awkwardPlansSayWhatIsNotDrawn();
    void pdfPagesRepeatHeaderAndNames_data();
    void pdfPagesRepeatHeaderAndNames();
    void svgHoldsNamesAndBars();
    void printedWordsAreWhole_data();
    void printedWordsAreWhole();
    void pngTooLargeIsRefused();
    void exportCommand_data();
    void exportCommand();
};

void TestGanttChart::barCoversItsDates_data()
{
    QTest::addColumn<bool>("critical");
    QTest::addColumn<double>("pixelsPerDay");
    QTest::newRow("task, days wide") << false << 48.0;
    QTest::newRow("critical task, days wide") << true << 48.0;
    QTest::newRow("task, hours wide") << false << 480.0;
}

void TestGanttChart::barCoversItsDates()
{
    QFETCH(bool, critical);
    QFETCH(double, pixelsPerDay);
    const Project project = plan({{"Build", 1, 0, 1, false, critical}});
    const Painted chart(project, pixelsPerDay);
    const QColor fill = critical ? chart.style.critical : chart.style.bar;
    // At 48 px per day the bar runs from 16 (08:00 of day 0) to 82 (17:00 of day 1). At 480 px per
    // day it runs from 160 to 820, past the 800-pixel image. So the samples stop at 799 and the
    // right-side check is skipped.
    const double start = chart.x(at(0, 8)), finish = chart.x(at(1, 17));
    // The bar's fill from just after its start to just before its finish,
    // above the progress band, and nothing of it outside its dates.
    const int y = chart.midY(0) - 4;
    // Every third pixel is sampled, keeping 2 pixels clear of each end.
    for (double x = start + 2; x < std::min(finish - 2, 799.0); x += 3)
        QCOMPARE(chart.pixel(x, y), fill);
    QVERIFY(chart.pixel(start - 3, y) != fill);
    if (finish + 3 < 800)
        QVERIFY(chart.pixel(finish + 3, y) != fill);
}

void TestGanttChart::milestoneSitsAtItsDate()
{
    const Project project = plan({{"Kick-off", 1, 2, 2, true}});
    const Painted chart(project, 48);
    const double x = chart.x(at(2, 8));
    QCOMPARE(chart.pixel(x, chart.midY(0)), chart.style.milestone);
    // A diamond: solid at its centre, nothing at its corners' sides.
    QVERIFY(chart.pixel(x - chart.style.rowHeight * 0.45, chart.midY(0)) != chart.style.milestone);
    QVERIFY(chart.pixel(x, chart.midY(0) - chart.style.rowHeight / 2 + 1) != chart.style.milestone);
}

void TestGanttChart::conflictMarkedWhereTheHookNamesOne()
{
    const Project project = plan({{"Fine", 1, 3, 4}, {"Too early", 1, 3, 4}});
    ChartRows rows(&project);
    ChartLinks links(rows);
    ChartStyle style;
    const TimeScale scale(wallSeconds(QDateTime(Monday, QTime(0, 0))), 48);
    QImage image(400, 2 * style.rowHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    GanttPainter gantt(rows, links, scale, style);
    // The hook gives a reason only for row 1; an empty string means no conflict.
    gantt.setConflictReason([](int row) { return row == 1 ? QStringLiteral("starts before its predecessor finishes") : QString(); });
    gantt.paintBody(painter, QRectF(image.rect()));
    painter.end();
    // The mark sits just left of the bar of the task named, and of no other.
    const QRect left(int(scale.x(at(3, 8))) - style.rowHeight, 0, style.rowHeight, style.rowHeight);
    QVERIFY(!rowHasColour(image.copy(left), 0, style.rowHeight, style.conflict));
    QVERIFY(rowHasColour(image.copy(left.translated(0, style.rowHeight)), 0, style.rowHeight, style.conflict));
}

void TestGanttChart::collapsedSummaryHidesItsChildrenBars()
{
    const Project project = plan({{"Phase", 1, 0, 6}, {"Design", 2, 0, 2}, {"Build", 2, 3, 6}, {"After", 1, 7, 8}});
    const Painted expanded(project, 40);
    QCOMPARE(expanded.rows.count(), 4);
    QVERIFY(rowHasColour(expanded.image, expanded.style.rowHeight, expanded.style.rowHeight, expanded.style.bar));

    // Collapsing row 0 hides its two children. That leaves 2 shown rows; shown row 1 is task row 3
    // (After), and hidden task row 1 has no shown row (-1).
    const Painted collapsed(project, 40, [](ChartRows &rows) { rows.setCollapsed(0, true); });
    QCOMPARE(collapsed.rows.count(), 2);
    QCOMPARE(collapsed.rows.taskRow(1), 3);
    QCOMPARE(collapsed.rows.shownRow(1), -1);
    // The summary still spans its children; below it is the next task only.
    QVERIFY(rowHasColour(collapsed.image, 0, collapsed.style.rowHeight, collapsed.style.summary));
    const double childX = collapsed.x(at(1, 8));
    // At day 1, inside Design's dates, shown row 1 now belongs to After (days 7 to 8), so no bar
    // is drawn there. After's own bar is found at day 7 noon.
    QCOMPARE(collapsed.pixel(childX, collapsed.midY(1) - 4) == collapsed.style.bar, false);
    QCOMPARE(collapsed.pixel(collapsed.x(at(7, 12)), collapsed.midY(1) - 4), collapsed.style.bar);
}

void TestGanttChart::summaryWithoutDatesSpansItsChildren()
{
    // Phase and Sub have no dates of their own. Sub spans its only child, Build, from day 4 at
    // 08:00. Phase spans from Design's start (day 1, 08:00) to Build's finish (day 9, 17:00),
    // reaching its grandchild through Sub.
    Project project = plan({{"Phase", 1}, {"Design", 2, 1, 2}, {"Sub", 2}, {"Build", 3, 4, 9}});
    const ChartRows rows(&project);
    QCOMPARE(rows.spanStart(0), wallSeconds(at(1, 8)));
    QCOMPARE(rows.spanFinish(0), wallSeconds(at(9, 17)));
    QCOMPARE(rows.spanStart(2), wallSeconds(at(4, 8)));
    QVERIFY(rows.problems().isEmpty());
}

void TestGanttChart::linksFoundFromEveryRowTheyPass()
{
    QList<Row> rows;
    for (int i = 0; i < 3000; ++i)
        rows.append({QStringLiteral("T%1").arg(i), 1, i % 30, i % 30 + 1});
    QRandomGenerator random(7);
    for (int i = 1; i < rows.size(); ++i) {
        // Mostly near links, some across the whole plan.
        const int span = random.bounded(10) == 0 ? random.bounded(i) + 1 : random.bounded(std::min(i, 40)) + 1;
        // Predecessor numbers are 1-based. Row i names number i + 1 - span, which is index i -
        // span.
        rows[i].predecessors = QString::number(i + 1 - span);
    }
    const Project project = plan(rows);
    ChartRows chartRows(&project);
    chartRows.setCollapsed(0, false);
    const ChartLinks links(chartRows);
    QCOMPARE(links.count(), 2999);
    // The windows cover a single row, the plan's start and end, the middle, and all rows at once.
    for (const auto &[first, last] : QList<QPair<int, int>>{{0, 0}, {0, 40}, {1500, 1530}, {2990, 2999}, {777, 777}, {0, 2999}}) {
        int expected = 0;
        // This is a brute-force count. A link between rows from and i passes a window when its row
        // range overlaps it. For example, window [0,0] counts only the link that reaches row 0.
        for (int i = 1; i < rows.size(); ++i) {
            const int from = rows[i].predecessors.toInt() - 1;
            expected += std::min(from, i) <= last && std::max(from, i) >= first;
        }
        int found = 0;
        links.linksPassing(first, last, [&](const ChartLink &link) {
            QVERIFY(std::min(link.fromRow, link.toRow) <= last && std::max(link.fromRow, link.toRow) >= first);
            ++found;
        });
        QCOMPARE(found, expected);
    }
}

// Edits of values read again in place (the chart after an edit in the
// window) leave the rows and links a fresh layout of the plan would have;
// an edit that reaches the outline is refused for a rebuild.
void TestGanttChart::rowsAndLinksUpdatedInPlaceMatchARebuild()
{
    QList<Row> rows;
    for (int i = 0; i < 400; ++i) {
        // Every tenth row a summary; every fortieth one without dates of its own.
        const bool summary = i % 10 == 0;
        const bool undated = i % 40 == 0 || i % 97 == 5;
        rows.append({QStringLiteral("T%1").arg(i), summary ? 1 : 2, undated ? -1 : i % 20, undated ? -1 : i % 20 + 2});
    }
    Project project = plan(rows);
    ChartRows chartRows(&project);
    chartRows.setCollapsed(30, true);
    ChartLinks links(chartRows);
    // This collects sorted (from, to, type) triples of every link passing any shown row, so the
    // comparison ignores order.
    const auto allLinks = [](const ChartLinks &of, int count) {
        QList<std::tuple<int, int, int>> found;
        of.linksPassing(0, count - 1, [&](const ChartLink &link) { found.append({link.fromRow, link.toRow, int(link.type)}); });
        std::sort(found.begin(), found.end());
        return found;
    };
    QRandomGenerator random(17);
    int inPlace = 0;
    for (int step = 0; step < 600; ++step) {
        const int row = random.bounded(project.taskCount());
        Task &task = project.taskAt(row);
        // There are five kinds of edit: new dates (the finish may fall before the start), cleared
        // dates, cleared links, new links, and a new outline level. A refused link or level leaves
        // the plan as it was.
        switch (random.bounded(5)) {
        case 0: task.start = at(random.bounded(60), 8); task.finish = task.start.addDays(random.bounded(-2, 5)); break;
        case 1: task.start = task.finish = QDateTime(); break;
        case 2: project.setPredecessorsText(row, QString()); break;
        case 3: {
            const int other = random.bounded(project.taskCount());
            try {
                project.setPredecessorsText(row, QStringLiteral("%1SS+1d,%2").arg(other + 1).arg(random.bounded(row + 1) + 1));
            } catch (const vantor::Failure &) {
                // A circle: the links stay as they were.
            }
            break;
        }
        default:
            try {
                project.setOutlineLevel(row, random.bounded(1, 4));
            } catch (const vantor::Failure &) {
                // Deeper than the row above allows.
            }
            break;
        }
        // update returns false when the edit needs a full layout; then rows and links are both
        // rebuilt.
        if (chartRows.update(row, row)) {
            ++inPlace;
            links.update(chartRows, row, row);
        } else {
            chartRows.rebuild();
            links.rebuild(chartRows);
        }
        // The reference layout copies the collapsed rows, so both layouts show the same rows.
        ChartRows fresh(&project);
        for (int at = 0; at < project.taskCount(); ++at) {
            if (chartRows.isCollapsed(at))
                fresh.setCollapsed(at, true);
        }
        QCOMPARE(chartRows.count(), fresh.count());
        for (int at = 0; at < project.taskCount(); ++at) {
            QCOMPARE(chartRows.spanStart(at), fresh.spanStart(at));
            QCOMPARE(chartRows.spanFinish(at), fresh.spanFinish(at));
        }
        QCOMPARE(chartRows.planStart(), fresh.planStart());
        QCOMPARE(chartRows.planFinish(), fresh.planFinish());
        QCOMPARE(chartRows.problems(), fresh.problems());
        QCOMPARE(allLinks(links, chartRows.count()), allLinks(ChartLinks(fresh), fresh.count()));
    }
    // Both ways were taken often.
    QVERIFY(inPlace > 100 && inPlace < 500);
}

void TestGanttChart::headerTiersFitTheZoom_data()
{
    QTest::addColumn<double>("pixelsPerDay");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("lower");
    QTest::newRow("days and hours") << 480.0 << int(TimeUnit::Day) << int(TimeUnit::Hour);
    QTest::newRow("weeks and days") << 24.0 << int(TimeUnit::Week) << int(TimeUnit::Day);
    QTest::newRow("months and weeks") << 5.0 << int(TimeUnit::Month) << int(TimeUnit::Week);
    QTest::newRow("years and months") << 0.5 << int(TimeUnit::Year) << int(TimeUnit::Month);
    QTest::newRow("centuries") << 0.005 << int(TimeUnit::Year) << int(TimeUnit::Year);
}

void TestGanttChart::headerTiersFitTheZoom()
{
    QFETCH(double, pixelsPerDay);
    QFETCH(int, upper);
    QFETCH(int, lower);
    // The origin is 0, so only the zoom picks the tiers.
    const TimeScale scale(0, pixelsPerDay);
    QCOMPARE(int(scale.upperTier().unit), upper);
    QCOMPARE(int(scale.lowerTier().unit), lower);
    // Cells of the lower tier tile the time without gaps and are wide enough to read.
    const qint64 from = wallSeconds(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    // The stretch covered is 2000 pixels wide; at 24 px per day that is about 83 days.
    const qint64 to = from + qint64(2000 / pixelsPerDay * SecondsPerDay);
    const QList<TimeCell> cells = TimeScale::cells(scale.lowerTier(), from, to);
    QVERIFY(cells.size() > 2);
    for (int i = 1; i < cells.size(); ++i)
        QCOMPARE(cells[i].start, cells[i - 1].end);
    // Each neighbouring pair of cells must share a boundary, and cell 1 must be at least 12 pixels
    // wide.
    QVERIFY(scale.x(cells[1].end) - scale.x(cells[1].start) >= 12);
}

void TestGanttChart::awkwardPlansSayWhatIsNotDrawn_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QString>("said");
    QTest::newRow("no tasks") << QList<Row>{} << "no tasks";
    QTest::newRow("no dates") << QList<Row>{{"A"}, {"B"}} << "No task has dates";
    QTest::newRow("one task") << QList<Row>{{"Only", 1, 0, 0}} << "";
    QTest::newRow("one undated among dated") << QList<Row>{{"A", 1, 0, 2}, {"B"}} << "Task 2 has no dates";
    QTest::newRow("finish before start") << QList<Row>{{"A", 1, 0, 2}, {"Back", 1, 5, 3}} << "Task 2 finishes before it starts";
    // Then gets no dates from plan(). The test body gives it dates in 1712, so the span reads 2026
    // - 1712 = 314 years.
    QTest::newRow("centuries apart") << QList<Row>{{"Then", 1, -1, -1}, {"Now", 1, 0, 2}}
                                      << "The dates span 314 years (1712 to 2026)";
}

void TestGanttChart::awkwardPlansSayWhatIsNotDrawn()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QString, said);
    Project project = plan(rows);
    // Dates that plan() cannot make are set here, chosen by row tag.
    if (QString(QTest::currentDataTag()) == QLatin1String("centuries apart")) {
        project.taskAt(0).start = QDateTime(QDate(1712, 5, 1), QTime(8, 0));
        project.taskAt(0).finish = QDateTime(QDate(1712, 5, 3), QTime(17, 0));
    }
    if (QString(QTest::currentDataTag()) == QLatin1String("finish before start")) {
        project.taskAt(1).start = at(5, 8);
        project.taskAt(1).finish = at(3, 17);
    }
    const ChartRows chartRows(&project);
    const QString problems = chartRows.problems().join(QLatin1Char(' '));
    if (said.isEmpty())
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    else
        QVERIFY2(problems.contains(said), qPrintable(problems));

    // Every export still works and carries the same words.
    vantor::test::TempTree tree;
    for (const QString &name : {QStringLiteral("chart.png"), QStringLiteral("chart.pdf"), QStringLiteral("chart.svg")}) {
        // The file kind follows the extension, and each export must write a non-empty file.
        const ChartDocument document(project, chartRows, ChartExportOptions{});
        exportChart(document, tree.path(name));
        QVERIFY2(QFileInfo(tree.path(name)).size() > 0, qPrintable(name));
    }
    if (!said.isEmpty()) {
        QFile svg(tree.path(QStringLiteral("chart.svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        // SVG text is HTML-escaped, so the expected words are escaped the same way.
        QVERIFY(QString::fromUtf8(svg.readAll()).contains(said.toHtmlEscaped()));
    }
    // A task that runs backwards is marked, not drawn as a bar.
    if (QString(QTest::currentDataTag()) == QLatin1String("finish before start")) {
        const Painted chart(project, 40);
        QVERIFY(!rowHasColour(chart.image, chart.style.rowHeight, chart.style.rowHeight, chart.style.bar));
        QVERIFY(rowHasColour(chart.image, chart.style.rowHeight, chart.style.rowHeight, chart.style.conflict));
    }
}

void TestGanttChart::pdfPagesRepeatHeaderAndNames_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("severalAcross");
    QTest::newRow("fit to page width") << int(ChartExportOptions::Scale::FitToPageWidth) << false;
    QTest::newRow("actual size across pages") << int(ChartExportOptions::Scale::ActualSize) << true;
}

void TestGanttChart::pdfPagesRepeatHeaderAndNames()
{
    QFETCH(int, scale);
    QFETCH(bool, severalAcross);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is not installed");
    QList<Row> rows;
    // There are 70 rows, each 3 days long and starting one day after the row before.
    for (int i = 0; i < 70; ++i)
        rows.append({QStringLiteral("Task number %1").arg(i + 1), 1, i, i + 3});
    const Project project = plan(rows);
    const ChartRows chartRows(&project);
    ChartExportOptions options;
    options.scale = ChartExportOptions::Scale(scale);
    options.pixelsPerDay = 40;
    const ChartDocument document(project, chartRows, options);
    vantor::test::TempTree tree;
    exportChart(document, tree.path(QStringLiteral("chart.pdf")));

    QProcess pdftoppm;
    // pdftoppm writes one 40 dpi PNG per page into the temp tree with the prefix "page". They are
    // listed in name order.
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                               tree.path(QStringLiteral("chart.pdf")), tree.path(QStringLiteral("page"))});
    QVERIFY(pdftoppm.waitForFinished(60000));
    QCOMPARE(pdftoppm.exitCode(), 0);
    const QStringList pages = QDir(tree.path(QString())).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    QVERIFY(pages.size() >= 2); // 70 rows do not fit one landscape A4 page
    if (severalAcross)
        QVERIFY(pages.size() >= 4);
    int pagesWithBars = 0;
    for (const QString &name : pages) {
        const QImage page(tree.path(name));
        QVERIFY(!page.isNull());
        // The header band of the name column, top left, on every page.
        const QImage corner = page.copy(0, 0, page.width() / 5, page.height() / 6);
        QVERIFY2(imageHasColour(corner, ChartStyle().headerBackground), qPrintable(name));
        pagesWithBars += imageHasColour(page, ChartStyle().bar);
    }
    // Up to half the pages may have no bars.
    QVERIFY(pagesWithBars >= pages.size() / 2);

    // Every name is printed, whole, in the name column of each page across.
    const QStringList texts = pdfText(tree.path(QStringLiteral("chart.pdf"))).split(QLatin1Char('\f'));
    for (const Row &row : std::as_const(rows)) {
        // \b stops "Task number 1" from matching inside "Task number 10".
        const QRegularExpression name(QRegularExpression::escape(row.name) + QStringLiteral("\\b"));
        const qsizetype printedOn = std::count_if(texts.begin(), texts.end(), [&](const QString &text) { return text.contains(name); });
        // When the chart runs across several page columns, each name must appear on at least two
        // pages.
        QVERIFY2(printedOn >= (severalAcross ? 2 : 1), qPrintable(row.name));
    }
}

void TestGanttChart::printedWordsAreWhole_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("fit to page width") << int(ChartExportOptions::Scale::FitToPageWidth);
    QTest::newRow("actual size") << int(ChartExportOptions::Scale::ActualSize);
}

// The words beside the last bars and the bold names of summaries are
// printed whole, not cut at the plan's finish or the name column's edge.
void TestGanttChart::printedWordsAreWhole()
{
    QFETCH(int, scale);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    // Handover falls on day 10, which is 12 March. The summary's long name, the resources of row 2
    // and that date must all come out whole in the extracted text.
    Project project = plan({{"Programme of works for the whole site", 1, 0, 10},
                            {"Survey", 2, 0, 3},
                            {"Clear the ground", 2, 4, 10, false, false, "2"},
                            {"Handover", 2, 10, 10, true, false, "3"}});
    project.setResourceNamesText(2, QStringLiteral("Nightshift Maintenance Crew"));
    const ChartRows rows(&project);
    ChartExportOptions options;
    options.scale = ChartExportOptions::Scale(scale);
    const ChartDocument document(project, rows, options);
    vantor::test::TempTree tree;
    exportChart(document, tree.path(QStringLiteral("chart.pdf")));
    const QString text = pdfText(tree.path(QStringLiteral("chart.pdf")));
    for (const char *words : {"Programme of works for the whole site", "Nightshift Maintenance Crew", "12 Mar"})
        QVERIFY2(text.contains(QLatin1String(words)), qPrintable(QLatin1String(words) + QLatin1String(" in:\n") + text));
}

void TestGanttChart::svgHoldsNamesAndBars()
{
    const Project project = plan({{"Design the roof", 1, 0, 3}, {"Raise the walls", 1, 4, 8, false, false, "1"}});
    const ChartRows rows(&project);
    const ChartDocument document(project, rows, ChartExportOptions{});
    vantor::test::TempTree tree;
    exportChart(document, tree.path(QStringLiteral("chart.svg")));
    QFile file(tree.path(QStringLiteral("chart.svg")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    QVERIFY(svg.startsWith(QLatin1String("<?xml")));
    QVERIFY(svg.contains(QLatin1String("Design the roof")));
    QVERIFY(svg.contains(QLatin1String("Raise the walls")));
    QVERIFY(svg.contains(QLatin1String("March 2026")) || svg.contains(QLatin1String("Mar 2026")));
    QVERIFY(svg.contains(ChartStyle().bar.name(), Qt::CaseInsensitive));
    QVERIFY(svg.contains(ChartStyle().link.name(), Qt::CaseInsensitive));
}

void TestGanttChart::pngTooLargeIsRefused()
{
    Project project;
    // The plan has 2000 dated rows and uses the default options.
    for (int i = 0; i < 2000; ++i) {
        Task &task = project.addTask(QStringLiteral("T"));
        task.start = at(0, 8);
        task.finish = at(1, 17);
    }
    const ChartRows rows(&project);
    const ChartDocument document(project, rows, ChartExportOptions{});
    vantor::test::TempTree tree;
    try {
        exportChart(document, tree.path(QStringLiteral("huge.png")));
        QFAIL("a picture 2,000 rows tall was made");
    } catch (const vantor::Failure &failure) {
        // The refusal must mention PDF, and no partial PNG may be left behind.
        QVERIFY2(failure.description().contains(QLatin1String("PDF")), qPrintable(failure.description()));
    }
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("huge.png"))));
}

void TestGanttChart::exportCommand_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("validInput");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("pdf") << "out.pdf" << true << 0 << "";
    QTest::newRow("png") << "out.png" << true << 0 << "";
    QTest::newRow("svg") << "out.svg" << true << 0 << "";
    QTest::newRow("unknown kind") << "out.doc" << true << 1 << ".pdf, .png or .svg";
    QTest::newRow("no plan") << "out.pdf" << false << 1 << "missing.xml";
}

void TestGanttChart::exportCommand()
{
    QFETCH(QString, output);
    QFETCH(bool, validInput);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    vantor::test::TempTree tree;
    // The sample plans the program folder ships, read in place.
    const QString input = validInput ? QDir(vantor::test::testDataDir()).filePath(QStringLiteral("../../resources/Samples/Website Build.xml"))
                                     : tree.path(QStringLiteral("missing.xml"));
    QProcess planhost;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DISPLAY is removed, so the export must run with no X display to draw on.
    environment.remove(QStringLiteral("DISPLAY"));
    planhost.setProcessEnvironment(environment);
    planhost.start(vantor::test::planhostProgram(), {QStringLiteral("--export"), tree.path(output), input});
    QVERIFY(planhost.waitForFinished(60000));
    QCOMPARE(planhost.exitCode(), exitCode);
    const QString stderrText = QString::fromLocal8Bit(planhost.readAllStandardError());
    // A plan drawn whole says nothing; a refusal says why.
    if (error.isEmpty())
        QVERIFY2(!stderrText.contains(QLatin1String("planhost:")), qPrintable(stderrText));
    else
        QVERIFY2(stderrText.contains(error), qPrintable(stderrText));
    // An output file exists exactly when the program exits with 0.
    QCOMPARE(QFileInfo(tree.path(output)).size() > 0, exitCode == 0);
}

QTEST_MAIN(TestGanttChart)
#include "test_ganttchart.moc"
