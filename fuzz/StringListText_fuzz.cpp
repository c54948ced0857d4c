// A string list read from text (SetText) and from a file (LoadFromFile) on arbitrary bytes: the
// lines must be those a plain split at CR, LF and CR LF gives (a file's UTF-8 byte order mark
// skipped), Text must read back as the same lines, and look-ups by name must find the first line
// of a name, ignoring case, as a scan of the lines does.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/Strings.h"
#include "platform/SysUtils.h"

namespace {

using xo::String;

void Check(bool condition, const char* what) {
    fuzz::Check(condition, "StringListText_fuzz", what);
}

// Every line ends at CR, LF or CR LF; what follows the last line end is a line when not empty.
std::vector<String> SplitLines(std::string_view text) {
    std::vector<String> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

void CheckNames(const xo::TStringList& list) {
    // The first lines are enough to reach every branch of the index; the scan is quadratic.
    const int count = std::min(list.Count(), 64);
    for (int i = 0; i < count; ++i) {
        const String line = list.Strings(i);
        const size_t equals = line.find('=');
        if (equals == String::npos) {
            continue;
        }
        const String name = line.substr(0, equals);
        int first = i;
        for (int j = 0; j < i; ++j) {
            const String other = list.Strings(j);
            const size_t e = other.find('=');
            if (e != String::npos && xo::AnsiSameText(other.substr(0, e), name)) {
                first = j;
                break;
            }
        }
        Check(list.IndexOfName(name) == first, "a look-up by name does not find its first line");
        Check(list.Values(name) == list.ValueFromIndex(first),
              "the value of a name is not that of its first line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<String> expected = SplitLines(input);

    xo::TStringList list;
    list.Add("left over"); // SetText replaces what was there
    list.SetText(input);
    Check(fuzz::Lines(list) == expected, "SetText does not split the text at its line ends");
    CheckNames(list);

    String text;
    for (const String& line : expected) {
        text += line + "\r\n";
    }
    Check(list.Text() == text, "Text is not every line followed by CR LF");
    xo::TStringList again;
    again.SetText(list.Text());
    Check(fuzz::Lines(again) == expected, "Text does not read back as the same lines");

    // From a file: the same split of the file's text (UTF-16 converted by the file routine), after
    // a byte order mark at the start. A file whose encoding cannot be read raises and leaves the
    // list as it was.
    const auto path = fuzz::ScratchFolder() / "lines.txt";
    fuzz::WriteFile(path, input);
    xo::TStringList loaded;
    loaded.Add("left over");
    String decoded;
    try {
        decoded = xo::ReadFileBytes(path.string());
    } catch (const xo::EFOpenError&) {
        bool raised = false;
        try {
            loaded.LoadFromFile(path.string());
        } catch (const xo::EFOpenError&) {
            raised = true;
        }
        Check(raised, "LoadFromFile reads a file whose text cannot be read");
        Check(loaded.Count() == 1 && loaded.Strings(0) == "left over",
              "a failed LoadFromFile changes the list");
        return 0;
    }
    loaded.LoadFromFile(path.string());
    const std::string_view read = decoded;
    const std::string_view body = read.starts_with(kBom) ? read.substr(kBom.size()) : read;
    Check(fuzz::Lines(loaded) == SplitLines(body), "LoadFromFile does not read the lines");

    // Saved and loaded again: the same lines, unless the saved text begins as something the file
    // routine takes for an encoding (a byte order mark, UTF-16 without one) and so reads otherwise.
    loaded.SaveToFile(path.string());
    const String saved = fuzz::ReadFile(path);
    Check(saved == loaded.Text(), "SaveToFile does not write the text");
    bool readAsWritten = false;
    try {
        readAsWritten = xo::ReadFileBytes(path.string()) == saved && !saved.starts_with(kBom);
    } catch (const xo::EFOpenError&) {
    }
    if (readAsWritten) {
        xo::TStringList reloaded;
        reloaded.LoadFromFile(path.string());
        Check(fuzz::Lines(reloaded) == fuzz::Lines(loaded), "a saved list loads differently");
    }
    return 0;
}
