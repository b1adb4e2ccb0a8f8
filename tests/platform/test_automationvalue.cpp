/*
 * Checks how automation::Value converts to text, integer, Boolean, date and object, and which
 * Failure number each impossible conversion raises. It also checks that the plan application class
 * name is recognised in any letter case, and tests the wire format that carries Messages.
 * wire::encode turns a Message into a framed byte array, and FrameBuffer collects arriving bytes
 * and hands out whole bodies through takeBody. wire::decode turns a body back into a Message.
 * Round trips must give back each Value exactly, malformed bodies must throw Failure, and frames
 * split at any byte must still give whole bodies.
 */
#include "automation.h"
#include "automationwire.h"

#include <QTest>

using namespace vantor::automation;
namespace errors = vantor::errors;
using vantor::Failure;

Q_DECLARE_METATYPE(vantor::automation::Value)

class TestAutomationValue : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void failingConversions_data();
    void failingConversions();
    void classNames();
    void wireRoundTrip_data();
    void wireRoundTrip();
    void wireRejectsGarbage_data();
    void wireRejectsGarbage();
    void framesSplitAnywhere();
};

// True gives -1 and False 0 as integers. Reals round half to even, so 2.5 gives 2 while 7.6 gives
// 8. Numeric text keeps its spaces as text but converts to 12, and the empty value gives empty
// text, 0 and false.
void TestAutomationValue::conversions_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<bool>("flag");

    QTest::newRow("empty") << Value() << "" << qint64(0) << false;
    QTest::newRow("true") << Value(true) << "True" << qint64(-1) << true;
    QTest::newRow("false") << Value(false) << "False" << qint64(0) << false;
    QTest::newRow("integer") << Value(qint64(480)) << "480" << qint64(480) << true;
    QTest::newRow("real rounds half to even") << Value(2.5) << "2.5" << qint64(2) << true;
    QTest::newRow("real rounds up") << Value(7.6) << "7.6" << qint64(8) << true;
    QTest::newRow("numeric text") << Value(QStringLiteral(" 12 ")) << " 12 " << qint64(12) << true;
}

void TestAutomationValue::conversions()
{
    QFETCH(Value, value);
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(bool, flag);
    QCOMPARE(value.toString(), text);
    QCOMPARE(value.toInt(), integer);
    QCOMPARE(value.toBool(), flag);
}

// 40000 is above the 16-bit maximum of 32767, so toInt16 raises Overflow. Text that is not a
// number, a Boolean word or a date raises TypeMismatch. Any value that is not an object, including
// the empty one, raises ObjectRequired.
void TestAutomationValue::failingConversions_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("conversion");
    QTest::addColumn<int>("number");

    QTest::newRow("word as integer") << Value(QStringLiteral("abc")) << "int" << errors::TypeMismatch;
    QTest::newRow("date as integer") << Value(QDateTime(QDate(2024, 1, 2), QTime(8, 0))) << "int" << errors::TypeMismatch;
    QTest::newRow("integer as object") << Value(qint64(3)) << "object" << errors::ObjectRequired;
    QTest::newRow("empty as object") << Value() << "object" << errors::ObjectRequired;
    QTest::newRow("40000 as 16-bit") << Value(qint64(40000)) << "int16" << errors::Overflow;
    QTest::newRow("word as Boolean") << Value(QStringLiteral("maybe")) << "bool" << errors::TypeMismatch;
    QTest::newRow("word as date") << Value(QStringLiteral("soon")) << "date" << errors::TypeMismatch;
}

void TestAutomationValue::failingConversions()
{
    QFETCH(Value, value);
    QFETCH(QString, conversion);
    QFETCH(int, number);
    // Picks the conversion named in the row; if it returns, no Failure was raised and QFAIL
    // reports that. Each Failure must also carry a non-empty description.
    try {
        if (conversion == QLatin1String("int"))
            value.toInt();
        else if (conversion == QLatin1String("int16"))
            value.toInt16();
        else if (conversion == QLatin1String("bool"))
            value.toBool();
        else if (conversion == QLatin1String("date"))
            value.toDateTime();
        else
            value.toObject();
        QFAIL("the conversion did not fail");
    } catch (const Failure &failure) {
        QCOMPARE(failure.number(), number);
        QVERIFY(!failure.description().isEmpty());
    }
}

// Boolean words are matched in any case. isPlanClass ignores letter case but rejects a longer name
// and another application's class.
void TestAutomationValue::classNames()
{
    QVERIFY(Value(QStringLiteral("true")).toBool());
    QVERIFY(!Value(QStringLiteral("FALSE")).toBool());
    QVERIFY(isPlanClass(QStringLiteral("MSProject.Application")));
    QVERIFY(isPlanClass(QStringLiteral("Msproject.Application")));
    QVERIFY(isPlanClass(QStringLiteral("msproject.application")));
    QVERIFY(!isPlanClass(QStringLiteral("MSProject.Applications")));
    QVERIFY(!isPlanClass(QStringLiteral("Excel.Application")));
}

// Values chosen to strain the encoding: an integer beyond 32 bits, a real with no exact binary
// form, text with an embedded NUL and non-ASCII letters, and a date-time that must come back
// unchanged.
void TestAutomationValue::wireRoundTrip_data()
{
    QTest::addColumn<Value>("value");
    QTest::newRow("empty") << Value();
    QTest::newRow("boolean") << Value(true);
    QTest::newRow("integer") << Value(qint64(-9000000000LL));
    QTest::newRow("real") << Value(0.1);
    QTest::newRow("text with NUL and accents") << Value(QStringLiteral("Tâche\u0000 2FS+1 day,4"));
    QTest::newRow("wall-clock date") << Value(QDateTime(QDate(2031, 3, 30), QTime(2, 30)));
}

void TestAutomationValue::wireRoundTrip()
{
    QFETCH(Value, value);
    wire::Message message;
    message.kind = wire::Kind::Call;
    message.requestId = 77;
    message.handle = 5;
    message.member = QStringLiteral("FileOpen");
    // The value travels both as a positional and as a named argument, so both encodings are
    // checked.
    message.positional = {value, QStringLiteral("second")};
    message.named = {{QStringLiteral("ReadOnly"), value}};
    const QByteArray framed = wire::encode(message, {});

    wire::FrameBuffer buffer;
    buffer.append(framed.constData(), framed.size());
    QByteArrayView body;
    QVERIFY(buffer.takeBody(body));
    // After the only frame is taken, the buffer must be empty or offer no further body.
    QVERIFY(buffer.isEmpty() || !buffer.takeBody(body));
    // decode takes the body without the frame's four leading bytes, the same kind of body that
    // takeBody hands out.
    const wire::Message decoded = wire::decode(framed.mid(4), {});
    QCOMPARE(decoded.requestId, 77u);
    QCOMPARE(decoded.handle, 5u);
    QCOMPARE(decoded.member, QStringLiteral("FileOpen"));
    QCOMPARE(decoded.positional.size(), 2);
    // describe is compared first, so a mismatch prints readable values before the equality check.
    QCOMPARE(decoded.positional.at(0).describe(), value.describe());
    QVERIFY(decoded.positional.at(0) == value);
    QCOMPARE(decoded.named.size(), 1);
    QCOMPARE(decoded.named.at(0).name, QStringLiteral("ReadOnly"));
    QVERIFY(decoded.named.at(0).value == value);

    wire::Message reply;
    reply.kind = wire::Kind::Reply;
    reply.requestId = 9;
    reply.positional = {value};
    // encodeReply must give, byte for byte, what encode gives for a Reply with the same id and the
    // value as its only positional argument.
    QCOMPARE(wire::encodeReply(9, value, {}), wire::encode(reply, {}));
}

// Bodies that decode must reject, each row named for what it is built to break. The last is a
// valid empty Message body with two bytes appended, so decode must insist on consuming the whole
// body.
void TestAutomationValue::wireRejectsGarbage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("unknown kind") << QByteArray("\x63\0\0\0\1\0\0\0\1", 9);
    QTest::newRow("truncated") << QByteArray("\x04\0\0", 3);
    QTest::newRow("argument count lies") << QByteArray("\x04\0\0\0\1\0\0\0\1\xff\xff\xff\xff\xff\xff\xff\xff", 17);
    QTest::newRow("trailing bytes") << wire::encode(wire::Message{}, {}).mid(4) + QByteArray("xx");
}

void TestAutomationValue::wireRejectsGarbage()
{
    QFETCH(QByteArray, body);
    QVERIFY_THROWS_EXCEPTION(Failure, wire::decode(body, {}));
}

// Two identical frames are joined and fed in two pieces, cut at every byte from 0 to the full
// length. For each cut, exactly two bodies must come out across both feeds, and each body taken
// after the second feed must decode to the Tasks member.
void TestAutomationValue::framesSplitAnywhere()
{
    wire::Message message;
    message.kind = wire::Kind::Get;
    message.member = QStringLiteral("Tasks");
    const QByteArray two = wire::encode(message, {}) + wire::encode(message, {});
    // A cut of 0 leaves the first piece empty and a cut of size leaves the second empty, so both
    // extremes are covered.
    for (int cut = 0; cut <= two.size(); ++cut) {
        wire::FrameBuffer buffer;
        int bodies = 0;
        QByteArrayView body;
        buffer.append(two.constData(), cut);
        while (buffer.takeBody(body))
            ++bodies;
        buffer.append(two.constData() + cut, two.size() - cut);
        while (buffer.takeBody(body)) {
            QCOMPARE(wire::decode(body, {}).member, QStringLiteral("Tasks"));
            ++bodies;
        }
        QCOMPARE(bodies, 2);
    }
    // These four header bytes must make takeBody throw at once rather than wait for body bytes
    // that never come.
    wire::FrameBuffer oversized;
    oversized.append("\x7f\xff\xff\xff", 4);
    QByteArrayView body;
    QVERIFY_THROWS_EXCEPTION(Failure, oversized.takeBody(body));
}

QTEST_GUILESS_MAIN(TestAutomationValue)
#include "test_automationvalue.moc"
