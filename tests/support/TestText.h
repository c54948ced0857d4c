// Text in the encodings some editors save, for tests of reading files.
#pragma once

#include "platform/SysUtils.h"

#include <string>
#include <unicode/ustring.h>

namespace xo::test {

// UTF-8 text as UTF-16 bytes in the given byte order, without a byte-order mark.
inline String Utf16(const String& utf8, bool bigEndian) {
    std::u16string units(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    String bytes;
    for (int32_t i = 0; i < (U_SUCCESS(status) ? length : 0); ++i) {
        char hi = static_cast<char>(units[static_cast<size_t>(i)] >> 8);
        char lo = static_cast<char>(units[static_cast<size_t>(i)] & 0xFF);
        bytes += bigEndian ? String{hi, lo} : String{lo, hi};
    }
    return bytes;
}

} // namespace xo::test
