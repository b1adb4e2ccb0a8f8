#include "rtftext.h"

#include <QList>
#include <algorithm>
#include <cctype>
#include <string_view>

namespace planhost::mpp {

namespace {

// Windows-1252 at 0x80 to 0x9F, where it differs from Latin-1; 0: unused.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

QChar ansiChar(quint8 byte)
{
    if (byte >= 0x80 && byte < 0xA0 && Windows1252High[byte - 0x80])
        return QChar(Windows1252High[byte - 0x80]);
    return QChar(byte);
}

// Groups whose content is no text of the document.
constexpr std::string_view SkippedDestinations[] = {
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr",
    "footerl", "footerr", "listtable", "listoverridetable", "rsidtbl", "generator", "themedata",
    "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "filetbl",
};

struct Symbol
{
    std::string_view word;
    char16_t text;
};
constexpr Symbol Symbols[] = {
    {"par", u'\n'},       {"line", u'\n'},       {"tab", u'\t'},         {"emdash", 0x2014}, {"endash", 0x2013},
    {"bullet", 0x2022},   {"lquote", 0x2018},    {"rquote", 0x2019},     {"ldblquote", 0x201C},
    {"rdblquote", 0x201D}, {"emspace", u' '},    {"enspace", u' '},
};

struct GroupState
{
    bool skipped = false;
    int unicodeSkip = 1; // characters that stand in for a \u character
};

} // namespace

QString RtfText::plainText(const QByteArray &rtf)
{
    const qsizetype nul = rtf.indexOf('\0');
    const QByteArray bytes = nul >= 0 ? rtf.left(nul) : rtf;
    if (!bytes.startsWith("{\\rtf"))
        return QString::fromLatin1(bytes);

    QString text;
    QList<GroupState> groups{GroupState()};
    int pendingSkip = 0; // fallback characters still to drop after a \u
    const auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.last().skipped)
            text += c;
    };
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '{') {
            groups.append(groups.last());
            pendingSkip = 0;
            if (i + 2 < size && bytes[i + 1] == '\\' && bytes[i + 2] == '*')
                groups.last().skipped = true;
        } else if (c == '}') {
            if (groups.size() > 1)
                groups.removeLast();
            pendingSkip = 0;
        } else if (c == '\r' || c == '\n') {
            // Line breaks of the RTF source are no text.
        } else if (c != '\\') {
            put(ansiChar(quint8(c)));
        } else if (i + 1 < size) {
            const char next = bytes[i + 1];
            if (next == '\'') {
                const bool ok = i + 3 < size;
                const int code = ok ? bytes.mid(i + 2, 2).toInt(nullptr, 16) : 0;
                i += ok ? 3 : 1;
                put(ansiChar(quint8(code)));
            } else if (next == '\\' || next == '{' || next == '}') {
                ++i;
                put(QChar(next));
            } else if (next == '~') {
                ++i;
                put(QChar(0x00A0));
            } else if (next == '\r' || next == '\n') {
                ++i;
                put(QChar(u'\n'));
            } else if (!std::isalpha(static_cast<unsigned char>(next))) {
                ++i; // \* and the other control symbols hold no text
            } else {
                qsizetype end = i + 1;
                while (end < size && std::isalpha(static_cast<unsigned char>(bytes[end])))
                    ++end;
                const std::string_view word(bytes.constData() + i + 1, size_t(end - i - 1));
                qsizetype numberEnd = end;
                if (numberEnd < size && bytes[numberEnd] == '-')
                    ++numberEnd;
                while (numberEnd < size && std::isdigit(static_cast<unsigned char>(bytes[numberEnd])))
                    ++numberEnd;
                const bool hasNumber = numberEnd > end && !(numberEnd == end + 1 && bytes[end] == '-');
                const int number = hasNumber ? bytes.mid(end, numberEnd - end).toInt() : 0;
                i = (hasNumber ? numberEnd : end) - 1;
                if (i + 1 < size && bytes[i + 1] == ' ')
                    ++i; // the space that ends a control word
                if (std::find(std::begin(SkippedDestinations), std::end(SkippedDestinations), word)
                    != std::end(SkippedDestinations)) {
                    groups.last().skipped = true;
                } else if (word == "u" && hasNumber) {
                    put(QChar(char16_t(number < 0 ? number + 65536 : number)));
                    pendingSkip = groups.last().unicodeSkip;
                } else if (word == "uc" && hasNumber) {
                    groups.last().unicodeSkip = std::max(0, number);
                } else {
                    for (const Symbol &symbol : Symbols) {
                        if (symbol.word == word) {
                            put(QChar(symbol.text));
                            break;
                        }
                    }
                }
            }
        }
    }
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace planhost::mpp
