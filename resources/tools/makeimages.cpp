// Draws the program folder's pictures: the hand pointer (HAND-M.CUR), the
// drag pointer (drag.ico), the program icon (vantor.png) and the pictures of
// the Move Up and Move Down buttons. Run through make-images.sh.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <cstdio>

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

// One 32-bit picture with alpha and its one-bit mask, as a cursor or icon
// file holds it. type 1 is an icon, 2 a cursor with its hot spot.
QByteArray iconFile(const QImage &source, int type, QPoint hotSpot)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int maskStride = ((width + 31) / 32) * 4;

    QByteArray bitmap;
    put32(bitmap, 40);
    put32(bitmap, quint32(width));
    put32(bitmap, quint32(height * 2));
    put16(bitmap, 1);
    put16(bitmap, 32);
    put32(bitmap, 0);
    put32(bitmap, quint32(width * height * 4 + maskStride * height));
    put32(bitmap, 0);
    put32(bitmap, 0);
    put32(bitmap, 0);
    put32(bitmap, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            bitmap.append(char(qBlue(pixel)));
            bitmap.append(char(qGreen(pixel)));
            bitmap.append(char(qRed(pixel)));
            bitmap.append(char(qAlpha(pixel)));
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        bitmap.append(row);
    }

    QByteArray file;
    put16(file, 0);
    put16(file, quint16(type));
    put16(file, 1);
    file.append(char(width >= 256 ? 0 : width));
    file.append(char(height >= 256 ? 0 : height));
    file.append(char(0));
    file.append(char(0));
    if (type == 2) {
        put16(file, quint16(hotSpot.x()));
        put16(file, quint16(hotSpot.y()));
    } else {
        put16(file, 1);
        put16(file, 32);
    }
    put32(file, quint32(bitmap.size()));
    put32(file, 6 + 16);
    file.append(bitmap);
    return file;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The hand: a pointing index finger, drawn pixel by pixel so that it stays
// sharp. X outline, o fill; the hot spot is the top of the finger tip.
const char *const HandRows[] = {
    "     XX            ",
    "    XooX           ",
    "    XooX           ",
    "    XooX           ",
    "    XooX           ",
    "    XooXXX         ",
    "    XooXooXXX      ",
    "    XooXooXooXX    ",
    " XX XooXooXooXoX   ",
    "XooXXooXooXooXooX  ",
    "XoooXooooooooXooX  ",
    " XooXoooooooooooX  ",
    " XoooooooooooooX   ",
    "  XooooooooooooX   ",
    "  XoooooooooooX    ",
    "   XooooooooooX    ",
    "   XooooooooooX    ",
    "    XooooooooX     ",
    "    XooooooooX     ",
    "    XXXXXXXXXX     ",
};
const QPoint HandHotSpot(5, 0);

QImage handPointer()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    int y = 0;
    for (const char *row : HandRows) {
        for (int x = 0; row[x]; ++x) {
            if (row[x] == 'X')
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
            else if (row[x] == 'o')
                image.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
        ++y;
    }
    return image;
}

// The drag pointer: a plan sheet with a blue double arrow, the picture of an
// entry being carried up or down the list.
QImage dragPointer()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(4.5, 3.5);
    sheet.lineTo(17.5, 3.5);
    sheet.lineTo(22.5, 8.5);
    sheet.lineTo(22.5, 27.5);
    sheet.lineTo(4.5, 27.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x33, 0x3d, 0x4a), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(0xdd, 0xe4, 0xec));
    QPainterPath fold;
    fold.moveTo(17.5, 3.5);
    fold.lineTo(17.5, 8.5);
    fold.lineTo(22.5, 8.5);
    fold.closeSubpath();
    p.drawPath(fold);
    // Task bars on the sheet.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0x8a, 0x2c));
    p.drawRect(QRectF(7, 11, 7, 2.5));
    p.setBrush(QColor(0x3b, 0x9a, 0x5a));
    p.drawRect(QRectF(10, 16, 8, 2.5));
    p.setBrush(QColor(0x7a, 0x55, 0xc0));
    p.drawRect(QRectF(8, 21, 9, 2.5));
    // The double arrow at the lower right.
    QPainterPath arrow;
    arrow.moveTo(25.5, 13.5);
    arrow.lineTo(30.5, 19);
    arrow.lineTo(27.3, 19);
    arrow.lineTo(27.3, 25);
    arrow.lineTo(30.5, 25);
    arrow.lineTo(25.5, 30.5);
    arrow.lineTo(20.5, 25);
    arrow.lineTo(23.7, 25);
    arrow.lineTo(23.7, 19);
    arrow.lineTo(20.5, 19);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x17, 0x3f, 0x6e), 1));
    p.setBrush(QColor(0x2f, 0x7f, 0xd6));
    p.drawPath(arrow);
    p.end();
    return image;
}

// A Move Up (up true) or Move Down arrow for the 32 x 32 button picture.
QImage moveArrow(bool up)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (!up) {
        p.translate(0, 32);
        p.scale(1, -1);
    }
    QPainterPath arrow;
    arrow.moveTo(16, 2.5);
    arrow.lineTo(29, 16);
    arrow.lineTo(21, 16);
    arrow.lineTo(21, 28);
    arrow.quadTo(21, 29.5, 19.5, 29.5);
    arrow.lineTo(12.5, 29.5);
    arrow.quadTo(11, 29.5, 11, 28);
    arrow.lineTo(11, 16);
    arrow.lineTo(3, 16);
    arrow.closeSubpath();
    // Light at the top whichever way the arrow points.
    QLinearGradient fill(0, up ? 2 : 30, 0, up ? 30 : 2);
    fill.setColorAt(0, QColor(0x6c, 0xb4, 0xf2));
    fill.setColorAt(1, QColor(0x25, 0x66, 0xb0));
    p.setPen(QPen(QColor(0x17, 0x46, 0x80), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(arrow);
    // A light edge along the shaft for some depth.
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.6, 17.5), QPointF(12.6, 27.5));
    p.end();
    return image;
}

// The program icon: three plans, shown as task bars, flowing into one.
QImage programIcon()
{
    const int size = 256;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF tile(12, 12, 232, 232);
    QLinearGradient background(0, 12, 0, 244);
    background.setColorAt(0, QColor(0x2f, 0x7f, 0xd6));
    background.setColorAt(1, QColor(0x1b, 0x4f, 0x93));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(tile.translated(0, 4), 44, 44);
    p.setBrush(background);
    p.drawRoundedRect(tile, 44, 44);
    QRadialGradient shine(QPointF(90, 40), 170);
    shine.setColorAt(0, QColor(255, 255, 255, 60));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRoundedRect(tile, 44, 44);

    const QColor colours[3] = {QColor(0xff, 0xb3, 0x47), QColor(0x6f, 0xd6, 0x8c), QColor(0xd9, 0xa8, 0xff)};
    const qreal rows[3] = {62, 112, 162};
    const qreal starts[3] = {40, 58, 46};
    const qreal ends[3] = {104, 112, 96};
    const QPointF join(160, 128);
    for (int i = 0; i < 3; ++i) {
        // The flow from each bar to the joined bar.
        QPainterPath flow;
        flow.moveTo(ends[i] - 4, rows[i] + 15);
        flow.cubicTo(QPointF(join.x() - 24, rows[i] + 15), QPointF(join.x() - 36, join.y()), join);
        p.setPen(QPen(QColor(255, 255, 255, 150), 7, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(flow);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawRoundedRect(QRectF(starts[i], rows[i], ends[i] - starts[i], 30), 9, 9);
    }
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(150, 108, 76, 40), 12, 12);
    // The joined bar shows the three plans' colours in order.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        p.drawRoundedRect(QRectF(158 + i * 21, 118, 18, 20), 5, 5);
    }
    p.end();
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: makeimages RESOURCES-FOLDER APP-PICTURES-FOLDER\n");
        return 2;
    }
    const QString resources = QString::fromLocal8Bit(argv[1]);
    const QString pictures = QString::fromLocal8Bit(argv[2]);
    bool ok = writeFile(resources + QStringLiteral("/HAND-M.CUR"), iconFile(handPointer(), 2, HandHotSpot));
    ok = writeFile(resources + QStringLiteral("/drag.ico"), iconFile(dragPointer(), 1, {})) && ok;
    const QImage icon = programIcon();
    ok = icon.save(resources + QStringLiteral("/vantor.png")) && ok;
    // The window's own icon: a title bar or task switcher shows it small, and
    // a large one would cost the start a quarter of a megabyte sent to the
    // display.
    ok = icon.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
             .save(pictures + QStringLiteral("/windowicon.png")) && ok;
    ok = moveArrow(true).save(pictures + QStringLiteral("/moveup.png")) && ok;
    ok = moveArrow(false).save(pictures + QStringLiteral("/movedown.png")) && ok;
    return ok ? 0 : 1;
}
