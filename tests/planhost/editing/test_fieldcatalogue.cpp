/*
 * Tests the field catalogue: a field looked up by its display name turns typed text into a stored
 * value and back into shown text. The edits go through ProjectEditor on task B of the editing
 * sample, with a pound currency symbol set. An accepted edit must change only its own task or
 * resource, take one undo step and undo and redo to exact equality. Refused text must throw a
 * vantor::Failure naming the problem and leave the project and undo stack untouched. Resource
 * renames reaching tasks and custom-field titles taken from a real file's alias are checked too.
 */
#include "editingfixtures.h"
#include "failure.h"
#include "fieldcatalogue.h"
#include "planfilereader.h"
#include "projecteditor.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QTest>

using namespace planhost;
using planhost::test::editingSample;

class TestFieldCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setTaskField_data();
    void setTaskField();
    void refusedTaskField_data();
    void refusedTaskField();
    void dialogEditIsOneStep();
    void setResourceField_data();
    void setResourceField();
    void resourceWithoutATypeIsAWorkResource();
    void refusedResourceField_data();
    void refusedResourceField();
    void renamedResourceShowsInTasks();
    void customFieldOfRealFileWithAlias();

private:
    // Owns the sample project being edited; rebuilt before each slot.
    PlainEditTarget *m_target = nullptr;
    // Applies catalogue edits to m_target and holds the undo stack counted by the slots.
    ProjectEditor *m_editor = nullptr;
};

namespace {

constexpr int Row = 1; // task B, assigned to Ann

// The stored form of a field, read straight from the values (not through the catalogue).
QString stored(const FieldValues &values, const CatalogueField &field)
{
    // Custom fields live in ExtendedAttribute groups, each with a FieldID and a Value; the group
    // whose FieldID equals the entry's customFieldId is read.
    if (field.isCustom()) {
        for (const FieldValues &attribute : values.groups("ExtendedAttribute")) {
            if (attribute.value("FieldID").toInt() == field.customFieldId)
                return attribute.value("Value");
        }
        // A custom field that was never set reads as an empty string.
        return {};
    }
    // Other fields are stored under their element name, such as "Notes".
    return values.value(field.element.toStdString());
}

Project sampleWithCurrency()
{
    Project project = editingSample();
    // Makes cost fields show "£" amounts, as the expected texts below do.
    project.fields().setValue("CurrencySymbol", QStringLiteral("£"));
    return project;
}

} // namespace

void TestFieldCatalogue::init()
{
    // Each slot starts from a fresh copy of the sample with the currency symbol.
    m_target = new PlainEditTarget(sampleWithCurrency());
    m_editor = new ProjectEditor(*m_target);
}

void TestFieldCatalogue::cleanup()
{
    delete m_editor;
    delete m_target;
}

void TestFieldCatalogue::setTaskField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("kept"); // the Project XML form; empty for typed members

    QTest::newRow("notes") << "Notes" << "Call Ann first" << "Call Ann first" << "Call Ann first";
    QTest::newRow("priority") << "Priority" << "700" << "700" << "700";
    // A date typed without a time is stored at 08:00 and shown with its weekday.
    QTest::newRow("deadline keeps default time") << "Deadline" << "2024-03-08" << "Fri 2024-03-08" << "2024-03-08T08:00:00";
    // Money is stored in hundredths: £12.50 becomes 1250.
    QTest::newRow("fixed cost in hundredths") << "Fixed Cost" << "£12.50" << "£12.50" << "1250";
    QTest::newRow("effort driven") << "Effort Driven" << "yes" << "Yes" << "1";
    QTest::newRow("type by name") << "Type" << "fixed work" << "Fixed Work" << "2";
    QTest::newRow("text") << "Text1" << "abc" << "abc" << "abc";
    QTest::newRow("text past ten") << "Text27" << "late" << "late" << "late";
    QTest::newRow("number") << "Number3" << "2.5" << "2.5" << "2.5";
    QTest::newRow("flag off") << "Flag12" << "No" << "No" << "0";
    QTest::newRow("date with time") << "Date4" << "2024-05-01 13:30" << "Wed 2024-05-01" << "2024-05-01T13:30:00";
    QTest::newRow("cost") << "Cost2" << "7" << "£7.00" << "700";
    // Three days are stored as 24 hours, with the days unit kept for display.
    QTest::newRow("duration in days") << "Duration5" << "3 days" << "3 days" << "PT24H0M0S";
    // Hours typed stay in hours when shown: "6 hrs".
    QTest::newRow("duration keeps its unit") << "Duration1" << "6h" << "6 hrs" << "PT6H0M0S";
    QTest::newRow("custom start") << "Start7" << "2024-04-02" << "Tue 2024-04-02" << "2024-04-02T08:00:00";
    QTest::newRow("custom finish") << "Finish10" << "2024-04-03 17:00" << "Wed 2024-04-03" << "2024-04-03T17:00:00";
    // Fields held as typed task members have no stored form, so their kept column is empty.
    QTest::newRow("typed duration") << "Duration" << "3d" << "3 days" << "";
    QTest::newRow("typed percent") << "% Complete" << "40%" << "40" << "";
    QTest::newRow("typed name") << "Name" << "Build" << "Build" << "";
}

void TestFieldCatalogue::setTaskField()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, kept);
    const CatalogueField *entry = FieldCatalogue::taskField(field);
    QVERIFY2(entry, qPrintable(field));
    const Project before = m_target->project();

    m_editor->setTaskFields(Row, {{entry, typed}});
    QCOMPARE(FieldCatalogue::taskText(m_target->project(), Row, *entry), shown);
    // An empty kept value skips the stored-form check.
    if (!kept.isEmpty())
        QCOMPARE(stored(m_target->project().task(Row).fields, *entry), kept);
    const Project after = m_target->project();
    // Only the edited task changed.
    for (int row = 0; row < after.taskCount(); ++row) {
        if (row != Row)
            QCOMPARE(after.task(row), before.task(row));
    }

    // Exactly one undo step, whatever the field.
    QCOMPARE(m_editor->undoStack().count(), 1);
    m_editor->undo();
    QCOMPARE(m_target->project(), before);
    m_editor->redo();
    QCOMPARE(m_target->project(), after);
}

void TestFieldCatalogue::refusedTaskField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // Each message is text expected inside the failure description.
    QTest::newRow("priority too high") << "Priority" << "1001" << "from 0 to 1000";
    QTest::newRow("number") << "Number1" << "abc" << "is not a number";
    QTest::newRow("flag") << "Flag1" << "maybe" << "neither Yes nor No";
    QTest::newRow("no such day") << "Date1" << "2024-02-30" << "has no day 30";
    QTest::newRow("cost") << "Cost1" << "ten" << "amount of money";
    QTest::newRow("negative duration") << "Duration1" << "-2d" << "cannot be negative";
    QTest::newRow("unknown type") << "Type" << "Fixed Speed" << "Fixed Units, Fixed Duration, Fixed Work";
    QTest::newRow("work worked out") << "Work" << "8h" << "cannot be typed";
    QTest::newRow("baseline as the file had it") << "Baseline3 Cost" << "5" << "as the file had it";
    QTest::newRow("typed percent") << "% Complete" << "140" << "from 0 to 100";
}

void TestFieldCatalogue::refusedTaskField()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const CatalogueField *entry = FieldCatalogue::taskField(field);
    QVERIFY2(entry, qPrintable(field));
    const Project before = m_target->project();
    // A good value before the bad one goes too: the edit is one.
    const CatalogueField *notes = FieldCatalogue::taskField(QStringLiteral("Notes"));
    try {
        // A valid Notes value comes first; the bad value after it must refuse the whole edit, so
        // Notes is not kept either.
        m_editor->setTaskFields(Row, {{notes, QStringLiteral("kept?")}, {entry, typed}});
        // Reached only when no exception was thrown.
        QFAIL("the value was taken");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(message), qPrintable(failure.description()));
    }
    // All or nothing: the project is unchanged and no undo step is left.
    QCOMPARE(m_target->project(), before);
    QCOMPARE(m_editor->undoStack().count(), 0);
}

void TestFieldCatalogue::dialogEditIsOneStep()
{
    const Project before = m_target->project();
    // Four fields, one of them custom, applied as one step labelled by the last argument.
    m_editor->setTaskFields(Row,
                            {{FieldCatalogue::taskField(QStringLiteral("Name")), QStringLiteral("Survey")},
                             {FieldCatalogue::taskField(QStringLiteral("Duration")), QStringLiteral("2d")},
                             {FieldCatalogue::taskField(QStringLiteral("Notes")), QStringLiteral("on site")},
                             {FieldCatalogue::taskField(QStringLiteral("Text2")), QStringLiteral("north")}},
                            QStringLiteral("Task Information"));
    QCOMPARE(m_editor->undoStack().count(), 1);
    QCOMPARE(m_editor->undoStack().undoText(), QStringLiteral("Task Information"));
    const Task &task = m_target->project().task(Row);
    QCOMPARE(task.name, QStringLiteral("Survey"));
    // "2d" is two days of the project's minutesPerDay.
    QCOMPARE(task.duration.minutes, 2.0 * m_target->project().workTime().minutesPerDay);
    QCOMPARE(task.fields.value("Notes"), QStringLiteral("on site"));
    m_editor->undo();
    QCOMPARE(m_target->project(), before);
    // Clearing a kept value removes it.
    m_editor->redo();
    // Empty text clears a value. Notes loses its key, and Text2's ExtendedAttribute group is
    // removed; since Text2 was the only custom field set on B, no group remains.
    m_editor->setTaskFields(Row, {{FieldCatalogue::taskField(QStringLiteral("Notes")), QString()},
                                  {FieldCatalogue::taskField(QStringLiteral("Text2")), QString()}});
    QVERIFY(!m_target->project().task(Row).fields.contains("Notes"));
    QVERIFY(m_target->project().task(Row).fields.groups("ExtendedAttribute").isEmpty());
}

void TestFieldCatalogue::setResourceField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("kept");

    // Units are stored as a fraction, rates as plain amounts per hour, and cost per use in
    // hundredths.
    QTest::newRow("max units as a fraction") << "Max Units" << "50%" << "50%" << "0.5";
    QTest::newRow("standard rate per hour") << "Standard Rate" << "£20/hr" << "£20.00/hr" << "20";
    QTest::newRow("cost per use") << "Cost Per Use" << "3.5" << "£3.50" << "350";
    // Material is stored as 0 and prorated accrual as 3.
    QTest::newRow("type") << "Type" << "Material" << "Material" << "0";
    QTest::newRow("accrue at") << "Accrue At" << "prorated" << "Prorated" << "3";
    QTest::newRow("initials") << "Initials" << "AN" << "AN" << "AN";
    QTest::newRow("email") << "Email Address" << "ann@example.org" << "ann@example.org" << "ann@example.org";
    QTest::newRow("custom text") << "Text3" << "crew" << "crew" << "crew";
    QTest::newRow("custom flag") << "Flag10" << "yes" << "Yes" << "1";
}

void TestFieldCatalogue::setResourceField()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, kept);
    const CatalogueField *entry = FieldCatalogue::resourceField(field);
    QVERIFY2(entry, qPrintable(field));
    const Project before = m_target->project();
    // Resource 0 is Ann, the sample's only resource.
    m_editor->setResourceField(0, *entry, typed);
    QCOMPARE(FieldCatalogue::resourceText(m_target->project(), 0, *entry), shown);
    QCOMPARE(stored(m_target->project().resources().at(0).fields, *entry), kept);
    const Project after = m_target->project();
    QCOMPARE(m_editor->undoStack().count(), 1);
    m_editor->undo();
    QCOMPARE(m_target->project(), before);
    m_editor->redo();
    QCOMPARE(m_target->project(), after);
}

void TestFieldCatalogue::resourceWithoutATypeIsAWorkResource()
{
    // Readers keep no Type equal to the schema's default.
    const CatalogueField *type = FieldCatalogue::resourceField(QStringLiteral("Type"));
    // The sample's Ann has no Type field, yet the catalogue shows Work.
    QVERIFY(!m_target->project().resources().at(0).fields.contains("Type"));
    QCOMPARE(FieldCatalogue::resourceText(m_target->project(), 0, *type), QStringLiteral("Work"));
}

void TestFieldCatalogue::refusedResourceField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // A name of spaces only is refused as no name.
    QTest::newRow("no name") << "Name" << "  " << "needs a name";
    QTest::newRow("negative units") << "Max Units" << "-5%" << "of 0 or more";
    QTest::newRow("negative rate") << "Standard Rate" << "-1" << "cannot be negative";
    QTest::newRow("rate not money") << "Overtime Rate" << "fast" << "amount of money";
    QTest::newRow("work as the file had it") << "Work" << "8h" << "as the file had it";
}

void TestFieldCatalogue::refusedResourceField()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const CatalogueField *entry = FieldCatalogue::resourceField(field);
    QVERIFY2(entry, qPrintable(field));
    const Project before = m_target->project();
    try {
        m_editor->setResourceField(0, *entry, typed);
        QFAIL("the value was taken");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(message), qPrintable(failure.description()));
    }
    QCOMPARE(m_target->project(), before);
    QCOMPARE(m_editor->undoStack().count(), 0);
}

void TestFieldCatalogue::renamedResourceShowsInTasks()
{
    m_editor->setResourceField(0, *FieldCatalogue::resourceField(QStringLiteral("Name")), QStringLiteral("Bea"));
    // Task B's resource names follow the renamed resource.
    QCOMPARE(m_target->project().resourceNamesText(Row), QStringLiteral("Bea"));
    // The name index follows: typing the new name assigns the same resource.
    m_editor->setField(Row + 1, TaskFieldText::Field::ResourceNames, QStringLiteral("Bea"));
    QCOMPARE(m_target->project().resources().size(), 1);
    // Two undos revert the assignment and then the rename, after which the name index must still
    // be consistent.
    m_editor->undo();
    m_editor->undo();
    QCOMPARE(m_target->project().resourceNamesText(Row), QStringLiteral("Ann"));
    QVERIFY(m_target->project().indexesAreConsistent());
}

void TestFieldCatalogue::customFieldOfRealFileWithAlias()
{
    const QString path = vantor::test::sharedDir() + QStringLiteral("/mpp/task-text/task-text-project2013-mspdi.xml");
    if (vantor::test::sharedDir().isEmpty() || !QFileInfo::exists(path))
        QSKIP("the shared plan files are not there");
    Project project = PlanFileReader::read(path);
    const CatalogueField *text1 = FieldCatalogue::taskField(QStringLiteral("Text1"));
    // No break, so the last task named Text1 is the one used.
    int row = -1;
    for (int i = 0; i < project.taskCount(); ++i) {
        if (project.task(i).name == u"Text1")
            row = i;
    }
    QVERIFY(row >= 0);
    QCOMPARE(FieldCatalogue::taskText(project, row, *text1), QStringLiteral("1"));
    // With no alias defined, the title is the field's own name.
    QCOMPARE(FieldCatalogue::title(project, *text1), QStringLiteral("Text1"));

    // An alias given among the project's definitions names the field.
    QList<FieldValues> lists = project.fields().groups("ExtendedAttributes");
    QVERIFY(!lists.isEmpty());
    QList<FieldValues> definitions = lists.first().groups("ExtendedAttribute");
    bool named = false;
    for (FieldValues &definition : definitions) {
        // Only the definition with this FieldID gets the alias, so Text2's title must stay its own
        // name.
        if (definition.value("FieldID") == u"188743731") {
            definition.append("Alias", QStringLiteral("Owner"));
            named = true;
        }
    }
    QVERIFY(named);
    lists.first().setGroups("ExtendedAttribute", definitions);
    project.fields().setGroups("ExtendedAttributes", lists);
    QCOMPARE(FieldCatalogue::title(project, *text1), QStringLiteral("Owner"));
    QCOMPARE(FieldCatalogue::title(project, *FieldCatalogue::taskField(QStringLiteral("Text2"))), QStringLiteral("Text2"));
}

QTEST_GUILESS_MAIN(TestFieldCatalogue)
#include "test_fieldcatalogue.moc"
