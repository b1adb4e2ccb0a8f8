#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace planhost {

// A lookup of short names (the element names of plan files) that costs
// about a comparison or two: names are kept in buckets by their first
// letter and length, where a hash would read every letter first. Filled
// once, then read from any thread.
template<typename Value> class NameTable
{
public:
    Value &insert(std::string_view name, Value value)
    {
        for (auto &entry : bucket(name)) {
            if (entry.first == name)
                return entry.second;
        }
        return bucket(name).emplace_back(name, std::move(value)).second;
    }

    const Value *find(std::string_view name) const
    {
        for (const auto &entry : bucket(name)) {
            if (entry.first.size() == name.size() && sameBytes(entry.first.data(), name.data(), name.size()))
                return &entry.second;
        }
        return nullptr;
    }
    Value *find(std::string_view name) { return const_cast<Value *>(std::as_const(*this).find(name)); }

private:
    // Names are mostly 4 to 16 letters: two overlapping words compare them
    // without a call (every element of a file is looked up).
    static bool sameBytes(const char *a, const char *b, size_t size)
    {
        if (size >= 8 && size <= 16)
            return sameEnds<std::uint64_t>(a, b, size);
        if (size >= 4 && size < 8)
            return sameEnds<std::uint32_t>(a, b, size);
        return std::memcmp(a, b, size) == 0;
    }
    // The first and the last word of each: together they cover size bytes.
    template<typename Word> static bool sameEnds(const char *a, const char *b, size_t size)
    {
        const size_t last = size - sizeof(Word);
        return word<Word>(a) == word<Word>(b) && word<Word>(a + last) == word<Word>(b + last);
    }
    template<typename Word> static Word word(const char *at)
    {
        Word value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    static constexpr size_t Lengths = 64;
    using Bucket = std::vector<std::pair<std::string_view, Value>>;

    static size_t slot(std::string_view name)
    {
        const size_t first = name.empty() ? 0 : static_cast<unsigned char>(name.front()) & 0x7F;
        return first * Lengths + (name.size() < Lengths ? name.size() : Lengths - 1);
    }
    Bucket &bucket(std::string_view name) { return m_buckets[slot(name)]; }
    const Bucket &bucket(std::string_view name) const { return m_buckets[slot(name)]; }

    std::array<Bucket, 128 * Lengths> m_buckets;
};

} // namespace planhost
