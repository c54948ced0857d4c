// The suite's exception class, value encoding, and component naming and list helpers.
#pragma once

#include "platform/Classes.h"
#include "platform/Strings.h"
#include "platform/SysUtils.h"

namespace xo {

class TTreeNodes;
class TListColumns;
class TDBGridColumns;

// The one exception class of the suite: a message text, built from a text or from a format and
// its arguments (the texts are in XoLocalRConsts).
XO_DECLARE_EXCEPTION(EXoLocalError, Exception);

// --- Value encoding -------------------------------------------------------------------------------
//
// Line-oriented stores (language files, a localizer's buffer of original texts) keep every value on
// one line. The encoded form of a value is a sequence of runs: quoted runs (QuoteChar, the
// characters with every QuoteChar doubled, QuoteChar) and escape runs (EscapeChar and the decimal
// code, once per character, e.g. #13#10). Codes 0 to 31 are escaped; every other byte, 127 to 255
// included, stays literal, so UTF-8 text passes through byte for byte. The encoded text always
// begins and ends with a quoted run, possibly empty, and never holds a control character:
//     Say "hi"        ->  "Say ""hi"""
//     Line1 CR LF     ->  "Line1"#13#10""
//
// The system always passes '"' and '#'. Any other pair works too, as long as the two differ, the
// quote character is printable (code 32 or above) and neither is a decimal digit (digits spell the
// codes); for such a pair GetDecodedString(GetEncodedString(v, q, e), q, e) == v for every value v.
//
// None of the three routines raises, whatever the input, and all run in time linear in the length
// of their text. A decoded value is never longer than its text.

// The encoded form of value.
String GetEncodedString(std::string_view value, char quoteChar, char escapeChar);
// Appends GetEncodedString(value, quoteChar, escapeChar) to `result`.
void AppendEncodedString(String& result, std::string_view value, char quoteChar, char escapeChar);

// The value an encoded text stands for. A text of fewer than two characters, or one that does not
// begin with quoteChar, is returned unchanged (a translator may write a plain value). Otherwise the
// runs are read from left to right:
// - a quoted run's characters are taken, doubled quotes reduced to one; a run without a closing
//   quote takes the rest of the text;
// - after a quoted run an escape run may follow; any other character ends decoding and the rest of
//   the text is ignored ("Hello" world gives Hello);
// - an escape run reaches to the next quoteChar or the end of the text and is split at every
//   escapeChar into codes; each decimal code (sign allowed, 32-bit range) gives the character of
//   its low eight bits (#321 gives A), any other code (empty, letters, blanks) gives nothing.
String GetDecodedString(std::string_view value, char quoteChar, char escapeChar);
// Appends GetDecodedString(value, quoteChar, escapeChar) to `result`.
void AppendDecodedString(String& result, std::string_view value, char quoteChar, char escapeChar);

// The text of the quoted run at the start of value: the characters up to the first quoteChar not
// doubled, doubled quotes reduced to one, whatever follows the closing quote ignored; a run without
// a closing quote takes the rest. A text of fewer than two characters, or one not beginning with
// quoteChar, is returned unchanged.
String ExtractQuotedString(std::string_view value, char quoteChar);

// --- Component naming -----------------------------------------------------------------------------
//
// Saved values are named relative to a form (the root): the names of a component's owners below the
// root, outermost first, then its own name, joined by "." (HeaderFrame.Button1 for a button of a
// frame on the form). These names are resolved back to objects when a language is applied, so a
// component that could not be found again from the form gets the empty text, which callers take as "cannot
// be addressed" and skip.

// The full name of instance relative to root:
// - null instance: empty;
// - an object that is not a component (a collection item, a font): root's name (empty without
//   root);
// - root itself: root's name;
// - a component without a name, or with an unnamed owner between it and root: empty;
// - a component whose owner chain ends without meeting a non-null root (one that lives outside the
//   form): empty, as it cannot be reached from the form;
// - with a null root, the whole owner chain names the component.
String GetFullName(const TPersistent* instance, const TComponent* root);

// The full name of one property: for root itself the property name alone (Caption), otherwise the
// full name, ".", and the property name (Button1.Caption). Empty when the property name is blank
// (codes 0 to 32 only), when instance is null, or when instance has no full name. The property
// name is used as given, blanks included.
String GetFullPropName(const TPersistent* instance, const TComponent* root,
                       std::string_view propName);

// --- List values ----------------------------------------------------------------------------------
//
// A string list, a tree's nodes, a list view's columns and a data grid's column titles travel as
// one value: the comma text of their lines or captions, in index order (TStrings::CommaText).
//
// The writers change their target inside one BeginUpdate/EndUpdate bracket, so that a control
// redraws once per value; the bracket is closed also when an error of the platform interrupts,
// and that error passes through. A null target is left alone.

// Makes the lines of strings equal to the items of the comma text value. Lines are rewritten in
// place, never cleared wholesale, so what a list keeps with a line besides its text (its object, a
// list box's selection) stays with the line: surplus lines at the end are deleted, then line i
// takes item i, and the items beyond the old end are appended. A sorted list raises the
// platform's EListError when a line is rewritten.
void SetStrings(TStrings* strings, std::string_view value);

// The comma text of all node texts of a tree, in absolute order (every node before its children,
// siblings in order); empty for null.
String GetTreeNodesCaptions(const TTreeNodes* nodes);
// The comma text of the column captions of a list view; empty for null.
String GetListColumnsCaptions(const TListColumns* columns);
// The comma text of the column title captions of a data grid, as the grid shows them (a title
// without a caption of its own shows its default, taken from its field); empty for null.
String GetDBGridColumnsCaptions(const TDBGridColumns* columns);

// These give the first nodes or columns the items of the comma text value, item i to node or
// column i (nodes in absolute order). Nothing is added or removed: surplus items are ignored and
// the nodes or columns beyond the last item keep their captions.
void SetTreeNodesCaptions(TTreeNodes* nodes, std::string_view value);
void SetListColumnsCaptions(TListColumns* columns, std::string_view value);
// Writing a title caption gives the title a caption of its own, even where it equals the default.
void SetDBGridColumnsCaptions(TDBGridColumns* columns, std::string_view value);

} // namespace xo
