#pragma once

#include "planfileerror.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <pugixml.hpp>

namespace planhost {

// The XML document of one plan file being read by a reader of another
// program's format (GanttProject, Planner): parses it the way the Project XML
// reader does (UTF-8 only, no document type declaration, entity references
// other than the predefined ones and character references refused, so nothing
// is expanded or fetched) and reads attribute values and text through the
// same checks. Every error names the file, the line and column, and the
// program whose document it is.
class XmlSource
{
public:
    // The start tag of the root element in the first bytes of a file (from
    // its "<" to its ">", or to the end of head when the tag goes on), after
    // the XML declaration, comments and processing instructions; empty when
    // head does not start like an XML document.
    static QByteArray rootTag(const QByteArray &head);
    // True when tag (as rootTag gives it) opens an element of this name.
    static bool tagIsNamed(const QByteArray &tag, const char *name);
    // What a parse failure means, in words, for every reader of XML plans.
    static QString parseErrorText(pugi::xml_parse_status status);
    // Raw XML text with its predefined entity and character references
    // decoded; any other reference, a bad character or a stray "&" is
    // reported through fail, which throws. Callers pass
    // text without "&" straight through, as it needs no decoding. strayPlace says where a stray "&"
    // was ("in <Name>"), documents what never uses other entities ("plan
    // files").
    static QString decodeReferences(const char *raw, const QString &strayPlace, const QString &documents,
                                    const std::function<void(const QString &)> &fail);

    // program names the writer in messages ("GanttProject").
    XmlSource(const QByteArray &content, const QString &fileName, const QString &program);

    // Parses the content and returns its root element, which must be called
    // rootName. Throws PlanFileError.
    pugi::xml_node load(const char *rootName);

    // The text of an element: CDATA sections as they stand, other text
    // decoded.
    QString text(const pugi::xml_node &node) const;
    // The decoded value of an attribute ("" when it is absent).
    QString attribute(const pugi::xml_node &node, const char *name) const;

    // Typed attribute values; a value that does not parse is an error naming
    // the element, the attribute and what was expected. Absent or empty
    // attributes give the fallback.
    int integer(const pugi::xml_node &node, const char *name, int fallback) const;
    double real(const pugi::xml_node &node, const char *name, double fallback) const;

    [[noreturn]] void damaged(const pugi::xml_node &node, const QString &reason) const;
    [[noreturn]] void badValue(const pugi::xml_node &node, const char *name, const char *expected) const;
    [[noreturn]] void fail(PlanFileError::Kind kind, qsizetype offset, const QString &reason) const;

    // Where a node starts: its "<", not its name.
    qsizetype offsetOf(const pugi::xml_node &node) const;
    const QString &fileName() const { return m_fileName; }
    const QString &program() const { return m_program; }
    // Names the writer more closely once the document shows it
    // ("GanttProject 3.3").
    void setProgram(const QString &program) { m_program = program; }

private:
    QString decode(const pugi::xml_node &node, const char *raw) const;

    const QByteArray &m_content;
    QString m_fileName;
    QString m_program;
    pugi::xml_document m_document;
};

} // namespace planhost
