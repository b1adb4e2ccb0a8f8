/*
 * Reads a plan file's XML with pugixml and turns every problem into a PlanFileError that carries a
 * position in the original bytes. It refuses UTF-16, invalid UTF-8, any DOCTYPE, any declared
 * encoding other than UTF-8, and a root element with the wrong name. load(rootName) parses the
 * whole file at once. load(rootName, splits) first scans the raw text for the item elements of
 * large sections and cuts them out, so the tree holds only the rest; an Items reader then parses
 * those cut ranges in batches as it walks them. offsetOf maps any node, from the tree or from an
 * open batch, back to its byte in m_content, so messages name the right line.
 */
#include "xmlsource.h"

#include "textposition.h"
#include "utf8check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

// Strips ASCII space, tab, CR and LF from both ends, so " 5 " parses as 5; an all-blank value
// becomes empty, which integer() and real() treat like a missing attribute.
std::string_view trimmed(const char *text)
{
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t' || view.front() == '\n' || view.front() == '\r'))
        view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t' || view.back() == '\n' || view.back() == '\r'))
        view.remove_suffix(1);
    return view;
}

} // namespace

// Gives the phrase used after "it is not well-formed XML:" or inside a damaged-file message; any
// status not listed becomes "broken XML".
QString XmlSource::parseErrorText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_bad_doctype:
        return QStringLiteral("a malformed document type declaration");
    case pugi::status_bad_pcdata:
    case pugi::status_bad_cdata:
        return QStringLiteral("malformed text");
    case pugi::status_bad_start_element:
    case pugi::status_unrecognized_tag:
        return QStringLiteral("a malformed element tag");
    case pugi::status_bad_attribute:
        return QStringLiteral("a malformed attribute");
    case pugi::status_bad_end_element:
    case pugi::status_end_element_mismatch:
        return QStringLiteral("an element that is not closed properly");
    case pugi::status_bad_comment:
        return QStringLiteral("a malformed comment");
    case pugi::status_bad_pi:
        return QStringLiteral("a malformed declaration");
    case pugi::status_no_document_element:
        return QStringLiteral("no element at all");
    case pugi::status_out_of_memory:
        return QStringLiteral("not enough memory to read it");
    default:
        return QStringLiteral("broken XML");
    }
}


// Finds the first element's start tag in the first bytes of a file by skipping a UTF-8 BOM,
// whitespace, declarations, comments and a DOCTYPE. For example, "<?xml version="1.0"?>\n<Project
// a="1">" skips past "?>" and the newline, then returns "<Project a="1">". It returns empty when
// something other than '<' follows whitespace, or when a skipped construct does not close within
// head; a start tag cut off before its '>' is returned up to the end of head.
QByteArray XmlSource::rootTag(const QByteArray &head)
{
    qsizetype at = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
            ++at;
        if (at >= head.size() || head[at] != '<')
            return {};
        const QByteArray rest = head.mid(at, 4);
        // Four bytes are enough to tell "<?", "<!--" and "<!" apart; a null close means this is an
        // element tag.
        const char *close = rest.startsWith("<?") ? "?>" : rest.startsWith("<!--") ? "-->" : rest.startsWith("<!") ? ">" : nullptr;
        // A document type declaration with an internal subset ends at "]>".
        if (rest.startsWith("<!") && !rest.startsWith("<!--")) {
            // A '[' before the first '>' starts an internal subset, which may hold '>' itself, so
            // the skip goes on to "]>".
            const qsizetype bracket = head.indexOf('[', at);
            const qsizetype greater = head.indexOf('>', at);
            if (bracket >= 0 && (greater < 0 || bracket < greater))
                close = "]>";
        }
        if (!close) {
            const qsizetype end = head.indexOf('>', at);
            return head.mid(at, end < 0 ? -1 : end + 1 - at);
        }
        const qsizetype end = head.indexOf(close, at + 2);
        if (end < 0)
            return {};
        // Continues past the terminator; the search began at at + 2 so that the opening "<?" or
        // "<!" cannot count as part of its own terminator.
        at = end + qsizetype(std::strlen(close));
    }
}

// True when the tag is '<' followed by the name and then whitespace, '>' or '/'; "<Project>"
// matches "Project" but "<Projects>" does not. The size check makes sure tag[length + 1] exists.
bool XmlSource::tagIsNamed(const QByteArray &tag, const char *name)
{
    const qsizetype length = qsizetype(std::strlen(name));
    if (tag.size() < length + 2 || tag[0] != '<' || tag.mid(1, length) != name)
        return false;
    const char after = tag[length + 1];
    return after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '>' || after == '/';
}

XmlSource::XmlSource(const QByteArray &content, const QString &fileName, const QString &program)
    : m_content(content), m_fileName(fileName), m_program(program)
{
}

// Always throws. An offset of -1 gives the error no position; otherwise TextPosition::describe
// turns the byte offset into position text.
void XmlSource::fail(Kind kind, qsizetype offset, const QString &reason) const
{
    throw PlanFileError(kind, m_fileName, reason, offset < 0 ? QString() : TextPosition::describe(m_content, offset));
}

QString XmlSource::documents() const
{
    return m_program.isEmpty() ? QStringLiteral("plan files") : QStringLiteral("%1 files").arg(m_program);
}

QString XmlSource::inFile(const QString &reason) const
{
    return m_program.isEmpty() ? reason : QStringLiteral("%1 (in a %2 file)").arg(reason, m_program);
}

// Throws a Damaged error at the node's place in m_content, with the program named when one is set.
void XmlSource::damaged(const pugi::xml_node &node, const QString &reason) const
{
    fail(Kind::Damaged, offsetOf(node), inFile(reason));
}

// offset_debug counts from the start of the buffer the node was parsed from, which is not
// m_content for a batch node or for a node in a cut-down tree. A batch node is shifted by its
// batch's start. A tree node is mapped through m_pieces, which holds pairs of (start in the cut
// text, start in m_content) in ascending order. The first piece starts at 0, so stepping back one
// from upper_bound stays in range for any offset of 0 or more.
qsizetype XmlSource::offsetOf(const pugi::xml_node &node) const
{
    qsizetype offset = node.offset_debug();
    if (offset >= 0) {
        const pugi::xml_node document = node.root();
        const auto batch = std::find_if(m_openItems.cbegin(), m_openItems.cend(),
                                        [&](const Items *items) { return document == items->m_batch; });
        if (batch != m_openItems.cend()) {
            offset += (*batch)->m_batchBase;
        } else if (!m_pieces.isEmpty()) {
            // The last piece of the tree's text that starts at or before it.
            const auto piece = std::upper_bound(m_pieces.cbegin(), m_pieces.cend(), offset,
                                                [](qsizetype at, const auto &piece) { return at < piece.first; }) - 1;
            // Example: items cut from [200,300) and [300,450) give the pieces {0,0}, {200,300} and
            // {200,450}. An offset of 200 picks {200,450} and maps to 450, and an offset of 120
            // maps to 120.
            offset = piece->second + (offset - piece->first);
        }
    }
    // Steps back one byte when the byte before the offset is '<', so that the position names the
    // start of the tag.
    return offset > 0 && offset <= m_content.size() && m_content.at(offset - 1) == '<' ? offset - 1 : offset;
}

// A UTF-16 byte order mark of either kind is refused as not a plan file. Otherwise, the first
// invalid UTF-8 byte is reported where it sits, as two hex digits; byte 233, for example, shows as
// 0xe9.
void XmlSource::checkEncoding() const
{
    if (m_content.startsWith("\xFE\xFF") || m_content.startsWith("\xFF\xFE"))
        fail(Kind::NotAPlanFile, -1, QStringLiteral("it is encoded in UTF-16; %1 are UTF-8").arg(documents()));
    const qsizetype bad = Utf8Check::firstInvalid(m_content);
    if (bad >= 0)
        fail(Kind::Damaged, bad,
             QStringLiteral("byte 0x%1 is not valid UTF-8 (%2 are UTF-8)")
                 .arg(uchar(m_content[bad]), 2, 16, QLatin1Char('0'))
                 .arg(documents()));
}

namespace {

// Entities are decoded by decodeReferences() so that an unknown one is an
// error rather than silently kept; DOCTYPE nodes are parsed only to be refused.
constexpr unsigned ParseOptions = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype | pugi::parse_declaration;

} // namespace

// An offset at or past the last byte means the parser ran off the end, so the file is reported as
// cut short. When the root element is the expected one, the file counts as Damaged; otherwise it
// is NotAPlanFile.
void XmlSource::failParse(pugi::xml_parse_status status, qsizetype offset, bool planRoot) const
{
    QString reason = XmlSource::parseErrorText(status);
    if (offset >= m_content.size() - 1)
        reason = QStringLiteral("the file ends in the middle of the document (cut short?)");
    fail(planRoot ? Kind::Damaged : Kind::NotAPlanFile, offset,
         planRoot ? inFile(reason) : QStringLiteral("it is not well-formed XML: %1").arg(reason));
}

// Top-level nodes are checked before the parse result, so a DOCTYPE or a foreign encoding is
// refused even when the parse also failed. A failed parse is reported before a wrong root.
pugi::xml_node XmlSource::checkDocument(const pugi::xml_parse_result &result, const char *rootName) const
{
    for (const pugi::xml_node &node : m_document.children()) {
        if (node.type() == pugi::node_doctype)
            fail(Kind::NotAPlanFile, offsetOf(node),
                 QStringLiteral("it has a document type declaration (DOCTYPE), which %1 never have; "
                                "nothing in it is expanded or fetched")
                     .arg(documents()));
        if (node.type() == pugi::node_declaration) {
            // The encoding is compared case-insensitively; a declaration without an encoding is
            // accepted.
            const QString encoding = QString::fromUtf8(node.attribute("encoding").value()).toLower();
            if (!encoding.isEmpty() && encoding != QLatin1String("utf-8") && encoding != QLatin1String("utf8"))
                fail(Kind::NotAPlanFile, offsetOf(node),
                     QStringLiteral("it declares the encoding \"%1\"; %2 are UTF-8").arg(encoding, documents()));
        }
    }

    const pugi::xml_node root = m_document.document_element();
    const bool planRoot = root && std::strcmp(root.name(), rootName) == 0;
    if (!result)
        failParse(result.status, qsizetype(result.offset), planRoot);
    if (!planRoot)
        fail(Kind::NotAPlanFile, offsetOf(root),
             QStringLiteral("it is an XML document whose root element is <%1>, not %2")
                 .arg(QString::fromUtf8(root.name()),
                      m_program.isEmpty() ? QStringLiteral("<%1>").arg(QString::fromLatin1(rootName))
                                          : QStringLiteral("the <%1> of a %2 file").arg(QString::fromLatin1(rootName), m_program)));
    return root;
}

pugi::xml_node XmlSource::load(const char *rootName)
{
    // The encoding is checked before parsing, so a bad byte is reported at its own offset rather
    // than as a later parse error.
    checkEncoding();
    return loadWhole(rootName);
}

pugi::xml_node XmlSource::loadWhole(const char *rootName)
{
    // With m_items and m_pieces empty, offsetOf uses raw offsets and Items walks the tree's
    // children.
    m_items.clear();
    m_pieces.clear();
    return checkDocument(m_document.load_buffer(m_content.constData(), size_t(m_content.size()), ParseOptions,
                                                pugi::encoding_utf8),
                         rootName);
}

// Falls back to the whole load when the scan fails or finds no items. Otherwise, the item ranges
// are sorted by start, and a zero-length sentinel at the end makes the loop copy the tail after
// the last item. Each loop step records where the next kept piece begins in both the cut text and
// m_content.
pugi::xml_node XmlSource::load(const char *rootName, const QList<Split> &splits)
{
    checkEncoding();
    m_items.clear();
    m_pieces.clear();
    if (!findItems(splits) || m_items.isEmpty())
        return loadWhole(rootName);
    // The tree holds the content less the items.
    QList<ItemRange> cuts;
    for (const QList<ItemRange> &ranges : std::as_const(m_items))
        cuts += ranges;
    std::sort(cuts.begin(), cuts.end(), [](const ItemRange &a, const ItemRange &b) { return a.begin < b.begin; });
    cuts.append({m_content.size(), m_content.size()});
    QByteArray rest;
    qsizetype from = 0;
    for (const ItemRange &cut : std::as_const(cuts)) {
        m_pieces.append({rest.size(), from});
        rest.append(m_content.constData() + from, cut.begin - from);
        from = cut.end;
    }
    const pugi::xml_parse_result result
        = m_document.load_buffer(rest.constData(), size_t(rest.size()), ParseOptions, pugi::encoding_utf8);
    // A broken item is told when the reading comes to it, as a whole load
    // tells it; what is broken around the items, now.
    if (!result)
        return loadWhole(rootName);
    return checkDocument(result, rootName);
}

// Scans the raw text, keeping count of nesting depth. For each child of the root whose name
// matches a Split's section, it records the byte ranges of that section's children named
// split->item in m_items, keyed by the section's start-tag offset. It skips comments, CDATA and
// processing instructions. It gives up, returning false, on a DOCTYPE, an unterminated construct
// or tag, an empty name, an end tag at depth 0, a second root element, or an unbalanced end.
bool XmlSource::findItems(const QList<Split> &splits)
{
    const std::string_view content(m_content.constData(), size_t(m_content.size()));
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Depth 1 is inside the root, 2 inside one of its children.
    int depth = 0;
    bool rootSeen = false;
    const Split *split = nullptr;
    QList<ItemRange> *items = nullptr;
    size_t itemStart = std::string_view::npos;
    for (size_t at = content.find('<'); at != std::string_view::npos; at = content.find('<', at)) {
        const std::string_view rest = content.substr(at);
        const char *close = rest.starts_with("<!--") ? "-->" : rest.starts_with("<![CDATA[") ? "]]>"
                          : rest.starts_with("<?")   ? "?>"
                                                     : nullptr;
        if (close) {
            const size_t end = content.find(close, at + 2);
            if (end == std::string_view::npos)
                return false;
            at = end + std::strlen(close);
            continue;
        }
        // A document type declaration is for the whole load to refuse.
        if (rest.starts_with("<!"))
            return false;
        const bool endTag = rest.starts_with("</");
        size_t end = at + 1;
        // Quotes are tracked so that a '>' inside an attribute value does not end the tag.
        for (char quote = 0; end < content.size(); ++end) {
            const char c = content[end];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        if (end >= content.size())
            return false;
        const size_t nameStart = at + (endTag ? 2 : 1);
        size_t nameEnd = nameStart;
        while (nameEnd < end && !isSpace(content[nameEnd]) && content[nameEnd] != '/')
            ++nameEnd;
        const std::string_view name = content.substr(nameStart, nameEnd - nameStart);
        const bool emptyElement = !endTag && content[end - 1] == '/';
        const size_t tagStart = at;
        at = end + 1;
        if (name.empty())
            return false;
        if (endTag) {
            if (depth == 0)
                return false;
            --depth;
            // After the decrement, depth 2 means this end tag closed an item; its range runs from
            // its '<' to just past its '>'.
            if (depth == 2 && itemStart != std::string_view::npos) {
                items->append({qsizetype(itemStart), qsizetype(at)});
                itemStart = std::string_view::npos;
            } else if (depth == 1) {
                items = nullptr;
            }
            continue;
        }
        if (depth == 0 && rootSeen)
            return false;
        rootSeen = true;
        if (depth == 1 && !emptyElement) {
            const auto found = std::find_if(splits.cbegin(), splits.cend(), [&](const Split &s) { return name == s.section; });
            split = found == splits.cend() ? nullptr : &*found;
            // The key is the section's '<' offset, which offsetOf gives for the section node in
            // the cut tree, so the Items constructor can find it.
            items = split ? &m_items[qsizetype(tagStart)] : nullptr;
        } else if (depth == 2 && items && name == split->item) {
            if (emptyElement)
                items->append({qsizetype(tagStart), qsizetype(at)});
            else
                itemStart = tagStart;
        }
        if (!emptyElement)
            ++depth;
    }
    return rootSeen && depth == 0;
}

// Copies [begin, end) into the reused buffer and parses it in place as a fragment, since a batch
// holds several sibling items with no single root. Nodes from an earlier parse of the same buffer
// stop being usable once it is parsed again.
pugi::xml_parse_result XmlSource::parsePart(pugi::xml_document &into, QByteArray &text, qsizetype begin, qsizetype end) const
{
    // Parsed in place in a buffer kept from batch to batch.
    text.resize(end - begin);
    std::memcpy(text.data(), m_content.constData() + begin, size_t(end - begin));
    return into.load_buffer_inplace(text.data(), size_t(text.size()), ParseOptions | pugi::parse_fragment,
                                    pugi::encoding_utf8);
}

// Returns one past the last range whose end stays within BatchBytes of the first range's start; at
// least one range is always taken. Example: ranges ending at 100000, 200000 and 300000 from a
// start of 0 give 2, because 300000 is more than 262144.
qsizetype XmlSource::batchEnd(const QList<ItemRange> &ranges, qsizetype first)
{
    // Small enough that its tree is a few megabytes, large enough that
    // starting a parse costs nothing to speak of.
    constexpr qsizetype BatchBytes = 256 * 1024;
    qsizetype last = first + 1;
    while (last < ranges.size() && ranges[last].end - ranges[first].begin <= BatchBytes)
        ++last;
    return last;
}

// Looks up the ranges recorded for this section. When there are none, next() walks the tree's
// children instead. Registering in m_openItems lets offsetOf map this reader's batch nodes; the
// destructor removes it again.
XmlSource::Items::Items(XmlSource &source, const pugi::xml_node &section, const char *item)
    : m_source(source), m_section(section), m_item(item)
{
    const auto found = source.m_items.constFind(source.offsetOf(section));
    if (found != source.m_items.constEnd())
        m_ranges = &*found;
    source.m_openItems.append(this);
}

XmlSource::Items::~Items()
{
    m_source.m_openItems.removeOne(this);
}

// With recorded ranges, this is their number; otherwise it counts the tree children named m_item.
qsizetype XmlSource::Items::count() const
{
    if (m_ranges)
        return m_ranges->size();
    const auto children = m_section.children(m_item);
    return std::distance(children.begin(), children.end());
}

// Returns the items in order and a null node at the end. A node from a batch stays usable only
// until the call that loads the next batch.
pugi::xml_node XmlSource::Items::next()
{
    if (!m_ranges) {
        m_node = m_node ? m_node.next_sibling(m_item) : m_section.child(m_item);
        return m_node;
    }
    if (m_node)
        m_node = m_node.next_sibling(m_item);
    while (!m_node && m_nextRange < m_ranges->size()) {
        const qsizetype last = batchEnd(*m_ranges, m_nextRange);
        m_batchBase = m_ranges->at(m_nextRange).begin;
        // The parsed text runs from the first range's start to the last range's end, so the bytes
        // between items are parsed with them.
        const pugi::xml_parse_result result = m_source.parsePart(m_batch, m_batchText, m_batchBase, m_ranges->at(last - 1).end);
        // Inside the root: the error a whole load would tell, at the same place.
        if (!result)
            m_source.failParse(result.status, m_batchBase + qsizetype(result.offset), true);
        m_nextRange = last;
        m_node = m_batch.child(m_item);
    }
    return m_node;
}

// Since parse_escapes is off, raw text still holds references. This decodes the five predefined
// entities and numeric character references. It calls fail and returns empty on a stray '&', on a
// reference longer than 10 characters, on a bad character reference, or on any other entity.
QString XmlSource::decodeReferences(const char *raw, const QString &strayPlace, const QString &documents,
                                    const std::function<void(const QString &)> &fail)
{
    QByteArray decoded;
    for (const char *at = raw; *at;) {
        if (*at != '&') {
            // The text up to the next reference, in one piece.
            const char *next = std::strchr(at, '&');
            const qsizetype run = next ? qsizetype(next - at) : qsizetype(std::strlen(at));
            decoded.append(at, run);
            at += run;
            continue;
        }
        const char *end = std::strchr(at, ';');
        const std::string_view entity(at + 1, end ? size_t(end - at - 1) : 0);
        // Ten characters fit the longest valid reference, "#x10FFFF"; an '&' whose ';' lies
        // further away is treated as stray.
        if (!end || entity.empty() || entity.size() > 10) {
            fail(QStringLiteral("a stray \"&\" %1").arg(strayPlace));
            return {};
        }
        if (entity == "amp") {
            decoded += '&';
        } else if (entity == "lt") {
            decoded += '<';
        } else if (entity == "gt") {
            decoded += '>';
        } else if (entity == "quot") {
            decoded += '"';
        } else if (entity == "apos") {
            decoded += '\'';
        } else if (entity.front() == '#') {
            const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            unsigned code = 0;
            const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // Only the XML character ranges are accepted: "&#65;" gives 'A', while "&#0;" and
            // "&#xD800;" are refused. An overflowing value fails through parsed.ec.
            const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
                                 || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
            if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || !allowed) {
                fail(QStringLiteral("a bad character reference \"&%1;\"")
                         .arg(QString::fromUtf8(entity.data(), qsizetype(entity.size()))));
                return {};
            }
            const char32_t character = code;
            decoded += QString::fromUcs4(&character, 1).toUtf8();
        } else {
            fail(QStringLiteral("the entity reference \"&%1;\", which %2 never use; it is not expanded")
                     .arg(QString::fromUtf8(entity.data(), qsizetype(entity.size())), documents));
            return {};
        }
        at = end + 1;
    }
    return QString::fromUtf8(decoded);
}

// Here fail is damaged(), which throws, so a bad reference never returns an empty string to the
// caller.
QString XmlSource::decode(const pugi::xml_node &node, const char *raw) const
{
    // Most text holds no reference: it costs no decoding and no message.
    if (!std::strchr(raw, '&'))
        return QString::fromUtf8(raw);
    return decodeReferences(raw, QStringLiteral("in <%1>").arg(QString::fromUtf8(node.name())),
                            QStringLiteral("%1 files").arg(m_program),
                            [&](const QString &message) { damaged(node, message); });
}

// Joins the node's direct CDATA and text children. CDATA is taken as it is, and text is decoded;
// child elements and comments add nothing.
QString XmlSource::text(const pugi::xml_node &node) const
{
    QString result;
    for (const pugi::xml_node &part : node.children()) {
        if (part.type() == pugi::node_cdata)
            result += QString::fromUtf8(part.value());
        else if (part.type() == pugi::node_pcdata)
            result += decode(node, part.value());
    }
    return result;
}

// A missing attribute reads as an empty string, since pugixml gives "" for its value.
QString XmlSource::attribute(const pugi::xml_node &node, const char *name) const
{
    return decode(node, node.attribute(name).value());
}

// Quotes at most the first 40 characters of the raw value in the message.
void XmlSource::badValue(const pugi::xml_node &node, const char *name, const char *expected) const
{
    damaged(node, QStringLiteral("<%1> has %2=\"%3\", not %4")
                      .arg(QString::fromUtf8(node.name()), QString::fromLatin1(name),
                           QString::fromUtf8(node.attribute(name).value()).left(40), QString::fromLatin1(expected)));
}

// A missing or blank attribute gives fallback. Otherwise the whole trimmed value must be an int:
// "12.5", "+3" and "3000000000" all reach badValue, which throws.
int XmlSource::integer(const pugi::xml_node &node, const char *name, int fallback) const
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::string_view value = trimmed(attribute.value());
    if (value.empty())
        return fallback;
    int result = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result);
    if (value.empty() || parsed.ec != std::errc() || parsed.ptr != value.data() + value.size())
        badValue(node, name, "a whole number");
    return result;
}

// As integer(), but for a double. "1e3" is accepted, while "inf" and "nan", which from_chars would
// parse, are refused by the isfinite check.
double XmlSource::real(const pugi::xml_node &node, const char *name, double fallback) const
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::string_view value = trimmed(attribute.value());
    if (value.empty())
        return fallback;
    double result = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result);
    if (value.empty() || parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || !std::isfinite(result))
        badValue(node, name, "a number");
    return result;
}

} // namespace planhost
