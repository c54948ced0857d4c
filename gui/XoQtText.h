// Text conversion between the suite's strings (UTF-8 in a String) and Qt's (UTF-16 in a QString),
// for the Qt window localizer, which converts every text it reads or writes.
//
// Qt's own codec does the work (it converts runs of ASCII with vector instructions where the
// processor has them). What holds for every input:
// - ToQ(text) equals QString::fromUtf8(text), also for text that is not valid UTF-8 (Qt's decoder
//   decides what an invalid byte becomes).
// - AppendUtf8(out, text) appends the UTF-8 form of text to out, into out's own memory (no
//   intermediate buffer). It equals text.toUtf8() except for a surrogate without its partner, which
//   becomes U+FFFD, the replacement character (toUtf8 makes it "?"). It returns true exactly when
//   every UTF-16 unit of text is below 0x80, that is, when out grew by text.size() bytes.
// - FromQ(text) is AppendUtf8 into an empty string.
//
// Not for applications: the Qt window localizer's own helpers.
#pragma once

#include <QString>

#include <string_view>

#include "platform/SysUtils.h"

namespace xo {

// The QString of a UTF-8 text.
QString ToQ(std::string_view text);

// Appends the UTF-8 form of text to out; true when text is ASCII.
bool AppendUtf8(String& out, const QString& text);

// The UTF-8 form of text.
String FromQ(const QString& text);

} // namespace xo
