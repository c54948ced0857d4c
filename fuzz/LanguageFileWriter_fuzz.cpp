// The language-file writer on a real file: the input is a program of saves, section clears and
// re-opens over a few section and entry names (some differing only in letter case, ASCII and
// not). After every step the file must answer as a plain model of sections and entries does, and
// after every write the file on disk must hold exactly the text the file has in memory.
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/SysUtils.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUtils.h"

namespace {

using namespace xo;

void Check(bool condition, const char* what) {
    fuzz::Check(condition, "LanguageFileWriter_fuzz", what);
}

const char* const kSections[] = {"Form1", "form1", "General Settings", "\xC3\x84rger",
                                 "\xC3\xA4rger", "Additional Strings"};
const char* const kNames[] = {"Caption", "CAPTION", "Button1.Hint", "\xC3\x96l.Text",
                              "\xC3\xB6l.text", "x", "StatusBar1.Panels[0].Text"};

struct TEntry {
    String Name;
    String Value;
};
struct TSection {
    String Name;
    std::vector<TEntry> Entries;
};

// Sections in file order, each first spelled as it was first written; names match ignoring case.
class TModel {
public:
    void Write(const String& section, const String& name, const String& value) {
        TSection* s = Find(section);
        if (s == nullptr) {
            FSections.push_back({section, {}});
            s = &FSections.back();
        }
        for (TEntry& e : s->Entries) {
            if (AnsiSameText(e.Name, name)) {
                e.Value = value;
                return;
            }
        }
        s->Entries.push_back({name, value});
    }
    void Erase(const String& section) {
        for (auto it = FSections.begin(); it != FSections.end(); ++it) {
            if (AnsiSameText(it->Name, section)) {
                FSections.erase(it);
                return;
            }
        }
    }
    const TSection* Find(const String& section) const {
        for (const TSection& s : FSections) {
            if (AnsiSameText(s.Name, section)) {
                return &s;
            }
        }
        return nullptr;
    }
    TSection* Find(const String& section) {
        return const_cast<TSection*>(static_cast<const TModel*>(this)->Find(section));
    }
    const std::vector<TSection>& Sections() const { return FSections; }

private:
    std::vector<TSection> FSections;
};

void CheckAgainst(const TModel& model, const TXoLanguageFile& file) {
    TStringList sections;
    file.ReadSections(&sections);
    Check(sections.Count() == static_cast<int>(model.Sections().size()),
          "the file has other sections than were written");
    for (int i = 0; i < sections.Count(); ++i) {
        Check(sections.Strings(i) == model.Sections()[static_cast<size_t>(i)].Name,
              "a section is not where, or as, it was first written");
    }
    for (const char* section : kSections) {
        const TSection* s = model.Find(section);
        Check(file.SectionExists(section) == (s != nullptr), "a section exists unlike the model");
        for (const char* name : kNames) {
            String expected = "\x01";
            if (s != nullptr) {
                for (const TEntry& e : s->Entries) {
                    if (AnsiSameText(e.Name, name)) {
                        expected = e.Value;
                    }
                }
            }
            Check(file.ReadString(section, name, "\x01") == expected,
                  "a value does not read back as it was written");
        }
        // Loading the section: one line per entry with a value, in the order written.
        TStringList loaded;
        file.ReadSectionValues(section, &loaded);
        int line = 0;
        for (const TEntry& e : s != nullptr ? s->Entries : std::vector<TEntry>()) {
            if (e.Value.empty()) {
                continue;
            }
            Check(line < loaded.Count() && AnsiSameText(loaded.Names(line), e.Name) &&
                      loaded.ValueFromIndex(line) == e.Value,
                  "a section loads unlike what was written");
            ++line;
        }
        Check(line == loaded.Count(), "a section loads more lines than were written");
    }
}

// Reads the program: each call takes what it needs from the front of the input; zeros after
// the end.
class TProgram {
public:
    TProgram(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    bool Done() const { return FAt >= FSize; }
    uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    String Bytes(size_t count) {
        count = std::min(count, FSize - std::min(FAt, FSize));
        String bytes(reinterpret_cast<const char*>(FData + FAt), count);
        FAt += count;
        return bytes;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzz::ScratchFolder() / "writer.lng";
    std::filesystem::remove(path);
    const String name = path.string();

    TModel model;
    auto file = std::make_unique<TXoLanguageFile>(name);
    TProgram program(data, size);
    for (int step = 0; step < 64 && !program.Done(); ++step) {
        const uint8_t op = program.Byte();
        const char* section = kSections[program.Byte() % std::size(kSections)];
        switch (op % 8) {
        case 6: // clear a section
            file->EraseSection(section);
            model.Erase(section);
            break;
        case 7: // re-open from disk
            file = std::make_unique<TXoLanguageFile>(name);
            break;
        default: { // save a value
            const char* entry = kNames[program.Byte() % std::size(kNames)];
            const String value = program.Bytes(program.Byte() % 24);
            file->WriteString(section, entry, value);
            model.Write(section, entry, value);
            break;
        }
        }
        if (op % 8 != 7) {
            Check(fuzz::ReadFile(path) == file->Text(), "the file on disk differs from memory");
        }
        CheckAgainst(model, *file);
    }
    // What the last write left on disk reads as the model.
    if (FileExists(name)) {
        CheckAgainst(model, TXoLanguageFile(name));
    }
    return 0;
}
