#include "suite/XoLocalSource.h"

#include "suite/XoLocalUtils.h"

#include <typeinfo>
#include <unordered_map>

namespace xo {

namespace {

constexpr char kQuoteChar = '"';
constexpr char kEscapeChar = '#';

// The entries of a section whose every line is an entry of its own, decoded one at a time.
class TLanguageFileReader : public TXoSectionReader {
public:
    TLanguageFileReader(const TMemIniFile& File, std::string_view Section)
        : FLines(File, Section) {}

    bool Distinct() const { return FLines.Distinct(); }
    size_t Remaining() const override { return FLines.Remaining(); }

    bool Next(std::string_view& Name, std::string_view& Value) override {
        std::string_view text;
        size_t nameLength = 0;
        while (FLines.Next(text, nameLength)) {
            if (nameLength == 0 || nameLength == std::string_view::npos) {
                continue;
            }
            FValue.clear();
            AppendDecodedString(FValue, text.substr(nameLength + 1), kQuoteChar, kEscapeChar);
            if (FValue.empty()) {
                continue; // no line in a list either
            }
            // Copied, as the value is: a handler may change the file before the caller is done.
            FName.assign(text.substr(0, nameLength));
            Name = FName;
            Value = FValue;
            return true;
        }
        return false;
    }

private:
    TIniSectionReader FLines;
    String FName;
    String FValue;
};

} // namespace

// --- TXoLanguageFile -----------------------------------------------------------------------------

XO_PUBLISH(TXoLanguageFile) {}

String TXoLanguageFile::ReadString(const String& Section, const String& Ident,
                                   const String& Default) const {
    // Decoded straight from where the file keeps it: the result is the only string made.
    std::string_view raw;
    return GetDecodedString(FindValue(Section, Ident, raw) ? raw : std::string_view(Default),
                            kQuoteChar, kEscapeChar);
}

void TXoLanguageFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    inherited::WriteString(Section, Ident, GetEncodedString(Value, kQuoteChar, kEscapeChar));
    UpdateFile();
}

void TXoLanguageFile::ReadSectionValues(const String& Section, TStrings* Strings) const {
    if (Strings == nullptr) {
        return;
    }
    if (Strings->Count() != 0) {
        // Lines already there may be rewritten or deleted by name; only the list knows where.
        TStringList names;
        ReadSection(Section, &names);
        for (int i = 0; i < names.Count(); ++i) {
            const String name = names.Strings(i);
            Strings->SetValues(name, ReadString(Section, name, String()));
        }
        return;
    }
    // Into an empty list, writing by name reduces to this: every name's value is that of its first
    // entry, so a name is either never given a line (empty value) or given one at its first
    // occurrence and respelled at each later one. One pass over the section's lines does it: the
    // file knows which line is the first of its name, and each value is decoded straight into its
    // line. Only a repeated name needs to know where its first went, so only then is that noted.
    //
    // A line without "=" counts as an occurrence of the empty name (its name in ReadSection),
    // whose value is that of the first entry named "", wherever that stands.
    TUpdateBracket<TStrings> update(*Strings);
    std::unordered_map<String, int> lineOf; // folded name -> line, once a name repeats
    bool repeats = false;
    bool emptyNameSeen = false;
    String emptyValue;
    String line;
    line.reserve(256); // one buffer for every line's text, copied into the list from there
    ForEachLine(Section, [&](std::string_view text, size_t nameLength, bool first) {
        std::string_view name;
        std::string_view value;
        if (nameLength == std::string_view::npos) {
            first = !emptyNameSeen;
            emptyNameSeen = true;
            if (first) {
                emptyValue = inherited::ReadString(Section, String(), String());
                value = emptyValue;
            }
        } else {
            name = text.substr(0, nameLength);
            value = text.substr(nameLength + 1);
            if (name.empty()) {
                first = !emptyNameSeen;
                emptyNameSeen = true;
            }
        }
        if (first) {
            line.clear();
            line.append(name).push_back('=');
            AppendDecodedString(line, value, kQuoteChar, kEscapeChar);
            if (line.size() > name.size() + 1) {
                const int added = Strings->Add(line);
                if (repeats) {
                    lineOf.emplace(AnsiFoldCase(name), added);
                }
            }
            return;
        }
        if (!repeats) {
            // The lines so far, each the first of its name: note where each went.
            repeats = true;
            for (int i = 0; i < Strings->Count(); ++i) {
                lineOf.emplace(AnsiFoldCase(Strings->Names(i)), i);
            }
        }
        auto it = lineOf.find(AnsiFoldCase(name));
        if (it == lineOf.end()) {
            return; // its first entry's value is empty: no line
        }
        const String old = Strings->Strings(it->second);
        // As a write by name would: a sorted list refuses the rewrite with its EListError.
        Strings->Put(it->second, String(name) + old.substr(old.find('=')));
    });
    update.Close();
}

std::unique_ptr<TXoSectionReader> TXoLanguageFile::OpenSectionReader(
    const String& Section) const {
    auto reader = std::make_unique<TLanguageFileReader>(*this, Section);
    if (!reader->Distinct()) {
        return nullptr;
    }
    return reader;
}

void TXoLanguageFile::EraseSection(const String& Section) {
    inherited::EraseSection(Section);
    UpdateFile();
}

// --- TXoLanguageSource ---------------------------------------------------------------------------

XO_PUBLISH(TXoLanguageSource) {
    using B = TXoCustomLanguageSource;
    TXoSourcePublisher<TXoLanguageSource> x(p);
    x.About().ActiveLanguage().ActiveSettings();
    p.Str("DefaultFileExt", &TXoLanguageSource::DefaultFileExt,
          &TXoLanguageSource::SetDefaultFileExt);
    x.Languages().OriginalName();
    p.Bool("SortSections", &TXoLanguageSource::SortSections, &TXoLanguageSource::SetSortSections,
           false);
    x.Event("OnLanguageChanging", &B::OnLanguageChanging)
        .Event("OnLanguageChanged", &B::OnLanguageChanged)
        .Version();
}

void TXoLanguageSource::OpenLanguage() {
    inherited::OpenLanguage();
    CloseLanguage();
    if (ActiveLanguage() < 0) {
        return;
    }
    const String fileName = GetLanguageFile(ActiveLanguage());
    FOpenedMissing = !FileExists(fileName);
    // Taken out first: a copy that cannot be read again is gone with the error.
    TOwned<TXoLanguageFile> closed = std::move(FClosedFile);
    if (closed != nullptr && closed->FileName() == fileName) {
        closed->Reload();
        FActiveFile = std::move(closed);
    } else {
        FActiveFile = MakeOwned<TXoLanguageFile>(fileName);
    }
}

void TXoLanguageSource::CloseLanguage() {
    inherited::CloseLanguage();
    if (FActiveFile != nullptr) {
        FClosedFile = std::move(FActiveFile);
    }
}

bool TXoLanguageSource::LanguageFileMissing() const {
    return FActiveFile != nullptr && FOpenedMissing && !FileExists(FActiveFile->FileName());
}

String TXoLanguageSource::LoadString(const String& StringName, const String& Default) {
    String result = inherited::LoadString(StringName, Default);
    if (FActiveFile && !StringName.empty()) {
        result = FActiveFile->ReadString(GetFormSection(), StringName, Default);
    }
    return result;
}

void TXoLanguageSource::SaveString(const String& StringName, const String& Value) {
    inherited::SaveString(StringName, Value);
    if (FActiveFile && !StringName.empty()) {
        FActiveFile->WriteString(GetFormSection(), StringName, Value);
    }
}

void TXoLanguageSource::LoadStrings(TStrings* Strings) {
    inherited::LoadStrings(Strings);
    if (Strings == nullptr || !FActiveFile) {
        return;
    }
    Strings->Clear();
    FActiveFile->ReadSectionValues(GetFormSection(), Strings);
    if (FSortSections) {
        if (auto* list = dynamic_cast<TStringList*>(Strings)) {
            list->Sort();
        }
    }
}

std::unique_ptr<TXoSectionReader> TXoLanguageSource::OpenSectionReader() {
    if (typeid(*this) != typeid(TXoLanguageSource) || OnLoadStrings || FSortSections ||
        !FActiveFile) {
        return inherited::OpenSectionReader();
    }
    return FActiveFile->OpenSectionReader(GetFormSection());
}

void TXoLanguageSource::SaveStrings(TStrings* Strings) {
    inherited::SaveStrings(Strings);
    if (Strings == nullptr || !FActiveFile) {
        return;
    }
    if (FSortSections) {
        if (auto* list = dynamic_cast<TStringList*>(Strings)) {
            list->Sort();
        }
    }
    // Each line is written with the value of the first line of its name (as Values answers);
    // finding those first lines once keeps the loop free of a scan per line.
    const int count = Strings->Count();
    std::vector<String> names(static_cast<size_t>(count));
    std::unordered_map<String, String> firstValue;
    for (int i = 0; i < count; ++i) {
        const String line = Strings->Strings(i);
        const size_t eq = line.find('=');
        if (eq == String::npos) {
            continue; // no name: Values finds no line for it
        }
        names[static_cast<size_t>(i)] = line.substr(0, eq);
        firstValue.try_emplace(AnsiFoldCase(names[static_cast<size_t>(i)]), line.substr(eq + 1));
    }
    for (int i = 0; i < count; ++i) {
        const String& name = names[static_cast<size_t>(i)];
        auto it = firstValue.find(AnsiFoldCase(name));
        FActiveFile->WriteString(GetFormSection(), name,
                                 it == firstValue.end() ? String() : it->second);
    }
}

void TXoLanguageSource::Clear() {
    inherited::Clear();
    if (!FActiveFile) {
        return;
    }
    const String section = GetFormSection();
    if (!section.empty()) {
        FActiveFile->EraseSection(section);
    }
}

void TXoLanguageSource::ClearAll() {
    inherited::ClearAll();
    if (FActiveFile) {
        FActiveFile->Clear();
    }
}

void TXoLanguageSource::Assign(TPersistent* Source) {
    inherited::Assign(Source);
    if (auto* other = dynamic_cast<TXoLanguageSource*>(Source)) {
        FSortSections = other->FSortSections;
    }
}

void RegisterXoLocalSourceClasses() {
    RegisterClass(TXoLanguageSource::StaticClass());
}

} // namespace xo
