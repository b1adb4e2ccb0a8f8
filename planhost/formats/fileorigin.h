#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace planhost {

// Which program wrote a file that planhost refuses, as far as the content
// shows it: the program, its version where the file carries one, and what
// the user can do instead. Each function gives the reason for a refusal
// ("it is a document of OmniPlan, which planhost does not read; ..."), or an
// empty string when the content names no program it knows.
class FileOrigin
{
public:
    // How many first bytes ofContent() is best given: databases list their
    // tables further in than a plan format shows itself.
    static constexpr qint64 ScanSize = 1024 * 1024;

    // From the first bytes of a file that no reader takes: another plan
    // program's format (by its signature or its XML root element), a
    // database, a PDF document.
    static QString ofContent(const QByteArray &head);

    // What plan of another program the first bytes show ("a plan of
    // OmniPlan"), or "" when they show none: a file that must not be written
    // over.
    static QString planOf(const QByteArray &head);

    // Of a zip archive that holds no Calligra Plan document, from its
    // "mimetype" entry (may be empty) and the names of its entries.
    static QString ofZip(const QString &mimeType, const QStringList &entryNames);
};

} // namespace planhost
