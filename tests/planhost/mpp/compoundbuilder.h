#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds small compound documents for tests: 512-byte sectors, one
// allocation sector, the directory, then each stream in its own run of
// sectors (no mini stream: the header's cutoff is 0). Knows where everything
// went, so tests can damage it on purpose.
namespace vantor::test {

struct CompoundStream
{
    QString path; // "Storage/Stream"; storages are made as needed
    QByteArray data;
};

struct BuiltCompound
{
    QByteArray bytes;
    qint64 fatOffset = 0;              // file offset of the allocation sector
    qint64 directoryOffset = 0;        // file offset of the first directory sector
    QList<quint32> firstSectors;       // first sector of each stream, in input order
    QList<int> entryIndexes;           // directory entry of each stream, in input order

    // File offset of an allocation-table entry and of a directory entry.
    qint64 fatEntryOffset(quint32 sector) const { return fatOffset + 4 * qint64(sector); }
    qint64 entryOffset(int index) const { return directoryOffset + 128 * qint64(index); }
    void putWord(qint64 offset, quint32 value);
};

BuiltCompound buildCompound(const QList<CompoundStream> &streams);

} // namespace vantor::test
