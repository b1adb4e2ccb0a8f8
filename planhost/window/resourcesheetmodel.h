#pragma once

#include "fieldcatalogue.h"
#include "plansession.h"

#include <QAbstractTableModel>

#include <functional>

namespace planhost {

// The resources of one open project as a sheet: a row per resource, a
// column per resource field of the catalogue other than the custom ones.
// Typed text goes to the commit function (the project editor, with undo);
// the sheet shows the project again whenever it changes.
class ResourceSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Commit = std::function<void(int resource, const CatalogueField &field, const QString &text)>;
    ResourceSheetModel(PlanSession &session, int projectId, Commit commit, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    const CatalogueField &field(int column) const { return *m_fields.at(column); }
    // Shows the project's resources as they are now.
    void refresh();

private:
    const Project *project() const;

    PlanSession &m_session;
    int m_projectId;
    Commit m_commit;
    QList<const CatalogueField *> m_fields;
    int m_rowCount = 0;
};

} // namespace planhost
