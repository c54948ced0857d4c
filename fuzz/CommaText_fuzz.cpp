// The comma-text reader on arbitrary bytes: it must never crash, and the comma text of whatever
// it read must read back as the same lines. The one loss the format has by design: a last line
// that is empty (in a list of two or more) is written as a final comma, which reads as nothing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Strings.h"

namespace {

bool SameLines(const xo::TStrings& a, const xo::TStrings& b, int count) {
    for (int i = 0; i < count; ++i) {
        if (a.Strings(i) != b.Strings(i)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    xo::TStringList read;
    read.SetCommaText(input);

    xo::TStringList back;
    back.SetCommaText(read.CommaText());
    int expected = read.Count();
    if (expected >= 2 && read.Strings(expected - 1).empty()) {
        --expected;
    }
    if (back.Count() != expected || !SameLines(read, back, expected)) {
        std::abort();
    }

    // A sorted list takes the same items into strict order: no duplicates, whatever the bytes.
    xo::TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetCommaText(input);
    for (int i = 1; i < sorted.Count(); ++i) {
        if (xo::AnsiCompareText(sorted.Strings(i - 1), sorted.Strings(i)) >= 0) {
            std::abort();
        }
    }
    return 0;
}
