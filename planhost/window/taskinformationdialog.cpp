/*
 * Builds the Task Information dialog and gathers its edits. Fields are taken from the catalogue by
 * name and placed on tabs. Each field that can be edited gets an editor and an Entry holding the
 * field, the text it opened with and a function that reads the editor's current text. changes()
 * compares each Entry's current text with its initial one. accept() hands the differing ones to
 * m_apply and closes only when nothing changed or apply returns true. Fields that cannot be edited
 * are shown as labels with no Entry, so they never appear among the changes.
 */
#include "taskinformationdialog.h"

#include "derivedvalues.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace planhost {

namespace {

// Rows holding at least one value come first in the custom fields' table.
QList<const CatalogueField *> customFieldsInOrder(const Project &project, int row)
{
    // Two lists, each keeping catalogue order, joined filled first.
    QList<const CatalogueField *> filled;
    QList<const CatalogueField *> empty;
    for (const CatalogueField &field : FieldCatalogue::taskFields()) {
        if (!field.isCustom())
            continue;
        // A flag always has text, so only "Yes" counts as a value; "No" sorts with the empty
        // fields.
        const bool hasValue = field.kind == FieldKind::Flag
                                  ? FieldCatalogue::taskText(project, row, field) == u"Yes"
                                  : !FieldCatalogue::taskText(project, row, field).isEmpty();
        (hasValue ? filled : empty) << &field;
    }
    return filled + empty;
}

} // namespace

TaskInformationDialog::TaskInformationDialog(const Project &project, int row,
                                             std::function<bool(const Changes &)> apply, QWidget *parent)
    : QDialog(parent), m_apply(std::move(apply)), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("taskInformation"));
    setWindowTitle(tr("Task Information: %1").arg(project.task(row).name));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    // addTab repoints form at the new page, so every addField until the next addTab lands on that
    // page.
    QFormLayout *form = nullptr;
    addTab(tr("General"), &form);
    // A name missing from the catalogue is skipped by addField, leaving no row and no Entry.
    for (const char *name : {"Name", "Duration", "Start", "Finish", "% Complete", "Priority", "Work", "Cost"})
        addField(form, project, row, QString::fromLatin1(name));
    // Work and cost planhost's rules do not give are shown with the reason.
    const QString reason = DerivedValues::differenceReason(project, project.task(row));
    // The note appears only when differenceReason gives a reason.
    if (!reason.isEmpty()) {
        auto *note = new QLabel(tr("Work and cost as the file had them: %1.").arg(reason), this);
        note->setObjectName(QStringLiteral("derivedNote"));
        note->setWordWrap(true);
        form->addRow(note);
    }
    addTab(tr("Predecessors"), &form);
    addField(form, project, row, QStringLiteral("Predecessors"));
    form->addRow(new QLabel(tr("Task IDs, each with its link type and lag: 2FS+1 day, 4"), this));
    addTab(tr("Resources"), &form);
    addField(form, project, row, QStringLiteral("Resource Names"));
    form->addRow(new QLabel(tr("Resource names, with units other than 100%: Ann, Bob[50%]"), this));
    addTab(tr("Advanced"), &form);
    for (const char *name : {"Constraint Type", "Constraint Date", "Deadline", "Type", "Effort Driven", "WBS",
                             "Fixed Cost", "Contact", "Hyperlink", "Hyperlink Address"})
        addField(form, project, row, QString::fromLatin1(name));

    // Notes gets its own tab with a multi-line editor instead of a form row.
    auto *notes = new QPlainTextEdit(FieldCatalogue::taskText(project, row, *FieldCatalogue::taskField(QStringLiteral("Notes"))));
    notes->setObjectName(QStringLiteral("Notes"));
    m_tabs->addTab(notes, tr("Notes"));
    // The initial text is read back from the editor, so changes() compares like with like.
    m_entries.append({FieldCatalogue::taskField(QStringLiteral("Notes")), notes->toPlainText(),
                      [notes] { return notes->toPlainText(); }});

    const QList<const CatalogueField *> custom = customFieldsInOrder(project, row);
    // One row per custom task field: column 0 holds the title and column 1 the editable value.
    auto *table = new QTableWidget(int(custom.size()), 2, this);
    table->setObjectName(QStringLiteral("customFields"));
    table->setHorizontalHeaderLabels({tr("Field"), tr("Value")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int at = 0; at < custom.size(); ++at) {
        const CatalogueField *field = custom.at(at);
        auto *title = new QTableWidgetItem(FieldCatalogue::title(project, *field));
        // Only enabled, so title cells can be neither edited nor selected.
        title->setFlags(Qt::ItemIsEnabled);
        // The field's catalogue name is kept under Qt::UserRole beside its shown title.
        title->setData(Qt::UserRole, field->name);
        table->setItem(at, 0, title);
        auto *value = new QTableWidgetItem(FieldCatalogue::taskText(project, row, *field));
        table->setItem(at, 1, value);
        // Each value cell is an Entry like the form editors, so custom fields join the same
        // changes().
        m_entries.append({field, value->text(), [value] { return value->text(); }});
    }
    table->resizeColumnToContents(0);
    m_tabs->addTab(table, tr("Custom Fields"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accepted goes to the overridden accept(), which may keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
}

QWidget *TaskInformationDialog::addTab(const QString &title, QFormLayout **form)
{
    auto *page = new QWidget(this);
    *form = new QFormLayout(page);
    m_tabs->addTab(page, title);
    return page;
}

void TaskInformationDialog::addField(QFormLayout *form, const Project &project, int row, const QString &name)
{
    const CatalogueField *field = FieldCatalogue::taskField(name);
    if (!field)
        return;
    const QString text = FieldCatalogue::taskText(project, row, *field);
    const QString label = FieldCatalogue::title(project, *field) + u':';
    // No editor and no Entry, so a field that cannot be edited can never be part of the changes.
    if (!field->editable) {
        // Shown, not typed: kept as the file had it, or worked out from other fields.
        auto *value = new QLabel(text.isEmpty()           ? tr("(none)")
                                 : field->keptFromFile ? tr("%1 (as the file had it)").arg(text)
                                                       : text,
                                 this);
        value->setObjectName(field->name);
        if (field->keptFromFile)
            value->setToolTip(tr("Kept as the plan file gave it: planhost does not recompute %1.").arg(field->name));
        form->addRow(label, value);
        return;
    }
    if (field->kind == FieldKind::Choice || field->kind == FieldKind::Flag) {
        auto *box = new QComboBox(this);
        box->setObjectName(field->name);
        // A flag is offered as Yes/No; a choice field offers the catalogue's list.
        const QStringList choices = field->kind == FieldKind::Flag ? QStringList{tr("Yes"), tr("No")} : field->choices;
        for (const QString &choice : choices) {
            // Empty choices in the catalogue list are not offered.
            if (!choice.isEmpty())
                box->addItem(choice);
        }
        // A code the list does not name stays as the file had it until another is picked.
        if (box->findText(text) < 0)
            box->addItem(text);
        box->setCurrentText(text);
        form->addRow(label, box);
        // Reads currentText, so a combo left as it opened compares equal to text.
        m_entries.append({field, text, [box] { return box->currentText(); }});
        return;
    }
    auto *edit = new QLineEdit(text, this);
    edit->setObjectName(field->name);
    form->addRow(label, edit);
    m_entries.append({field, text, [edit] { return edit->text(); }});
}

TaskInformationDialog::Changes TaskInformationDialog::changes() const
{
    Changes changed;
    // Entries are compared one by one in the order they were added: if only Duration went from "3
    // days" to "4 days", the result is that single pair.
    for (const Entry &entry : m_entries) {
        const QString text = entry.text();
        if (text != entry.initial)
            changed.append({entry.field, text});
    }
    return changed;
}

void TaskInformationDialog::accept()
{
    const Changes changed = changes();
    // With nothing changed apply is not called. When apply refuses, the dialog stays open with the
    // typed values for correction.
    if (!changed.isEmpty() && !m_apply(changed))
        return;
    QDialog::accept();
}

} // namespace planhost
