// planhost's application object in this process, over plan files held in
// memory: the rules a client of FileOpen and FileClose relies on.
#include "inprocessplanhost.h"
#include "testplans.h"

#include <QTest>

using namespace vantor::automation;
namespace errors = vantor::errors;
using vantor::Failure;

Q_DECLARE_METATYPE(vantor::automation::Value)
Q_DECLARE_METATYPE(vantor::automation::NamedArgument)

class TestApplicationObject : public QObject
{
    Q_OBJECT
private slots:
    void fileOpenTakesReadOnlyByPositionOrName_data();
    void fileOpenTakesReadOnlyByPositionOrName();
    void calculateProject();
};

void TestApplicationObject::fileOpenTakesReadOnlyByPositionOrName_data()
{
    QTest::addColumn<QList<Value>>("positional");
    QTest::addColumn<QList<NamedArgument>>("named");
    QTest::addColumn<bool>("readOnly");

    const Value path(QStringLiteral("/plans/a.xml"));
    QTest::newRow("path only") << QList<Value>{path} << QList<NamedArgument>{} << false;
    QTest::newRow("read-only by position") << QList<Value>{path, true} << QList<NamedArgument>{} << true;
    QTest::newRow("writable by position") << QList<Value>{path, false} << QList<NamedArgument>{} << false;
    QTest::newRow("read-only by name") << QList<Value>{path} << QList<NamedArgument>{{QStringLiteral("ReadOnly"), true}} << true;
    QTest::newRow("path and read-only by name") << QList<Value>{}
                                                << QList<NamedArgument>{{QStringLiteral("Name"), path}, {QStringLiteral("readonly"), true}}
                                                << true;
}

// CalculateProject gives the active project's tasks the dates their links
// call for; a plan that cannot be calculated fails with the reason.
void TestApplicationObject::calculateProject()
{
    vantor::test::InProcessPlanhost planhost;
    planhost.addFile(QStringLiteral("/plans/a.xml"),
                     vantor::test::makePlan(QStringLiteral("a.xml"), {{QStringLiteral("Dig")}, {QStringLiteral("Fill"), 1, QStringLiteral("1")}}));
    planhost::Project idle = vantor::test::makePlan(QStringLiteral("idle.xml"), {{QStringLiteral("Wait")}});
    planhost::Calendar never = planhost::Calendar::standard();
    for (planhost::CalendarDay &day : never.days)
        day = planhost::CalendarDay::nonWorking();
    idle.setCalendars({never});
    planhost.addFile(QStringLiteral("/plans/idle.xml"), idle);
    ObjectPtr application = planhost.createObject(planClassName());
    application->call(QStringLiteral("FileOpen"), {Value(QStringLiteral("/plans/a.xml"))}, {});
    QCOMPARE(application->call(QStringLiteral("CalculateProject"), {}, {}).toBool(), true);
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    ObjectPtr fill = tasks->call(QStringLiteral("Item"), {qint64(2)}).toObject();
    QCOMPARE(fill->get(QStringLiteral("Start")).toDateTime(), QDateTime(QDate(2026, 3, 3), QTime(8, 0)));
    QCOMPARE(fill->get(QStringLiteral("Finish")).toDateTime(), QDateTime(QDate(2026, 3, 3), QTime(17, 0)));
    QCOMPARE(fill->get(QStringLiteral("Critical")).toBool(), true);

    application->call(QStringLiteral("FileOpen"), {Value(QStringLiteral("/plans/idle.xml"))}, {});
    try {
        application->call(QStringLiteral("CalculateProject"), {}, {});
        QFAIL("a plan without working time was calculated");
    } catch (const Failure &failure) {
        QCOMPARE(failure.number(), errors::MethodFailed);
        QVERIFY2(failure.description().contains(QLatin1String("no working time")), qPrintable(failure.description()));
    }
}

// A read-only project says so and is never saved over its own file; a
// writable one is.
void TestApplicationObject::fileOpenTakesReadOnlyByPositionOrName()
{
    QFETCH(QList<Value>, positional);
    QFETCH(QList<NamedArgument>, named);
    QFETCH(bool, readOnly);

    vantor::test::InProcessPlanhost planhost;
    planhost.addFile(QStringLiteral("/plans/a.xml"), vantor::test::makePlan(QStringLiteral("a.xml"), {{QStringLiteral("Dig")}}));
    ObjectPtr application = planhost.createObject(planClassName());
    application->call(QStringLiteral("FileOpen"), positional, named);
    QCOMPARE(application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("ReadOnly")).toBool(), readOnly);

    int saveFailure = 0;
    try {
        application->call(QStringLiteral("FileClose"), {Value(qint64(1))}, {});
    } catch (const Failure &failure) {
        saveFailure = failure.number();
    }
    QCOMPARE(saveFailure, readOnly ? errors::MethodFailed : 0);
    QCOMPARE(planhost.files().saves(), readOnly ? QStringList() : QStringList{QStringLiteral("/plans/a.xml")});
}

QTEST_GUILESS_MAIN(TestApplicationObject)
#include "test_applicationobject.moc"
