/*
 * Tests the tool's PO support by running its convert and check commands on files written into the
 * fixture's directory, then reading the results back with ReadCatalog or as raw text. Several
 * tests also run the gettext programs msgfmt, msginit and msgmerge through Shell, which must find
 * them on the path; their output is collected in shell.log. The fixture's SetUp writes an English
 * base and a German translation before every test, and the tests build on the differences between
 * those two files.
 */
#include "tests/tools/ToolFixture.h"
#include "tools/xolocal/Catalog.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace xo;
using namespace xo::xolocal;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class PoFormat : public tooltest::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // The base holds three strings: Caption; laInfo.Caption, whose # codes give CR LF, a tab
        // and character 1 between quoted parts with doubled quotes; and miFile.Caption, with an
        // accelerator and a %s placeholder. That is why a template made from it has a count of 3.
        Write("english.lng", "[fmMain]\r\n"
                             "Caption=\"Demo application\"\r\n"
                             "laInfo.Caption=\"Line one\"#13#10\"Line \"\"two\"\"\"#9#1\"\"\r\n"
                             "miFile.Caption=\"&File %s\"\r\n"
                             "\r\n");
        // The translation leaves miFile.Caption out, drops the tab and character 1 from laInfo,
        // and adds laOld.Caption, which the base lacks, so a conversion against the base has one
        // obsolete string.
        Write("german.lng", "[fmMain]\r\n"
                            "Caption=\"Demo auf Deutsch\"\r\n"
                            "laInfo.Caption=\"Zeile eins\"#13#10\"Zeile \"\"zwei\"\"\"\r\n"
                            "laOld.Caption=\"Veraltet\"\r\n"
                            "\r\n");
    }
};

TEST_F(PoFormat, OutputPassesMsgfmtCheck) {
    // With --base, each translation is paired with its base text, and --target-lang names the
    // language in the header.
    ASSERT_EQ(Run({"convert", Path("german.lng"), Path("german.po"), "--base",
                   Path("english.lng"), "--target-lang", "de"})
                  .Code,
              kExitOk);
    // Converting without a base writes a template: msgids only, with empty msgstrs.
    ASSERT_EQ(Run({"convert", Path("english.lng"), Path("english.pot")}).Code, kExitOk);
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + Path("german.po")), 0) << Read("shell.log");
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + Path("english.pot")), 0) << Read("shell.log");
    const String po = Read("german.po");
    EXPECT_THAT(po, HasSubstr("msgctxt \"fmMain::laInfo.Caption\"\n"));
    // laOld has no base text, so it is written as a commented-out obsolete entry rather than
    // dropped.
    EXPECT_THAT(po, HasSubstr("#~ msgctxt \"fmMain::laOld.Caption\"")); // obsolete, kept
}

TEST_F(PoFormat, WhatMsginitAndMsgmergeWriteReadsBack) {
    ASSERT_EQ(Run({"convert", Path("english.lng"), Path("english.pot")}).Code, kExitOk);
    ASSERT_EQ(Shell("msginit --no-translator -l de_DE.UTF-8 -i " + Path("english.pot") + " -o " +
                    Path("init.po")),
              0)
        << Read("shell.log");
    const TCatalog fresh = ReadCatalog(Path("init.po"), TFormat::Po);
    // msginit copies the template's three entries and translates none of them.
    ASSERT_EQ(fresh.Count(), 3u);
    for (const TEntry* e : fresh.Entries()) {
        EXPECT_FALSE(e->Translated) << e->Name;
    }
    // Reading the PO turns the language file's codes into real characters: #13#10 becomes CR LF,
    // #9 a tab, #1 byte 1, and a doubled quote one quote.
    EXPECT_EQ(*fresh.Find("fmMain", "laInfo.Caption")->Source, "Line one\r\nLine \"two\"\t\x01");

    // The translator's file against a base whose caption changed and which gained a string.
    ASSERT_EQ(Run({"convert", Path("german.lng"), Path("german.po"), "--base",
                   Path("english.lng")})
                  .Code,
              kExitOk);
    // The new base changes Caption by one letter, keeps laInfo, drops miFile and adds laNew, so
    // msgmerge has a changed text, an unchanged one, a new one and lost ones to handle.
    Write("english2.lng", "[fmMain]\r\nCaption=\"Demo applications\"\r\n"
                          "laInfo.Caption=\"Line one\"#13#10\"Line \"\"two\"\"\"#9#1\"\"\r\n"
                          "laNew.Caption=\"New\"\r\n\r\n");
    ASSERT_EQ(Run({"convert", Path("english2.lng"), Path("english2.pot")}).Code, kExitOk);
    ASSERT_EQ(Shell("msgmerge -q -o " + Path("merged.po") + " " + Path("german.po") + " " +
                    Path("english2.pot")),
              0)
        << Read("shell.log");
    const TCatalog merged = ReadCatalog(Path("merged.po"), TFormat::Po);
    const TEntry* caption = merged.Find("fmMain", "Caption");
    ASSERT_NE(caption, nullptr);
    // msgmerge keeps the old German caption as a guess and marks it fuzzy.
    EXPECT_TRUE(caption->Fuzzy);
    EXPECT_EQ(caption->Value, "Demo auf Deutsch");
    EXPECT_EQ(merged.Find("fmMain", "laInfo.Caption")->Value, "Zeile eins\r\nZeile \"zwei\"");
    EXPECT_FALSE(merged.Find("fmMain", "laNew.Caption")->Translated);
    EXPECT_TRUE(merged.Find("fmMain", "laOld.Caption")->Obsolete);

    // Back to a language file: the sure translations only. msgmerge's guess for the changed
    // caption is fuzzy and the string the base lost is obsolete: neither ships, unless fuzzy ones
    // are asked for (obsolete ones never).
    ASSERT_EQ(Run({"convert", Path("merged.po"), Path("back.lng")}).Code, kExitOk);
    // Only laInfo's translation is sure: Caption is fuzzy, laNew is untranslated and laOld is
    // obsolete.
    EXPECT_EQ(Read("back.lng"), "[fmMain]\r\n"
                                "laInfo.Caption=\"Zeile eins\"#13#10\"Zeile \"\"zwei\"\"\"\r\n\r\n");
    ASSERT_EQ(Run({"convert", Path("merged.po"), Path("guess.lng"), "--include-fuzzy"}).Code,
              kExitOk);
    EXPECT_EQ(Read("guess.lng"), "[fmMain]\r\nCaption=\"Demo auf Deutsch\"\r\n"
                                 "laInfo.Caption=\"Zeile eins\"#13#10\"Zeile \"\"zwei\"\"\"\r\n\r\n");
    // The other output formats follow the same rule and hold only that one translation.
    for (const char* format : {"lst", "db"}) {
        SCOPED_TRACE(format);
        const String out = Path(Format("merged.%s", format));
        ASSERT_EQ(Run({"convert", Path("merged.po"), out}).Code, kExitOk);
        const TCatalog written = ReadCatalog(out, FormatOf(out));
        EXPECT_EQ(written.Count(), 1u);
        EXPECT_NE(written.Find("fmMain", "laInfo.Caption"), nullptr);
    }
}

TEST_F(PoFormat, BadFilesAreReportedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const String header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const String plural = header + "msgctxt \"fmMain::a\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
                                   "msgctxt \"fmMain::files\"\nmsgid \"%d file\"\n"
                                   "msgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\n"
                                   "msgstr[1] \"%d Dateien\"\n";
    // The second context differs from the first only in case, and that still counts as the same
    // key.
    const String twice = header + "msgctxt \"fmMain::a\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
                                  "msgctxt \"fmMain::A\"\nmsgid \"other\"\nmsgstr \"z\"\n";
    const String noContext = header + "msgctxt \"fmMain::a\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
                                      "#, fuzzy\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n";
    const Case cases[] = {
        {"msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgctxt \"fmMain::a\"\nmsgid \"x\nmsgstr \"y\"\n",
         "bad.po:7: end-of-line within string"},
        {noContext.c_str(), "bad.po:10: the message \"Hello\" has no context naming its section "
                            "and string"},
        {plural.c_str(), "bad.po:10: the message fmMain::files has plural forms"},
        {twice.c_str(), "bad.po:10: the context fmMain::A occurs again (first on line 6)"},
        {"msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
         "the file is in iso-8859-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Write("bad.po", c.text);
        const auto r = Run({"convert", Path("bad.po"), Path("out.lng")});
        EXPECT_EQ(r.Code, kExitError);
        EXPECT_THAT(r.Err, HasSubstr(c.message));
    }
}

// What other tools write: a byte-order mark (editors elsewhere), a template as the base (its
// texts are its msgids; msgstr is empty), and a context that would start a new line or section
// in a language file.
TEST_F(PoFormat, ReadsWhatOtherToolsWriteAndRefusesWhatWouldBreakALanguageFile) {
    // The file begins with the mark, and its header text sits on msgstr's own line rather than on
    // a continuation line; both must still read.
    Write("bom.po", "\xEF\xBB\xBFmsgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                    "msgctxt \"fmMain::Caption\"\nmsgid \"Demo\"\nmsgstr \"Vorf\xC3\xBChrung\"\n");
    ASSERT_EQ(Run({"convert", Path("bom.po"), Path("bom.lng")}).Code, kExitOk);
    EXPECT_EQ(Read("bom.lng"), "[fmMain]\r\nCaption=\"Vorf\xC3\xBChrung\"\r\n\r\n");

    // The template as the base of check: its placeholders and accelerators, not empty texts.
    ASSERT_EQ(Run({"convert", Path("english.lng"), Path("base.pot")}).Code, kExitOk);
    // The translation keeps the base's & accelerator and %s placeholder, so the check finds
    // nothing.
    Write("good.lng", "[fmMain]\r\nmiFile.Caption=\"&Datei %s\"\r\n\r\n");
    const auto check = Run({"check", Path("good.lng"), "--base", Path("base.pot")});
    EXPECT_EQ(check.Code, kExitOk) << check.Out;
    EXPECT_THAT(check.Out, HasSubstr("0 errors, 0 warnings"));
    // Dropping both the accelerator and the placeholder gives one error and one warning.
    Write("bad.lng", "[fmMain]\r\nmiFile.Caption=\"Datei\"\r\n\r\n");
    EXPECT_THAT(Run({"check", Path("bad.lng"), "--base", Path("base.pot")}).Out,
                HasSubstr("1 errors, 1 warnings"));

    // Escaped line breaks in a context would split a key over lines or open a new section in the
    // output, so both entries are refused.
    Write("evil.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                     "msgctxt \"fmMain::a\\n[Evil]\\nb\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
                     "msgctxt \"fmMain\\r\\nlaX::Caption\"\nmsgid \"x\"\nmsgstr \"y\"\n");
    for (const char* out : {"evil.lng", "evil.lst"}) {
        SCOPED_TRACE(out);
        const auto r = Run({"convert", Path("evil.po"), Path(out)});
        EXPECT_EQ(r.Code, kExitError);
        EXPECT_THAT(r.Err, HasSubstr("holds a line break"));
        // A refused conversion leaves no partial output behind.
        EXPECT_FALSE(std::filesystem::exists(Path(out)));
    }
}

// A translation that is empty on purpose is no untranslated string: it comes back as an empty
// value, through a PO file alone and through one made against a base.
TEST_F(PoFormat, AnEmptyTranslationSurvivesTheRoundTrip) {
    // laInfo is translated to an empty string on purpose, while miFile has no translation at all.
    Write("empty.lng", "[fmMain]\r\nCaption=\"Demo auf Deutsch\"\r\nlaInfo.Caption=\"\"\r\n\r\n");
    for (bool withBase : {false, true}) {
        SCOPED_TRACE(withBase ? "with a base" : "alone");
        std::vector<String> there{"convert", Path("empty.lng"), Path("empty.po")};
        if (withBase) {
            there.insert(there.end(), {"--base", Path("english.lng")});
        }
        ASSERT_EQ(Run(there).Code, kExitOk);
        EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + Path("empty.po")), 0) << Read("shell.log");
        ASSERT_EQ(Run({"convert", Path("empty.po"), Path("back.lng")}).Code, kExitOk);
        // miFile.Caption of the base is untranslated and stays absent.
        EXPECT_EQ(Read("back.lng"), Read("empty.lng"));
    }
}

// What translators meet in a PO file of ours: strings in the order of the base (untranslated ones
// among the others), a note on list values that keeps their syntax, and a header msgfmt accepts
// without a warning.
TEST_F(PoFormat, WrittenForTranslators) {
    // The base fixes the order Caption, cbColour.Items, laLast, and its list value holds an item
    // quoted because it contains a space.
    Write("lists.lng", "[fmMain]\r\nCaption=\"Demo\"\r\ncbColour.Items=\"Red,\"\"Light blue\"\"\"\r\n"
                       "laLast.Caption=\"Last\"\r\n\r\n");
    // The translation gives its strings in another order and leaves the list out, yet the PO must
    // follow the base's order.
    Write("partial.lng", "[fmMain]\r\nlaLast.Caption=\"Zuletzt\"\r\nCaption=\"Vorf\"\r\n\r\n");
    ASSERT_EQ(Run({"convert", Path("partial.lng"), Path("partial.po"), "--base",
                   Path("lists.lng"), "--target-lang", "de"})
                  .Code,
              kExitOk);
    const String po = Read("partial.po");
    const size_t caption = po.find("msgctxt \"fmMain::Caption\"");
    const size_t list = po.find("msgctxt \"fmMain::cbColour.Items\"");
    const size_t last = po.find("msgctxt \"fmMain::laLast.Caption\"");
    ASSERT_NE(last, String::npos) << po;
    EXPECT_LT(caption, list);
    EXPECT_LT(list, last);
    // The note on list syntax belongs to the list's entry, which lies between Caption and laLast,
    // and does not appear in the header or before the first message.
    EXPECT_THAT(po.substr(caption, last - caption),
                HasSubstr("#. A list, one item after the other, separated by commas."));
    EXPECT_THAT(po.substr(0, caption), Not(HasSubstr("#. A list")));
    // The header carries no template placeholder for the revision date.
    EXPECT_THAT(po, Not(HasSubstr("YEAR-MO-DA")));
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + Path("partial.po")), 0);
    // An empty log means msgfmt accepted the file without a single warning.
    EXPECT_EQ(Read("shell.log"), "");
}

// The translation's language travels with its strings: from a PO header into XLIFF and PO.
TEST_F(PoFormat, TheLanguageOfTheTranslationIsKept) {
    // There is no base here: the language comes only from --target-lang and is stored in the PO
    // header.
    ASSERT_EQ(Run({"convert", Path("german.lng"), Path("german.po"), "--target-lang", "de"}).Code,
              kExitOk);
    EXPECT_EQ(ReadCatalog(Path("german.po"), TFormat::Po).Language(), "de");
    // Converting PO to PO and PO to XLIFF takes the language from the source file's header.
    for (const char* output : {"again.po", "german.xlf"}) {
        ASSERT_EQ(Run({"convert", Path("german.po"), Path(output)}).Code, kExitOk);
    }
    EXPECT_THAT(Read("again.po"), HasSubstr("\"Language: de\\n\""));
    EXPECT_THAT(Read("german.xlf"), HasSubstr("target-language=\"de\""));
}

// Programs writing one PO file at the same time never leave a mixed or cut file: each write takes
// the file's place whole.
TEST_F(PoFormat, ConcurrentWritersLeaveAWholeFile) {
    String big = "[fmMain]\r\n";
    // Three thousand entries make each write large, so the writers' runs overlap.
    for (int i = 0; i < 3000; ++i) {
        big += Format("laLabel%d.Caption=\"Text number %d of the big window\"\r\n", i, i);
    }
    Write("big.lng", big);
    const String convert = String(XO_XOLOCAL_PROGRAM) + " convert " + Path("big.lng") + " " +
                           Path("keep.po") + " >/dev/null 2>&1";
    String script;
    // The script starts eight conversions into the same keep.po in the background and then waits
    // for all of them.
    for (int writer = 0; writer < 8; ++writer) {
        script += convert + " & ";
    }
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Shell("bash -c '" + script + "wait'"), 0);
        const TCatalog read = ReadCatalog(Path("keep.po"), TFormat::Po);
        // Every round must leave a file that parses with all 3000 entries, whichever writer
        // finished last.
        EXPECT_EQ(read.Count(), 3000u);
    }
    // The directory must hold only the files the test and fixture made.
    for (const auto& entry : std::filesystem::directory_iterator(Dir)) {
        const String name = entry.path().filename().string();
        EXPECT_TRUE(name == "big.lng" || name == "keep.po" || name == "english.lng" ||
                    name == "german.lng" || name == "shell.log")
            << name; // no temporary file is left behind
    }
}

} // namespace
