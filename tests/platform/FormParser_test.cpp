// The parser of form texts (FormParser.cpp): the tree it builds, with the places of its parts,
// and the errors of its structure. Errors inside a form file read by the reader: FormReader_test.
#include "platform/FormLexer.h"

#include <gtest/gtest.h>

using namespace xo;

namespace {

TEST(FormText, UnnamedObjectsAndKeywordsInAnyCase) {
    // Keywords match in any case and the leading bytes are skipped. An object written with only a
    // class gets an empty Name. Printing writes the keywords in lower case and ends every line
    // with "\r\n".
    TFormObject root =
        ParseFormText("\xEF\xBB\xBF"
                      "OBJECT Form1: TForm\n  object TMenuItem\n    Caption = 'x'\n  END\nEnd",
                      "T.xfm");
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].Name, "");
    EXPECT_EQ(root.Children[0].ClassName, "TMenuItem");
    EXPECT_EQ(PrintFormText(root),
              "object Form1: TForm\r\n  object TMenuItem\r\n    Caption = 'x'\r\n  end\r\nend\r\n");
}

TEST(FormParser, TheTreeKeepsWhereEachPartStarts) {
    TFormObject root = ParseFormText(
        "object A: TA\n  Items = <\n    item\n      W = 1\n    end>\n  object B: TB\n  end\nend",
        "T.xfm");
    EXPECT_EQ(root.Name, "A");
    EXPECT_EQ(root.ClassName, "TA");
    // Column 11 is where "TA" starts in "object A: TA", so the recorded place is that of the class
    // name, not of the keyword.
    EXPECT_EQ((std::pair{root.ClassLine, root.ClassColumn}), (std::pair{1, 11}));
    ASSERT_EQ(root.Properties.size(), 1u);
    const TFormProperty& items = root.Properties[0];
    // A property's place is where its name starts, after the two spaces of indentation.
    EXPECT_EQ((std::pair{items.Line, items.Column}), (std::pair{2, 3}));
    ASSERT_EQ(items.Value.Kind, TValueKind::Collection);
    ASSERT_EQ(items.Value.Collection.size(), 1u);
    const TFormItem& item = items.Value.Collection[0];
    // Each collection item keeps the place of its own "item" keyword.
    EXPECT_EQ((std::pair{item.Line, item.Column}), (std::pair{3, 5}));
    ASSERT_EQ(item.Properties.size(), 1u);
    EXPECT_EQ(item.Properties[0].Value.Integer, 1);
    // A value keeps its own place, apart from its property's: "1" sits at column 11 of "      W =
    // 1".
    EXPECT_EQ((std::pair{item.Properties[0].Value.Line, item.Properties[0].Value.Column}),
              (std::pair{4, 11}));
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ((std::pair{root.Children[0].Line, root.Children[0].Column}), (std::pair{6, 3}));
}

TEST(FormParser, StructureErrorsNameTheirPlace) {
    // The text opens MaxFormNesting + 1 parentheses and closes them all, so only depth can fail.
    // The first '(' is at column 7, so the reported column 206 is the 200th one.
    const std::string deep = "object A: TA\n  P = " + std::string(MaxFormNesting + 1, '(') +
                             std::string(MaxFormNesting + 1, ')') + "\nend\n";
    // Each message names the place of the token found where something else was expected. In "  P =
    // [a b]" that is 'b' in column 10, and in "object A.B" it is the name at column 8.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"thing A: TA\nend", "S.xfm:1:1: 'object' expected but 'thing' found"},
        {"object A.B: TA\nend", "S.xfm:1:8: Invalid component name A.B"},
        {"object A: TA\n  P = [a b]\nend", "S.xfm:2:10: ',' or ']' expected but 'b' found"},
        {"object A: TA\n  P = <x>\nend", "S.xfm:2:8: 'item' or '>' expected but 'x' found"},
        {deep, "S.xfm:2:206: Nesting too deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The file name "S.xfm" given here prefixes each message.
            ParseFormText(c.text, "S.xfm");
            ADD_FAILURE() << "parsed";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

} // namespace
