#pragma once

#include <QString>

namespace planhost {

// How a task depends on its predecessor. The values are the plan file's codes.
enum class LinkType {
    FinishToFinish = 0,
    FinishToStart = 1,
    StartToFinish = 2,
    StartToStart = 3,
};

// "FF", "FS", "SF", "SS".
QString linkTypeText(LinkType type);
// Parses "FF", "FS", "SF", "SS" (any case); false when the text is none of them.
bool linkTypeFromText(const QString &text, LinkType *type);

} // namespace planhost
