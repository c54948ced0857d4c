// Arbitrary bytes read as an INI file, written and read back must give the same sections and
// entries; look-ups through the indexes must agree with a plain scan of the lines.
#include "platform/IniFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "IniFile_fuzz: %s\n", what);
        std::abort();
    }
}

std::vector<xo::String> Lines(const xo::TStrings& strings) {
    std::vector<xo::String> lines;
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(strings.Strings(i));
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace xo;
    TMemIniFile first("");
    first.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    String written = first.Text();

    TMemIniFile second("");
    second.SetText(written);
    Check(second.Text() == written, "the written text does not read back to itself");

    TStringList sections;
    TStringList again;
    first.ReadSections(&sections);
    second.ReadSections(&again);
    Check(Lines(sections) == Lines(again), "the sections differ after writing");

    TStringList lines;
    TStringList names;
    for (int s = 0; s < sections.Count(); ++s) {
        String section = sections.Strings(s);
        Check(second.SectionExists(section), "a section is not found by its name");
        // Both files answer from the first section of this name: its lines, then its entries.
        first.ReadSectionValues(section, &lines);
        second.ReadSectionValues(section, &again);
        Check(Lines(lines) == Lines(again), "the lines of a section differ after writing");
        first.ReadSection(section, &names);
        Check(names.Count() == lines.Count(), "a section has more lines than names");
        for (int i = 0; i < lines.Count(); ++i) {
            String line = lines.Strings(i);
            size_t eq = line.find('=');
            Check(names.Strings(i) == (eq == String::npos ? String() : line.substr(0, eq)),
                  "the name of a line is not the text before its first '='");
            if (eq == String::npos) {
                continue;
            }
            // The first line with a name that matches ignoring case holds the value.
            String expected;
            for (int j = 0; j <= i; ++j) {
                if (lines.Strings(j).find('=') != String::npos &&
                    AnsiSameText(names.Strings(j), names.Strings(i))) {
                    expected = lines.Strings(j).substr(names.Strings(j).size() + 1);
                    break;
                }
            }
            Check(second.ReadString(section, names.Strings(i), "\x01") == expected,
                  "a look-up does not find the first matching line");
        }
    }
    return 0;
}
