// The readers and writers behind ReadCatalog and WriteCatalog for the formats that come from
// libraries: PO through libgettextpo, XLIFF through pugixml, SQLite tables through the dataset
// language source.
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

// Version 1 (XLIFF 1.2) or 2 (XLIFF 2.0). The file element's `original` is the catalog's origin,
// else the name of the file written (fileName, which messages name). EToolError for a text that is
// not UTF-8 and for names an attribute cannot carry.
String XliffText(const TCatalog& catalog, int version, const TWriteOptions& options,
                 const String& fileName);
// Either version, told by the root element (also with a namespace prefix); lconvert's files, whose
// units keep a PO message's context in a context group, too. A 2.0 unit's segments and ignorable
// parts are joined in order. EToolError naming the file and line for what cannot be read without
// loss (see TXmlInput).
TCatalog ReadXliffFile(const String& fileName);
TCatalog ReadXliffText(std::string_view text, const String& sourceName);

// The language key of an SQLite table's rows: `language`, or when it is empty the file's base name
// ("german.db": "german").
String SqliteLanguageKey(const String& fileName, const String& language);
// The rows of one language in the order they were stored; a row with a NULL section or value reads
// as empty. EToolError when the file or the table's columns are missing, and when the language
// has no rows but the table holds others (naming them).
TCatalog ReadSqliteTable(const String& fileName, const String& language);
// Replaces the rows of one language, in one transaction; the other languages' rows stay. A new file
// gets the table (columns Section, Language, Name, Value). The key is options.LanguageKey.
void WriteSqliteTable(const TCatalog& catalog, const String& fileName,
                      const TWriteOptions& options);

} // namespace xo::xolocal
