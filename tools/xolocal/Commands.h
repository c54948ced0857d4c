// The commands of xolocal. Each takes its options and two streams (results, complaints) and
// returns the program's exit code:
//
//   0  done; for check no errors, for stats every language at or above --fail-under, for diff no
//      differences
//   1  check found errors, stats found a language under --fail-under, diff found differences
//   2  bad command line, or a file that cannot be read or written (the message names it)
#pragma once

#include "tools/xolocal/Catalog.h"
#include "tools/xolocal/Extract.h"

#include <iosfwd>
#include <optional>
#include <vector>

namespace xo::xolocal {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitError = 2;

// The text of the exit codes, as --help shows it.
extern const char* const kExitCodesHelp;

struct TExtractOptions {
    std::vector<String> FormFiles;
    String Output;
    String Format; // empty: by the output's extension
    TLocalizerOptions Localizer;
    // Write a fresh file instead of keeping the translations of an existing one.
    bool Replace = false;
    // Remove the strings of an existing file that the forms no longer give (in the forms'
    // sections); without it they are kept (obsolete in PO and XLIFF) and named.
    bool Prune = false;
    TWriteOptions Write;
};
int Extract(const TExtractOptions& options, std::ostream& out, std::ostream& err);

struct TStatsOptions {
    String Base;
    std::vector<String> Languages;
    bool BySection = false;
    bool Json = false;
    std::optional<double> FailUnder;
    String LanguageKey;     // the key of SQLite tables' rows; empty: each file's base name
    String BaseLanguageKey; // the same for the base
};
int Stats(const TStatsOptions& options, std::ostream& out, std::ostream& err);

struct TDiffOptions {
    String Old;
    String New;
    String LanguageKey; // the key of SQLite tables' rows; empty: each file's base name
};
int Diff(const TDiffOptions& options, std::ostream& out, std::ostream& err);

struct TCheckOptions {
    String Language;
    String Base;                        // optional: the base for placeholder and accelerator checks
    std::vector<String> FormFiles;      // optional: the forms paths must name
    TLocalizerOptions Localizer;
    String LanguageKey;     // the key of SQLite tables' rows; empty: each file's base name
    String BaseLanguageKey; // the same for the base
};
int Check(const TCheckOptions& options, std::ostream& out, std::ostream& err);

struct TConvertOptions {
    String Input;
    String Output;
    String Base;
    String From; // empty: by extension
    String To;
    // Write.LanguageKey is the key of SQLite tables' rows, read and written.
    TWriteOptions Write;
    String BaseLanguageKey; // the key of the base's rows; empty: its file's base name
};
int Convert(const TConvertOptions& options, std::ostream& out, std::ostream& err);

// The whole program: parses the command line (argv[0] is the program's name) and runs the command.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// --- pieces the commands are made of, for tests ------------------------------------------------

struct TStatsRow {
    String Language;
    String Section; // empty for the whole language
    std::size_t Base = 0;
    std::size_t Translated = 0;
    std::size_t Fuzzy = 0;
    std::size_t Missing = 0;
    std::size_t Obsolete = 0;
    std::size_t Identical = 0;
    double Complete = 100.0;
    // "Section::Name" of each obsolete string (in the language, not in the base), in order.
    std::vector<String> ObsoletePaths;
};
// The whole-language row first, then (bySection) one row per section of the base and per section
// only the language has. The reserved settings section is left out on both sides.
std::vector<TStatsRow> ComputeStats(const TCatalog& base, const TCatalog& language,
                                    const String& name, bool bySection);

// Printf-style placeholders of a text in order ("%s", "%d", "%-10.2f"; "%%" is none).
std::vector<String> Placeholders(std::string_view text);
// The accelerator characters of a caption: each "&" before a character other than "&".
std::size_t Accelerators(std::string_view text);
// Where the encoded form of a value breaks: empty when `raw` decodes completely (or is a plain
// value, which stands for itself), else what is wrong.
String EncodingProblem(std::string_view raw);

} // namespace xo::xolocal
