// The command line of xolocal: one subcommand per command, each filling its options.
#include "tools/xolocal/Commands.h"

#include <CLI/CLI.hpp>

namespace xo::xolocal {

namespace {

// Printed right after the message for an unknown or missing command: the leading blank keeps it on
// the same line, and the trailing newline ends that line.
const char* const kCommandsHint =
    " (extract, stats, diff, check or convert; xolocal --help tells more)\n";
// Shown with the exit codes in the help footer of every subcommand, through AddFooter.
const char* const kFormats =
    "Formats by extension: .lng (language file), .lst (list file), .po, .pot, .xlf/.xliff "
    "(XLIFF 1.2; --format xliff2 for 2.0), .db/.sqlite (SQLite table of the dataset source: "
    "columns Section, Language, Name, Value; one language's rows, chosen by --language, by "
    "default the file's base name)";
const char* const kLanguageHelp =
    "Language key of the rows read from or written to an SQLite table (default: the file's "
    "base name, german.db: german)";
const char* const kBaseLanguageHelp =
    "Language key of the base's rows when the base is an SQLite table (default: its file's "
    "base name)";

// Both options are split at commas, so "--prop-names Caption,Hint" gives two items. Extract and
// check share this function, so both build forms with the same localizer settings.
void AddLocalizerOptions(CLI::App* cmd, TLocalizerOptions& options) {
    cmd->add_option("--prop-names", options.PropNames,
                    "Properties a form without a localizer of its own saves (default Caption, "
                    "Hint); NAME for every form or FORM:NAME for one")
        ->delimiter(',');
    cmd->add_option("--exclude", options.Excluded,
                    "Components such a form's localizer leaves out; NAME or FORM:NAME")
        ->delimiter(',');
}

// capture_default_str makes the help show the starting value of SourceLanguage ("en").
// TargetLanguage starts empty and shows no default.
void AddLanguageOptions(CLI::App* cmd, TWriteOptions& options) {
    cmd->add_option("--source-lang", options.SourceLanguage,
                    "Language code of the base texts (PO and XLIFF)")
        ->capture_default_str();
    cmd->add_option("--target-lang", options.TargetLanguage,
                    "Language code of the translation (PO and XLIFF)");
}

void AddFooter(CLI::App* cmd) {
    cmd->footer(String(kFormats) + "\n" + kExitCodesHelp);
}

// Every option is bound by reference into `options`, so the options must outlive the parse. Run
// keeps them on its stack for the whole call.
CLI::App* AddExtract(CLI::App& app, TExtractOptions& options) {
    CLI::App* cmdExtract = app.add_subcommand(
        "extract", "Build forms from their form files (and Qt windows from Designer files) and "
                   "write their original language as their localizers save it");
    // CLI11 checks that each form file exists during parsing, so Extract never sees a missing
    // input. The output file itself need not exist.
    cmdExtract->add_option("FORMFILE", options.FormFiles,
                           "Form files (.xfm) and Qt Designer files (.ui), in order")
        ->required()
        ->check(CLI::ExistingFile);
    cmdExtract->add_option("-o,--output", options.Output,
                           "Language to write; an existing one keeps its translations and gains "
                           "the new strings")
        ->required();
    cmdExtract->add_option("--format", options.Format, "Output format instead of the extension");
    cmdExtract->add_flag("--replace", options.Replace, "Write a fresh file over an existing one");
    cmdExtract->add_flag("--prune", options.Prune,
                         "Remove the strings of an existing file that the forms no longer have "
                         "(in the forms' sections); without it they are kept and named");
    cmdExtract->add_option("--language", options.Write.LanguageKey, kLanguageHelp);
    AddLocalizerOptions(cmdExtract, options.Localizer);
    AddLanguageOptions(cmdExtract, options.Write);
    AddFooter(cmdExtract);
    return cmdExtract;
}

// --fail-under is kept apart: it is given to the options only when it is on the command line.
CLI::App* AddStats(CLI::App& app, TStatsOptions& options, double& failUnder,
                   CLI::Option*& failOption) {
    CLI::App* cmdStats = app.add_subcommand(
        "stats", "How complete each language is against the base language");
    cmdStats->add_option("BASE", options.Base, "The base language (the extracted original)")
        ->required();
    cmdStats->add_option("LANG", options.Languages, "Languages to measure")->required();
    cmdStats->add_flag("--by-section", options.BySection, "A row per section too");
    cmdStats->add_flag("--json", options.Json, "JSON instead of a table");
    cmdStats->add_option("--language", options.LanguageKey, kLanguageHelp);
    cmdStats->add_option("--base-language", options.BaseLanguageKey, kBaseLanguageHelp);
    // The option is handed back so that Run can ask whether it was given. failUnder has no meaning
    // of its own until then, so an explicit 0 stays distinct from no threshold.
    failOption =
        cmdStats->add_option("--fail-under", failUnder,
                             "Exit with 1 when a language is less complete (percent)")
            ->check(CLI::Validator(
                        [](const std::string& text) {
                            // A CLI11 validator returns an empty string to accept and a message to
                            // reject. This one runs before the range check, so "abc" gets "not a
                            // number: abc" rather than a range complaint.
                            double value = 0;
                            return CLI::detail::lexical_cast(text, value)
                                       ? String()
                                       : "not a number: " + text;
                        },
                        "PERCENT", "a number"),
                    "a number")
            ->check(CLI::Range(0.0, 100.0));
    AddFooter(cmdStats);
    return cmdStats;
}

CLI::App* AddDiff(CLI::App& app, TDiffOptions& options) {
    CLI::App* cmdDiff =
        app.add_subcommand("diff", "What changed between two versions of a language");
    // Order matters: strings only in A are reported as removed, and strings only in B as added.
    cmdDiff->add_option("A", options.Old, "The older version")->required();
    cmdDiff->add_option("B", options.New, "The newer version")->required();
    cmdDiff->add_option("--language", options.LanguageKey, kLanguageHelp);
    AddFooter(cmdDiff);
    return cmdDiff;
}

CLI::App* AddCheck(CLI::App& app, TCheckOptions& options) {
    CLI::App* cmdCheck = app.add_subcommand(
        "check", "Find what a program would read wrongly in a language");
    // This sets the longer text shown by "check --help". The one-line text given to add_subcommand
    // is replaced by it.
    cmdCheck->description(
        "Find what a program would read wrongly in a language: values that do not decode, "
        "strings given twice, paths that name nothing in the forms or Qt Designer windows "
        "(unknown objects, properties the localizer does not handle, blanks around a path), "
        "placeholders (%s, %d) and accelerators (&) that differ from the base, list values that "
        "split where not meant, strings the base lacks (obsolete) and base strings the forms "
        "lack (stale), unnamed components of the forms and unnamed objects of Qt Designer "
        "files");
    cmdCheck->add_option("LANG", options.Language, "The language to check")->required();
    cmdCheck->add_option("--forms", options.FormFiles,
                         "Form files (.xfm) and Qt Designer files (.ui) whose objects and "
                         "properties the paths must name (both also give the base texts)")
        ->check(CLI::ExistingFile);
    cmdCheck->add_option("--base", options.Base, "The base language for placeholders and "
                                               "accelerators");
    cmdCheck->add_option("--language", options.LanguageKey, kLanguageHelp);
    cmdCheck->add_option("--base-language", options.BaseLanguageKey, kBaseLanguageHelp);
    AddLocalizerOptions(cmdCheck, options.Localizer);
    AddFooter(cmdCheck);
    return cmdCheck;
}

// skipFuzzy is bound outside the options because leaving fuzzy strings out is already the default.
// Run uses it only to refuse it together with --include-fuzzy.
CLI::App* AddConvert(CLI::App& app, TConvertOptions& options, bool& skipFuzzy) {
    CLI::App* cmdConvert = app.add_subcommand(
        "convert",
        "Convert a language between language files, list files, PO, XLIFF and SQLite tables");
    cmdConvert->add_option("IN", options.Input, "The file to read")->required();
    cmdConvert->add_option("OUT", options.Output, "The file to write")->required();
    cmdConvert->add_option("--base", options.Base,
                           "The base language (a .pot too): its texts become msgid / source, "
                           "its strings missing from IN are written untranslated, in its order; "
                           "strings of IN it lacks are obsolete (#~ in PO, left out of language "
                           "and list files and SQLite tables)");
    cmdConvert->add_option("--from", options.From, "Input format instead of the extension");
    // One option with two names: --format and --to fill the same field.
    cmdConvert->add_option("--format,--to", options.To, "Output format instead of the extension");
    cmdConvert->add_option("--language", options.Write.LanguageKey, kLanguageHelp);
    cmdConvert->add_option("--base-language", options.BaseLanguageKey, kBaseLanguageHelp);
    cmdConvert->add_flag("--include-fuzzy", options.Write.KeepFuzzy,
                         "Write fuzzy translations (a translator's or msgmerge's guess, to be "
                         "reviewed) to language and list files and SQLite tables; by default they "
                         "are left out, as msgfmt leaves them out, and the program shows its "
                         "original text");
    cmdConvert->add_flag("--skip-fuzzy", skipFuzzy, "Leave fuzzy translations out (the default)");
    AddLanguageOptions(cmdConvert, options.Write);
    AddFooter(cmdConvert);
    return cmdConvert;
}

} // namespace

// Parses the command line, runs at most one command and turns everything into an exit code. Normal
// output goes to `out`; complaints and the progress bar go to `err`.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("xolocal: languages of XoLocal programs for developers and translators", "xolocal");
    app.footer(kExitCodesHelp);
    // Zero subcommands are allowed at parse time, so --help and --version work alone. The missing
    // command is then reported below with its own message.
    app.require_subcommand(0, 1);
    app.fallthrough();
    // XO_VERSION is pasted into the string literal, so it must expand to a string literal.
    app.set_version_flag("--version", "xolocal " XO_VERSION);

    TExtractOptions extract;
    TStatsOptions stats;
    // A placeholder only: it is copied to stats.FailUnder only when --fail-under was counted.
    double failUnder = -1;
    CLI::Option* failOption = nullptr;
    TDiffOptions diff;
    TCheckOptions check;
    TConvertOptions convert;
    bool skipFuzzy = false;
    CLI::App* cmdExtract = AddExtract(app, extract);
    CLI::App* cmdStats = AddStats(app, stats, failUnder, failOption);
    CLI::App* cmdDiff = AddDiff(app, diff);
    CLI::App* cmdCheck = AddCheck(app, check);
    // Convert's App pointer is not kept. Once one subcommand is known to be parsed and it is none
    // of the other four, it must be convert.
    AddConvert(app, convert, skipFuzzy);

    try {
        // Help and version requests arrive as ParseErrors too. app.exit prints them and returns 0,
        // so they end with kExitOk rather than kExitError.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A first word that is no command is reported as one, not as an argument too many.
        if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-' &&
            dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
            err << "xolocal: unknown command '" << argv[1] << "'" << kCommandsHint;
            return kExitError;
        }
        const int code = app.exit(e, out, err);
        return code == 0 ? kExitOk : kExitError;
    }
    if (app.get_subcommands().empty()) {
        err << "xolocal: name a command" << kCommandsHint;
        return kExitError;
    }
    try {
        if (cmdExtract->parsed()) {
            return Extract(extract, out, err);
        }
        if (cmdStats->parsed()) {
            // count() is above zero only when --fail-under appeared, which leaves the optional
            // empty otherwise.
            if (failOption->count() > 0) {
                stats.FailUnder = failUnder;
            }
            return Stats(stats, out, err);
        }
        if (cmdDiff->parsed()) {
            return Diff(diff, out, err);
        }
        if (cmdCheck->parsed()) {
            return Check(check, out, err);
        }
        // The contradiction is checked only here because both flags belong to convert alone.
        if (skipFuzzy && convert.Write.KeepFuzzy) {
            err << "xolocal: --skip-fuzzy and --include-fuzzy contradict each other\n";
            return kExitError;
        }
        return Convert(convert, out, err);
    } catch (const Exception& e) {
        err << "xolocal: " << e.Message() << '\n';
        return kExitError;
    }
}

} // namespace xo::xolocal
