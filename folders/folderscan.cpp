#include "folderscan.h"

#include "failure.h"
#include "fileattributes.h"
#include "filesearch.h"
#include "filesystem.h"
#include "folderobject.h"
#include "guard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <optional>

namespace vantor {

namespace {

// Lets the window handle its pending events. Pumping events costs far more
// than a step of the scan, so it is done at most every few milliseconds:
// often enough to repaint and take input smoothly.
void yieldToWindow()
{
    static QElapsedTimer sinceLastYield;
    if (sinceLastYield.isValid() && sinceLastYield.elapsed() < 10)
        return;
    QCoreApplication::processEvents();
    sinceLastYield.start();
}

bool isDirectory(FileSystem &fileSystem, const QString &path)
{
    if (path.isEmpty())
        return false;
    struct ::stat status {};
    return fileSystem.stat(nativePath(path), status) == 0 && S_ISDIR(status.st_mode);
}

// A folder object that was never fetched fails like an unset object.
const FolderObject &require(const std::optional<FolderObject> &folder)
{
    if (!folder)
        throw Failure(errors::ObjectRequired, QStringLiteral("Object required"));
    return *folder;
}

// A folder is entered when it is the top or its attribute sum is neither 22
// nor 1046.
bool mayEnter(const FolderObject &folder)
{
    return folder.isRootFolder() || !folder.isHiddenSystem();
}

bool isUnreachable(const Failure &failure)
{
    return failure.number() == errors::PermissionDenied || failure.number() == errors::PathNotFound;
}

// One call of the scan; returns how many folders it appended to the list in
// its last step, all of which passed the carry-over tests there.
qsizetype scanLevel(QStringList &folders, bool recursive, FileSystem &fileSystem, FailureReporter &reporter)
{
    Guard guard(ScanTag, reporter);
    QStringList newList; // (104)

    // In silent mode a failing step ends the work on the current entry.
    auto run = [&](int label, const std::function<void()> &body) {
        return guard.step(label, body) || !guard.silent();
    };

    qsizetype index = 0; // (106)
    while (index < folders.size()) {
        const QString entry = folders.at(index);
        guard.clearSilentFailure();
        bool skip = false;
        bool endEntry = !run(108, [&] { skip = !isDirectory(fileSystem, entry); });
        if (!endEntry && !skip)
            endEntry = !run(110, [&] { skip = entry.size() >= PathLengthLimit; });

        std::optional<FolderObject> folder;
        if (!endEntry && !skip)
            endEntry = !run(112, [&] { folder = FolderObject::get(fileSystem, entry); });
        if (!endEntry && !skip) {
            yieldToWindow(); // (114)
            bool enter = true;
            const bool tested = guard.step(116, [&] { enter = mayEnter(require(folder)); });
            if (!tested && guard.silent())
                endEntry = true;
            else if (!enter)
                skip = true;
            else
                guard.setSilent(true);
        }
        if (!endEntry && !skip) {
            std::vector<QByteArray> names;
            endEntry = !run(118, [&] { names = require(folder).subFolderNames(); });
            for (const QByteArray &raw : names) {
                yieldToWindow(); // (120)
                const QString name = QFile::decodeName(raw); // (122)
                if (name.size() >= PathLengthLimit) // (124)
                    continue;
                if (HasUnusableChars(QByteArrayView(raw))) // (126)
                    continue;
                if (name.contains(QLatin1Char('?'))) // (128)
                    continue;
                if (name == QLatin1String(".") || name == QLatin1String("..")) // (130)
                    continue;
                newList.append(entry + name + QLatin1Char('/')); // (132, 134)
            }
        }

        // (138 to 148) An entry that could not be listed because access was
        // denied or it is gone leaves the list; the walk goes on with the
        // entry that followed it.
        const std::optional<Failure> &failure = guard.lastSilentFailure();
        if (endEntry && failure && isUnreachable(*failure)) {
            guard.clearSilentFailure();
            const qsizetype position = folders.indexOf(entry);
            if (position >= 0) {
                folders.removeAt(position);
                if (position <= index)
                    continue;
            }
        }
        ++index;
    }

    // (150)
    qsizetype verifiedTail = 0;
    if (recursive && !newList.isEmpty())
        verifiedTail = scanLevel(newList, true, fileSystem, reporter);
    guard.setSilent(false);

    // (152 to 160) Carry the found folders over, without the ones that are
    // gone or hidden and system. The deeper call has just put its own finds
    // through these very tests; they are not repeated for them, so that a
    // folder is tested once rather than once per level above it.
    const qsizetype firstVerified = newList.size() - verifiedTail;
    qsizetype appended = 0;
    for (qsizetype i = 0; i < newList.size(); ++i) {
        const QString &found = newList.at(i);
        if (i < firstVerified) {
            if (!guard.test(154, [&] { return isDirectory(fileSystem, found); }))
                continue;
            yieldToWindow(); // (156)
            if (!guard.test(158, [&] { return mayEnter(FolderObject::get(fileSystem, found)); }))
                continue;
        } else {
            yieldToWindow();
        }
        if (guard.step(160, [&] { folders.append(found); }))
            ++appended;
    }
    return appended;
}

} // namespace

void GetSubDirectories2016(QStringList &folders, bool recursive, FileSystem &fileSystem, FailureReporter &reporter)
{
    scanLevel(folders, recursive, fileSystem, reporter);
}

FileNameArray GetFileList(const QString &folder, const QString &pattern, FileSystem &fileSystem)
{
    FileNameArray names;
    names.prepare();
    QString searched = folder;
    if (!searched.endsWith(QLatin1Char('/')))
        searched += QLatin1Char('/');
    // A name that the listing itself showed to be a regular file was just
    // found present; the others are tested one by one.
    FindFiles(fileSystem, searched, pattern, [&](const QString &name, bool listedAsRegularFile) {
        if (listedAsRegularFile || IsFilePresent(searched + name, fileSystem))
            names.append(name, listedAsRegularFile);
    });
    names.finish();
    return names;
}

bool IsFilePresent(const QString &path, FileSystem &fileSystem)
{
    if (path.isEmpty())
        return false;
    struct ::stat status {};
    return fileSystem.stat(QFile::encodeName(path), status) == 0 && !S_ISDIR(status.st_mode);
}

bool HasUnusableChars(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const ushort code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == '?')
            return true;
        // A lone half of a surrogate pair cannot be written as a file name.
        if (c.isHighSurrogate() && (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate()))
            return true;
        if (c.isLowSurrogate() && (i == 0 || !name.at(i - 1).isHighSurrogate()))
            return true;
    }
    return false;
}

bool HasUnusableChars(QByteArrayView rawName)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = decoder.decode(rawName);
    if (decoder.hasError())
        return true;
    return HasUnusableChars(name);
}

} // namespace vantor
