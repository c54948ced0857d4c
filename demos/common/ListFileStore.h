// The list-file store of XoLocalUserDemo: one text file per language, one record line per string,
//
//     fmMain::laSampleCombo.Caption="Beispiel-Kombinationsfeld"
//     Additional Strings::sAppTitle="Vardel Xomira Vorführung"
//
// Section "::" Name "=" Value, the value in the encoded form of GetEncodedString (quote '"',
// escape '#'; a value that does not begin with '"' is taken as it stands). Lines of another form
// stay in the list and in the file but are never returned.
#pragma once

#include "platform/Strings.h"

namespace xo {

// The lines of one list file, kept sorted ignoring letter case (a line equal to one already held,
// ignoring case, is dropped). A look-up starts at the first line that does not compare less than
// its key (CompareText) and goes on through the lines that begin with the key ignoring case, but
// matches only those that begin with it as it is spelled: a section or a name held under another
// letter case is not found, and does not hide the lines spelled as asked that sort after it.
class TListFileStore : public TStringList {
    XO_CLASS(TListFileStore, TStringList)

    TListFileStore();

    // Loads the file's lines; a missing file leaves the store empty. A file that exists but cannot
    // be read raises the platform's EFOpenError.
    void LoadFile(const String& fileName);

    // A section that is empty after trimming finds nothing and changes nothing.

    // The decoded value of Section::StringName, written to Value; Value is left as it came when
    // there is no such line.
    void LoadString(const String& Section, const String& StringName, String& Value) const;
    // Replaces Strings' lines with the section's Name=Value pairs, written by name (an empty
    // value adds no line, a repeated name keeps its last value); lines without "=" after the
    // section prefix add nothing.
    void LoadStrings(const String& Section, TStrings* Strings) const;
    // Removes the section's record lines (those that begin with Section "::") and rewrites the
    // file. Writes nothing when no line sorts at or after the section.
    void Clear(const String& Section, const String& fileName);
    // Empties the store and writes it, leaving an empty file.
    void ClearAll(const String& fileName);

private:
    // The first line that does not compare less than key, or Count().
    int Seek(const String& key) const;
    using TStringList::Clear;
};

} // namespace xo
