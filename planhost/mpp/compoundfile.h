#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace planhost::mpp {

// A read-only view of a compound document (the public structured-storage
// format that binary plan files use), held in memory. Every chain, tree and
// offset is checked against the file before it is followed, so a damaged or
// hostile file fails with PlanFileError (naming the file) and never reads
// outside the buffer or loops.
class CompoundFile
{
public:
    // The signature every compound document starts with.
    static bool hasSignature(const QByteArray &head);

    // Parses the header, the allocation tables and the directory; throws
    // PlanFileError::Damaged when they are broken.
    CompoundFile(const QByteArray &bytes, const QString &fileNameForMessages);

    // A byte range of the file.
    struct Piece
    {
        qint64 offset = 0;
        qint64 length = 0;
    };

    // True when the storage path (names from the root, e.g. {"   19", "Props"})
    // names a stream.
    bool hasStream(const QStringList &path) const;
    // The whole content of a stream; throws PlanFileError when it is missing
    // or its chain is broken.
    QByteArray readStream(const QStringList &path) const;
    // Where the stream's bytes lie in the file, in stream order.
    QList<Piece> streamPieces(const QStringList &path) const;
    // The names directly below a storage ({} for the root).
    QStringList childNames(const QStringList &storagePath) const;

private:
    struct Entry
    {
        QString name;
        int type = 0;
        quint32 left = 0;
        quint32 right = 0;
        quint32 child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    [[noreturn]] void fail(const QString &reason, const QString &place = {}) const;
    quint32 headerWord(int offset) const;
    void readAllocationTable();
    void readDirectory();
    void readMiniTable();
    QList<quint32> chain(quint32 start, const QList<quint32> &table, qint64 needed,
                         const QString &what) const;
    QList<quint32> children(quint32 storage) const;
    int findEntry(const QStringList &path) const;
    QList<Piece> piecesOf(const Entry &entry, const QString &what) const;

    QByteArray m_bytes;
    QString m_fileName;
    qint64 m_sectorSize = 512;
    qint64 m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QList<Entry> m_entries;
    // Each storage's children, walked once: readers look up a few dozen
    // streams by path.
    mutable QHash<quint32, QList<quint32>> m_children;
    QList<Piece> m_miniStream;
};

} // namespace planhost::mpp
