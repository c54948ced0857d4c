#include "platform/IniFiles.h"
#include "support/TestFileSystems.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Running out of memory on demand: while set, the next allocation through operator new fails
// (once). Every form of new and delete comes here, so that they pair up as malloc and free.
namespace {
bool gFailNextAllocation = false;

void* Allocate(std::size_t size) {
    if (gFailNextAllocation) {
        gFailNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
// Kept out of line: inlined where a new-expression's pointer is freed, the compiler would take
// the pair for a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace xo {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(XO_TEST_DATA_DIR) / "ini";

String ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out) << "cannot write " << path;
}

std::vector<String> Lines(const TStrings& strings) {
    std::vector<String> lines;
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(strings.Strings(i));
    }
    return lines;
}

// Each test gets a folder of its own, so that tests may run in parallel.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        String pattern = (fs::path(::testing::TempDir()) / "xo_ini_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    void TearDown() override {
        // Give back what a test took away, so that the folder can be removed.
        std::error_code ignored;
        fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::directory_iterator(FDir, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(FDir, ignored);
    }

    // A copy of a data file in the test's folder, so that writing it back touches no data.
    String CopyOfData(const String& name) {
        fs::copy_file(kData / name, FDir / name);
        return (FDir / name).string();
    }
    String PathOf(const String& name) const { return (FDir / name).string(); }

    fs::path FDir;
};

// --- Reading, then writing back ------------------------------------------------------------------

TEST_F(IniFileTest, HandWrittenFilesAreWrittenBackByTheRules) {
    struct Case {
        const char* Input;
        const char* Expected;
    };
    for (const Case& c : {Case{"handwritten.ini", "handwritten.expected.ini"},
                          Case{"lineends.ini", "lineends.expected.ini"}}) {
        SCOPED_TRACE(c.Input);
        String path = CopyOfData(c.Input);
        TMemIniFile ini(path);
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(path), ReadBytes(kData / c.Expected));
        // What was written reads back to the same text.
        TMemIniFile again(path);
        EXPECT_EQ(again.Text(), ReadBytes(kData / c.Expected));
    }
}

TEST(IniFileText, LineEndsBlankLinesAndNulBytes) {
    struct Case {
        const char* Name;
        std::string_view Input;
        std::string_view Expected;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"empty text", ""sv, ""sv},
        {"only comments and blanks", "; a\r\n\r\n;b\n"sv, ""sv},
        {"lines before the first header", "a=1\r\nb\r\n"sv, ""sv},
        {"last line without an end", "[s]\r\na=1"sv, "[s]\r\na=1\r\n\r\n"sv},
        {"lone CR ends a line", "[s]\ra=1\rb=2\r"sv, "[s]\r\na=1\r\nb=2\r\n\r\n"sv},
        {"LF CR is two line ends", "[s]\n\ra=1"sv, "[s]\r\na=1\r\n\r\n"sv},
        {"NUL ends the text", "[s]\r\na=1\0\r\nb=2\r\n[t]\r\n"sv, "[s]\r\na=1\r\n\r\n"sv},
        {"NUL inside a header", "[s]\r\n[t\0]\r\n"sv, "[s]\r\n[t\r\n\r\n"sv},
        {"NUL first", "\0[s]\r\na=1\r\n"sv, ""sv},
        {"a lone bracket is a line", "[s]\r\n[\r\n]\r\n"sv, "[s]\r\n[\r\n]\r\n\r\n"sv},
        {"empty section name", "[]\r\n=\r\n"sv, "[]\r\n=\r\n\r\n"sv},
        {"brackets inside a name", "[[x]]\r\n"sv, "[[x]]\r\n\r\n"sv},
        {"semicolon only at the start", "[s]\r\na=;b\r\n ;c\r\n"sv, "[s]\r\na=;b\r\n ;c\r\n\r\n"sv},
        {"bytes above 127 kept", "[s\xff]\r\n\x80=\xfe\r\n"sv, "[s\xff]\r\n\x80=\xfe\r\n\r\n"sv},
        {"byte-order mark skipped", "\xEF\xBB\xBF[s]\r\na=1\r\n"sv, "[s]\r\na=1\r\n\r\n"sv},
        {"byte-order mark only at the start", "[s]\r\n\xEF\xBB\xBF=1\r\n"sv,
         "[s]\r\n\xEF\xBB\xBF=1\r\n\r\n"sv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemIniFile ini("");
        ini.SetText(c.Input);
        EXPECT_EQ(ini.Text(), c.Expected);
    }
}

// --- Looking up ----------------------------------------------------------------------------------

TEST(IniFileLookUp, FollowsTheHandWrittenFile) {
    TMemIniFile ini((kData / "handwritten.ini").string());
    struct Case {
        const char* Section;
        const char* Ident;
        const char* Expected; // nullptr: not found
    };
    const Case cases[] = {
        {"fmMain", "Caption", "Language"},             // first of two, unquoted, as is
        {"FMMAIN", "caption", "Language"},             // case of both ignored
        {"fmMain", "laTitle.Caption", "\"x\""},        // raw value: quotes kept
        {"fmMain", " spaced name ", " spaced value "}, // nothing trimmed
        {"fmMain", "spaced name", nullptr},
        {"fmMain", "", "value without a name"},     // an entry with an empty name
        {"fmMain", "no equals sign here", nullptr}, // a line without "="
        {"fmMain", "duplicate", nullptr},           // only the first [fmMain] is found
        {"fmMain", "stray", nullptr},               // before the first header: gone
        {"general settings", "FONTCHARSET", "\"RUSSIAN_CHARSET\""},
        {" Spaced Header ", "key", ";not a comment"}, // header taken verbatim
        {"Spaced Header", "key", nullptr},
        {"", "empty", "header"}, // the section "[]"
        {"Empty Section", "anything", nullptr},
        {"missing", "Caption", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.Section) + " / " + c.Ident);
        EXPECT_EQ(ini.ReadString(c.Section, c.Ident, "<default>"),
                  c.Expected != nullptr ? c.Expected : "<default>");
        EXPECT_EQ(ini.ValueExists(c.Section, c.Ident), c.Expected != nullptr);
    }
    EXPECT_TRUE(ini.SectionExists("empty section"));
    EXPECT_TRUE(ini.SectionExists(""));
    EXPECT_FALSE(ini.SectionExists("missing"));
}

TEST(IniFileLookUp, NonAsciiLettersIgnoreCase) {
    TMemIniFile ini((kData / "nonascii.ini").string());
    EXPECT_EQ(ini.ReadString("übersicht", "Größe", ""), "groß");
    EXPECT_EQ(ini.ReadString("Übersicht", "ÄRGER", ""), "ja");
    EXPECT_TRUE(ini.SectionExists("ÜBERSICHT"));
    EXPECT_FALSE(ini.SectionExists("ubersicht"));
}

// A look-up answers alike whether a line is still the bytes as read, was rewritten since, or was
// copied when many rewrites made the file compact itself.
TEST(IniFileLookUp, AnswersAlikeForLinesAsReadRewrittenAndCompacted) {
    using namespace std::string_view_literals;
    TMemIniFile ini("");
    ini.SetText("[s]\r\nK=k\r\nStra\xC3\x9F" "e=sharp\r\na=b=c\r\n"
                "[t]\r\nlast=end\0x=1\r\n"sv);
    String k = "k";
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        struct Case {
            const char* Section;
            const char* Ident;
            const char* Expected; // nullptr: not found
        };
        const Case cases[] = {
            {"S", "STRASSE", "sharp"}, // folded through ICU to the same name
            {"s", "stra\xC3\x9F" "e", "sharp"},
            {"s", "Stra", nullptr},
            {"s", "Stra\xC3\x9F" "e=", nullptr},
            {"s", "A", "b=c"},
            {"s", "a=b", nullptr}, // the bytes begin so, the name is "a"
            {"t", "LAST", "end"},  // the value ends at the NUL byte
            {"t", "x", nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(String(c.Section) + " / " + c.Ident);
            EXPECT_EQ(ini.ReadString(c.Section, c.Ident, "<default>"),
                      c.Expected != nullptr ? c.Expected : "<default>");
        }
        EXPECT_EQ(ini.ReadString("s", "k", ""), k);
    };
    check("as read");
    k = "two\r\nlines";
    ini.WriteString("S", "k", k); // in memory a value may hold a line break
    check("rewritten");
    for (int i = 0; i < 8; ++i) {
        ini.WriteString("t", "pad", String(1000, static_cast<char>('a' + i)));
    }
    check("compacted");
    k = "again";
    ini.WriteString("s", "K", k);
    check("rewritten after compacting");
    EXPECT_EQ(ini.Text(), "[s]\r\nK=again\r\nStra\xC3\x9F" "e=sharp\r\na=b=c\r\n\r\n"
                          "[t]\r\nlast=end\r\npad=" + String(1000, 'h') + "\r\n\r\n");
}

// A section's entries are indexed at its first look-up: one read long after others were read,
// written and grown still finds the first line of each name.
TEST(IniFileLookUp, ASectionReadLastFindsTheFirstLineOfEachName) {
    TMemIniFile ini("");
    String text = "[a]\r\nx=1\r\n[b]\r\n";
    for (int i = 0; i < 200; ++i) {
        text += Format("n%d=%d\r\n", i, i);
    }
    text += "N7=repeat\r\n";
    ini.SetText(text);
    EXPECT_EQ(ini.ReadString("a", "x", ""), "1");
    for (int i = 0; i < 600; ++i) { // the table grows several times, section b not yet in it
        ini.WriteString("a", Format("w%d", i), "w");
    }
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(ini.ReadString("B", Format("N%d", i), ""), Format("%d", i));
    }
    ini.WriteString("b", "n7", "rewritten");
    EXPECT_EQ(ini.ReadString("b", "n7", ""), "rewritten");
    EXPECT_NE(ini.Text().find("n7=rewritten\r\n"), String::npos);
    EXPECT_NE(ini.Text().find("N7=repeat\r\n"), String::npos);
}

TEST(IniFileLookUp, SectionListsKeepOrderAndLinesWithoutEquals) {
    TMemIniFile ini("");
    ini.SetText("[b]\r\nx=1\r\nplain\r\nX=2\r\n=3\r\n[a]\r\n[B]\r\ny=4\r\n");
    TStringList list;
    list.Add("stale");

    ini.ReadSection("B", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{"x", "", "X", ""}));
    ini.ReadSectionValues("b", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{"x=1", "plain", "X=2", "=3"}));
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), (std::vector<String>{"b", "a", "B"}));

    ini.ReadSection("missing", &list);
    EXPECT_EQ(list.Count(), 0);
    list.Add("stale");
    ini.ReadSectionValues("missing", &list);
    EXPECT_EQ(list.Count(), 0);

    // A null list is no error.
    ini.ReadSection("b", nullptr);
    ini.ReadSectionValues("b", nullptr);
    ini.ReadSections(nullptr);
}

// --- Editing -------------------------------------------------------------------------------------

TEST(IniFileEdit, ReplacesInPlaceAndAppendsNewEntriesAndSections) {
    TMemIniFile ini("");
    ini.SetText(
        "[FMMAIN]\r\nLATITLE.CAPTION=\"x\"\r\nplain line\r\nlaTitle.Caption=\"second\"\r\n"
        "laButton.Caption=Button\r\n[fmMain]\r\nlaTitle.Caption=\"in the second section\"\r\n");

    ini.WriteString("fmMain", "laTitle.Caption", "\"y\""); // first line of the first section
    ini.WriteString("fmmain", "laNew.Caption", "\"new\""); // appended to its section
    ini.WriteString("fmAbout", "Caption", "About");        // new section after the last
    ini.WriteString("FMABOUT", "caption", "");             // replaced, with an empty value
    ini.WriteString("fmAbout", "", "nameless");            // an entry with the empty name

    EXPECT_EQ(ini.Text(), "[FMMAIN]\r\n"
                          "laTitle.Caption=\"y\"\r\n"
                          "plain line\r\n"
                          "laTitle.Caption=\"second\"\r\n"
                          "laButton.Caption=Button\r\n"
                          "laNew.Caption=\"new\"\r\n"
                          "\r\n"
                          "[fmMain]\r\n"
                          "laTitle.Caption=\"in the second section\"\r\n"
                          "\r\n"
                          "[fmAbout]\r\n"
                          "caption=\r\n"
                          "=nameless\r\n"
                          "\r\n");
    EXPECT_EQ(ini.ReadString("fmMain", "LATITLE.caption", ""), "\"y\"");
    EXPECT_EQ(ini.ReadString("fmAbout", "Caption", "<default>"), "");
    EXPECT_EQ(ini.ReadString("fmAbout", "", ""), "nameless");
}

TEST(IniFileEdit, ANameHoldingEqualsIsFoundAsTheFileWouldReadIt) {
    TMemIniFile ini("");
    ini.WriteString("s", "a=b", "c");
    // Written as "a=b=c": its name is "a", and so it reads back from a file.
    EXPECT_EQ(ini.ReadString("s", "a", ""), "b=c");
    EXPECT_FALSE(ini.ValueExists("s", "a=b"));
    ini.WriteString("s", "a", "d");
    EXPECT_EQ(ini.Text(), "[s]\r\na=d\r\n\r\n");
}

TEST(IniFileEdit, ErasingFindsTheFirstSectionThenTheNext) {
    TMemIniFile ini("");
    ini.SetText("[dup]\r\nk=first\r\n[other]\r\nk=o\r\n[DUP]\r\nk=second\r\n[Dup]\r\nk=third\r\n");

    ini.EraseSection("Dup");
    EXPECT_EQ(ini.ReadString("dup", "k", ""), "second");
    ini.WriteString("dup", "n", "v");
    EXPECT_EQ(ini.Text(), "[other]\r\nk=o\r\n\r\n[DUP]\r\nk=second\r\nn=v\r\n\r\n"
                          "[Dup]\r\nk=third\r\n\r\n");

    ini.EraseSection("DUP");
    EXPECT_EQ(ini.ReadString("dup", "k", ""), "third");
    ini.EraseSection("dup");
    EXPECT_FALSE(ini.SectionExists("dup"));
    ini.EraseSection("dup"); // nothing left to erase: no error
    EXPECT_EQ(ini.Text(), "[other]\r\nk=o\r\n\r\n");

    // A section created again after erasing goes to the end.
    ini.WriteString("dup", "k", "again");
    EXPECT_EQ(ini.Text(), "[other]\r\nk=o\r\n\r\n[dup]\r\nk=again\r\n\r\n");
}

TEST(IniFileEdit, SetTextAndClearForgetTheOldContent) {
    TMemIniFile ini("");
    ini.SetText("[a]\r\nk=1\r\n");
    ini.SetText("[b]\r\nk=2\r\n");
    EXPECT_FALSE(ini.SectionExists("a"));
    EXPECT_EQ(ini.ReadString("b", "k", ""), "2");
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("b"));
    EXPECT_EQ(ini.Text(), "");
}

// Replaced texts and erased sections are dropped from memory now and then; what remains must read
// and write exactly as before, repeated names and sections included.
TEST(IniFileEdit, LongRunsOfRewritesAndErasuresKeepTheContent) {
    TMemIniFile ini("");
    ini.SetText("[dup]\r\nk=first\r\nK=repeat\r\nno equals\r\n[keep]\r\nx=1\r\n[DUP]\r\nk=second\r\n");
    for (int i = 0; i < 5000; ++i) {
        ini.WriteString("keep", "x", Format("value %d", i));
        ini.WriteString("keep", Format("n%d", i % 7), Format("%d", i));
    }
    for (int i = 0; i < 300; ++i) {
        ini.WriteString("scratch", "a", "1");
        ini.WriteString("scratch", "b", "2");
        ini.EraseSection("SCRATCH");
    }
    EXPECT_EQ(ini.ReadString("keep", "X", ""), "value 4999");
    EXPECT_EQ(ini.ReadString("dup", "k", ""), "first");
    EXPECT_EQ(ini.Text(), "[dup]\r\nk=first\r\nK=repeat\r\nno equals\r\n\r\n"
                          "[keep]\r\nx=value 4999\r\nn0=4998\r\nn1=4999\r\nn2=4993\r\n"
                          "n3=4994\r\nn4=4995\r\nn5=4996\r\nn6=4997\r\n\r\n"
                          "[DUP]\r\nk=second\r\n\r\n");
    ini.EraseSection("dup");
    EXPECT_EQ(ini.ReadString("Dup", "K", ""), "second");
}

// --- Update brackets of the lists filled -----------------------------------------------------------

String ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "<nothing raised>";
}

// The list's change handler runs when the bracket closes. When it raises, its error reaches the
// caller; when filling fails first, that first error does. Neither ends the program, and the
// bracket is closed either way.
TEST(IniFileSectionLists, AChangeHandlerThatRaisesReachesTheCallerAfterTheFirstError) {
    TMemIniFile ini("");
    ini.SetText("[s]\r\nk=1\r\nK=2\r\n");
    struct TCase {
        const char* Name;
        std::function<void(TStrings*)> Read;
        const char* ErrorWhenSortedWithoutDuplicates;
    };
    const TCase cases[] = {
        {"ReadSection", [&](TStrings* list) { ini.ReadSection("s", list); },
         "String list does not allow duplicates"},
        {"ReadSectionValues", [&](TStrings* list) { ini.ReadSectionValues("s", list); },
         "handler failed"},
        {"ReadSections", [&](TStrings* list) { ini.ReadSections(list); }, "handler failed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (bool sorted : {false, true}) {
            TStringList list;
            list.SetSorted(sorted);
            list.SetDuplicates(dupError);
            list.OnChange = [](TObject*) { throw Exception("handler failed"); };
            EXPECT_EQ(ErrorOf([&] { c.Read(&list); }),
                      sorted ? c.ErrorWhenSortedWithoutDuplicates : "handler failed");
            EXPECT_EQ(list.UpdateCount(), 0);
        }
    }
}

// --- Files ---------------------------------------------------------------------------------------

TEST_F(IniFileTest, ANewFileIsCreatedOnlyByUpdateFile) {
    String path = PathOf("new.lng");
    TMemIniFile ini(path);
    EXPECT_EQ(ini.FileName(), path);
    EXPECT_FALSE(ini.SectionExists(""));
    ini.WriteString("fmMain", "tbuLanguage.Hint", "\"Select language\"");
    EXPECT_FALSE(fs::exists(path));
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[fmMain]\r\ntbuLanguage.Hint=\"Select language\"\r\n\r\n");
}

TEST_F(IniFileTest, BackslashesSeparateFolders) {
    fs::create_directory(FDir / "Languages");
    WriteBytes(FDir / "Languages" / "dutch.lng", "[fmMain]\r\nCaption=Taal\r\n");
    TMemIniFile ini(FDir.string() + "\\Languages\\dutch.lng");
    EXPECT_EQ(ini.ReadString("fmMain", "Caption", ""), "Taal");
}

TEST_F(IniFileTest, ReplacingInPlaceRewritesTheFile) {
    String path = PathOf("in-place.lng");
    WriteBytes(path, "; old comment\n[fmMain]\nA=1\nB=2\nC=3\n");
    TMemIniFile ini(path);
    ini.WriteString("FMMAIN", "b", "\"two\"");
    EXPECT_EQ(ReadBytes(path), "; old comment\n[fmMain]\nA=1\nB=2\nC=3\n"); // memory only
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[fmMain]\r\nA=1\r\nb=\"two\"\r\nC=3\r\n\r\n");
}

TEST_F(IniFileTest, ClearThenUpdateFileLeavesZeroBytes) {
    String path = CopyOfData("handwritten.ini");
    TMemIniFile ini(path);
    ini.Clear();
    ini.UpdateFile();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(IniFileTest, EraseSectionChangesTheFileOnlyAtUpdateFile) {
    String path = PathOf("erase.lng");
    WriteBytes(path, "[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n\r\n");
    TMemIniFile ini(path);
    ini.EraseSection("A");
    EXPECT_EQ(ReadBytes(path), "[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n\r\n");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[b]\r\nk=2\r\n\r\n");
}

// --- Reading again ---------------------------------------------------------------------------------

// The first line of section s as a reader gives it, where it gives it from.
std::string_view FirstLineOf(const TMemIniFile& ini, std::string_view s) {
    TIniSectionReader reader(ini, s);
    std::string_view text;
    size_t nameLength = 0;
    EXPECT_TRUE(reader.Next(text, nameLength));
    return text;
}

TEST_F(IniFileTest, ReloadReadsWhatChangedOnDiskOrInMemory) {
    const String path = PathOf("reload.lng");
    const String original = "\xEF\xBB\xBF[s]\r\nk=1\r\nj=2\r\n";
    const String asRead = "[s]\r\nk=1\r\nj=2\r\n\r\n";
    struct TCase {
        const char* Name;
        std::function<void(TMemIniFile&)> Change;
        String After; // the text the content holds after Reload
    };
    const std::vector<TCase> cases = {
        {"nothing changed", [](TMemIniFile&) {}, asRead},
        {"the file, same length", [&](TMemIniFile&) { WriteBytes(path, "[s]\r\nk=9\r\nj=2\r\n"); },
         "[s]\r\nk=9\r\nj=2\r\n\r\n"},
        {"the file, past a NUL byte only",
         [&](TMemIniFile&) { WriteBytes(path, original + String("\0x=y", 4)); }, asRead},
        {"the file is gone", [&](TMemIniFile&) { fs::remove(path); }, ""},
        {"a write in memory", [](TMemIniFile& ini) { ini.WriteString("s", "k", "5"); }, asRead},
        {"a section erased in memory", [](TMemIniFile& ini) { ini.EraseSection("s"); }, asRead},
        {"cleared in memory", [](TMemIniFile& ini) { ini.Clear(); }, asRead},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, original);
        TMemIniFile ini(path);
        EXPECT_EQ(ini.ReadString("S", "J", ""), "2"); // indexes the section
        c.Change(ini);
        ini.Reload();
        EXPECT_EQ(ini.Text(), c.After);
        EXPECT_EQ(ini.ReadString("S", "K", "none"),
                  c.After.empty() ? "none" : TMemIniFile(path).ReadString("s", "k", ""));
    }
}

TEST_F(IniFileTest, ReloadKeepsAnUnchangedCopyAndRaisesKeepingAnyCopy) {
    const String path = PathOf("kept.lng");
    WriteBytes(path, "[s]\r\nk=1\r\n");
    TMemIniFile ini(path);
    TIniSectionReader open(ini, "s");
    ini.Reload();
    // Not parsed again: a reader open across it reads on where the file keeps the line, as a new
    // one does (a change would have handed the open one a copy of its lines).
    std::string_view text;
    size_t nameLength = 0;
    ASSERT_TRUE(open.Next(text, nameLength));
    EXPECT_EQ(text, "k=1");
    EXPECT_EQ(text.data(), FirstLineOf(ini, "s").data());

    fs::remove(path);
    fs::create_directory(path);
    ini.WriteString("s", "k", "2");
    EXPECT_THROW(ini.Reload(), EFOpenError);
    EXPECT_EQ(ini.Text(), "[s]\r\nk=2\r\n\r\n");
}

// --- File errors ---------------------------------------------------------------------------------

TEST_F(IniFileTest, ADirectoryCannotBeOpened) {
    String path = PathOf("folder.lng");
    fs::create_directory(path);
    try {
        TMemIniFile ini(path);
        FAIL() << "a directory was read as a file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + path);
    }
}

// The file system in place honours permission bits as for an ordinary user, root included.
TEST_F(IniFileTest, AFileWithoutReadAccessCannotBeOpened) {
    test::TOrdinaryUserFileSystem ordinaryUser;
    TUseFileSystem use(ordinaryUser);
    String path = PathOf("secret.lng");
    WriteBytes(path, "[s]\r\nk=v\r\n");
    fs::permissions(path, fs::perms::none);
    try {
        TMemIniFile ini(path);
        FAIL() << "an unreadable file was read";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + path);
    }
}

TEST_F(IniFileTest, NoFileOrAnEmptyNameIsAnEmptyFile) {
    String blocker = PathOf("blocker");
    WriteBytes(blocker, "plain file");
    for (const String& name : {String(), PathOf("missing.lng"), blocker + "/under-a-file.lng"}) {
        SCOPED_TRACE(name);
        TMemIniFile ini(name);
        EXPECT_EQ(ini.Text(), "");
    }
}

// Asserts that UpdateFile raises "Cannot create file <name>" and leaves `witness` as it was.
void ExpectCreateErrorKeeping(TMemIniFile& ini, const fs::path& witness) {
    String before = ReadBytes(witness);
    try {
        ini.UpdateFile();
        FAIL() << "UpdateFile wrote " << ini.FileName();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + ini.FileName());
    }
    EXPECT_EQ(ReadBytes(witness), before);
}

TEST_F(IniFileTest, WritingUnderARegularFileFailsAndLeavesItAlone) {
    String blocker = PathOf("blocker");
    WriteBytes(blocker, "[keep]\r\nme=1\r\n");
    TMemIniFile ini(blocker + "/missing-folder/x.lng");
    ini.WriteString("s", "k", "v");
    ExpectCreateErrorKeeping(ini, blocker);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "v"); // still in memory
}

TEST_F(IniFileTest, WritingIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    test::TOrdinaryUserFileSystem ordinaryUser;
    TUseFileSystem use(ordinaryUser);
    fs::create_directory(FDir / "ro");
    String path = (FDir / "ro" / "x.lng").string();
    WriteBytes(path, "[old]\r\nk=1\r\n");
    TMemIniFile ini(path);
    ini.WriteString("old", "k", "2");
    fs::permissions(FDir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    ExpectCreateErrorKeeping(ini, path);
    fs::permissions(FDir / "ro", fs::perms::owner_all);
}

TEST_F(IniFileTest, WritingOverAReadOnlyFileFailsAndKeepsIt) {
    String path = PathOf("ro.lng");
    WriteBytes(path, "[old]\r\nk=1\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TMemIniFile ini(path);
    ini.WriteString("old", "k", "2");
    ExpectCreateErrorKeeping(ini, path);
}

// A write cut short (here by the file size limit, which binds root too) must not replace the old
// file with a partial one.
TEST_F(IniFileTest, AWriteCutShortKeepsTheOldFile) {
    String path = PathOf("big.lng");
    WriteBytes(path, "[old]\r\nk=1\r\n");
    TMemIniFile ini(path);
    ini.WriteString("old", "k", String(100000, 'v'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ExpectCreateErrorKeeping(ini, path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // Nothing was lost in memory: the next write succeeds with the full content.
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path), ini.Text());
}

// --- Reading a section line by line ---------------------------------------------------------------

struct TReadLine {
    String Text;
    size_t NameLength;
    bool operator==(const TReadLine&) const = default;
};

std::vector<TReadLine> ReadAll(TIniSectionReader& reader) {
    std::vector<TReadLine> lines;
    std::string_view text;
    size_t nameLength = 0;
    while (reader.Next(text, nameLength)) {
        lines.push_back(TReadLine{String(text), nameLength});
    }
    return lines;
}

constexpr size_t kNoName = std::string_view::npos;

// Lines as read come first, then those appended since, in order; whether each line is an entry of
// its own is told before any is read.
TEST(IniFileSectionReader, GivesTheLinesAsReadThenTheAppendedOnes) {
    struct TCase {
        const char* Name;
        const char* Text;
        std::function<void(TMemIniFile&)> Edit;
        std::vector<TReadLine> Expected;
        bool Distinct;
    };
    const auto none = [](TMemIniFile&) {};
    const TCase cases[] = {
        {"lines as read", "[S]\r\na=1\r\n=empty name\r\nb=2=3\r\n[t]\r\nc=4\r\n", none,
         {{"a=1", 1}, {"=empty name", 0}, {"b=2=3", 1}},
         true},
        {"a line without a name", "[s]\r\na=1\r\nno name\r\n", none,
         {{"a=1", 1}, {"no name", kNoName}},
         false},
        {"a name repeated in other letters", "[s]\r\nName=1\r\nNAME=2\r\n", none,
         {{"Name=1", 4}, {"NAME=2", 4}},
         false},
        {"rewritten and appended", "[s]\r\na=1\r\nb=2\r\n",
         [](TMemIniFile& ini) {
             ini.WriteString("s", "c", "3");
             ini.WriteString("s", "A", "9");
             ini.WriteString("s", "d", "4");
         },
         {{"A=9", 1}, {"b=2", 1}, {"c=3", 1}, {"d=4", 1}},
         true},
        {"made by writing only", "",
         [](TMemIniFile& ini) {
             ini.WriteString("s", "x", "1");
             ini.WriteString("s", "y", "2");
         },
         {{"x=1", 1}, {"y=2", 1}},
         true},
        {"the first section of its name", "[s]\r\na=1\r\n[s]\r\nb=2\r\n", none, {{"a=1", 1}},
         true},
        {"a missing section", "[t]\r\na=1\r\n", none, {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemIniFile ini("");
        ini.SetText(c.Text);
        c.Edit(ini);
        TIniSectionReader reader(ini, "s");
        EXPECT_EQ(reader.Distinct(), c.Distinct);
        EXPECT_EQ(reader.Remaining(), c.Expected.size());
        EXPECT_EQ(ReadAll(reader), c.Expected);
        EXPECT_EQ(reader.Remaining(), 0u);
    }
}

// Whatever happens to the file while a reader is open, the reader gives the lines the section
// held when it was opened; one closed before the change is forgotten by the file.
TEST(IniFileSectionReader, AReaderOutlivesChangesOfTheFileAndTheFileItself) {
    struct TCase {
        const char* Name;
        std::function<void(std::unique_ptr<TMemIniFile>&)> Change;
    };
    const TCase cases[] = {
        {"a later line rewritten", [](auto& ini) { ini->WriteString("s", "c", "changed"); }},
        {"a line appended", [](auto& ini) { ini->WriteString("s", "e", "5"); }},
        {"the lines compacted",
         [](auto& ini) {
             for (int i = 0; i < 8; ++i) {
                 ini->WriteString("t", "pad", String(1000, static_cast<char>('a' + i)));
             }
         }},
        {"the section erased", [](auto& ini) { ini->EraseSection("s"); }},
        {"the file cleared", [](auto& ini) { ini->Clear(); }},
        {"the file read anew", [](auto& ini) { ini->SetText("[s]\r\nz=0\r\n"); }},
        {"the file destroyed", [](auto& ini) { ini.reset(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto ini = std::make_unique<TMemIniFile>("");
        ini->SetText("[s]\r\na=1\r\nb=2\r\n[t]\r\nx=1\r\n");
        ini->WriteString("s", "c", "3");
        ini->WriteString("s", "d", "4");
        auto closed = std::make_unique<TIniSectionReader>(*ini, "s");
        TIniSectionReader reader(*ini, "s");
        TIniSectionReader other(*ini, "t");
        closed.reset();
        std::string_view text;
        size_t nameLength = 0;
        ASSERT_TRUE(reader.Next(text, nameLength));
        EXPECT_EQ(text, "a=1");
        c.Change(ini);
        EXPECT_EQ(reader.Remaining(), 3u);
        EXPECT_EQ(ReadAll(reader), (std::vector<TReadLine>{{"b=2", 1}, {"c=3", 1}, {"d=4", 1}}));
        EXPECT_EQ(ReadAll(other), (std::vector<TReadLine>{{"x=1", 1}}));
        if (ini != nullptr) {
            ini->WriteString("s", "after", "the readers"); // no reader is told any more
        }
    }
}

// A file destroyed when no memory is left for a reader's copy still goes: that reader says so
// when read again, instead of ending early, and the other readers read on.
TEST(IniFileSectionReader, AFileDestroyedWithoutMemoryForACopyStillGoes) {
    auto ini = std::make_unique<TMemIniFile>("");
    ini->SetText("[s]\r\na=1\r\nb=2\r\n[t]\r\nx=1\r\n");
    TIniSectionReader other(*ini, "t");
    TIniSectionReader reader(*ini, "s"); // the one the file hands its lines to first
    std::string_view text;
    size_t nameLength = 0;
    ASSERT_TRUE(reader.Next(text, nameLength));
    gFailNextAllocation = true;
    ini.reset();
    EXPECT_FALSE(gFailNextAllocation) << "the file made no copy";
    gFailNextAllocation = false;
    EXPECT_THROW(reader.Next(text, nameLength), std::bad_alloc);
    EXPECT_EQ(ReadAll(other), (std::vector<TReadLine>{{"x=1", 1}}));
}

TEST(IniFileErrors, AnEmptyFileNameCannotBeWritten) {
    TMemIniFile ini("");
    ini.WriteString("s", "k", "v");
    try {
        ini.UpdateFile();
        FAIL() << "UpdateFile wrote a file without a name";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file ");
    }
}

} // namespace
} // namespace xo
