#pragma once

#include "fieldcatalogue.h"

#include <QDialog>

#include <functional>

class QFormLayout;
class QTabWidget;

namespace planhost {

// The fields of one task on tabs (General, Predecessors, Resources,
// Advanced, Notes, Custom Fields), each editor named after its catalogue
// field. OK hands every changed field to the apply function at once; the
// dialog closes only when that takes them, so a refused value can be put
// right. Cancel changes nothing.
class TaskInformationDialog : public QDialog
{
    Q_OBJECT
public:
    using Changes = QList<std::pair<const CatalogueField *, QString>>;
    // apply returns whether the changes were taken.
    TaskInformationDialog(const Project &project, int row, std::function<bool(const Changes &)> apply,
                          QWidget *parent = nullptr);

    // The fields whose text differs from what the dialog opened with, with that text.
    Changes changes() const;

    void accept() override;

private:
    struct Entry
    {
        const CatalogueField *field;
        QString initial;
        std::function<QString()> text;
    };

    QWidget *addTab(const QString &title, QFormLayout **form);
    // Adds an editor (or, for a field planhost does not set, its value) to a form.
    void addField(QFormLayout *form, const Project &project, int row, const QString &name);

    std::function<bool(const Changes &)> m_apply;
    QList<Entry> m_entries;
    QTabWidget *m_tabs;
};

} // namespace planhost
