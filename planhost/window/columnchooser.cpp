/*
 * Builds a dialog with one editable, searchable combo box. It lists the catalogue's untyped task
 * fields that are not yet shown, each item displaying the project's title for the field and
 * carrying the catalogue name as its item data.
 */
#include "columnchooser.h"

#include "fieldcatalogue.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace planhost {

ColumnChooser::ColumnChooser(const Project &project, const QStringList &shown, QWidget *parent)
    : QDialog(parent), m_fields(new QComboBox(this))
{
    setObjectName(QStringLiteral("columnChooser"));
    setWindowTitle(tr("Insert Column"));
    m_fields->setObjectName(QStringLiteral("field"));
    // Typing finds a field among some two hundred.
    m_fields->setEditable(true);
    m_fields->setInsertPolicy(QComboBox::NoInsert);
    m_fields->setMinimumContentsLength(28);
    // Typed text matches anywhere in an item and offers the matches in a popup, so part of an
    // alias finds its field.
    m_fields->completer()->setFilterMode(Qt::MatchContains);
    m_fields->completer()->setCompletionMode(QCompleter::PopupCompletion);
    for (const CatalogueField &field : FieldCatalogue::taskFields()) {
        if (field.typed || shown.contains(field.name))
            continue; // the table's own columns are shown or hidden from the header's menu
        const QString title = FieldCatalogue::title(project, field);
        // A field shown under its own name appears once; an aliased field appears as "Alias
        // (Text1)", and the item data keeps Text1.
        m_fields->addItem(title == field.name ? title : QStringLiteral("%1 (%2)").arg(title, field.name), field.name);
    }
    auto *layout = new QFormLayout(this);
    layout->addRow(tr("Field:"), m_fields);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

QString ColumnChooser::fieldName() const
{
    // Editable text may match no item exactly, and in that case the returned name is empty.
    const int index = m_fields->findText(m_fields->currentText());
    return index >= 0 ? m_fields->itemData(index).toString() : QString();
}

} // namespace planhost
