/*
 * Computes the content width of each task table column for a plan, fast enough to repeat as rows
 * are appended. Character advances are cached per code unit in two tables, so measuring a name
 * costs only a sum of lookups. Links and resources are ranked by a rough length, and only the
 * texts of the top rows are built and measured. update takes rows in order: its fromRow is clamped
 * to what was taken before.
 */
#include "columnwidths.h"

#include "tasktablemodel.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace planhost {

namespace {
// The few rows whose texts can be the longest are measured for real.
constexpr int Candidates = 8;

void keepLongest(QVector<QPair<int, int>> &best, int length, int row)
{
    // best stays sorted longest first, with at most Candidates entries. With eight kept and the
    // shortest at 20, a length of 20 is skipped, while 21 is added and the shortest is dropped.
    if (best.size() < Candidates || length > best.last().first) {
        best.append({length, row});
        std::sort(best.begin(), best.end(), [](auto a, auto b) { return a.first > b.first; });
        if (best.size() > Candidates)
            best.removeLast();
    }
}

int digits(qint64 value)
{
    // Counts characters, so a minus sign counts as a digit: -12 gives 3.
    return int(QString::number(value).size());
}
} // namespace

ColumnWidths::ColumnWidths(const QFont &font, int indentPerLevel, int outlineMarkWidth)
    : m_font(font), m_bold(font), m_indentPerLevel(indentPerLevel), m_outlineMarkWidth(outlineMarkWidth),
      m_widths(TaskTableModel::ColumnCount, 0)
{
    m_bold.setBold(true);
    for (auto &advances : m_advance)
        advances.fill(-1, 0x10000);
}

double ColumnWidths::textWidth(const QString &text, bool bold)
{
    QVector<float> &advances = m_advance[bold ? 1 : 0];
    const QFontMetricsF metrics(bold ? m_bold : m_font);
    double sum = 0;
    for (const QChar c : text) {
        float &advance = advances[c.unicode()];
        if (advance < 0)
            advance = float(metrics.horizontalAdvance(c));
        sum += advance;
    }
    // Kerning only ever takes a little away from the sum; the sum is kept.
    return sum;
}

void ColumnWidths::update(const Project &project, int fromRow)
{
    // A fromRow beyond the rows already taken is pulled back so that no row is skipped; 0 resets
    // every width before all rows are taken again.
    fromRow = std::clamp(fromRow, 0, m_rowsTaken);
    if (fromRow == 0)
        m_widths.fill(0);
    const QFontMetricsF metrics(m_font);
    const int n = project.taskCount();
    int &idWidth = m_widths[TaskTableModel::Id];
    int &nameWidth = m_widths[TaskTableModel::Name];
    QVector<QPair<int, int>> longestLinks, longestResources;
    // The longest duration of each unit, in minutes.
    QHash<int, double> longestDuration;
    int highestId = 0;
    for (int row = fromRow; row < n; ++row) {
        const Task &task = project.task(row);
        highestId = std::max(highestId, task.id);
        // Blank rows still count towards the highest ID.
        if (task.blank)
            continue;
        const double indent = m_indentPerLevel * std::max(0, task.outlineLevel - 1) + m_outlineMarkWidth;
        nameWidth = std::max(nameWidth, int(std::ceil(indent + textWidth(task.name, task.summary))));
        double &longest = longestDuration[int(task.duration.unit)];
        longest = std::max(longest, std::abs(task.duration.minutes));
        int linkLength = 0;
        for (const TaskLink &link : task.predecessors)
            linkLength += 8 + (link.lag != 0 ? 12 : 0);
        if (linkLength > 0)
            keepLongest(longestLinks, linkLength, row);
        int resourceLength = 0;
        for (const Assignment &assignment : task.assignments) {
            const Resource *resource = project.resourceByUid(assignment.resourceUid);
            // In the same way, a resource counts its name length plus 2, and 6 more for units
            // other than 1.
            resourceLength += (resource ? int(resource->name.size()) : 0) + 2 + (assignment.units != 1.0 ? 6 : 0);
        }
        if (resourceLength > 0)
            keepLongest(longestResources, resourceLength, row);
    }
    // IDs: every digit as wide as the widest digit.
    double widestDigit = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QLatin1Char(digit)));
    // Example: 1234 rows whose IDs go no higher give 4 digits, each as wide as the widest digit.
    idWidth = std::max(idWidth, int(std::ceil(widestDigit * digits(std::max(highestId, n)))));
    // Dates: one format, the widest weekday with the widest digits.
    double widestDay = 0;
    for (int day = 1; day <= 7; ++day)
        widestDay = std::max(widestDay, metrics.horizontalAdvance(QLocale::c().dayName(day, QLocale::ShortFormat)));
    const int dateWidth = int(std::ceil(widestDay + metrics.horizontalAdvance(QStringLiteral(" -")) +
                                        metrics.horizontalAdvance(QLatin1Char('-')) + 8 * widestDigit));
    // Date widths depend only on the font, so they are set outright rather than grown.
    m_widths[TaskTableModel::Start] = m_widths[TaskTableModel::Finish] = dateWidth;
    const auto measure = [&](const QVector<QPair<int, int>> &rows, int column, auto text) {
        for (const auto &candidate : rows)
            m_widths[column] = std::max(m_widths[column], int(std::ceil(textWidth(text(candidate.second), false))));
    };
    // Durations: per unit, the longest amount's digits as the widest
    // digits, two decimals, a minus, the unit's word and the estimate mark.
    for (auto it = longestDuration.cbegin(); it != longestDuration.cend(); ++it) {
        const auto unit = DurationUnit(it.key());
        const double perUnit = project.workTime().minutesPerUnit(unit);
        // Example: 2400 minutes in a unit of 480 minutes is 5. That is one digit plus two
        // decimals, so three digit widths, plus the text of "-. ?" and the unit's word.
        const double amount = perUnit > 0 ? it.value() / perUnit : it.value();
        const QString word = DurationText::unitText(unit, DurationText::Style::Long, 2);
        const double width = widestDigit * (digits(qint64(amount)) + 2) + textWidth(QStringLiteral("-. ?") + word, false);
        m_widths[TaskTableModel::Duration] = std::max(m_widths[TaskTableModel::Duration], int(std::ceil(width)));
    }
    measure(longestLinks, TaskTableModel::Predecessors, [&](int row) { return project.predecessorsText(row); });
    measure(longestResources, TaskTableModel::ResourceNames, [&](int row) { return project.resourceNamesText(row); });
    // Leaves room for three digits and a percent sign, as in 100%.
    m_widths[TaskTableModel::PercentComplete] =
        int(std::ceil(3 * widestDigit + metrics.horizontalAdvance(QLatin1Char('%'))));
    m_rowsTaken = n;
}

} // namespace planhost
