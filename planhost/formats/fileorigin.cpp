/*
 * Names the kind of file planhost refused, from its first bytes or from a zip archive's entries,
 * as a reason sentence for an error message. A table of signatures, each a match function with its
 * wording, is tried in order by matching(). The first hit wins, so specific entries must come
 * before general ones such as a bare database header. ofContent turns a hit into the whole reason,
 * and planOf keeps only hits whose tail marks another program's plan. ofZip checks entry names and
 * the mimetype against a few known archive layouts.
 */
#include "fileorigin.h"

#include "xmlsource.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace planhost {

namespace {

// What a plan program can export that planhost reads.
const char *const ExportAdvice = "save or export it from that program as Project XML (MSPDI) or MPX, and open that file";
// What to do with a file of a program that is not a plan program.
const char *const OtherProgramAdvice = "export the plan from the program it belongs to as Project XML (MSPDI)";

// What one program's files are not: the last words of "it is a plan of X,
// which planhost does not read" or of "it is a PDF document, not a plan".
const char *const NotRead = ", which planhost does not read";
// planOf compares the tail pointer with NotRead, not its text, so each entry must point at these
// constants rather than at its own copy of the words.
const char *const NotAPlan = ", not a plan";

// A known kind of file: what the content must show, what it is, whether it
// is a plan, and what to do instead. match returns the version ("" when none is shown), or nothing
// when the content is not of this kind.
struct Signature
{
    // Gets the head bytes and the root start tag read from them; an empty optional means no match,
    // and an empty string means a match that shows no version.
    std::optional<QString> (*match)(const QByteArray &head, const QByteArray &rootTag);
    const char *what;
    const char *tail;
    const char *advice;
};

// The value of an attribute in a start tag ("" when it is absent).
QString attributeOf(const QByteArray &tag, const char *name)
{
    // Finds name="value" or name='value' after whitespace, with a value of up to 40 characters and
    // no quotes; the name goes into the pattern unescaped, so it must be plain letters. No match
    // gives an empty capture.
    const QRegularExpression pattern(QStringLiteral("\\s%1\\s*=\\s*[\"']([^\"']{0,40})[\"']").arg(QLatin1String(name)));
    return pattern.match(QString::fromUtf8(tag)).captured(1);
}

std::optional<QString> startsWith(const QByteArray &head, const QByteArray &signature)
{
    // A match gives an engaged empty version, since a byte signature carries none.
    return head.startsWith(signature) ? std::optional<QString>(QString()) : std::nullopt;
}

std::optional<QString> rootNamed(const QByteArray &tag, const char *name, const char *version = nullptr)
{
    if (!XmlSource::tagIsNamed(tag, name))
        return std::nullopt;
    // With no version attribute asked for, a match still gives an engaged empty string.
    return version ? attributeOf(tag, version) : QString();
}

// A database file lists its tables' names in its first pages; Access keeps
// them in UTF-16.
bool holdsTable(const QByteArray &head, const char *table)
{
    const QByteArray name(table);
    // Tried first as single bytes, then as each character followed by a zero byte, so "AB" is also
    // found as A, 0, B, 0.
    if (head.contains(name))
        return true;
    QByteArray wide;
    for (const char c : name)
        wide.append(c).append('\0');
    return head.contains(wide);
}

// The length is given so that the trailing zero byte is part of the signature.
const QByteArray SqliteSignature("SQLite format 3\0", 16);

bool isAccessDatabase(const QByteArray &head)
{
    // Both headers are 19 bytes with zero bytes inside them, so the length is given explicitly;
    // either header counts.
    return head.startsWith(QByteArray("\0\x01\0\0Standard Jet DB", 19)) || head.startsWith(QByteArray("\0\x01\0\0Standard ACE DB", 19));
}

// Order matters: a database holding a known program's table must be tried before the bare database
// entries, since matching() reports the first entry that matches.
const Signature Signatures[] = {
    // Binary and text plan formats by their first bytes.
    {[](const QByteArray &head, const QByteArray &) { return startsWith(head, "PPX!!!!|"); },
     "a plan of Phoenix Project Manager",
     NotRead, ExportAdvice},
    {[](const QByteArray &head, const QByteArray &) { return startsWith(head, QByteArray("\0\0" "000000", 8)); },
     "a plan of Asta Powerproject",
     NotRead, ExportAdvice},
    {[](const QByteArray &head, const QByteArray &) { return startsWith(head, "**** Schedule Grid"); },
     "a schedule grid of Sage 100 Contractor",
     NotRead, ExportAdvice},
    {[](const QByteArray &head, const QByteArray &) { return startsWith(head, "VOLM"); },
     "a schedule in the Standard Data Exchange Format (SDEF) of the U.S. Army Corps of Engineers",
     NotRead, "export the schedule as Project XML (MSPDI), MPX or XER instead"},
    {[](const QByteArray &head, const QByteArray &) {
         // Found anywhere in the head, not only at its start.
         return head.contains("dWBSTAB") ? std::optional<QString>(QString()) : std::nullopt;
     },
     "a plan of TurboProject",
     NotRead, ExportAdvice},

    // Databases, named by the tables of the program that made them.
    {[](const QByteArray &head, const QByteArray &) {
         return head.startsWith(SqliteSignature) && holdsTable(head, "ZSCHEDULEITEM") ? std::optional<QString>(QString()) : std::nullopt;
     },
     "a project database of Merlin Project",
     NotRead, "export it from Merlin Project as Project XML (MSPDI), and open that file"},
    {[](const QByteArray &head, const QByteArray &) {
         // Accepted under either database header, unlike the entries around it.
         return (head.startsWith(SqliteSignature) || isAccessDatabase(head)) && holdsTable(head, "EXCEPTIONN")
                    ? std::optional<QString>(QString())
                    : std::nullopt;
     },
     "a project database of Asta Powerproject",
     NotRead, ExportAdvice},
    {[](const QByteArray &head, const QByteArray &) {
         return head.startsWith(SqliteSignature) && holdsTable(head, "PROJWBS") ? std::optional<QString>(QString()) : std::nullopt;
     },
     "a project database of Primavera P6 Professional",
     NotRead, "export the project from P6 as XER, and open that file"},
    {[](const QByteArray &head, const QByteArray &) {
         // Only the table name sets this entry apart from the bare database entry that follows,
         // which takes any such header.
         return isAccessDatabase(head) && holdsTable(head, "MSP_PROJECTS") ? std::optional<QString>(QString()) : std::nullopt;
     },
     "a project database (.mpd) of the 2000 to 2003 releases of the desktop plan application",
     NotRead, "open it there and save it as a .mpp file or as XML"},
    {[](const QByteArray &head, const QByteArray &) { return isAccessDatabase(head) ? std::optional<QString>(QString()) : std::nullopt; },
     "an Access database",
     NotAPlan, OtherProgramAdvice},
    {[](const QByteArray &head, const QByteArray &) { return startsWith(head, SqliteSignature); },
     "an SQLite database",
     NotAPlan, OtherProgramAdvice},

    // A printed or exported plan.
    {[](const QByteArray &head, const QByteArray &) {
         // Only the first 16 bytes are read, as Latin-1, and the version must be one digit, a dot
         // and one digit, as in "%PDF-1.7".
         static const QRegularExpression version(QStringLiteral("^%PDF-(\\d\\.\\d)"));
         const QRegularExpressionMatch match = version.match(QString::fromLatin1(head.left(16)));
         return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
     },
     "a PDF document",
     NotAPlan, "open the plan it was printed or exported from"},

    // XML plan formats by their root element.
    {[](const QByteArray &, const QByteArray &tag) {
         // Any other root gives an empty optional, so the scan moves on to the next entry.
         if (!XmlSource::tagIsNamed(tag, "APIBusinessObjects") && !XmlSource::tagIsNamed(tag, "BusinessObjects"))
             return std::optional<QString>();
         // The version is taken from a /P6/V path segment in the root tag; with none there the
         // match still holds, with an empty version.
         static const QRegularExpression version(QStringLiteral("/P6/V(\\d[\\d.]*)/"));
         return std::optional<QString>(version.match(QString::fromUtf8(tag)).captured(1));
     },
     "an XML export (PMXML) of Primavera P6",
     NotRead, "export the project from P6 as XER instead, and open that file"},
    {[](const QByteArray &, const QByteArray &tag) {
         return XmlSource::tagIsNamed(tag, "scenario") && tag.contains("omnigroup.com/namespace/OmniPlan")
                    ? std::optional<QString>(QString())
                    : std::nullopt;
     },
     "a plan of OmniPlan",
     NotRead, "export it from OmniPlan as Project XML (MSPDI), and open that file"},
    {[](const QByteArray &, const QByteArray &tag) {
         // A project root alone is not enough, as other formats use <project> too; one of these
         // attributes must be present.
         if (XmlSource::tagIsNamed(tag, "project") && (tag.contains("application=\"Phoenix") || tag.contains("update_mode=")))
             return std::optional<QString>(attributeOf(tag, "version"));
         return std::optional<QString>();
     },
     "a plan of Phoenix Project Manager",
     NotRead, ExportAdvice},
    {[](const QByteArray &, const QByteArray &tag) {
         // Looked for anywhere in the root tag, whatever the element's name.
         return tag.contains("Application=\"CDProject\"") ? std::optional<QString>(QString()) : std::nullopt;
     },
     "a plan of ConceptDraw PROJECT",
     NotRead, ExportAdvice},
    {[](const QByteArray &, const QByteArray &tag) { return rootNamed(tag, "Gantt", "Version"); },
     "a plan of Gantt Designer",
     NotRead, ExportAdvice},
    {[](const QByteArray &, const QByteArray &tag) {
         return XmlSource::tagIsNamed(tag, "Document") && tag.contains("DocGuid=") ? std::optional<QString>(QString()) : std::nullopt;
     },
     "a plan of Edraw Project",
     NotRead, ExportAdvice},
};

QString reason(const QString &what, const QString &version, const char *tail, const char *advice)
{
    // An empty version adds nothing: "it is a PDF document, not a plan; ..." against "it is a PDF
    // document (version 1.7), not a plan; ..." for version 1.7.
    const QString versionText = version.isEmpty() ? QString() : QStringLiteral(" (version %1)").arg(version);
    return QStringLiteral("it is %1%2%3; %4").arg(what, versionText, QLatin1String(tail), QString::fromUtf8(advice));
}

// The first signature the content matches, with the version it shows.
std::optional<std::pair<const Signature *, QString>> matching(const QByteArray &head)
{
    // Only the first 64 KiB go to rootTag, while byte signatures and table names see the whole
    // head.
    const QByteArray tag = XmlSource::rootTag(head.left(64 * 1024));
    for (const Signature &signature : Signatures) {
        // Whether the optional is engaged, not its string, decides a match.
        if (const std::optional<QString> version = signature.match(head, tag))
            return std::make_pair(&signature, *version);
    }
    return std::nullopt;
}

} // namespace

QString FileOrigin::ofContent(const QByteArray &head)
{
    const auto found = matching(head);
    return found ? reason(QString::fromUtf8(found->first->what), found->second, found->first->tail, found->first->advice)
                 : QString();
}

QString FileOrigin::planOf(const QByteArray &head)
{
    // Plans are the files that planhost does not read; the rest are not plans.
    const auto found = matching(head);
    // Entries with the NotAPlan tail (databases, PDF) give an empty string here, as no match does.
    return found && found->first->tail == NotRead ? QString::fromUtf8(found->first->what) : QString();
}

QString FileOrigin::ofZip(const QString &mimeType, const QStringList &entryNames)
{
    // True when any entry name begins with prefix, so a folder is found through the files inside
    // it.
    const auto holds = [&](const QString &prefix) {
        return std::any_of(entryNames.begin(), entryNames.end(), [&](const QString &name) { return name.startsWith(prefix); });
    };
    // Checked before the mimetype, so this layout is reported even if the archive's mimetype says
    // something else.
    if (entryNames.contains(QLatin1String("Actual.xml")) && holds(QStringLiteral("__TOC")))
        return reason(QStringLiteral("a plan of OmniPlan"), {}, NotRead,
                      "export it from OmniPlan as Project XML (MSPDI), and open that file");
    // Only a whole mimetype of this form matches; its last part, such as "spreadsheet", goes into
    // the message.
    static const QRegularExpression openDocument(QStringLiteral("^application/vnd\\.oasis\\.opendocument\\.([a-z-]+)$"));
    const QRegularExpressionMatch kind = openDocument.match(mimeType);
    if (kind.hasMatch())
        return reason(QStringLiteral("an OpenDocument %1 (of LibreOffice or another office suite)").arg(kind.captured(1)), {},
                      NotAPlan, OtherProgramAdvice);
    // This entry marks an Office Open XML package, and its top folder tells which application
    // wrote it.
    if (entryNames.contains(QLatin1String("[Content_Types].xml"))) {
        static const struct
        {
            const char *folder;
            const char *what;
        } officeParts[] = {
            {"xl/", "a Microsoft Excel workbook"},
            {"word/", "a Microsoft Word document"},
            {"ppt/", "a Microsoft PowerPoint presentation"},
            {"visio/", "a Microsoft Visio drawing"},
        };
        // The first folder found wins; a package with none of them falls through to the empty
        // reason.
        for (const auto &part : officeParts) {
            if (holds(QLatin1String(part.folder)))
                return reason(QString::fromUtf8(part.what), {}, NotAPlan, OtherProgramAdvice);
        }
    }
    return {};
}

} // namespace planhost
