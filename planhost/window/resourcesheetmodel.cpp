/*
 * Presents one project's resources as a table model read live from the session. Columns are fixed
 * at construction as the catalogue's non-custom resource fields, in catalogue order. The row count
 * is cached in m_rowCount and changes only in refresh(), which runs on the session's
 * projectChanged for this project. Edits are not applied here: setData passes the row, field and
 * text to the commit function.
 */
#include "resourcesheetmodel.h"

namespace planhost {

ResourceSheetModel::ResourceSheetModel(PlanSession &session, int projectId, Commit commit, QObject *parent)
    : QAbstractTableModel(parent), m_session(session), m_projectId(projectId), m_commit(std::move(commit))
{
    // Custom fields are left out, so column n is the nth non-custom resource field.
    for (const CatalogueField &field : FieldCatalogue::resourceFields()) {
        if (!field.isCustom())
            m_fields << &field;
    }
    const Project *plan = project();
    // A project no longer open in the session gives an empty sheet rather than a failure.
    m_rowCount = plan ? int(plan->resources().size()) : 0;
    // Changes to other open projects in the same session are ignored.
    connect(&session, &PlanSession::projectChanged, this, [this](int id) {
        if (id == m_projectId)
            refresh();
    });
}

const Project *ResourceSheetModel::project() const
{
    const OpenProject *open = m_session.find(m_projectId);
    return open ? &open->project : nullptr;
}

void ResourceSheetModel::refresh()
{
    const Project *plan = project();
    const int rows = plan ? int(plan->resources().size()) : 0;
    // A new count needs a reset, because rows cannot simply be repainted; going from 3 to 4
    // resources resets. The same count repaints every cell, since any value may have changed.
    if (rows != m_rowCount) {
        beginResetModel();
        m_rowCount = rows;
        endResetModel();
    } else if (rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    }
}

int ResourceSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int ResourceSheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ResourceSheetModel::data(const QModelIndex &index, int role) const
{
    const Project *plan = project();
    // The row is checked against the live project as well as the cached count, so a read between a
    // change and refresh() cannot index past the resources.
    if (!plan || !index.isValid() || index.row() >= plan->resources().size()
        || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const CatalogueField &shown = field(index.column());
    // Only fields kept from the file get a tooltip, explaining how far their values follow later
    // edits.
    if (role == Qt::ToolTipRole)
        return shown.keptFromFile ? tr("As the plan file gave it, with the changes of work and cost that edits and "
                                       "deletions of its tasks made; tasks inserted or pasted are not added.")
                                  : QVariant();
    return FieldCatalogue::resourceText(*plan, index.row(), shown);
}

QVariant ResourceSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const Project *plan = project();
    // A closed project or an out-of-range section gives no title.
    return section >= 0 && section < m_fields.size() && plan ? FieldCatalogue::title(*plan, field(section))
                                                            : QVariant();
}

Qt::ItemFlags ResourceSheetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && field(index.column()).editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ResourceSheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only editable catalogue fields accept text, and only for the edit role.
    if (role != Qt::EditRole || !index.isValid() || !field(index.column()).editable)
        return false;
    // True means the text was handed over, not that the commit accepted it. What the sheet shows
    // comes from the next refresh().
    m_commit(index.row(), field(index.column()), value.toString());
    return true;
}

} // namespace planhost
