#pragma once

#include "project.h"

#include <QDialog>

class QComboBox;

namespace planhost {

// Picks a task field of the catalogue to show as a new table column; the
// fields are listed by the names the project shows them by (a custom
// field's alias), those already shown left out.
class ColumnChooser : public QDialog
{
    Q_OBJECT
public:
    ColumnChooser(const Project &project, const QStringList &shown, QWidget *parent = nullptr);

    // The catalogue name of the field picked ("Text1", also when shown by an alias).
    QString fieldName() const;
    QComboBox *fields() const { return m_fields; }

private:
    QComboBox *m_fields;
};

} // namespace planhost
