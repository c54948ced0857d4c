// Arbitrary bytes read as a PO file: either a clear error, or strings that, written as PO and read
// back, come back the same, and that a language file either holds line for line or refuses (no
// context can start a line or section of its own there).
#include "platform/IniFiles.h"
#include "tools/xolocal/Formats.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace xo;
using namespace xo::xolocal;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "PoReader_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCatalog read;
    try {
        read = ReadPoText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.po");
    } catch (const EToolError&) {
        return 0;
    }
    TCatalog back;
    try {
        back = ReadPoText(PoText(read, false, {}, "fuzz.po"), "written.po");
    } catch (const EToolError&) {
        // A text the PO writer refuses (not UTF-8, "::" in a section) was read: never from PO.
        Check(false, "a string read from PO cannot be written as PO");
    }
    Check(back.Count() == read.Count(), "a string was lost");
    for (const TEntry* e : read.Entries()) {
        const TEntry* b = back.Find(e->Section, e->Name);
        Check(b != nullptr, "a string's name changed");
        Check(b->Source == e->Source, "a source changed");
        Check(b->Translated == e->Translated, "a translation appeared or vanished");
        Check(b->Obsolete == e->Obsolete, "an obsolete mark changed");
        Check(!e->Translated || (b->Value == e->Value && b->Fuzzy == e->Fuzzy),
              "a translation changed");
    }
    TWriteOptions all;
    all.KeepFuzzy = true;
    String text;
    try {
        text = LanguageFileText(read, all);
    } catch (const EToolError&) {
        return 0;
    }
    TMemIniFile file("");
    file.SetText(text);
    for (const TEntry* e : read.Entries()) {
        if (WrittenAsTranslation(*e, all)) {
            Check(file.ValueExists(e->Section, e->Name), "a string of the language file is lost");
        }
    }
    TStringList sections;
    file.ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) {
        Check(!read.Sections().empty(), "a section appeared from nothing");
        bool known = false;
        for (const String& s : read.Sections()) {
            known = known || SameText(s, sections.Strings(i));
        }
        Check(known, "a section appeared that the PO file does not name");
    }
    return 0;
}
