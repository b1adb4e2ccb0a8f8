/*
 * Turns the control's properties into an OpenFilesRequest for the Dialogs object, then turns the
 * paths it returns into the control's FileName text. ShowOpen translates the "|"-separated filter
 * with nameFilters and asks Dialogs::openFiles. resultText then packs the chosen paths under the
 * folder that commonFolder finds by climbing with parentFolder. A result longer than MaxFileSize
 * is refused.
 */
#include "commondialog.h"

#include "dialogs.h"
#include "failure.h"

namespace vantor {

namespace {

// Cuts the path at its last "/": "/a/b" gives "/a", "/a" gives "/", and a path with no "/" gives
// an empty string.
QString parentFolder(const QString &path)
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// The folder that holds every path, without a trailing "/" except at "/".
QString commonFolder(const QStringList &paths)
{
    QString folder = parentFolder(paths.first());
    for (const QString &path : paths) {
        // Climbs one folder at a time until this path lies inside it, so folder "/a/b" with path
        // "/a/c/x" climbs to "/a"; reaching "" or "/" ends the climb.
        while (!folder.isEmpty() && folder != QLatin1String("/")
               && !path.startsWith(folder + QLatin1Char('/')))
            folder = parentFolder(folder);
    }
    return folder;
}

} // namespace

QStringList CommonDialog::nameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Takes label and pattern two at a time; a trailing label with no pattern after it is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts.at(i);
        // "*.*" on this platform only matches names with a dot; "*" is every file.
        QString patterns = parts.at(i + 1);
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A label that already ends with its own raw patterns, as in "Text
        // (*.txt;*.log)|*.txt;*.log", loses them, giving "Text (*.txt *.log)" rather than showing
        // the patterns twice.
        const QString shown = QStringLiteral("(") + parts.at(i + 1) + QStringLiteral(")");
        if (label.endsWith(shown))
            label.chop(shown.size());
        result.append(label.trimmed() + QStringLiteral(" (") + patterns + QStringLiteral(")"));
    }
    return result;
}

QString CommonDialog::resultText(const QStringList &chosenPaths)
{
    if (chosenPaths.isEmpty())
        return QString();
    if (chosenPaths.size() == 1)
        return chosenPaths.first();
    const QString folder = commonFolder(chosenPaths);
    // Names start just after the folder and its "/": folder "/home/u" (7 characters) makes
    // "/home/u/a.txt" give "a.txt" from index 8; at "/" names start at 1.
    const int nameStart = folder == QLatin1String("/") ? 1 : int(folder.size()) + 1;
    QString result = folder;
    for (const QString &path : chosenPaths) {
        // Each name is preceded by a NUL, so the text reads folder, NUL, name, NUL, name, with no
        // NUL at the end.
        result += QChar(0);
        result += path.mid(nameStart);
    }
    return result;
}

void CommonDialog::ShowOpen()
{
    if (!m_dialogs)
        throw Failure(errors::ObjectRequired, QStringLiteral("Object required"));
    OpenFilesRequest request;
    request.title = m_dialogTitle;
    request.nameFilters = nameFilters(m_filter);
    request.allowMultiple = (m_flags & AllowMultiSelect) != 0;
    request.readOnlyChecked = (m_flags & ReadOnly) != 0;
    const QString result = resultText(m_dialogs->openFiles(request));
    // The dialog has already closed here, so an oversized choice empties FileName instead of
    // keeping its previous value.
    if (result.size() > MaxFileSize) {
        m_fileName.clear();
        throw Failure(errors::FileNameBufferTooSmall,
                      QStringLiteral("The file name buffer is too small to store the selected file names"));
    }
    m_fileName = result;
}

} // namespace vantor
