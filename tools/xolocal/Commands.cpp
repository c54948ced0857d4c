/*
 * Implements the five commands over TCatalog, the catalog readers and writers, and the form and
 * Designer extractors. Extract builds a catalog from .xfm forms (TFormSet) and .ui files, then
 * writes it fresh or merges it into the existing output, tracking stale strings in TStaleStrings.
 * Stats runs ComputeStats per language against one base and prints a table or JSON. Diff compares
 * two catalogs entry by entry. Check scans a language's raw lines into TRawFile, collects TFinding
 * records from line, path, list and base checks, and counts errors. Convert reads, optionally
 * attaches a base and writes; every command returns kExitOk or kExitFindings and leaves I/O
 * failures to exceptions.
 */
#include "tools/xolocal/Commands.h"
#include "tools/xolocal/OutputFile.h"
#include "tools/xolocal/UiExtract.h"

#include "platform/FormFiles.h"
#include "platform/IniFiles.h"
#include "platform/Strings.h"
#include "suite/XoLocal.h"
#include "suite/XoLocalUtils.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace xo::xolocal {

// Shared with the command line, which puts it in the help footers. The numbers match the codes the
// commands return.
const char* const kExitCodesHelp =
    "Exit codes:\n"
    "  0  done; check found no errors, stats found every language at or above --fail-under,\n"
    "     diff found no differences\n"
    "  1  check found errors, stats found a language under --fail-under, diff found differences\n"
    "  2  bad command line, or a file that cannot be read or written (the message names it)";

namespace {

// --- output helpers ------------------------------------------------------------------------------

// Characters, not bytes: texts hold letters outside ASCII.
size_t Width(std::string_view text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). "Grün" in UTF-8 is 5
    // bytes but gives 4, and each stray 8-bit byte counts as one character.
    size_t width = 0;
    for (unsigned char c : text) {
        width += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

// A table with a rule under its heading; columns after the first `leftColumns` are right-aligned.
class TTable {
public:
    // Row 0 is the heading. Print sizes its column widths from the heading, so every later row
    // must have at most as many cells as the heading.
    TTable(std::vector<String> heading, size_t leftColumns)
        : FLeft(leftColumns) {
        FRows.push_back(std::move(heading));
    }
    void Add(std::vector<String> row) { FRows.push_back(std::move(row)); }
    void Print(std::ostream& out) const {
        std::vector<size_t> widths(FRows[0].size(), 0);
        for (const auto& row : FRows) {
            for (size_t c = 0; c < row.size(); ++c) {
                widths[c] = std::max(widths[c], Width(row[c]));
            }
        }
        for (size_t r = 0; r < FRows.size(); ++r) {
            String line;
            for (size_t c = 0; c < FRows[r].size(); ++c) {
                const String& cell = FRows[r][c];
                // widths[c] is at least Width(cell), because the first pass took the maximum over
                // all rows.
                const String pad(widths[c] - Width(cell), ' ');
                line += c == 0 ? "" : "  ";
                // Left columns are padded after the text, the others before it. With width 5, "42"
                // becomes "   42", so numbers line up on the right.
                line += c < FLeft ? cell + pad : pad + cell;
            }
            // Trailing blanks are cut, since the padding of a left-aligned last column or empty
            // cells would otherwise leave them.
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            out << line << '\n';
            if (r == 0) {
                size_t total = 0;
                for (size_t w : widths) {
                    total += w;
                }
                // The rule spans all columns plus the two-blank gaps: widths 8, 4 and 5 give 17 +
                // 2·2 = 21 dashes.
                out << String(total + 2 * (widths.size() - 1), '-') << '\n';
            }
        }
    }

private:
    size_t FLeft;
    std::vector<std::vector<String>> FRows;
};

// A bar on the terminal while many files are handled; nothing when the complaints stream is not a
// terminal (pipes, CI logs, tests).
class TProgress {
public:
    // The bar is shown only when the stream is std::cerr itself (an address comparison, so a
    // test's string stream never shows it), there are at least kMany files, and stderr is a
    // terminal.
    TProgress(std::ostream& err, const char* what, size_t total)
        : FErr(err)
        , FWhat(what)
        , FTotal(total)
        , FShown(&err == &std::cerr && total >= kMany && isatty(STDERR_FILENO) != 0) {}
    ~TProgress() {
        if (FShown) {
            // Clears the line: blanks as wide as the label plus 50 (room for the 30-character bar,
            // its brackets and the counts), then a carriage return.
            FErr << "\r" << String(FWhat.size() + 50, ' ') << "\r" << std::flush;
        }
    }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;
    void Step(size_t done) {
        if (!FShown) {
            return;
        }
        // Scales done/total to 30 characters: 3 of 8 gives 90/8 = 11 '#'. A total of zero shows a
        // full bar.
        const size_t filled = FTotal == 0 ? 30 : done * 30 / FTotal;
        FErr << "\r" << FWhat << " [" << String(filled, '#') << String(30 - filled, ' ') << "] "
             << done << "/" << FTotal << std::flush;
    }

    static constexpr size_t kMany = 5;

private:
    std::ostream& FErr;
    String FWhat;
    size_t FTotal;
    bool FShown;
};

// One decimal: 66.666… prints as "66.7%".
String Percent(double value) {
    return Format("%.1f%%", value);
}

// A JSON string, valid whatever the bytes: a byte that is no part of well-formed UTF-8 (a name in
// an 8-bit code page) is written as the character of its value (\u00e9 for the byte E9).
String JsonString(std::string_view text) {
    // A well-formed multi-byte sequence is copied as it is. A single byte is either ASCII (length
    // 1) or no valid UTF-8 (length 0), and the switch escapes it as needed.
    String out = "\"";
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8CharLength(text, at);
        const auto c = static_cast<unsigned char>(text[at]);
        if (length > 1) {
            out += text.substr(at, length);
            at += length;
            continue;
        }
        ++at;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c < 32 || length == 0 ? Format("\\u%04x", static_cast<int>(c))
                                         : String(1, static_cast<char>(c));
        }
    }
    return out + "\"";
}

// Two percentages with as many decimals as it takes to tell them apart (66.67% under 66.7%, not
// 66.7% under 66.7%), one at least.
std::pair<String, String> DistinctPercents(double a, double b) {
    // Adds one decimal at a time until the two texts differ. 66.666… against 66.7 gives "66.7%"
    // both at one decimal, then "66.67%" and "66.70%". The cap at 10 decimals ends the loop for
    // values that never differ.
    for (int digits = 1;; ++digits) {
        String x = Format("%.*f%%", digits, a);
        String y = Format("%.*f%%", digits, b);
        if (x != y || digits >= 10) {
            return {x, y};
        }
    }
}

// A value on one line, as a language file shows it.
String Shown(const TEntry* e) {
    // "-" marks a string absent from that side. Otherwise the value is encoded with '"' and '#' so
    // line breaks and other special characters stay on one table line.
    if (e == nullptr) {
        return "-";
    }
    if (!e->Translated) {
        return "(untranslated)";
    }
    return GetEncodedString(e->Value, '"', '#') + (e->Fuzzy ? " (fuzzy)" : "");
}

// `language`: the key of an SQLite table's rows (empty: the file's base name).
TCatalog Load(const String& file, const String& language) {
    // The format comes from the extension alone; these callers take no format option.
    return ReadCatalog(file, FormatOf(file), language);
}

bool IsSettings(std::string_view section) {
    return SameText(section, kSettingsSection);
}

// --- the raw lines of language and list files, for check ----------------------------------------

struct TRawEntry {
    String Section;
    String Name;
    // The value exactly as written in the file, still encoded; the checks decode it themselves.
    String Raw;
    int Line = 0;
};

struct TRawFile {
    std::vector<TRawEntry> Entries;
    // Only the second and later occurrences of a section name, each with its line; the first is
    // not listed.
    std::vector<std::pair<String, int>> RepeatedSections; // name, line
};

// The lines of a language file as the language-file source reads them (line ends CR, LF or CR LF,
// a NUL ends the text, ";" comments and blank lines skipped), with their numbers.
TRawFile ScanLanguageFile(const String& fileName) {
    // A UTF-8 byte order mark is removed before the NUL cut, so the line numbers and the first
    // section header are unaffected.
    String text = ReadFileBytes(fileName);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    text = text.substr(0, text.find('\0'));
    TRawFile file;
    std::set<String> sections;
    String section;
    bool inSection = false;
    int line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == String::npos) {
            end = text.size();
        }
        const String l = text.substr(at, end - at);
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        ++line;
        if (l.empty() || l[0] == ';') {
            continue;
        }
        // A header needs '[' as the very first and ']' as the very last byte, with no trimming, so
        // " [Form1]" is no header.
        if (l.size() >= 2 && l.front() == '[' && l.back() == ']') {
            section = l.substr(1, l.size() - 2);
            inSection = true;
            // Sections are compared case-folded, so "[form1]" after "[Form1]" counts as a repeat.
            if (!sections.insert(AnsiFoldCase(section)).second) {
                file.RepeatedSections.emplace_back(section, line);
            }
            continue;
        }
        const size_t eq = l.find('=');
        // Lines before the first header, and lines without '=', carry no string and are skipped.
        if (!inSection || eq == String::npos) {
            continue;
        }
        // The name ends at the first '=', so the value keeps any later ones: "A.Caption=x=y" gives
        // the value "x=y".
        file.Entries.push_back({section, l.substr(0, eq), l.substr(eq + 1), line});
    }
    return file;
}

// TStringList splits the lines. The section runs up to the first "::", and the name up to the
// first '=' after it. Lines lacking either are skipped, and line numbers are the list index plus
// one.
TRawFile ScanListFile(const String& fileName) {
    TStringList lines;
    lines.LoadFromFile(fileName);
    TRawFile file;
    for (int i = 0; i < lines.Count(); ++i) {
        const String& l = lines.Strings(i);
        const size_t sep = l.find(kKeySeparator);
        // Searching for '=' only after the separator keeps a '=' in the section intact: "A=B::C=D"
        // gives section "A=B", name "C" and value "D".
        const size_t eq = sep == String::npos ? String::npos : l.find('=', sep + 2);
        if (eq != String::npos) {
            file.Entries.push_back(
                {l.substr(0, sep), l.substr(sep + 2, eq - sep - 2), l.substr(eq + 1), i + 1});
        }
    }
    return file;
}

struct TFinding {
    // Errors decide the exit code of check; warnings are only printed and counted.
    bool Error;
    String Text;
};

// A list value that does not read as the list a translator probably meant: its decoded text does
// not read back as itself (it splits at blanks), or the text as written is a comma text of several
// items that the decoding cuts short (quoted items side by side, written without the outer
// encoding: "Rot","Grün" decodes to Rot alone).
void CheckListValue(const TRawEntry& raw, const String& where, std::vector<TFinding>& findings) {
    // A list value is fine when its decoded text, split as a comma text and joined again, gives
    // back the same text.
    const String decoded = GetDecodedString(raw.Raw, '"', '#');
    TStringList items;
    items.SetCommaText(decoded);
    TStringList meant;
    meant.SetCommaText(raw.Raw);
    // All three must hold: decoding changed the text, the raw text read as a comma text has
    // several items, and they differ from the decoded items. For "Rot","Grün" the decoded value is
    // Rot (1 item) but the raw text holds 2, so the warning is raised.
    const bool writtenUnencoded =
        raw.Raw != decoded && meant.Count() > 1 && meant.CommaText() != items.CommaText();
    // An empty value raises no list warning.
    if (!writtenUnencoded && (items.CommaText() == decoded || decoded.empty())) {
        return;
    }
    String shown;
    // At most six items are listed, then ", ..." for the rest.
    for (int i = 0; i < items.Count() && i < 6; ++i) {
        shown += (i > 0 ? ", " : "") + items.Strings(i);
    }
    if (items.Count() > 6) {
        shown += ", ...";
    }
    String hint;
    if (writtenUnencoded) {
        hint = Format("; the text as written is a list of %d items, written encoded as %s",
                      meant.Count(), GetEncodedString(meant.CommaText(), '"', '#'));
    } else {
        hint = "; enclose items that hold blanks or commas in double quotes and write the whole "
               "list encoded (a value of \"One\",\"Two words\" is written "
               "\"One,\"\"Two words\"\"\")";
    }
    findings.push_back({false, Format("%s: warning: the list %s reads as %d item%s (%s)%s", where,
                                      raw.Name, items.Count(), items.Count() == 1 ? "" : "s",
                                      shown, hint)});
}

} // namespace

// --- pieces -----------------------------------------------------------------------------------

String EncodingProblem(std::string_view raw) {
    // Only a value that starts with '"' and has at least two bytes is taken as encoded; anything
    // else is literal text and has no problem. The loop then walks alternating runs: quoted text
    // with "" for a quote, '#'-separated decimal codes up to the next quote, or stray text.
    if (raw.size() < 2 || raw[0] != '"') {
        return String();
    }
    size_t at = 0;
    while (at < raw.size()) {
        if (raw[at] == '"') {
            // A quoted run.
            size_t i = at + 1;
            // Inside quotes, a doubled quote is one literal quote and the scan goes on. A single
            // quote closes the run, and reaching the end first is an error.
            for (;; ++i) {
                if (i >= raw.size()) {
                    return "the quoted text is not closed";
                }
                if (raw[i] == '"') {
                    if (i + 1 < raw.size() && raw[i + 1] == '"') {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            at = i + 1;
        } else if (raw[at] == '#') {
            // A '#' run ends at the next quote or at the end of the value; its codes are the
            // pieces between the '#'s.
            const size_t end = std::min(raw.find('"', at), raw.size());
            std::string_view run = raw.substr(at + 1, end - at - 1);
            // `<=` means a trailing '#' yields an empty code that is reported. "#65#" checks "65"
            // and then "", giving "# is not a character code".
            for (size_t p = 0; p <= run.size();) {
                const size_t q = std::min(run.find('#', p), run.size());
                const std::string_view code = run.substr(p, q - p);
                int value = -1;
                // Only plain digits are allowed, so "-1" and "+5" fail, as does anything above
                // 255, such as #300.
                if (code.empty() || !std::all_of(code.begin(), code.end(), ::isdigit) ||
                    !TryStrToInt(code, value) || value > 255) {
                    return Format("#%s is not a character code (0 to 255)", String(code));
                }
                p = q + 1;
            }
            at = end;
        } else {
            // The column is 1-based: in "a"b the stray b sits at column 4.
            return Format("the text after column %d is ignored: %s", static_cast<int>(at + 1),
                          String(raw.substr(at)));
        }
    }
    return String();
}

std::vector<String> Placeholders(std::string_view text) {
    std::vector<String> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0123456789.*:", text[j]) != nullptr) {
            ++j;
        }
        if (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])) != 0) {
            found.emplace_back(text.substr(i, j - i + 1));
            i = j;
        }
    }
    return found;
}

// A '&' before any other character marks an accelerator, and "&&" is a literal ampersand skipped
// as a pair. A '&' at the very end is not counted. "&Save && E&xit" gives 2.
std::size_t Accelerators(std::string_view text) {
    std::size_t count = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&') {
                ++count;
            }
            ++i;
        }
    }
    return count;
}

// Returns the total row (empty Section) first, then with bySection one row per section, in the
// order sections were first met: base order, then sections only the language has. Each base string
// counts once as Missing, Fuzzy or Translated, and Identical is a part of Translated. Complete is
// Translated over Base, so fuzzy strings do not count: 2 of 3 gives 66.67. A base of zero strings
// is 100% complete, and the settings section is left out on both sides.
std::vector<TStatsRow> ComputeStats(const TCatalog& base, const TCatalog& language,
                                    const String& name, bool bySection) {
    auto rowOf = [&](const String& section) {
        TStatsRow r;
        r.Language = name;
        r.Section = section;
        return r;
    };
    TStatsRow total = rowOf(String());
    std::map<String, TStatsRow> sections;
    std::vector<String> order;
    // Rows are keyed by the folded section name, so "Form1" and "FORM1" share one row that shows
    // the spelling met first.
    auto row = [&](const String& section) -> TStatsRow& {
        const String key = AnsiFoldCase(section);
        auto it = sections.find(key);
        if (it == sections.end()) {
            order.push_back(key);
            it = sections.emplace(key, rowOf(section)).first;
        }
        return it->second;
    };
    for (const TEntry* b : base.Entries()) {
        if (IsSettings(b->Section)) {
            continue;
        }
        TStatsRow& s = row(b->Section);
        const TEntry* e = language.Find(b->Section, b->Name);
        for (TStatsRow* r : {&total, &s}) {
            ++r->Base;
            // An empty value counts as missing even when it is marked translated.
            if (e == nullptr || !e->Translated || e->Value.empty()) {
                ++r->Missing;
            } else if (e->Fuzzy) {
                ++r->Fuzzy;
            } else {
                ++r->Translated;
                r->Identical += e->Value == b->Value ? 1 : 0;
            }
        }
    }
    for (const TEntry* e : language.Entries()) {
        if (!IsSettings(e->Section) && base.Find(e->Section, e->Name) == nullptr) {
            const String path = e->Section + String(kKeySeparator) + e->Name;
            // row() can create a section row here for a section that only the language has,
            // holding obsolete strings alone.
            for (TStatsRow* r : {&total, &row(e->Section)}) {
                ++r->Obsolete;
                r->ObsoletePaths.push_back(path);
            }
        }
    }
    std::vector<TStatsRow> rows{total};
    if (bySection) {
        for (const String& key : order) {
            rows.push_back(sections[key]);
        }
    }
    for (TStatsRow& r : rows) {
        // Complete is computed after all counting, for the total and each section row alike.
        r.Complete = r.Base == 0 ? 100.0 : 100.0 * static_cast<double>(r.Translated) /
                                               static_cast<double>(r.Base);
    }
    return rows;
}

namespace {

// Qt Designer files go their own way; the forms keep their order among themselves.
void SplitFormFiles(const std::vector<String>& files, std::vector<String>& formFiles,
                    std::vector<String>& uiFiles) {
    // IsUiFile decides, so the same list can mix both kinds of file.
    for (const String& file : files) {
        (IsUiFile(file) ? uiFiles : formFiles).push_back(file);
    }
}

} // namespace

// --- commands ---------------------------------------------------------------------------------

namespace {

String KeyOf(std::string_view section, std::string_view name) {
    // A newline joins the folded parts, keeping "a"/"bc" apart from "ab"/"c".
    return AnsiFoldCase(section) + '\n' + AnsiFoldCase(name);
}

// Strings a file holds in a section of the forms that the forms no longer give: their object was
// removed or renamed. Sections the forms do not have (the program's own strings) are not looked at.
class TStaleStrings {
public:
    // Only sections the extraction produced count as the forms' sections; strings elsewhere are
    // never stale.
    explicit TStaleStrings(const TCatalog& extracted)
        : FExtracted(extracted) {
        for (const String& section : extracted.Sections()) {
            FSections.insert(AnsiFoldCase(section));
        }
    }
    // Takes note of a string of the file; true when it is stale.
    bool Note(const String& section, const String& name) {
        // Not stale: a section no form has, a string still extracted, or one already noted. Each
        // stale string is therefore named once, even when the file gives it twice.
        if (FSections.count(AnsiFoldCase(section)) == 0 ||
            FExtracted.Find(section, name) != nullptr || !FKeys.insert(KeyOf(section, name)).second) {
            return false;
        }
        FNames.push_back(section + String(kKeySeparator) + name);
        return true;
    }
    bool Holds(const String& section, const String& name) const {
        // Asked after all strings are noted, to drop stale strings when pruning.
        return FKeys.count(KeyOf(section, name)) != 0;
    }
    const std::vector<String>& Names() const { return FNames; }

private:
    const TCatalog& FExtracted;
    std::set<String> FSections;
    std::set<String> FKeys;
    std::vector<String> FNames;
};

// A language file's text (CR LF lines, as an in-memory file writes it) without the lines of the
// given strings.
String WithoutStrings(const String& text, const TStaleStrings& stale) {
    // Walks CR LF lines, the last one possibly without an end, and tracks the current section from
    // header lines. Headers, comments, blank lines and strings that are not stale are copied
    // unchanged, so only the stale key=value lines go. A lone LF does not split a line here.
    String kept;
    String section;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        end = end == String::npos ? text.size() : end + 2;
        const std::string_view line(text.data() + at, end - at);
        const std::string_view bare = line.substr(0, line.find('\r'));
        if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') {
            section = String(bare.substr(1, bare.size() - 2));
        }
        const size_t eq = bare.find('=');
        // front() is reached only when a '=' was found, so the line is not empty. Comment lines
        // are kept even when they hold '='.
        if (eq == std::string_view::npos || bare.front() == ';' ||
            !stale.Holds(section, String(bare.substr(0, eq)))) {
            kept += line;
        }
        at = end;
    }
    return kept;
}

// Merges what was extracted into the language file itself, as the source writes it: every line
// there stays (stale ones unless pruned), new strings go to the end of their sections.
size_t MergeIntoLanguageFile(const TCatalog& extracted, const String& fileName, bool prune,
                             TStaleStrings& stale) {
    // The whole existing file is noted before anything is written, so strings added below are
    // never mistaken for stale ones.
    TMemIniFile file(fileName);
    TStringList sections;
    TStringList names;
    file.ReadSections(&sections);
    for (int s = 0; s < sections.Count(); ++s) {
        file.ReadSection(sections.Strings(s), &names);
        for (int n = 0; n < names.Count(); ++n) {
            stale.Note(sections.Strings(s), names.Strings(n));
        }
    }
    size_t added = 0;
    for (const TEntry* e : extracted.Entries()) {
        // Only strings the file lacks are written, so existing values (translations) stay as they
        // are. New values are encoded as a language file holds them.
        if (!file.ValueExists(e->Section, e->Name)) {
            file.WriteString(e->Section, e->Name, GetEncodedString(e->Value, '"', '#'));
            ++added;
        }
    }
    // Without --prune the text is written back with its stale lines.
    WriteOutputFile(fileName, prune ? WithoutStrings(file.Text(), stale) : file.Text());
    return added;
}

// The same for the other formats, through a catalog. A stale string of a format that carries the
// base text becomes obsolete (PO "#~"); pruned, it goes.
size_t MergeIntoCatalog(const TCatalog& extracted, const TExtractOptions& options, TFormat format,
                        TStaleStrings& stale) {
    // The existing output is read with the same language key the write will use, so an SQLite
    // table yields and gets back this language's rows.
    TCatalog existing = ReadCatalog(options.Output, format, options.Write.LanguageKey);
    for (TEntry* old : existing.Entries()) {
        // A stale string is noted in every format, but marked obsolete only where the format
        // carries a base text; elsewhere it stays a plain string.
        if (stale.Note(old->Section, old->Name) && CarriesSource(format)) {
            old->Obsolete = true;
        }
    }
    size_t added = 0;
    for (const TEntry* e : extracted.Entries()) {
        if (TEntry* old = existing.Find(e->Section, e->Name)) {
            // A translation of a base text that changed is to be reviewed.
            if (CarriesSource(format) && old->Source != e->Value) {
                old->Fuzzy = old->Translated;
                old->Source = e->Value;
            }
            continue;
        }
        // A new string carries its base text as Source. In PO and XLIFF it starts untranslated
        // (empty msgstr, no target). In the other formats its value is the original text and is
        // written as a translation.
        TEntry entry = *e;
        entry.Source = e->Value;
        entry.Translated = !CarriesSource(format);
        existing.Put(entry);
        ++added;
    }
    if (options.Prune) {
        // Put appends in order, so the kept strings keep their sequence.
        TCatalog kept;
        for (const TEntry* e : existing.Entries()) {
            if (!stale.Holds(e->Section, e->Name)) {
                kept.Put(*e);
            }
        }
        existing = std::move(kept);
    }
    WriteCatalog(existing, options.Output, format, options.Write);
    return added;
}

} // namespace

int Extract(const TExtractOptions& options, std::ostream& out, std::ostream& err) {
    // The format is resolved first, so a bad --format or extension fails before any form is read.
    const TFormat format = FormatOf(options.Output, options.Format);
    for (const String& form : options.FormFiles) {
        RefuseSameFile(options.Output, form);
    }
    TCatalog extracted;
    std::vector<String> formFiles;
    std::vector<String> uiFiles;
    SplitFormFiles(options.FormFiles, formFiles, uiFiles);
    if (!formFiles.empty()) {
        TProgress progress(err, "Reading forms", formFiles.size());
        // TFormSet builds the forms and reports each one to the progress bar; Save gives their
        // original texts. The bar is cleared when the block ends, before anything is printed to
        // out.
        TFormSet forms(formFiles, options.Localizer, [&](size_t done) { progress.Step(done); });
        extracted = forms.Save();
    }
    // Designer files add their windows to the same catalog, after the forms.
    ExtractUiFiles(uiFiles, options.Localizer, extracted);
    // A table shared by many languages is merged into only when it has this language already.
    const bool merge = !options.Replace && FileExists(options.Output) &&
                       (format != TFormat::Sqlite ||
                        SqliteHoldsLanguage(options.Output, options.Write.LanguageKey));
    // Without a merge everything is new; the merge functions replace this with the number they
    // added.
    size_t added = extracted.Count();
    // Built in every case; without a merge nothing is noted, so no stale list is printed.
    TStaleStrings stale(extracted);
    // A language file is merged as text, so its comments, order and layout survive; the other
    // formats go through a catalog.
    if (merge && format == TFormat::Lng) {
        added = MergeIntoLanguageFile(extracted, options.Output, options.Prune, stale);
    } else if (merge) {
        added = MergeIntoCatalog(extracted, options, format, stale);
    } else {
        WriteCatalog(extracted, options.Output, format, options.Write);
    }
    // The form count includes the Designer files.
    out << Format("Extracted %d strings from %d forms into %s (%d new)\n",
                  static_cast<int>(extracted.Count()), static_cast<int>(options.FormFiles.size()),
                  options.Output, static_cast<int>(added));
    if (!stale.Names().empty()) {
        out << Format("%d strings are no longer in the forms (their objects were removed or "
                      "renamed), %s:\n",
                      static_cast<int>(stale.Names().size()),
                      options.Prune            ? "removed"
                      : CarriesSource(format) ? "kept as obsolete; --prune removes them"
                                              : "kept; --prune removes them");
        for (const String& name : stale.Names()) {
            out << "  " << name << '\n';
        }
    }
    return kExitOk;
}

int Stats(const TStatsOptions& options, std::ostream& out, std::ostream& err) {
    // The base is read once and shared by all languages.
    const TCatalog base = Load(options.Base, options.BaseLanguageKey);
    std::vector<TStatsRow> rows;
    std::vector<const TStatsRow*> totals;
    {
        // The bar lives only in this block, so it is cleared before any table or JSON is printed.
        TProgress progress(err, "Reading languages", options.Languages.size());
        size_t done = 0;
        for (const String& file : options.Languages) {
            std::vector<TStatsRow> some =
                ComputeStats(base, Load(file, options.LanguageKey), file, options.BySection);
            rows.insert(rows.end(), some.begin(), some.end());
            progress.Step(++done);
        }
    }
    if (options.Json) {
        // The shape is {"base": ..., "languages": [{"file": ..., counts, "sections": [...]},
        // ...]}. A total row opens a language object, and with --by-section its array of sections
        // stays open until the next total row or the end.
        out << "{\"base\": " << JsonString(options.Base) << ", \"languages\": [";
        bool firstLanguage = true;
        for (size_t i = 0; i < rows.size(); ++i) {
            const TStatsRow& r = rows[i];
            const String counts = Format(
                "\"base\": %d, \"translated\": %d, \"fuzzy\": %d, \"missing\": %d, "
                "\"obsolete\": %d, \"identical\": %d, \"complete\": %.1f",
                static_cast<int>(r.Base), static_cast<int>(r.Translated),
                static_cast<int>(r.Fuzzy), static_cast<int>(r.Missing),
                static_cast<int>(r.Obsolete), static_cast<int>(r.Identical), r.Complete);
            // A total row after the first closes the previous language's section array and object.
            if (r.Section.empty() && i > 0 && options.BySection) {
                out << "]}";
            }
            String paths;
            for (const String& path : r.ObsoletePaths) {
                paths += (paths.empty() ? "" : ", ") + JsonString(path);
            }
            const String obsolete = ", \"obsolete_paths\": [" + paths + "]";
            if (r.Section.empty()) {
                out << (firstLanguage ? "" : ", ") << "{\"file\": " << JsonString(r.Language)
                    << ", " << counts << obsolete;
                out << (options.BySection ? ", \"sections\": [" : "}");
                firstLanguage = false;
            } else {
                // A section row right after its language's total row starts the array and takes no
                // comma.
                out << (rows[i - 1].Section.empty() ? "" : ", ") << "{\"section\": "
                    << JsonString(r.Section) << ", " << counts << obsolete << "}";
            }
        }
        // Closes the last language's section array and object.
        if (options.BySection && !rows.empty()) {
            out << "]}";
        }
        out << "]}\n";
    } else {
        std::vector<String> heading{"Language"};
        if (options.BySection) {
            heading.push_back("Section");
        }
        for (const char* h : {"Base", "Translated", "Fuzzy", "Missing", "Obsolete", "Identical",
                              "Complete"}) {
            heading.push_back(h);
        }
        // Language (and Section) are left-aligned; the counts and percentage are right-aligned.
        TTable table(heading, options.BySection ? 2 : 1);
        for (const TStatsRow& r : rows) {
            // The language name appears only on its total row, so section rows read as indented
            // under it.
            std::vector<String> cells{r.Section.empty() ? r.Language : String()};
            if (options.BySection) {
                cells.push_back(r.Section.empty() ? String("(all)") : r.Section);
            }
            for (size_t n : {r.Base, r.Translated, r.Fuzzy, r.Missing, r.Obsolete, r.Identical}) {
                cells.push_back(IntToStr(static_cast<std::int64_t>(n)));
            }
            cells.push_back(Percent(r.Complete));
            table.Add(cells);
        }
        table.Print(out);
        for (const TStatsRow& r : rows) {
            if (r.Section.empty() && !r.ObsoletePaths.empty()) {
                out << Format("\n%s: %d obsolete (not in the base; check names them, convert "
                              "with --base leaves them out):\n",
                              r.Language, static_cast<int>(r.ObsoletePaths.size()));
                for (const String& path : r.ObsoletePaths) {
                    out << "  " << path << '\n';
                }
            }
        }
    }
    int code = kExitOk;
    // Only total rows are compared, and every language under the threshold is reported before the
    // exit code is returned.
    if (options.FailUnder) {
        for (const TStatsRow& r : rows) {
            if (r.Section.empty() && r.Complete < *options.FailUnder) {
                // Enough decimals that a value just under the threshold never prints the same as
                // the threshold, as in "66.67% under 66.70%".
                const auto [complete, wanted] = DistinctPercents(r.Complete, *options.FailUnder);
                err << Format("%s is %s complete, under %s\n", r.Language, complete, wanted);
                code = kExitFindings;
            }
        }
    }
    return code;
}

// Strings of A come first in A's order as removed or changed, then strings only in B as added.
// Only Value, Translated and Fuzzy are compared; Source, Note and Obsolete changes do not count.
int Diff(const TDiffOptions& options, std::ostream& out, std::ostream&) {
    const TCatalog a = Load(options.Old, options.LanguageKey);
    const TCatalog b = Load(options.New, options.LanguageKey);
    // All five columns are text and left-aligned.
    TTable table({"Change", "Section", "Path", "A", "B"}, 5);
    size_t changes = 0;
    auto same = [](const TEntry& x, const TEntry& y) {
        return x.Value == y.Value && x.Translated == y.Translated && x.Fuzzy == y.Fuzzy;
    };
    for (const TEntry* e : a.Entries()) {
        const TEntry* other = b.Find(e->Section, e->Name);
        if (other == nullptr) {
            table.Add({"removed", e->Section, e->Name, Shown(e), "-"});
            ++changes;
        } else if (!same(*e, *other)) {
            table.Add({"changed", e->Section, e->Name, Shown(e), Shown(other)});
            ++changes;
        }
    }
    for (const TEntry* e : b.Entries()) {
        if (a.Find(e->Section, e->Name) == nullptr) {
            table.Add({"added", e->Section, e->Name, "-", Shown(e)});
            ++changes;
        }
    }
    if (changes == 0) {
        out << "No differences.\n";
        return kExitOk;
    }
    out << "A: " << options.Old << "\nB: " << options.New << "\n\n";
    table.Print(out);
    out << Format("%d differences\n", static_cast<int>(changes));
    return kExitFindings;
}

namespace {

// What a language holds line by line (language and list files), or as its format gives it.
TRawFile ReadRawFile(const String& file, TFormat format, const String& languageKey) {
    // Language and list files are scanned line by line, keeping repeats and raw values a catalog
    // would merge or decode. Other formats give only their translated strings, re-encoded so the
    // decoding and list checks treat them like language file values.
    TRawFile raw;
    if (format == TFormat::Lng || format == TFormat::Lst) {
        try {
            return format == TFormat::Lng ? ScanLanguageFile(file) : ScanListFile(file);
        } catch (const Exception& e) {
            // The message is kept and the error becomes an EToolError.
            throw EToolError(e.Message());
        }
    }
    // The catalog outlives the loop: Entries() points into it.
    const TCatalog catalog = ReadCatalog(file, format, languageKey);
    for (const TEntry* e : catalog.Entries()) {
        if (e->Translated) {
            raw.Entries.push_back({e->Section, e->Name, GetEncodedString(e->Value, '"', '#'),
                                   e->Line});
        }
    }
    return raw;
}

// The lines the program reads wrongly whatever the forms: repeated sections and strings, values
// that do not decode.
void CheckLines(const TRawFile& raw, const std::function<String(int)>& where,
                std::vector<TFinding>& findings) {
    for (const auto& [section, line] : raw.RepeatedSections) {
        findings.push_back({true, Format("%s: error: the section [%s] occurs again; the program "
                                         "reads the first one only",
                                         where(line), section)});
    }
    std::map<String, int> seen;
    for (const TRawEntry& e : raw.Entries) {
        const String key = AnsiFoldCase(e.Section) + '\n' + AnsiFoldCase(e.Name);
        // The map keeps the line of the first occurrence, so each repeat points back to it.
        if (auto [it, fresh] = seen.emplace(key, e.Line); !fresh) {
            findings.push_back({true, Format("%s: error: %s is given again (first on line %d); "
                                             "the program reads the first one",
                                             where(e.Line), e.Name, it->second)});
        }
        if (String problem = EncodingProblem(e.Raw); !problem.empty()) {
            findings.push_back({true, Format("%s: error: the value of %s does not decode: %s",
                                             where(e.Line), e.Name, problem)});
        }
    }
}

// The paths of Qt Designer windows, as their localizers resolve them: object paths ignoring
// letter case, property names exactly, and only the property names the localizer handles.
class TUiPaths {
public:
    void Add(TUiWindow window) {
        // Windows are keyed by folded section. A second window of the same section replaces the
        // section spelling and property names, and adds its objects.
        TWindow& w = FWindows[AnsiFoldCase(window.Section)];
        w.Section = window.Section;
        w.PropNames = std::move(window.PropNames);
        for (auto& [path, cls] : window.Objects) {
            w.Objects.emplace(AnsiFoldCase(path), cls);
        }
    }

    // Why the localizer of the window named `section` cannot write `path`: empty when it can or
    // when the section names no window of these.
    String Problem(const String& section, const String& path) const {
        const auto it = FWindows.find(AnsiFoldCase(section));
        if (it == FWindows.end()) {
            return String();
        }
        const TWindow& w = it->second;
        // Checked before any lookup: a path with leading or trailing blanks is reported as such,
        // whatever it names.
        if (path != Trim(path)) {
            return Format("the path \"%s\" has blanks at its end or start, so it names nothing",
                          path);
        }
        // The last dot splits object and property: "group.button.text" gives "group.button" and
        // "text". A path without a dot is a property of the object path "".
        const size_t dot = path.rfind('.');
        const String objectPath = dot == String::npos ? String() : path.substr(0, dot);
        const String prop = dot == String::npos ? path : path.substr(dot + 1);
        const auto object = w.Objects.find(AnsiFoldCase(objectPath));
        if (object == w.Objects.end()) {
            return Format("%s names no object of the window %s", objectPath, w.Section);
        }
        // Property names must match exactly. When a name matches only when letter case is ignored,
        // that name is offered as the fix, and the loop returns before the full list is built.
        if (std::find(w.PropNames.begin(), w.PropNames.end(), prop) == w.PropNames.end()) {
            String known;
            for (const String& name : w.PropNames) {
                known += (known.empty() ? "" : ", ") + name;
                if (SameText(name, prop)) {
                    return Format("%s is no property the window's localizer handles: property "
                                  "names are exact, it handles %s",
                                  prop, name);
                }
            }
            return Format("%s is no property the window's localizer handles (%s)", prop, known);
        }
        // Only after the object and property are known is the object's class checked for list
        // properties.
        if (String cls = ListClassProblem(prop, object->second); !cls.empty()) {
            return cls;
        }
        return String();
    }

private:
    // The lists Qt keeps outside properties exist for some classes only.
    static String ListClassProblem(const String& prop, const String& cls) {
        struct TList {
            const char* Prop;
            std::vector<const char*> Classes;
        };
        // The property name, then the classes that have it; a property not listed here fits any
        // class.
        static const TList kLists[] = {
            {"items", {"QComboBox", "QFontComboBox", "QListWidget"}},
            {"headerLabels", {"QTreeWidget", "QTableWidget"}},
            {"verticalHeaderLabels", {"QTableWidget"}},
            {"tabTexts", {"QTabWidget", "QToolBox"}},
        };
        for (const TList& list : kLists) {
            if (prop == list.Prop &&
                std::find(list.Classes.begin(), list.Classes.end(), cls) == list.Classes.end()) {
                return Format("a %s has no %s", cls, prop);
            }
        }
        return String();
    }

    struct TWindow {
        String Section;
        std::vector<String> PropNames;
        std::map<String, String> Objects; // folded path -> class
    };
    std::map<String, TWindow> FWindows;
};

// The forms and Designer windows that --forms names, their base texts and their unnamed objects.
struct TCheckForms {
    // Built only when .xfm files are given; Designer files alone leave it empty.
    std::optional<TFormSet> Forms;
    TUiPaths UiPaths;
    TCatalog Base;
    std::vector<String> Unnamed; // "file:line: text"

    // Forms are built first, and their unnamed components and base texts are taken from them. Each
    // Designer file then adds its texts to the same Base and its object paths to UiPaths.
    TCheckForms(const std::vector<String>& files, const TLocalizerOptions& options,
                std::ostream& err) {
        std::vector<String> formFiles;
        std::vector<String> uiFiles;
        SplitFormFiles(files, formFiles, uiFiles);
        if (!formFiles.empty()) {
            TProgress progress(err, "Reading forms", formFiles.size());
            Forms.emplace(formFiles, options, [&](size_t done) { progress.Step(done); });
            Unnamed = Forms->Unnamed();
            Base = Forms->Save();
        }
        for (const String& ui : uiFiles) {
            TUiWindow window;
            ExtractUiText(ui, ReadFileBytes(ui), options, Base, &Unnamed, &window);
            UiPaths.Add(std::move(window));
        }
    }

    // The language files that the file sources of the forms list and that do not exist where the
    // program opens them (relative to the current folder, as the source uses the names), as
    // "Form.Source: text".
    std::vector<String> MissingLanguageFiles() const {
        // Without forms there are no file sources to look at.
        std::vector<String> missing;
        if (!Forms) {
            return missing;
        }
        for (const String& form : Base.Sections()) {
            // Only the direct components of each form's root are searched for file language
            // sources.
            const TComponent* root = FindRoot(form);
            for (int c = 0; root != nullptr && c < root->ComponentCount(); ++c) {
                auto* source = dynamic_cast<TXoFileLanguageSource*>(root->Components(c));
                if (source == nullptr) {
                    continue;
                }
                TStrings* languages = source->Languages();
                for (int i = 0; i < languages->Count(); ++i) {
                    const String file = source->GetLanguageFile(i);
                    // FileExists is asked with the name as the source gives it, so a relative name
                    // is resolved from the folder check runs in.
                    if (!file.empty() && !FileExists(file)) {
                        missing.push_back(Format("%s.%s: the language %s names the file %s, "
                                                 "which does not exist (the program shows the "
                                                 "designed texts for it)",
                                                 form, source->Name(), languages->Names(i), file));
                    }
                }
            }
        }
        return missing;
    }

    // Why `path` of `section` names nothing the forms' localizers write; empty when it does, or
    // when the section is no form's.
    String Problem(const String& section, const String& path, bool& isList) {
        // Resolves gives no value for a section that is no form, false when the path resolves to
        // nothing, and may set isList. The Designer windows are asked in every case where the
        // forms raised no problem.
        if (Forms) {
            const std::optional<bool> resolves = Forms->Resolves(section, path, isList);
            if (resolves && !*resolves) {
                return Format("%s names no component or property of the form %s that its "
                              "localizer handles",
                              path, section);
            }
        }
        return UiPaths.Problem(section, path);
    }
};

// Placeholders and accelerators that differ from the base text.
void CompareWithBase(const TRawEntry& e, const TEntry& b, const String& where,
                     std::vector<TFinding>& findings) {
    // An empty translation has nothing to compare.
    const String value = GetDecodedString(e.Raw, '"', '#');
    if (value.empty()) {
        return;
    }
    // The lists are compared in order, so swapped placeholders ("%s of %d" against "%d of %s") are
    // an error too.
    if (Placeholders(b.Value) != Placeholders(value)) {
        String want;
        for (const String& p : Placeholders(b.Value)) {
            want += (want.empty() ? "" : " ") + p;
        }
        findings.push_back({true, Format("%s: error: %s has other placeholders than the base "
                                         "text (which has %s)",
                                         where, e.Name, want.empty() ? "none" : want)});
    }
    const size_t baseKeys = Accelerators(b.Value);
    const size_t keys = Accelerators(value);
    // A different accelerator count is only a warning.
    if (baseKeys != keys) {
        findings.push_back({false, Format("%s: warning: %s has %d accelerator%s (&), the base "
                                          "text %d",
                                          where, e.Name, static_cast<int>(keys),
                                          keys == 1 ? "" : "s", static_cast<int>(baseKeys))});
    }
}

} // namespace

// Findings are printed in the order they are collected: repeated lines and values that do not
// decode, unnamed objects, missing language files, stale base strings, then each string's path,
// list and base checks. Any error gives kExitFindings.
int Check(const TCheckOptions& options, std::ostream& out, std::ostream& err) {
    const String& file = options.Language;
    const TRawFile raw = ReadRawFile(file, FormatOf(file), options.LanguageKey);
    // "file:line" where the format gives a line, the bare file name otherwise.
    auto where = [&](int line) { return line > 0 ? Format("%s:%d", file, line) : file; };
    std::vector<TFinding> findings;
    CheckLines(raw, where, findings);

    TCheckForms forms(options.FormFiles, options.Localizer, err);
    // "place: text" as a finding.
    auto located = [&](bool error, const String& text) {
        // Inserts the severity after the first ": ", so "a.xfm:12: text" becomes "a.xfm:12:
        // warning: text".
        const size_t at = text.find(": ") + 2;
        findings.push_back(
            {error, text.substr(0, at) + (error ? "error: " : "warning: ") + text.substr(at)});
    };
    for (const String& u : forms.Unnamed) {
        located(false, u);
    }
    for (const String& m : forms.MissingLanguageFiles()) {
        located(true, m);
    }
    const bool baseGiven = !options.Base.empty();
    // A --base file wins; otherwise the forms' own texts serve as the base, and without forms that
    // base is empty.
    const TCatalog base = baseGiven ? Load(options.Base, options.BaseLanguageKey) : forms.Base;
    // Stale base strings are looked for only when a base file and forms are both given.
    if (baseGiven && !options.FormFiles.empty()) {
        // A base string the forms no longer have is stale: its widget was removed or renamed.
        for (const TEntry* b : base.Entries()) {
            bool isList = false;
            if (String problem = forms.Problem(b->Section, b->Name, isList); !problem.empty()) {
                findings.push_back({false, Format("%s: warning: the base string %s%s%s is stale: "
                                                  "%s",
                                                  options.Base, b->Section, kKeySeparator,
                                                  b->Name, problem)});
            }
        }
    }

    for (const TRawEntry& e : raw.Entries) {
        // The name's guess is passed in by reference, and the forms may correct it while resolving
        // the path.
        bool isList = LooksLikeList(e.Name);
        if (String problem = forms.Problem(e.Section, e.Name, isList); !problem.empty()) {
            findings.push_back({true, Format("%s: error: %s", where(e.Line), problem)});
            // A path that names nothing gets no list or base checks.
            continue;
        }
        if (isList) {
            CheckListValue(e, where(e.Line), findings);
        }
        if (const TEntry* b = base.Find(e.Section, e.Name)) {
            CompareWithBase(e, *b, where(e.Line), findings);
        } else if (baseGiven && !IsSettings(e.Section)) {
            findings.push_back({false, Format("%s: warning: %s%s%s is not in the base: obsolete "
                                              "(convert with --base leaves it out)",
                                              where(e.Line), e.Section, kKeySeparator, e.Name)});
        }
    }

    size_t errors = 0;
    for (const TFinding& f : findings) {
        out << f.Text << '\n';
        errors += f.Error ? 1 : 0;
    }
    out << Format("%s: %d errors, %d warnings\n", file, static_cast<int>(errors),
                  static_cast<int>(findings.size() - errors));
    return errors > 0 ? kExitFindings : kExitOk;
}

// Reads the input with the language key, attaches the base when one is given, and writes in one
// step.
int Convert(const TConvertOptions& options, std::ostream& out, std::ostream&) {
    const TFormat from = FormatOf(options.Input, options.From);
    const TFormat to = FormatOf(options.Output, options.To);
    RefuseSameFile(options.Output, options.Input);
    if (!options.Base.empty()) {
        RefuseSameFile(options.Output, options.Base);
    }
    TCatalog catalog = ReadCatalog(options.Input, from, options.Write.LanguageKey);
    if (!options.Base.empty()) {
        AttachBase(catalog, Load(options.Base, options.BaseLanguageKey));
    }
    WriteCatalog(catalog, options.Output, to, options.Write);
    size_t written = 0;
    for (const TEntry* e : catalog.Entries()) {
        // The count matches what the output holds: every string in PO and XLIFF, which keep
        // untranslated ones too, and otherwise only those written as translations.
        written += CarriesSource(to) || WrittenAsTranslation(*e, options.Write) ? 1 : 0;
    }
    out << Format("Wrote %d strings to %s (%s)\n", static_cast<int>(written), options.Output,
                  FormatName(to));
    return kExitOk;
}

} // namespace xo::xolocal
