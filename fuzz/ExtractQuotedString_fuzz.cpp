// Reading the first quoted run must take any text: no crash, no read outside the text, a result
// never longer than the text, and the text unchanged when it does not start a quoted run.
//
// Input: the whole data as a text for the quote character '"'; then, when the data has at least
// one byte, its first byte as the quote character and the rest as the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "suite/XoLocalUtils.h"

namespace {

void Check(std::string_view text, char quoteChar) {
    xo::String run = xo::ExtractQuotedString(text, quoteChar);
    if (run.size() > text.size()) {
        std::abort();
    }
    if ((text.size() < 2 || text.front() != quoteChar) && run != text) {
        std::abort();
    }
    // The quoted form of a text reads back as that text.
    xo::String quoted(1, quoteChar);
    for (char c : text) {
        quoted += c;
        if (c == quoteChar) {
            quoted += c;
        }
    }
    quoted += quoteChar;
    quoted += quoteChar == 'x' ? 'y' : 'x'; // anything after the closing quote is ignored
    if (xo::ExtractQuotedString(quoted, quoteChar) != text) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    Check(all, '"');
    if (size >= 1) {
        Check(all.substr(1), all[0]);
    }
    return 0;
}
