#pragma once

#include "planfileerror.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <pugixml.hpp>

namespace planhost {

// The XML document of one plan file being read, Project XML or another
// program's (GanttProject, Planner): UTF-8 only, no document type
// declaration, entity references other than the predefined ones and
// character references refused, so nothing is expanded or fetched; attribute
// values and text read through the same checks. Every error names the file,
// the line and column, and the program whose document it is.
//
// A large document can be read in parts: the long runs of like elements
// inside sections of the root (a plan's tasks) are left out of the tree the
// root is read from and parsed a batch at a time, so that the file is never
// held whole as a tree.
class XmlSource
{
public:
    // The elements named item inside the root's children named section.
    struct Split
    {
        const char *section;
        const char *item;
    };
    struct ItemRange
    {
        qsizetype begin;
        qsizetype end;
    };

    // The items of one section in document order, a batch of them parsed at
    // a time (or the section's children when the document is held whole).
    // A node stays valid until the next call of next().
    class Items
    {
    public:
        Items(XmlSource &source, const pugi::xml_node &section, const char *item);
        ~Items();
        Items(const Items &) = delete;
        Items &operator=(const Items &) = delete;
        // The next item, or a null node after the last.
        pugi::xml_node next();
        // How many items there are in all.
        qsizetype count() const;

    private:
        friend class XmlSource;
        XmlSource &m_source;
        pugi::xml_node m_section;
        const char *m_item;
        const QList<ItemRange> *m_ranges = nullptr;
        qsizetype m_nextRange = 0;
        QByteArray m_batchText;
        pugi::xml_document m_batch;
        qsizetype m_batchBase = 0;
        pugi::xml_node m_node;
    };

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

    // program names the writer in messages ("GanttProject"); empty for
    // Project XML, whose messages speak of plan files.
    XmlSource(const QByteArray &content, const QString &fileName, const QString &program);

    // Parses the content and returns its root element, which must be called
    // rootName. Throws PlanFileError.
    pugi::xml_node load(const char *rootName);
    // As load(), with the items of the splits left out of the tree, to be
    // read through Items. A document a plain walk over its tags cannot take
    // apart (a broken one, or one with a document type) is loaded whole, so
    // that its errors are told as load() tells them.
    pugi::xml_node load(const char *rootName, const QList<Split> &splits);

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

    // Where a node starts in the file: its "<", not its name.
    qsizetype offsetOf(const pugi::xml_node &node) const;
    const QByteArray &content() const { return m_content; }
    const QString &fileName() const { return m_fileName; }
    const QString &program() const { return m_program; }
    // Names the writer more closely once the document shows it
    // ("GanttProject 3.3").
    void setProgram(const QString &program) { m_program = program; }

private:
    QString decode(const pugi::xml_node &node, const char *raw) const;
    // "GanttProject files", or "plan files".
    QString documents() const;
    // A reason for damage, naming the program when there is one.
    QString inFile(const QString &reason) const;
    void checkEncoding() const;
    // A parse failure at offset, inside the root element when planRoot.
    [[noreturn]] void failParse(pugi::xml_parse_status status, qsizetype offset, bool planRoot) const;
    pugi::xml_node loadWhole(const char *rootName);
    // The checks of a parsed document (prologue, parse result, root);
    // returns the root.
    pugi::xml_node checkDocument(const pugi::xml_parse_result &result, const char *rootName) const;
    // Finds the items of the splits by a walk over the tags; false when the
    // walk does not end on one closed root.
    bool findItems(const QList<Split> &splits);
    pugi::xml_parse_result parsePart(pugi::xml_document &into, QByteArray &text, qsizetype begin, qsizetype end) const;
    // The end of the batch of ranges from first on.
    static qsizetype batchEnd(const QList<ItemRange> &ranges, qsizetype first);

    const QByteArray &m_content;
    QString m_fileName;
    QString m_program;
    pugi::xml_document m_document;
    // Read in parts: the items by the offset of their section's "<", where
    // each piece of the tree's text starts in it and in the content, and the
    // batches being read.
    QHash<qsizetype, QList<ItemRange>> m_items;
    QList<std::pair<qsizetype, qsizetype>> m_pieces;
    QList<const Items *> m_openItems;
};

} // namespace planhost
