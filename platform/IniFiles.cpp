#include "platform/IniFiles.h"

#include <filesystem>

namespace xo {

namespace {

// The name of a line: the text before its first "=". False for a line without "=".
bool LineName(std::string_view line, std::string_view& name) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return false;
    }
    name = line.substr(0, eq);
    return true;
}

// Closes an update bracket of a list also when filling it raises (a sorted list refusing
// duplicates).
class TUpdateScope {
public:
    explicit TUpdateScope(TStrings& strings)
        : FStrings(strings) {
        FStrings.BeginUpdate();
    }
    ~TUpdateScope() { FStrings.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TStrings& FStrings;
};

} // namespace

struct TMemIniFile::TSection {
    String Name;
    String Key; // Name case-folded
    std::vector<String> Lines;
    // The first line of each folded entry name, so that a look-up or a load of the whole section
    // never scans the lines.
    std::unordered_map<String, size_t> FirstLine;

    void AddLine(String line) {
        std::string_view name;
        if (LineName(line, name)) {
            FirstLine.try_emplace(AnsiFoldCase(name), Lines.size());
        }
        Lines.push_back(std::move(line));
    }

    const String* FindLine(std::string_view ident) const {
        auto it = FirstLine.find(AnsiFoldCase(ident));
        return it == FirstLine.end() ? nullptr : &Lines[it->second];
    }
};

XO_PUBLISH(TMemIniFile) {}

TMemIniFile::TMemIniFile(const String& fileName)
    : FFileName(fileName) {
    if (fileName.empty()) {
        return;
    }
    // Only a name under which nothing exists means an empty file; anything else that fails to
    // read is an error, so that a file is never silently taken for empty and overwritten later.
    std::error_code error;
    if (std::filesystem::status(NormalizePath(fileName), error).type() ==
        std::filesystem::file_type::not_found) {
        return;
    }
    SetText(ReadFileBytes(fileName));
}

TMemIniFile::~TMemIniFile() = default;

TMemIniFile::TSection* TMemIniFile::FindSection(std::string_view section) const {
    auto it = FSectionIndex.find(AnsiFoldCase(section));
    return it == FSectionIndex.end() ? nullptr : it->second;
}

TMemIniFile::TSection& TMemIniFile::AddSection(std::string_view name) {
    auto section = std::make_unique<TSection>();
    section->Name = String(name);
    section->Key = AnsiFoldCase(name);
    FSectionIndex.try_emplace(section->Key, section.get());
    FSections.push_back(std::move(section));
    return *FSections.back();
}

String TMemIniFile::ReadString(const String& section, const String& ident,
                               const String& defaultValue) const {
    const TSection* found = FindSection(section);
    const String* line = found != nullptr ? found->FindLine(ident) : nullptr;
    if (line == nullptr) {
        return defaultValue;
    }
    return line->substr(line->find('=') + 1);
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
    TSection* found = FindSection(section);
    if (found == nullptr) {
        found = &AddSection(section);
    }
    String line;
    line.reserve(ident.size() + 1 + value.size());
    line.append(ident).append(1, '=').append(value);
    auto it = found->FirstLine.find(AnsiFoldCase(ident));
    if (it != found->FirstLine.end()) {
        found->Lines[it->second] = std::move(line);
    } else {
        found->AddLine(std::move(line));
    }
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) const {
    if (strings == nullptr) {
        return;
    }
    TUpdateScope update(*strings);
    strings->Clear();
    if (const TSection* found = FindSection(section)) {
        for (const String& line : found->Lines) {
            std::string_view name;
            strings->Add(LineName(line, name) ? String(name) : String());
        }
    }
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) const {
    if (strings == nullptr) {
        return;
    }
    TUpdateScope update(*strings);
    strings->Clear();
    if (const TSection* found = FindSection(section)) {
        for (const String& line : found->Lines) {
            strings->Add(line);
        }
    }
}

void TMemIniFile::ReadSections(TStrings* strings) const {
    if (strings == nullptr) {
        return;
    }
    TUpdateScope update(*strings);
    strings->Clear();
    for (const auto& section : FSections) {
        strings->Add(section->Name);
    }
}

void TMemIniFile::EraseSection(const String& section) {
    TSection* found = FindSection(section);
    if (found == nullptr) {
        return;
    }
    String key = found->Key;
    FSectionIndex.erase(key);
    std::erase_if(FSections, [found](const auto& s) { return s.get() == found; });
    for (const auto& s : FSections) {
        if (s->Key == key) {
            FSectionIndex.emplace(key, s.get());
            break;
        }
    }
}

bool TMemIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    const TSection* found = FindSection(section);
    return found != nullptr && found->FindLine(ident) != nullptr;
}

void TMemIniFile::Clear() {
    FSectionIndex.clear();
    FSections.clear();
}

String TMemIniFile::Text() const {
    size_t size = 0;
    for (const auto& section : FSections) {
        size += section->Name.size() + 2 + 2 * sLineBreak.size();
        for (const String& line : section->Lines) {
            size += line.size() + sLineBreak.size();
        }
    }
    String text;
    text.reserve(size);
    for (const auto& section : FSections) {
        text.append(1, '[').append(section->Name).append(1, ']').append(sLineBreak);
        for (const String& line : section->Lines) {
            text.append(line).append(sLineBreak);
        }
        text.append(sLineBreak);
    }
    return text;
}

void TMemIniFile::SetText(std::string_view bytes) {
    Clear();
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    if (size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
    }
    TSection* current = nullptr;
    size_t pos = 0;
    const size_t size = bytes.size();
    while (pos < size) {
        size_t end = pos;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end;
        if (pos < size) {
            pos += (bytes[pos] == '\r' && pos + 1 < size && bytes[pos + 1] == '\n') ? 2 : 1;
        }
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = &AddSection(line.substr(1, line.size() - 2));
        } else if (current != nullptr) {
            current->AddLine(String(line));
        }
    }
}

void TMemIniFile::UpdateFile() {
    WriteFileAtomic(FFileName, Text());
}

} // namespace xo
