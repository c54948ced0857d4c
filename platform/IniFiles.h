// In-memory INI files.
//
// TMemIniFile keeps a whole INI file in memory: it reads the file once, answers every look-up from
// memory, and writes only when UpdateFile is called. The file is 8-bit text, read and written byte
// for byte, without any character-set conversion and without a byte-order mark.
//
// Reading (the constructor, SetText, Reload):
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
// Cost: the file stays in memory as its bytes, in one buffer; a flat table of line positions and
// one flat hash table of (section, case-folded name) index it, so loading N lines costs one pass
// over the bytes, with no allocation per line. The entries of a section join the hash table at
// the first look-up in that section, in a stretch of the table of their own (ASCII names are
// folded on the fly; others through ICU): opening a large file to read a few sections costs about
// its bytes. Each look-up and each write of an entry then costs about the length of its names,
// whatever the size of the file: a look-up fetches the section's stretch while it hashes the
// name, and goes from the slot straight to the line's bytes. Edited lines go beside the buffer;
// releasing a file frees a handful of blocks. Because a look-up may index a section, even the
// const members must not be called from two threads at once.
#pragma once

#include "platform/Classes.h"
#include "platform/FoldedIndex.h"
#include "platform/Strings.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace xo {

class TIniSectionReader;

class TMemIniFile : public TObject {
    XO_CLASS(TMemIniFile, TObject)

    // Loads the file when fileName names one (separators '\' and '/', relative to the current
    // directory). An empty name, or a name under which nothing exists, gives an empty file.
    // Something that exists but cannot be read (a directory, a file without read access) raises
    // EFOpenError "Cannot open file %s"; a file of more than 2 GiB raises EFOpenError "Cannot read
    // file %s: larger than 2147483632 bytes" at once, before a byte of it is read (Reload too).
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
    // Reads the file again, as the constructor does. When it holds the bytes the content was read
    // from and nothing changed the content since, the content stays as it is, indexes and all: a
    // language opened again costs its reading and one comparison. Otherwise the content is
    // replaced by what the bytes read as. Raises as the constructor does, the content unchanged.
    void Reload();
    // Writes Text() to FileName, creating or replacing the file as one step. Raises EFCreateError
    // "Cannot create file %s" when that fails (the empty name included); the old file is then left
    // as it was, and the content in memory stays as it is.
    void UpdateFile();

protected:
    // The raw value of the first entry `ident` of the first section `section`, viewed where it is
    // kept (valid until the next change); false when either is missing.
    bool FindValue(std::string_view section, std::string_view ident,
                   std::string_view& value) const;
    // Calls visit(line, nameLength, first) for every line of the first section `section`, in
    // order: nameLength is the length of the line's name (npos for a line without "="), first
    // tells whether no earlier line of the section has that name. Nothing when the section is
    // missing.
    template <class Visit>
    void ForEachLine(std::string_view section, Visit visit) const {
        const std::uint32_t s = FindIndexedSection(section);
        if (s == kNone) {
            return;
        }
        ForEachLineOf(FSections[s], [&](std::uint32_t i) {
            const TLine& line = FLines[i];
            visit(TextOf(line.Text),
                  line.NameLength == kNoName ? std::string_view::npos
                                             : size_t{line.NameLength & ~kRepeat},
                  (line.NameLength & kRepeat) == 0);
        });
    }

private:
    friend class TIniSectionReader;

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoName = 0x7FFFFFFFu;
    static constexpr std::uint32_t kRepeat = 0x80000000u;
    static constexpr std::uint32_t kInEdits = 0x80000000u;

    // Where a text lives: bit 31 of Offset set means in FEdits, else in FBuffer.
    struct TSpan {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    struct TLine {
        TSpan Text;
        std::uint32_t NameLength; // kNoName without "="; kRepeat set when not first of its name
        // An appended line: the next appended line of its section, or kNone. A line as read:
        // its place in FBuffer (where its text began, kept when the text is replaced; after
        // compacting, a text that holds a line break lies beside the buffer and this is the
        // line break in its place). These rise with the line's number: a line is found by it.
        std::uint32_t Next;
    };
    struct TSection {
        TSpan Name;
        std::uint32_t First = 0; // lines First .. First + Count - 1 as read,
        std::uint32_t Count = 0;
        std::uint32_t Head;      // then the appended ones, a chain through TLine::Next
        std::uint32_t Tail;
        bool Erased = false;
        std::uint32_t Key = 0;   // where FSectionNames holds a copy of the name
        std::uint64_t Hash = 0;  // FoldedHash of the name
        // Once its entries are indexed (and its repeats marked), the slots Base .. Base +
        // Capacity - 1 of FEntries hold its Used names; Capacity is 0 before.
        std::uint32_t Base = 0;
        std::uint32_t Capacity = 0;
        std::uint32_t Used = 0;
    };
    // An entry of the table. Ref tells where its line is: kNone for an empty slot; kInEdits | line
    // index for a line whose text is in FEdits; otherwise the offset in FBuffer of the line's
    // text, so that a look-up goes from the slot straight to the bytes.
    struct TSlot {
        std::uint32_t Tag;
        std::uint32_t Ref;
    };

    std::string_view TextOf(TSpan span) const {
        if ((span.Offset & kInEdits) != 0) {
            return std::string_view(FEdits).substr(span.Offset & ~kInEdits, span.Length);
        }
        return std::string_view(FBuffer).substr(span.Offset, span.Length);
    }
    TSpan Store(std::string_view a, std::string_view b = {}, std::string_view c = {});
    std::string_view NameOf(const TLine& line) const;
    // Calls visit(line number) for every line of the section, in order.
    template <class Visit>
    void ForEachLineOf(const TSection& section, Visit visit) const {
        for (std::uint32_t i = section.First; i < section.First + section.Count; ++i) {
            visit(i);
        }
        for (std::uint32_t i = section.Head; i != kNone; i = FLines[i].Next) {
            visit(i);
        }
    }

    void Load(String bytes);
    std::uint32_t AddSection(TSpan name);
    // Copies the name of section s into FSectionNames and indexes it.
    void IndexSection(std::uint32_t s);
    auto SectionNames() const {
        return [this](std::uint32_t s) {
            return std::string_view(FSectionNames)
                .substr(FSections[s].Key, FSections[s].Name.Length);
        };
    }
    std::uint32_t FindSection(std::string_view section) const;
    // FindSection, with the section's entries indexed.
    std::uint32_t FindIndexedSection(std::string_view section) const;
    // Indexes the entries of section s unless they are.
    void EnsureIndexed(std::uint32_t s) const {
        if (FSections[s].Capacity == 0) {
            PlaceSection(s, FSections[s].Count); // only indexed sections get lines appended
        }
    }
    // Gives section s a new stretch of the table with room for `count` names (its old one, if
    // any, is abandoned), and indexes its named lines there in order, marking the repeats.
    void PlaceSection(std::uint32_t s, size_t count) const;
    // The slot of the first entry `ident` of section s (indexed), whose FoldedHash is hash; kNone
    // when there is none.
    std::uint32_t FindEntry(std::uint32_t section, std::string_view ident,
                            std::uint64_t hash) const;
    // The same by the section's name.
    std::uint32_t FindEntry(std::string_view section, std::string_view ident) const;
    std::uint32_t RefOf(std::uint32_t line) const;
    // The line of a slot of section s.
    std::uint32_t LineOf(std::uint32_t section, std::uint32_t ref) const;
    std::string_view NameAt(std::uint32_t ref) const;
    std::string_view ValueAt(std::uint32_t ref) const;
    bool IsNamed(std::uint32_t ref, std::string_view ident) const;
    // Indexes line under its name (whose FoldedHash is hash) unless section s has that name
    // already; false then. The section's stretch must have room.
    bool IndexEntry(std::uint32_t s, std::uint32_t line, std::uint64_t hash) const;
    // Places every live indexed section again, in a table without abandoned stretches.
    void RebuildEntries() const;
    void Compact();
    // Called before the lines change: the content no longer stands for the bytes it was read from,
    // and every open reader takes what it has still to give (a copy that cannot be made raises,
    // the file unchanged).
    void BeforeChange();

    String FFileName;
    String FBuffer; // the bytes as read
    String FEdits;  // texts written since
    size_t FDeadBytes = 0; // of FEdits, no longer referred to
    size_t FDeadLines = 0; // of FLines, in erased sections
    // Some change since the content was read (Reload then reads the file anew whatever it holds).
    bool FChangedSinceRead = false;
    // A section is indexed at its first look-up, by const members too: the repeat marks of its
    // lines, its place in the table and the table change then.
    mutable std::vector<TLine> FLines;
    mutable std::vector<TSection> FSections; // in order of creation
    // The first section of each folded name that is not erased, and the names it compares: a
    // copy of them side by side, which stays in the cache where the lines would not.
    TFoldedIndex<std::uint32_t> FSectionIndex;
    String FSectionNames;
    // Folded name -> the first line of that name, one stretch per indexed section; open
    // addressing, linear probing within the stretch.
    mutable std::vector<TSlot> FEntries;
    mutable size_t FAbandoned = 0; // slots in stretches no section uses any more
    // The readers open on this file (a reader may be opened on a const file).
    mutable std::vector<TIniSectionReader*> FReaders;
};

// Reads the lines of one section of a TMemIniFile in order, one at a time, for a caller that does
// other work between two lines: work that may change the file, or destroy it. The reader gives
// the lines the section held when it was opened whatever happens meanwhile: before the file
// changes or goes, it hands each open reader a copy of the lines that reader has still to give.
//
// Cost: opening indexes the section, as a look-up in it would; each line is then read where the
// file keeps it. Only a change of the file while a reader is open copies lines.
class TIniSectionReader {
public:
    // Opens the first section named `section`; a missing one has no lines.
    TIniSectionReader(const TMemIniFile& file, std::string_view section);
    ~TIniSectionReader();
    TIniSectionReader(const TIniSectionReader&) = delete;
    TIniSectionReader& operator=(const TIniSectionReader&) = delete;

    // Whether every line of the section, when it was opened, had a name and none of the names
    // repeated an earlier one (letter case ignored): each line is then an entry of its own.
    bool Distinct() const { return FDistinct; }
    // The lines not given yet.
    size_t Remaining() const { return FRemaining; }
    // The next line: its text and the length of its name (npos for a line without "="); false
    // after the last one. Text is valid until the next call or the next change of the file.
    // Raises std::bad_alloc when the file was destroyed while memory for the copy ran out: the
    // lines the reader had still to give went with the file.
    bool Next(std::string_view& text, size_t& nameLength);

private:
    friend class TMemIniFile;
    // The next line as the file holds it.
    void NextInFile(std::string_view& text, size_t& nameLength);
    // Copies the lines still to come and lets go of the file.
    void Detach();
    // Lets go of a file that is going away without its lines (see Next).
    void Abandon() noexcept;
    // Leaves the file's list of open readers.
    void LetGo() noexcept;

    const TMemIniFile* FFile; // null once detached
    std::uint32_t FLine = 0;  // the next line of the file
    std::uint32_t FReadEnd = 0; // past the section's lines as read; the appended ones follow
    std::uint32_t FHead = 0;    // the first appended line
    bool FInAppended = false;
    bool FDistinct = true; // so for a missing section, which has no lines
    bool FLost = false;     // abandoned with lines still to give
    size_t FRemaining = 0;
    // Once detached: the lines still to come, with the lengths of their names.
    std::vector<std::pair<String, size_t>> FCopies;
    size_t FCopied = 0;
};

} // namespace xo
