/*
 * Gives read-only access to the streams of an in-memory compound document. The constructor checks
 * the signature and header, then runs readAllocationTable, readDirectory and readMiniTable in that
 * order, because the directory and mini table chains are followed through the allocation table and
 * the mini stream starts at the root directory entry. A lookup by path walks each storage's child
 * tree from the root, and that walk is cached per storage. piecesOf turns an entry into byte
 * ranges of the file, through either the regular or the mini allocation table, and readStream
 * joins those ranges. Any inconsistency throws PlanFileError of kind Damaged.
 */
#include "compoundfile.h"

#include "planfileerror.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace planhost::mpp {

namespace {

// hasSignature compares this against the first eight bytes; a mismatch makes the constructor
// reject the file as not a plan file rather than as damaged.
constexpr char Signature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
// Sector numbers above this are markers, not sectors, so every number taken from the file is
// checked against it before it is used as an index.
constexpr quint32 MaxRegularSector = 0xFFFFFFFA;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
// Marks an empty left, right or child link in the directory tree; children skips it.
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderSize = 512;
constexpr int EntrySize = 128;
constexpr int StorageType = 1;
constexpr int StreamType = 2;
constexpr int RootType = 5;

quint32 wordAt(const char *data)
{
    return qFromLittleEndian<quint32>(data);
}

} // namespace

bool CompoundFile::hasSignature(const QByteArray &head)
{
    // A head shorter than eight bytes returns false instead of being read past its end.
    return head.size() >= 8 && std::equal(Signature, Signature + 8, head.constData());
}

CompoundFile::CompoundFile(const QByteArray &bytes, const QString &fileNameForMessages)
    : m_bytes(bytes), m_fileName(fileNameForMessages)
{
    // The signature is checked before the length, so a short file that is not a compound document
    // is still reported as NotAPlanFile rather than Damaged.
    if (!hasSignature(m_bytes))
        throw PlanFileError(PlanFileError::Kind::NotAPlanFile, m_fileName,
                            QStringLiteral("it is no compound document"));
    if (m_bytes.size() < HeaderSize)
        fail(QStringLiteral("the file ends inside its header"));
    const quint16 sectorShift = qFromLittleEndian<quint16>(m_bytes.constData() + 30);
    const quint16 miniShift = qFromLittleEndian<quint16>(m_bytes.constData() + 32);
    // Only 512- and 4096-byte sectors are accepted, both whole multiples of EntrySize and of 4,
    // which the table and directory loops rely on.
    if (sectorShift != 9 && sectorShift != 12)
        fail(QStringLiteral("sector size 2^%1 is not 512 or 4096").arg(sectorShift), QStringLiteral("header"));
    if (miniShift != 6)
        fail(QStringLiteral("mini sector size 2^%1 is not 64").arg(miniShift), QStringLiteral("header"));
    // For example, shift 9 gives 512 and shift 12 gives 4096.
    m_sectorSize = qint64(1) << sectorShift;
    m_miniSectorSize = qint64(1) << miniShift;
    // piecesOf reads streams smaller than this cutoff, other than the root, through the mini
    // allocation table.
    m_miniCutoff = headerWord(56);
    readAllocationTable();
    readDirectory();
    readMiniTable();
}

void CompoundFile::fail(const QString &reason, const QString &place) const
{
    throw PlanFileError(PlanFileError::Kind::Damaged, m_fileName, reason, place);
}

quint32 CompoundFile::headerWord(int offset) const
{
    return wordAt(m_bytes.constData() + offset);
}

void CompoundFile::readAllocationTable()
{
    // Rounds up. A 1512-byte file with 512-byte sectors has (1000 + 511) / 512 = 2 sectors. This
    // count bounds the claimed table size and the extension walk.
    const qint64 sectorsInFile = (m_bytes.size() - HeaderSize + m_sectorSize - 1) / m_sectorSize;
    const quint32 fatSectorCount = headerWord(44);
    // A count the file cannot hold is rejected before any memory is reserved for it.
    if (qint64(fatSectorCount) > sectorsInFile)
        fail(QStringLiteral("it claims %1 allocation sectors in a file of %2 sectors")
                 .arg(fatSectorCount).arg(sectorsInFile), QStringLiteral("header"));

    // The sector numbers of the allocation table: 109 in the header, the rest
    // in a chain of extension sectors, each ending in the next one's number.
    QList<quint32> fatSectors;
    // The header holds at most 109 sector numbers, and fewer are taken when the count is smaller.
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatSectorCount; ++i)
        fatSectors.append(headerWord(76 + 4 * i));
    quint32 extension = headerWord(68);
    // The last word of each extension sector links to the next one, so a 512-byte sector carries
    // 127 numbers.
    const qint64 perExtension = m_sectorSize / 4 - 1;
    qint64 extensionsRead = 0;
    while (quint32(fatSectors.size()) < fatSectorCount) {
        if (extension >= MaxRegularSector || qint64(extension) >= sectorsInFile)
            fail(QStringLiteral("the list of allocation sectors ends early"), QStringLiteral("header"));
        // More extension sectors than the file has sectors can only mean the chain revisits one.
        if (++extensionsRead > sectorsInFile)
            fail(QStringLiteral("the list of allocation sectors runs in a circle"), QStringLiteral("header"));
        const qint64 at = HeaderSize + qint64(extension) * m_sectorSize;
        if (at + m_sectorSize > m_bytes.size())
            fail(QStringLiteral("the file is cut short"), QStringLiteral("sector %1").arg(extension));
        for (qint64 i = 0; i < perExtension && quint32(fatSectors.size()) < fatSectorCount; ++i)
            fatSectors.append(wordAt(m_bytes.constData() + at + 4 * i));
        extension = wordAt(m_bytes.constData() + at + 4 * perExtension);
    }

    const qint64 perSector = m_sectorSize / 4;
    // m_fat is indexed by sector number: each allocation sector adds sectorSize / 4 entries, in
    // the order of fatSectors.
    m_fat.reserve(qsizetype(fatSectors.size() * perSector));
    for (quint32 sector : fatSectors) {
        const qint64 at = HeaderSize + qint64(sector) * m_sectorSize;
        // Marker values are rejected before the offset is used, so a marker is never taken as a
        // position.
        if (sector >= MaxRegularSector || at + m_sectorSize > m_bytes.size())
            fail(QStringLiteral("an allocation sector lies outside the file"),
                 QStringLiteral("sector %1").arg(sector));
        for (qint64 i = 0; i < perSector; ++i)
            m_fat.append(wordAt(m_bytes.constData() + at + 4 * i));
    }
}

QList<quint32> CompoundFile::chain(quint32 start, const QList<quint32> &table, qint64 needed,
                                   const QString &what) const
{
    // needed < 0: follow to the end of the chain. A sector met twice means
    // the chain runs in a circle.
    QList<quint32> sectors;
    std::vector<bool> visited(table.size(), false);
    quint32 sector = start;
    // With needed >= 0 the walk stops after that many sectors without looking for an end marker. A
    // shorter chain hits a marker and fails the range check below.
    while (needed < 0 || sectors.size() < needed) {
        // EndOfChain ends only an open-ended walk.
        if (sector == EndOfChain && needed < 0)
            break;
        if (sector >= quint32(table.size()))
            fail(QStringLiteral("the sector chain of %1 is broken").arg(what),
                 QStringLiteral("sector %1").arg(sector));
        // Each table index is visited once, so a loop fails on its first repeat instead of running
        // on.
        if (visited[sector])
            fail(QStringLiteral("the sector chain of %1 runs in a circle").arg(what),
                 QStringLiteral("sector %1").arg(sector));
        visited[sector] = true;
        sectors.append(sector);
        sector = table.at(sector);
    }
    return sectors;
}

void CompoundFile::readDirectory()
{
    const QList<quint32> sectors = chain(headerWord(48), m_fat, -1, QStringLiteral("the directory"));
    // 4 entries per 512-byte sector, 32 per 4096-byte sector.
    const qint64 perSector = m_sectorSize / EntrySize;
    for (quint32 sector : sectors) {
        const qint64 at = HeaderSize + qint64(sector) * m_sectorSize;
        if (at + m_sectorSize > m_bytes.size())
            fail(QStringLiteral("the directory lies outside the file"), QStringLiteral("sector %1").arg(sector));
        for (qint64 i = 0; i < perSector; ++i) {
            const char *raw = m_bytes.constData() + at + i * EntrySize;
            Entry entry;
            // The stored length counts bytes including the final null and is clamped to the
            // 64-byte name field. For example, 12 bytes gives 5 characters; 0 or 2 gives an empty
            // name.
            const int nameBytes = std::min<int>(qFromLittleEndian<quint16>(raw + 64), 64);
            const int nameChars = std::max(0, nameBytes / 2 - 1);
            entry.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw), nameChars);
            entry.type = quint8(raw[66]);
            entry.left = wordAt(raw + 68);
            entry.right = wordAt(raw + 72);
            entry.child = wordAt(raw + 76);
            entry.start = wordAt(raw + 116);
            entry.size = qFromLittleEndian<quint64>(raw + 120);
            if (m_sectorSize == 512)
                entry.size &= 0xFFFFFFFFu; // the high word is undefined in version 3 files
            m_entries.append(entry);
        }
    }
    // findEntry starts every path at entry 0, so that entry has to be the root.
    if (m_entries.isEmpty() || m_entries.first().type != RootType)
        fail(QStringLiteral("the directory has no root"));
}

void CompoundFile::readMiniTable()
{
    const quint32 miniFatStart = headerWord(60);
    // Without a mini table m_miniFat stays empty, and any stream that belongs in the mini stream
    // then fails in chain.
    if (miniFatStart < MaxRegularSector) {
        const QList<quint32> sectors = chain(miniFatStart, m_fat, -1, QStringLiteral("the mini allocation table"));
        for (quint32 sector : sectors) {
            const qint64 at = HeaderSize + qint64(sector) * m_sectorSize;
            if (at + m_sectorSize > m_bytes.size())
                fail(QStringLiteral("the mini allocation table lies outside the file"));
            for (qint64 i = 0; i < m_sectorSize / 4; ++i)
                m_miniFat.append(wordAt(m_bytes.constData() + at + 4 * i));
        }
    }
    const Entry &root = m_entries.first();
    // The mini stream is the root entry's own content, held in regular sectors. An empty root
    // leaves m_miniStream empty.
    if (root.size > 0 && root.start < MaxRegularSector) {
        Entry regular = root;
        m_miniStream = piecesOf(regular, QStringLiteral("the mini stream"));
    }
}

QList<CompoundFile::Piece> CompoundFile::piecesOf(const Entry &entry, const QString &what) const
{
    QList<Piece> pieces;
    if (entry.size == 0)
        return pieces;
    // The root is always read from regular sectors, even below the cutoff, since it holds the mini
    // stream itself.
    const bool inMiniStream = entry.type != RootType && entry.size < m_miniCutoff;
    if (!inMiniStream) {
        // The size is bounded before the sector count is derived from it, so a huge claim cannot
        // make chain collect an unbounded list.
        if (entry.size > quint64(m_bytes.size()))
            fail(QStringLiteral("%1 claims %2 bytes, more than the file holds").arg(what).arg(entry.size));
        // For example, 1300 bytes in 512-byte sectors gives 3 sectors, read as 512, 512 and 276
        // bytes.
        const qint64 count = qint64((entry.size + m_sectorSize - 1) / m_sectorSize);
        qint64 remaining = qint64(entry.size);
        for (quint32 sector : chain(entry.start, m_fat, count, what)) {
            const qint64 at = HeaderSize + qint64(sector) * m_sectorSize;
            const qint64 length = std::min(remaining, m_sectorSize);
            if (at + length > m_bytes.size())
                fail(QStringLiteral("the file is cut short inside %1").arg(what), QStringLiteral("sector %1").arg(sector));
            pieces.append({at, length});
            remaining -= length;
        }
        return pieces;
    }

    qint64 miniStreamSize = 0;
    for (const Piece &piece : m_miniStream)
        miniStreamSize += piece.length;
    // The mini stream's total length bounds the claim, in the same way the file size bounds
    // regular streams.
    if (qint64(entry.size) > miniStreamSize)
        fail(QStringLiteral("%1 claims more bytes than the mini stream holds").arg(what));
    const qint64 count = qint64((entry.size + m_miniSectorSize - 1) / m_miniSectorSize);
    qint64 remaining = qint64(entry.size);
    for (quint32 miniSector : chain(entry.start, m_miniFat, count, what)) {
        // A mini sector lies inside one regular sector of the mini stream.
        const qint64 streamOffset = qint64(miniSector) * m_miniSectorSize;
        const qint64 length = std::min(remaining, m_miniSectorSize);
        // For example, mini sector 10 lies at stream offset 640; with 512-byte sectors that is
        // piece 1, 128 bytes in.
        const qint64 pieceIndex = streamOffset / m_sectorSize;
        if (pieceIndex >= m_miniStream.size())
            fail(QStringLiteral("%1 lies outside the mini stream").arg(what));
        const Piece &holder = m_miniStream.at(pieceIndex);
        const qint64 within = streamOffset % m_sectorSize;
        // The last piece of the mini stream may be shorter than a sector, so a mini sector must
        // end inside its holder.
        if (within + length > holder.length)
            fail(QStringLiteral("%1 lies outside the mini stream").arg(what));
        pieces.append({holder.offset + within, length});
        remaining -= length;
    }
    return pieces;
}

QList<quint32> CompoundFile::children(quint32 storage) const
{
    // m_children is mutable so this const lookup can fill the cache on its first walk.
    if (const auto known = m_children.constFind(storage); known != m_children.cend())
        return *known;
    // The children form a binary tree; walk it with a visited mark so that a
    // damaged tree with a loop ends.
    QList<quint32> found;
    QList<bool> visited(m_entries.size(), false);
    // The storage is marked first, so a child linking back to it counts as a circle.
    visited[storage] = true;
    QList<quint32> pending{m_entries.at(storage).child};
    while (!pending.isEmpty()) {
        const quint32 index = pending.takeLast();
        if (index == NoStream)
            continue;
        if (index >= quint32(m_entries.size()))
            fail(QStringLiteral("the directory points outside itself"), QStringLiteral("entry %1").arg(index));
        // This also catches a subtree reached from two links, not only a true loop.
        if (visited[index])
            fail(QStringLiteral("the directory tree runs in a circle"), QStringLiteral("entry %1").arg(index));
        visited[index] = true;
        found.append(index);
        pending.append(m_entries.at(index).left);
        pending.append(m_entries.at(index).right);
    }
    m_children.insert(storage, found);
    return found;
}

// An empty path yields the root, 0. A step fails with -1 when the current entry is not a storage
// or the root, or when no child matches. Names match case-insensitively at equal length, and the
// first match in walk order wins.
int CompoundFile::findEntry(const QStringList &path) const
{
    quint32 current = 0;
    for (const QString &name : path) {
        if (m_entries.at(current).type != StorageType && m_entries.at(current).type != RootType)
            return -1;
        bool matched = false;
        for (quint32 index : children(current)) {
            const QString &entryName = m_entries.at(index).name;
            if (entryName.size() == name.size() && entryName.compare(name, Qt::CaseInsensitive) == 0) {
                current = index;
                matched = true;
                break;
            }
        }
        if (!matched)
            return -1;
    }
    return int(current);
}

bool CompoundFile::hasStream(const QStringList &path) const
{
    const int index = findEntry(path);
    return index >= 0 && m_entries.at(index).type == StreamType;
}

QList<CompoundFile::Piece> CompoundFile::streamPieces(const QStringList &path) const
{
    const int index = findEntry(path);
    // Used only for messages; trimming drops the leading spaces of a name such as "   19".
    const QString what = QStringLiteral("the stream \"%1\"").arg(path.join(QLatin1Char('/')).trimmed());
    if (index < 0 || m_entries.at(index).type != StreamType)
        fail(QStringLiteral("%1 is missing").arg(what));
    return piecesOf(m_entries.at(index), what);
}

QByteArray CompoundFile::readStream(const QStringList &path) const
{
    QByteArray content;
    // The pieces come in stream order, so appending them rebuilds the stream's bytes.
    for (const Piece &piece : streamPieces(path))
        content.append(m_bytes.constData() + piece.offset, piece.length);
    return content;
}

QStringList CompoundFile::childNames(const QStringList &storagePath) const
{
    QStringList names;
    // An unknown path yields an empty list rather than an error.
    const int index = findEntry(storagePath);
    if (index < 0)
        return names;
    for (quint32 child : children(quint32(index)))
        names.append(m_entries.at(child).name);
    return names;
}

} // namespace planhost::mpp
