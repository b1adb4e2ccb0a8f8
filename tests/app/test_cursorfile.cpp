/*
 * Checks the cursor and icon reader in two ways: readCursorFile and loadCursorFile on the
 * HAND-M.CUR and drag.ico files in the program folder, and parseCursorFile on files built in
 * memory. bitmap makes a 4 x 4 picture with its mask at a chosen depth, and container wraps that
 * picture, or a PNG, in a directory of one entry. The tests then compare the pixels and hot spot
 * that come back. Damaged variants of one good container must each be refused with a Failure
 * numbered 481 whose description names the file.
 */
#include "cursorfile.h"
#include "failure.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QtEndian>

using namespace vantor;

namespace {

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A 4 x 4 picture of the given depth whose colour index or colour is the
// column; its mask makes the top-left pixel transparent.
QByteArray bitmap(int bitsPerPixel)
{
    // The 40-byte header gives width, twice the height (pixel rows, then mask rows), one plane and
    // the depth; the six zero fields that follow leave compression, sizes and colour counts unset.
    const int side = 4;
    QByteArray out;
    put32(out, 40);
    put32(out, side);
    put32(out, side * 2);
    put16(out, 1);
    put16(out, quint16(bitsPerPixel));
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    // Depths of 8 bits or fewer carry a palette of 2^bits entries. Stored little-endian, 0xff0000
    // becomes the bytes blue 0, green 0, red 255, so entry 1 is pure red.
    if (bitsPerPixel <= 8) {
        for (int i = 0; i < (1 << bitsPerPixel); ++i)
            put32(out, quint32(i == 1 ? 0xff0000 : i == 2 ? 0x00ff00 : i == 3 ? 0x0000ff : 0));
    }
    // Rows are padded to whole 4-byte words: at 1 bit a 4-pixel row takes 4 bits and pads to 4
    // bytes, and at 24 bits it takes 96 bits, which is 12 bytes.
    const int stride = ((side * bitsPerPixel + 31) / 32) * 4;
    for (int y = 0; y < side; ++y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < side; ++x) {
            const int index = x;
            switch (bitsPerPixel) {
            case 1:
                // Only odd columns set their bit, so column 1 has index 1 (red) and column 0 has
                // index 0.
                if (index & 1)
                    row[0] = char(row[0] | (0x80 >> x));
                break;
            case 4:
                // The even column goes in the high nibble: column 0 is stored in bits 7 to 4 of
                // byte 0, and column 1 in bits 3 to 0.
                row[x / 2] = char(row[x / 2] | (index << (x % 2 ? 0 : 4)));
                break;
            case 8:
                row[x] = char(index);
                break;
            case 24:
                // Bytes are in blue, green, red order, so column 1 gets red 80, which is the
                // qRgb(80, 0, 0) the test expects.
                row[x * 3 + 2] = char(index * 80); // red
                break;
            case 32:
                // The alpha byte stays 0 in every pixel, yet the test expects pixel (0, 1) to be
                // opaque.
                row[x * 4 + 2] = char(index * 80);
                break;
            }
        }
        out.append(row);
    }
    // Bottom-up: the last mask row is the top picture row.
    for (int y = 0; y < side; ++y)
        out.append(QByteArray(1, y == side - 1 ? char(0x80) : 0) + QByteArray(3, '\0'));
    return out;
}

// Writes a 6-byte header (reserved 0, type, count 1) and one 16-byte entry: size, two zero bytes,
// hot spot, picture size and an offset of 22, which is 6 + 16, so the picture follows at once.
QByteArray container(int type, const QByteArray &picture, QPoint hotSpot = {}, int side = 4)
{
    QByteArray out;
    put16(out, 0);
    put16(out, quint16(type));
    put16(out, 1);
    out.append(char(side));
    out.append(char(side));
    out.append(char(0));
    out.append(char(0));
    put16(out, quint16(hotSpot.x()));
    put16(out, quint16(hotSpot.y()));
    put32(out, quint32(picture.size()));
    put32(out, 22);
    return out + picture;
}

// The top-left pixel is transparent and every other pixel is opaque (10, 20, 30); the same bytes
// serve as a PNG held inside a cursor and as a bare PNG that must be refused.
QByteArray pngPicture()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestCursorFile : public QObject
{
    Q_OBJECT
private slots:
    // Reads the HAND-M.CUR that the build put next to the program; its hot spot must be opaque and
    // lie on the first row with any covered pixel.
    void handPointerHasItsHotSpotAtTheFingerTip()
    {
        const QString path = test::programDir() + "/HAND-M.CUR";
        const CursorPicture hand = readCursorFile(path);
        QCOMPARE(hand.image.size(), QSize(32, 32));
        const QPoint tip = hand.hotSpot;
        QCOMPARE(qAlpha(hand.image.pixel(tip)), 255);
        // The hot spot is on the topmost row the hand covers...
        for (int y = 0; y < tip.y(); ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(qAlpha(hand.image.pixel(x, y)), 0);
        // ...at the end of a finger: a narrow column going down from it.
        for (int y = tip.y(); y < tip.y() + 5; ++y) {
            int covered = 0;
            for (int x = 0; x < 32; ++x)
                covered += qAlpha(hand.image.pixel(x, y)) ? 1 : 0;
            // Each of the five rows from the tip down may cover at most 4 pixels, and the tip's
            // column must stay opaque in all of them.
            QVERIFY2(covered <= 4, qPrintable(QStringLiteral("row %1 covers %2").arg(y).arg(covered)));
            QCOMPARE(qAlpha(hand.image.pixel(tip.x(), y)), 255);
        }
        // The pointer made from it keeps that hot spot.
        const QCursor cursor = loadCursorFile(path);
        QCOMPARE(cursor.hotSpot(), tip);
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    }

    // drag.ico must read identically through QImage and through readCursorFile; the expected hot
    // spot (16, 16) is the middle of the 32 x 32 picture.
    void dragIconIsARealIcon()
    {
        const QString path = test::programDir() + "/drag.ico";
        // Qt's own icon reader takes it as well as ours.
        QImage byQt;
        QVERIFY(byQt.load(path, "ICO"));
        const CursorPicture ours = readCursorFile(path);
        QCOMPARE(ours.image.size(), QSize(32, 32));
        QCOMPARE(ours.image, byQt.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(ours.hotSpot, QPoint(16, 16));
    }

    void bitmapDepths_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QRgb>("secondPixel");
        QTest::newRow("1 bit") << 1 << qRgb(255, 0, 0);
        QTest::newRow("4 bits") << 4 << qRgb(255, 0, 0);
        QTest::newRow("8 bits") << 8 << qRgb(255, 0, 0);
        QTest::newRow("24 bits") << 24 << qRgb(80, 0, 0);
        QTest::newRow("32 bits without alpha") << 32 << qRgb(80, 0, 0);
    }
    void bitmapDepths()
    {
        QFETCH(int, bits);
        QFETCH(QRgb, secondPixel);
        // The hot spot (3, 1) lies inside the 4 x 4 picture, so every depth is accepted.
        const CursorPicture picture = parseCursorFile(container(2, bitmap(bits), QPoint(3, 1)), "test.cur");
        QCOMPARE(picture.image.size(), QSize(4, 4));
        QCOMPARE(picture.hotSpot, QPoint(3, 1));
        // Palette entry 1 is pure red, the 24 and 32 bit pictures carry a
        // darker red; the mask hides the top-left pixel only.
        QCOMPARE(picture.image.pixel(1, 1), secondPixel);
        // The mask's last stored row has its top bit set; the rows are bottom-up, so only pixel
        // (0, 0) turns transparent and (0, 1) below it stays opaque.
        QCOMPARE(qAlpha(picture.image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(picture.image.pixel(0, 1)), 255);
    }

    void pngPicture()
    {
        // The side written in the directory, 8, matches the PNG's own size.
        const CursorPicture picture = parseCursorFile(container(2, ::pngPicture(), QPoint(7, 7), 8), "png.cur");
        QCOMPARE(picture.image.size(), QSize(8, 8));
        QCOMPARE(picture.hotSpot, QPoint(7, 7));
        QCOMPARE(picture.image.pixel(3, 3), qRgba(10, 20, 30, 255));
        QCOMPARE(qAlpha(picture.image.pixel(0, 0)), 0);
    }

    void damagedFilesAreRefused_data()
    {
        const QByteArray good = container(2, bitmap(8), QPoint(1, 1));
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a PNG file") << ::pngPicture();
        // Type 3 is neither an icon (1) nor a cursor (2).
        QTest::newRow("wrong type") << container(3, bitmap(8));
        // The header claims zero pictures.
        QTest::newRow("no picture") << good.left(4) + QByteArray("\0\0", 2);
        // Cuts after 12 bytes: the 6-byte header and only 6 of the entry's 16 bytes.
        QTest::newRow("cut in the directory") << good.left(12);
        // The mask takes 16 bytes, so dropping 20 cuts into the pixel rows as well.
        QTest::newRow("cut in the picture") << good.left(good.size() - 20);
        // x = 4 equals the width, one past the last column 3.
        QTest::newRow("hot spot outside") << container(2, bitmap(8), QPoint(4, 0));
        // Bytes 14 and 15 of the bitmap header hold the depth; here it becomes 16.
        QTest::newRow("16 bits per pixel") << container(2, bitmap(1).replace(14, 2, QByteArray("\x10\0", 2)));
        // Byte 16 is the first byte of the compression field, set to 1.
        QTest::newRow("compressed") << container(2, bitmap(8).replace(16, 1, QByteArray("\x01", 1)));
        QByteArray hugeOffset = good;
        // Byte 18 is the low byte of the picture offset; changing it from 22 to 255 makes the
        // picture's 1096 bytes run past the end of the 1118-byte file.
        hugeOffset[18] = char(0xff);
        QTest::newRow("picture offset past the end") << hugeOffset;
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        try {
            parseCursorFile(bytes, "damaged.cur");
            QFAIL("the damaged file was read");
        } catch (const Failure &failure) {
            QCOMPARE(failure.number(), 481);
            QVERIFY(failure.description().contains("damaged.cur"));
        }
    }

    void missingFileFails()
    {
        test::TempTree folder;
        try {
            loadCursorFile(folder.path("HAND-M.CUR"));
            QFAIL("no failure");
        } catch (const Failure &failure) {
            // A missing file fails with errors::FileNotFound, not with the 481 used for damaged
            // content.
            QCOMPARE(failure.number(), int(errors::FileNotFound));
        }
    }
};

QTEST_MAIN(TestCursorFile)
#include "test_cursorfile.moc"
