/*
 * Tests for the local utilities, which do three jobs. They encode a string as quoted runs with
 * numbered escape runs for control characters, and decode such text, tolerating malformed input.
 * They build a component's or property's full dotted name relative to a root. They write comma
 * text into string lists and control collections. The fixed cases go through the Encode and Decode
 * helpers with one quote and escape pair, and a random round trip checks the encoding rules for
 * several other pairs. Two fixtures build owner trees, first of plain components and then of real
 * controls, and each test compares results with expected text.
 */
#include "suite/XoLocalUtils.h"

#include <gtest/gtest.h>

#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

#include <random>
#include <string>
#include <vector>

using namespace xo;
using namespace std::string_literals;

namespace {

// Quote and escape characters for every fixed-case test; only the random round trip uses other
// pairs.
constexpr char Q = '"';
constexpr char E = '#';

String Encode(std::string_view v) {
    return GetEncodedString(v, Q, E);
}

String Decode(std::string_view v) {
    return GetDecodedString(v, Q, E);
}

// --- Value encoding ---------------------------------------------------------------------------

struct TEncodingCase {
    String Value;
    String Encoded;
};

// Each value is split into quoted runs, with quotes doubled inside them, and into escape runs of
// decimal codes between them. For example, "Line1\r\nLine2" closes the run after Line1, emits
// #13#10 and reopens for Line2. A leading or trailing control character still produces an empty
// run at that end. The escape character is literal inside a run, so a"#b keeps its #.
const TEncodingCase kEncodingExamples[] = {
    {"", R"("")"},
    {"Hello", R"("Hello")"},
    {R"(Say "hi")", R"("Say ""hi""")"},
    {"Line1\r\nLine2", R"("Line1"#13#10"Line2")"},
    {"\tX", R"(""#9"X")"},
    {"End\r\n", R"("End"#13#10"")"},
    {R"(a"#b)", R"("a""#b")"},
    {"\r\n", R"(""#13#10"")"},
    {"x\"\r", R"("x"""#13"")"},
    {"\"#1\"", R"("""#1""")"},
};

TEST(ValueEncoding, ExamplesEncodeAndDecodeBothWays) {
    for (const auto& c : kEncodingExamples) {
        EXPECT_EQ(Encode(c.Value), c.Encoded) << "value " << testing::PrintToString(c.Value);
        EXPECT_EQ(Decode(c.Encoded), c.Value) << "text " << c.Encoded;
        // Appended after what a line already holds, as a buffer line is made.
        String line = "Name=";
        // The append variants leave the existing prefix untouched and add only the encoded or
        // decoded text after it.
        AppendEncodedString(line, c.Value, Q, E);
        EXPECT_EQ(line, "Name=" + c.Encoded);
        line = "Name=";
        AppendDecodedString(line, c.Encoded, Q, E);
        EXPECT_EQ(line, "Name=" + c.Value);
    }
}

// Codes 0 to 31, NUL included, form a single escape run between an empty leading run and an empty
// trailing run. NUL survives because String carries its length.
TEST(ValueEncoding, ControlCharactersAreAllEscaped) {
    String value;
    String expected = R"("")";
    for (int code = 0; code < 32; ++code) {
        value += static_cast<char>(code);
        expected += "#" + std::to_string(code);
    }
    expected += R"("")";
    EXPECT_EQ(Encode(value), expected);
    EXPECT_EQ(Decode(expected), value);
}

// Only codes below 32 are escaped. DEL and bytes 128 to 255 are copied into the quoted run
// unchanged.
TEST(ValueEncoding, BytesFrom127UpStayLiteral) {
    String value;
    for (int code = 127; code < 256; ++code) {
        value += static_cast<char>(code);
    }
    EXPECT_EQ(Encode(value), "\"" + value + "\"");
    EXPECT_EQ(Decode("\"" + value + "\""), value);
    // UTF-8 text, multi-byte sequences included, is carried byte for byte.
    EXPECT_EQ(Encode("Grüße\n€"), "\"Grüße\"#10\"€\"");
}

struct TDecodingCase {
    const char* Name;
    String Text;
    String Value;
};

// Rules shown by these cases: text not starting with the quote character is returned as is. After
// a quoted run closes, only an escape run or a new quoted run continues the value, and anything
// else ends it. A code keeps its low eight bits, so 321 = 256 + 65 gives 'A' and -191 + 256 = 65
// gives 'A'. The code 4294967361 = 2^32 + 65 does not fit in 32 bits and is dropped instead of
// wrapped. Empty codes, letters, a lone minus and a code followed by a blank are skipped without
// ending the run.
const TDecodingCase kDecodingCases[] = {
    {"plain text is left alone", "Hello", "Hello"},
    {"empty text is left alone", "", ""},
    {"one quote is left alone", "\"", "\""},
    {"text not starting with a quote is left alone", R"(a"#13"b")", R"(a"#13"b")"},
    {"rest after the closing quote is ignored", R"("Hello" world)", "Hello"},
    {"rest after an escape run's quoted run is ignored", R"("a"#65"b"x"c")", "aAb"},
    {"line break", R"("a"#13#10"b")", "a\r\nb"},
    {"empty code is skipped", R"("a"##13"b")", "a\rb"},
    {"letters are skipped", R"("a"#x"b")", "ab"},
    {"bad codes between good ones are skipped", R"("a"#65#x#-#66 #67"b")", "aACb"},
    {"code uses its low eight bits", R"("a"#321"b")", "aAb"},
    {"negative code uses its low eight bits", R"("a"#-191"b")", "aAb"},
    {"code beyond 32 bits is skipped", R"("a"#4294967361"b")", "ab"},
    {"escape run may end the text", R"("a"#13)", "a\r"},
    {"lone escape character ends the text", R"("a"#)", "a"},
    {"unclosed quoted run takes the rest", R"("abc)", "abc"},
    {"unclosed run after an escape run", R"("a"#9"b""c)", "a\tb\"c"},
    {"doubled quote at the end of an unclosed run", R"("a"")", "a\""},
    {"two quotes are the empty value", R"("")", ""},
    {"quoted runs may follow escape runs repeatedly", R"("a"#9"b"#9"c")", "a\tb\tc"},
};

// Each malformed text has exactly one expected reading, and none of them may raise.
TEST(ValueEncoding, DecodingReadsMalformedTextNaturally) {
    for (const auto& c : kDecodingCases) {
        EXPECT_EQ(Decode(c.Text), c.Value) << c.Name;
    }
}

// Extraction reads only the first quoted run, undoubling quotes. Escape runs after it are not
// decoded, and the escape character inside the run is ordinary text.
const TDecodingCase kExtractCases[] = {
    {"plain text is left alone", "Hello", "Hello"},
    {"empty text is left alone", "", ""},
    {"one quote is left alone", "\"", "\""},
    {"empty run", R"("")", ""},
    {"rest after the run is ignored", R"("a""b"#13"c")", "a\"b"},
    {"unclosed run takes the rest", R"("a""b)", "a\"b"},
    {"escape characters are ordinary", R"("#13")", "#13"},
};

TEST(ValueEncoding, ExtractQuotedStringReadsTheFirstRun) {
    for (const auto& c : kExtractCases) {
        EXPECT_EQ(ExtractQuotedString(c.Text, Q), c.Value) << c.Name;
    }
    // Any character can serve as the quote; with the single quote, the doubled '' inside becomes
    // one apostrophe and the text after the closing quote is dropped.
    EXPECT_EQ(ExtractQuotedString("'it''s' rest", '\''), "it's");
}

// Random byte strings drawn mostly from the characters that interact: both special characters,
// digits, control characters and high bytes, so that quotes next to escapes and digits next to
// escape runs are common.
class TRandomBytes {
public:
    // The alphabet holds both special characters, digits that can extend an escape code, control
    // characters, a blank and the boundary bytes around 127.
    TRandomBytes(char quoteChar, char escapeChar) : FAlphabet{quoteChar, escapeChar, '0', '1', '3',
                                                              '9', '\r', '\n', '\0', '\x1f',
                                                              'a', ' ', '\x7f', '\x80', '\xff'} {}

    // Length is 0 to 24 bytes. About three bytes in ten are drawn uniformly from 0 to 255 and the
    // rest from the alphabet, so special characters sit next to each other far more often than
    // chance would give.
    String Next() {
        String s;
        size_t length = FLength(FEngine);
        for (size_t i = 0; i < length; ++i) {
            if (FCoin(FEngine) < 3) {
                s += static_cast<char>(FAnyByte(FEngine));
            } else {
                s += FAlphabet[FPick(FEngine) % FAlphabet.size()];
            }
        }
        return s;
    }

private:
    std::vector<char> FAlphabet;
    // A fixed seed makes every run draw the same strings, so a failure can be repeated.
    std::mt19937 FEngine{20240611};
    std::uniform_int_distribution<size_t> FLength{0, 24};
    std::uniform_int_distribution<int> FCoin{0, 9};
    std::uniform_int_distribution<int> FAnyByte{0, 255};
    std::uniform_int_distribution<size_t> FPick{0, 1000};
};

TEST(ValueEncoding, RoundTripOverRandomBytes) {
    // The pairs include high bytes and a swap of the usual roles ('#' as quote, '"' as escape),
    // showing that nothing depends on the default characters.
    const std::pair<char, char> pairs[] = {{'"', '#'}, {'\'', '$'}, {'\xff', '\x80'}, {'#', '"'}};
    for (auto [quoteChar, escapeChar] : pairs) {
        TRandomBytes random(quoteChar, escapeChar);
        for (int n = 0; n < 20000; ++n) {
            String value = random.Next();
            String encoded = GetEncodedString(value, quoteChar, escapeChar);
            ASSERT_EQ(GetDecodedString(encoded, quoteChar, escapeChar), value)
                << "value " << testing::PrintToString(value) << " encoded "
                << testing::PrintToString(encoded);
            // Even the empty value encodes to two quote characters. The encoded text begins and
            // ends with the quote and holds no byte below 32, because every control character
            // becomes decimal digits.
            ASSERT_GE(encoded.size(), 2u);
            EXPECT_EQ(encoded.front(), quoteChar);
            EXPECT_EQ(encoded.back(), quoteChar);
            for (char c : encoded) {
                ASSERT_GE(static_cast<unsigned char>(c), 32u) << testing::PrintToString(encoded);
            }
            // A decoded value is never longer than its text, for encoded and arbitrary text alike,
            // and decoding arbitrary text never raises.
            String decodedNoise = GetDecodedString(value, quoteChar, escapeChar);
            EXPECT_LE(decodedNoise.size(), value.size());
            // Prefixing the quote forces the random bytes through the quoted-run path of the
            // decoder and of the extractor, not the pass-through path.
            String prefixed = quoteChar + value;
            EXPECT_LE(GetDecodedString(prefixed, quoteChar, escapeChar).size(), prefixed.size());
            EXPECT_LE(ExtractQuotedString(prefixed, quoteChar).size(), prefixed.size());
        }
    }
}

// --- Component naming -------------------------------------------------------------------------

// Form1 owns Button1, the frame HeaderFrame (which owns its own Button1), an unnamed panel (which
// owns Label1) and an unnamed component. Form2 is another form with Edit1.
class ComponentNaming : public testing::Test {
protected:
    // The names are set in the body because the members below are created first. FrameButton
    // deliberately gets the same name as the form's Button1 under a different owner.
    ComponentNaming() {
        Form1->SetName("Form1");
        Button1->SetName("Button1");
        HeaderFrame->SetName("HeaderFrame");
        FrameButton->SetName("Button1");
        Label1->SetName("Label1");
        Form2->SetName("Form2");
        Edit1->SetName("Edit1");
    }

    template <class T = TComponent>
    static T* Make(TComponent* owner) {
        return Create<T>(owner);
    }

    // Members initialise in declaration order, so each owner must be declared before the
    // components made with it. Only the two roots and NotAComponent are held by TOwned; the rest
    // are created with their owner.
    TOwned<TComponent> Form1Owned{Create<TComponent>(nullptr)};
    TComponent* Form1 = Form1Owned.get();
    TComponent* Button1 = Make(Form1);
    TComponent* HeaderFrame = Make(Form1);
    TComponent* FrameButton = Make(HeaderFrame);
    TComponent* UnnamedPanel = Make(Form1);
    TComponent* Label1 = Make(UnnamedPanel);
    TComponent* Unnamed = Make(Form1);
    TOwned<TComponent> Form2Owned{Create<TComponent>(nullptr)};
    TComponent* Form2 = Form2Owned.get();
    TComponent* Edit1 = Make(Form2);
    // A persistent object that is not a component, used to show the fallback to the root's name.
    TOwned<TPersistent> NotAComponent{Create<TPersistent>()};
};

// A full name runs from just below the root down to the instance, and the root's own name appears
// only when the instance is the root. The result is empty if any component on the way is unnamed
// or the instance lies outside the root. A non-component takes the root's name, and with no root
// the whole owner chain is named.
TEST_F(ComponentNaming, FullNamesRelativeToTheForm) {
    struct {
        const char* Name;
        const TPersistent* Instance;
        const TComponent* Root;
        String FullName;
    } cases[] = {
        {"the root itself", Form1, Form1, "Form1"},
        {"a component of the root", Button1, Form1, "Button1"},
        {"a component of a frame", FrameButton, Form1, "HeaderFrame.Button1"},
        {"the frame", HeaderFrame, Form1, "HeaderFrame"},
        {"relative to the frame", FrameButton, HeaderFrame, "Button1"},
        {"not a component", NotAComponent.get(), Form1, "Form1"},
        {"not a component, no root", NotAComponent.get(), nullptr, ""},
        {"null", nullptr, Form1, ""},
        {"unnamed owner on the way", Label1, Form1, ""},
        {"unnamed component of the root", Unnamed, Form1, ""},
        {"component outside the form", Edit1, Form1, ""},
        {"no root: the whole owner chain", FrameButton, nullptr, "Form1.HeaderFrame.Button1"},
        {"no root, no owner", Form1, nullptr, "Form1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFullName(c.Instance, c.Root), c.FullName) << c.Name;
    }
}

// Being on a named frame does not help: the component's own empty name empties both results.
TEST_F(ComponentNaming, UnnamedComponentOfANamedFrameHasNoName) {
    TComponent* unnamedInFrame = Make(HeaderFrame);
    EXPECT_EQ(GetFullName(unnamedInFrame, Form1), "");
    EXPECT_EQ(GetFullPropName(unnamedInFrame, Form1, "Caption"), "");
}

// A property of the root is returned bare and keeps leading blanks. A blank or empty property
// name, or an empty full name, gives an empty result. Otherwise the result is the full name, a
// dot, and the property.
TEST_F(ComponentNaming, FullPropertyNames) {
    struct {
        const char* Name;
        const TPersistent* Instance;
        String PropName;
        String FullPropName;
    } cases[] = {
        {"property of the form", Form1, "Caption", "Caption"},
        {"property of the form keeps its blanks", Form1, " Caption", " Caption"},
        {"property of a component", Button1, "Caption", "Button1.Caption"},
        {"property of a frame's component", FrameButton, "Hint", "HeaderFrame.Button1.Hint"},
        {"blank property name", Button1, " \t ", ""},
        {"blank property name of the form", Form1, "  ", ""},
        {"empty property name", Button1, "", ""},
        {"unnamed component", Unnamed, "Caption", ""},
        {"unnamed owner on the way", Label1, "Caption", ""},
        {"component outside the form", Edit1, "Text", ""},
        {"not a component: named as the form", NotAComponent.get(), "Text", "Form1.Text"},
        {"null", nullptr, "Caption", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFullPropName(c.Instance, Form1, c.PropName), c.FullPropName) << c.Name;
    }
}

// --- List values ----------------------------------------------------------------------------

std::vector<String> Lines(const TStrings& strings) {
    // Copies the lines into a vector so whole lists can be compared and printed on failure.
    std::vector<String> lines;
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(strings.Get(i));
    }
    return lines;
}

// The value is read as comma text: quotes group blanks, an unquoted blank splits, two commas give
// an empty line, and a final comma adds nothing. The list then has exactly those lines, shrinking
// or growing as needed.
TEST(ListValues, SetStringsMakesTheLinesEqualToTheCommaText) {
    struct {
        const char* Name;
        std::vector<String> Before;
        String Value;
        std::vector<String> After;
    } cases[] = {
        {"fewer items", {"1", "2", "3", "4", "5"}, "A,B", {"A", "B"}},
        {"more items", {"1"}, "A,B,C", {"A", "B", "C"}},
        {"into an empty list", {}, "A,\"B C\"", {"A", "B C"}},
        {"empty text removes every line", {"1", "2"}, "", {}},
        {"two quotes leave one empty line", {"1", "2"}, "\"\"", {""}},
        {"an unquoted blank splits", {}, "Hello World", {"Hello", "World"}},
        {"two commas give an empty line", {"1"}, "A,,B", {"A", "", "B"}},
        {"a final comma adds no line", {"1", "2", "3"}, "A,B,", {"A", "B"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        for (const auto& line : c.Before) {
            list.Add(line);
        }
        SetStrings(&list, c.Value);
        EXPECT_EQ(Lines(list), c.After) << c.Name;
    }
    SetStrings(nullptr, "A"); // a null list is left alone
}

TEST(ListValues, CommaTextOfAListReadsBack) {
    TStringList list;
    list.SetCommaText(R"(One,"Two words",Three)");
    EXPECT_EQ(list.CommaText(), R"(One,"Two words",Three)");
    // A last empty line gives a comma text ending in ","; written back, the line is gone.
    list.Add("");
    // The trailing comma stands for the empty last line, but reading comma text drops a final
    // empty item, so this text does not round-trip.
    EXPECT_EQ(list.CommaText(), R"(One,"Two words",Three,)");
    SetStrings(&list, list.CommaText());
    EXPECT_EQ(Lines(list), (std::vector<String>{"One", "Two words", "Three"}));
}

// Line objects stand for whatever a list keeps with a line: rewriting in place keeps them.
TEST(ListValues, SetStringsRewritesLinesInPlace) {
    // Distinct objects identify each line, to show whether a line was rewritten or replaced.
    TObject objects[5];
    TStringList list;
    for (int i = 0; i < 5; ++i) {
        list.AddObject("line" + std::to_string(i), &objects[i]);
    }
    SetStrings(&list, "A,B");
    ASSERT_EQ(Lines(list), (std::vector<String>{"A", "B"}));
    EXPECT_EQ(list.Objects(0), &objects[0]);
    EXPECT_EQ(list.Objects(1), &objects[1]);

    SetStrings(&list, "X,Y,Z");
    ASSERT_EQ(Lines(list), (std::vector<String>{"X", "Y", "Z"}));
    EXPECT_EQ(list.Objects(0), &objects[0]);
    EXPECT_EQ(list.Objects(1), &objects[1]);
    // A line added beyond the old count carries no object.
    EXPECT_EQ(list.Objects(2), nullptr);
}

// The whole rewrite, growing from four lines to six, sits in one update bracket, so OnChange fires
// once when it closes and the update count returns to zero.
TEST(ListValues, SetStringsChangesTheListInOneBracket) {
    TStringList list;
    list.SetCommaText("1,2,3,4");
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    SetStrings(&list, "A,B,C,D,E,F");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(ListValues, SetStringsClosesTheBracketWhenAnErrorInterrupts) {
    // A sorted list refuses to rewrite a line in place: the error passes through, the bracket
    // closes, and the change already made (the surplus line deleted) stays.
    TStringList list;
    list.SetCommaText("a,b,c");
    // Sorting is switched on only after filling, so the lines start as a, b, c in that order.
    list.SetSorted(true);
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    EXPECT_THROW(SetStrings(&list, "x,y"), EListError);
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_EQ(Lines(list), (std::vector<String>{"a", "b"}));
    // The single change notice comes from the closing bracket, which runs even though the rewrite
    // raised.
    EXPECT_EQ(changes, 1);
}

// The handler throws only when the bracket closes, after the line is already written; the error
// still reaches the caller with the count back at zero.
TEST(ListValues, AnErrorOfTheClosingChangeHandlerReachesTheCaller) {
    TStringList list;
    list.OnChange = [](TObject*) { throw EListError("handler failed"); };
    EXPECT_THROW(SetStrings(&list, "A"), EListError);
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_EQ(Lines(list), std::vector<String>{"A"});
}

// --- On the control model ----------------------------------------------------------------------

// Form1 holds the frame HeaderFrame with its own Button1, a list box, a tree, a list view and a
// data grid.
class OnControls : public testing::Test {
protected:
    // Same name layout as the plain fixture, built from real controls so frames and collections
    // are exercised.
    OnControls() {
        Form1->SetName("Form1");
        HeaderFrame->SetName("HeaderFrame");
        FrameButton->SetName("Button1");
        ListBox1->SetName("ListBox1");
        TreeView1->SetName("TreeView1");
        ListView1->SetName("ListView1");
        DBGrid1->SetName("DBGrid1");
    }

    TOwned<TForm> Form1Owned{Create<TForm>(nullptr)};
    TForm* Form1 = Form1Owned.get();
    TFrame* HeaderFrame = Create<TFrame>(Form1);
    TButton* FrameButton = Create<TButton>(HeaderFrame);
    TListBox* ListBox1 = Create<TListBox>(Form1);
    TTreeView* TreeView1 = Create<TTreeView>(Form1);
    TListView* ListView1 = Create<TListView>(Form1);
    TDBGrid* DBGrid1 = Create<TDBGrid>(Form1);
};

TEST_F(OnControls, FullNamesThroughFramesAndForCollectionItems) {
    EXPECT_EQ(GetFullName(FrameButton, Form1), "HeaderFrame.Button1");
    EXPECT_EQ(GetFullPropName(FrameButton, Form1, "Caption"), "HeaderFrame.Button1.Caption");
    EXPECT_EQ(GetFullPropName(Form1, Form1, "Caption"), "Caption");
    TListColumn* column = ListView1->Columns()->Add();
    // A list column is a collection item, not a component, so like any non-component it takes the
    // form's name.
    EXPECT_EQ(GetFullName(column, Form1), "Form1");
    // A frame whose name is still empty hides everything on it.
    HeaderFrame->SetName("");
    EXPECT_EQ(GetFullName(FrameButton, Form1), "");
    EXPECT_EQ(GetFullPropName(FrameButton, Form1, "Caption"), "");
}

TEST_F(OnControls, ListBoxItemsTravelAsCommaText) {
    TStrings* items = ListBox1->Items();
    items->SetCommaText(R"(One,"Two words",Three,Four,Five)");
    ListBox1->SetItemIndex(1);
    EXPECT_EQ(items->CommaText(), R"(One,"Two words",Three,Four,Five)");

    SetStrings(items, "A,B");
    EXPECT_EQ(Lines(*items), (std::vector<String>{"A", "B"}));
    EXPECT_EQ(ListBox1->ItemIndex(), 1); // the selected line was rewritten, not removed
}

TEST_F(OnControls, TreeNodeCaptionsInAbsoluteOrder) {
    TTreeNodes* nodes = TreeView1->Items();
    TTreeNode* r = nodes->Add(nullptr, "R");
    TTreeNode* c1 = nodes->AddChild(r, "C1");
    nodes->AddChild(c1, "G 1");
    nodes->AddChild(r, "C2");
    nodes->Add(nullptr, "R2");
    // Captions follow absolute order, depth first: R, its child C1, the grandchild "G 1", C2, then
    // the second root R2. Blanks are quoted as in comma text.
    EXPECT_EQ(GetTreeNodesCaptions(nodes), R"(R,C1,"G 1",C2,R2)");

    // Fewer values rewrite only the first nodes, and the later nodes keep their captions.
    SetTreeNodesCaptions(nodes, "X,Y");
    EXPECT_EQ(GetTreeNodesCaptions(nodes), R"(X,Y,"G 1",C2,R2)");
    SetTreeNodesCaptions(nodes, "a,b,c,d,e,f,g");
    // Surplus values are ignored: the tree keeps five nodes and no node is added.
    EXPECT_EQ(GetTreeNodesCaptions(nodes), "a,b,c,d,e");
    EXPECT_EQ(nodes->Count(), 5);
    EXPECT_EQ(nodes->UpdateCount(), 0);
}

TEST_F(OnControls, ListColumnCaptionsLeaveColumnsBeyondTheLastValue) {
    TListColumns* columns = ListView1->Columns();
    columns->Add()->SetCaption("Name");
    columns->Add()->SetCaption("Size");
    EXPECT_EQ(GetListColumnsCaptions(columns), "Name,Size");

    // As with tree nodes, values past the last column are dropped and no column is added.
    SetListColumnsCaptions(columns, "A,B,C");
    EXPECT_EQ(GetListColumnsCaptions(columns), "A,B");
    EXPECT_EQ(columns->Count(), 2);
    // A single value rewrites only the first column, and the second keeps "B".
    SetListColumnsCaptions(columns, "First");
    EXPECT_EQ(GetListColumnsCaptions(columns), "First,B");
}

TEST_F(OnControls, GridTitleCaptionsShowTheDefaultUntilWritten) {
    TDBGridColumns* columns = DBGrid1->Columns();
    TColumn* first = columns->Add();
    first->SetFieldName("CustNo");
    TColumn* second = columns->Add();
    second->SetFieldName("Company");
    second->Title()->SetCaption("Company name");
    // The first column's title caption was never set, so reading gives whatever the title shows by
    // default.
    const String defaultCaption = first->Title()->Caption();
    EXPECT_EQ(GetDBGridColumnsCaptions(columns), defaultCaption + ",\"Company name\"");

    SetDBGridColumnsCaptions(columns, "Number");
    EXPECT_EQ(GetDBGridColumnsCaptions(columns), "Number,\"Company name\"");
    // Writing a caption, even one default-looking, marks it as stored on the title.
    EXPECT_TRUE(first->Title()->IsCaptionStored());
}

TEST_F(OnControls, CollectionWritersChangeOnceAndCloseTheirBracket) {
    TListColumns* columns = ListView1->Columns();
    for (int i = 0; i < 3; ++i) {
        columns->Add();
    }
    int changes = 0;
    columns->OnChange = [&](TObject*) { ++changes; };
    // Three captions rewritten inside one bracket give one change notice.
    SetListColumnsCaptions(columns, "A,B,C");
    EXPECT_EQ(changes, 1);

    // An error of the change handler reaches the caller, with the bracket closed.
    TDBGridColumns* gridColumns = DBGrid1->Columns();
    gridColumns->Add();
    gridColumns->OnChange = [](TObject*) { throw EListError("handler failed"); };
    EXPECT_THROW(SetDBGridColumnsCaptions(gridColumns, "X"), EListError);
    EXPECT_EQ(gridColumns->UpdateCount(), 0);
    // The caption was written before the handler failed at the bracket's close, so the change
    // stays.
    EXPECT_EQ(gridColumns->Items(0)->Title()->Caption(), "X");
}

// Null collections read as empty text and are skipped on write, without raising.
TEST(ListValuesOfNothing, NullTargetsGiveEmptyTextAndAreLeftAlone) {
    EXPECT_EQ(GetTreeNodesCaptions(nullptr), "");
    EXPECT_EQ(GetListColumnsCaptions(nullptr), "");
    EXPECT_EQ(GetDBGridColumnsCaptions(nullptr), "");
    SetTreeNodesCaptions(nullptr, "A");
    SetListColumnsCaptions(nullptr, "A");
    SetDBGridColumnsCaptions(nullptr, "A");
}

} // namespace
