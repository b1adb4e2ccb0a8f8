#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace planhost {

// Takes one entry out of a zip archive held in memory, within limits that
// keep a crafted archive (a zip bomb) from taking the memory or the time: the
// entry's size, its compression ratio, the sum of all entries' sizes and their
// number. An archive whose entry names climb out of it ("../", absolute
// paths) or name one entry twice is refused outright. Nothing is written to
// disk. Errors throw PlanFileError naming the file and the entry.
class ZipArchive
{
public:
    // The largest entry taken out, and the largest sum of all entries.
    static constexpr qint64 MaxEntrySize = 128 * 1024 * 1024;
    static constexpr qint64 MaxTotalSize = 512 * 1024 * 1024;
    // Entries larger than this may not be compressed more than MaxRatio times.
    static constexpr qint64 RatioCheckedFrom = 1024 * 1024;
    static constexpr qint64 MaxRatio = 200;
    static constexpr int MaxEntries = 10000;

    // True when the bytes start like a zip archive.
    static bool hasSignature(const QByteArray &head);

    // The content of the entry called name. When the archive has no such
    // entry, returns a null array and, when mimeType is given, the content of
    // its "mimetype" entry (the kind of document the archive holds) there,
    // and when entryNames is given, the names of all its entries.
    static QByteArray entry(const QByteArray &archive, const QString &name, const QString &fileName,
                            QString *mimeType = nullptr, QStringList *entryNames = nullptr);
};

} // namespace planhost
