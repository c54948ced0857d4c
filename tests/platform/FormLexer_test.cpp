// The lexer of form texts (FormLexer.cpp): the tokens a text is cut into, where each starts, and
// the malformed tokens. The canonical values the parser makes of them: FormPrinter_test.
#include "platform/FormTokens.h"

#include <gtest/gtest.h>

#include <vector>

using namespace xo;
using namespace xo::form_detail;

namespace {

// Kind, text or value, line and column of every token up to the end, one line each.
std::vector<String> Tokens(std::string_view text) {
    // The source name given here is the prefix of every error message, as in "L.xfm:1:3:
    // Unterminated string".
    TLexer lexer(text, "L.xfm");
    std::vector<String> tokens;
    for (;;) {
        TToken token = lexer.Next();
        // Lines and columns count from 1, and each token reports the place of its first character.
        String where = " @" + IntToStr(token.Line) + ":" + IntToStr(token.Column);
        // The end token goes into the list as well, so the place just after the last token is
        // checked too.
        if (token.Kind == TTok::Eof) {
            tokens.push_back("eof" + where);
            return tokens;
        }
        // Integers are shown by their value, so "-$1F" appears as "int -31". Every other kind is
        // shown by Describe and its text.
        tokens.push_back(token.Kind == TTok::Integer ? "int " + IntToStr(token.Integer) + where
                                                     : Describe(token) + " " + token.Text + where);
    }
}

TEST(FormLexer, CutsATextIntoTokensThatKnowWhereTheyStart) {
    EXPECT_EQ(Tokens("\xEF\xBB\xBF"
                     "object fm.Main: T_1\r\n"
                     "  P = -$1F + 'it''s'#10'\xC3\xA9' {0a FF}\n"
                     "\t[a,b]"),
              (std::vector<String>{
                  "'object' object @1:1", "'fm.Main' fm.Main @1:8", "':' : @1:15",
                  "'T_1' T_1 @1:17", "'P' P @2:3", "'=' = @2:5", "int -31 @2:7", "'+' + @2:12",
                  "a string it's\n\xC3\xA9 @2:14", "binary data \x0A\xFF @2:28", "'[' [ @3:2",
                  "'a' a @3:3", "',' , @3:4", "'b' b @3:5", "']' ] @3:6", "eof @3:7"}));
}

TEST(FormLexer, MalformedTokensRaiseWhereTheyStart) {
    // Most errors point at the token's start, but "'a'#" points at the '#' in column 4 and "{0G}"
    // at the bad digit in column 3. "#$100" is 256, beyond one byte. 9223372036854775808 is one
    // past the largest signed 64-bit value.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"  'open", "L.xfm:1:3: Unterminated string"},
        {"'a'#", "L.xfm:1:4: Invalid character code"},
        {"#$100", "L.xfm:1:1: Invalid character code"},
        {"12ab", "L.xfm:1:1: Invalid number 12ab"},
        {"-$", "L.xfm:1:1: Invalid number -$"},
        {"9223372036854775808", "L.xfm:1:1: Number out of range: 9223372036854775808"},
        {"{0A1", "L.xfm:1:1: Unterminated binary data"},
        {"{0A1}", "L.xfm:1:1: Invalid binary data: odd number of digits"},
        {"{0G}", "L.xfm:1:3: Invalid binary data"},
        {"\n  ;", "L.xfm:2:3: Invalid character ';'"},
        {"\x01", "L.xfm:1:1: Invalid character #1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Only the error matters here, and a text that lexes without one fails its case.
            Tokens(c.text);
            ADD_FAILURE() << "no error";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

} // namespace
