#include "demos/common/ListFileStore.h"

#include "platform/SysUtils.h"
#include "suite/XoLocalUtils.h"

namespace xo {

namespace {

constexpr char kQuoteChar = '"';
constexpr char kEscapeChar = '#';

bool HasSection(const String& Section) {
    return !Trim(Section).empty();
}

} // namespace

XO_PUBLISH(TListFileStore) {}

TListFileStore::TListFileStore() {
    SetDuplicates(dupIgnore);
    SetSorted(true);
}

void TListFileStore::LoadFile(const String& fileName) {
    TStringList::Clear();
    if (FileExists(fileName)) {
        LoadFromFile(fileName);
    }
}

int TListFileStore::Seek(const String& key) const {
    int i = 0;
    while (i < Count() && CompareText(Strings(i), key) < 0) {
        ++i;
    }
    return i;
}

void TListFileStore::LoadString(const String& Section, const String& StringName,
                                String& Value) const {
    if (!HasSection(Section)) {
        return;
    }
    const String key = Section + "::" + StringName + "=";
    const int i = Seek(key);
    if (i < Count() && Strings(i).starts_with(key)) {
        Value = GetDecodedString(std::string_view(Strings(i)).substr(key.size()), kQuoteChar,
                                 kEscapeChar);
    }
}

void TListFileStore::LoadStrings(const String& Section, TStrings* Strings) const {
    if (!HasSection(Section) || Strings == nullptr) {
        return;
    }
    Strings->Clear();
    const String prefix = Section + "::";
    for (int i = Seek(prefix); i < Count() && this->Strings(i).starts_with(prefix); ++i) {
        const String& line = this->Strings(i);
        const size_t equals = line.find('=', prefix.size());
        if (equals == String::npos || equals == prefix.size()) {
            continue;
        }
        Strings->SetValues(line.substr(prefix.size(), equals - prefix.size()),
                           GetDecodedString(std::string_view(line).substr(equals + 1), kQuoteChar,
                                            kEscapeChar));
    }
}

void TListFileStore::Clear(const String& Section, const String& fileName) {
    if (!HasSection(Section)) {
        return;
    }
    if (Seek(Section) == Count()) {
        return;
    }
    const String prefix = Section + "::";
    for (int i = Seek(prefix); i < Count() && Strings(i).starts_with(prefix);) {
        Delete(i);
    }
    SaveToFile(fileName);
}

void TListFileStore::ClearAll(const String& fileName) {
    TStringList::Clear();
    SaveToFile(fileName);
}

} // namespace xo
