// The readers and writers behind ReadCatalog and WriteCatalog for the formats that come from
// libraries: PO through libgettextpo, XLIFF through pugixml.
#pragma once

#include "tools/xolocal/Catalog.h"

namespace xo::xolocal {

// Every message of every domain except the header; obsolete ones too (marked). A message without
// a "Section::Name" context raises EToolError naming it. Only UTF-8 (or ASCII) files are read.
TCatalog ReadPoFile(const String& fileName);
// msgctxt "Section::Name", msgid the base text (the entry's own value when it has none), msgstr
// the translation (empty for an untranslated entry and in a template), fuzzy and obsolete marks.
void WritePoFile(const TCatalog& catalog, const String& fileName, bool templateOnly,
                 const TWriteOptions& options);

// Version 1 (XLIFF 1.2) or 2 (XLIFF 2.0); originalName goes into the file element.
String XliffText(const TCatalog& catalog, int version, const TWriteOptions& options,
                 const String& originalName);
// Either version, told by the root element.
TCatalog ReadXliffFile(const String& fileName);
TCatalog ReadXliffText(std::string_view text, const String& sourceName);

} // namespace xo::xolocal
