/*
 * Keeps one language's strings as a list of "Section::Name=Value" lines, held sorted by the base
 * list. Each look-up uses Seek to find where its key would sort, then walks the run of lines that
 * begin with the key ignoring case, taking only exact spellings. Values are decoded with quote '"'
 * and escape '#'. Clear and ClearAll change the lines and then rewrite the file.
 */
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

// Lines equal to a key but for letter case sort among the lines of the key: a run is scanned
// while its lines begin with the key ignoring case, and only those that begin with it as spelled
// count, so that a line of another letter case hides none of its neighbours.
bool BeginsIgnoringCase(std::string_view line, std::string_view key) {
    return line.size() >= key.size() && CompareText(line.substr(0, key.size()), key) == 0;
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
    // Seek scans line by line rather than bisecting. For lines "a::x=1", "b::y=2" and key "b::",
    // the first line compares less and the second does not, so it returns 1.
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
    // The trailing "=" keeps name "Cap" from matching a "Caption=" line.
    const String key = Section + "::" + StringName + "=";
    for (int i = Seek(key); i < Count() && BeginsIgnoringCase(Strings(i), key); ++i) {
        if (Strings(i).starts_with(key)) {
            Value = GetDecodedString(std::string_view(Strings(i)).substr(key.size()), kQuoteChar,
                                     kEscapeChar);
            return;
        }
    }
}

void TListFileStore::LoadStrings(const String& Section, TStrings* Strings) const {
    if (!HasSection(Section) || Strings == nullptr) {
        return;
    }
    // Strings is emptied even when the section has no lines.
    Strings->Clear();
    const String prefix = Section + "::";
    for (int i = Seek(prefix); i < Count() && BeginsIgnoringCase(this->Strings(i), prefix); ++i) {
        const String& line = this->Strings(i);
        if (!line.starts_with(prefix)) {
            continue;
        }
        const size_t equals = line.find('=', prefix.size());
        // A line whose "=" comes right after the prefix has an empty name and is skipped.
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
    // When every line sorts before the section, there is nothing to remove and the file is not
    // rewritten.
    if (Seek(Section) == Count()) {
        return;
    }
    const String prefix = Section + "::";
    // The index advances only past kept lines, because Delete shifts the next line into place i.
    for (int i = Seek(prefix); i < Count() && BeginsIgnoringCase(Strings(i), prefix);) {
        if (Strings(i).starts_with(prefix)) {
            Delete(i);
        } else {
            ++i;
        }
    }
    SaveToFile(fileName);
}

void TListFileStore::ClearAll(const String& fileName) {
    TStringList::Clear();
    SaveToFile(fileName);
}

} // namespace xo
