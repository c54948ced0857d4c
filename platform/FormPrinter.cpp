// The printer of form texts: a tree of FormLexer.h back into text.
#include "platform/FormLexer.h"

namespace xo {

namespace {

// Everything is appended to the single string FOut. Object is the entry point and Take moves the
// finished text out.
class TPrinter {
public:
    String Take() { return std::move(FOut); }

    // Writes the name and ": " only for a named object. All properties come before all children,
    // at two more blanks, because the tree keeps them in separate vectors.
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
    // The indent is a count of blanks, not of levels.
    void Indent(int indent) { FOut.append(static_cast<size_t>(indent), ' '); }

    void Properties(const std::vector<TFormProperty>& properties, int indent) {
        // Each property gets one line; a list, collection or binary value adds lines of its own
        // before the line break.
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
        // Without this case the loop would write nothing for an empty string, and no value would
        // follow "=".
        if (text.empty()) {
            FOut += "''";
            return;
        }
        // inRun tracks whether a quote is open. For example, "a\r\nb" becomes 'a'#13#10'b',
        // closing the run before each code and reopening it after.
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
            // A quote inside a run is doubled: it's becomes 'it''s'.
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
            // Set members are written as their Text, separated by ", ": [fsBold, fsItalic].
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
            // Each element starts on a new line two blanks deeper. The closing parenthesis follows
            // the last element directly, and an empty list prints as ().
            FOut += '(';
            for (const TFormValue& item : value.Items) {
                FOut += sLineBreak;
                Indent(indent + 2);
                Value(item, indent + 2);
            }
            FOut += ')';
            return;
        case TValueKind::Collection:
            // `item` and `end` go two blanks deeper than the property and the item's properties
            // four blanks deeper. The `>` follows the last `end` directly, and an empty collection
            // prints as <>.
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
        // Writes two uppercase hex digits per byte, 32 bytes (64 digits) to a line. Each line
        // starts with a line break and the indent; empty data prints as {}.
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

// A new printer per call, so calls share no state.
String PrintFormText(const TFormObject& root) {
    TPrinter printer;
    printer.Object(root, 0);
    return printer.Take();
}

} // namespace xo
