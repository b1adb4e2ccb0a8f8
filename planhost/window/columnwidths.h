#pragma once

#include "project.h"

#include <QFont>
#include <QVector>

namespace planhost {

// The width each column of the task table needs to show every value whole,
// found without measuring every row: a name's width is the sum of its
// characters' advances (looked up in a table), IDs and dates take the
// widest text of their length, and the texts of links and resources are
// measured only for the rows whose text can be the longest. New rows at the
// end are added to what was found before, so a plan that grows during a
// join is looked at once.
class ColumnWidths
{
public:
    ColumnWidths(const QFont &font, int indentPerLevel, int outlineMarkWidth);

    // Takes in the rows from `fromRow` on (0: all again); widths only grow
    // unless all rows are taken in again.
    void update(const Project &project, int fromRow);
    int rowsTaken() const { return m_rowsTaken; }
    // The content width of a column of the task table (TaskTableModel::Column).
    int width(int column) const { return m_widths.value(column); }

private:
    double textWidth(const QString &text, bool bold);

    QFont m_font;
    QFont m_bold;
    int m_indentPerLevel;
    int m_outlineMarkWidth;
    QVector<int> m_widths;
    int m_rowsTaken = 0;
    // Character advances by code unit, plain and bold; -1 until measured.
    QVector<float> m_advance[2];
};

} // namespace planhost
