// The syntax of form files: the tree a form text describes, the parser that builds that tree from
// text, and the printer that turns a tree back into text.
//
//     object fmMain: TfmMain              a component: name (optional) and class
//       Caption = 'Line one'#13#10'Two'   quoted runs ('' inside stands for ') and #nn byte codes;
//                                          'a' + 'b' continues a string over lines
//       Left = -12                         integers with sign, decimal or $hex
//       Visible = False                    identifiers: enumerations, Booleans, references,
//       Source = fmMain.LangSource         method names, nil
//       Font.Style = [fsBold, fsItalic]    sets; dotted names reach sub-properties
//       Items.Strings = (                  lists of values, nested lists allowed
//         'String 1'
//         'String 2')
//       Panels = <                         collections of items
//         item
//           Width = 200
//         end>
//       Data = {0A1B}                      binary data, hexadecimal
//       object laTitle: TLabel             nested components
//       end
//     end
//
// Text is UTF-8 and passes through byte for byte: bytes 128-255 stand in quoted runs as they are;
// a #nn code is one byte (0-255). Keywords (object, end, item) ignore letter case. This layer knows
// nothing of classes or properties: it only checks the shape of the text.
#pragma once

#include "platform/SysUtils.h"

#include <cstdint>
#include <vector>

namespace xo {

// Bad content of a form file: the text names where it is (source name, line and column, both
// counted from 1, the column in characters). Message() is "<source>:<line>:<column>: <text>".
class EReadError : public EStreamError {
public:
    EReadError(String sourceName, int line, int column, String text);

    const String& SourceName() const { return FSourceName; }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }
    // The message without the position.
    const String& Text() const { return FText; }

private:
    String FSourceName;
    int FLine;
    int FColumn;
    String FText;
};

// A form text that is not well formed (an unterminated string, a missing end).
class EParserError : public EReadError {
public:
    using EReadError::EReadError;
};

enum class TValueKind : std::uint8_t { String, Integer, Ident, Set, List, Collection, Binary };

// "a string", "an integer", ...: the kind as an error message names it.
const char* ValueKindName(TValueKind kind);

struct TFormProperty;

// One collection item: `item ... end`.
struct TFormItem {
    std::vector<TFormProperty> Properties;
    int Line = 0;
    int Column = 0;
};

struct TFormValue {
    TValueKind Kind = TValueKind::String;
    String Text;                       // String: the bytes; Ident: the name; Binary: the bytes
    std::int64_t Integer = 0;          // Integer
    std::vector<TFormValue> Items;     // Set: identifiers; List: the elements
    std::vector<TFormItem> Collection; // Collection: the items
    int Line = 0;                      // where the value starts
    int Column = 0;

    static TFormValue OfString(String text);
    static TFormValue OfInteger(std::int64_t value);
    static TFormValue OfIdent(String name);
    static TFormValue OfList(std::vector<TFormValue> items);

    // Raises EReadError at this value's position (the reader adds the source name): for the read
    // procedures of custom properties that find a value they cannot take.
    [[noreturn]] void Fail(const String& text) const;
};

struct TFormProperty {
    String Name; // a dotted path: Font.Charset
    TFormValue Value;
    int Line = 0;
    int Column = 0;
};

struct TFormObject {
    String Name; // empty for an unnamed component
    String ClassName;
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;
    int Line = 0; // of the `object` keyword
    int Column = 0;
    int ClassLine = 0; // of the class name
    int ClassColumn = 0;
};

// Parses a form text holding exactly one root object. Raises EParserError naming sourceName on
// malformed text. Nesting deeper than MaxFormNesting (objects, lists and collections together)
// is an error too, so that no input exhausts the stack.
TFormObject ParseFormText(std::string_view text, std::string_view sourceName);

inline constexpr int MaxFormNesting = 200;

// The text of a tree, indented by two blanks per level, lines ending in CR LF. Parsing it gives
// the same tree (positions aside).
String PrintFormText(const TFormObject& root);

} // namespace xo
