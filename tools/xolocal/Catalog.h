// The languages xolocal reads and writes: a catalog of strings, each named by its form section and
// its string name (a property path for a form's texts), and the file formats it travels in.
//
//   .lng .ini   language file: the INI file of the language-file source (TXoLanguageSource),
//               values in the encoded single-line form
//   .lst        list file: one "Section::Name=<encoded value>" line per string, CR LF line ends,
//               the store of the event-driven demonstration
//   .po .pot    GNU gettext PO file (through libgettextpo): msgctxt "Section::Name", msgid the
//               base text, msgstr the translation; a .pot file leaves every msgstr empty
//   .xlf .xliff XLIFF 1.2 or 2.0 (through pugixml): a group per section, a unit per string with
//               the base text as source and the translation as target
//   .db .sqlite the table of the dataset language source (TXoDBLanguageSource) in an SQLite
//               file: columns Section, Language, Name, Value, plain values, the table named as
//               the file without its extension; one language at a time, chosen by its key
//               (--language; by default the file's base name)
//
// Sections and names match ignoring letter case, as the sources look them up. Setting a string
// that exists replaces its value in place; a new string goes to the end of its section, a new
// section after the last one: the order in which a form localizer's Save writes a language file.
#pragma once

#include "platform/SysUtils.h"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace xo::xolocal {

// Bad input or output: the message names the file and, where known, the line
// ("german.lng:12: ..."). The commands report it and exit with code 2.
class EToolError : public Exception {
public:
    using Exception::Exception;
    static EToolError At(const String& file, int line, const String& text);
};

// One string of a language.
struct TEntry {
    String Section;
    String Name;
    // The translation: the text a program shows in this language.
    String Value;
    // The base text (PO msgid, XLIFF source), when the format or a base language gives one.
    std::optional<String> Source;
    // False for a string a translator has not translated yet (empty msgstr, no XLIFF target):
    // written to a language file it is left out, so the program keeps its original text.
    bool Translated = true;
    // Translated, but marked for review (PO fuzzy, XLIFF needs-review / initial).
    bool Fuzzy = false;
    // Present in the language, absent from the base (PO obsolete "#~").
    bool Obsolete = false;
    // Where the string was read: the line (0 when the format does not tell) and, where it differs
    // from the catalog's file, the file (a form or Designer file the string was extracted from).
    int Line = 0;
    String File;
    // What the developer tells translators about the string (a Designer file's comment and
    // extracomment, an XLIFF note); empty for none.
    String Note;
};

class TCatalog {
public:
    // Replaces the value of an existing string (keeping its place) or appends a new one.
    TEntry& Set(const String& section, const String& name, const String& value);
    // The same with every field of the entry.
    TEntry& Put(const TEntry& entry);
    const TEntry* Find(std::string_view section, std::string_view name) const;
    TEntry* Find(std::string_view section, std::string_view name);
    // Removes the first section of that name with all its strings; nothing when there is none.
    void EraseSection(std::string_view section);

    // Sections in order of creation.
    std::vector<String> Sections() const;
    // Every string, section by section, each section in order.
    std::vector<const TEntry*> Entries() const;
    std::vector<TEntry*> Entries();
    std::size_t Count() const;
    bool Empty() const { return Count() == 0; }

    // The language code of the translation as the file read tells it (PO Language, XLIFF
    // target-language or trgLang); empty when it does not.
    const String& Language() const { return FLanguage; }
    void SetLanguage(const String& language) { FLanguage = language; }
    // The files the strings come from (the forms extracted, the file converted), as an XLIFF file
    // names them in its `original`; empty when unknown.
    const String& Origin() const { return FOrigin; }
    void SetOrigin(const String& origin) { FOrigin = origin; }

private:
    struct TSection {
        String Name;
        std::vector<TEntry> Items;
        std::unordered_map<String, std::size_t> Index; // folded name -> position
    };
    TSection* FindSection(std::string_view section);
    const TSection* FindSection(std::string_view section) const;

    std::vector<TSection> FSections;
    std::unordered_map<String, std::size_t> FSectionIndex; // folded name -> position
    String FLanguage;
    String FOrigin;
};

// The reserved section of the language settings (BiDiMode, FontCharSet).
inline constexpr std::string_view kSettingsSection = "General Settings";
// What joins a section and a name into one key in list files, PO contexts and XLIFF ids.
inline constexpr std::string_view kKeySeparator = "::";

enum class TFormat { Lng, Lst, Po, Pot, Xliff12, Xliff20, Sqlite };

// The format a file name's extension selects; a non-empty name ("lng", "lst", "po", "pot",
// "xliff", "xliff12", "xliff2", "xliff20", "sqlite") overrides the extension. An XLIFF file that
// is read tells its own version. EToolError for anything else.
TFormat FormatOf(const String& fileName, const String& name = String());
// "language file", "PO file", ...
const char* FormatName(TFormat format);
// True for the formats that carry a base text beside the translation.
bool CarriesSource(TFormat format);

struct TWriteOptions {
    // Language codes for PO headers and XLIFF; empty: left out where the format allows it.
    String SourceLanguage = "en";
    String TargetLanguage;
    // Fuzzy translations written to a language file; left out by default, as msgfmt leaves them
    // out: they are a guess until a translator confirms them.
    bool KeepFuzzy = false;
    // The language key of the rows written to an SQLite table; empty: the file's base name.
    String LanguageKey = String();
};

// Reads a whole catalog. EToolError naming the file (and line, where the format tells) for what
// cannot be read. `language` is the key of the rows read from an SQLite table (empty: the file's
// base name); the other formats hold one language and ignore it. The catalog's origin is what the
// file names as its own (an XLIFF original), else the file's name.
TCatalog ReadCatalog(const String& fileName, TFormat format, const String& language = String());
// Every format is written in one step: a temporary file takes the file's place when all of it is
// written, and on failure the old file stays as it was (EToolError then says why). A language or
// list file refuses a section or name holding a line break or NUL, and a name holding "=".
//
// Writes the whole catalog, replacing the file. EToolError when it cannot be written, or when a
// string cannot be represented in the format (a section holding "::" in a list or PO file).
// Without options.TargetLanguage the catalog's own language is written.
void WriteCatalog(const TCatalog& catalog, const String& fileName, TFormat format,
                  const TWriteOptions& options = {});

// Whether the SQLite table of the file holds rows of the language (key as for ReadCatalog). A
// missing file or table holds none.
bool SqliteHoldsLanguage(const String& fileName, const String& language);

// Gives every string of `language` its base text from `base`, marks strings absent from the base
// as obsolete, and adds the strings of the base that the language lacks as untranslated. The
// strings come in the order of the base, those absent from it after them. A string with an empty
// value stays what it was: a language file's empty value is a translation as empty. The reserved
// settings section is never obsolete.
void AttachBase(TCatalog& language, const TCatalog& base);

// The text of the language-file and list-file writers, for the tests and for writing: the bytes
// the suite's language-file source writes for the same strings.
String LanguageFileText(const TCatalog& catalog, const TWriteOptions& options = {});
String ListFileText(const TCatalog& catalog, const TWriteOptions& options = {});

// Whether an entry's translation is written to a language or list file (or an SQLite table): a
// translated string that is not obsolete, and not fuzzy unless options.KeepFuzzy.
bool WrittenAsTranslation(const TEntry& entry, const TWriteOptions& options);

// The length of the UTF-8 character that starts at `at` (1 to 4 bytes), 0 when the bytes there
// are no well-formed UTF-8 (a stray byte of an 8-bit code page, an overlong or cut sequence).
std::size_t Utf8CharLength(std::string_view text, std::size_t at);

// Whether a path names a list value, the comma text of its items (.Items, .Lines, .Columns,
// .Strings).
bool LooksLikeList(std::string_view name);

} // namespace xo::xolocal
