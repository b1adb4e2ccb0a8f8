#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace planhost {

// Moments on the chart are wall-clock seconds: plan dates carry no zone, so
// the timeline has no daylight-saving jumps and maps to x by a plain product.
qint64 wallSeconds(const QDateTime &moment);
QDateTime fromWallSeconds(qint64 seconds);
constexpr qint64 SecondsPerDay = 86400;

// The units of the timescale's tiers.
enum class TimeUnit { Hour, Day, Week, Month, Quarter, Year };

// One tier of the header: cells of `step` units each.
struct TimeTier
{
    TimeUnit unit = TimeUnit::Day;
    int step = 1;
    bool operator==(const TimeTier &) const = default;
};

// One cell of a tier: where it begins and ends (wall seconds) and its texts,
// longest first, for the painter to pick the one that fits.
struct TimeCell
{
    qint64 start = 0;
    qint64 end = 0;
    QStringList labels;
};

// Maps time to x and back at one zoom, and says which two tiers the header
// shows at that zoom (years/months, months/weeks, weeks/days, days/hours).
class TimeScale
{
public:
    TimeScale() = default;
    TimeScale(qint64 originSeconds, double pixelsPerDay) : m_origin(originSeconds), m_pixelsPerDay(pixelsPerDay) {}

    qint64 origin() const { return m_origin; }
    void setOrigin(qint64 seconds) { m_origin = seconds; }
    double pixelsPerDay() const { return m_pixelsPerDay; }
    void setPixelsPerDay(double pixels) { m_pixelsPerDay = pixels; }

    double x(qint64 seconds) const { return double(seconds - m_origin) * m_pixelsPerDay / SecondsPerDay; }
    double x(const QDateTime &moment) const { return x(wallSeconds(moment)); }
    qint64 secondsAt(double x) const { return m_origin + qint64(x * SecondsPerDay / m_pixelsPerDay); }

    // The upper and lower tier for this zoom; cells of the lower tier are at
    // least a label's width apart.
    TimeTier upperTier() const;
    TimeTier lowerTier() const;

    // The cells of a tier that overlap [from, to).
    static QList<TimeCell> cells(const TimeTier &tier, qint64 from, qint64 to);
    // The start of the cell of a tier holding this moment.
    static qint64 cellStart(const TimeTier &tier, qint64 seconds);
    static qint64 nextCell(const TimeTier &tier, qint64 cellStart);

    // The zoom steps offered (pixels per day), coarsest first.
    static const QList<double> &zoomSteps();

private:
    qint64 m_origin = 0;
    double m_pixelsPerDay = 24;
};

} // namespace planhost
