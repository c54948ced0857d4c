// Text conversion between the suite's strings (UTF-8 in a String) and Qt's (UTF-16 in a QString),
// for the Qt window localizer, which converts every text it reads or writes.
//
// What holds for every input, whatever path the conversion takes:
// - ToQ(text) equals QString::fromUtf8(text), also for text that is not valid UTF-8 (Qt's decoder
//   decides what an invalid byte becomes).
// - AppendUtf8(out, text) appends exactly text.toUtf8() to out, also for text that is not valid
//   UTF-16 (a lone surrogate); it returns true exactly when every UTF-16 unit of text is below
//   0x80, that is, when out grew by text.size() bytes, one per character.
// - FromQ(text) equals text.toStdString().
// The fast path covers ASCII: an ASCII text is widened or narrowed as it stands, sixteen or eight
// characters at a time where the processor has SSE2, without Qt's general codec. The first
// character beyond ASCII hands the whole text to Qt's codec. The vector loads never reach past the
// end of the text. Defining XO_QT_TEXT_NO_SIMD when compiling XoQtText.cpp leaves the vector loops
// out, as on a processor without SSE2; the results are the same.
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
