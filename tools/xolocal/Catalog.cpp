/*
 * Keeps translation strings in a catalog of sections, each a vector of entries in insertion order
 * with a case-folded index from name to position, and moves catalogs between file formats.
 * FormatOf picks a format from a --format name or from the file's extension, and ReadCatalog and
 * WriteCatalog dispatch on it. Language and list files are handled here, while PO, XLIFF and
 * SQLite go to their own readers and writers. Reading fills the catalog's origin from the file
 * name when the reader set none, and writing takes the catalog's language when the options name
 * none. AttachBase lines up a language catalog with a base catalog, giving each entry its source
 * text and marking what the base no longer has as obsolete.
 */
#include "tools/xolocal/Catalog.h"

#include "platform/IniFiles.h"
#include "platform/Strings.h"
#include "suite/XoLocalUtils.h"
#include "tools/xolocal/Formats.h"
#include "tools/xolocal/OutputFile.h"

#include <filesystem>

namespace xo::xolocal {

// A positive line gives "file:line: text", the form the tests match with "cat.xlf:4: ". Zero or a
// negative line drops the number, giving "file: text".
EToolError EToolError::At(const String& file, int line, const String& text) {
    if (line > 0) {
        return EToolError(Format("%s:%d: %s", file, line, text));
    }
    return EToolError(Format("%s: %s", file, text));
}

// --- TCatalog --------------------------------------------------------------------------------

TCatalog::TSection* TCatalog::FindSection(std::string_view section) {
    // Sections are looked up by their AnsiFoldCase form, so "FMMAIN" and "fmMain" name one
    // section. The index holds positions in FSections, not pointers.
    auto it = FSectionIndex.find(AnsiFoldCase(section));
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

const TCatalog::TSection* TCatalog::FindSection(std::string_view section) const {
    auto it = FSectionIndex.find(AnsiFoldCase(section));
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

// Adds the entry, or overwrites the one already stored under the same folded section and name. A
// new section goes to the end, which keeps the order of first appearance that Sections and Entries
// report.
TEntry& TCatalog::Put(const TEntry& entry) {
    TSection* section = FindSection(entry.Section);
    if (section == nullptr) {
        FSectionIndex.emplace(AnsiFoldCase(entry.Section), FSections.size());
        FSections.push_back(TSection{entry.Section, {}, {}});
        section = &FSections.back();
    }
    String key = AnsiFoldCase(entry.Name);
    if (auto it = section->Index.find(key); it != section->Index.end()) {
        TEntry& existing = section->Items[it->second];
        // The place and the section's spelling stay; the name takes the spelling of this write,
        // as a language file's WriteString does.
        String sectionName = existing.Section;
        // Every field, source and flags included, comes from the new entry and only the section
        // spelling is put back. Set("FMMAIN", "A", ...) over fmMain/a therefore keeps "fmMain" but
        // renames the entry "A".
        existing = entry;
        existing.Section = sectionName;
        return existing;
    }
    // The index stores the position the entry is about to take, which is the item count before
    // push_back.
    section->Index.emplace(std::move(key), section->Items.size());
    section->Items.push_back(entry);
    // A new entry takes the section's stored spelling, not the one it was given.
    section->Items.back().Section = section->Name;
    return section->Items.back();
}

TEntry& TCatalog::Set(const String& section, const String& name, const String& value) {
    TEntry entry;
    entry.Section = section;
    entry.Name = name;
    entry.Value = value;
    return Put(entry);
}

const TEntry* TCatalog::Find(std::string_view section, std::string_view name) const {
    const TSection* s = FindSection(section);
    if (s == nullptr) {
        return nullptr;
    }
    auto it = s->Index.find(AnsiFoldCase(name));
    return it == s->Index.end() ? nullptr : &s->Items[it->second];
}

TEntry* TCatalog::Find(std::string_view section, std::string_view name) {
    // Reuses the const lookup; in this overload the object is not const, so the cast only removes
    // what as_const added.
    return const_cast<TEntry*>(std::as_const(*this).Find(section, name));
}

void TCatalog::EraseSection(std::string_view section) {
    auto it = FSectionIndex.find(AnsiFoldCase(section));
    if (it == FSectionIndex.end()) {
        return;
    }
    // Erasing shifts the position of every later section, so the whole index is rebuilt from the
    // remaining names instead of being patched.
    FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(it->second));
    FSectionIndex.clear();
    for (std::size_t i = 0; i < FSections.size(); ++i) {
        FSectionIndex.emplace(AnsiFoldCase(FSections[i].Name), i);
    }
}

std::vector<String> TCatalog::Sections() const {
    std::vector<String> names;
    for (const TSection& s : FSections) {
        names.push_back(s.Name);
    }
    return names;
}

// Section order, then entry order within each section. The pointers point into the catalog's
// vectors, so a later Put or EraseSection may move what they point to.
std::vector<const TEntry*> TCatalog::Entries() const {
    std::vector<const TEntry*> all;
    for (const TSection& s : FSections) {
        for (const TEntry& e : s.Items) {
            all.push_back(&e);
        }
    }
    return all;
}

std::vector<TEntry*> TCatalog::Entries() {
    std::vector<TEntry*> all;
    for (TSection& s : FSections) {
        for (TEntry& e : s.Items) {
            all.push_back(&e);
        }
    }
    return all;
}

std::size_t TCatalog::Count() const {
    std::size_t n = 0;
    for (const TSection& s : FSections) {
        n += s.Items.size();
    }
    return n;
}

// --- Formats ---------------------------------------------------------------------------------

TFormat FormatOf(const String& fileName, const String& name) {
    // An explicit name wins. Otherwise the extension of the normalized path is used without its
    // dot: "de.XLF" gives ".XLF", then "xlf", and so Xliff12.
    String key = LowerCase(name);
    if (key.empty()) {
        key = LowerCase(std::filesystem::path(NormalizePath(fileName)).extension().string());
        if (!key.empty()) {
            key.erase(0, 1);
        }
    }
    if (key == "lng" || key == "ini") {
        return TFormat::Lng;
    }
    if (key == "lst") {
        return TFormat::Lst;
    }
    if (key == "po") {
        return TFormat::Po;
    }
    if (key == "pot") {
        return TFormat::Pot;
    }
    if (key == "xlf" || key == "xliff" || key == "xliff12") {
        return TFormat::Xliff12;
    }
    if (key == "xliff2" || key == "xliff20") {
        return TFormat::Xliff20;
    }
    if (key == "db" || key == "sqlite" || key == "sqlite3") {
        return TFormat::Sqlite;
    }
    // A --format name that matches nothing is reported as unknown. A file name whose extension is
    // missing or unknown gets the hint to name the format instead.
    if (!name.empty()) {
        throw EToolError(Format("Unknown format '%s' (lng, lst, po, pot, xliff, xliff2, sqlite)",
                                name));
    }
    throw EToolError(Format("%s: cannot tell the format from the file name; name it with "
                            "--format (lng, lst, po, pot, xliff, xliff2, sqlite)",
                            fileName));
}

const char* FormatName(TFormat format) {
    switch (format) {
    case TFormat::Lng:
        return "language file";
    case TFormat::Lst:
        return "list file";
    case TFormat::Po:
        return "PO file";
    case TFormat::Pot:
        return "PO template";
    case TFormat::Xliff12:
        return "XLIFF 1.2 file";
    case TFormat::Xliff20:
        return "XLIFF 2.0 file";
    case TFormat::Sqlite:
        return "SQLite table";
    }
    // Reached only for a value outside the listed enumerators.
    return "file";
}

bool CarriesSource(TFormat format) {
    return format == TFormat::Po || format == TFormat::Pot || format == TFormat::Xliff12 ||
           format == TFormat::Xliff20;
}

// A string goes out as a translation only if it is translated and not obsolete, and it is either
// not fuzzy or KeepFuzzy asks for fuzzy ones. The language and list writers skip the rest.
bool WrittenAsTranslation(const TEntry& entry, const TWriteOptions& options) {
    return entry.Translated && !entry.Obsolete && (options.KeepFuzzy || !entry.Fuzzy);
}

// Returns the byte length of the well-formed UTF-8 character starting at 'at', or 0 if none starts
// there. The caller must keep 'at' below text.size().
std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    // Continuation bytes 0x80 to 0xBF, the lead bytes 0xC0 and 0xC1 and all bytes from 0xF5 up
    // give 0, because they cannot start a valid character.
    const std::size_t length = c < 0x80                 ? 1
                               : c >= 0xC2 && c <= 0xDF ? 2
                               : (c & 0xF0) == 0xE0     ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
    // A sequence cut off by the end of the text is invalid, for example a lead byte 0xE2 as the
    // last byte.
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    // Each following byte must have the form 10xxxxxx.
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Neither overlong three- and four-byte forms, nor surrogates, nor beyond U+10FFFF.
    const auto second = static_cast<unsigned char>(text[at + 1 < text.size() ? at + 1 : at]);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

bool LooksLikeList(std::string_view name) {
    for (std::string_view suffix : {".Items", ".Lines", ".Columns", ".Strings"}) {
        // The name must be longer than the suffix, so "lb_List.Items" matches and ".Items" alone
        // does not.
        if (name.size() > suffix.size() &&
            SameText(name.substr(name.size() - suffix.size()), suffix)) {
            return true;
        }
    }
    return false;
}

namespace {

void Store(const String& fileName, std::string_view bytes) {
    WriteOutputFile(fileName, bytes);
}

// A section or name that a language or list file cannot hold as it is: a line break would start a
// new line (or section) of the reader's, a NUL byte ends the text, a "=" in a name moves the
// split between name and value, a ";" in front of a name makes a comment of the line.
void CheckLineName(const TEntry& e, const char* what) {
    // The message names the string as section, separator and name, and the target file kind.
    auto refuse = [&](const char* why) {
        throw EToolError(Format("The string %s%s%s cannot be written to a %s: %s", e.Section,
                                kKeySeparator, e.Name, what, why));
    };
    for (const String* text : {&e.Section, &e.Name}) {
        // The length 3 keeps the NUL in the search set; a plain literal would end before it.
        if (text->find_first_of(String("\r\n\0", 3)) != String::npos) {
            refuse(text == &e.Section ? "its section holds a line break or a NUL character"
                                      : "its name holds a line break or a NUL character");
        }
    }
    if (e.Name.find('=') != String::npos) {
        refuse("its name holds \"=\"");
    }
    if (e.Name.starts_with(';')) {
        refuse("its name starts with \";\", which makes a comment of the line");
    }
}

// Language file: the suite's in-memory INI file, values decoded on the way out.
TCatalog ReadLanguageFile(const String& fileName) {
    // Checked first so that a missing file is reported with its own name.
    if (!FileExists(fileName)) {
        throw EToolError(Format("Cannot open file %s", fileName));
    }
    // The optional lets the constructor's exception be turned into an EToolError while the file
    // object is still used after the try block.
    std::optional<TMemIniFile> file;
    try {
        file.emplace(fileName);
    } catch (const Exception& e) {
        throw EToolError(e.Message());
    }
    TCatalog catalog;
    TStringList sections;
    TStringList names;
    file->ReadSections(&sections);
    for (int s = 0; s < sections.Count(); ++s) {
        const String& section = sections.Strings(s);
        file->ReadSection(section, &names);
        for (int n = 0; n < names.Count(); ++n) {
            const String& name = names.Strings(n);
            // Lines without "=" and repeated names or sections are no strings of their own: the
            // source reads the first one only (check reports them).
            if (catalog.Find(section, name) != nullptr ||
                !file->ValueExists(section, name)) {
                continue;
            }
            // Decoded with the same quote and escape characters that LanguageFileText encodes
            // with.
            catalog.Set(section, name,
                        GetDecodedString(file->ReadString(section, name, ""), '"', '#'));
        }
    }
    return catalog;
}

// List file: "Section::Name=<encoded value>" lines.
TCatalog ReadListFile(const String& fileName) {
    std::optional<TStringList> lines(std::in_place);
    try {
        lines->LoadFromFile(fileName);
    } catch (const Exception& e) {
        throw EToolError(e.Message());
    }
    TCatalog catalog;
    for (int i = 0; i < lines->Count(); ++i) {
        const String& line = lines->Strings(i);
        const size_t sep = line.find(kKeySeparator);
        // The search for "=" starts past the two-character separator. "fmMain::a=b" gives section
        // "fmMain", name "a" and encoded value "b", and the section ends at the first separator.
        const size_t eq = sep == String::npos ? String::npos : line.find('=', sep + 2);
        if (eq == String::npos) {
            continue; // the program never returns such a line
        }
        String section = line.substr(0, sep);
        String name = line.substr(sep + 2, eq - sep - 2);
        // The first line for a string wins, and later duplicates are skipped.
        if (catalog.Find(section, name) != nullptr) {
            continue;
        }
        TEntry& entry =
            catalog.Set(section, name, GetDecodedString(line.substr(eq + 1), '"', '#'));
        // Line numbers start at 1.
        entry.Line = i + 1;
    }
    return catalog;
}

} // namespace

String LanguageFileText(const TCatalog& catalog, const TWriteOptions& options) {
    // The same in-memory file and the same calls as the language-file source's WriteString.
    TMemIniFile file("");
    // Entries are visited in catalog order, so sections and lines come out in that order. The name
    // check runs only for strings that are actually written.
    for (const TEntry* e : catalog.Entries()) {
        if (WrittenAsTranslation(*e, options)) {
            CheckLineName(*e, "language file");
            file.WriteString(e->Section, e->Name, GetEncodedString(e->Value, '"', '#'));
        }
    }
    return file.Text();
}

String ListFileText(const TCatalog& catalog, const TWriteOptions& options) {
    TStringList lines;
    for (const TEntry* e : catalog.Entries()) {
        if (!WrittenAsTranslation(*e, options)) {
            continue;
        }
        // A separator in the section would move the split when the file is read: section "a::b"
        // with name "c" gives "a::b::c=...", which reads back as section "a" and name "b::c".
        if (e->Section.find(kKeySeparator) != String::npos) {
            throw EToolError(Format("Section '%s' holds \"::\" and cannot be named in a list file",
                                    e->Section));
        }
        CheckLineName(*e, "list file");
        lines.Add(e->Section + String(kKeySeparator) + e->Name + "=" +
                  GetEncodedString(e->Value, '"', '#'));
    }
    return lines.Text();
}

namespace {

TCatalog ReadFormat(const String& fileName, TFormat format, const String& language) {
    switch (format) {
    case TFormat::Lng:
        return ReadLanguageFile(fileName);
    case TFormat::Lst:
        return ReadListFile(fileName);
    case TFormat::Po:
    case TFormat::Pot:
        return ReadPoFile(fileName, format == TFormat::Pot);
    case TFormat::Xliff12:
    case TFormat::Xliff20:
        return ReadXliffFile(fileName);
    case TFormat::Sqlite:
        return ReadSqliteTable(fileName, language);
    }
    // Reached only for a value outside the listed enumerators, and gives an empty catalog.
    return {};
}

} // namespace

TCatalog ReadCatalog(const String& fileName, TFormat format, const String& language) {
    TCatalog catalog = ReadFormat(fileName, format, language);
    // A reader may set the origin itself; a de.xlf read back keeps original="german.lng" in the
    // tests. Only when no origin was set does the input's file name fill it.
    if (catalog.Origin().empty()) {
        catalog.SetOrigin(std::filesystem::path(NormalizePath(fileName)).filename().string());
    }
    return catalog;
}

void WriteCatalog(const TCatalog& catalog, const String& fileName, TFormat format,
                  const TWriteOptions& givenOptions) {
    // The language the catalog was read in, unless the command line names one.
    TWriteOptions options = givenOptions;
    if (options.TargetLanguage.empty()) {
        options.TargetLanguage = catalog.Language();
    }
    switch (format) {
    case TFormat::Lng:
        Store(fileName, LanguageFileText(catalog, options));
        return;
    case TFormat::Lst:
        Store(fileName, ListFileText(catalog, options));
        return;
    case TFormat::Po:
    case TFormat::Pot:
        WritePoFile(catalog, fileName, format == TFormat::Pot, options);
        return;
    case TFormat::Xliff12:
    case TFormat::Xliff20:
        // XliffText builds the whole text before Store runs, so a string it refuses leaves no
        // output file; the tests check this for bad.xlf.
        Store(fileName, XliffText(catalog, format == TFormat::Xliff20 ? 2 : 1, options, fileName));
        return;
    case TFormat::Sqlite:
        WriteSqliteTable(catalog, fileName, options);
        return;
    }
}

void AttachBase(TCatalog& language, const TCatalog& base) {
    // A fresh catalog is built so that entries follow the base's order, with the language's extra
    // strings after them.
    TCatalog attached;
    for (const TEntry* b : base.Entries()) {
        TEntry entry;
        if (const TEntry* e = language.Find(b->Section, b->Name)) {
            entry = *e;
        } else {
            entry.Section = b->Section;
            entry.Name = b->Name;
            // A base string the language lacks becomes an untranslated entry with the base's
            // spelling.
            entry.Translated = false;
        }
        // The source always comes from the base's value, and a string the base still has is never
        // obsolete.
        entry.Source = b->Value;
        entry.Obsolete = false;
        attached.Put(entry);
    }
    for (const TEntry* e : language.Entries()) {
        if (base.Find(e->Section, e->Name) == nullptr) {
            TEntry entry = *e;
            // Strings the base lacks lose their source and become obsolete, which keeps
            // WrittenAsTranslation from writing them. The section named by kSettingsSection is the
            // exception.
            entry.Source.reset();
            entry.Obsolete = !SameText(e->Section, kSettingsSection);
            attached.Put(entry);
        }
    }
    // The language catalog is replaced as a whole, so pointers taken from it before this call no
    // longer point into it.
    language = std::move(attached);
}

} // namespace xo::xolocal
