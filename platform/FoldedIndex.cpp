#include "platform/FoldedIndex.h"

#include "platform/SysUtils.h"

#include <bit>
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

// The last n bytes of the text at p (1 to 7 of them), as memcpy into a zeroed word would give
// them; loaded whole rather than byte by byte, which a following load of the word would wait on.
std::uint64_t LoadTail(const char* p, std::size_t n, std::size_t size) {
    if constexpr (std::endian::native == std::endian::little) {
        if (size >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p + n - 8, 8); // overlaps bytes already hashed, shifted out below
            return w >> ((8 - n) * 8);
        }
        if (n >= 4) {
            std::uint32_t low;
            std::uint32_t high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + n - 4, 4); // the overlapping bytes are the same
            return low | (static_cast<std::uint64_t>(high) << ((n - 4) * 8));
        }
        return static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) |
               static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << (n / 2 * 8) |
               static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << ((n - 1) * 8);
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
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
        const std::uint64_t w = LoadTail(data + i, size - i, size);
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

bool SameAsciiFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const std::size_t size = a.size();
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t wa;
        std::uint64_t wb;
        std::memcpy(&wa, a.data() + i, 8);
        std::memcpy(&wb, b.data() + i, 8);
        if (wa != wb && LowerWord(wa) != LowerWord(wb)) {
            return false;
        }
    }
    for (; i < size; ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool SameFolded(std::string_view a, std::string_view b) {
    // Lowering ASCII capitals never turns a byte into or out of a UTF-8 sequence, and the fold
    // of the other characters is the same in both: equal lowered bytes fold alike.
    if (SameAsciiFolded(a, b)) {
        return true;
    }
    if (IsAsciiText(a) && IsAsciiText(b)) {
        return false;
    }
    return AnsiFoldCase(a) == AnsiFoldCase(b);
}

} // namespace xo
