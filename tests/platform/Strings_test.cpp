/*
 * Exercises TStringList through its public methods: line and object editing, Name=Value look-up,
 * CommaText reading and writing, text and file loading, sorting with duplicates, and change
 * notification. LinesOf turns a list into a vector of lines and Fill does the reverse, so each
 * test compares whole contents in one expectation. Tokens supplies distinct TObject addresses;
 * comparing them shows that objects move with their lines. Fixtures give the file tests a private
 * temporary folder and the event tests a list whose OnChanging and OnChange handlers write to a
 * log.
 */
#include "platform/Strings.h"

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <set>
#include <unistd.h>
#include <unicode/uloc.h>

using namespace xo;
namespace fs = std::filesystem;

namespace {

// Sorting follows the user's locale; the expectations below are those of English. Set before the
// first comparison, which fixes the collator for the process.
const bool kEnglishLocale = [] {
    UErrorCode status = U_ZERO_ERROR;
    // uloc_setDefault reports failure only through status, so the lambda returns it and the sort
    // test can ASSERT on it instead of running under another locale.
    uloc_setDefault("en_US", &status);
    return U_SUCCESS(status);
}();

using Lines = std::vector<String>;

// Reads through Strings(i) in index order, so the result compares directly with a Lines literal by
// operator==.
Lines LinesOf(const TStrings& list) {
    Lines lines;
    for (int i = 0; i < list.Count(); ++i) {
        lines.push_back(list.Strings(i));
    }
    return lines;
}

// Clears first so no earlier line leaks into an expectation; on a sorted list each Add would
// reorder or drop duplicates, so callers fill unsorted lists when order matters.
void Fill(TStrings& list, const Lines& lines) {
    list.Clear();
    for (const String& line : lines) {
        list.Add(line);
    }
}

// Objects to ride along with lines: only their identity matters.
struct Tokens {
    // Four distinct addresses; the tests compare pointers only and never use the objects.
    TObject items[4];
    // i must lie in 0..3; nothing checks it.
    TObject* operator[](int i) { return &items[i]; }
};

// Passes only if the action raises EListError with exactly this message; any other exception
// leaves the function and gtest reports it as a failure of the test.
void ExpectListError(const std::function<void()>& action, const String& message) {
    try {
        action();
        // Reached only when the action returned normally.
        ADD_FAILURE() << "no EListError, expected: " << message;
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// --- Lines and objects ---------------------------------------------------------------------------

TEST(StringListLines, EditingKeepsObjectsWithTheirLines) {
    Tokens t;
    TStringList list;
    list.AddObject("one", t[0]);
    list.Add("three");
    // Inserting at 1 pushes "three" to index 2, so the object set next lands on "three", not on
    // "two".
    list.Insert(1, "two");
    list.SetObjects(2, t[2]);
    EXPECT_EQ(LinesOf(list), (Lines{"one", "two", "three"}));
    list.SetStrings(0, "ONE"); // replaces the text only
    EXPECT_EQ(list.Objects(0), t[0]);
    // Deleting "two" moves "three" down to index 1 together with its object t[2].
    list.Delete(1);
    EXPECT_EQ(LinesOf(list), (Lines{"ONE", "three"}));
    EXPECT_EQ(list.Objects(1), t[2]);
    // IndexOf ignores case, so "THREE" finds "three".
    EXPECT_EQ(list.IndexOf("THREE"), 1);
    EXPECT_EQ(list.IndexOf("two"), -1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringListLines, BadIndexesRaiseTheListError) {
    TStringList list;
    // The trailing newline adds no third line, so the list holds a and b and 2 is the first index
    // out of range.
    list.SetText("a\nb\n");
    ExpectListError([&] { list.Strings(2); }, "List index out of bounds (2)");
    ExpectListError([&] { list.Strings(-1); }, "List index out of bounds (-1)");
    ExpectListError([&] { list.SetStrings(2, "x"); }, "List index out of bounds (2)");
    ExpectListError([&] { list.Objects(5); }, "List index out of bounds (5)");
    ExpectListError([&] { list.SetObjects(-3, nullptr); }, "List index out of bounds (-3)");
    ExpectListError([&] { list.Delete(2); }, "List index out of bounds (2)");
    // Insert takes 0..Count; 3 is one past Count here.
    ExpectListError([&] { list.Insert(3, "x"); }, "List index out of bounds (3)");
    ExpectListError([&] { list.Names(9); }, "List index out of bounds (9)");
    list.Insert(2, "c"); // Count itself is a valid place to insert
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c"}));
}

TEST(StringListLines, IndexOfIgnoresCaseOfNonAsciiLetters) {
    TStringList list;
    // The literal is split after \x9F so that the following e is not read as part of the hex
    // escape.
    list.SetText("Stra\xC3\x9F" "e\n\xC3\x84rger\nPlain\n");
    // STRASSE matches Straße although their byte lengths differ, so the comparison folds ß to ss.
    EXPECT_EQ(list.IndexOf("STRASSE"), 0);
    EXPECT_EQ(list.IndexOf("\xC3\xA4RGER"), 1);
    EXPECT_EQ(list.IndexOf("plain"), 2);
    EXPECT_EQ(list.IndexOf("Arger"), -1); // accents count
}

TEST(StringListLines, AssignAndAddStringsCopyLinesAndObjects) {
    Tokens t;
    TStringList source;
    source.AddObject("a", t[0]);
    source.AddObject("b", t[1]);
    TStringList copy;
    copy.SetText("old\n");
    // Assign replaces "old" rather than appending to it.
    copy.Assign(&source);
    EXPECT_EQ(LinesOf(copy), (Lines{"a", "b"}));
    EXPECT_EQ(copy.Objects(1), t[1]);
    EXPECT_TRUE(copy.Equals(source));
    // Self-assignment must leave both lines in place, which rules out clearing the target before
    // reading the source.
    copy.Assign(&copy);
    EXPECT_EQ(LinesOf(copy), (Lines{"a", "b"}));
    // Four lines, not an endless loop: the source's count is taken once, before appending to that
    // same list.
    copy.AddStrings(copy);
    EXPECT_EQ(LinesOf(copy), (Lines{"a", "b", "a", "b"}));
    // Index 2 is the first appended copy, the "a" that carries t[0].
    EXPECT_EQ(copy.Objects(2), t[0]);
    EXPECT_FALSE(copy.Equals(source));

    // A plain TPersistent is not a string list, so Assign raises EConvertError naming both
    // classes.
    TPersistent other;
    try {
        copy.Assign(&other);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TStringList");
    }
    EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}

// Moving hands the lines over as they are; each list's name look-up follows its new lines, and
// a target that could not simply take them is refused with both lists left alone.
TEST(StringListLines, MoveLinesToHandsLinesAndObjectsOver) {
    Tokens t;
    TStringList from;
    from.AddObject("a=1", t[0]);
    from.AddObject("b=2", t[1]);
    // Asking for "B" finds "b=2", as name look-up ignores case.
    EXPECT_EQ(from.IndexOfName("B"), 1); // builds the name index that must not survive the move
    TStringList to;
    int changes = 0;
    // Both lists count into one counter; the test expects two OnChange calls in total across them.
    to.OnChange = [&](TObject*) { ++changes; };
    from.OnChange = [&](TObject*) { ++changes; };
    from.MoveLinesTo(to);
    EXPECT_EQ(LinesOf(to), (Lines{"a=1", "b=2"}));
    EXPECT_EQ(to.Objects(1), t[1]);
    EXPECT_EQ(to.IndexOfName("B"), 1);
    EXPECT_EQ(from.Count(), 0);
    EXPECT_EQ(from.IndexOfName("b"), -1);
    EXPECT_EQ(changes, 2);

    // From now holds one line, so each refusal below is not due to an empty source.
    from.Add("c");
    // The target is non-empty in both rounds; when it is also sorted, the expected message shows
    // that the sorted check comes first.
    for (bool sorted : {false, true}) {
        TStringList target;
        target.Add("x");
        target.SetSorted(sorted);
        try {
            from.MoveLinesTo(target);
            ADD_FAILURE() << sorted;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), sorted ? "Operation not allowed on sorted list"
                                          : "List is not empty");
        }
        // A refused move leaves the target as it was.
        EXPECT_EQ(LinesOf(target), (Lines{"x"}));
    }
    // Moving a list to itself is refused too, and from keeps its line "c".
    EXPECT_THROW(from.MoveLinesTo(from), EListError);
    EXPECT_EQ(LinesOf(from), (Lines{"c"}));

    // An empty list hands over only its room, without a change: lines added up to it stay put.
    TStringList roomy;
    // Room for 100 lines but no lines at all.
    roomy.SetCapacity(100);
    TStringList spare;
    changes = 0;
    // Counts OnChanging on the target; zero afterwards shows that moving an empty list announces
    // nothing.
    spare.OnChanging = [&](TObject*) { ++changes; };
    roomy.MoveLinesTo(spare);
    EXPECT_EQ(changes, 0);
    spare.Add("first");
    const String* first = &spare.LineRef(0);
    for (int i = 1; i < 100; ++i) {
        spare.Add("more");
    }
    EXPECT_EQ(&spare.LineRef(0), first);
}

// A list given a capacity keeps the memory of its cleared texts and writes the lines added later
// into it; the memory travels with the lines when they move to another list and come back.
TEST(StringListLines, ClearingARoomyListKeepsItsTextsForTheNextLines) {
    // Collects the address of each line's characters; the set ignores order, so only which memory
    // is in use counts.
    const auto dataOf = [](const TStringList& list) {
        std::set<const char*> data;
        for (int i = 0; i < list.Count(); ++i) {
            data.insert(list.LineRef(i).data());
        }
        return data;
    };
    TStringList buffer;
    buffer.SetCapacity(3);
    for (const char* line : {"first.Caption=a text longer than any short string, held on the heap",
                             "second.Caption=another text longer than a short one, on the heap",
                             "third.Caption=and a third that needs memory of its own as well"}) {
        buffer.Add(line);
    }
    const std::set<const char*> memory = dataOf(buffer);
    TStringList taken;
    // Out to taken, cleared there, and back: the texts' memory must survive both moves and the
    // Clear in between.
    buffer.MoveLinesTo(taken);
    taken.Clear();
    taken.MoveLinesTo(buffer);
    // No longer than the old texts: each fits where one of them was.
    const Lines next{"fourth.Hint=new lines written where the old ones were",
                     "fifth.Hint=each as long as a line in a language file",
                     "sixth.Hint=the last one, and the list is full again"};
    for (const String& line : next) {
        buffer.Add(line);
    }
    EXPECT_EQ(LinesOf(buffer), next);
    // Equal address sets mean the three new lines took no memory beyond the old texts' memory.
    EXPECT_EQ(dataOf(buffer), memory);
}

// --- Name=Value lines ----------------------------------------------------------------------------

TEST(StringListValues, ReadTakesTheFirstLineWhoseNameMatchesIgnoringCase) {
    TStringList list;
    list.SetText("Caption=first\n"
                 "CAPTION=second\n"
                 "\xC3\x84rger=umlaut\n"    // Ärger
                 "Stra\xC3\x9F" "e=sharp s\n" // Straße
                 "Expr=a=b\n"
                 "no equals sign\n"
                 "=empty name\n");
    struct Case {
        const char* name;
        const char* value;
    };
    // Caption gives first because the first match wins; only the first '=' splits, so Expr gives
    // a=b; a line with no '=' has no name, so asking for its whole text gives an empty value, as
    // does a missing name.
    for (const Case& c : {Case{"caption", "first"}, Case{"\xC3\xA4RGER", "umlaut"},
                          Case{"STRASSE", "sharp s"}, Case{"expr", "a=b"}, Case{"", "empty name"},
                          Case{"no equals sign", ""}, Case{"missing", ""}}) {
        EXPECT_EQ(list.Values(c.name), c.value) << c.name;
    }
    EXPECT_EQ(list.IndexOfName("CAPTION"), 0);
    // A line without '=' is never found by name, even when its whole text matches.
    EXPECT_EQ(list.IndexOfName("no equals sign"), -1);
    EXPECT_EQ(list.Names(4), "Expr");
    EXPECT_EQ(list.ValueFromIndex(4), "a=b");
    // Names and ValueFromIndex of a line without '=' are both empty.
    EXPECT_EQ(list.Names(5), "");
    EXPECT_EQ(list.ValueFromIndex(5), "");
}

TEST(StringListValues, WriteReplacesTheFirstMatchAppendsOrDeletes) {
    Tokens t;
    TStringList list;
    list.SetText("a=1\nB=2\nb=3\n");
    list.SetObjects(1, t[1]);

    list.SetValues("b", "two"); // the first B, rewritten with the name as given
    EXPECT_EQ(LinesOf(list), (Lines{"a=1", "b=two", "b=3"}));
    // Rewriting a line keeps the object on it.
    EXPECT_EQ(list.Objects(1), t[1]);

    // An unknown name is appended as a new line at the end.
    list.SetValues("c", "new");
    EXPECT_EQ(LinesOf(list), (Lines{"a=1", "b=two", "b=3", "c=new"}));

    list.SetValues("B", ""); // deletes the first only
    EXPECT_EQ(LinesOf(list), (Lines{"a=1", "b=3", "c=new"}));
    // With the first b=... deleted, b now reads the later b=3.
    EXPECT_EQ(list.Values("b"), "3");

    // An empty value for a missing name leaves the list as it was.
    list.SetValues("missing", "");
    EXPECT_EQ(list.Count(), 3);

    TStringList umlauts;
    umlauts.SetValues("\xC3\x84rger", "1");
    // The second write finds Ärger despite the different case of Ä, and rewrites the line using
    // the spelling given in this call.
    umlauts.SetValues("\xC3\xA4RGER", "2");
    EXPECT_EQ(LinesOf(umlauts), (Lines{"\xC3\xA4RGER=2"}));
}

// The name index of a TStringList against a plain scan, through every kind of change.
TEST(StringListValues, NameLookUpStaysRightThroughAnyEdits) {
    // Names that differ only in case, in ASCII and beyond it, plus the empty name, so case folding
    // is exercised on every look-up.
    const Lines names = {"alpha", "ALPHA", "Beta", "\xC3\xA4rger", "\xC3\x84RGER", "", "gamma"};
    // Linear scan of the public lines: the first line whose text before its first '='
    // AnsiSameText-matches the name; lines without '=' never match.
    auto reference = [](const TStringList& list, const String& name) {
        for (int i = 0; i < list.Count(); ++i) {
            String line = list.Strings(i);
            size_t eq = line.find('=');
            if (eq != String::npos && AnsiSameText(line.substr(0, eq), name)) {
                return i;
            }
        }
        return -1;
    };
    // A fixed seed makes every run replay the same 3000 edits.
    std::mt19937 random(7);
    TStringList list;
    for (int step = 0; step < 3000; ++step) {
        const String& name = names[random() % names.size()];
        // One line in six has no '=' and so no name at all.
        String line = random() % 6 == 0 ? "no name " + name : name + "=" + IntToStr(step);
        int count = list.Count();
        // Cases 5 to 8 act only on a further rare draw, so sorts, clears, sort toggles and
        // capacity changes stay infrequent next to inserts, deletes and writes.
        switch (random() % 10) {
        case 0:
            if (list.Sorted()) {
                list.Add(line); // inserts where the line sorts
            } else {
                // Any position from 0 to count inclusive, the end included.
                list.Insert(static_cast<int>(random() % (count + 1)), line);
            }
            break;
        case 1:
            if (count > 0) {
                list.Delete(static_cast<int>(random() % count));
            }
            break;
        case 2:
            if (count > 0) {
                list.Delete(count - 1);
            }
            break;
        case 3:
            if (count > 0 && !list.Sorted()) {
                list.SetStrings(static_cast<int>(random() % count), line);
            }
            break;
        case 4: {
            const String value = random() % 4 == 0 ? String() : IntToStr(step);
            // A sorted list refuses to rewrite a line in place.
            if (!list.Sorted() || value.empty() || reference(list, name) < 0) {
                list.SetValues(name, value);
            }
            break;
        }
        case 5:
            if (random() % 20 == 0) {
                list.Sort();
            }
            break;
        case 6:
            if (random() % 50 == 0) {
                list.Clear();
            }
            break;
        case 7:
            if (random() % 30 == 0) {
                list.SetSorted(!list.Sorted());
            }
            break;
        case 8:
            // Room for fewer or more lines than the list holds: the name index is then built
            // for the room, and grows past it.
            if (random() % 40 == 0) {
                list.SetCapacity(static_cast<int>(random() % 64));
            }
            break;
        default:
            list.Add(line);
            break;
        }
        // Every probe name is checked after every step; ASSERT stops at the first mismatch and
        // reports its step and name.
        for (const String& probe : names) {
            ASSERT_EQ(list.IndexOfName(probe), reference(list, probe))
                << "step " << step << ", name '" << probe << "'";
        }
    }
}

// --- CommaText -----------------------------------------------------------------------------------

struct CommaCase {
    Lines lines;
    String text;
};

TEST(StringListCommaText, ReadJoinsAndQuotesWhereNeeded) {
    // Quotes go around an item holding a comma, a quote or a byte from 1 to 32, and around an
    // empty item when it is the only line; quotes inside are doubled, and an empty item among
    // others stays bare.
    for (const CommaCase& c : std::vector<CommaCase>{
             {{}, ""},
             {{""}, "\"\""},                              // a single empty line
             {{"", ""}, ","},
             {{"One", "Two words", "Three"}, "One,\"Two words\",Three"},
             {{"a,b"}, "\"a,b\""},
             {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
             {{"\""}, "\"\"\"\""},
             {{"tab\there"}, "\"tab\there\""},
             {{"\x01"}, "\"\x01\""},                       // code 1 is a blank
             {{"\x7f", "\xC3\xA9t\xC3\xA9"}, "\x7f,\xC3\xA9t\xC3\xA9"}, // DEL and é are not
             {{String("a\0b", 3)}, String("a\0b", 3)},    // nor is code 0
             {{"a", ""}, "a,"},                            // last line empty
             {{"", "a"}, ",a"},
             {{"line\r\nbreak"}, "\"line\r\nbreak\""},
         }) {
        TStringList list;
        Fill(list, c.lines);
        EXPECT_EQ(list.CommaText(), c.text);
    }
}

TEST(StringListCommaText, WriteSplitsItemsFromLeftToRight) {
    // Items end at commas or unquoted blanks; blanks around an item are skipped, a quoted item
    // ends at its closing quote even with text right after it, and a doubled quote inside quotes
    // reads as one quote.
    for (const CommaCase& c : std::vector<CommaCase>{
             {{}, ""},
             {{}, "  \t "},
             {{""}, "\"\""},                                // a pair of quotes: one empty line
             {{"Hello", "World"}, "Hello World"},           // an unquoted blank ends an item
             {{"A", "B", "C"}, "A,B,C"},
             {{"a", "", "b"}, "a,,b"},                      // two commas: an empty line
             {{"a", "", "b"}, "a , , b"},
             {{"a"}, "a,"},                                 // a final comma adds none
             {{"a", ""}, "a,,"},
             {{"", "a"}, ",a"},
             {{""}, ","},
             {{"a", "b"}, "  a  ,  b  "},
             {{"a \"q\" b", "c"}, "\"a \"\"q\"\" b\",c"},
             {{"x,y"}, "\"x,y\""},
             {{"unterminated, still"}, "\"unterminated, still"},
             {{"a", "b"}, "\"a\"b"},                        // text right after a closing quote
             {{"a", "b"}, "\"a\" , \"b\""},
             {{"a", "b", "c"}, "a\tb\r\nc"},
             {{"\""}, "\"\"\"\""},
             {{"mid\"quote"}, "mid\"quote"},                // a quote inside an item is plain
             {{String("a\0b", 3)}, String("a\0b", 3)},      // code 0 is not a blank
         }) {
        TStringList list;
        // Stale content that must vanish shows that SetCommaText replaces the list rather than
        // appending.
        list.SetText("stale\n");
        list.SetCommaText(c.text);
        EXPECT_EQ(LinesOf(list), c.lines) << "'" << c.text << "'";
    }
}

TEST(StringListCommaText, WrittenBackGivesTheSameLinesUnlessTheLastIsEmpty) {
    for (const Lines& lines : std::vector<Lines>{
             {},
             {""},
             {"One", "Two words", "Three"},
             {"", "a", "", "b"},
             {" lead", "trail ", "\"", "\"\"", ",", "a,b", "x\"y z"},
             {"\xC3\x84rger", "caf\xC3\xA9 au lait", "\xFF\xFE"},
         }) {
        TStringList list;
        Fill(list, lines);
        TStringList back;
        // Each set of lines is written as CommaText and read back into a fresh list.
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(LinesOf(back), lines) << list.CommaText();
    }
    TStringList list;
    Fill(list, {"a", "b", ""});
    TStringList back;
    // The lines a, b and "" give "a,b,", and a final comma adds no line, so the empty last line is
    // lost.
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(LinesOf(back), (Lines{"a", "b"}));
}

// --- Text and files ------------------------------------------------------------------------------

TEST(StringListText, LinesEndAtCrLfOrCrLf) {
    struct Case {
        String text;
        Lines lines;
    };
    // \r, \n and \r\n each end a line, and a final line end adds no empty line; \n followed by \r
    // is two line ends, so an empty line falls between them.
    for (const Case& c : std::vector<Case>{
             {"", {}},
             {"one", {"one"}},
             {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
             {"a\n", {"a"}},
             {"a\n\n", {"a", ""}},
             {"\r\n", {""}},
             {"a\n\rb", {"a", "", "b"}},
             {"a\r\r\nb", {"a", "", "b"}},
             {String("x\0y\n", 4), {String("x\0y", 3)}},
         }) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(LinesOf(list), c.lines);
    }
    TStringList list;
    Fill(list, {"a", "", "b"});
    // Text puts \r\n after every line, the last one included.
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

class StringListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces XXXXXX in the buffer it is given, so pattern becomes the name of the
        // folder it created.
        String pattern = (fs::temp_directory_path() / "xo_strings_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    // Removes the folder with every file the test left in it.
    void TearDown() override { fs::remove_all(FDir); }

    String Path(const String& name) const { return (FDir / name).string(); }
    void Put(const String& name, const String& bytes) const {
        // Binary mode writes line ends exactly as given.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    String Get(const String& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path FDir;
};

TEST_F(StringListFiles, LoadSplitsEveryKindOfLineEnd) {
    // The last line has no line end and is still read.
    Put("mixed.lst", "dos\r\nunix\nmac\rlast");
    TStringList list;
    list.LoadFromFile(Path("mixed.lst"));
    EXPECT_EQ(LinesOf(list), (Lines{"dos", "unix", "mac", "last"}));

    // The first three bytes are a UTF-8 byte-order mark, which is expected to be absent from the
    // first loaded line.
    Put("bom.lst", "\xEF\xBB\xBF[General Settings]\r\nBiDiMode=0\r\n");
    list.LoadFromFile(Path("bom.lst"));
    EXPECT_EQ(LinesOf(list), (Lines{"[General Settings]", "BiDiMode=0"}));
}

TEST_F(StringListFiles, SaveWritesCrLfAfterEveryLineAndRoundTrips) {
    TStringList list;
    Fill(list, {"fmMain::Caption=\"Titel\"", "", "\xC3\x84rger"});
    list.SaveToFile(Path("out.lst"));
    EXPECT_EQ(Get("out.lst"), "fmMain::Caption=\"Titel\"\r\n\r\n\xC3\x84rger\r\n");
    TStringList back;
    back.LoadFromFile(Path("out.lst"));
    // Loading the saved file gives back equal lines.
    EXPECT_TRUE(back.Equals(list));
}

TEST_F(StringListFiles, FailuresRaiseFileErrorsAndKeepTheList) {
    TStringList list;
    list.SetText("kept\n");
    try {
        list.LoadFromFile(Path("missing.lst"));
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + Path("missing.lst"));
    }
    // A failed load leaves the earlier lines untouched.
    EXPECT_EQ(LinesOf(list), (Lines{"kept"}));
    try {
        // The folders on the path don't exist, so the file can't be created.
        list.SaveToFile(Path("no/such/folder.lst"));
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + Path("no/such/folder.lst"));
    }
}

// --- Sorting -------------------------------------------------------------------------------------

TEST(StringListSort, OrdersByLanguageIgnoringCaseAndKeepsEqualLinesInOrder) {
    // Without the English locale the expected order can't hold, so the test stops here.
    ASSERT_TRUE(kEnglishLocale);
    Tokens t;
    TStringList list;
    list.AddObject("b", t[0]);
    list.AddObject("B", t[1]);
    list.AddObject("a", t[2]);
    list.AddObject("A", t[3]);
    list.Sort();
    // b and B, like a and A, compare equal ignoring case, so each pair stays in the order added;
    // the objects confirm which line is which.
    EXPECT_EQ(LinesOf(list), (Lines{"a", "A", "b", "B"}));
    EXPECT_EQ(list.Objects(0), t[2]);
    EXPECT_EQ(list.Objects(3), t[1]);

    // Byte order would put every upper-case and every accented line elsewhere.
    Fill(list, {"Zoo", "\xC3\xA4pfel", "apfel", "Birne", "Apfel", "\xC3\xA9t\xC3\xA9", "ete",
                "10", "9", "Button1.Caption=x", "Button1=y"});
    list.Sort();
    // Digits compare one by one, so "10" comes before "9".
    EXPECT_EQ(LinesOf(list),
              (Lines{"10", "9", "apfel", "Apfel", "\xC3\xA4pfel", "Birne", "Button1.Caption=x",
                     "Button1=y", "ete", "\xC3\xA9t\xC3\xA9", "Zoo"}));
}

TEST(StringListSorted, AddsAtTheSortedPlaceAndHandlesDuplicates) {
    TStringList list;
    list.SetText("pear\nApple\nfig\n");
    // Turning sorting on reorders the lines already in the list.
    list.SetSorted(true);
    EXPECT_EQ(LinesOf(list), (Lines{"Apple", "fig", "pear"}));

    // Add returns the index where the line went: banana after Apple.
    EXPECT_EQ(list.Add("banana"), 1);
    EXPECT_EQ(list.Add("APPLE"), 0); // dupIgnore: the index of the line held
    EXPECT_EQ(LinesOf(list), (Lines{"Apple", "banana", "fig", "pear"}));
    int index = -1;
    EXPECT_TRUE(list.Find("FIG", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find("cherry", index));
    // On a miss, index is where the line would go: cherry falls between banana at 1 and fig, so 2.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.IndexOf("PEAR"), 3);

    list.SetDuplicates(dupError);
    ExpectListError([&] { list.Add("Fig"); }, "String list does not allow duplicates");
    // The refused line was not added.
    EXPECT_EQ(list.Count(), 4);

    Tokens t;
    list.SetDuplicates(dupAccept);
    list.AddObject("FIG", t[0]);
    list.AddObject("fig", t[1]);
    // Each equal line added goes after the equal lines already held: FIG after fig, then fig after
    // FIG.
    EXPECT_EQ(LinesOf(list), (Lines{"Apple", "banana", "fig", "FIG", "fig", "pear"}));
    EXPECT_EQ(list.Objects(4), t[1]);

    // Inserting or rewriting at a chosen place could break the order, so a sorted list refuses
    // both; Delete is allowed.
    ExpectListError([&] { list.Insert(0, "x"); }, "Operation not allowed on sorted list");
    ExpectListError([&] { list.SetStrings(0, "x"); }, "Operation not allowed on sorted list");
    list.Delete(0);
    EXPECT_EQ(list.Strings(0), "banana");
}

TEST(StringListSorted, ReadingLinesDropsDuplicates) {
    TStringList list;
    list.SetSorted(true);
    // FMMAIN::B=2 equals fmMain::b=2 ignoring case, so the default duplicates setting drops the
    // later one while loading the text.
    list.SetText("fmMain::b=2\nfmAbout::a=1\nFMMAIN::B=2\nfmMain::a=1\n");
    EXPECT_EQ(LinesOf(list), (Lines{"fmAbout::a=1", "fmMain::a=1", "fmMain::b=2"}));
    list.SetCommaText("z,Y,x,X");
    // X is dropped as a duplicate of x.
    EXPECT_EQ(LinesOf(list), (Lines{"x", "Y", "z"}));
    list.SetSorted(false);
    list.Add("a");
    // Once unsorted, Add appends at the end instead of at the sorted place.
    EXPECT_EQ(list.Strings(3), "a");
}

// --- Change notification -------------------------------------------------------------------------

class StringListEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // Also checks that the list names itself as sender.
        FList.OnChanging = [this](TObject* sender) {
            EXPECT_EQ(sender, &FList);
            FLog += "<" + IntToStr(FList.Count());
        };
        FList.OnChange = [this](TObject*) { FLog += IntToStr(FList.Count()) + ">"; };
    }

    TStringList FList;
    String FLog; // "<n" before a change, "n>" after it, n being Count at that moment
};

TEST_F(StringListEvents, EveryChangeIsAnnouncedBeforeAndAfter) {
    struct Case {
        const char* what;
        std::function<void(TStringList&)> change;
        const char* log;
    };
    Tokens t;
    // Each case starts from the single line z, so the log gives Count before and after: Clear, for
    // one, logs <1 and 0>.
    for (const Case& c : std::vector<Case>{
             {"Add", [](TStringList& l) { l.Add("x"); }, "<12>"},
             {"Insert", [](TStringList& l) { l.Insert(0, "x"); }, "<12>"},
             {"Delete", [](TStringList& l) { l.Delete(0); }, "<10>"},
             {"Strings", [](TStringList& l) { l.SetStrings(0, "x"); }, "<11>"},
             {"Objects", [&](TStringList& l) { l.SetObjects(0, t[0]); }, "<11>"},
             {"Clear", [](TStringList& l) { l.Clear(); }, "<10>"},
             {"Values", [](TStringList& l) { l.SetValues("k", "v"); }, "<12>"},
             {"CommaText", [](TStringList& l) { l.SetCommaText("a,b,c"); }, "<13>"},
             {"Text", [](TStringList& l) { l.SetText(""); }, "<10>"},
             {"Bracket", [](TStringList& l) {
                  // Inside nested brackets only the first real change logs "<1", when z is alone,
                  // and only the outermost EndUpdate logs "2>", after a and b were added and z
                  // deleted.
                  l.BeginUpdate();
                  l.Add("a");
                  l.BeginUpdate();
                  l.Add("b");
                  l.EndUpdate();
                  l.Delete(0);
                  l.EndUpdate();
              }, "<12>"},
             {"Bracket without change", [](TStringList& l) {
                  // An empty bracket logs nothing, so OnChanging fires at the first change, not at
                  // BeginUpdate.
                  l.BeginUpdate();
                  l.EndUpdate();
              }, ""},
             {"Delete of a missing value", [](TStringList& l) { l.SetValues("none", ""); }, ""},
         }) {
        // SetText itself logs, so the log is cleared after it.
        FList.SetText("z\n");
        FLog.clear();
        c.change(FList);
        EXPECT_EQ(FLog, c.log) << c.what;
    }
}

TEST_F(StringListEvents, BulkOperationsNotifyOnce) {
    TStringList source;
    source.SetText("a\nb\nc\n");
    FList.Assign(&source);
    // Assign replaces 0 lines with 3 in one announced change.
    EXPECT_EQ(FLog, "<03>");
    FLog.clear();
    FList.AddStrings(source);
    // AddStrings appends all three lines under one change: 3 before, 6 after.
    EXPECT_EQ(FLog, "<36>");
    FLog.clear();
    FList.Sort();
    EXPECT_EQ(FLog, "<66>");
    FLog.clear();
    FList.SetSorted(true); // already in order, but sorting again is one change
    FList.Sort();          // a sorted list is in order: nothing happens
    EXPECT_EQ(FLog, "<66>");
    // Each bulk operation closes its own bracket.
    EXPECT_EQ(FList.UpdateCount(), 0);
    FList.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(FList.UpdateCount(), 0);
}

TEST_F(StringListEvents, AHandlerThatRaisesPreventsTheChange) {
    FList.SetText("a\n");
    // Replaces the logging handler with one that vetoes every change.
    FList.OnChanging = [](TObject*) { throw Exception("vetoed"); };
    EXPECT_THROW(FList.Add("b"), Exception);
    EXPECT_THROW(FList.SetCommaText("x,y"), Exception);
    // Neither call altered the list, so OnChanging runs before any line is touched.
    EXPECT_EQ(LinesOf(FList), (Lines{"a"}));
    EXPECT_EQ(FList.UpdateCount(), 0); // the bracket closed although the change raised
}

} // namespace
