/*
 * Converts a note to plain text only when it starts as a whole HTML document. It works with
 * regular expressions: the head is dropped, paragraph ends and line breaks become newlines, tags
 * are stripped, a few entities are decoded and each line is trimmed.
 */
#include "richtext.h"

#include "plainspace.h"

#include <QRegularExpression>
#include <QStringList>

namespace planhost {

QString RichText::plainText(const QString &rich)
{
    if (!rich.startsWith(QLatin1String("<!DOCTYPE HTML"), Qt::CaseInsensitive)
        && !rich.startsWith(QLatin1String("<html"), Qt::CaseInsensitive))
        return rich;
    static const QRegularExpression head(QStringLiteral("<head>.*</head>"), QRegularExpression::CaseInsensitiveOption
                                                                                  | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression lineEnd(QStringLiteral("</p>|<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = rich;
    // Newlines from the source become spaces before the break tags become newlines, so only markup
    // decides where a line ends.
    text.remove(head).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(lineEnd, QStringLiteral("\n")).remove(tag);
    // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&nbsp;"), QString(QChar(0xA0))).replace(QLatin1String("&amp;"), QLatin1String("&"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = PlainSpace::trimmed(line);
    return PlainSpace::trimmed(lines.join(QLatin1Char('\n')));
}

} // namespace planhost
