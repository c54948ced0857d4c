#include "platform/FormLexer.h"

#include <limits>

namespace xo {

EReadError::EReadError(String sourceName, int line, int column, String text)
    : EStreamError(sourceName.empty() ? Format("%d:%d: %s", line, column, text)
                                      : Format("%s:%d:%d: %s", sourceName, line, column, text))
    , FSourceName(std::move(sourceName))
    , FLine(line)
    , FColumn(column)
    , FText(std::move(text)) {}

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

void TFormValue::Fail(const String& text) const {
    throw EReadError(String(), Line, Column, text);
}

namespace {

// --- Lexer -----------------------------------------------------------------------------------

enum class TTok : std::uint8_t { Eof, Ident, String, Integer, Binary, Symbol };

struct TToken {
    TTok Kind = TTok::Eof;
    String Text; // Ident: the name; String/Binary: the bytes; Symbol: the character
    std::int64_t Integer = 0;
    int Line = 1;
    int Column = 1;
};

bool IsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
int HexDigit(char c);
// The value of a digit of base 10 or 16; -1 for anything else.
int DigitOf(char c, int base) {
    if (base == 16) {
        return HexDigit(c);
    }
    return IsDigit(c) ? c - '0' : -1;
}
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

// How a token is named in "... expected but ... found".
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

class TLexer {
public:
    TLexer(std::string_view text, std::string_view sourceName)
        : FText(text)
        , FSource(sourceName) {
        if (FText.substr(0, 3) == "\xEF\xBB\xBF") {
            FPos = 3; // a byte-order mark is no character of the text
        }
    }

    TToken Next() {
        SkipBlanks();
        TToken token;
        token.Line = FLine;
        token.Column = FColumn;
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
            Fail(FLine, FColumn, "Invalid character " + ShowByte(c));
        }
        return token;
    }

    [[noreturn]] void Fail(int line, int column, const String& text) const {
        throw EParserError(String(FSource), line, column, text);
    }

private:
    static String ShowByte(char c) {
        auto byte = static_cast<unsigned char>(c);
        if (byte > 32 && byte < 127) {
            return "'" + String(1, c) + "'";
        }
        return "#" + IntToStr(byte);
    }

    // Moves past one byte, keeping line and column (columns count characters: UTF-8
    // continuation bytes take no column of their own).
    void Advance() {
        char c = FText[FPos++];
        if (c == '\n') {
            ++FLine;
            FColumn = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++FColumn;
        }
    }

    void SkipBlanks() {
        while (FPos < FText.size()) {
            char c = FText[FPos];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                return;
            }
            Advance();
        }
    }

    String ReadIdent() {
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

    // Quoted runs and #codes, with nothing between them.
    String ReadString() {
        String result;
        while (FPos < FText.size()) {
            char c = FText[FPos];
            if (c == '\'') {
                int line = FLine;
                int column = FColumn;
                Advance();
                for (;;) {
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

    // Digits of a base up to `limit`; -1 when there are none or the value exceeds the limit
    // (all digits are consumed either way).
    std::int64_t ReadDigits(int base, std::uint64_t limit) {
        std::uint64_t value = 0;
        bool any = false;
        bool over = false;
        while (FPos < FText.size()) {
            int digit = DigitOf(FText[FPos], base);
            if (digit < 0) {
                break;
            }
            any = true;
            auto d = static_cast<std::uint64_t>(digit);
            auto b = static_cast<std::uint64_t>(base);
            if (value > (limit - d) / b) {
                over = true;
            } else {
                value = value * b + d;
            }
            Advance();
        }
        if (!any || over) {
            return -1;
        }
        return static_cast<std::int64_t>(value);
    }

    std::int64_t ReadInteger(const TToken& at) {
        bool negative = false;
        if (FText[FPos] == '-' || FText[FPos] == '+') {
            negative = FText[FPos] == '-';
            Advance();
        }
        size_t start = FPos;
        int base = 10;
        if (FText[FPos] == '$') {
            base = 16;
            Advance();
        }
        // The magnitude of the most negative value is one more than the largest positive one.
        auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) +
                     (negative ? 1u : 0u);
        std::uint64_t value = 0;
        bool any = false;
        bool over = false;
        while (FPos < FText.size()) {
            int digit = DigitOf(FText[FPos], base);
            if (digit < 0) {
                break;
            }
            any = true;
            auto d = static_cast<std::uint64_t>(digit);
            auto b = static_cast<std::uint64_t>(base);
            if (value > (limit - d) / b) {
                over = true;
            } else {
                value = value * b + d;
            }
            Advance();
        }
        if (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.')) {
            while (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.')) {
                Advance();
            }
            any = false;
        }
        String spelled(FText.substr(start, FPos - start));
        if (!any) {
            Fail(at.Line, at.Column, "Invalid number " + String(negative ? "-" : "") + spelled);
        }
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

    String ReadBinary(const TToken& at) {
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
                bytes += static_cast<char>(static_cast<unsigned char>(high * 16 + digit));
                high = -1;
            }
        }
        if (high >= 0) {
            Fail(at.Line, at.Column, "Invalid binary data: odd number of digits");
        }
        return bytes;
    }

    std::string_view FText;
    std::string_view FSource;
    size_t FPos = 0;
    int FLine = 1;
    int FColumn = 1;
};

// --- Parser ----------------------------------------------------------------------------------

class TParser {
public:
    TParser(std::string_view text, std::string_view sourceName)
        : FLexer(text, sourceName) {
        Shift();
    }

    TFormObject ParseRoot() {
        if (!IsKeyword("object")) {
            Expected("'object'");
        }
        TFormObject root = ParseObject(0);
        if (FToken.Kind != TTok::Eof) {
            Expected("end of file");
        }
        return root;
    }

private:
    void Shift() { FToken = FLexer.Next(); }

    bool IsKeyword(std::string_view word) const {
        return FToken.Kind == TTok::Ident && SameText(FToken.Text, word);
    }
    bool IsSymbol(char c) const { return FToken.Kind == TTok::Symbol && FToken.Text[0] == c; }

    [[noreturn]] void Expected(const String& what) const {
        FLexer.Fail(FToken.Line, FToken.Column,
                    what + " expected but " + Describe(FToken) + " found");
    }

    void Enter(int depth) const {
        if (depth >= MaxFormNesting) {
            FLexer.Fail(FToken.Line, FToken.Column, "Nesting too deep");
        }
    }

    String TakeIdent(const char* what) {
        if (FToken.Kind != TTok::Ident) {
            Expected(what);
        }
        String name = std::move(FToken.Text);
        Shift();
        return name;
    }

    void TakeSymbol(char c) {
        if (!IsSymbol(c)) {
            Expected("'" + String(1, c) + "'");
        }
        Shift();
    }

    // At the `object` keyword.
    TFormObject ParseObject(int depth) {
        Enter(depth);
        TFormObject object;
        object.Line = FToken.Line;
        object.Column = FToken.Column;
        Shift();
        int line = FToken.Line;
        int column = FToken.Column;
        String first = TakeIdent("identifier");
        if (first.find('.') != String::npos) {
            FLexer.Fail(line, column, "Invalid component name " + first);
        }
        if (IsSymbol(':')) {
            Shift();
            object.Name = std::move(first);
            object.ClassLine = FToken.Line;
            object.ClassColumn = FToken.Column;
            int classLine = FToken.Line;
            int classColumn = FToken.Column;
            object.ClassName = TakeIdent("class name");
            if (object.ClassName.find('.') != String::npos) {
                FLexer.Fail(classLine, classColumn, "Invalid class name " + object.ClassName);
            }
        } else {
            object.ClassName = std::move(first);
            object.ClassLine = line;
            object.ClassColumn = column;
        }
        for (;;) {
            if (IsKeyword("end")) {
                Shift();
                return object;
            }
            if (IsKeyword("object")) {
                object.Children.push_back(ParseObject(depth + 1));
            } else if (FToken.Kind == TTok::Ident && !IsKeyword("item")) {
                object.Properties.push_back(ParseProperty(depth));
            } else {
                Expected("'end'");
            }
        }
    }

    TFormProperty ParseProperty(int depth) {
        TFormProperty property;
        property.Line = FToken.Line;
        property.Column = FToken.Column;
        property.Name = TakeIdent("property name");
        TakeSymbol('=');
        property.Value = ParseValue(depth);
        return property;
    }

    TFormValue ParseValue(int depth) {
        TFormValue value;
        value.Line = FToken.Line;
        value.Column = FToken.Column;
        switch (FToken.Kind) {
        case TTok::String:
            value.Kind = TValueKind::String;
            value.Text = std::move(FToken.Text);
            Shift();
            while (IsSymbol('+')) {
                Shift();
                if (FToken.Kind != TTok::String) {
                    Expected("string");
                }
                value.Text += FToken.Text;
                Shift();
            }
            return value;
        case TTok::Integer:
            value.Kind = TValueKind::Integer;
            value.Integer = FToken.Integer;
            Shift();
            return value;
        case TTok::Ident:
            if (IsKeyword("object") || IsKeyword("end") || IsKeyword("item")) {
                Expected("value");
            }
            value.Kind = TValueKind::Ident;
            value.Text = std::move(FToken.Text);
            Shift();
            return value;
        case TTok::Binary:
            value.Kind = TValueKind::Binary;
            value.Text = std::move(FToken.Text);
            Shift();
            return value;
        case TTok::Symbol:
            break;
        case TTok::Eof:
            Expected("value");
        }
        if (IsSymbol('[')) {
            value.Kind = TValueKind::Set;
            Shift();
            if (IsSymbol(']')) {
                Shift();
                return value;
            }
            for (;;) {
                TFormValue element;
                element.Kind = TValueKind::Ident;
                element.Line = FToken.Line;
                element.Column = FToken.Column;
                element.Text = TakeIdent("identifier");
                value.Items.push_back(std::move(element));
                if (IsSymbol(']')) {
                    Shift();
                    return value;
                }
                if (!IsSymbol(',')) {
                    Expected("',' or ']'");
                }
                Shift();
            }
        }
        if (IsSymbol('(')) {
            Enter(depth + 1);
            value.Kind = TValueKind::List;
            Shift();
            while (!IsSymbol(')')) {
                value.Items.push_back(ParseValue(depth + 1));
            }
            Shift();
            return value;
        }
        if (IsSymbol('<')) {
            Enter(depth + 1);
            value.Kind = TValueKind::Collection;
            Shift();
            while (!IsSymbol('>')) {
                if (!IsKeyword("item")) {
                    Expected("'item' or '>'");
                }
                TFormItem item;
                item.Line = FToken.Line;
                item.Column = FToken.Column;
                Shift();
                while (!IsKeyword("end")) {
                    if (FToken.Kind != TTok::Ident || IsKeyword("object") || IsKeyword("item")) {
                        Expected("'end'");
                    }
                    item.Properties.push_back(ParseProperty(depth + 1));
                }
                Shift();
                value.Collection.push_back(std::move(item));
            }
            Shift();
            return value;
        }
        Expected("value");
    }

    TLexer FLexer;
    TToken FToken;
};

// --- Printer ---------------------------------------------------------------------------------

class TPrinter {
public:
    String Take() { return std::move(FOut); }

    void Object(const TFormObject& object, int indent) {
        Indent(indent);
        FOut += "object ";
        if (!object.Name.empty()) {
            FOut += object.Name;
            FOut += ": ";
        }
        FOut += object.ClassName;
        FOut += sLineBreak;
        Properties(object.Properties, indent + 2);
        for (const TFormObject& child : object.Children) {
            Object(child, indent + 2);
        }
        Indent(indent);
        FOut += "end";
        FOut += sLineBreak;
    }

private:
    void Indent(int indent) { FOut.append(static_cast<size_t>(indent), ' '); }

    void Properties(const std::vector<TFormProperty>& properties, int indent) {
        for (const TFormProperty& property : properties) {
            Indent(indent);
            FOut += property.Name;
            FOut += " = ";
            Value(property.Value, indent);
            FOut += sLineBreak;
        }
    }

    // Printable runs in quotes, every other byte below 32 (and DEL) as a #code; bytes from 128
    // on are UTF-8 and stay as they are.
    void Quoted(const String& text) {
        if (text.empty()) {
            FOut += "''";
            return;
        }
        bool inRun = false;
        for (char c : text) {
            auto byte = static_cast<unsigned char>(c);
            if (byte < 32 || byte == 127) {
                if (inRun) {
                    FOut += '\'';
                    inRun = false;
                }
                FOut += '#';
                FOut += IntToStr(byte);
                continue;
            }
            if (!inRun) {
                FOut += '\'';
                inRun = true;
            }
            if (c == '\'') {
                FOut += '\'';
            }
            FOut += c;
        }
        if (inRun) {
            FOut += '\'';
        }
    }

    // A value that starts on the current line; lists, collections and binary data continue on
    // lines of their own, indented below the property.
    void Value(const TFormValue& value, int indent) {
        switch (value.Kind) {
        case TValueKind::String:
            Quoted(value.Text);
            return;
        case TValueKind::Integer:
            FOut += IntToStr(value.Integer);
            return;
        case TValueKind::Ident:
            FOut += value.Text;
            return;
        case TValueKind::Set:
            FOut += '[';
            for (size_t i = 0; i < value.Items.size(); ++i) {
                if (i > 0) {
                    FOut += ", ";
                }
                FOut += value.Items[i].Text;
            }
            FOut += ']';
            return;
        case TValueKind::List:
            FOut += '(';
            for (const TFormValue& item : value.Items) {
                FOut += sLineBreak;
                Indent(indent + 2);
                Value(item, indent + 2);
            }
            FOut += ')';
            return;
        case TValueKind::Collection:
            FOut += '<';
            for (size_t i = 0; i < value.Collection.size(); ++i) {
                FOut += sLineBreak;
                Indent(indent + 2);
                FOut += "item";
                FOut += sLineBreak;
                Properties(value.Collection[i].Properties, indent + 4);
                Indent(indent + 2);
                FOut += "end";
            }
            FOut += '>';
            return;
        case TValueKind::Binary:
            Binary(value.Text, indent);
            return;
        }
    }

    void Binary(const String& bytes, int indent) {
        static const char digits[] = "0123456789ABCDEF";
        FOut += '{';
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i % 32 == 0) {
                FOut += sLineBreak;
                Indent(indent + 2);
            }
            auto byte = static_cast<unsigned char>(bytes[i]);
            FOut += digits[byte >> 4];
            FOut += digits[byte & 15];
        }
        FOut += '}';
    }

    String FOut;
};

} // namespace

TFormObject ParseFormText(std::string_view text, std::string_view sourceName) {
    TParser parser(text, sourceName);
    return parser.ParseRoot();
}

String PrintFormText(const TFormObject& root) {
    TPrinter printer;
    printer.Object(root, 0);
    return printer.Take();
}

} // namespace xo
