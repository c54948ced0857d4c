// The tokens of a form text and the lexer that cuts the text into them, for the parser
// (FormParser.cpp). Not for applications: they parse and print with FormLexer.h.
#pragma once

#include "platform/FormLexer.h"

#include <cstdint>
#include <string_view>

namespace xo::form_detail {

enum class TTok : std::uint8_t { Eof, Ident, String, Integer, Binary, Symbol };

struct TToken {
    TTok Kind = TTok::Eof;
    String Text; // Ident: the name; String/Binary: the bytes; Symbol: the character
    std::int64_t Integer = 0;
    int Line = 1;
    int Column = 1;
};

// How a token is named in "... expected but ... found".
String Describe(const TToken& token);

// Cuts a form text into tokens, each with the line and column (from 1; columns count characters)
// where it starts. A byte-order mark at the start is no character of the text. A malformed token
// (an unterminated string, a number out of range, a stray character) raises EParserError naming
// the source.
class TLexer {
public:
    TLexer(std::string_view text, std::string_view sourceName);
    // The next token; an Eof token at the end, and again on every later call.
    TToken Next();
    // Raises EParserError at that place: for the parser's errors too.
    [[noreturn]] void Fail(int line, int column, const String& text) const;

private:
    static String ShowByte(char c);
    // Moves past one byte, keeping line and column (columns count characters: UTF-8
    // continuation bytes take no column of their own).
    void Advance();
    void SkipBlanks();
    String ReadIdent();
    // Quoted runs and #codes, with nothing between them.
    String ReadString();
    // Digits of a base up to `limit`; -1 when there are none or the value exceeds the limit
    // (all digits are consumed either way).
    // Consumes the digits of the base at the current place; any tells whether there was one, over
    // whether the value exceeds limit.
    std::uint64_t ScanDigits(int base, std::uint64_t limit, bool& any, bool& over);
    std::int64_t ReadDigits(int base, std::uint64_t limit);
    std::int64_t ReadInteger(const TToken& at);
    String ReadBinary(const TToken& at);

    std::string_view FText;
    std::string_view FSource;
    size_t FPos = 0;
    int FLine = 1;
    int FColumn = 1;
};

} // namespace xo::form_detail
