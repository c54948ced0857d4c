/*
 * Turns a file's raw bytes into a parsed pugixml document. The constructor strips a UTF-8
 * byte-order mark, refuses UTF-16/32 and unsupported declared encodings, and converts ISO-8859-1
 * to UTF-8. It then records line starts, checks UTF-8, refuses internal document-type subsets,
 * parses in place, and checks depth and the root count. Line numbers come from FLineStarts, built
 * over FText, so LineAt, Fail and FailAt report offsets into the parsed text.
 */
#include "tools/xolocal/XmlInput.h"

#include "platform/Strings.h"

#include <algorithm>

namespace xo::xolocal {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The encoding named by the XML declaration at the start of text, in lower case; empty without one.
String DeclaredEncoding(std::string_view text) {
    if (!StartsWith(text, "<?xml")) {
        return String();
    }
    // Without a closing "?>", find returns npos and the declaration runs to the end of the text.
    const std::string_view declaration = text.substr(0, text.find("?>"));
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return String();
    }
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos) {
        return String();
    }
    const size_t end = declaration.find(declaration[at], at + 1);
    return LowerCase(String(declaration.substr(at + 1, end == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : end - at - 1)));
}

// Each byte from 0x80 up becomes two bytes, for example 0xE9 becomes 0xC3 0xA9. The reserve allows
// for one such byte in eight.
String Latin1ToUtf8(std::string_view text) {
    String out;
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF leave `more` at 0, so they fail at once.
bool IsUtf8(std::string_view text, std::size_t* bad) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and code points past
        // U+10FFFF.
        unsigned more = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        // The check `i + more < n` ensures every continuation byte lies inside the text. `bad`
        // always names the lead byte of the faulty sequence.
        bool ok = more > 0 && i + more < n && s[i + 1] >= low && s[i + 1] <= high;
        for (unsigned k = 2; ok && k <= more; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
        }
        if (!ok) {
            if (bad != nullptr) {
                *bad = i;
            }
            return false;
        }
        i += more + 1;
    }
    return true;
}

TXmlInput::TXmlInput(String bytes, String fileName, unsigned options)
    : FFileName(std::move(fileName)) {
    std::string_view text = bytes;
    // Only the view drops the mark, so offsets into FText then start after it.
    if (StartsWith(text, kUtf8Bom)) {
        text.remove_prefix(kUtf8Bom.size());
    } else if (StartsWith(text, "\xFF\xFE") || StartsWith(text, "\xFE\xFF") ||
               StartsWith(text, std::string_view("<\0", 2)) ||
               StartsWith(text, std::string_view("\0<", 2))) {
        throw EToolError::At(FFileName, 1, "the file is UTF-16 or UTF-32; xolocal reads UTF-8 "
                                           "(or ISO-8859-1) XML");
    }
    // The declaration is read after the mark is removed. Any name not listed below is refused.
    const String encoding = DeclaredEncoding(text);
    if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "latin-1" ||
        encoding == "iso_8859-1" || encoding == "l1") {
        FText = Latin1ToUtf8(text);
    } else if (encoding.empty() || encoding == "utf-8" || encoding == "utf8" ||
               encoding == "us-ascii" || encoding == "ascii") {
        // When nothing was stripped, the bytes are moved rather than copied.
        if (text.size() == bytes.size()) {
            FText = std::move(bytes);
        } else {
            FText.assign(text);
        }
    } else {
        throw EToolError::At(FFileName, 1,
                             "the file is in " + encoding +
                                 "; xolocal reads UTF-8 and ISO-8859-1 XML (iconv converts it)");
    }
    // FLineStarts[k] is the offset where line k+1 begins, so "a\nb" gives {0, 2}.
    FLineStarts.push_back(0);
    for (size_t i = 0; i < FText.size(); ++i) {
        if (FText[i] == '\n') {
            FLineStarts.push_back(i + 1);
        }
    }
    if (size_t bad = 0; !IsUtf8(FText, &bad)) {
        FailAt(bad, "bytes that are not UTF-8 text, though the file declares UTF-8");
    }
    // Runs on the raw text before pugixml sees it.
    CheckDocumentTypes();
    const pugi::xml_parse_result parsed =
        FDocument.load_buffer_inplace(FText.data(), FText.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        FailAt(static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0)), parsed.description());
    }
    CheckDepth();
    int roots = 0;
    for (const pugi::xml_node& node : FDocument.children()) {
        // Only elements count, so top-level comments and processing instructions are allowed
        // beside the root.
        if (node.type() == pugi::node_element && ++roots > 1) {
            Fail(node, "a second root element");
        }
    }
}

int TXmlInput::LineAt(std::size_t offset) const {
    const auto after = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), offset);
    return static_cast<int>(after - FLineStarts.begin());
}

int TXmlInput::LineOf(const pugi::xml_node& node) const {
    return LineAt(static_cast<size_t>(std::max<ptrdiff_t>(node.offset_debug(), 0)));
}

void TXmlInput::Fail(const pugi::xml_node& node, const String& text) const {
    throw EToolError::At(FFileName, LineOf(node), text);
}

void TXmlInput::FailAt(std::size_t offset, const String& text) const {
    throw EToolError::At(FFileName, LineAt(offset), text);
}

// A document type with declarations of its own (<!DOCTYPE x [ ... ]>) may declare entities, which
// pugixml leaves as literal text, and nests its sections by recursion: refused before parsing.
// Markup that cannot hold one (comments, CDATA sections, processing instructions) is skipped.
void TXmlInput::CheckDocumentTypes() const {
    const std::string_view text = FText;
    // After a skip, `at` sits on the end marker, and the next search begins just past it. When
    // skipTo finds no marker it returns text.size(), which ends the loop.
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const std::string_view rest = text.substr(at);
        const auto skipTo = [&](std::string_view end) {
            const size_t found = text.find(end, at + 1);
            return found == std::string_view::npos ? text.size() : found;
        };
        if (StartsWith(rest, "<!--")) {
            at = skipTo("-->");
        } else if (StartsWith(rest, "<![CDATA[")) {
            at = skipTo("]]>");
        } else if (StartsWith(rest, "<?")) {
            at = skipTo("?>");
        } else if (StartsWith(rest, "<!DOCTYPE")) {
            char quote = 0;
            // This scan starts just past "<!DOCTYPE". Quoted identifiers may contain '[' or '>'
            // without effect. The first unquoted '>' ends the declaration.
            for (size_t i = at + 9; i < text.size(); ++i) {
                const char c = text[i];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    FailAt(at, "the document type declares entities or elements of its own "
                               "(<!DOCTYPE ... [...]>), which are not read");
                } else if (c == '>') {
                    at = i;
                    break;
                }
            }
        }
        if (at >= text.size()) {
            break;
        }
    }
}

// Walks the tree without recursion, as deep as it may be.
void TXmlInput::CheckDepth() const {
    pugi::xml_node node = FDocument.first_child();
    // Top-level nodes count as depth 1, so the root element fails only when elements nest past
    // kMaxXmlDepth levels. Non-element nodes at that depth are allowed.
    int depth = 1;
    while (node) {
        if (depth > kMaxXmlDepth && node.type() == pugi::node_element) {
            Fail(node, Format("elements nested more than %d deep", kMaxXmlDepth));
        }
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            ++depth;
            continue;
        }
        // Climbs until some ancestor has a next sibling. Above the top level, the document node
        // has no parent, so `node` becomes null and the walk ends.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node) {
            node = node.next_sibling();
        }
    }
}

} // namespace xo::xolocal
