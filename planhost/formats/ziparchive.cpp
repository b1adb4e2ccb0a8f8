/*
 * Takes one named entry out of a zip archive held in a QBuffer, through QuaZip. A first pass over
 * the central directory checks every entry before anything is unpacked: names that climb out,
 * duplicate names and the running sum of sizes. It also notes whether the wanted entry and a
 * "mimetype" entry are there. Only then is the wanted entry, or on a miss the small "mimetype"
 * entry, unpacked by the read lambda, which checks flags, method, size and ratio first and counts
 * the bytes as they come.
 */
#include "ziparchive.h"

#include "planfileerror.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <unzip.h>

#include <algorithm>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

// A name that would lead out of the folder the archive is unpacked in.
bool climbsOut(const QString &name)
{
    // Absolute names in either slash style, and drive-letter names such as "C:x", count as
    // climbing out even without any "..".
    if (name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() > 1 && name[1] == u':'))
        return true;
    // Both separators are split on, so "a\..\b" is caught as well as "a/../b"; ".." counts only as
    // a whole part, so "..a" passes.
    for (const QStringView part : QStringView(name).split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        if (part == u"..")
            return true;
    }
    return false;
}

} // namespace

bool ZipArchive::hasSignature(const QByteArray &head)
{
    // A local file header, or the end-of-central-directory record that an empty archive starts
    // with.
    return head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06");
}

QByteArray ZipArchive::entry(const QByteArray &archive, const QString &name, const QString &fileName, QString *mimeType,
                             QStringList *entryNames)
{
    // Builds the error rather than throwing it, so each call site writes throw and the compiler
    // sees that path end there.
    const auto fail = [&](Kind kind, const QString &reason, const QString &place = {}) {
        return PlanFileError(kind, fileName, reason, place);
    };
    QBuffer buffer;
    buffer.setData(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        throw fail(Kind::Damaged, QStringLiteral("its zip archive cannot be read: cut short or damaged"));
    // Checked before the loop, so a huge directory is refused without walking it.
    if (zip.getEntriesCount() > MaxEntries)
        throw fail(Kind::Damaged, QStringLiteral("its zip archive lists %1 entries, more than any plan holds")
                                      .arg(zip.getEntriesCount()));

    // Besides finding duplicates, its size numbers entries in messages: while the Nth entry is
    // checked it holds N-1 names, giving "entry N".
    QSet<QString> names;
    qint64 total = 0;
    QuaZipFileInfo64 wanted;
    bool found = false;
    bool haveMimeType = false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            throw fail(Kind::Damaged, QStringLiteral("its zip archive's list of entries is damaged"));
        if (climbsOut(info.name))
            throw fail(Kind::Damaged, QStringLiteral("an entry's name \"%1\" points outside the archive; "
                                                     "nothing of it is read")
                                          .arg(info.name.left(80)),
                       QStringLiteral("entry %1").arg(names.size() + 1));
        if (names.contains(info.name))
            throw fail(Kind::Damaged, QStringLiteral("the archive holds two entries called \"%1\"").arg(info.name.left(80)),
                       QStringLiteral("entry %1").arg(names.size() + 1));
        names.insert(info.name);
        total += qint64(info.uncompressedSize);
        // The single-entry test also catches a size near 2^64 whose cast to qint64 would wrap the
        // sum negative; a 600 MB entry fails at the first comparison.
        if (info.uncompressedSize > quint64(MaxTotalSize) || total > MaxTotalSize)
            throw fail(Kind::Damaged, QStringLiteral("its entries would unpack to more than %1 MB, far more than any plan")
                                          .arg(MaxTotalSize / (1024 * 1024)),
                       QStringLiteral("entry \"%1\"").arg(info.name.left(80)));
        if (info.name == name) {
            wanted = info;
            found = true;
        }
        haveMimeType = haveMimeType || info.name == QLatin1String("mimetype");
    }
    // goToNextFile returns false both at the end and on an error; the error code tells the two
    // apart.
    if (zip.getZipError() != UNZ_OK)
        throw fail(Kind::Damaged, QStringLiteral("its zip archive's list of entries is damaged"));

    const auto read = [&](const QString &entryName, const QuaZipFileInfo64 &info) {
        const QString place = QStringLiteral("entry \"%1\"").arg(entryName);
        // Bit 0 of the general purpose flags marks an encrypted entry.
        if (info.flags & 1)
            throw fail(Kind::CannotOpen, QStringLiteral("the entry is encrypted"), place);
        // Method 0 is stored, unpacked as is.
        if (info.method != 0 && info.method != Z_DEFLATED)
            throw fail(Kind::Damaged, QStringLiteral("the entry is packed in a way (method %1) plan files never use").arg(info.method), place);
        if (info.uncompressedSize > quint64(MaxEntrySize))
            throw fail(Kind::Damaged, QStringLiteral("the entry would unpack to %1 MB, more than any plan (at most %2 MB)")
                                          .arg(info.uncompressedSize / (1024 * 1024))
                                          .arg(MaxEntrySize / (1024 * 1024)),
                       place);
        // Example: 2 MB unpacked from 8 KB is 256 times, over 200, and is refused; an entry of
        // exactly 1 MB or less is never ratio-checked.
        if (qint64(info.uncompressedSize) > RatioCheckedFrom
            && info.uncompressedSize > info.compressedSize * quint64(MaxRatio))
            throw fail(Kind::Damaged, QStringLiteral("the entry is packed %1 times smaller than its content, as only "
                                                     "crafted archives (zip bombs) are")
                                          .arg(info.uncompressedSize / std::max<quint64>(info.compressedSize, 1)),
                       place);
        // The directory pass left the cursor past the last entry, so the entry is looked up again
        // by name.
        if (!zip.setCurrentFile(entryName, QuaZip::csSensitive))
            throw fail(Kind::Damaged, QStringLiteral("the entry cannot be found again"), place);
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            throw fail(Kind::Damaged, QStringLiteral("the entry cannot be unpacked"), place);
        // The header's size is not trusted: reading stops one byte past it.
        const qint64 limit = qint64(info.uncompressedSize);
        QByteArray content;
        // The reserve stays within MaxEntrySize, since larger sizes were refused above.
        content.reserve(qsizetype(limit));
        char chunk[65536];
        while (true) {
            const qint64 got = file.read(chunk, sizeof chunk);
            if (got < 0)
                throw fail(Kind::Damaged, QStringLiteral("the entry cannot be unpacked: damaged or cut short"), place);
            if (got == 0)
                break;
            content.append(chunk, qsizetype(got));
            // Checked after each chunk, so content holds at most limit plus one 64 KB chunk before
            // the throw.
            if (content.size() > limit)
                throw fail(Kind::Damaged, QStringLiteral("the entry holds more than its header says"), place);
        }
        file.close();
        // Closing after the whole entry is read is where the checksum is compared; a short entry
        // fails on the size test instead.
        if (file.getZipError() != UNZ_OK || content.size() != limit)
            throw fail(Kind::Damaged, QStringLiteral("the entry is damaged (its checksum or size does not match)"), place);
        return content;
    };

    if (!found) {
        if (entryNames)
            *entryNames = names.values();
        // The mimetype entry is unpacked only when under 256 bytes, and through the same checks as
        // any other entry.
        if (mimeType && haveMimeType) {
            QuaZipFileInfo64 info;
            if (zip.setCurrentFile(QStringLiteral("mimetype"), QuaZip::csSensitive) && zip.getCurrentFileInfo(&info)
                && info.uncompressedSize < 256)
                *mimeType = QString::fromUtf8(read(QStringLiteral("mimetype"), info)).trimmed();
        }
        return {};
    }
    QByteArray content = read(name, wanted);
    // An empty entry can read as a null array; it is made non-null so callers can tell it from the
    // null array a missing entry gives.
    if (content.isNull())
        content = QByteArray("");
    return content;
}

} // namespace planhost
