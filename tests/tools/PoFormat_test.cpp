#include "tests/tools/ToolFixture.h"
#include "tools/xolocal/Catalog.h"

#include <gmock/gmock.h>

using namespace xo;
using namespace xo::xolocal;
using ::testing::HasSubstr;

namespace {

class PoFormat : public tooltest::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Write("english.lng", "[fmMain]\r\n"
                             "Caption=\"Demo application\"\r\n"
                             "laInfo.Caption=\"Line one\"#13#10\"Line \"\"two\"\"\"#9#1\"\"\r\n"
                             "miFile.Caption=\"&File %s\"\r\n"
                             "\r\n");
        Write("german.lng", "[fmMain]\r\n"
                            "Caption=\"Demo auf Deutsch\"\r\n"
                            "laInfo.Caption=\"Zeile eins\"#13#10\"Zeile \"\"zwei\"\"\"\r\n"
                            "laOld.Caption=\"Veraltet\"\r\n"
                            "\r\n");
    }
};

TEST_F(PoFormat, OutputPassesMsgfmtCheck) {
    ASSERT_EQ(Run({"convert", Path("german.lng"), Path("german.po"), "--base",
                   Path("english.lng"), "--target-lang", "de"})
                  .Code,
              kExitOk);
    ASSERT_EQ(Run({"convert", Path("english.lng"), Path("english.pot")}).Code, kExitOk);
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + Path("german.po")), 0) << Read("shell.log");
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + Path("english.pot")), 0) << Read("shell.log");
    const String po = Read("german.po");
    EXPECT_THAT(po, HasSubstr("msgctxt \"fmMain::laInfo.Caption\"\n"));
    EXPECT_THAT(po, HasSubstr("#~ msgctxt \"fmMain::laOld.Caption\"")); // obsolete, kept
}

TEST_F(PoFormat, WhatMsginitAndMsgmergeWriteReadsBack) {
    ASSERT_EQ(Run({"convert", Path("english.lng"), Path("english.pot")}).Code, kExitOk);
    ASSERT_EQ(Shell("msginit --no-translator -l de_DE.UTF-8 -i " + Path("english.pot") + " -o " +
                    Path("init.po")),
              0)
        << Read("shell.log");
    const TCatalog fresh = ReadCatalog(Path("init.po"), TFormat::Po);
    ASSERT_EQ(fresh.Count(), 3u);
    for (const TEntry* e : fresh.Entries()) {
        EXPECT_FALSE(e->Translated) << e->Name;
    }
    EXPECT_EQ(*fresh.Find("fmMain", "laInfo.Caption")->Source, "Line one\r\nLine \"two\"\t\x01");

    // The translator's file against a base whose caption changed and which gained a string.
    ASSERT_EQ(Run({"convert", Path("german.lng"), Path("german.po"), "--base",
                   Path("english.lng")})
                  .Code,
              kExitOk);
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
    EXPECT_TRUE(caption->Fuzzy);
    EXPECT_EQ(caption->Value, "Demo auf Deutsch");
    EXPECT_EQ(merged.Find("fmMain", "laInfo.Caption")->Value, "Zeile eins\r\nZeile \"zwei\"");
    EXPECT_FALSE(merged.Find("fmMain", "laNew.Caption")->Translated);
    EXPECT_TRUE(merged.Find("fmMain", "laOld.Caption")->Obsolete);

    // Back to a language file: the sure translations only. msgmerge's guess for the changed
    // caption is fuzzy and the string the base lost is obsolete: neither ships, unless fuzzy ones
    // are asked for (obsolete ones never).
    ASSERT_EQ(Run({"convert", Path("merged.po"), Path("back.lng")}).Code, kExitOk);
    EXPECT_EQ(Read("back.lng"), "[fmMain]\r\n"
                                "laInfo.Caption=\"Zeile eins\"#13#10\"Zeile \"\"zwei\"\"\"\r\n\r\n");
    ASSERT_EQ(Run({"convert", Path("merged.po"), Path("guess.lng"), "--include-fuzzy"}).Code,
              kExitOk);
    EXPECT_EQ(Read("guess.lng"), "[fmMain]\r\nCaption=\"Demo auf Deutsch\"\r\n"
                                 "laInfo.Caption=\"Zeile eins\"#13#10\"Zeile \"\"zwei\"\"\"\r\n\r\n");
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
    const Case cases[] = {
        {"msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgctxt \"fmMain::a\"\nmsgid \"x\nmsgstr \"y\"\n",
         "bad.po:7: end-of-line within string"},
        {"msgid \"Hello\"\nmsgstr \"Hallo\"\n",
         "the message \"Hello\" has no context naming its section and string"},
        {"msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
         "the file is in iso-8859-1"},
    };
    for (const Case& c : cases) {
        Write("bad.po", c.text);
        const auto r = Run({"convert", Path("bad.po"), Path("out.lng")});
        EXPECT_EQ(r.Code, kExitError);
        EXPECT_THAT(r.Err, HasSubstr(c.message));
    }
}

} // namespace
