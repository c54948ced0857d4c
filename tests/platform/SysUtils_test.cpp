/*
 * Tests the text, conversion and file helpers of the platform layer: integer parsing, ASCII and
 * locale-aware comparison and case folding, quoted strings, and reading and atomic writing of
 * files. The comparison tests pin the default locale to English and check AnsiCompareText against
 * ICU's own collator and against the rules of a strict weak order. The file tests run in a fresh
 * temporary folder for each test; after each refused or failed write they check that the old file
 * is whole and that no other name was left in the folder. Faults are brought in through test file
 * systems installed with TUseFileSystem.
 */
#include "platform/SysUtils.h"
#include "support/TestFileSystems.h"
#include "support/TestText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

using namespace xo;
namespace fs = std::filesystem;

namespace {

// Collation follows the user's locale; the expectations below are those of English. Set before
// the first comparison, which fixes the collator for the process.
const bool kEnglishLocale = [] {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("en_US", &status);
    return U_SUCCESS(status);
}();

// Maps any int to -1, 0 or 1, so comparisons are checked by sign, not magnitude.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// --- Conversions and ASCII text ------------------------------------------------------------------

TEST(Conversions, StrToIntAcceptsDecimalWithSignWithinThirtyTwoBits) {
    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c : {Case{"0", 0}, Case{"42", 42}, Case{"-7", -7}, Case{"+7", 7},
                          Case{"007", 7}, Case{"2147483647", 2147483647},
                          Case{"-2147483648", -2147483647 - 1}}) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
}

TEST(Conversions, StrToIntRejectsEverythingElseWithTheExactText) {
    // Blanks at either end, hex, decimals and values one past either int limit are all rejected.
    for (const char* text : {"", "+", "-", " 1", "1 ", "1a", "0x10", "1.0", "2147483648",
                             "-2147483649", "99999999999999999999999"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as given.
            EXPECT_EQ(e.Message(), Format("'%s' is not a valid integer value", text));
        }
        int value = 5;
        // Failure is reported by the return value; what value holds afterwards is not checked.
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
    }
    // IntToStr handles the 64-bit minimum, whose magnitude exceeds the 64-bit maximum.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

TEST(AsciiText, TrimRemovesCodesZeroToThirtyTwo) {
    // The length 10 keeps the leading \0 byte, which a plain C string would end at.
    String padded("\0\t \x1f" "a b\r\n ", 10);
    EXPECT_EQ(Trim(padded), "a b");
    EXPECT_EQ(TrimLeft(padded), "a b\r\n ");
    // Byte 1 counts as a blank.
    EXPECT_EQ(TrimRight(" x\x01"), " x");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim("\x80x\xff"), "\x80x\xff"); // bytes above 127 are not blanks
}

TEST(AsciiText, CompareTextIgnoresAsciiCaseOnly) {
    EXPECT_EQ(CompareText("Hello", "hELLO"), 0);
    EXPECT_LT(CompareText("a", "B"), 0);
    EXPECT_LT(CompareText("abc", "ABCD"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_NE(CompareText("\xC3\x84", "\xC3\xA4"), 0); // Ä and ä differ here
    EXPECT_TRUE(SameText("Caption", "CAPTION"));
    EXPECT_FALSE(SameText("Caption", "Captions"));
    // Only ASCII letters change case; the bytes of é are left as they are.
    EXPECT_EQ(UpperCase("aé"), "Aé");
    EXPECT_EQ(LowerCase("AÉ"), "aÉ");
}

// --- Locale-aware text ---------------------------------------------------------------------------

TEST(AnsiText, CompareOrdersByLanguageIgnoringCase) {
    ASSERT_TRUE(kEnglishLocale);
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    for (const Case& c : {
             Case{"apple", "APPLE", 0},
             Case{"\xC3\x84rger", "\xC3\xA4RGER", 0}, // Ärger, äRGER
             Case{"a", "B", -1},                       // byte order says otherwise
             Case{"Zebra", "apple", 1},
             Case{"\xC3\x84pfel", "Birne", -1},        // Äpfel sorts with A, not after Z
             Case{"resume", "r\xC3\xA9sum\xC3\xA9", -1}, // accents count
             Case{"r\xC3\xA9sum\xC3\xA9", "resumf", -1},
             Case{"ab", "abc", -1},
             Case{"", "a", -1},
             Case{"", "", 0},
             Case{"item 10", "item 9", -1},
             Case{"Button1.Caption", "button1.caption", 0},
         }) {
        // Each case is checked in both orders, so it also tests that swapping the texts flips the
        // sign.
        EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(AnsiText, SameTextFoldsFullCaseAndFallsBackToBytesForBadUtf8) {
    struct Case {
        String a;
        String b;
        bool same;
    };
    for (const Case& c : {
             Case{"Caption", "CAPTION", true},
             Case{"\xC3\x84RGER", "\xC3\xA4rger", true},    // ÄRGER, ärger
             Case{"STRASSE", "stra\xC3\x9F" "e", true},       // straße
             Case{"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1", true}, // ΣΑ, σα
             Case{"e", "\xC3\xA9", false},                    // e, é
             Case{"abc", "abcd", false},
             Case{"ABC\xFF", "abc\xFF", true},                // bad UTF-8: ASCII case still ignored
             Case{"\xC3", "\xC3", true},                      // truncated sequence
             Case{"\xC3", "\xC3\xA4", false},
             Case{"\xC1\x81", "A", false},                    // overlong encoding is not "A"
             Case{"\xED\xA0\x80", "\xED\xA0\x80", true},      // encoded surrogate
         }) {
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.same) << c.a << " vs " << c.b;
        // Folding both texts and comparing bytes is expected to give the same answer as
        // AnsiSameText.
        EXPECT_EQ(AnsiFoldCase(c.a) == AnsiFoldCase(c.b), c.same) << c.a << " vs " << c.b;
    }
}

// The ASCII fast path must answer exactly as the collator: its equal texts are then ordered by
// their lower-case bytes.
TEST(AnsiText, AsciiFastPathAgreesWithTheCollator) {
    ASSERT_TRUE(kEnglishLocale);
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("en_US", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    // Secondary strength ignores case but not accents, the level AnsiCompareText is checked
    // against.
    ucol_setStrength(collator, UCOL_SECONDARY);

    // A fixed seed replays the same 20000 pairs on every run.
    std::mt19937 random(20240611);
    const String alphabet = " !\"#$%&'()*+,-./0123456789:;<=>?@AZaz[\\]^_`{|}~Mm";
    auto randomText = [&] {
        String text(random() % 6, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        String a = randomText();
        // Every third pair is a text and its upper case, which the collator sees as equal.
        String b = i % 3 == 0 ? UpperCase(a) : randomText();
        // Every fifth pair also gets a new last byte in b.
        if (i % 5 == 0 && !b.empty()) {
            b.back() = alphabet[random() % alphabet.size()];
        }
        UCollationResult expected = ucol_strcollUTF8(collator, a.data(), int32_t(a.size()),
                                                     b.data(), int32_t(b.size()), &status);
        int want = expected == UCOL_LESS ? -1 : expected == UCOL_GREATER ? 1 : 0;
        if (want == 0) {
            want = Sign(LowerCase(a).compare(LowerCase(b)));
        }
        ASSERT_EQ(Sign(AnsiCompareText(a, b)), want) << "'" << a << "' vs '" << b << "'";
    }
    ucol_close(collator);
}

// Sorting relies on a strict weak order whatever the bytes; 0 must mean AnsiSameText.
TEST(AnsiText, CompareIsAConsistentOrderForAnyBytes) {
    const std::vector<String> texts = {
        "", "a", "A", "ab", "aB", "a b", "a-b", "a\x01" "b", "ab\t",
        "\xC3\xA4", "\xC3\x84", "a\xCC\x88",          // ä, Ä, a + combining diaeresis
        "ss", "SS", "\xC3\x9F", "\xE1\xBA\x9E",      // ss, SS, ß, ẞ
        "\xFF", "\xFE", "a\xFF", "A\xFF", "\xC3",    // not UTF-8
        "\xC3\xA4\xFF", "\xEF\xBF\xBD",              // Ä + bad byte, U+FFFD itself
        "z", "Z", "1", "10", "9", String("a\0b", 3), String("a\0c", 3),
    };
    for (const String& a : texts) {
        for (const String& b : texts) {
            // Swapping the texts must flip the sign, and 0 must occur exactly when AnsiSameText
            // says the texts are the same.
            int ab = Sign(AnsiCompareText(a, b));
            ASSERT_EQ(ab, -Sign(AnsiCompareText(b, a))) << a << " vs " << b;
            ASSERT_EQ(ab == 0, AnsiSameText(a, b)) << a << " vs " << b;
            for (const String& c : texts) {
                // Transitivity across all triples: a <= b and b <= c must give a <= c.
                if (ab <= 0 && AnsiCompareText(b, c) <= 0) {
                    ASSERT_LE(AnsiCompareText(a, c), 0) << a << " <= " << b << " <= " << c;
                }
            }
        }
    }
}

// --- Quoted text ---------------------------------------------------------------------------------

TEST(QuotedText, QuotedStrDoublesTheQuoteCharacter) {
    // An empty text still gets both quotes.
    EXPECT_EQ(AnsiQuotedStr("", '"'), "\"\"");
    EXPECT_EQ(AnsiQuotedStr("plain", '\''), "'plain'");
    // Each quote inside is doubled: it's 'x' becomes 'it''s ''x'''.
    EXPECT_EQ(AnsiQuotedStr("it's 'x'", '\''), "'it''s ''x'''");
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '\''), "'say \"hi\"'"); // only the given quote doubles
}

TEST(QuotedText, ExtractQuotedStrReadsOneRun) {
    struct Case {
        const char* text;
        const char* result;
        size_t length;
    };
    for (const Case& c : {
             Case{"\"abc\"", "abc", 5},
             Case{"\"abc\" tail", "abc", 5},          // what follows is ignored
             Case{"\"a\"\"b\"", "a\"b", 6},
             Case{"\"\"", "", 2},
             Case{"\"\"\"\"", "\"", 4},
             Case{"\"unterminated", "unterminated", 13}, // takes the rest
             Case{"\"ends in doubled\"\"", "ends in doubled\"", 18},
             Case{"\"", "", 1},
             Case{"abc", "", 0},                      // no opening quote
             Case{" \"abc\"", "", 0},
             Case{"", "", 0},
         }) {
        // Preset to 99 so a call that leaves length untouched is caught.
        size_t length = 99;
        EXPECT_EQ(AnsiExtractQuotedStr(c.text, '"', length), c.result) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(AnsiExtractQuotedStr(c.text, '"'), c.result) << c.text;
    }
    // Quoting and extracting each text gives it back, and length stops at the closing quote,
    // before "rest".
    for (const String& text : {String(""), String("'"), String("a''b'"), String("x\r\ny")}) {
        String quoted = AnsiQuotedStr(text, '\'');
        size_t length = 0;
        EXPECT_EQ(AnsiExtractQuotedStr(quoted + "rest", '\'', length), text);
        EXPECT_EQ(length, quoted.size());
    }
}

// --- Files ---------------------------------------------------------------------------------------

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        String pattern = (fs::temp_directory_path() / "xo_files_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights on the test folder again so remove_all can delete what a
        // test made read-only; errors go into ec rather than raising.
        fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(FDir, ec);
    }

    String Path(const String& name) const { return (FDir / name).string(); }

    // Binary mode keeps line ends and zero bytes as given.
    static void Put(const String& path, const String& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static String Get(const String& path) {
        std::ifstream in(path, std::ios::binary);
        return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static String Utf16(const String& text, bool bigEndian) { return test::Utf16(text, bigEndian); }
    // Names in a folder: shows that no temporary file stays behind.
    static std::set<String> Entries(const fs::path& folder) {
        std::set<String> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // Passes only if WriteFileAtomic raises EFCreateError naming the target.
    static void ExpectCreateError(const String& name, const String& bytes) {
        try {
            WriteFileAtomic(name, bytes);
            ADD_FAILURE() << "wrote " << name;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Cannot create file " + name);
        }
    }

    fs::path FDir;
};

TEST_F(Files, NamesAcceptBothSeparators) {
    EXPECT_EQ(NormalizePath("Languages\\english.lng"), "Languages/english.lng");
    EXPECT_EQ(NormalizePath("a/b\\c"), "a/b/c");
    Put(Path("data.txt"), "x");
    fs::create_directory(FDir / "sub");
    String windowsName = Path("data.txt");
    // Turns every / into a backslash; FileExists and ReadFileBytes must still find the file.
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    EXPECT_TRUE(FileExists(windowsName));
    EXPECT_EQ(ReadFileBytes(windowsName), "x");
    EXPECT_FALSE(FileExists(Path("missing.txt")));
    // A folder doesn't count as an existing file.
    EXPECT_FALSE(FileExists(Path("sub")));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(Files, ReadGivesEveryByteOrTheOpenError) {
    // Eight bytes, a zero and byte \xff among them, all read back as they are.
    const String bytes("line\r\n\0\xff", 8);
    Put(Path("bin"), bytes);
    EXPECT_EQ(ReadFileBytes(Path("bin")), bytes);
    Put(Path("empty"), "");
    EXPECT_EQ(ReadFileBytes(Path("empty")), "");
    fs::create_directory(FDir / "folder");
    // A folder and an empty name give the same open error as a missing file.
    for (const String& name : {Path("missing.lng"), Path("folder"), String("")}) {
        try {
            ReadFileBytes(name);
            ADD_FAILURE() << "read " << name;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + name);
        }
    }
}

TEST_F(Files, AtomicWriteCreatesAndReplacesLeavingNoTemporary) {
    WriteFileAtomic(Path("new.lng"), "first");
    EXPECT_EQ(Get(Path("new.lng")), "first");
    // Seven bytes: the trailing zero is written as well.
    WriteFileAtomic(Path("new.lng"), String("second\0", 7));
    EXPECT_EQ(Get(Path("new.lng")), String("second\0", 7));
    WriteFileAtomic(Path("new.lng"), "");
    EXPECT_EQ(Get(Path("new.lng")), "");
    // Only the target name remains after three writes.
    EXPECT_EQ(Entries(FDir), std::set<String>{"new.lng"});
}

TEST_F(Files, AtomicWriteKeepsTheModeOfTheReplacedFile) {
    Put(Path("mode.lng"), "old");
    // Mode rw-r-----, which the replacement file must take over.
    fs::permissions(Path("mode.lng"), fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read);
    WriteFileAtomic(Path("mode.lng"), "new");
    EXPECT_EQ(Get(Path("mode.lng")), "new");
    EXPECT_EQ(fs::status(Path("mode.lng")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Files, AtomicWriteThroughASymbolicLinkKeepsTheLink) {
    Put(Path("real.lng"), "old");
    fs::create_symlink(Path("real.lng"), Path("link.lng"));
    WriteFileAtomic(Path("link.lng"), "new");
    // The link stays a link, and the new content reaches the file it points at.
    EXPECT_TRUE(fs::is_symlink(Path("link.lng")));
    EXPECT_EQ(Get(Path("real.lng")), "new");
}

TEST_F(Files, AtomicWriteFailsWithoutTouchingWhatIsThere) {
    Put(Path("plain"), "not a folder");
    Put(Path("readonly.lng"), "kept");
    fs::permissions(Path("readonly.lng"), fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(FDir / "folder");
    Put(Path("folder/inside"), "x");
    // A snapshot of the folder, compared after all refused writes.
    const std::set<String> before = Entries(FDir);

    ExpectCreateError(Path("missing/x.lng"), "data");  // missing folder
    ExpectCreateError(Path("plain/x.lng"), "data");    // "folder" is a regular file
    ExpectCreateError(Path("folder"), "data");         // the name is a folder
    ExpectCreateError(Path("folder") + "/", "data");   // no file name at all
    ExpectCreateError(Path("readonly.lng"), "data");   // read-only file, refused even for root
    ExpectCreateError("", "data");

    EXPECT_EQ(Entries(FDir), before);
    EXPECT_EQ(Entries(FDir / "folder"), std::set<String>{"inside"});
    EXPECT_EQ(Get(Path("plain")), "not a folder");
    EXPECT_EQ(Get(Path("readonly.lng")), "kept");
}

// A write that runs out of space (here: past the file size limit) must leave the old file whole.
TEST_F(Files, AtomicWriteThatRunsOutOfSpaceKeepsTheOldFile) {
    Put(Path("full.lng"), "old content");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Caps file size at 4096 bytes for this process, far below the 100000 bytes written.
    small.rlim_cur = 4096;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        WriteFileAtomic(Path("full.lng"), String(100000, 'x'));
    } catch (const EFCreateError& e) {
        raised = true;
        EXPECT_EQ(e.Message(), "Cannot create file " + Path("full.lng"));
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(Get(Path("full.lng")), "old content");
    EXPECT_EQ(Entries(FDir), std::set<String>{"full.lng"});
}

// A read-only folder stops an ordinary user; the file system in place acts as one, even for root.
TEST_F(Files, AtomicWriteIntoAReadOnlyFolderFails) {
    test::TOrdinaryUserFileSystem ordinaryUser;
    // Installs a file system that acts as an ordinary user.
    TUseFileSystem use(ordinaryUser);
    fs::create_directory(FDir / "ro");
    Put(Path("ro/file.lng"), "kept");
    // r-x: the folder can be listed and entered, but no file can be created in it.
    fs::permissions(FDir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    ExpectCreateError(Path("ro/file.lng"), "data");
    // Write permission comes back before the checks below.
    fs::permissions(FDir / "ro", fs::perms::owner_all);
    EXPECT_EQ(Get(Path("ro/file.lng")), "kept");
    EXPECT_EQ(Entries(FDir / "ro"), std::set<String>{"file.lng"});
}

// Whichever step of a save fails, and however, the old file stays whole and nothing is left over.
TEST_F(Files, AtomicWriteFailingAtAnyStepKeepsTheOldFile) {
    // Every save step is made to fail, with each of two error codes.
    for (test::TSaveStep step : test::kEverySaveStep) {
        for (int error : {EIO, ENOSPC}) {
            SCOPED_TRACE(testing::Message() << test::NameOf(step) << " fails with " << error);
            Put(Path("file.lng"), "old content");
            // Fails once, at the given step, with the given error.
            test::TFaultFileSystem faulty(step, error);
            {
                TUseFileSystem use(faulty);
                ExpectCreateError(Path("file.lng"), String(100000, 'n'));
                EXPECT_EQ(faulty.Faults(), 1);
                // The fault has struck once, so this write succeeds.
                WriteFileAtomic(Path("file.lng"), "new content"); // the fault struck once
            }
            EXPECT_EQ(Get(Path("file.lng")), "new content");
            // After the scope, the successful write holds and no other name remains.
            EXPECT_EQ(Entries(FDir), std::set<String>{"file.lng"});
        }
    }
}

// The temporary file's name is short, so a name near the limit of 255 bytes can be saved.
TEST_F(Files, AtomicWriteSavesANameNearTheLengthLimit) {
    // 250 + 4 = 254 bytes, just within the 255-byte limit.
    const String name = Path(String(250, 'n') + ".lng");
    WriteFileAtomic(name, "first");
    WriteFileAtomic(name, "second");
    EXPECT_EQ(Get(name), "second");
    EXPECT_EQ(Entries(FDir), std::set<String>{String(250, 'n') + ".lng"});
}

// A link to a file that does not exist yet stays a link; the file comes into being at its target.
TEST_F(Files, AtomicWriteThroughADanglingLinkCreatesItsTarget) {
    fs::create_directory(FDir / "real");
    // A relative target is resolved from the link's folder, so this points into real.
    fs::create_symlink("real/relative.lng", Path("relative.lng"));
    fs::create_symlink(Path("real/absolute.lng"), Path("absolute.lng"));
    fs::create_symlink("relative.lng", Path("chained.lng")); // a link to the first link
    for (const char* name : {"relative.lng", "absolute.lng"}) {
        SCOPED_TRACE(name);
        WriteFileAtomic(Path(name), name);
        EXPECT_TRUE(fs::is_symlink(Path(name)));
        EXPECT_EQ(Get(Path(String("real/") + name)), name);
    }
    WriteFileAtomic(Path("chained.lng"), "through two links");
    EXPECT_TRUE(fs::is_symlink(Path("chained.lng")));
    EXPECT_TRUE(fs::is_symlink(Path("relative.lng")));
    EXPECT_EQ(Get(Path("real/relative.lng")), "through two links");
    // Only the two targets came into being in real, and nothing else was left there.
    EXPECT_EQ(Entries(FDir / "real"), (std::set<String>{"absolute.lng", "relative.lng"}));
}

TEST_F(Files, AtomicWriteRefusesALinkThatLeadsInACircle) {
    fs::create_symlink("b.lng", Path("a.lng"));
    fs::create_symlink("a.lng", Path("b.lng"));
    // a.lng and b.lng point at each other, so no file can be reached and the write is refused.
    ExpectCreateError(Path("a.lng"), "data");
    EXPECT_EQ(Entries(FDir), (std::set<String>{"a.lng", "b.lng"}));
}

// Only regular files are read: a FIFO would wait for a writer forever and a device would be read
// without end. Run apart, so that a read that waits ends the run (through the alarm) instead of the
// whole test program.
TEST_F(Files, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    // A FIFO with no writer: opening it to read would wait.
    ASSERT_EQ(::mkfifo(Path("fifo.lng").c_str(), 0600), 0);
    fs::create_symlink("fifo.lng", Path("link-to-fifo.lng"));
    const std::vector<String> names = {Path("fifo.lng"), Path("link-to-fifo.lng"), "/dev/null",
                                       "/dev/zero"};
    EXPECT_EXIT(
        {
            ::alarm(20);
            for (const String& name : names) {
                try {
                    String bytes = ReadFileBytes(name);
                    std::fprintf(stderr, "read %zu bytes from %s\n", bytes.size(), name.c_str());
                    // _Exit leaves at once with a code the parent checks, skipping destructors and
                    // exit handlers.
                    std::_Exit(1);
                } catch (const EFOpenError& e) {
                    if (e.Message() != "Cannot open file " + name) {
                        std::fprintf(stderr, "%s\n", e.Message().c_str());
                        std::_Exit(1);
                    }
                }
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(FileExists(Path("missing")));
}

// Text saved as UTF-16 with a byte-order mark (as some editors do) reads as UTF-8.
TEST_F(Files, ReadConvertsUtf16WithAByteOrderMarkToUtf8) {
    const String text = "[fmMain]\r\nlaTitle.Caption='Привет, 世界 \xF0\x9F\x98\x80'\r\n";
    struct Case {
        const char* name;
        String bom;
        bool bigEndian;
    };
    for (const Case& c : {Case{"le.lng", "\xFF\xFE", false}, Case{"be.lng", "\xFE\xFF", true}}) {
        SCOPED_TRACE(c.name);
        // A byte-order mark followed by the text encoded as UTF-16 in that byte order.
        Put(Path(c.name), c.bom + Utf16(text, c.bigEndian));
        // Both byte orders read back as the same UTF-8 text.
        EXPECT_EQ(ReadFileBytes(Path(c.name)), text);
    }
    // UTF-8 and 8-bit text, and binary data, are read byte for byte.
    const String latin1 = "[s]\r\nk=caf\xE9\r\n";
    Put(Path("latin1.lng"), latin1);
    // A text without a UTF-16 byte-order mark is returned unchanged.
    EXPECT_EQ(ReadFileBytes(Path("latin1.lng")), latin1);
    Put(Path("icon.ico"), String("\xFF\xFE\x01\x00", 4));
    // ReadBinaryFile returns these bytes unchanged even though they start like a UTF-16 mark.
    EXPECT_EQ(ReadBinaryFile(Path("icon.ico")), String("\xFF\xFE\x01\x00", 4));
}

TEST_F(Files, ReadRaisesForTextItCannotRead) {
    const String le = Utf16("[s]\r\nk=v\r\n", false);
    const String be = Utf16("[s]\r\nk=v\r\n", true);
    struct Case {
        const char* name;
        String bytes;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"utf32le.lng", String("\xFF\xFE\0\0[\0\0\0", 8), "UTF-32 text is not supported"},
        {"utf32be.lng", String("\0\0\xFE\xFF\0\0\0[", 8), "UTF-32 text is not supported"},
        {"odd.lng", "\xFF\xFE" + le + "x", "the UTF-16 text is malformed"},
        {"surrogate.lng", "\xFF\xFE" + le + String("\x00\xD8", 2),
         "the UTF-16 text is malformed"},
        {"nobomle.lng", le, "UTF-16 text needs a byte-order mark"},
        {"nobombe.lng", be, "UTF-16 text needs a byte-order mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(Path(c.name), c.bytes);
        try {
            ReadFileBytes(Path(c.name));
            ADD_FAILURE() << "read " << c.name;
        } catch (const EFOpenError& e) {
            // The reason is appended to the read error after the file name.
            EXPECT_EQ(e.Message(), "Cannot read file " + Path(c.name) + ": " + c.why);
        }
    }
}

} // namespace
