// The list-file store of XoLocalUserDemo, on files in a temporary folder.
#include "demos/common/ListFileStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "platform/SysUtils.h"

namespace xo {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named from the process id and the test name, holding the file
// german.lst.
class ListFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() /
                 ("xo_lst_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder);
        File = (Folder / "german.lst").string();
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Every line gets "\r\n" appended. The text is written to File and then loaded, so each line
    // becomes a store entry.
    void Load(std::initializer_list<const char*> lines) {
        String text;
        for (const char* line : lines) {
            text += String(line) + "\r\n";
        }
        WriteFileAtomic(File, text);
        Store.LoadFile(File);
    }

    // The list starts with one line so the result shows whether LoadStrings replaced it. A section
    // that is not found still empties the list, as "fmAbout" giving "" shows; only a blank section
    // name leaves the list as it was.
    String Section(const String& section) {
        TStringList strings;
        strings.Add("left from before");
        Store.LoadStrings(section, &strings);
        return strings.Text();
    }

    fs::path Folder;
    String File;
    TListFileStore Store;
};

TEST_F(ListFileStoreTest, SectionsAreFoundInAFileInAnyOrder) {
    Load({"fmMain::buSample2.Caption=\"Knopf 2\"", "Additional Strings::sAppTitle=\"Titel\"",
          "a comment line", "fmMain::buSample1.Caption=\"Knopf 1\"",
          "fmAbout2::Caption=\"elsewhere\""});
    // The section prefix and the surrounding quotes are removed, and the entries come out sorted
    // by name, not in file order.
    EXPECT_EQ(Section("fmMain"), "buSample1.Caption=Knopf 1\r\nbuSample2.Caption=Knopf 2\r\n");
    // "fmAbout2::" does not match "fmAbout": the name before "::" must match exactly.
    EXPECT_EQ(Section("fmAbout"), "");
    EXPECT_EQ(Store.Count(), 5) << "lines of no section stay";
}

TEST_F(ListFileStoreTest, ValuesAndNamesAsTheyAreWritten) {
    Load({"fmMain::laSampleCombo.Caption=Plain text", "fmMain::laSampleListBox.Caption=\"\"",
          "fmMain::lbSample.Items=\"\"\"Eins\"\",\"\"Zwei\"\"\"", "fmMain::memo.Lines=\"a\"#13#10\"b\"",
          "fmMain::no equals sign", "fmMain::=\"no name\"", "FMMAIN::buSample1.Caption=\"x\"",
          "fmMain::tsPage1.Caption=\"Seite\"", "FMMAIN::TSPAGE1.CAPTION=\"SEITE\""});
    // Dropped from the section are an empty quoted value, a line without "=", an empty name and
    // the upper-case section. Doubled quotes become single quotes, and #13#10 becomes a line
    // break, so memo.Lines spans two lines.
    EXPECT_EQ(Section("fmMain"),
              "laSampleCombo.Caption=Plain text\r\nlbSample.Items=\"Eins\",\"Zwei\"\r\n"
              "memo.Lines=a\r\nb\r\ntsPage1.Caption=Seite\r\n");
    String value = "default";
    Store.LoadString("fmMain", "memo.Lines", value);
    EXPECT_EQ(value, "a\r\nb");
    value = "default";
    Store.LoadString("fmMain", "buSample1.Caption", value);
    EXPECT_EQ(value, "default") << "a section under another letter case is not the section";
    Store.LoadString("fmMain", "TSPAGE1.Caption", value);
    EXPECT_EQ(value, "default") << "a name under another letter case is not found";
    // Of the nine lines only the all-capitals copy of tsPage1 is dropped; the other upper-case
    // line stays in the store.
    EXPECT_EQ(Store.Count(), 8) << "a line equal to another but for letter case is dropped";
}

TEST_F(ListFileStoreTest, SingleStringsAndTheDefault) {
    Load({"Additional Strings::sAppTitle=\"Titel\""});
    String value = "Vardel Xomira demo application";
    Store.LoadString("Additional Strings", "sAppTitle", value);
    EXPECT_EQ(value, "Titel");
    value = "Vardel Xomira demo application";
    Store.LoadString("Additional Strings", "sOther", value);
    EXPECT_EQ(value, "Vardel Xomira demo application");
    // A section name made only of blanks finds nothing, and the default value stays.
    Store.LoadString(" \t", "sAppTitle", value);
    EXPECT_EQ(value, "Vardel Xomira demo application");
    EXPECT_EQ(Section(""), "left from before\r\n") << "no section: the list is left as it came";
}

TEST_F(ListFileStoreTest, LastValueOfARepeatedNameWins) {
    Load({"fmMain::a.Caption=\"2\"", "fmMain::a.Caption=\"1\""}); // sorted: "1" first
    // Sorting puts the "1" line before the "2" line, so "last" means last after sorting: the value
    // listed first in the file wins.
    EXPECT_EQ(Section("fmMain"), "a.Caption=2\r\n");
}

TEST_F(ListFileStoreTest, MissingFileIsAnEmptyLanguage) {
    // A file that is absent loads as an empty store, without an error.
    Store.LoadFile((Folder / "absent.lst").string());
    EXPECT_EQ(Store.Count(), 0);
    EXPECT_EQ(Section("fmMain"), "");
}

TEST_F(ListFileStoreTest, ClearRemovesTheSectionsRecordLinesAndRewritesTheFile) {
    Load({"fmMain::a.Caption=\"1\"", "fmMain::b.Caption=\"2\"", "fmMain.x=kept",
          "fmMainX::c.Caption=\"3\"", "fmAbout::Caption=\"4\""});
    Store.Clear("fmMain", File);
    // Only lines starting with "fmMain::" go. "fmMain.x" and "fmMainX::" stay, and the rewritten
    // file is sorted.
    EXPECT_EQ(ReadFileBytes(File), "fmAbout::Caption=\"4\"\r\nfmMain.x=kept\r\nfmMainX::c.Caption=\"3\"\r\n");
    // Nothing sorts after the section: nothing is written.
    fs::remove(File);
    // "zzz" sorts after every line, so Clear writes nothing, and the removed file is not created
    // again.
    Store.Clear("zzz", File);
    EXPECT_FALSE(fs::exists(File));
}

TEST_F(ListFileStoreTest, ClearAllLeavesAnEmptyFile) {
    Load({"fmMain::a.Caption=\"1\""});
    Store.ClearAll(File);
    EXPECT_EQ(Store.Count(), 0);
    EXPECT_TRUE(fs::exists(File));
    // The file is kept but left with zero bytes.
    EXPECT_EQ(fs::file_size(File), 0u);
}

} // namespace
} // namespace xo
