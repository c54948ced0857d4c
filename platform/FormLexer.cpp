/*
 * Turns a form text into tokens and builds the messages its errors carry. TLexer holds a byte
 * position with the current line and column. Next skips blanks, records where the token starts,
 * and picks a reader by its first byte: identifier or dotted path, string, integer, binary block,
 * or one-byte symbol. Lexer errors throw EParserError with the source name, line and column.
 * TFormValue::Fail throws EReadError with no source name. ValueKindName and Describe give the
 * phrases that messages quote.
 */
#include "platform/FormTokens.h"

#include <charconv>
#include <limits>

namespace xo {

// With a source name the message reads "src:3:7: text"; with an empty one, "3:7: text".
EReadError::EReadError(String sourceName, int line, int column, String text)
    : EStreamError(sourceName.empty() ? Format("%d:%d: %s", line, column, text)
                                      : Format("%s:%d:%d: %s", sourceName, line, column, text))
    , FSourceName(std::move(sourceName))
    , FLine(line)
    , FColumn(column)
    , FText(std::move(text)) {}

// Each phrase carries its article so that it fits "expects a list, not a string".
const char* ValueKindName(TValueKind kind) {
    switch (kind) {
    case TValueKind::String:
        return "a string";
    case TValueKind::Integer:
        return "an integer";
    case TValueKind::Ident:
        return "an identifier";
    case TValueKind::Set:
        return "a set";
    case TValueKind::List:
        return "a list";
    case TValueKind::Collection:
        return "a collection";
    case TValueKind::Binary:
        return "binary data";
    }
    return "a value";
}

TFormValue TFormValue::OfString(String text) {
    TFormValue value;
    value.Kind = TValueKind::String;
    value.Text = std::move(text);
    return value;
}

TFormValue TFormValue::OfInteger(std::int64_t integer) {
    TFormValue value;
    value.Kind = TValueKind::Integer;
    value.Integer = integer;
    return value;
}

TFormValue TFormValue::OfIdent(String name) {
    TFormValue value;
    value.Kind = TValueKind::Ident;
    value.Text = std::move(name);
    return value;
}

TFormValue TFormValue::OfList(std::vector<TFormValue> items) {
    TFormValue value;
    value.Kind = TValueKind::List;
    value.Items = std::move(items);
    return value;
}

// The source name is left empty, so the message starts at the value's own line and column.
void TFormValue::Fail(const String& text) const {
    throw EReadError(String(), Line, Column, text);
}

namespace form_detail {

namespace {

bool IsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Gives -1 for any byte that is not a hex digit; ReadBinary rejects on that.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// A string token's contents are left out of the message, but identifiers, symbols and integers are
// shown in quotes.
String Describe(const TToken& token) {
    switch (token.Kind) {
    case TTok::Eof:
        return "end of file";
    case TTok::Ident:
        return "'" + token.Text + "'";
    case TTok::String:
        return "a string";
    case TTok::Integer:
        return "'" + IntToStr(token.Integer) + "'";
    case TTok::Binary:
        return "binary data";
    case TTok::Symbol:
        return "'" + token.Text + "'";
    }
    return "?";
}

// --- TLexer ----------------------------------------------------------------------------------

TLexer::TLexer(std::string_view text, std::string_view sourceName)
    : FText(text)
    , FSource(sourceName) {
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") {
        FPos = 3; // a byte-order mark is no character of the text
    }
}

TToken TLexer::Next() {
    SkipBlanks();
    TToken token;
    token.Line = FLine;
    token.Column = FColumn;
    // At the end of the text the token is returned with only its position set.
    if (FPos >= FText.size()) {
        return token;
    }
    char c = FText[FPos];
    if (IsIdentStart(c)) {
        token.Kind = TTok::Ident;
        token.Text = ReadIdent();
    } else if (c == '\'' || c == '#') {
        token.Kind = TTok::String;
        token.Text = ReadString();
    } else if (IsDigit(c) || c == '$' ||
               ((c == '-' || c == '+') && FPos + 1 < FText.size() &&
                (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
        token.Kind = TTok::Integer;
        token.Integer = ReadInteger(token);
    } else if (c == '{') {
        token.Kind = TTok::Binary;
        token.Text = ReadBinary(token);
    } else if (c == '=' || c == ':' || c == ',' || c == '+' || c == '[' || c == ']' ||
               c == '(' || c == ')' || c == '<' || c == '>') {
        token.Kind = TTok::Symbol;
        token.Text = String(1, c);
        Advance();
    } else {
        // Fail throws, so no token of unknown kind is returned.
        Fail(FLine, FColumn, "Invalid character " + ShowByte(c));
    }
    return token;
}

void TLexer::Fail(int line, int column, const String& text) const {
    throw EParserError(String(FSource), line, column, text);
}

String TLexer::ShowByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte > 32 && byte < 127) {
        return "'" + String(1, c) + "'";
    }
    return "#" + IntToStr(byte);
}

// Columns count characters, not bytes. A UTF-8 continuation byte (10xxxxxx) leaves the column
// alone, so the two bytes of "é" advance it by one.
void TLexer::Advance() {
    char c = FText[FPos++];
    if (c == '\n') {
        ++FLine;
        FColumn = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++FColumn;
    }
}

void TLexer::SkipBlanks() {
    while (FPos < FText.size()) {
        char c = FText[FPos];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return;
        }
        Advance();
    }
}

String TLexer::ReadIdent() {
    // A dot not followed by an identifier start ends the name, so "Font." yields "Font" and leaves
    // the dot.
    size_t start = FPos;
    for (;;) {
        while (FPos < FText.size() && IsIdentChar(FText[FPos])) {
            Advance();
        }
        // A dot joins the parts of a path (Font.Charset, fmMain.LangSource).
        if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsIdentStart(FText[FPos + 1])) {
            Advance();
            continue;
        }
        break;
    }
    return String(FText.substr(start, FPos - start));
}

// Quoted parts and #codes written side by side join into one string, as in 'a'#13#10'b'. Two
// quotes inside a quoted part stand for one quote.
String TLexer::ReadString() {
    String result;
    while (FPos < FText.size()) {
        char c = FText[FPos];
        if (c == '\'') {
            int line = FLine;
            int column = FColumn;
            Advance();
            for (;;) {
                // A quoted part cannot cross a line end; the error points at its opening quote.
                if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') {
                    Fail(line, column, "Unterminated string");
                }
                char d = FText[FPos];
                Advance();
                if (d == '\'') {
                    if (FPos < FText.size() && FText[FPos] == '\'') {
                        Advance();
                    } else {
                        break;
                    }
                }
                result += d;
            }
        } else if (c == '#') {
            int line = FLine;
            int column = FColumn;
            Advance();
            std::int64_t code = -1;
            if (FPos < FText.size() && FText[FPos] == '$') {
                Advance();
                // #$41 is read in hex and #65 in decimal. No digits, or a code above 255, gives -1
                // and so "Invalid character code".
                code = ReadDigits(16, 255);
            } else {
                code = ReadDigits(10, 255);
            }
            if (code < 0) {
                Fail(line, column, "Invalid character code");
            }
            result += static_cast<char>(static_cast<unsigned char>(code));
        } else {
            break;
        }
    }
    return result;
}

// from_chars takes no sign here, and in base 16 it takes both letter cases. The position moves
// past every digit it consumed even when the value is too large, so the caller's message can spell
// the whole number.
std::uint64_t TLexer::ScanDigits(int base, std::uint64_t limit, bool& any, bool& over) {
    const char* first = FText.data() + FPos;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, FText.data() + FText.size(), value, base);
    any = end != first;
    over = error == std::errc::result_out_of_range || value > limit;
    for (const char* p = first; p != end; ++p) {
        Advance();
    }
    return value;
}

// Gives -1 both when no digit is found and when the value exceeds limit.
std::int64_t TLexer::ReadDigits(int base, std::uint64_t limit) {
    bool any = false;
    bool over = false;
    const std::uint64_t value = ScanDigits(base, limit, any, over);
    if (!any || over) {
        return -1;
    }
    return static_cast<std::int64_t>(value);
}

std::int64_t TLexer::ReadInteger(const TToken& at) {
    bool negative = false;
    if (FText[FPos] == '-' || FText[FPos] == '+') {
        negative = FText[FPos] == '-';
        Advance();
    }
    // The spelled number starts after the sign. The message adds "-" back but drops "+".
    size_t start = FPos;
    int base = 10;
    if (FText[FPos] == '$') {
        base = 16;
        Advance();
    }
    // The magnitude of the most negative value is one more than the largest positive one.
    auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) +
                 (negative ? 1u : 0u);
    bool any = false;
    bool over = false;
    const std::uint64_t value = ScanDigits(base, limit, any, over);
    // Letters, digits or a dot straight after the digits make the whole run invalid. "12px" gives
    // "Invalid number 12px" and "1.5" gives "Invalid number 1.5".
    if (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.')) {
        while (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.')) {
            Advance();
        }
        any = false;
    }
    String spelled(FText.substr(start, FPos - start));
    // "$" with no hex digits after it also ends up here, as "Invalid number $".
    if (!any) {
        Fail(at.Line, at.Column, "Invalid number " + String(negative ? "-" : "") + spelled);
    }
    // "-9223372036854775808" passes with a limit of 2^63. "9223372036854775808" exceeds 2^63 - 1
    // and is out of range.
    if (over) {
        Fail(at.Line, at.Column,
             "Number out of range: " + String(negative ? "-" : "") + spelled);
    }
    if (negative) {
        // value <= 2^63 here; negate in unsigned arithmetic to reach the minimum safely.
        return static_cast<std::int64_t>(0 - value);
    }
    return static_cast<std::int64_t>(value);
}

// Bytes are pairs of hex digits, and blanks may fall anywhere, even between the two digits of one
// byte. "{0A 1}" has an odd count and fails at the opening brace, while a bad digit fails at its
// own position.
String TLexer::ReadBinary(const TToken& at) {
    Advance(); // {
    String bytes;
    int high = -1;
    for (;;) {
        if (FPos >= FText.size()) {
            Fail(at.Line, at.Column, "Unterminated binary data");
        }
        char c = FText[FPos];
        if (c == '}') {
            Advance();
            break;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            Advance();
            continue;
        }
        int digit = HexDigit(c);
        if (digit < 0) {
            Fail(FLine, FColumn, "Invalid binary data");
        }
        Advance();
        if (high < 0) {
            high = digit;
        } else {
            // For example the pair 'F','F' gives 15 * 16 + 15 = 255.
            bytes += static_cast<char>(static_cast<unsigned char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) {
        Fail(at.Line, at.Column, "Invalid binary data: odd number of digits");
    }
    return bytes;
}

} // namespace form_detail

} // namespace xo
