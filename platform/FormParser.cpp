// The parser of form texts: the tree of FormLexer.h from the lexer's tokens.
#include "platform/FormTokens.h"

namespace xo {

namespace {

using namespace form_detail;

// --- Parser ----------------------------------------------------------------------------------

class TParser {
public:
    // Reads the first token at once, so every parse method starts with FToken holding the token it
    // has to look at.
    TParser(std::string_view text, std::string_view sourceName)
        : FLexer(text, sourceName) {
        Shift();
    }

    // The text must start with the `object` keyword and end right after the root's `end`. Any
    // token left over, even a second root object, raises "end of file expected".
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

    // Keywords arrive as ordinary Ident tokens and SameText ignores case, so `END` and `End` close
    // a block just as `end` does.
    bool IsKeyword(std::string_view word) const {
        return FToken.Kind == TTok::Ident && SameText(FToken.Text, word);
    }
    // Only the first character of a symbol token is compared.
    bool IsSymbol(char c) const { return FToken.Kind == TTok::Symbol && FToken.Text[0] == c; }

    // Reports at the current token, e.g. "'=' expected but <token> found". The lexer's Fail
    // throws, so callers need no return after it.
    [[noreturn]] void Expected(const String& what) const {
        FLexer.Fail(FToken.Line, FToken.Column,
                    what + " expected but " + Describe(FToken) + " found");
    }

    // Depth counts objects, lists and collections together. The root is depth 0, so a level is
    // refused once its depth reaches MaxFormNesting (200).
    void Enter(int depth) const {
        if (depth >= MaxFormNesting) {
            FLexer.Fail(FToken.Line, FToken.Column, "Nesting too deep");
        }
    }

    // The text is moved out before Shift replaces FToken; the token is not read again afterwards.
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
        // The object's position is taken from the `object` keyword before Shift moves past it.
        Enter(depth);
        TFormObject object;
        object.Line = FToken.Line;
        object.Column = FToken.Column;
        Shift();
        // The first identifier's position is saved before TakeIdent consumes it. It is needed for
        // the error below and as the class position when no name is given.
        int line = FToken.Line;
        int column = FToken.Column;
        String first = TakeIdent("identifier");
        // Identifier tokens can hold dotted paths (they are taken the same way for property
        // names), so a dotted component name is refused here.
        if (first.find('.') != String::npos) {
            FLexer.Fail(line, column, "Invalid component name " + first);
        }
        // `object fmMain: TfmMain` gives a name and a class. `object TPanel` gives only the class,
        // and Name stays empty.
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
        // The block ends at `end`. Nested objects go one level deeper. Any other identifier except
        // `item` starts a property, which is parsed at the same depth because lists and
        // collections raise the depth themselves.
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
        // The name may be a dotted path such as Font.Style; checking it is left to the reader.
        property.Name = TakeIdent("property name");
        TakeSymbol('=');
        property.Value = ParseValue(depth);
        return property;
    }

    // Strings, integers, identifiers and binary data are handled in the switch. Symbol tokens fall
    // through to the bracket checks after it.
    TFormValue ParseValue(int depth) {
        TFormValue value;
        value.Line = FToken.Line;
        value.Column = FToken.Column;
        switch (FToken.Kind) {
        case TTok::String:
            value.Kind = TValueKind::String;
            value.Text = std::move(FToken.Text);
            Shift();
            // Each `+` must be followed by another string: 'a' + 'b' gives "ab", while 'a' + 1
            // raises "string expected".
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
            // Keywords cannot be values. Every other identifier, including nil and True, is kept
            // as an Ident for the reader to interpret.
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
        // Sets hold only identifiers separated by commas and cannot nest, so they do not count
        // toward depth. `[]` is empty; `[a,]` fails because TakeIdent then finds `]`.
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
        // List elements have no separators and may be any value, nested lists included. `()` is an
        // empty list; end of file inside a list raises "value expected".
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
        // Each item is `item`, then properties, then `end`. The item's properties are parsed one
        // level deeper, so a list inside an item counts one more level of nesting.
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
                    // An item holds only properties; `object` or a second `item` inside it reports
                    // "'end' expected".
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
        // Reached for a symbol that cannot start a value, such as a stray `)` or `=`.
        Expected("value");
    }

    TLexer FLexer;
    TToken FToken;
};

} // namespace

TFormObject ParseFormText(std::string_view text, std::string_view sourceName) {
    TParser parser(text, sourceName);
    return parser.ParseRoot();
}

} // namespace xo
