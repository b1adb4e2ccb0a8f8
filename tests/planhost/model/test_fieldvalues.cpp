// The values a plan part keeps without members of its own: order and
// repeats as they came, names in and out of the vocabulary, groups, and the
// edits that replace or remove them.
#include "fieldvalues.h"

#include <QTest>

using namespace planhost;

class TestFieldValues : public QObject
{
    Q_OBJECT

private slots:
    void keepsOrderRepeatsAndGroups();
    void editsReplaceInPlace();
    void costsNothingWhenEmpty();
    void keepsLengthsAcrossByteBoundaries_data();
    void keepsLengthsAcrossByteBoundaries();
};

void TestFieldValues::keepsOrderRepeatsAndGroups()
{
    FieldValues baseline;
    baseline.append("Number", QStringLiteral("1"));
    baseline.append("Cost", QStringLiteral("12.5"));
    FieldValues values;
    // A line break and non-ASCII letters check the text comes back unchanged.
    values.append("Notes", QStringLiteral("line one\nline two – ünïcode"));
    values.append("SomethingNewer", QStringLiteral("kept by name")); // not in the vocabulary
    values.appendGroup("Baseline", baseline);
    // An empty but non-null value, kept as an entry of its own.
    values.append("Hyperlink", QString());
    // A second Baseline group, this one empty: repeats of a name stay separate entries in the
    // order appended.
    values.appendGroup("Baseline", FieldValues());

    const QList<FieldValues::Entry> entries = values.entries();
    // Five entries: three values and two groups, in append order.
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries[0].name, QByteArray("Notes"));
    QCOMPARE(entries[1].name, QByteArray("SomethingNewer"));
    QCOMPARE(entries[1].text(), QStringLiteral("kept by name"));
    QVERIFY(entries[2].group);
    QCOMPARE(entries[2].children(), baseline);
    // Hyperlink's empty text at index 3 comes back as an empty string.
    QCOMPARE(entries[3].text(), QString(""));
    QCOMPARE(values.value("Notes"), QStringLiteral("line one\nline two – ünïcode"));
    QCOMPARE(values.value("SomethingNewer"), QStringLiteral("kept by name"));
    // An empty value is a value; a missing one is null.
    QVERIFY(!values.value("Hyperlink").isNull());
    QVERIFY(values.value("Deadline").isNull());
    // A group is no value of that name.
    QVERIFY(values.value("Baseline").isNull());
    QCOMPARE(values.groups("Baseline"), (QList<FieldValues>{baseline, FieldValues()}));
    QCOMPARE(values.groups("Baseline").at(0).value("Cost"), QStringLiteral("12.5"));
}

void TestFieldValues::editsReplaceInPlace()
{
    FieldValues values;
    values.append("WBS", QStringLiteral("1.1"));
    values.append("Priority", QStringLiteral("500"));
    values.append("Priority", QStringLiteral("600"));
    values.append("Notes", QStringLiteral("n"));
    // setValue on a repeated name keeps one entry at the first one's place with the new text and
    // drops the later repeat, so four entries become three.
    values.setValue("Priority", QStringLiteral("900"));
    QList<FieldValues::Entry> entries = values.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[1].name, QByteArray("Priority"));
    QCOMPARE(entries[1].text(), QStringLiteral("900"));
    // A name not yet held is appended at the end.
    values.setValue("Deadline", QStringLiteral("2026-05-01T17:00:00"));
    QCOMPARE(values.entries().last().name, QByteArray("Deadline"));
    // Unlike append, setting an empty value removes the name rather than storing empty text.
    values.setValue("WBS", QString());
    QVERIFY(!values.contains("WBS"));

    FieldValues one, two;
    one.append("Number", QStringLiteral("1"));
    two.append("Number", QStringLiteral("2"));
    values.appendGroup("Baseline", one);
    values.append("Hyperlink", QStringLiteral("h"));
    // Two groups replace the one: the first takes its place at index 3 and the second goes right
    // after it, ahead of Hyperlink, making six entries.
    values.setGroups("Baseline", {two, one});
    entries = values.entries();
    QCOMPARE(entries.size(), 6);
    QCOMPARE(entries[3].children(), two);
    QCOMPARE(entries[4].children(), one);
    QCOMPARE(entries[5].name, QByteArray("Hyperlink"));
    // Both Baseline groups go at once: six entries less two leaves four.
    values.remove("Baseline");
    QVERIFY(values.groups("Baseline").isEmpty());
    QCOMPARE(values.entries().size(), 4);
}

void TestFieldValues::costsNothingWhenEmpty()
{
    FieldValues values;
    QVERIFY(values.isEmpty());
    // An empty FieldValues takes no bytes at all.
    QCOMPARE(values.byteSize(), 0);
    values.append("Cost", QStringLiteral("0"));
    // A vocabulary name and a short value take a few bytes.
    QVERIFY2(values.byteSize() <= 4, qPrintable(QString::number(values.byteSize())));
    values.remove("Cost");
    QVERIFY(values.isEmpty());
    // After removing its only entry it compares equal to a new one.
    QCOMPARE(values, FieldValues());
}

void TestFieldValues::keepsLengthsAcrossByteBoundaries_data()
{
    // Lengths are stored seven bits a byte: each row sits at the edge of
    // one more byte for the name's or the value's length.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("valueLength");
    QTest::newRow("vocabulary name, 63 bytes") << QByteArray("Notes") << 63;
    QTest::newRow("vocabulary name, 64 bytes") << QByteArray("Notes") << 64;
    QTest::newRow("vocabulary name, 8192 bytes") << QByteArray("Notes") << 8192;
    QTest::newRow("spelled-out name of 127") << QByteArray(127, 'x') << 1;
    // A 128-byte name with an empty value.
    QTest::newRow("spelled-out name of 128") << QByteArray(128, 'x') << 0;
    // A name outside the vocabulary with a value of 1 << 20 = 1048576 characters.
    QTest::newRow("spelled-out name, 1048576 bytes") << QByteArray("Unlisted") << (1 << 20);
}

void TestFieldValues::keepsLengthsAcrossByteBoundaries()
{
    QFETCH(QByteArray, name);
    QFETCH(int, valueLength);
    // A view over name's bytes; name lives for the whole test, so the view stays valid while it is
    // used.
    const std::string_view key(name.constData(), size_t(name.size()));
    const QString text(valueLength, QLatin1Char('v'));
    FieldValues group;
    group.append(key, text);
    FieldValues values;
    // The same name is held as a value and as a group, and another entry follows, so a length read
    // wrong would show up in the later entries.
    values.append(key, text);
    values.appendGroup(key, group);
    values.append("Cost", QStringLiteral("after"));

    const QList<FieldValues::Entry> entries = values.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].name, name);
    QCOMPARE(entries[0].text(), text);
    QCOMPARE(entries[1].children(), group);
    QCOMPARE(entries[1].children().value(key), text);
    QCOMPARE(entries[2].text(), QStringLiteral("after"));
}

QTEST_GUILESS_MAIN(TestFieldValues)
#include "test_fieldvalues.moc"
