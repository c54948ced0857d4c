// Arbitrary bytes read as a language file: loading a section must give what writing each of its
// names into the list would give (also into a sorted list, errors included), a reader of the
// section, where there is one, the loaded entries but the empty name's, and the loaded values,
// written into a new file and read back, must come back the same.
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace {

using namespace xo;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "LanguageFile_fuzz: %s\n", what);
        std::abort();
    }
}

std::vector<String> Lines(const TStrings& strings) {
    std::vector<String> lines;
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(strings.Strings(i));
    }
    return lines;
}

// Each name of the section, in order, written by name with the decoded value of its first entry;
// the message of the list error that stops it, if any.
String LoadByName(const TXoLanguageFile& file, const String& section, TStrings& strings) {
    TStringList names;
    file.ReadSection(section, &names);
    try {
        for (int i = 0; i < names.Count(); ++i) {
            strings.SetValues(names.Strings(i), file.ReadString(section, names.Strings(i), ""));
        }
    } catch (const EListError& e) {
        return e.Message();
    }
    return String();
}

String Load(const TXoLanguageFile& file, const String& section, TStrings& strings) {
    try {
        file.ReadSectionValues(section, &strings);
    } catch (const EListError& e) {
        return e.Message();
    }
    return String();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TXoLanguageFile file("");
    file.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    TStringList sections;
    file.ReadSections(&sections);

    // Written through the in-memory file only: a language file without a name cannot be saved.
    TXoLanguageFile copy("");
    std::unordered_set<String> seen;
    for (int s = 0; s < sections.Count(); ++s) {
        const String section = sections.Strings(s);
        if (!seen.insert(AnsiFoldCase(section)).second) {
            continue; // a later section of the same name is never read
        }
        for (bool sorted : {false, true}) {
            TStringList expected;
            TStringList actual;
            expected.SetSorted(sorted);
            actual.SetSorted(sorted);
            Check(Load(file, section, actual) == LoadByName(file, section, expected),
                  "loading a section fails differently from writing it by name");
            Check(Lines(actual) == Lines(expected),
                  "loading a section differs from writing it by name");
        }
        TStringList loaded;
        file.ReadSectionValues(section, &loaded);
        if (std::unique_ptr<TXoSectionReader> reader = file.OpenSectionReader(section)) {
            std::vector<String> named;
            for (const String& line : Lines(loaded)) {
                if (!line.starts_with("=")) {
                    named.push_back(line);
                }
            }
            std::vector<String> read;
            std::string_view name;
            std::string_view value;
            while (reader->Next(name, value)) {
                read.push_back(String(name) + "=" + String(value));
            }
            Check(read == named, "a reader of the section differs from loading it");
        }
        for (int i = 0; i < loaded.Count(); ++i) {
            Check(!loaded.ValueFromIndex(i).empty(), "an empty value was loaded");
            copy.TMemIniFile::WriteString(section, loaded.Names(i),
                                          GetEncodedString(loaded.ValueFromIndex(i), '"', '#'));
        }
    }

    TXoLanguageFile reread("");
    reread.SetText(copy.Text());
    seen.clear();
    for (int s = 0; s < sections.Count(); ++s) {
        const String section = sections.Strings(s);
        if (!seen.insert(AnsiFoldCase(section)).second) {
            continue;
        }
        TStringList loaded;
        TStringList again;
        file.ReadSectionValues(section, &loaded);
        reread.ReadSectionValues(section, &again);
        Check(Lines(loaded) == Lines(again), "the loaded values do not come back after writing");
    }
    return 0;
}
