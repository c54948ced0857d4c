#include "suite/XoLocalUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"

namespace xo {

namespace {

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 32;
}

// Whether text holds neither control characters nor quoteChar: its encoded form is the text
// between two quote characters. Eight bytes are tested at a time.
bool Printable(std::string_view text, char quoteChar) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t quotes = kOnes * static_cast<unsigned char>(quoteChar);
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        // Not zero exactly when the word holds a byte below 32 or a byte equal to the quote (one
        // that is zero once the quotes are taken away): the usual tests for a byte below a bound
        // and for a zero byte.
        const std::uint64_t unquoted = word ^ quotes;
        if ((((word - kOnes * 32) & ~word) | ((unquoted - kOnes) & ~unquoted)) & kHighs) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        if (IsControl(text[i]) || text[i] == quoteChar) {
            return false;
        }
    }
    return true;
}

// Writes the encoded form one character of the quoted text at a time; a quoted run is closed
// before the first control character after printable ones and opened again before the first
// printable one after control characters. The start counts as printable (code 255), so the output
// opens with a quoted run of its own when the first character is a control character.
class TEncoder {
public:
    TEncoder(String& out, char quoteChar, char escapeChar)
        : FOut(out), FQuote(quoteChar), FEscape(escapeChar) {}

    void Put(char c) {
        if (IsControl(c)) {
            if (!FAfterControl) {
                FOut += FQuote;
            }
            FOut += FEscape;
            auto code = static_cast<unsigned char>(c);
            if (code >= 10) {
                FOut += static_cast<char>('0' + code / 10);
            }
            FOut += static_cast<char>('0' + code % 10);
            FAfterControl = true;
        } else {
            if (FAfterControl) {
                FOut += FQuote;
            }
            FOut += c;
            FAfterControl = false;
        }
    }

    // Same as Put for each character of a run of printable characters, in one append.
    void PutPrintable(std::string_view run) {
        if (run.empty()) {
            return;
        }
        if (FAfterControl) {
            FOut += FQuote;
        }
        FOut.append(run);
        FAfterControl = false;
    }

private:
    String& FOut;
    char FQuote;
    char FEscape;
    bool FAfterControl = false;
};

// Reads the quoted run that starts at value[pos] (a quote character) into out: the platform's
// AnsiExtractQuotedStr, appending in place instead of building a string per run, which matters for
// multi-line values of many short runs. Returns the position after the closing quote, or npos when
// the run has no closing quote and took the rest of the text.
size_t ReadQuotedRun(std::string_view value, size_t pos, char quoteChar, String& out) {
    const size_t n = value.size();
    size_t i = pos + 1;
    while (i < n) {
        size_t quote = value.find(quoteChar, i);
        if (quote == std::string_view::npos) {
            break;
        }
        out.append(value.data() + i, quote - i);
        if (quote + 1 < n && value[quote + 1] == quoteChar) {
            out += quoteChar;
            i = quote + 2;
        } else {
            return quote + 1;
        }
    }
    if (i < n) {
        out.append(value.data() + i, n - i);
    }
    return std::string_view::npos;
}

// Appends the characters of the codes in an escape run (the text from its first escape character
// up to, not including, the next quote character or the end).
void ReadEscapeRun(std::string_view run, char escapeChar, String& out) {
    size_t start = 0;
    while (start <= run.size()) {
        size_t end = run.find(escapeChar, start);
        if (end == std::string_view::npos) {
            end = run.size();
        }
        int code = 0;
        if (end > start && TryStrToInt(run.substr(start, end - start), code)) {
            out += static_cast<char>(static_cast<unsigned>(code) & 0xFFu);
        }
        start = end + 1;
    }
}

} // namespace

// Quoting the value first (AnsiQuotedStr) and then walking the quoted text gives the same result
// with a second pass and a second buffer; this writes the same sequence directly, copying printable
// stretches whole.
String GetEncodedString(std::string_view value, char quoteChar, char escapeChar) {
    String result;
    AppendEncodedString(result, value, quoteChar, escapeChar);
    return result;
}

void AppendEncodedString(String& result, std::string_view value, char quoteChar, char escapeChar) {
    result.reserve(result.size() + value.size() + 2);
    if (Printable(value, quoteChar)) {
        // Most values: the quoted text as it stands.
        result += quoteChar;
        result.append(value);
        result += quoteChar;
        return;
    }
    TEncoder encoder(result, quoteChar, escapeChar);
    encoder.Put(quoteChar);
    size_t start = 0; // first character not yet written
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (IsControl(c) || c == quoteChar) {
            encoder.PutPrintable(value.substr(start, i - start));
            encoder.Put(c);
            if (c == quoteChar) {
                encoder.Put(c);
            }
            start = i + 1;
        }
    }
    encoder.PutPrintable(value.substr(start));
    encoder.Put(quoteChar);
}

String GetDecodedString(std::string_view value, char quoteChar, char escapeChar) {
    String result;
    AppendDecodedString(result, value, quoteChar, escapeChar);
    return result;
}

void AppendDecodedString(String& result, std::string_view value, char quoteChar, char escapeChar) {
    if (value.size() < 2 || value.front() != quoteChar) {
        result.append(value);
        return;
    }
    result.reserve(result.size() + value.size());
    size_t i = 0;
    while (true) {
        i = ReadQuotedRun(value, i, quoteChar, result);
        if (i >= value.size() || value[i] != escapeChar) {
            break; // the text ended, or something that is not an escape run follows
        }
        size_t next = value.find(quoteChar, i);
        if (next == std::string_view::npos) {
            next = value.size();
        }
        // The run starts with an escape character, so its first piece (before it) is empty and
        // skipped; splitting from i + 1 yields the codes.
        ReadEscapeRun(value.substr(i + 1, next - i - 1), escapeChar, result);
        if (next >= value.size()) {
            break;
        }
        i = next;
    }
}

String ExtractQuotedString(std::string_view value, char quoteChar) {
    if (value.size() < 2 || value.front() != quoteChar) {
        return String(value);
    }
    return AnsiExtractQuotedStr(value, quoteChar);
}

String GetFullName(const TPersistent* instance, const TComponent* root) {
    if (instance == nullptr) {
        return {};
    }
    const auto* component = dynamic_cast<const TComponent*>(instance);
    if (component == nullptr) {
        return root != nullptr ? root->Name() : String();
    }
    if (component == root) {
        return component->Name();
    }
    // An unnamed component would give "Owner." or nothing at all: no name that could be resolved.
    if (component->Name().empty()) {
        return {};
    }
    std::vector<const TComponent*> owners;
    size_t length = component->Name().size();
    const TComponent* owner = component->Owner();
    for (; owner != nullptr && owner != root; owner = owner->Owner()) {
        if (owner->Name().empty()) {
            return {};
        }
        owners.push_back(owner);
        length += owner->Name().size() + 1;
    }
    if (owner == nullptr && root != nullptr) {
        return {}; // outside the form: not reachable from it
    }
    String result;
    result.reserve(length);
    for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
        result += (*it)->Name();
        result += '.';
    }
    result += component->Name();
    return result;
}

String GetFullPropName(const TPersistent* instance, const TComponent* root,
                       std::string_view propName) {
    if (instance == nullptr || Trim(propName).empty()) {
        return {};
    }
    if (instance == root) {
        return String(propName);
    }
    String name = GetFullName(instance, root);
    if (name.empty()) {
        return {};
    }
    name += '.';
    name += propName;
    return name;
}

void SetStrings(TStrings* strings, std::string_view value) {
    if (strings != nullptr) {
        strings->SetListValue(value);
    }
}

String GetTreeNodesCaptions(const TTreeNodes* nodes) {
    return nodes != nullptr ? nodes->ListValue() : String();
}

String GetListColumnsCaptions(const TListColumns* columns) {
    return columns != nullptr ? columns->ListValue() : String();
}

String GetDBGridColumnsCaptions(const TDBGridColumns* columns) {
    return columns != nullptr ? columns->ListValue() : String();
}

void SetTreeNodesCaptions(TTreeNodes* nodes, std::string_view value) {
    if (nodes != nullptr) {
        nodes->SetListValue(value);
    }
}

void SetListColumnsCaptions(TListColumns* columns, std::string_view value) {
    if (columns != nullptr) {
        columns->SetListValue(value);
    }
}

void SetDBGridColumnsCaptions(TDBGridColumns* columns, std::string_view value) {
    if (columns != nullptr) {
        columns->SetListValue(value);
    }
}

} // namespace xo
