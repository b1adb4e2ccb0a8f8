/*
 * Finds the first offset where UTF-8 breaks. It skips pure ASCII in blocks of 32 and then 8 bytes,
 * and checks every other sequence byte by byte.
 */
#include "utf8check.h"

#include <cstring>

namespace planhost {

qsizetype Utf8Check::firstInvalid(const QByteArray &content)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(content.constData());
    const qsizetype size = content.size();
    qsizetype i = 0;
    while (i < size) {
        // Plain ASCII runs are the bulk of a plan file: check 32 bytes at
        // once, then 8.
        constexpr quint64 HighBits = 0x8080808080808080ULL;
        if (i + 32 <= size) {
            quint64 blocks[4];
            std::memcpy(blocks, bytes + i, 32);
            // A byte with its high bit set anywhere in the block sends the scan to the smaller
            // block, and then to the single byte at i.
            if (((blocks[0] | blocks[1] | blocks[2] | blocks[3]) & HighBits) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= size) {
            quint64 block;
            std::memcpy(&block, bytes + i, 8);
            if ((block & HighBits) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        // low and high bound the second byte only, which shuts out overlong forms (E0, F0),
        // surrogates (ED) and code points above U+10FFFF (F4).
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Stray continuation bytes, the overlong leads C0 and C1, and F5 to FF start no
            // sequence.
            return i;
        }
        // A sequence cut off by the end of the content is reported at its lead byte.
        if (i + length > size)
            return i;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return i;
        i += length;
    }
    return -1;
}

} // namespace planhost
