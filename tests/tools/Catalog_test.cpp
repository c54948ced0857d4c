/*
 * Tests that a catalog of translated strings survives conversion between language files, list
 * files, PO, XLIFF and SQLite tables, and that the catalog model orders, finds and refuses strings
 * as expected. CatalogTest adds one helper to the tool fixture, which writes a language file
 * through the program's own writer. Some tests drive the command line through Run and compare the
 * files it leaves. Others call TCatalog, ReadCatalog, WriteCatalog and FormatOf directly. The
 * SQLite tests also open the written table through the dataset language source, to show the tool
 * writes the rows that source reads.
 */
#include "platform/db/SQLiteTable.h"
#include "suite/XoLocalDBSource.h"
#include "suite/XoLocalSource.h"
#include "tests/tools/ToolFixture.h"
#include "tools/xolocal/Catalog.h"

#include <gmock/gmock.h>

using namespace xo;
using namespace xo::xolocal;
using ::testing::HasSubstr;

namespace {

// Fixture for catalog tests. It inherits Path, Run, Read and Write from the tool fixture, so every
// file lives in the test's own folder.
class CatalogTest : public tooltest::ToolTest {
protected:
    // A language file as the language-file source writes it.
    String WriteLanguage(const String& name,
                         const std::vector<std::tuple<String, String, String>>& entries) {
        // The file is built through the language-file writer itself, so its bytes are what a
        // program would save rather than text typed into the test.
        TXoLanguageFile file(Path(name));
        for (const auto& [section, ident, value] : entries) {
            file.WriteString(section, ident, value);
        }
        // Returns the full path, ready to pass to Run or to ReadFileBytes.
        return Path(name);
    }
};

// Values a translator's text holds: every one must come back byte for byte.
const std::vector<std::pair<String, String>> kHostile = {
    {"laCrLf.Caption", "Line one\r\nLine two"},
    {"laCr.Caption", "Vardel Xomira Component Suite\rDemo Application"},
    {"laLf.Caption", "one\ntwo\n"},
    {"laQuotes.Caption", "Say \"hi\" and \"\"bye\"\""},
    {"laTab.Caption", "Name:\tValue\t"},
    {"laHash.Caption", "No. #5 is #13#10 written out"},
    {"laLetters.Caption", "Gr\xC3\xBC\xC3\x9F" "e \xD0\x96\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB9 "
                          "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82"},
    {"laBlanks.Caption", "  padded  "},
    {"laControl.Caption", "bell\x07" "escape\x1B" "end"},
    {"laMarkup.Caption", "<b>&amp;</b> ]]> 50% & more"},
    {"laEquals.Caption", "a=b; c"},
    {"lbList.Items", "\"One\",\"Two words\",Three"},
};

// Converts one language into each format, using the base, and converts it back with no base. The
// result must equal the first file byte for byte, so quoting, line breaks, control characters,
// letters and list text all survive every format.
TEST_F(CatalogTest, ConversionsRoundTripByteForByte) {
    std::vector<std::tuple<String, String, String>> base;
    std::vector<std::tuple<String, String, String>> german;
    for (const auto& [name, value] : kHostile) {
        // The base holds every name with a value of its own. It only decides which names exist;
        // the values that must come back are German's.
        base.emplace_back("fmMain", name, "base of " + name);
        german.emplace_back("fmMain", name, value);
    }
    // The settings section comes back too (a string the base lacks is obsolete: PoFormat_test).
    german.emplace_back("General Settings", "FontCharSet", "RUSSIAN_CHARSET");
    // This string is in the base only. Byte equality at the end holds only if no format invents an
    // empty translation for it on the way back.
    base.emplace_back("fmAbout", "buOK.Caption", "&OK"); // untranslated: stays absent
    WriteLanguage("base.lng", base);
    const String original = WriteLanguage("german.lng", german);

    struct Case {
        const char* file;
        std::vector<String> there; // options of the way out
        std::vector<String> back;  // options of the way back
    };
    const Case cases[] = {
        {"german.po", {}, {}},
        {"german.xlf", {}, {}},
        {"german.xliff", {"--to", "xliff2"}, {"--from", "xliff2"}},
        {"german.lst", {}, {}},
        // The rows of the language "german", the file's base name, and of a named key in a table
        // that already holds another language.
        {"german.db", {}, {}},
        {"shared.sqlite", {"--language", "DE"}, {"--language", "DE"}},
    };
    // A French language goes into shared.sqlite before the loop. The DE case therefore writes into
    // a table that already holds rows of another language.
    WriteLanguage("other.lng", {{"fmMain", "laCrLf.Caption", "Andere"}});
    ASSERT_EQ(Run({"convert", Path("other.lng"), Path("shared.sqlite"), "--language", "FR"}).Code,
              kExitOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The way out is given the base, so the formats that store a source text get one.
        std::vector<String> there{"convert", original, Path(c.file), "--base", Path("base.lng")};
        there.insert(there.end(), c.there.begin(), c.there.end());
        ASSERT_EQ(Run(there).Code, kExitOk);
        // The way back has no base. Everything in back.lng must come from the converted file
        // alone.
        std::vector<String> back{"convert", Path(c.file), Path("back.lng")};
        back.insert(back.end(), c.back.begin(), c.back.end());
        const auto result = Run(back);
        ASSERT_EQ(result.Code, kExitOk) << result.Err;
        // Compared with the raw bytes of the original, not with a reparsed catalog, so a change of
        // quoting or line ends also fails.
        EXPECT_EQ(Read("back.lng"), ReadFileBytes(original));
    }
    // The other language of the shared table is still there, untouched.
    ASSERT_EQ(Run({"convert", Path("shared.sqlite"), Path("fr.lng"), "--language", "FR"}).Code,
              kExitOk);
    // Reading FR back gives the same text as the file it came from, so the six DE conversions did
    // not touch those rows.
    EXPECT_EQ(Read("fr.lng"), Read("other.lng"));
}

// Trace: the four Set calls give three entries. The fourth call matches fmMain/b regardless of
// letter case and replaces its name and value, giving B=4. The entry keeps its first place, and
// the section keeps its first spelling, fmMain.
TEST_F(CatalogTest, SettingAStringKeepsItsPlaceAndTheOrderOfSections) {
    TCatalog catalog;
    catalog.Set("fmMain", "b", "1");
    catalog.Set("fmAbout", "x", "2");
    catalog.Set("fmMain", "a", "3");
    catalog.Set("FMMAIN", "B", "4"); // replaces in place, ignoring case
    std::vector<String> seen;
    for (const TEntry* e : catalog.Entries()) {
        seen.push_back(e->Section + "/" + e->Name + "=" + e->Value);
    }
    EXPECT_THAT(seen, ::testing::ElementsAre("fmMain/B=4", "fmMain/a=3", "fmAbout/x=2"));
    // EraseSection also ignores case. It removes both fmMain entries and leaves only fmAbout/x.
    catalog.EraseSection("FMMAIN");
    EXPECT_EQ(catalog.Count(), 1u);
    // Find ignores case in both the section and the name.
    EXPECT_NE(catalog.Find("fmabout", "X"), nullptr);
}

// The expected text shows the language-file layout. Lines end in CRLF, each value is quoted, and a
// line break is written between quoted pieces as #13#10. Each section ends with a blank line.
TEST_F(CatalogTest, TheLanguageFileWriterWritesWhatTheSourceWrites) {
    TCatalog catalog;
    catalog.Set("fmMain", "tbuLanguage.Hint", "Select language");
    catalog.Set("fmMain", "stSample.Caption", "This is a sample text\r\nThis is another");
    catalog.Set("General Settings", "FontCharSet", "RUSSIAN_CHARSET");
    EXPECT_EQ(LanguageFileText(catalog),
              "[fmMain]\r\ntbuLanguage.Hint=\"Select language\"\r\n"
              "stSample.Caption=\"This is a sample text\"#13#10\"This is another\"\r\n\r\n"
              "[General Settings]\r\nFontCharSet=\"RUSSIAN_CHARSET\"\r\n\r\n");
}

// Each line is section::name=value. A line without the separator is skipped. An unquoted value is
// taken as it stands, and a quoted one is decoded like a language-file value.
TEST_F(CatalogTest, ListFilesReadAsTheDemonstrationReadsThem) {
    Write("dutch.lst", "fmMain::buSample1.Caption=\"Knop 1\"\r\n"
                       "no separator line\r\n"
                       "fmMain::laSampleCombo.Caption=Plain text\r\n"
                       "Additional Strings::sAppTitle=\"Titel\"#13#10\"x\"\r\n");
    const TCatalog catalog = ReadCatalog(Path("dutch.lst"), TFormat::Lst);
    ASSERT_EQ(catalog.Count(), 3u);
    EXPECT_EQ(catalog.Find("fmMain", "buSample1.Caption")->Value, "Knop 1");
    EXPECT_EQ(catalog.Find("fmMain", "laSampleCombo.Caption")->Value, "Plain text");
    EXPECT_EQ(catalog.Find("Additional Strings", "sAppTitle")->Value, "Titel\r\nx");
    // Line is the 1-based line in the file. It is 4 because the skipped line still counts.
    EXPECT_EQ(catalog.Find("Additional Strings", "sAppTitle")->Line, 4);
}

// Each writer refuses what its format cannot hold. A "::" inside a section would be read back as
// the separator of a list file, and the PO writer refuses both a NUL and the 8-bit bytes of
// latin1.
TEST_F(CatalogTest, WhatAFormatCannotHoldIsRefusedNamingTheString) {
    TCatalog catalog;
    catalog.Set("fm::Main", "a", "x");
    EXPECT_THROW(WriteCatalog(catalog, Path("x.lst"), TFormat::Lst), EToolError);
    TCatalog nul;
    // The length is given, so the NUL stays inside the string instead of ending it at "a".
    nul.Set("fmMain", "laNul.Caption", String("a\0b", 3));
    try {
        WriteCatalog(nul, Path("x.po"), TFormat::Po);
        FAIL() << "wrote a NUL into a PO file";
    } catch (const EToolError& e) {
        // The message names the string as section::name, so the user can find it.
        EXPECT_THAT(e.Message(), HasSubstr("fmMain::laNul.Caption holds a NUL"));
    }
    TCatalog latin1;
    latin1.Set("fmMain", "laOld.Caption", "Gr\xFC\xDF" "e");
    EXPECT_THROW(WriteCatalog(latin1, Path("x.po"), TFormat::Po), EToolError);
    // The XLIFF writer keeps even a NUL, as an inline code.
    WriteCatalog(nul, Path("x.xlf"), TFormat::Xliff12);
    EXPECT_EQ(ReadCatalog(Path("x.xlf"), TFormat::Xliff12).Find("fmMain", "laNul.Caption")->Value,
              String("a\0b", 3));
}

// The extension decides the format regardless of letter case and of a backslash path. A second
// argument names the format and overrides the extension. An unknown extension or name throws.
TEST_F(CatalogTest, FormatsComeFromTheExtensionOrTheirName) {
    EXPECT_EQ(FormatOf("Languages\\german.LNG"), TFormat::Lng);
    EXPECT_EQ(FormatOf("de.pot"), TFormat::Pot);
    EXPECT_EQ(FormatOf("de.xlf"), TFormat::Xliff12);
    EXPECT_EQ(FormatOf("de.xlf", "xliff2"), TFormat::Xliff20);
    EXPECT_THROW(FormatOf("de.txt"), EToolError);
    EXPECT_THROW(FormatOf("de.lng", "yaml"), EToolError);
    EXPECT_EQ(FormatOf("languages.sqlite"), TFormat::Sqlite);
    EXPECT_EQ(FormatOf("languages.dat", "sqlite"), TFormat::Sqlite);
}

// --- SQLite tables -----------------------------------------------------------------------------

TEST_F(CatalogTest, ExtractIntoATableGivesTheStringsOfTheLanguageFile) {
    const String forms = XO_DEMO_FORMS_DIR;
    const std::vector<String> extract{"extract", forms + "/MainF.xfm", forms + "/AboutF.xfm"};
    // Appends the given options to the extract command and expects it to succeed, showing stderr
    // if it does not.
    auto run = [&](std::vector<String> more) {
        std::vector<String> args = extract;
        args.insert(args.end(), more.begin(), more.end());
        const auto r = Run(args);
        EXPECT_EQ(r.Code, kExitOk) << r.Err;
    };
    run({"-o", Path("english.lng")});
    // Into a table that holds another language only: the new language's rows join it.
    TCatalog german;
    german.Set("fmMain", "buSample1.Caption", "Knopf");
    TWriteOptions de;
    de.LanguageKey = "DE";
    // The DE row goes in first, so the extract below writes into a table that already holds
    // another language.
    WriteCatalog(german, Path("languages.db"), TFormat::Sqlite, de);
    run({"-o", Path("languages.db"), "--language", "English"});
    // The DE row is still there after English was written beside it.
    EXPECT_EQ(ReadCatalog(Path("languages.db"), TFormat::Sqlite, "DE").Count(), 1u);
    ASSERT_EQ(Run({"convert", Path("languages.db"), Path("back.lng"), "--language", "English"}).Code,
              kExitOk);
    // Extracting into the table and converting back gives the same bytes as extracting straight
    // into a language file.
    EXPECT_EQ(Read("back.lng"), Read("english.lng"));
    EXPECT_GT(ReadCatalog(Path("languages.db"), TFormat::Sqlite, "English").Count(), 20u);

    // Extracting again keeps a translation made in the table and adds nothing twice.
    TCatalog edited = ReadCatalog(Path("languages.db"), TFormat::Sqlite, "English");
    // Find returns a pointer to the entry inside the catalog, so its value is edited in place
    // before the catalog is written back.
    edited.Find("fmMain", "buSample1.Caption")->Value = "Edited\r\nby hand";
    TWriteOptions english;
    english.LanguageKey = "English";
    WriteCatalog(edited, Path("languages.db"), TFormat::Sqlite, english);
    run({"-o", Path("languages.db"), "--language", "English"});
    const TCatalog again = ReadCatalog(Path("languages.db"), TFormat::Sqlite, "English");
    // The count is unchanged and the edit is kept. A second extract neither duplicates rows nor
    // overwrites a translation made in the table.
    EXPECT_EQ(again.Count(), edited.Count());
    EXPECT_EQ(again.Find("fmMain", "buSample1.Caption")->Value, "Edited\r\nby hand");
}

TEST_F(CatalogTest, TheTableIsTheOneTheDatasetSourceReads) {
    TCatalog catalog;
    catalog.Set("fmMain", "stSample.Caption", "Zeile 1\r\nZeile \"2\"");
    catalog.Set("fmMain", "laEmpty.Caption", "");
    catalog.Set("General Settings", "FontCharSet", "RUSSIAN_CHARSET");
    TWriteOptions german;
    german.LanguageKey = "DE";
    WriteCatalog(catalog, Path("languages.db"), TFormat::Sqlite, german);

    // A program's source over the same file finds every string under the key of its language.
    TOwned<TComponent> owner = MakeOwned<TComponent>(nullptr);
    // The table's database name is the test folder and its table name is the file, which is how
    // the SQLite dataset finds languages.db.
    auto* table = Create<TSQLiteTable>(owner.get());
    table->SetDatabaseName(Dir);
    table->SetTableName("languages.db");
    auto* source = Create<TXoDBLanguageSource>(owner.get());
    source->SetDataSet(table);
    // These field names must be the column names that WriteCatalog used. Otherwise the source
    // would find no rows.
    source->DataFields()->SetSectionField("Section");
    source->DataFields()->SetLanguageField("Language");
    source->DataFields()->SetNameField("Name");
    source->DataFields()->SetValueField("Value");
    // The entry is in name=key form. Its key DE is the LanguageKey the catalog was written under.
    source->Languages()->Add("Deutsch=DE");
    source->SetActiveLanguage(0);
    source->SetFormSection("fmMain");
    EXPECT_EQ(source->LoadString("stSample.Caption", "?"), "Zeile 1\r\nZeile \"2\"");
    // An empty value loads as empty, not as the default "?", so an empty row still counts as
    // present.
    EXPECT_EQ(source->LoadString("laEmpty.Caption", "?"), "");
    source->SetFormSection("General Settings");
    EXPECT_EQ(source->LoadString("FontCharSet", "?"), "RUSSIAN_CHARSET");
    // The language is deactivated before the same file is written again below.
    source->SetActiveLanguage(-1);

    // Writing the language again replaces its rows: a string removed from the catalog goes.
    catalog.EraseSection("General Settings");
    // A second write of DE replaces all its rows. The erased section is gone and the empty value
    // is still kept.
    WriteCatalog(catalog, Path("languages.db"), TFormat::Sqlite, german);
    const TCatalog back = ReadCatalog(Path("languages.db"), TFormat::Sqlite, "DE");
    EXPECT_EQ(back.Count(), 2u);
    EXPECT_EQ(back.Find("General Settings", "FontCharSet"), nullptr);
    EXPECT_EQ(back.Find("fmMain", "laEmpty.Caption")->Value, "");
}

TEST_F(CatalogTest, TablesThatCannotBeReadAreNamed) {
    TCatalog catalog;
    catalog.Set("fmMain", "a", "x");
    TWriteOptions german;
    german.LanguageKey = "German";
    WriteCatalog(catalog, Path("languages.db"), TFormat::Sqlite, german);
    // A table of another shape, in a file of its own name.
    Write("other.db", "");
    {
        TOwned<TSQLiteTable> t = MakeOwned<TSQLiteTable>(nullptr);
        t->SetDatabaseName(Dir);
        t->SetTableName("other.db");
        // This table has the column Lang instead of Language, so every read or write of it must
        // fail.
        t->CreateTable("Section", "Lang", "Name", "Value");
    }
    struct Case {
        std::vector<String> args;
        const char* message;
    };
    const Case cases[] = {
        // The file's base name is no language of the table: the ones it holds are named.
        {{"stats", Path("languages.db"), Path("languages.db")},
         "holds no strings of the language 'languages' (it holds German)"},
        {{"convert", Path("languages.db"), Path("x.lng"), "--language", "french"},
         "holds no strings of the language 'french'"},
        {{"diff", Path("missing.db"), Path("languages.db")}, "Cannot open file"},
        {{"convert", Path("other.db"), Path("x.lng")}, "has no column Language"},
        {{"convert", Path("languages.db"), Path("other.db"), "--language", "German"},
         "has no column Language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const auto r = Run(c.args);
        EXPECT_EQ(r.Code, kExitError);
        EXPECT_THAT(r.Err, HasSubstr(c.message));
    }
    // A failed convert leaves no output file, and the failures did not touch the German row
    // written first.
    EXPECT_FALSE(FileExists(Path("x.lng")));
    // The language written first is still whole.
    EXPECT_EQ(ReadCatalog(Path("languages.db"), TFormat::Sqlite, "German").Count(), 1u);
}

} // namespace
