#include "suite/XoLocalSource.h"
#include "tests/tools/ToolFixture.h"
#include "tools/xolocal/Catalog.h"

#include <gmock/gmock.h>

using namespace xo;
using namespace xo::xolocal;
using ::testing::HasSubstr;

namespace {

class CatalogTest : public tooltest::ToolTest {
protected:
    // A language file as the language-file source writes it.
    String WriteLanguage(const String& name,
                         const std::vector<std::tuple<String, String, String>>& entries) {
        TXoLanguageFile file(Path(name));
        for (const auto& [section, ident, value] : entries) {
            file.WriteString(section, ident, value);
        }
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

TEST_F(CatalogTest, ConversionsRoundTripByteForByte) {
    std::vector<std::tuple<String, String, String>> base;
    std::vector<std::tuple<String, String, String>> german;
    for (const auto& [name, value] : kHostile) {
        base.emplace_back("fmMain", name, "base of " + name);
        german.emplace_back("fmMain", name, value);
    }
    // A string only the language has, and the settings section, come back too.
    german.emplace_back("fmMain", "laGone.Caption", "obsolete\r\nbut kept");
    german.emplace_back("General Settings", "FontCharSet", "RUSSIAN_CHARSET");
    base.emplace_back("fmAbout", "buOK.Caption", "&OK"); // untranslated: stays absent
    WriteLanguage("base.lng", base);
    const String original = WriteLanguage("german.lng", german);

    struct Case {
        const char* file;
        std::vector<String> extra;
    };
    const Case cases[] = {
        {"german.po", {}},
        {"german.xlf", {}},
        {"german.xliff", {"--to", "xliff2"}},
        {"german.lst", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<String> there{"convert", original, Path(c.file), "--base", Path("base.lng")};
        there.insert(there.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(Run(there).Code, kExitOk);
        const auto back = Run({"convert", Path(c.file), Path("back.lng"), "--from",
                               c.extra.empty() ? String() : c.extra.back()});
        ASSERT_EQ(back.Code, kExitOk) << back.Err;
        EXPECT_EQ(Read("back.lng"), ReadFileBytes(original));
    }
}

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
    catalog.EraseSection("FMMAIN");
    EXPECT_EQ(catalog.Count(), 1u);
    EXPECT_NE(catalog.Find("fmabout", "X"), nullptr);
}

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
    EXPECT_EQ(catalog.Find("Additional Strings", "sAppTitle")->Line, 4);
}

TEST_F(CatalogTest, WhatAFormatCannotHoldIsRefusedNamingTheString) {
    TCatalog catalog;
    catalog.Set("fm::Main", "a", "x");
    EXPECT_THROW(WriteCatalog(catalog, Path("x.lst"), TFormat::Lst), EToolError);
    TCatalog nul;
    nul.Set("fmMain", "laNul.Caption", String("a\0b", 3));
    try {
        WriteCatalog(nul, Path("x.po"), TFormat::Po);
        FAIL() << "wrote a NUL into a PO file";
    } catch (const EToolError& e) {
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

TEST_F(CatalogTest, FormatsComeFromTheExtensionOrTheirName) {
    EXPECT_EQ(FormatOf("Languages\\german.LNG"), TFormat::Lng);
    EXPECT_EQ(FormatOf("de.pot"), TFormat::Pot);
    EXPECT_EQ(FormatOf("de.xlf"), TFormat::Xliff12);
    EXPECT_EQ(FormatOf("de.xlf", "xliff2"), TFormat::Xliff20);
    EXPECT_THROW(FormatOf("de.txt"), EToolError);
    EXPECT_THROW(FormatOf("de.lng", "yaml"), EToolError);
    // The SQLite table is not there yet: a clear error, not a file in another format.
    const auto r = Run({"convert", WriteLanguage("a.lng", {{"s", "n", "v"}}), Path("a.db")});
    EXPECT_EQ(r.Code, kExitError);
    EXPECT_THAT(r.Err, HasSubstr("SQLite tables are not available"));
}

} // namespace
