/*
 * Maps each LinkType to its two-letter code and back; parsing compares the text with each code,
 * ignoring case.
 */
#include "linktype.h"

namespace planhost {

QString linkTypeText(LinkType type)
{
    switch (type) {
    case LinkType::FinishToFinish:
        return QStringLiteral("FF");
    case LinkType::FinishToStart:
        return QStringLiteral("FS");
    case LinkType::StartToFinish:
        return QStringLiteral("SF");
    case LinkType::StartToStart:
        return QStringLiteral("SS");
    }
    // Only a value outside the four enumerators gets here; it reads as FS.
    return QStringLiteral("FS");
}

bool linkTypeFromText(const QString &text, LinkType *type)
{
    for (LinkType candidate : {LinkType::FinishToFinish, LinkType::FinishToStart,
                               LinkType::StartToFinish, LinkType::StartToStart}) {
        if (text.compare(linkTypeText(candidate), Qt::CaseInsensitive) == 0) {
            *type = candidate;
            return true;
        }
    }
    return false;
}

} // namespace planhost
