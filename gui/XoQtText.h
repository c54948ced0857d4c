// What the Qt window localizer reads and writes, apart from the localizing itself: texts between
// the suite's UTF-8 strings and QString (an ASCII fast path, Qt's converters for everything else,
// both giving what QString::fromUtf8 and toStdString give), list values as one comma text, and the
// lists Qt keeps outside properties (combo box and list widget items, tree and table headers, tab
// and tool box page texts).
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
