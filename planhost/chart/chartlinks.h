#pragma once

#include "chartrows.h"
#include "linktype.h"

#include <QVector>
#include <functional>

namespace planhost {

// A link between two shown rows.
struct ChartLink
{
    int fromRow = 0; // shown row of the predecessor
    int toRow = 0;   // shown row of the successor
    LinkType type = LinkType::FinishToStart;

    friend bool operator==(const ChartLink &, const ChartLink &) = default;
};

// The links between shown rows, indexed by the rows they pass: finding the
// links a range of rows shows costs the links found and a few lookups per
// size class, whatever the plan's size (a link from row 10 to row 90,000
// is found from any row between them). Links to a hidden task are not shown.
class ChartLinks
{
public:
    ChartLinks() = default;
    explicit ChartLinks(const ChartRows &rows) { rebuild(rows); }
    void rebuild(const ChartRows &rows);
    // Reads the links into these task slots again, after a change to their
    // values only (the rows stayed where they are): costs the links changed.
    void update(const ChartRows &rows, int firstTaskRow, int lastTaskRow);

    int count() const { return int(m_links.size()); }
    // Calls found for each link whose rows span any row of [first, last].
    void linksPassing(int first, int last, const std::function<void(const ChartLink &)> &found) const;

private:
    static int levelOf(const ChartLink &link);
    static int blockOf(const ChartLink &link, int level);

    // Links by size class: a link whose rows lie within two neighbouring
    // blocks of 2^level rows is kept in that level, sorted by its block.
    struct Level
    {
        QVector<ChartLink> links; // sorted by block of the lower row
        QVector<int> blocks;      // block of each link, same order
    };
    QVector<ChartLink> m_links;
    QVector<Level> m_levels;
};

} // namespace planhost
