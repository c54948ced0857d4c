/*
 * Tests each command of the command-line tool (stats, diff, check, extract and convert) through
 * Run, checking stdout, stderr and the exit code. kExitOk means success, kExitFindings means the
 * command found problems or differences, and kExitError means it could not run. The fixture writes
 * an eight-string English base and a German language chosen to give every kind of count. Write
 * faults are injected with a faulty file system, put in place through TUseFileSystem only while
 * Run executes, to show that outputs are written whole or not at all. Further tests cover inputs
 * and outputs that are not regular files, an output that is also an input, and small helpers of
 * the check command.
 */
#include "tests/support/TestFileSystems.h"
#include "tests/tools/ToolFixture.h"
#include "tools/xolocal/Commands.h"

#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

using namespace xo;
using namespace xo::xolocal;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Fixture whose SetUp writes english.lng and german.lng into the test folder before each test.
class Commands : public tooltest::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // Eight strings in two sections.
        Write("english.lng", "[fmMain]\r\nCaption=\"Demo\"\r\nmiFile.Caption=\"&File\"\r\n"
                             "laCount.Caption=\"%d files in %s\"\r\nlaA.Caption=\"A\"\r\n"
                             "laB.Caption=\"B\"\r\nlaC.Caption=\"OK\"\r\n\r\n"
                             "[fmAbout]\r\nCaption=\"About\"\r\nbuOK.Caption=\"&OK\"\r\n\r\n");
        // fmMain: 4 translated (one identical to the base), one empty, one missing, one
        // obsolete; fmAbout: 1 translated, 1 missing. The settings section does not count.
        Write("german.lng", "[fmMain]\r\nCaption=\"Demo-Programm\"\r\nmiFile.Caption=\"&Datei\"\r\n"
                            "laCount.Caption=\"%d Dateien in %s\"\r\nlaC.Caption=\"OK\"\r\n"
                            "laB.Caption=\"\"\r\nlaGone.Caption=\"Weg\"\r\n\r\n"
                            "[fmAbout]\r\nCaption=\"Info\"\r\n\r\n"
                            "[General Settings]\r\nFontCharSet=\"ANSI_CHARSET\"\r\n\r\n");
    }
};

// German, traced against the eight base strings. Translated is 5: Caption, miFile, laCount and laC
// in fmMain, plus Caption in fmAbout. Missing is 3: laA, laB (empty counts as missing) and buOK.
// Obsolete is 1 (laGone), identical is 1 (laC, "OK" in both), and 5 of 8 gives 62.5.
TEST_F(Commands, StatsCountsEachLanguageAgainstTheBase) {
    const TCatalog base = ReadCatalog(Path("english.lng"), TFormat::Lng);
    const TCatalog german = ReadCatalog(Path("german.lng"), TFormat::Lng);
    // The rows are an overall row with an empty section name, then one row per section in base
    // order. The settings section is never counted.
    const std::vector<TStatsRow> rows = ComputeStats(base, german, "german", true);
    ASSERT_EQ(rows.size(), 3u);
    struct Want {
        const char* section;
        size_t base, translated, missing, obsolete, identical;
        double complete;
    };
    const Want want[] = {{"", 8, 5, 3, 1, 1, 62.5}, {"fmMain", 6, 4, 2, 1, 1, 100.0 * 4 / 6},
                         {"fmAbout", 2, 1, 1, 0, 0, 50.0}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(want[i].section);
        EXPECT_EQ(rows[i].Section, want[i].section);
        EXPECT_EQ(rows[i].Base, want[i].base);
        EXPECT_EQ(rows[i].Translated, want[i].translated);
        EXPECT_EQ(rows[i].Missing, want[i].missing);
        EXPECT_EQ(rows[i].Obsolete, want[i].obsolete);
        EXPECT_EQ(rows[i].Identical, want[i].identical);
        EXPECT_DOUBLE_EQ(rows[i].Complete, want[i].complete);
    }

    // The JSON output also reports fuzzy, always 0 for a language file, and names each obsolete
    // string as section::path.
    const auto json = Run({"stats", Path("english.lng"), Path("german.lng"), "--json"});
    EXPECT_EQ(json.Code, kExitOk);
    EXPECT_EQ(json.Out, "{\"base\": \"" + Path("english.lng") + "\", \"languages\": [{\"file\": \"" +
                            Path("german.lng") +
                            "\", \"base\": 8, \"translated\": 5, \"fuzzy\": 0, \"missing\": 3, "
                            "\"obsolete\": 1, \"identical\": 1, \"complete\": 62.5, "
                            "\"obsolete_paths\": [\"fmMain::laGone.Caption\"]}]}\n");
    const auto table = Run({"stats", Path("english.lng"), Path("german.lng"), "--by-section"});
    // One row of the by-section table. The columns are section, base, translated, fuzzy, missing,
    // obsolete and identical, then the percentage.
    EXPECT_THAT(table.Out, HasSubstr("  fmAbout     2           1      0        1         0  "
                                     "        0     50.0%\n"));
    // Obsolete strings by name, not only counted.
    EXPECT_THAT(table.Out, HasSubstr("german.lng: 1 obsolete (not in the base; check names them, "
                                     "convert with --base leaves them out):\n"
                                     "  fmMain::laGone.Caption\n"));
}

// German is 62.5% complete. A limit equal to that passes, because only being under the limit
// fails; 62.6 and 100 fail with kExitFindings. A limit above 100 is refused as a usage error.
TEST_F(Commands, StatsFailsUnderTheGivenCompleteness) {
    struct Case {
        const char* percent;
        int code;
    };
    for (const Case& c : {Case{"62.5", kExitOk}, Case{"60", kExitOk}, Case{"62.6", kExitFindings},
                          Case{"100", kExitFindings}}) {
        SCOPED_TRACE(c.percent);
        // english.lng is given twice, once as the base and once as a language. At 100% it must
        // never be reported under the limit.
        const auto r = Run({"stats", Path("english.lng"), Path("english.lng"), Path("german.lng"),
                            "--fail-under", c.percent});
        EXPECT_EQ(r.Code, c.code);
        // stderr is empty exactly when the run passes.
        EXPECT_EQ(r.Err.empty(), c.code == kExitOk) << r.Err;
        if (c.code != kExitOk) {
            EXPECT_THAT(r.Err, HasSubstr("german.lng is 62.5% complete, under"));
            EXPECT_THAT(r.Err, Not(HasSubstr("english.lng is")));
        }
    }
    EXPECT_EQ(Run({"stats", Path("english.lng"), Path("german.lng"), "--fail-under", "101"}).Code,
              kExitError);
}

// german2 changes laCount's value, drops fmAbout Caption and adds buOK, with everything else
// equal. The table shows values as they are written in the file, #13#10 included, and "-" for a
// side that lacks the string.
TEST_F(Commands, DiffShowsWhatChangedPerSectionAndPath) {
    Write("german2.lng", "[fmMain]\r\nCaption=\"Demo-Programm\"\r\nmiFile.Caption=\"&Datei\"\r\n"
                         "laCount.Caption=\"%d Dateien\"#13#10\"in %s\"\r\nlaC.Caption=\"OK\"\r\n"
                         "laB.Caption=\"\"\r\nlaGone.Caption=\"Weg\"\r\n\r\n"
                         "[fmAbout]\r\nbuOK.Caption=\"&OK\"\r\n\r\n"
                         "[General Settings]\r\nFontCharSet=\"ANSI_CHARSET\"\r\n\r\n");
    const auto r = Run({"diff", Path("german.lng"), Path("german2.lng")});
    EXPECT_EQ(r.Code, kExitFindings);
    EXPECT_EQ(r.Out, "A: " + Path("german.lng") + "\nB: " + Path("german2.lng") + "\n\n" +
                         "Change   Section  Path             A                   B\n"
                         "---------------------------------------------------------------------"
                         "-----------\n"
                         "changed  fmMain   laCount.Caption  \"%d Dateien in %s\"  "
                         "\"%d Dateien\"#13#10\"in %s\"\n"
                         "removed  fmAbout  Caption          \"Info\"              -\n"
                         "added    fmAbout  buOK.Caption     -                   \"&OK\"\n"
                         "3 differences\n");
    // Identical inputs exit with kExitOk and print only the one line.
    const auto same = Run({"diff", Path("german.lng"), Path("german.lng")});
    EXPECT_EQ(same.Code, kExitOk);
    EXPECT_EQ(same.Out, "No differences.\n");
}

// Each case is the fmMain section of a language checked against lists.lng. Findings are matched as
// substrings after the file path. Every failing case has exactly one error, which the summary
// count below relies on.
TEST_F(Commands, CheckFindsWhatTheProgramWouldReadWrongly) {
    struct Case {
        const char* name;
        const char* lines; // the fmMain section of a language
        std::vector<const char*> findings;
        int code;
    };
    const Case cases[] = {
        {"clean", "Caption=\"Demo\"\r\nmiFile.Caption=\"&Datei\"\r\n", {}, kExitOk},
        {"unclosed", "Caption=\"Demo\r\n",
         {":2: error: the value of Caption does not decode: the quoted text is not closed"},
         kExitFindings},
        {"bad code", "Caption=\"a\"#x\"b\"\r\n", {":2: error: the value of Caption does not "
                                                  "decode: #x is not a character code"},
         kExitFindings},
        {"twice", "Caption=\"a\"\r\nCAPTION=\"b\"\r\n",
         {":3: error: CAPTION is given again (first on line 2)"}, kExitFindings},
        {"placeholders", "laCount.Caption=\"%s Dateien\"\r\n",
         {":2: error: laCount.Caption has other placeholders than the base text (which has %d "
          "%s)"},
         kExitFindings},
        {"accelerator", "miFile.Caption=\"Datei\"\r\n",
         {":2: warning: miFile.Caption has 0 accelerators (&), the base text 1"}, kExitOk},
        // A list written as its comma text without the outer encoding, and one split at blanks.
        {"list written unencoded", "meNote.Lines=\"Erste Zeile\",\"Zweite Zeile\"\r\n",
         {":2: error: the value of meNote.Lines does not decode: the text after column 14 is "
          "ignored",
          ":2: warning: the list meNote.Lines reads as 2 items (Erste, Zeile); the text as written "
          "is a list of 2 items, written encoded as \"\"\"Erste Zeile\"\",\"\"Zweite Zeile\"\"\""},
         kExitFindings},
        // Quoted items without blanks side by side: the value decodes to the first item alone,
        // which reads back as itself.
        {"items side by side", "cbColour.Items=\"Rot\",\"Gruen\"\r\n",
         {":2: error: the value of cbColour.Items does not decode",
          ":2: warning: the list cbColour.Items reads as 1 item (Rot); the text as written is a "
          "list of 2 items, written encoded as \"Rot,Gruen\""},
         kExitFindings},
        // Encoded as a whole, but an item with a blank left unquoted inside: no list of one item
        // is offered as what was meant.
        {"item with a blank unquoted", "cbColour.Items=\"Rot,Hell blau\"\r\n",
         {":2: warning: the list cbColour.Items reads as 3 items (Rot, Hell, blau); enclose items "
          "that hold blanks"},
         kExitOk},
        {"list split at blanks", "meNote.Lines=Erste Zeile,Zweite Zeile\r\n",
         {":2: warning: the list meNote.Lines reads as 4 items (Erste, Zeile, Zweite, Zeile)"},
         kExitOk},
        {"list fine", "meNote.Lines=\"\"\"Erste Zeile\"\",\"\"Zweite Zeile\"\"\"\r\n", {}, kExitOk},
    };
    // The base with the lists too: a string the base lacks is a warning of its own.
    Write("lists.lng", "[fmMain]\r\nCaption=\"Demo\"\r\nmiFile.Caption=\"&File\"\r\n"
                       "laCount.Caption=\"%d files in %s\"\r\nmeNote.Lines=\"\"\r\n"
                       "cbColour.Items=\"\"\r\n");
    // The summary is derived from the case. Errors are 1 when the case fails and 0 otherwise, and
    // the other findings are warnings. For example, "list written unencoded" gives 1 error and 1
    // warning, and "accelerator" gives 0 errors and 1 warning.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("check.lng", String("[fmMain]\r\n") + c.lines);
        const auto r = Run({"check", Path("check.lng"), "--base", Path("lists.lng")});
        EXPECT_EQ(r.Code, c.code) << r.Out << r.Err;
        for (const char* f : c.findings) {
            EXPECT_THAT(r.Out, HasSubstr(Path("check.lng") + f));
        }
        EXPECT_THAT(r.Out, HasSubstr(Format("%d errors, %d warnings\n",
                                            c.code == kExitOk ? 0 : 1,
                                            static_cast<int>(c.findings.size()) -
                                                (c.code == kExitOk ? 0 : 1))));
    }
}

// Every format that is no language or list file is checked through its catalog, with its lines
// where the format tells them.
TEST_F(Commands, CheckReadsEveryFormat) {
    Write("bad.lng", "[fmMain]\r\nCaption=\"Demo\"\r\nlaCount.Caption=\"%s Dateien\"\r\n"
                     "miFile.Caption=\"Datei\"\r\n\r\n");
    // For every format other than a language or list file, convert writes the file and check reads
    // it back through its catalog.
    for (const char* extension : {"po", "xlf", "db"}) {
        SCOPED_TRACE(extension);
        const String file = Path(Format("bad.%s", extension));
        ASSERT_EQ(Run({"convert", Path("bad.lng"), file, "--base", Path("english.lng")}).Code,
                  kExitOk);
        const auto r = Run({"check", file, "--base", Path("english.lng")});
        EXPECT_EQ(r.Code, kExitFindings) << r.Out << r.Err;
        EXPECT_THAT(r.Out, HasSubstr("error: laCount.Caption has other placeholders than the "
                                     "base text (which has %d %s)"));
        EXPECT_THAT(r.Out, HasSubstr("warning: miFile.Caption has 0 accelerators (&), the base "
                                     "text 1"));
        EXPECT_THAT(r.Out, HasSubstr(file + ": 1 errors, 1 warnings\n"));
    }
}

TEST_F(Commands, CheckWithFormsNamesPathsAndUnnamedComponents) {
    Write("Form.xfm", "object fmMain: TForm\n"
                      "  Caption = 'Demo'\n"
                      "  object laA: TLabel\n"
                      "    Caption = 'A'\n"
                      "  end\n"
                      "  object TLabel\n"
                      "    Caption = 'lost'\n"
                      "  end\n"
                      "  object meNote: TMemo\n"
                      "  end\n"
                      "end\n");
    Write("check.lng", "[fmMain]\r\nCaption=\"Demo\"\r\nlaA.Caption=\"A\"\r\nlaA.Hint=\"H\"\r\n"
                       "laZ.Caption=\"Z\"\r\nlaA.Left=\"7\"\r\nmeNote.Lines=\"a b\"\r\n\r\n"
                       "[Additional Strings]\r\nsAppTitle=\"T\"\r\n\r\n");
    const auto r = Run({"check", Path("check.lng"), "--forms", Path("Form.xfm"), "--prop-names",
                        "Caption,Hint,Lines"});
    EXPECT_EQ(r.Code, kExitFindings);
    EXPECT_THAT(r.Out, HasSubstr("Form.xfm:6: warning: an unnamed TLabel holds Caption"));
    EXPECT_THAT(r.Out, HasSubstr("check.lng:5: error: laZ.Caption names no component or "
                                 "property of the form fmMain"));
    EXPECT_THAT(r.Out, HasSubstr("check.lng:6: error: laA.Left names no component"));
    EXPECT_THAT(r.Out, HasSubstr("check.lng:7: warning: the list meNote.Lines reads as 2 items"));
    EXPECT_THAT(r.Out, HasSubstr("2 errors, 2 warnings"));
}

// A language the program lists but whose file is missing (misspelt) shows the designed texts
// without a word: check names it.
TEST_F(Commands, CheckNamesLanguageFilesTheFormsListButThatAreMissing) {
    // The form lists two language files. Only the missing one, germn.lng, is reported, under the
    // form and component path. The English file exists and is not mentioned.
    Write("Form.xfm", "object fmMain: TForm\n"
                      "  Caption = 'Demo'\n"
                      "  object LangSource: TXoLanguageSource\n"
                      "    Languages.Strings = (\n"
                      "      'English=" + Path("english.lng") + "'\n"
                      "      'Deutsch=" + Path("germn.lng") + "')\n"
                      "  end\n"
                      "end\n");
    const auto r = Run({"check", Path("german.lng"), "--forms", Path("Form.xfm")});
    EXPECT_EQ(r.Code, kExitFindings);
    EXPECT_THAT(r.Out, HasSubstr("fmMain.LangSource: error: the language Deutsch names the file " +
                                 Path("germn.lng") + ", which does not exist"));
    EXPECT_THAT(r.Out, Not(HasSubstr("English names")));
}

TEST_F(Commands, CheckWithADesignerFileWarnsOfUnnamedObjectsAndTakesItsBaseTexts) {
    Write("Dialog.ui", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<ui version=\"4.0\">\n"
                       " <class>Dialog</class>\n"
                       " <widget class=\"QDialog\" name=\"Dialog\">\n"
                       "  <widget class=\"QLabel\" name=\"countLabel\">\n"
                       "   <property name=\"text\"><string>%d files</string></property>\n"
                       "  </widget>\n"
                       "  <widget class=\"QLabel\">\n"
                       "   <property name=\"text\"><string>Nobody names me</string></property>\n"
                       "  </widget>\n"
                       "  <widget class=\"QLabel\">\n"
                       "   <property name=\"text\"><string> </string></property>\n"
                       "  </widget>\n"
                       " </widget>\n"
                       "</ui>\n");
    Write("check.lng", "[Dialog]\r\ncountLabel.text=\"Dateien\"\r\n\r\n");
    const auto r = Run({"check", Path("check.lng"), "--forms", Path("Dialog.ui")});
    EXPECT_EQ(r.Code, kExitFindings);
    // The unnamed label with a text, not the one with a blank text.
    EXPECT_THAT(r.Out, HasSubstr("Dialog.ui:8: warning: an unnamed QLabel holds text, saved "
                                 "under the name label that uic makes up"));
    EXPECT_THAT(r.Out, Not(HasSubstr("Dialog.ui:11")));
    // The base text comes from the Designer file.
    EXPECT_THAT(r.Out, HasSubstr("check.lng:2: error: countLabel.text has other placeholders "
                                 "than the base text (which has %d)"));
    EXPECT_THAT(r.Out, HasSubstr("1 errors, 1 warnings"));
}

// The paths of a language are checked against a Designer window as against a form: the object
// path (letter case ignored, as the localizer finds objects), the property (exact, one the
// localizer handles, a list only where the class keeps one), and blanks around the path. A base
// string whose object is gone is named as stale.
TEST_F(Commands, CheckWithADesignerFileChecksEveryPath) {
    Write("MainWindow.ui", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<ui version=\"4.0\">\n"
                           " <class>MainWindow</class>\n"
                           " <widget class=\"QMainWindow\" name=\"MainWindow\">\n"
                           "  <widget class=\"QWidget\" name=\"centralwidget\">\n"
                           "   <widget class=\"QPushButton\" name=\"borrowButton\">\n"
                           "    <property name=\"text\"><string>&amp;Borrow</string></property>\n"
                           "   </widget>\n"
                           "   <widget class=\"QComboBox\" name=\"formatCombo\">\n"
                           "    <item><property name=\"text\"><string>Paper</string></property>"
                           "</item>\n"
                           "   </widget>\n"
                           "   <widget class=\"QLabel\" name=\"plainLabel\"/>\n"
                           "  </widget>\n"
                           " </widget>\n"
                           "</ui>\n");
    Write("german.lng", "[MainWindow]\r\n"
                        "centralwidget.borowButton.text=\"&Leihen\"\r\n"
                        "centralwidget.formatCombo.Items =\"Papier\"\r\n"
                        "centralwidget.formatCombo.Items=\"Papier\"\r\n"
                        "centralwidget.borrowButton.txt=\"&Leihen\"\r\n"
                        "centralwidget.borrowButton.items=\"a,b\"\r\n"
                        "CENTRALWIDGET.borrowButton.text=\"&Leihen\"\r\n"
                        "centralwidget.plainLabel.toolTip=\"Hinweis\"\r\n"
                        "windowTitle=\"Bibliothek\"\r\n"
                        "\r\n[Other]\r\nanything.text=\"x\"\r\n");
    const auto r = Run({"check", Path("german.lng"), "--forms", Path("MainWindow.ui")});
    EXPECT_EQ(r.Code, kExitFindings);
    const String lng = Path("german.lng");
    for (const String& finding :
         {lng + ":2: error: centralwidget.borowButton names no object of the window MainWindow",
          lng + ":3: error: the path \"centralwidget.formatCombo.Items \" has blanks at its end",
          lng + ":4: error: Items is no property the window's localizer handles: property names "
                "are exact, it handles items",
          lng + ":5: error: txt is no property the window's localizer handles (text, toolTip",
          lng + ":6: error: a QPushButton has no items", String("5 errors, 0 warnings")}) {
        EXPECT_THAT(r.Out, HasSubstr(finding));
    }

    // A base made before the button was renamed: its string is stale, the language's too.
    Write("english.lng", "[MainWindow]\r\ncentralwidget.oldButton.text=\"&Old\"\r\n"
                         "centralwidget.borrowButton.text=\"&Borrow\"\r\n");
    Write("good.lng", "[MainWindow]\r\ncentralwidget.borrowButton.text=\"&Leihen\"\r\n"
                      "centralwidget.oldButton.text=\"&Alt\"\r\n");
    const auto stale = Run({"check", Path("good.lng"), "--forms", Path("MainWindow.ui"), "--base",
                            Path("english.lng")});
    EXPECT_EQ(stale.Code, kExitFindings);
    EXPECT_THAT(stale.Out, HasSubstr(Path("english.lng") + ": warning: the base string "
                                     "MainWindow::centralwidget.oldButton.text is stale: "
                                     "centralwidget.oldButton names no object"));
    EXPECT_THAT(stale.Out, HasSubstr(Path("good.lng") + ":3: error: centralwidget.oldButton "
                                     "names no object"));
    EXPECT_THAT(stale.Out, HasSubstr("1 errors, 1 warnings"));
}

// extract again after an object was removed: the strings no longer found are named, kept in the
// file (obsolete in PO) until --prune removes them; the program's own sections are left alone.
TEST_F(Commands, ExtractNamesStringsNoLongerInTheForms) {
    // before and after differ only in the label's name. 8 is the length of "oldLabel", so replace
    // swaps the whole name.
    const String before = "<?xml version=\"1.0\"?>\n<ui version=\"4.0\"><class>Dialog</class>"
                          "<widget class=\"QDialog\" name=\"Dialog\">"
                          "<property name=\"windowTitle\"><string>Lend</string></property>"
                          "<widget class=\"QLabel\" name=\"oldLabel\"><property name=\"text\">"
                          "<string>Old</string></property></widget></widget></ui>\n";
    String after = before;
    after.replace(after.find("oldLabel"), 8, "newLabel");
    // The same steps run for a language-file output and a PO output.
    for (const char* name : {"base.lng", "base.po"}) {
        SCOPED_TRACE(name);
        Write("Dialog.ui", before);
        ASSERT_EQ(Run({"extract", Path("Dialog.ui"), "-o", Path(name)}).Code, kExitOk);
        // Only the language file gets a program section of its own. After the prune it must
        // survive, because it comes from no form.
        if (String(name) == "base.lng") {
            WriteFileAtomic(Path(name), Read(name) + "[Additional Strings]\r\nsTitle=\"T\"\r\n");
        }
        Write("Dialog.ui", after);
        const auto kept = Run({"extract", Path("Dialog.ui"), "-o", Path(name)});
        EXPECT_EQ(kept.Code, kExitOk);
        // The first re-extract adds newLabel and keeps oldLabel. It is marked obsolete in PO and
        // stays a plain string in the language file.
        EXPECT_THAT(kept.Out, HasSubstr("(1 new)\n1 strings are no longer in the forms"));
        EXPECT_THAT(kept.Out, HasSubstr(":\n  Dialog::oldLabel.text\n"));
        const TCatalog read = ReadCatalog(Path(name), FormatOf(Path(name)));
        ASSERT_NE(read.Find("Dialog", "oldLabel.text"), nullptr);
        EXPECT_EQ(read.Find("Dialog", "oldLabel.text")->Obsolete, String(name) == "base.po");

        // With --prune, the string no longer in the forms is removed, and nothing else is.
        const auto pruned = Run({"extract", Path("Dialog.ui"), "-o", Path(name), "--prune"});
        EXPECT_THAT(pruned.Out, HasSubstr("(0 new)\n1 strings are no longer in the forms (their "
                                          "objects were removed or renamed), removed:"));
        const TCatalog left = ReadCatalog(Path(name), FormatOf(Path(name)));
        EXPECT_EQ(left.Find("Dialog", "oldLabel.text"), nullptr);
        EXPECT_NE(left.Find("Dialog", "newLabel.text"), nullptr);
        EXPECT_EQ(left.Find("Additional Strings", "sTitle") != nullptr,
                  String(name) == "base.lng");
    }
}

// Every command's help exits with kExitOk. No command, too few files, an unknown option and a
// missing input all exit with kExitError.
TEST_F(Commands, EveryCommandHasHelpAndBadCommandLinesExitWithTwo) {
    for (const char* command : {"extract", "stats", "diff", "check", "convert"}) {
        SCOPED_TRACE(command);
        const auto r = Run({command, "--help"});
        EXPECT_EQ(r.Code, kExitOk);
        EXPECT_THAT(r.Out, HasSubstr("Exit codes:"));
    }
    EXPECT_EQ(Run({}).Code, kExitError);
    EXPECT_EQ(Run({"stats", Path("english.lng")}).Code, kExitError);
    EXPECT_EQ(Run({"diff", "--bogus", "a", "b"}).Code, kExitError);
    const auto missing = Run({"diff", Path("english.lng"), Path("nothing.lng")});
    EXPECT_EQ(missing.Code, kExitError);
    EXPECT_THAT(missing.Err, HasSubstr("Cannot open file " + Path("nothing.lng")));
}

// Every output format is written as one step: a failure at any step of the write (a full disk, a
// sync or a rename that fails) leaves the old file byte for byte, or no file where there was none,
// and no temporary file; the command exits with 2 and says why.
TEST_F(Commands, EveryOutputIsWrittenInOneStepOrNotAtAll) {
    // Each fault fails one step of saving with an errno. The message must carry that errno's text.
    struct Fault {
        test::TSaveStep step;
        int error;
        const char* why;
    };
    const Fault faults[] = {{test::TSaveStep::Write, ENOSPC, "No space left on device"},
                            {test::TSaveStep::Sync, EIO, "Input/output error"},
                            {test::TSaveStep::Rename, EXDEV, "Invalid cross-device link"}};
    // Each output format is tried with each fault, both over an old file and as a new file.
    for (const char* name : {"out.lng", "out.lst", "out.po", "out.pot", "out.xlf", "out.xliff",
                             "out.db"}) {
        const std::vector<String> format =
            String(name) == "out.xliff" ? std::vector<String>{"--to", "xliff2"}
                                        : std::vector<String>{};
        for (const Fault& fault : faults) {
            for (bool exists : {true, false}) {
                SCOPED_TRACE(Format("%s, %s fails, %s", name, test::NameOf(fault.step),
                                    exists ? "over an old file" : "a new file"));
                // Removed first, so each combination starts without a leftover from the previous
                // one.
                std::filesystem::remove(Path(name));
                std::vector<String> args{"convert", Path("english.lng"), Path(name)};
                args.insert(args.end(), format.begin(), format.end());
                String before;
                // An existing table is skipped here. It is changed in place by SQLite rather than
                // by the file write these faults break, and the next test covers it.
                if (exists && String(name) == "out.db") {
                    continue; // an existing table changes in place, in SQLite's transaction
                }
                // The old file is made without faults from english.lng, and its bytes are kept for
                // comparison.
                if (exists) {
                    ASSERT_EQ(Run(args).Code, kExitOk);
                    before = Read(name);
                }
                // The faulty write converts german.lng, so a wrongly kept partial write would
                // differ from the old bytes.
                args[1] = Path("german.lng");
                test::TFaultFileSystem faulty(fault.step, fault.error);
                Result r{};
                {
                    // The faulty file system is in use only inside this block. Read and the
                    // directory listing below see the real files.
                    TUseFileSystem use(faulty);
                    r = Run(args);
                }
                // Exactly one fault was injected, so the step under test was really reached.
                EXPECT_EQ(faulty.Faults(), 1);
                EXPECT_EQ(r.Code, kExitError);
                EXPECT_THAT(r.Err, HasSubstr("Cannot create file " + Path(name) + ": " +
                                             fault.why));
                EXPECT_EQ(r.Out, "");
                if (exists) {
                    EXPECT_EQ(Read(name), before);
                } else {
                    EXPECT_FALSE(std::filesystem::exists(Path(name)));
                }
                size_t files = 0;
                for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir)) {
                    ++files;
                }
                // The folder may hold only the two inputs and the old file, if there was one. A
                // leftover temporary file would raise the count.
                EXPECT_EQ(files, exists ? 3u : 2u); // english.lng, german.lng and the old file
            }
        }
    }
}

// An existing table is written in place, in one transaction of SQLite's: what other programs keep
// in it stays, also rows that so far stand only in its write-ahead log, and a failed write takes
// back all of its own.
TEST_F(Commands, AnExistingTableChangesInPlace) {
    // The table is named after the file, shared, and gets the en rows first.
    ASSERT_EQ(Run({"convert", Path("english.lng"), Path("shared.db"), "--language", "en"}).Code,
              kExitOk);
    sqlite3* opened = nullptr;
    ASSERT_EQ(sqlite3_open(Path("shared.db").c_str(), &opened), SQLITE_OK);
    // The connection stays open until the end of the test. With automatic checkpoints off, the it
    // row stays in the write-ahead log while convert runs.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(opened, &sqlite3_close);
    // Returns the first column of the first row of a one-value query, or -1 if the query gives no
    // row.
    const auto count = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        const int rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        return rows;
    };
    // Another program's row, kept in the log while that program has the file open.
    ASSERT_EQ(sqlite3_exec(db.get(),
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO shared (Section, Language, Name, Value) "
                           "VALUES ('fmMain', 'it', 'laInfo.Caption', 'Riga uno')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db.get());
    // Writing de must keep both the row that stands only in the log and the en rows written
    // before.
    ASSERT_EQ(Run({"convert", Path("german.lng"), Path("shared.db"), "--language", "de"}).Code,
              kExitOk);
    EXPECT_EQ(count("SELECT count(*) FROM shared WHERE Language = 'it'"), 1);
    EXPECT_GT(count("SELECT count(*) FROM shared WHERE Language = 'de'"), 0);
    EXPECT_GT(count("SELECT count(*) FROM shared WHERE Language = 'en'"), 0);
}

// What is no file to write or a folder that is not there: the reason is part of the message.
TEST_F(Commands, AnOutputThatCannotBeMadeSaysWhy) {
    // A folder and a FIFO take the names of outputs. Each output must fail with a reason saying
    // why it cannot be written.
    std::filesystem::create_directory(Path("folder.lng"));
    ::mkfifo(Path("pipe.po").c_str(), 0600);
    struct Case {
        const char* output;
        const char* why;
    };
    const Case cases[] = {{"missing/out.po", "No such file or directory"},
                          {"missing/out.db", "No such file or directory"},
                          {"folder.lng", "it is a folder"},
                          {"pipe.po", "it is not a regular file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const auto r = Run({"convert", Path("german.lng"), Path(c.output)});
        EXPECT_EQ(r.Code, kExitError);
        EXPECT_THAT(r.Err, HasSubstr(c.why));
    }
}

// Every reader looks at what it is given before it opens it: a device, a FIFO (which would wait
// for a writer for ever) or a link to /dev/zero (which never ends) is refused at once.
TEST_F(Commands, InputsThatAreNoRegularFileAreRefused) {
    // Each reader is given a FIFO, a link to /dev/zero and a folder in turn, 15 inputs in all.
    // Each must fail with "Cannot open file" and leave no output.
    for (const char* extension : {"po", "pot", "db", "lng", "lst"}) {
        for (const char* kind : {"fifo", "zero", "folder"}) {
            SCOPED_TRACE(Format("%s, %s", kind, extension));
            const String input = Path(Format("%s.%s", kind, extension));
            if (String(kind) == "fifo") {
                ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
            } else if (String(kind) == "zero") {
                std::filesystem::create_symlink("/dev/zero", input);
            } else {
                std::filesystem::create_directory(input);
            }
            const auto r = Run({"convert", input, Path("out.lng")});
            EXPECT_EQ(r.Code, kExitError);
            EXPECT_THAT(r.Err, HasSubstr("Cannot open file " + input));
            EXPECT_FALSE(std::filesystem::exists(Path("out.lng")));
        }
    }
}

// Writing over what is read would destroy it: the same file under any name is refused.
TEST_F(Commands, AnOutputThatIsAnInputIsRefused) {
    const String original = Read("german.lng");
    // german.lng also goes under a hard link and a symbolic link. Both are the same file under
    // another name.
    std::filesystem::create_hard_link(Path("german.lng"), Path("hard.lng"));
    std::filesystem::create_symlink(Path("german.lng"), Path("soft.po"));
    Write("Dialog.ui", "<?xml version=\"1.0\"?>\n<ui version=\"4.0\"><class>Dialog</class>"
                       "<widget class=\"QDialog\" name=\"Dialog\"/></ui>\n");
    const String ui = Read("Dialog.ui");
    // The output is the input itself, its hard link, or its symbolic link under another format. It
    // is also the base given through a link, and the .ui input of extract.
    const std::vector<std::vector<String>> commands = {
        {"convert", Path("german.lng"), Path("german.lng"), "--to", "po"},
        {"convert", Path("german.lng"), Path("hard.lng")},
        {"convert", Path("german.lng"), Path("soft.po"), "--to", "po"},
        {"convert", Path("english.lng"), Path("hard.lng"), "--base", Path("german.lng")},
        {"extract", Path("Dialog.ui"), "-o", Path("Dialog.ui"), "--format", "lng"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[2]);
        const auto r = Run(command);
        EXPECT_EQ(r.Code, kExitError);
        EXPECT_THAT(r.Err, HasSubstr("is the same file as the input"));
    }
    // After every refusal the inputs keep their bytes.
    EXPECT_EQ(Read("german.lng"), original);
    EXPECT_EQ(Read("Dialog.ui"), ui);
}

// Covers --version, an unknown command, a limit that is not a number, the digits of a near miss,
// and a section name that is not UTF-8 in JSON output.
TEST_F(Commands, SmallThingsOfTheCommandLine) {
    const auto version = Run({"--version"});
    EXPECT_EQ(version.Code, kExitOk);
    EXPECT_THAT(version.Out, ::testing::StartsWith("xolocal "));
    const auto unknown = Run({"stat", Path("english.lng")});
    EXPECT_EQ(unknown.Code, kExitError);
    EXPECT_THAT(unknown.Err, HasSubstr("unknown command 'stat'"));
    const auto notNumber =
        Run({"stats", Path("english.lng"), Path("german.lng"), "--fail-under", "abc"});
    EXPECT_EQ(notNumber.Code, kExitError);
    EXPECT_THAT(notNumber.Err, HasSubstr("not a number: abc"));

    // 2 of 3 strings are 66.666...%: under 66.7% is told with the digits that show it.
    Write("three.lng", "[fmMain]\r\na=\"1\"\r\nb=\"2\"\r\nc=\"3\"\r\n");
    Write("two.lng", "[fmMain]\r\na=\"1\"\r\nb=\"2\"\r\n");
    const auto under =
        Run({"stats", Path("three.lng"), Path("two.lng"), "--fail-under", "66.7"});
    EXPECT_EQ(under.Code, kExitFindings);
    // 2 of 3 is 66.666.... Both values are printed with two decimals, 66.67 and 66.70, so the
    // message shows why it is under the limit.
    EXPECT_THAT(under.Err, HasSubstr("two.lng is 66.67% complete, under 66.70%"));

    // A section named in an 8-bit code page: still valid JSON (UTF-8), the byte as a character.
    Write("latin.lng", "[Fen\xEAtre]\r\nCaption=\"x\"\r\n");
    const auto json = Run({"stats", Path("latin.lng"), Path("latin.lng"), "--json", "--by-section"});
    EXPECT_EQ(json.Code, kExitOk);
    // The byte is written as the JSON escape of the same value, and the raw byte does not appear
    // in the output.
    EXPECT_THAT(json.Out, HasSubstr("{\"section\": \"Fen\\u00eatre\""));
    EXPECT_EQ(json.Out.find('\xEA'), String::npos);
}

// "%%" is no placeholder, and flags, width and precision stay part of one ("%-10.2f"). "&&" is a
// literal ampersand and is not counted as an accelerator. An empty EncodingProblem means the value
// decodes, and a character code must be in 0 to 255.
TEST(CommandPieces, PlaceholdersAndAccelerators) {
    EXPECT_EQ(Placeholders("%d of %-10.2f, 100%% and %s"),
              (std::vector<String>{"%d", "%-10.2f", "%s"}));
    EXPECT_EQ(Accelerators("&File && more"), 1u);
    EXPECT_EQ(Accelerators("Save &as, &Close"), 2u);
    EXPECT_EQ(EncodingProblem("plain text"), "");
    EXPECT_EQ(EncodingProblem("\"a\"#13#10\"b\"#9"), "");
    EXPECT_EQ(EncodingProblem("\"a\"#300"), "#300 is not a character code (0 to 255)");
}

} // namespace
