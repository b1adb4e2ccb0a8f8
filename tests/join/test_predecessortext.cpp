/*
 * Tests of the predecessor text helpers. remap runs each data row through remapPredecessorText
 * with a fixed slot map, where a slot missing from the map gives 0. The dropped rows rely on that
 * 0. parse checks that parsePredecessorText splits each item into its task number and the text
 * after it.
 */
#include "predecessortext.h"

#include <QHash>
#include <QTest>

using namespace vantor;

class TestPredecessorText : public QObject
{
    Q_OBJECT
private slots:
    void remap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Source slots 1, 2, 4, 5 were captured as joined tasks 7, 8, 9, 10;
        // slot 3 was a blank row.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("bare number") << "1" << "7";
        QTest::newRow("type and lag kept") << "2FS+1 day" << "8FS+1 day";
        QTest::newRow("negative lag") << "4FS-1d" << "9FS-1d";
        QTest::newRow("several links") << "2FS+1 day,4" << "8FS+1 day,9";
        QTest::newRow("every type") << "1FF,2SS,4SF+2w,5FS" << "7FF,8SS,9SF+2w,10FS";
        QTest::newRow("blank row dropped") << "3,4SS" << "9SS";
        QTest::newRow("outside the file dropped") << "99FS+1d,1" << "7";
        QTest::newRow("all dropped") << "3,42" << "";
        QTest::newRow("multi-digit numbers") << "10,1" << "1001,7";
        QTest::newRow("spaces around items") << " 1 , 2FS" << "7,8FS";
        // The item "x.mpp\3" does not start with a number, so it is dropped and only "1" survives
        // as 7.
        QTest::newRow("not a number dropped") << "x.mpp\\3,1" << "7";
        QTest::newRow("elapsed lag unit") << "5SS+3 edays" << "10SS+3 edays";
    }
    void remap()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The map leaves out slots 3, 42 and 99, so their links are dropped. Slot 10 maps to 1001,
        // which checks that the whole number is read: "10" is taken as ten, not one followed by 0.
        const QHash<int, int> map{{1, 7}, {2, 8}, {4, 9}, {5, 10}, {10, 1001}};
        QCOMPARE(remapPredecessorText(text, [&](int slot) { return map.value(slot, 0); }), expected);
    }

    void parse()
    {
        // Each item splits into a leading number and a suffix that keeps its type and lag exactly
        // as written. A bare "4" leaves an empty suffix.
        const QList<PredecessorReference> references = parsePredecessorText(QStringLiteral("2FS+1 day,4,12SS"));
        QCOMPARE(references.size(), 3);
        QCOMPARE(references[0].taskNumber, 2);
        QCOMPARE(references[0].suffix, QStringLiteral("FS+1 day"));
        QCOMPARE(references[1].taskNumber, 4);
        QCOMPARE(references[1].suffix, QString());
        QCOMPARE(references[2].taskNumber, 12);
        QCOMPARE(references[2].suffix, QStringLiteral("SS"));
    }
};

QTEST_APPLESS_MAIN(TestPredecessorText)
#include "test_predecessortext.moc"
