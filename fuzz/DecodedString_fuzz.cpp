// Decoding must take any text: no crash, no read outside the text, a value never longer than its
// text. Encoding the input and decoding it again must give the input back.
//
// Input: the whole data as a text for the system's characters '"' and '#'; then, when the data has
// at least two bytes, its first two bytes as quote and escape characters and the rest as the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "suite/XoLocalUtils.h"

namespace {

void Check(std::string_view text, char quoteChar, char escapeChar) {
    xo::String decoded = xo::GetDecodedString(text, quoteChar, escapeChar);
    if (decoded.size() > text.size()) {
        std::abort();
    }
    // The round trip holds for every pair the encoding is made for: distinct characters, a
    // printable quote, and neither of them a decimal digit (digits spell the codes).
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    bool roundTrips = quoteChar != escapeChar && static_cast<unsigned char>(quoteChar) >= 32 &&
                      !isDigit(quoteChar) && !isDigit(escapeChar);
    if (roundTrips) {
        xo::String encoded = xo::GetEncodedString(text, quoteChar, escapeChar);
        if (xo::GetDecodedString(encoded, quoteChar, escapeChar) != text) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    Check(all, '"', '#');
    if (size >= 2) {
        Check(all.substr(2), all[0], all[1]);
    }
    return 0;
}
