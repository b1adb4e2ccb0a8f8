// The compound-document layer on documents built here: streams come back
// whole, and every kind of damage fails with a message naming the file.
#include "compoundbuilder.h"
#include "compoundfile.h"
#include "planfileerror.h"

#include <QRandomGenerator>
#include <QTest>
#include <functional>

using planhost::PlanFileError;
using planhost::mpp::CompoundFile;
using vantor::test::BuiltCompound;
using vantor::test::buildCompound;

namespace {

const QString FileName = QStringLiteral("damaged-sample.mpp");

// Bytes (7·i + seed) mod 256, so each stream differs and a shifted or swapped sector changes the
// comparison; seed 1 begins 1, 8, 15.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

// Covers a one-sector stream, a three-sector chain, a storage within a storage and an empty
// stream: seven entries in two directory sectors, data in sectors 3 to 8.
BuiltCompound sampleDocument()
{
    return buildCompound({{QStringLiteral("\x01" "CompObj"), pattern(100, 1)},
                          {QStringLiteral("   19/Props"), pattern(1500, 2)},
                          {QStringLiteral("   19/TBkndTask/FixedData"), pattern(700, 3)},
                          {QStringLiteral("   19/TBkndTask/Empty"), QByteArray()}});
}

using Damage = std::function<void(BuiltCompound &)>;

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestCompoundFile : public QObject
{
    Q_OBJECT

private slots:
    void readsStreamsBack()
    {
        const BuiltCompound built = sampleDocument();
        const CompoundFile file(built.bytes, FileName);
        QCOMPARE(file.readStream({QStringLiteral("\x01" "CompObj")}), pattern(100, 1));
        QCOMPARE(file.readStream({QStringLiteral("   19"), QStringLiteral("Props")}), pattern(1500, 2));
        // Names match without regard to case: "tbkndtask" and "FIXEDDATA" find the entries written
        // as TBkndTask and FixedData.
        QCOMPARE(file.readStream({QStringLiteral("   19"), QStringLiteral("tbkndtask"), QStringLiteral("FIXEDDATA")}),
                 pattern(700, 3));
        QCOMPARE(file.readStream({QStringLiteral("   19"), QStringLiteral("TBkndTask"), QStringLiteral("Empty")}),
                 QByteArray());
        // A storage is not a stream, so hasStream is false for it as for a missing name.
        QVERIFY(!file.hasStream({QStringLiteral("   19"), QStringLiteral("TBkndTask")}));
        QVERIFY(!file.hasStream({QStringLiteral("   19"), QStringLiteral("Missing")}));
        QStringList names = file.childNames({QStringLiteral("   19")});
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Props"), QStringLiteral("TBkndTask")}));
        const QList<CompoundFile::Piece> pieces = file.streamPieces({QStringLiteral("   19"), QStringLiteral("Props")});
        // 1500 bytes in 512-byte sectors: two whole pieces and a last one of 476.
        QCOMPARE(pieces.size(), 3);
        QCOMPARE(pieces.last().length, 1500 - 2 * 512);
    }

    void missingStreamNamesFile()
    {
        const CompoundFile file(sampleDocument().bytes, FileName);
        try {
            file.readStream({QStringLiteral("Nothing")});
            QFAIL("a missing stream was read");
        } catch (const PlanFileError &error) {
            QVERIFY2(error.description().contains(FileName), qPrintable(error.description()));
        }
    }

    void damage_data()
    {
        // Each row damages the built document through its recorded offsets; reason is a fragment
        // the error description must contain.
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut inside the header") << Damage([](BuiltCompound &b) { b.bytes.truncate(300); })
                                               << QStringLiteral("header");
        QTest::newRow("cut inside a stream") << Damage([](BuiltCompound &b) { b.bytes.chop(600); })
                                             << QStringLiteral("cut short");
        // Byte 30 is the sector-size exponent; 10 asks for 1024-byte sectors.
        QTest::newRow("odd sector size") << Damage([](BuiltCompound &b) { b.bytes[30] = 10; })
                                         << QStringLiteral("sector size");
        QTest::newRow("more allocation sectors than the file") << Damage([](BuiltCompound &b) { b.putWord(44, 100000); })
                                                              << QStringLiteral("allocation sectors");
        QTest::newRow("allocation sector outside the file") << Damage([](BuiltCompound &b) { b.putWord(76, 70000); })
                                                           << QStringLiteral("outside the file");
        // Allocation entry 1 belongs to the first directory sector and normally points to 2;
        // pointing it at itself loops the directory chain.
        QTest::newRow("directory chain runs in a circle")
            << Damage([](BuiltCompound &b) { b.putWord(b.fatEntryOffset(1), 1); }) << QStringLiteral("circle");
        QTest::newRow("stream chain runs in a circle") << Damage([](BuiltCompound &b) {
            // firstSectors[1] is Props at sector 4; sector 5's entry is pointed back at 4, so the
            // chain runs 4, 5, 4.
            const quint32 first = b.firstSectors[1];
            b.putWord(b.fatEntryOffset(first + 1), first);
        }) << QStringLiteral("runs in a circle");
        QTest::newRow("stream chain ends early") << Damage([](BuiltCompound &b) {
            // Ending Props after its first sector leaves a 1500-byte stream only 512 bytes of
            // chain.
            b.putWord(b.fatEntryOffset(b.firstSectors[1]), 0xFFFFFFFE);
        }) << QStringLiteral("broken");
        QTest::newRow("stream chain points past the table") << Damage([](BuiltCompound &b) {
            b.putWord(b.fatEntryOffset(b.firstSectors[1]), 0x00FFFFFF);
        }) << QStringLiteral("broken");
        QTest::newRow("stream starts outside the file") << Damage([](BuiltCompound &b) {
            // Offset 116 of Props' entry is its start sector, moved far beyond the file.
            b.putWord(b.entryOffset(b.entryIndexes[1]) + 116, 0x7FFFFFF0);
        }) << QStringLiteral("broken");
        QTest::newRow("stream longer than the file") << Damage([](BuiltCompound &b) {
            // Offset 120 of Props' entry is its size.
            b.putWord(b.entryOffset(b.entryIndexes[1]) + 120, 0x7FFFFFFF);
        }) << QStringLiteral("more than the file holds");
        QTest::newRow("directory tree runs in a circle") << Damage([](BuiltCompound &b) {
            // Offset 68 is the left link; Props is entry 3, and entry 2 is its storage "   19",
            // whose child link leads back to Props.
            b.putWord(b.entryOffset(b.entryIndexes[1]) + 68, quint32(b.entryIndexes[1] - 1));
        }) << QStringLiteral("circle");
        QTest::newRow("directory points outside itself") << Damage([](BuiltCompound &b) {
            // The root's child link names entry 5000 of a directory with eight slots.
            b.putWord(b.entryOffset(0) + 76, 5000);
        }) << QStringLiteral("outside itself");
        // The root's type byte, 5, becomes 1, a storage.
        QTest::newRow("no root entry") << Damage([](BuiltCompound &b) { b.bytes[b.entryOffset(0) + 66] = 1; })
                                       << QStringLiteral("no root");
    }

    // Both streams are read so that damage to either chain or to the structure must surface;
    // reaching QFAIL means it went unnoticed.
    void damage()
    {
        QFETCH(Damage, damage);
        QFETCH(QString, reason);
        BuiltCompound built = sampleDocument();
        damage(built);
        try {
            const CompoundFile file(built.bytes, FileName);
            file.readStream({QStringLiteral("   19"), QStringLiteral("Props")});
            file.readStream({QStringLiteral("   19"), QStringLiteral("TBkndTask"), QStringLiteral("FixedData")});
            QFAIL("the damaged document was read");
        } catch (const PlanFileError &error) {
            // Damage must count as Damaged, never as NotAPlanFile, which the refused non-documents
            // below get.
            QCOMPARE(error.kind(), PlanFileError::Kind::Damaged);
            QVERIFY2(error.description().contains(FileName), qPrintable(error.description()));
            QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
        }
    }

    void notACompoundDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("<?xml version=\"1.0\"?><Project/>");
        // Seven of the eight signature bytes are too few to match.
        QTest::newRow("seven signature bytes") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7);
    }

    void notACompoundDocument()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!CompoundFile::hasSignature(bytes));
        try {
            CompoundFile file(bytes, FileName);
            QFAIL("a document without the signature was accepted");
        } catch (const PlanFileError &error) {
            QCOMPARE(error.kind(), PlanFileError::Kind::NotAPlanFile);
            QVERIFY(error.description().contains(FileName));
        }
    }

    // Random damage anywhere in the header, the tables and the directory:
    // every read ends, either with the streams or with PlanFileError.
    void randomDamageNeverEscapes()
    {
        const BuiltCompound pristine = sampleDocument();
        // A fixed seed makes every run try the same 3000 documents, so a failure repeats.
        QRandomGenerator random(20240607);
        // Bytes 0 to 1535: the header, the allocation sector and the first directory sector;
        // stream data is left whole.
        const qint64 structureEnd = pristine.directoryOffset + 512;
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = pristine.bytes;
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes; ++i)
                bytes[random.bounded(int(structureEnd))] = char(random.bounded(256));
            // One round in eight also truncates at a random length, possibly to nothing.
            if (random.bounded(8) == 0)
                bytes.truncate(random.bounded(int(bytes.size())));
            try {
                const CompoundFile file(bytes, FileName);
                // Reads every top-level stream the damaged directory still lists, then Props, so
                // the tree walk, the chains and the lengths are all exercised; any exception other
                // than PlanFileError leaves the slot and fails it.
                for (const QString &name : file.childNames({}))
                    if (file.hasStream({name}))
                        file.readStream({name});
                file.readStream({QStringLiteral("   19"), QStringLiteral("Props")});
            } catch (const PlanFileError &) {
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCompoundFile)
#include "test_compoundfile.moc"
