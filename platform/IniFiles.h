// In-memory INI files.
//
// TMemIniFile keeps a whole INI file in memory: it reads the file once, answers every look-up from
// memory, and writes only when UpdateFile is called. The file is 8-bit text, read and written byte
// for byte, without any character-set conversion and without a byte-order mark.
//
// Reading (the constructor, SetText):
// - a UTF-8 byte-order mark at the very start is skipped (an editor may add one; read as text it
//   would hide the first section header, and the section would be lost at the next write);
// - a line ends at CR, LF or CR LF; a NUL byte ends the text, whatever follows it is ignored;
// - empty lines and lines whose first character is ";" are dropped;
// - a line that starts with "[" and ends with "]" starts a section named by the text between the
//   brackets, taken as it stands (no white space is removed); a name that repeats an earlier one
//   starts a second section of that name, which look-ups and EraseSection never find but which is
//   kept and written back;
// - every other line belongs to the current section verbatim, with or without "="; lines before
//   the first section header are dropped.
//
// Looking up: sections and entry names are matched ignoring letter case, non-ASCII letters too
// (AnsiSameText); the first match counts. The name of a line is its text before the first "=", its
// raw value the text after it; nothing is trimmed. A line without "=" is kept and written back but
// is never an entry.
//
// Writing (Text, UpdateFile): every section in the order it came into existence, as "[" name "]",
// its lines in order, then one empty line; every line ends with CR LF. No sections: zero bytes.
//
// Names that hold a line break, a section name ending in "]" or an entry name holding "=" cannot
// survive a write and a read: the written text reads back by the rules above.
//
// Cost: loading N lines costs about N (one case fold and one hash insert per line); each look-up
// and each write of an entry costs about the length of its names, whatever the size of the file.
#pragma once

#include "platform/Classes.h"
#include "platform/Strings.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xo {

class TMemIniFile : public TObject {
    XO_CLASS(TMemIniFile, TObject)

    // Loads the file when fileName names one (separators '\' and '/', relative to the current
    // directory). An empty name, or a name under which nothing exists, gives an empty file.
    // Something that exists but cannot be read (a directory, a file without read access) raises
    // EFOpenError "Cannot open file %s".
    explicit TMemIniFile(const String& fileName);
    ~TMemIniFile() override;

    const String& FileName() const { return FFileName; }

    // The raw value of the first entry `ident` of the first section `section`; defaultValue when
    // either is missing.
    virtual String ReadString(const String& section, const String& ident,
                              const String& defaultValue) const;
    // In memory only. Creates the section after the last one when missing; replaces the first
    // line named `ident` with ident=value (the name in the letter case of this call) in place, or
    // appends that line to the section.
    virtual void WriteString(const String& section, const String& ident, const String& value);
    // Clears `strings`, then adds the name of every line of the section in order (the empty name
    // for a line without "="); nothing when the section is missing. A null list is ignored.
    void ReadSection(const String& section, TStrings* strings) const;
    // Clears `strings`, then adds every line of the section verbatim, in order. A null list is
    // ignored.
    virtual void ReadSectionValues(const String& section, TStrings* strings) const;
    // Clears `strings`, then adds the name of every section in order, repeated names included.
    // A null list is ignored.
    void ReadSections(TStrings* strings) const;
    // In memory only: removes the first section named `section` with all its lines; a later
    // section of the same name, if any, is found from then on. Nothing happens when none exists.
    virtual void EraseSection(const String& section);
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    // Removes every section (in memory only).
    void Clear();

    // The bytes UpdateFile writes.
    String Text() const;
    // Replaces the whole content with what the given bytes read as.
    void SetText(std::string_view bytes);
    // Writes Text() to FileName, creating or replacing the file as one step. Raises EFCreateError
    // "Cannot create file %s" when that fails (the empty name included); the old file is then left
    // as it was, and the content in memory stays as it is.
    void UpdateFile();

private:
    struct TSection;

    TSection* FindSection(std::string_view section) const;
    TSection& AddSection(std::string_view name);

    String FFileName;
    // In order of creation; the index maps each folded name to the first section of that name.
    std::vector<std::unique_ptr<TSection>> FSections;
    std::unordered_map<String, TSection*> FSectionIndex;
};

} // namespace xo
