#include "xmlsource.h"

#include "textposition.h"
#include "utf8check.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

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


QByteArray XmlSource::rootTag(const QByteArray &head)
{
    qsizetype at = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
            ++at;
        if (at >= head.size() || head[at] != '<')
            return {};
        const QByteArray rest = head.mid(at, 4);
        const char *close = rest.startsWith("<?") ? "?>" : rest.startsWith("<!--") ? "-->" : rest.startsWith("<!") ? ">" : nullptr;
        // A document type declaration with an internal subset ends at "]>".
        if (rest.startsWith("<!") && !rest.startsWith("<!--")) {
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
        at = end + qsizetype(std::strlen(close));
    }
}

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

void XmlSource::fail(Kind kind, qsizetype offset, const QString &reason) const
{
    throw PlanFileError(kind, m_fileName, reason, offset < 0 ? QString() : TextPosition::describe(m_content, offset));
}

void XmlSource::damaged(const pugi::xml_node &node, const QString &reason) const
{
    fail(Kind::Damaged, offsetOf(node), QStringLiteral("%1 (in a %2 file)").arg(reason, m_program));
}

qsizetype XmlSource::offsetOf(const pugi::xml_node &node) const
{
    const qsizetype offset = node.offset_debug();
    return offset > 0 && offset <= m_content.size() && m_content.at(offset - 1) == '<' ? offset - 1 : offset;
}

pugi::xml_node XmlSource::load(const char *rootName)
{
    if (m_content.startsWith("\xFE\xFF") || m_content.startsWith("\xFF\xFE"))
        fail(Kind::NotAPlanFile, -1, QStringLiteral("it is encoded in UTF-16; %1 files are UTF-8").arg(m_program));
    const qsizetype bad = Utf8Check::firstInvalid(m_content);
    if (bad >= 0)
        fail(Kind::Damaged, bad,
             QStringLiteral("byte 0x%1 is not valid UTF-8 (%2 files are UTF-8)")
                 .arg(uchar(m_content[bad]), 2, 16, QLatin1Char('0'))
                 .arg(m_program));

    // Entities are decoded by decode() so that an unknown one is an error
    // rather than silently kept; DOCTYPE nodes are parsed only to be refused.
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype | pugi::parse_declaration;
    const pugi::xml_parse_result result
        = m_document.load_buffer(m_content.constData(), size_t(m_content.size()), options, pugi::encoding_utf8);

    for (const pugi::xml_node &node : m_document.children()) {
        if (node.type() == pugi::node_doctype)
            fail(Kind::NotAPlanFile, offsetOf(node),
                 QStringLiteral("it has a document type declaration (DOCTYPE), which %1 files never have; "
                                "nothing in it is expanded or fetched")
                     .arg(m_program));
        if (node.type() == pugi::node_declaration) {
            const QString encoding = QString::fromUtf8(node.attribute("encoding").value()).toLower();
            if (!encoding.isEmpty() && encoding != QLatin1String("utf-8") && encoding != QLatin1String("utf8"))
                fail(Kind::NotAPlanFile, offsetOf(node),
                     QStringLiteral("it declares the encoding \"%1\"; %2 files are UTF-8").arg(encoding, m_program));
        }
    }

    const pugi::xml_node root = m_document.document_element();
    const bool planRoot = root && std::strcmp(root.name(), rootName) == 0;
    if (!result) {
        const qsizetype offset = qsizetype(result.offset);
        QString reason = XmlSource::parseErrorText(result.status);
        if (offset >= m_content.size() - 1)
            reason = QStringLiteral("the file ends in the middle of the document (cut short?)");
        fail(planRoot ? Kind::Damaged : Kind::NotAPlanFile, offset,
             planRoot ? QStringLiteral("%1 (in a %2 file)").arg(reason, m_program)
                      : QStringLiteral("it is not well-formed XML: %1").arg(reason));
    }
    if (!planRoot)
        fail(Kind::NotAPlanFile, offsetOf(root),
             QStringLiteral("it is an XML document whose root element is <%1>, not the <%2> of a %3 file")
                 .arg(QString::fromUtf8(root.name()), QString::fromLatin1(rootName), m_program));
    return root;
}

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

QString XmlSource::decode(const pugi::xml_node &node, const char *raw) const
{
    // Most text holds no reference: it costs no decoding and no message.
    if (!std::strchr(raw, '&'))
        return QString::fromUtf8(raw);
    return decodeReferences(raw, QStringLiteral("in <%1>").arg(QString::fromUtf8(node.name())),
                            QStringLiteral("%1 files").arg(m_program),
                            [&](const QString &message) { damaged(node, message); });
}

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

QString XmlSource::attribute(const pugi::xml_node &node, const char *name) const
{
    return decode(node, node.attribute(name).value());
}

void XmlSource::badValue(const pugi::xml_node &node, const char *name, const char *expected) const
{
    damaged(node, QStringLiteral("<%1> has %2=\"%3\", not %4")
                      .arg(QString::fromUtf8(node.name()), QString::fromLatin1(name),
                           QString::fromUtf8(node.attribute(name).value()).left(40), QString::fromLatin1(expected)));
}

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
