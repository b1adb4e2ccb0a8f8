/*
 * Parses Windows .cur and .ico files by hand into a CursorPicture. parseCursorFile reads the
 * directory through Reader, whose every access is bounds-checked and throws an InvalidPicture
 * Failure on short data. It picks the entry with the largest area and decodes it as PNG through
 * QImage, or as a bottom-up bitmap through decodeBitmap. readCursorFile adds file reading and a
 * size cap, and loadCursorFile builds a QCursor from the result.
 */
#include "cursorfile.h"

#include "failure.h"

#include <QFile>
#include <QPixmap>

namespace vantor {

namespace {

constexpr int IconType = 1;
constexpr int CursorType = 2;
constexpr int DirectoryHeaderSize = 6;
constexpr int DirectoryEntrySize = 16;
constexpr int BitmapHeaderSize = 40;
// Larger pictures make no sense as a pointer and only cost memory.
constexpr int MaximumSide = 256;

// Reads little-endian integers at absolute offsets; it holds a reference to the bytes, so the
// QByteArray must outlive the Reader.
class Reader
{
public:
    Reader(const QByteArray &bytes, QString name) : m_bytes(bytes), m_name(std::move(name)) {}

    [[noreturn]] void fail(const QString &reason) const
    {
        throw Failure(errors::InvalidPicture, QStringLiteral("Invalid picture: %1 %2").arg(m_name, reason));
    }
    void need(qint64 offset, qint64 length) const
    {
        // The sum is taken in 64 bits, so 32-bit offsets and sizes from the file cannot wrap
        // around past this check.
        if (offset < 0 || length < 0 || offset + length > m_bytes.size())
            fail(QStringLiteral("ends before its picture data"));
    }
    quint8 u8(qint64 offset) const
    {
        need(offset, 1);
        return quint8(m_bytes[offset]);
    }
    quint16 u16(qint64 offset) const
    {
        need(offset, 2);
        // Low byte first: the bytes 0x34 0x12 read as 0x1234.
        return quint16(quint8(m_bytes[offset]) | quint8(m_bytes[offset + 1]) << 8);
    }
    // Two checked 16-bit reads, low half first.
    quint32 u32(qint64 offset) const { return quint32(u16(offset)) | quint32(u16(offset + 2)) << 16; }
    qint32 i32(qint64 offset) const { return qint32(u32(offset)); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    const QByteArray &m_bytes;
    QString m_name;
};

struct Entry
{
    int width;
    int height;
    QPoint hotSpot;
    quint32 size;
    quint32 offset;
};

// Rows are padded to whole 32-bit words: width 5 at 4 bits is 20 bits, rounded up to 32, so 4
// bytes; width 5 at 24 bits is 120 bits, rounded to 128, so 16 bytes.
int rowStride(int width, int bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// A device-independent bitmap as icon files store it: the colour rows, then
// a one-bit mask in which a set bit means transparent, both bottom-up.
QImage decodeBitmap(const Reader &reader, const Entry &entry)
{
    const qint64 base = entry.offset;
    const quint32 headerSize = reader.u32(base);
    if (headerSize < BitmapHeaderSize)
        reader.fail(QStringLiteral("has a picture header of an unknown kind"));
    const qint32 width = reader.i32(base + 4);
    const qint32 doubledHeight = reader.i32(base + 8);
    const int bitsPerPixel = reader.u16(base + 14);
    const quint32 compression = reader.u32(base + 16);
    quint32 coloursUsed = reader.u32(base + 32);
    // The header height counts the colour rows and the mask together, so the picture is half of
    // it: 64 gives 32 rows. A negative height fails the size check below.
    const int height = doubledHeight / 2;
    if (width <= 0 || height <= 0 || width > MaximumSide || height > MaximumSide)
        reader.fail(QStringLiteral("has a picture of an impossible size"));
    if (compression != 0)
        reader.fail(QStringLiteral("has a compressed picture"));
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        reader.fail(QStringLiteral("has a picture with %1 bits per pixel").arg(bitsPerPixel));

    QList<QRgb> palette;
    qint64 position = base + headerSize;
    if (bitsPerPixel <= 8) {
        // A palette holds at most 2^bits colours, and a count of 0 means all of them; 8 bits gives
        // 256 entries of 4 bytes, stored blue, green, red, unused.
        const quint32 maximum = 1u << bitsPerPixel;
        if (coloursUsed == 0 || coloursUsed > maximum)
            coloursUsed = maximum;
        reader.need(position, qint64(coloursUsed) * 4);
        for (quint32 i = 0; i < coloursUsed; ++i, position += 4)
            palette.append(qRgb(reader.u8(position + 2), reader.u8(position + 1), reader.u8(position)));
    }

    const int colourStride = rowStride(width, bitsPerPixel);
    const int maskStride = rowStride(width, 1);
    const qint64 colourStart = position;
    // The mask follows the colour rows directly: a 32-wide 32-bit picture has 128-byte colour
    // rows, so with 32 rows the mask begins 4096 bytes after the colour start.
    const qint64 maskStart = colourStart + qint64(colourStride) * height;
    reader.need(colourStart, qint64(colourStride) * height);
    // Some writers leave the mask out of 32-bit pictures, which carry alpha.
    const bool hasMask = maskStart + qint64(maskStride) * height <= reader.bytes().size();
    if (!hasMask && bitsPerPixel != 32)
        reader.fail(QStringLiteral("ends before its transparency mask"));

    const auto *data = reinterpret_cast<const uchar *>(reader.bytes().constData());
    QImage image(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Row 0 in the file is the bottom row, hence height - 1 - y.
        const uchar *row = data + colourStart + qint64(colourStride) * (height - 1 - y);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb colour = 0;
            switch (bitsPerPixel) {
            case 32:
                // Pixels are stored blue, green, red, alpha; anyAlpha records whether any alpha
                // byte is non-zero, which decides below whether the mask applies.
                colour = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
                anyAlpha = anyAlpha || row[x * 4 + 3] != 0;
                break;
            case 24:
                colour = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            default: {
                const int bitOffset = x * bitsPerPixel;
                // Pixels under 8 bits pack from the high bit: at 4 bits, x = 3 is bit offset 12,
                // byte 1, shift 8 - 4 - 4 = 0, the low nibble.
                const int shift = 8 - bitsPerPixel - bitOffset % 8;
                const int index = (row[bitOffset / 8] >> shift) & ((1 << bitsPerPixel) - 1);
                // An index past a short palette becomes black instead of reading beyond the list.
                colour = index < palette.size() ? palette.at(index) : qRgb(0, 0, 0);
                break;
            }
            }
            line[x] = colour;
        }
    }
    // A 32-bit picture with alpha says its transparency itself; otherwise the
    // mask does.
    const bool useMask = hasMask && !(bitsPerPixel == 32 && anyAlpha);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *maskRow = hasMask ? data + maskStart + qint64(maskStride) * (height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            if (useMask) {
                const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
                // Mask bits run high bit first; a set bit makes the pixel fully transparent, a
                // clear bit makes it opaque.
                line[x] = transparent ? qRgba(0, 0, 0, 0) : (line[x] | 0xff000000u);
            } else if (bitsPerPixel != 32 || !anyAlpha) {
                // Without a mask in use, pictures lacking their own alpha become fully opaque,
                // while a 32-bit picture with alpha keeps its values.
                line[x] |= 0xff000000u;
            }
        }
    }
    return image;
}

} // namespace

CursorPicture parseCursorFile(const QByteArray &bytes, const QString &name)
{
    Reader reader(bytes, name);
    if (bytes.size() < DirectoryHeaderSize)
        reader.fail(QStringLiteral("is too short to be a cursor or icon file"));
    const int type = reader.u16(2);
    const int count = reader.u16(4);
    if (reader.u16(0) != 0 || (type != IconType && type != CursorType))
        reader.fail(QStringLiteral("is not a cursor or icon file"));
    if (count == 0)
        reader.fail(QStringLiteral("holds no picture"));
    // The whole directory is checked before the loop reads it: 3 entries need bytes 6 up to 54.
    reader.need(DirectoryHeaderSize, qint64(count) * DirectoryEntrySize);

    // The largest picture; a pointer wants the sharpest one.
    Entry best{};
    for (int i = 0; i < count; ++i) {
        const qint64 at = DirectoryHeaderSize + qint64(i) * DirectoryEntrySize;
        Entry entry;
        // A width or height byte of 0 stands for 256.
        entry.width = reader.u8(at) == 0 ? 256 : reader.u8(at);
        entry.height = reader.u8(at + 1) == 0 ? 256 : reader.u8(at + 1);
        // Only cursor files store a hot spot in these fields; icons get (-1, -1) here and their
        // centre later.
        entry.hotSpot = type == CursorType ? QPoint(reader.u16(at + 4), reader.u16(at + 6)) : QPoint(-1, -1);
        entry.size = reader.u32(at + 8);
        entry.offset = reader.u32(at + 12);
        reader.need(entry.offset, entry.size);
        // Keeps the first entry of the largest area; a later entry of equal area does not replace
        // it.
        if (i == 0 || entry.width * entry.height > best.width * best.height)
            best = entry;
    }

    CursorPicture picture;
    const QByteArray data = bytes.mid(best.offset, best.size);
    // An entry may hold a whole PNG file, recognised by its signature, instead of a bitmap.
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        if (!picture.image.loadFromData(data, "PNG"))
            reader.fail(QStringLiteral("holds a damaged PNG picture"));
        picture.image = picture.image.convertToFormat(QImage::Format_ARGB32);
    } else {
        picture.image = decodeBitmap(reader, best);
    }
    if (type == IconType) {
        picture.hotSpot = QPoint(picture.image.width() / 2, picture.image.height() / 2);
    } else {
        picture.hotSpot = best.hotSpot;
        // The hot spot is checked against the decoded picture rather than the directory's size, so
        // it must lie within the real pixels.
        if (!picture.image.rect().contains(picture.hotSpot))
            reader.fail(QStringLiteral("has its hot spot outside its picture"));
    }
    return picture;
}

CursorPicture readCursorFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(errors::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    // Cursor files are a few kilobytes; refuse to read anything huge.
    if (file.size() > 4 * 1024 * 1024)
        throw Failure(errors::InvalidPicture, QStringLiteral("Invalid picture: %1 is too large").arg(path));
    return parseCursorFile(file.readAll(), path);
}

QCursor loadCursorFile(const QString &path)
{
    const CursorPicture picture = readCursorFile(path);
    return QCursor(QPixmap::fromImage(picture.image), picture.hotSpot.x(), picture.hotSpot.y());
}

} // namespace vantor
