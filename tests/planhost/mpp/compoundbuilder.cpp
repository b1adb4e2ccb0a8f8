/*
 * Lays out a compound document in memory from path-named streams and records where each part
 * landed. buildCompound first turns the slash-separated paths into a tree of nodes. It then gives
 * each stream a run of whole sectors after the directory, chained through the one allocation
 * sector. Last, it writes the header, that sector, the directory and the data, in that order. The
 * returned BuiltCompound carries the offsets and each stream's first sector and entry index, and
 * putWord lets a test overwrite any 32-bit little-endian word afterwards.
 */
#include "compoundbuilder.h"

#include <QStringList>
#include <QtEndian>

namespace vantor::test {

namespace {

constexpr int SectorSize = 512;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;

// One directory entry before it is written; buildCompound gives type 5 to the root, 1 to storages
// and 2 to streams, and parent and children are indexes into its node list.
struct Node
{
    QString name;
    int type = 2;
    int parent = -1;
    QList<int> children;
    quint32 start = EndOfChain;
    quint32 size = 0;
};

void put32(QByteArray &bytes, qint64 offset, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + offset);
}

void put16(QByteArray &bytes, qint64 offset, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + offset);
}

} // namespace

void BuiltCompound::putWord(qint64 offset, quint32 value)
{
    put32(bytes, offset, value);
}

BuiltCompound buildCompound(const QList<CompoundStream> &streams)
{
    QList<Node> nodes{Node{QStringLiteral("Root Entry"), 5, -1, {}, EndOfChain, 0}};
    BuiltCompound built;
    for (const CompoundStream &stream : streams) {
        const QStringList parts = stream.path.split(QLatin1Char('/'));
        int parent = 0;
        for (int i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            int found = -1;
            // An existing child with the same name, matched exactly, is reused, so "   19/Props"
            // and "   19/TBkndTask/FixedData" share one "   19" storage node.
            for (int child : nodes[parent].children)
                if (nodes[child].name == parts[i])
                    found = child;
            if (found < 0) {
                nodes.append(Node{parts[i], last ? 2 : 1, parent, {}, EndOfChain, 0});
                found = int(nodes.size() - 1);
                nodes[parent].children.append(found);
            }
            parent = found;
        }
        built.entryIndexes.append(parent);
    }

    // Four 128-byte entries per sector: the sample document's seven nodes need two directory
    // sectors, so stream data starts at sector 3.
    const int entriesPerSector = SectorSize / 128;
    const int directorySectors = int((nodes.size() + entriesPerSector - 1) / entriesPerSector);
    quint32 next = 1 + directorySectors; // sector 0 is the allocation table
    QList<quint32> fat(SectorSize / 4, FreeSector);
    fat[0] = FatSector;
    for (int i = 0; i < directorySectors; ++i)
        fat[1 + i] = i + 1 < directorySectors ? quint32(2 + i) : EndOfChain;
    QByteArray data;
    for (int s = 0; s < streams.size(); ++s) {
        const QByteArray &content = streams[s].data;
        Node &node = nodes[built.entryIndexes[s]];
        node.size = quint32(content.size());
        // Rounds up to whole sectors: 1500 bytes take 3 (sectors 4 to 6 in the sample document)
        // and 700 take 2; an empty stream takes none and starts at EndOfChain.
        const int count = int((content.size() + SectorSize - 1) / SectorSize);
        node.start = count ? next : EndOfChain;
        built.firstSectors.append(node.start);
        for (int i = 0; i < count; ++i)
            fat[next + i] = i + 1 < count ? next + i + 1 : EndOfChain;
        next += count;
        // Zero padding keeps every stream on a sector boundary, so sector n lies at file offset
        // 512 × (n + 1).
        QByteArray padded = content;
        padded.append(QByteArray(count * SectorSize - content.size(), '\0'));
        data.append(padded);
    }
    // Every chain lives in the one 128-entry allocation sector, so the allocation, directory and
    // data sectors together may not exceed 128.
    Q_ASSERT(next <= quint32(fat.size()));

    // Header fields used below: 30 holds the sector-size exponent 9 (2^9 = 512), 44 the count of
    // allocation sectors (one), 48 the first directory sector (1) and 56 the zero cutoff. The list
    // of allocation-sector locations starts at 76: its first slot names sector 0 and the other 108
    // slots stay free.
    QByteArray header(SectorSize, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(signature, 8));
    put16(header, 24, 0x3E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, 1);
    put32(header, 48, 1);
    put32(header, 56, 0);
    put32(header, 60, EndOfChain);
    put32(header, 68, EndOfChain);
    put32(header, 76, 0);
    for (int i = 1; i < 109; ++i)
        put32(header, 76 + 4 * i, FreeSector);

    QByteArray fatSector(SectorSize, '\0');
    for (int i = 0; i < fat.size(); ++i)
        put32(fatSector, 4 * i, fat[i]);

    QByteArray directory(directorySectors * SectorSize, '\0');
    for (int i = 0; i < nodes.size(); ++i) {
        const qint64 at = 128 * qint64(i);
        const Node &node = nodes[i];
        for (int c = 0; c < node.name.size(); ++c)
            put16(directory, at + 2 * c, node.name.at(c).unicode());
        // Name length in bytes including the terminating null, which the zero-filled buffer
        // supplies: "Root Entry" has 10 characters, so 22.
        put16(directory, at + 64, quint16(2 * (node.name.size() + 1)));
        directory[at + 66] = char(node.type);
        directory[at + 67] = 1;
        // Children hang off each other's right links: a valid, if lopsided, tree.
        quint32 right = NoStream;
        if (node.parent >= 0) {
            const QList<int> &siblings = nodes[node.parent].children;
            const qsizetype position = siblings.indexOf(i);
            if (position + 1 < siblings.size())
                right = quint32(siblings[position + 1]);
        }
        put32(directory, at + 68, NoStream);
        put32(directory, at + 72, right);
        // Only the first child is linked from the parent; the rest follow through the right links
        // set above, while the left link stays NoStream.
        put32(directory, at + 76, node.children.isEmpty() ? NoStream : quint32(node.children.first()));
        put32(directory, at + 116, node.type == 2 ? node.start : (node.type == 5 ? EndOfChain : 0));
        put32(directory, at + 120, node.type == 2 ? node.size : 0);
    }
    for (int i = int(nodes.size()); i < directorySectors * entriesPerSector; ++i) {
        put32(directory, 128 * i + 68, NoStream);
        put32(directory, 128 * i + 72, NoStream);
        put32(directory, 128 * i + 76, NoStream);
    }

    built.bytes = header + fatSector + directory + data;
    built.fatOffset = SectorSize;
    built.directoryOffset = 2 * SectorSize;
    return built;
}

} // namespace vantor::test
