// The printer of form texts (FormPrinter.cpp): every kind of value in its canonical form.
#include "platform/FormLexer.h"

#include <gtest/gtest.h>

using namespace xo;

namespace {

TEST(FormText, ValuesParseAndPrintInTheirCanonicalForm) {
    struct Case {
        const char* source;
        const char* printed;
    };
    // Canonical forms follow these rules. Character codes join the quoted text ("#$41'B'#67"
    // becomes 'ABC'), but #9#0 stay as codes. "+7" and "$FF" print as 7 and 255. Strings joined by
    // '+' become one. Non-ASCII UTF-8 text stays as it is. Binary data moves to its own line with
    // upper-case digits. Lists and collections put each element on an indented line of its own.
    const Case cases[] = {
        {"'plain'", "'plain'"},
        {"'it''s'", "'it''s'"},
        {"'Line one'#13#10'Line two'", "'Line one'#13#10'Line two'"},
        {"#$41'B'#67", "'ABC'"},
        {"'joined ' +\n    'over lines'", "'joined over lines'"},
        {"'\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC'",
         "'\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC'"},
        {"''", "''"},
        {"#9#0", "#9#0"},
        {"-12", "-12"},
        {"+7", "7"},
        {"$FF", "255"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"[fsBold,fsItalic]", "[fsBold, fsItalic]"},
        {"[ ]", "[]"},
        {"fmMain.LangSource", "fmMain.LangSource"},
        {"{0a1B}", "{\r\n    0A1B}"},
        {"( 'a' ( 'b' 'c' ) )", "(\r\n    'a'\r\n    (\r\n      'b'\r\n      'c'))"},
        {"()", "()"},
        {"<item Width = 1 end item end>",
         "<\r\n    item\r\n      Width = 1\r\n    end\r\n    item\r\n    end>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Each value is read as the only property of a root object, so the printed text differs
        // only after "  P = ".
        String text = String("object A: TA\n  P = ") + c.source + "\nend\n";
        String printed = PrintFormText(ParseFormText(text, "T.xfm"));
        EXPECT_EQ(printed, String("object A: TA\r\n  P = ") + c.printed + "\r\nend\r\n");
        // Printing the reparsed output must give the same text again, so each canonical form
        // survives a second parse and print unchanged.
        EXPECT_EQ(PrintFormText(ParseFormText(printed, "T.xfm")), printed);
    }
}

} // namespace
