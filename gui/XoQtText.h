// What the Qt window localizer reads and writes, apart from the localizing itself: texts between
// the suite's UTF-8 strings and QString, list values as one comma text, and the lists Qt keeps
// outside properties (combo box and list widget items, tree and table headers, tab and tool box
// page texts).
//
// Qt's own codec converts the texts (it converts runs of ASCII with vector instructions where the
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

#include <QObject>
#include <QString>
#include <QStringList>

#include <string_view>

#include "platform/SysUtils.h"

namespace xo::qttext {

// The QString of a UTF-8 text.
QString ToQ(std::string_view text);
// Appends the UTF-8 form of text to out; true when text is ASCII.
bool AppendUtf8(String& out, const QString& text);
// The UTF-8 form of text.
String FromQ(const QString& text);

// A list as one value: the comma text of its items, and back.
String JoinComma(const QStringList& items);
QStringList SplitComma(std::string_view text);

// Only characters up to the blank: nothing a translator would translate. Said of the UTF-8 form
// and of the UTF-16 form alike (every byte of a character beyond ASCII is above the blank).
bool Blank(std::string_view text);
bool Blank(const QString& text);

// The lists Qt keeps outside properties, by the name the localizer's PropNames gives them:
// "items", "headerLabels", "verticalHeaderLabels", "tabTexts" (None for any other name).
enum class TListKind { None, Items, HeaderLabels, VerticalHeaderLabels, TabTexts };
TListKind ListKind(std::string_view prop);
// Appends the texts of the list of obj to items; false when obj keeps no such list.
bool ReadList(QObject* obj, TListKind kind, QStringList& items);
// Item i of the list takes items[i]; items beyond the list's end are ignored, and a table header
// without an item of its own gets one only for a text that is not empty. Nothing is added or
// removed.
void WriteList(QObject* obj, TListKind kind, const QStringList& items);

} // namespace xo::qttext
