#include "platform/FoldedIndex.h"

#include "platform/SysUtils.h"

#include <cstring>

namespace xo {

namespace {

bool IsAsciiText(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The eight bytes of w with the ASCII capitals made small; every other byte as it is.
std::uint64_t LowerWord(std::uint64_t w) {
    const std::uint64_t low = w & ~kHighBits; // no byte carries into the next below
    const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t capitals = atLeastA & ~aboveZ & ~w & kHighBits;
    return w | (capitals >> 2); // 0x80 >> 2 is the 0x20 between 'A' and 'a'
}

std::uint64_t MixWord(std::uint64_t hash, std::uint64_t w) {
    hash = (hash ^ LowerWord(w)) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

// A hash of the text with its ASCII capitals made small, eight bytes at a time. Sets `ascii`
// to whether every byte is below 0x80.
std::uint64_t HashLowered(std::string_view text, bool& ascii) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::uint64_t hash = 0xcbf29ce484222325ull ^ size;
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        seen |= w;
        hash = MixWord(hash, w);
    }
    if (i < size) {
        std::uint64_t w = 0;
        std::memcpy(&w, data + i, size - i);
        seen |= w;
        hash = MixWord(hash, w);
    }
    ascii = (seen & kHighBits) == 0;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

} // namespace

std::uint64_t FoldedHash(std::string_view name) {
    // An ASCII name lowered is its case fold; any other is folded through ICU first (lowering
    // a fold again changes nothing), so that names equal when folded hash alike.
    bool ascii = true;
    const std::uint64_t hash = HashLowered(name, ascii);
    if (ascii) {
        return hash;
    }
    return HashLowered(AnsiFoldCase(name), ascii);
}

bool SameFolded(std::string_view a, std::string_view b) {
    if (IsAsciiText(a) && IsAsciiText(b)) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (AsciiLower(a[i]) != AsciiLower(b[i])) {
                return false;
            }
        }
        return true;
    }
    return AnsiFoldCase(a) == AnsiFoldCase(b);
}

} // namespace xo
