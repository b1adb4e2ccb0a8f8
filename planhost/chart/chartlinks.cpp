/*
 * Builds and keeps the links drawn between shown chart rows. rebuild maps each predecessor UID to
 * its shown row through ShownRowOfUid, appends links in the order of their successor rows, and
 * files each link into a level by how far apart its rows are, sorted by block. update swaps out
 * the links into a range of task rows in both m_links and the levels, relying on that order.
 * linksPassing searches a few blocks per level and then tests each candidate exactly.
 */
#include "chartlinks.h"

#include <QHash>
#include <algorithm>

namespace planhost {

namespace {

// The shown row of a task by its UID: a table when the UIDs are about as
// many as the rows (as plans number them), a hash when they are sparse.
class ShownRowOfUid
{
public:
    // For a UID on several shown rows, both branches keep the earliest row, because rows are
    // visited last to first and later writes win. Example: UIDs {1, 2, 3} give highest 3 and dense
    // 4, under 4 * 3 + 1024, so the table is [-1, 0, 1, 2].
    explicit ShownRowOfUid(const std::vector<int> &uids)
    {
        int highest = -1;
        for (const int uid : uids)
            highest = std::max(highest, uid);
        const qint64 dense = qint64(highest) + 1;
        if (dense <= 4 * qint64(uids.size()) + 1024) {
            m_table.assign(std::size_t(std::max<qint64>(dense, 0)), -1);
            for (int shown = int(uids.size()) - 1; shown >= 0; --shown) {
                // Negative UIDs stay out of the table and look up as -1; with no UIDs at all the
                // table is empty.
                if (uids[shown] >= 0)
                    m_table[uids[shown]] = shown;
            }
            m_dense = true;
        } else {
            for (int shown = int(uids.size()) - 1; shown >= 0; --shown)
                m_hash.insert(uids[shown], shown);
        }
    }
    int operator()(int uid) const
    {
        if (m_dense)
            return uid >= 0 && uid < int(m_table.size()) ? m_table[uid] : -1;
        return m_hash.value(uid, -1);
    }

private:
    bool m_dense = false;
    std::vector<int> m_table;
    QHash<int, int> m_hash;
};

} // namespace

void ChartLinks::rebuild(const ChartRows &rows)
{
    m_links.clear();
    m_levels.clear();
    const Project *project = rows.project();
    if (!project)
        return;
    // A task hidden under a collapsed summary has no shown row: its links are not drawn.
    const ShownRowOfUid shownRowOf(rows.shownUids());
    // Links are appended shown row by shown row, so m_links is ordered by toRow, which update's
    // equal_range needs. A link from a row to itself is dropped.
    for (int shown = 0; shown < rows.count(); ++shown) {
        const int row = rows.taskRow(shown);
        for (const TaskLink &link : project->task(row).predecessors) {
            const int predecessorShown = shownRowOf(link.predecessorUid);
            if (predecessorShown >= 0 && predecessorShown != shown)
                m_links.append({predecessorShown, shown, link.type});
        }
    }
    for (const ChartLink &link : m_links) {
        const int level = levelOf(link);
        if (level >= m_levels.size())
            m_levels.resize(level + 1);
        m_levels[level].links.append(link);
    }
    // Each level in the order of its blocks, by counting: stable, and linear
    // in its links and blocks.
    for (int level = 0; level < m_levels.size(); ++level) {
        Level &entry = m_levels[level];
        int highest = 0;
        for (const ChartLink &link : entry.links)
            highest = std::max(highest, blockOf(link, level));
        // Counting sort: next[b + 1] counts block b, and the prefix sum makes next[b] the first
        // slot of block b. Example: blocks {2, 0, 2} count [0, 1, 0, 2], sum to [0, 1, 1, 3], and
        // place the links at slots 1, 0 and 2.
        std::vector<int> next(std::size_t(highest) + 2, 0);
        for (const ChartLink &link : entry.links)
            ++next[blockOf(link, level) + 1];
        for (std::size_t block = 1; block < next.size(); ++block)
            next[block] += next[block - 1];
        QVector<ChartLink> sorted(entry.links.size());
        entry.blocks.resize(entry.links.size());
        for (const ChartLink &link : entry.links) {
            const int at = next[blockOf(link, level)]++;
            sorted[at] = link;
            entry.blocks[at] = blockOf(link, level);
        }
        entry.links = std::move(sorted);
    }
}

int ChartLinks::levelOf(const ChartLink &link)
{
    const int low = std::min(link.fromRow, link.toRow), high = std::max(link.fromRow, link.toRow);
    int level = 0;
    // Finds the smallest level at which both rows lie in the same or neighbouring blocks of
    // 2^level rows. Example: rows 5 and 9 are 4 blocks apart at level 0, 2 at level 1 and 1 at
    // level 2, so the link is level 2, block 1.
    while ((high >> level) - (low >> level) > 1)
        ++level;
    return level;
}

int ChartLinks::blockOf(const ChartLink &link, int level)
{
    return std::min(link.fromRow, link.toRow) >> level;
}

void ChartLinks::update(const ChartRows &rows, int firstTaskRow, int lastTaskRow)
{
    // Kept in the order of their successors' rows: those into one row are together.
    const auto byTarget = [](const ChartLink &a, const ChartLink &b) { return a.toRow < b.toRow; };
    const Project *project = rows.project();
    for (int row = firstTaskRow; row <= lastTaskRow; ++row) {
        const int shown = rows.shownRow(row);
        if (shown < 0)
            continue;
        QVector<ChartLink> wanted;
        for (const TaskLink &link : project->task(row).predecessors) {
            const int predecessorRow = project->rowOfUid(link.predecessorUid);
            const int predecessorShown = predecessorRow >= 0 ? rows.shownRow(predecessorRow) : -1;
            if (predecessorShown >= 0 && predecessorShown != shown)
                wanted.append({predecessorShown, shown, link.type});
        }
        // The links into one row sit together because m_links is ordered by toRow. Equality also
        // compares the type, so a changed link type counts as a change.
        const auto into = std::equal_range(m_links.begin(), m_links.end(), ChartLink{0, shown}, byTarget);
        if (std::equal(into.first, into.second, wanted.cbegin(), wanted.cend()))
            continue;
        const QVector<ChartLink> kept(into.first, into.second);
        const qsizetype at = into.first - m_links.begin();
        m_links.remove(at, kept.size());
        for (qsizetype i = 0; i < wanted.size(); ++i)
            m_links.insert(at + i, wanted[i]);
        for (const ChartLink &link : kept) {
            Level &entry = m_levels[levelOf(link)];
            const int block = blockOf(link, levelOf(link));
            const auto first = std::lower_bound(entry.blocks.begin(), entry.blocks.end(), block) - entry.blocks.begin();
            // Only one equal entry is removed per kept link, so duplicate links are taken out one
            // for one.
            for (qsizetype at = first; at < entry.blocks.size() && entry.blocks[at] == block; ++at) {
                if (entry.links[at] == link) {
                    entry.links.remove(at);
                    entry.blocks.remove(at);
                    break;
                }
            }
        }
        for (const ChartLink &link : wanted) {
            const int level = levelOf(link);
            if (level >= m_levels.size())
                m_levels.resize(level + 1);
            Level &entry = m_levels[level];
            const int block = blockOf(link, level);
            // upper_bound places the link after the others of its block, keeping blocks sorted for
            // lower_bound.
            const auto at = std::upper_bound(entry.blocks.begin(), entry.blocks.end(), block) - entry.blocks.begin();
            entry.links.insert(at, link);
            entry.blocks.insert(at, block);
        }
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
            // The block range is coarse, so this exact test drops near misses. Example: level 2
            // with first 10 and last 12 scans blocks 1 to 3, and a link from row 5 to row 9 fails
            // here.
            if (std::min(link.fromRow, link.toRow) <= last && std::max(link.fromRow, link.toRow) >= first)
                found(link);
        }
    }
}

} // namespace planhost
