// XML written by other programs (XLIFF files, Qt Designer files), parsed for reading: what such a
// file can hold that pugixml would read wrongly, or that would exhaust the reader, is refused with
// the file and line, and every node's line is known without counting from the start again.
#pragma once

#include "tools/xolocal/Catalog.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace xo::xolocal {

// How deep elements may nest. Real files stay far below; the readers that walk a document by
// recursion rely on it.
inline constexpr int kMaxXmlDepth = 1000;

class TXmlInput {
public:
    // Parses text with pugixml's `options`. The text is UTF-8 (a byte-order mark allowed) unless its
    // declaration names ISO-8859-1, which is converted. EToolError naming `fileName` and the line
    // for: another encoding, bytes that are not UTF-8, a document type with declarations of its own
    // (its entities would stay unexpanded), elements nested deeper than kMaxXmlDepth, a second root
    // element, and what pugixml cannot parse.
    TXmlInput(String text, String fileName, unsigned options);
    TXmlInput(const TXmlInput&) = delete;
    TXmlInput& operator=(const TXmlInput&) = delete;

    const pugi::xml_document& Document() const { return FDocument; }
    const String& FileName() const { return FFileName; }

    // The line of a node (of an offset into the parsed text), from 1.
    int LineOf(const pugi::xml_node& node) const;
    int LineAt(std::size_t offset) const;
    [[noreturn]] void Fail(const pugi::xml_node& node, const String& text) const;
    [[noreturn]] void FailAt(std::size_t offset, const String& text) const;

private:
    void CheckDocumentTypes() const;
    void CheckDepth() const;

    String FFileName;
    String FText; // UTF-8; pugixml parses it in place of its own copy
    std::vector<std::size_t> FLineStarts;
    pugi::xml_document FDocument;
};

// Whether text is UTF-8 (shortest forms only, no surrogates); else `bad` is the offset of the
// first byte that is not.
bool IsUtf8(std::string_view text, std::size_t* bad = nullptr);

} // namespace xo::xolocal
