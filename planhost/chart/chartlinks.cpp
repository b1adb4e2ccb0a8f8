#include "chartlinks.h"

#include <algorithm>

namespace planhost {

namespace {
int levelOf(int low, int high)
{
    int level = 0;
    while ((high >> level) - (low >> level) > 1)
        ++level;
    return level;
}
} // namespace

void ChartLinks::rebuild(const ChartRows &rows)
{
    m_links.clear();
    m_levels.clear();
    const Project *project = rows.project();
    if (!project)
        return;
    for (int shown = 0; shown < rows.count(); ++shown) {
        const int row = rows.taskRow(shown);
        for (const TaskLink &link : project->task(row).predecessors) {
            const int predecessorRow = project->rowOfUid(link.predecessorUid);
            const int predecessorShown = predecessorRow >= 0 ? rows.shownRow(predecessorRow) : -1;
            if (predecessorShown >= 0 && predecessorShown != shown)
                m_links.append({predecessorShown, shown, link.type});
        }
    }
    for (const ChartLink &link : m_links) {
        const int low = std::min(link.fromRow, link.toRow), high = std::max(link.fromRow, link.toRow);
        const int level = levelOf(low, high);
        if (level >= m_levels.size())
            m_levels.resize(level + 1);
        m_levels[level].links.append(link);
    }
    for (int level = 0; level < m_levels.size(); ++level) {
        Level &entry = m_levels[level];
        const auto block = [level](const ChartLink &link) { return std::min(link.fromRow, link.toRow) >> level; };
        std::stable_sort(entry.links.begin(), entry.links.end(),
                         [&block](const ChartLink &a, const ChartLink &b) { return block(a) < block(b); });
        entry.blocks.resize(entry.links.size());
        for (int i = 0; i < entry.links.size(); ++i)
            entry.blocks[i] = block(entry.links[i]);
    }
}

void ChartLinks::linksPassing(int first, int last, const std::function<void(const ChartLink &)> &found) const
{
    for (int level = 0; level < m_levels.size(); ++level) {
        const Level &entry = m_levels[level];
        // A link of this level starting in block b ends before block b + 2.
        const int fromBlock = (first >> level) - 1, toBlock = last >> level;
        auto it = std::lower_bound(entry.blocks.begin(), entry.blocks.end(), fromBlock);
        for (int i = int(it - entry.blocks.begin()); i < entry.blocks.size() && entry.blocks[i] <= toBlock; ++i) {
            const ChartLink &link = entry.links[i];
            if (std::min(link.fromRow, link.toRow) <= last && std::max(link.fromRow, link.toRow) >= first)
                found(link);
        }
    }
}

} // namespace planhost
