#pragma once

#include <QByteArray>

namespace planhost {

// Finds where a text stops being valid UTF-8, so a reader can say where a
// file in another encoding (or a damaged one) goes wrong.
class Utf8Check
{
public:
    // The offset of the first byte that is not part of a well-formed UTF-8
    // sequence, or -1 when the whole content is valid.
    static qsizetype firstInvalid(const QByteArray &content);
};

} // namespace planhost
