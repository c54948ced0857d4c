#include "platform/FoldedIndex.h"

#include "platform/SysUtils.h"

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

// 64-bit FNV-1a over the folded bytes, with a final mix so that the low bits (the home slot) and
// the high bits (the tag) both depend on every byte.
template <class Fold>
std::uint64_t HashBytes(std::string_view text, Fold fold) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(fold(c));
        hash *= 0x100000001b3ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

} // namespace

std::uint64_t FoldedHash(std::string_view name) {
    if (IsAsciiText(name)) {
        return HashBytes(name, AsciiLower);
    }
    return HashBytes(AnsiFoldCase(name), [](char c) { return c; });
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
