/*
 * Keeps a scrambled record of the files in the program's Samples folder and later restores them
 * into the file list. TakeSampleSnapshot lists the folder, joins the full paths with "|",
 * scrambles the text with a fixed key and saves it through the settings store. LoadSamples reads
 * the record back, unscrambles it, adds each existing path not yet listed and offers to open the
 * folder. Both scramble directions cycle through the key's UTF-8 bytes and let pending window
 * events run once per byte.
 */
#include "samples.h"

#include "dialogs.h"
#include "failure.h"
#include "filelistview.h"
#include "filesystem.h"
#include "folderscan.h"
#include "listcommands.h"
#include "paths.h"
#include "settingsstore.h"
#include "shell.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QUrl>

namespace vantor {

namespace {

// Texts are counted in a signed 16-bit number.
constexpr qsizetype LongestText = 32767;

// Without an application object there are no events to process, so the call is skipped.
void yieldToWindow()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// An empty key throws before any text is read; otherwise the key is used as its UTF-8 bytes.
QByteArray keyBytes(const QString &key)
{
    if (key.isEmpty())
        throw Failure(errors::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    return key.toUtf8();
}

void checkLength(qsizetype length)
{
    if (length > LongestText)
        throw Failure(errors::Overflow, QStringLiteral("Overflow"));
}

} // namespace

QString ScrambleText(const QString &text, const QString &key)
{
    const QByteArray keyCodes = keyBytes(key);
    const QByteArray codes = text.toUtf8();
    // Here the limit counts UTF-8 bytes, so a text with multi-byte characters reaches it with
    // fewer than 32767 characters.
    checkLength(codes.size());
    QString result;
    result.reserve(codes.size());
    qsizetype keyPosition = 0;
    for (const char byte : codes) {
        yieldToWindow();
        const int c = quint8(byte);
        const int k = quint8(keyCodes.at(keyPosition));
        keyPosition = (keyPosition + 1) % keyCodes.size();
        // Byte 200 with key byte 100 gives 300, less 255 is 45; UnscrambleText turns 45 back into
        // 45 - 100 = -55, plus 255 = 200.
        int s = c + k;
        if (s > 255)
            s -= 255;
        result.append(QChar(char16_t(s)));
    }
    return result;
}

QString UnscrambleText(const QString &text, const QString &key)
{
    const QByteArray keyCodes = keyBytes(key);
    // Here the limit counts characters, one per scrambled byte.
    checkLength(text.size());
    QByteArray codes;
    codes.reserve(text.size());
    qsizetype keyPosition = 0;
    for (const QChar character : text) {
        yieldToWindow();
        const int d = character.unicode() <= 255 ? character.unicode() : '?';
        const int k = quint8(keyCodes.at(keyPosition));
        int p = d - k;
        if (p < 1)
            p += 255;
        codes.append(char(p));
        keyPosition = (keyPosition + 1) % keyCodes.size();
    }
    return QString::fromUtf8(codes);
}

void TakeSampleSnapshot(const QString &programFolder, FileSystem &fileSystem, SettingsStore &settings)
{
    const QString folder = programFolder + QLatin1String(SamplesFolder);
    FileNameArray names;
    try {
        // Each entry holds only a file name; the folder is put in front of it below.
        names = GetFileList(folder, QStringLiteral("*.*"), fileSystem);
    } catch (const Failure &failure) {
        // A Samples folder that is not there simply holds no sample.
        if (failure.number() != errors::PathNotFound)
            throw;
    }
    QString list;
    // The names array counts from 1 up to upperBound, so position 0 is never read.
    for (int position = 1; position <= names.upperBound(); ++position)
        list += folder + QLatin1Char('/') + names.at(position) + QLatin1Char('|');
    // Drops the trailing separator: files a and b give "folder/a|folder/b". With no files the list
    // stays empty and an empty record is saved.
    if (!list.isEmpty())
        list.chop(1);
    settings.SaveSetting(QLatin1String(SettingsApplication), QLatin1String(SettingsSection),
                         QLatin1String(SnapshotKey), ScrambleText(list, QLatin1String(SampleKey)));
}

void LoadSamples(FileListView &list, const QString &programFolder, SettingsStore &settings, Dialogs &dialogs,
                 Shell &shell)
{
    // Absent, the record reads as the word False, which names no file.
    const QString recorded = settings.GetSetting(QLatin1String(SettingsApplication), QLatin1String(SettingsSection),
                                                 QLatin1String(SnapshotKey), QStringLiteral("False"));
    const QString plain = UnscrambleText(recorded, QLatin1String(SampleKey));
    // An empty record gives no paths, rather than the single empty path that split would return.
    const QStringList paths = plain.isEmpty() ? QStringList() : plain.split(QLatin1Char('|'));
    for (const QString &path : paths) {
        // A recorded path that no longer exists is skipped without a message, so deleted samples
        // leave no entry.
        if (FileExists(path) && !ListContains(list, path))
            AddFileEntry(list, path);
    }

    MessageRequest question;
    question.text = OpenSamplesQuestion;
    question.buttons = MessageButtons::YesNo;
    question.icon = MessageIcon::None;
    question.defaultButton = MessageAnswer::Yes;
    // The folder is opened only on Yes; No leaves the loaded list as it is.
    if (dialogs.showMessage(question) == MessageAnswer::Yes)
        shell.open(QUrl::fromLocalFile(programFolder + QLatin1String(SamplesFolder) + QLatin1Char('/')));
}

} // namespace vantor
