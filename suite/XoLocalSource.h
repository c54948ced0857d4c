// The language source that keeps every language in a text file of its own.
//
// A language file is an INI file (the rules of TMemIniFile: sections by form section, one
// Name=Value line per string, CR LF line ends, 8-bit text byte for byte) whose values are in the
// encoded single-line form of GetEncodedString, with '"' as quote and '#' as escape character:
//
//     [fmMain]
//     tbuLanguage.Hint="Select language"
//     stSample.Caption="This is a sample text"#13#10"This is another sample text"
//
//     [General Settings]
//     FontCharSet="RUSSIAN_CHARSET"
//
// A translator may write a value without quotes (Caption=Hello); it is read as it stands and
// stored quoted at the next write of that name. Comments (";") and blank lines are dropped by the
// next write; lines without "=" are kept but never read as strings.
#pragma once

#include "platform/IniFiles.h"
#include "suite/XoLocal.h"

namespace xo {

// The in-memory copy of one language file. Values are decoded on the way out and encoded on the
// way in, so its callers see plain values. Every WriteString and EraseSection rewrites the whole
// file before it returns, through a temporary file in the same folder that then takes the file's
// place (keeping its permissions): a failed write raises EFCreateError "Cannot create file %s",
// leaves the file on disk exactly as it was and keeps the change in memory, where the next
// successful write stores it.
class TXoLanguageFile : public TMemIniFile {
    XO_CLASS(TXoLanguageFile, TMemIniFile)

    // Loads the file when it exists; an empty name or a missing file gives an empty copy.
    // Something that exists but cannot be read raises EFOpenError "Cannot open file %s".
    explicit TXoLanguageFile(const String& FileName)
        : TMemIniFile(FileName) {}

    // The decoded raw value of entry Ident of Section; when either is missing, Default, decoded
    // too (a text that does not begin with '"' decodes to itself).
    String ReadString(const String& Section, const String& Ident,
                      const String& Default) const override;
    // Stores Ident=<encoded Value> (in place when the section has that name, else appended; a
    // missing section is added at the end), then rewrites the file.
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    // Adds the decoded entries of Section to Strings as Name=Value lines, as if each name of the
    // section, in order, were written with Strings->SetValues(name, decoded value of its first
    // entry): an entry that decodes to empty text yields no line, a name repeated in the section
    // yields one line (at the place of its first occurrence, spelled as its last one), and lines
    // without "=" yield nothing. Strings is not cleared first; a null list is ignored.
    //
    // Cost: linear in the size of the section when Strings starts empty (how the source loads a
    // section). Into a list that already holds lines each name is written by name, at the cost of
    // that list's look-ups by name.
    void ReadSectionValues(const String& Section, TStrings* Strings) const override;
    // Removes the first section of that name (nothing when there is none), then rewrites the
    // file in every case: a file that did not exist is created.
    void EraseSection(const String& Section) override;
    // A reader of the entries ReadSectionValues would add to an empty list, in the same order,
    // lines of the empty name left out; it reads on from a copy should the file change or go
    // while it is open (see TIniSectionReader). Null when a line of the section has no name or
    // repeats an earlier name: only a list can merge those.
    std::unique_ptr<TXoSectionReader> OpenSectionReader(const String& Section) const;
};

// Keeps each language in the file its Languages line names ("English=Languages\english.lng").
// Opening a language loads its whole file into ActiveFile, read from disk at that moment; every
// read is answered from memory, and every change (each string written, each section erased)
// rewrites the file before the call returns. Closing writes nothing. The original language has no
// file.
//
// The copy of the language closed last stays in memory: when the same file is opened next, its
// bytes are still read from disk, and the copy serves again (with what its look-ups indexed) if
// they are the bytes it was read from and nothing changed it meanwhile (ClearAll, a write that
// failed). So switching back and forth between a language and the original one reads each
// language file once a switch but parses it only when it changed.
//
// The current form section (a fresh GetFormSection on every call) addresses the strings. The
// source is never read-only. Errors of the file pass through: EFOpenError "Cannot open file %s"
// from OpenLanguage (no file is then open), EFCreateError "Cannot create file %s" from the writing
// operations (the change stays in memory and is written with the next successful write). An empty
// file name opens as an empty language that cannot be written.
//
// A form localizer needs nothing assigned here: the overrides below answer what it relies on
// (LoadStrings to localize a form's section, SaveString to save it, Clear for ClearBeforeSave,
// LoadString and SaveString for the language's settings in "General Settings"). The storage events
// of the base are still raised first when assigned; what the file holds is the answer.
class TXoLanguageSource : public TXoFileLanguageSource {
    XO_CLASS(TXoLanguageSource, TXoFileLanguageSource)

    explicit TXoLanguageSource(TComponent* AOwner)
        : TXoFileLanguageSource(AOwner) {}

    // Base OpenLanguage (OnLanguageOpen), then CloseLanguage, then, for a language (index >= 0),
    // loads the file GetLanguageFile names.
    void OpenLanguage() override;
    // Base CloseLanguage (OnLanguageClose), then releases ActiveFile without writing (keeping its
    // copy for the next opening, see above).
    void CloseLanguage() override;
    bool GetReadOnly() override { return false; }
    // The base result (the default through OnLoadString), replaced, when a language is open and
    // StringName is not empty, by the file's decoded value or else the decoded default.
    String LoadString(const String& StringName, const String& Default) override;
    // Base SaveString (OnSaveString); then, with a language open and a name, writes the entry.
    void SaveString(const String& StringName, const String& Value) override;
    // Base LoadStrings; then, with a language open, replaces the list's lines with the section's
    // entries (ReadSectionValues), sorted when SortSections holds and the list is a TStringList.
    void LoadStrings(TStrings* Strings) override;
    // With a language open, the file's reader of the current section (see
    // TXoLanguageFile::OpenSectionReader) when LoadStrings would do nothing but read the file: no
    // OnLoadStrings handler, SortSections off, and the object a TXoLanguageSource itself (a
    // descendant may override LoadStrings, so it is asked through that). Otherwise null.
    std::unique_ptr<TXoSectionReader> OpenSectionReader() override;
    // Base SaveStrings; then, with a language open: when SortSections holds, sorts the caller's
    // list (a TStringList) first; then writes every line, in order, as its name and the value of
    // the first line of that name. The file is rewritten after each line, and a failing write
    // stops the loop. A line without "=" is written as the entry of the empty name.
    void SaveStrings(TStrings* Strings) override;
    // Base Clear; then, with a language open and a non-empty section, erases the section (the
    // file is rewritten, and created when missing).
    void Clear() override;
    // Base ClearAll; then empties the open language's copy in memory only. The file changes at the
    // next write through this copy, which then holds only what was written after ClearAll, and
    // stays as it was when the language is closed first.
    void ClearAll() override;

    // The file of the open language; null at the original language and when none could be
    // opened. Owned by the source.
    TXoLanguageFile* ActiveFile() const { return FActiveFile.get(); }

    // True when a language is open whose file was not there when it was opened and still is not:
    // a Languages line that names a missing or misspelled file ("Deutsch=Languages\germn.lng"),
    // or no file at all. Such a language opens empty and the program shows the designed texts;
    // this is how it learns why, at the time it learns of every switch:
    //
    //     Source->OnLanguageChanged = [&](TObject*) {
    //         if (Source->LanguageFileMissing()) {
    //             TellTheUser("No file for " + Source->GetLanguageName(Source->ActiveLanguage()));
    //         }
    //     };
    //
    // False at the original language, for a file that was there when the language was opened,
    // and once the first write through the source has made the file. Looks at the disk (one
    // status call).
    bool LanguageFileMissing() const;

    bool SortSections() const { return FSortSections; }
    void SetSortSections(bool Value) { FSortSections = Value; }

    // Assign of the file source, then, from another TXoLanguageSource, SortSections. No file is
    // opened or copied.
    void Assign(TPersistent* Source) override;

private:
    TOwned<TXoLanguageFile> FActiveFile;
    TOwned<TXoLanguageFile> FClosedFile; // the copy of the language closed last
    bool FSortSections = false;
    bool FOpenedMissing = false; // the open language's file was not there at the opening
};

// Registers this unit's component classes for form files. Idempotent.
void RegisterXoLocalSourceClasses();

} // namespace xo
