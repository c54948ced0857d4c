// The readers and writers behind ReadCatalog and WriteCatalog for the formats that come from
// libraries: PO through libgettextpo, XLIFF through pugixml, SQLite tables through the dataset
// language source.
#pragma once

#include "tools/xolocal/Catalog.h"

namespace xo::xolocal {

// Every message of every domain except the header; obsolete ones too (marked), each with the line
// of its msgid. A message without a "Section::Name" context, one with plural forms and a context
// given twice raise EToolError naming it and its line. Only UTF-8 (or ASCII) files are read; a
// byte-order mark is skipped. An empty msgstr is an untranslated string, unless the translator
// comment "xolocal: translated as empty" marks it as empty on purpose; in a template
// (`isTemplate`) it gives the msgid as the value, so that a template serves as a base. Only a
// regular file is read.
TCatalog ReadPoFile(const String& fileName, bool isTemplate = false);
// The same for a PO text; `sourceName` names it in complaints.
TCatalog ReadPoText(std::string_view text, const String& sourceName, bool isTemplate = false);
// The text WritePoFile writes; `fileName` names the file in complaints.
String PoText(const TCatalog& catalog, bool templateOnly, const TWriteOptions& options,
              const String& fileName);
// msgctxt "Section::Name", msgid the base text (the entry's own value when it has none), msgstr
// the translation (empty for an untranslated entry and in a template), fuzzy and obsolete marks,
// the translator comment of an empty translation, a note for translators on list values. A
// template leaves obsolete strings out. Written as one step (see WriteOutputFile).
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
// as empty. EToolError when the file is missing or no regular file, when the table's columns are
// missing, and when the language has no rows but the table holds others (naming them).
TCatalog ReadSqliteTable(const String& fileName, const String& language);
// Replaces the rows of one language; the other languages' rows stay. A new file gets the table
// (columns Section, Language, Name, Value). The key is options.LanguageKey. The rows change in a
// copy of the file that then takes its place in one step (see WriteOutputFile): on failure the
// old file stays as it was, and a new file is not made. Two writers at the same time do not mix
// their files; the later one's file stands.
void WriteSqliteTable(const TCatalog& catalog, const String& fileName,
                      const TWriteOptions& options);

} // namespace xo::xolocal
