/*
 * Implements the line-list base TStrings (Name=Value look-ups, comma text, text split at line
 * breaks, file load and save, nested update brackets) in terms of Get, Put, InsertItem and Delete,
 * and TStringList, a list of text and object pairs in FItems. Each TStringList edit runs between
 * BeginChange and EndChange: outside an update bracket it raises OnChanging and then OnChange,
 * while inside one only the first edit raises OnChanging and a single OnChange follows when the
 * outermost EndUpdate reaches SetUpdateState(false). A name index maps names to their first line;
 * edits update it where that is cheap, otherwise invalidate it, and IndexOfName rebuilds it on
 * demand. Clear keeps short text buffers for InsertAt to reuse, up to FNameRoom of them.
 */
#include "platform/Strings.h"

#include <algorithm>
#include <utility>

namespace xo {

namespace {

// The UTF-8 byte order mark, which LoadFromFile drops from the start of a file.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The name part of a Name=Value line; false for a line without "=".
bool NameOf(std::string_view line, std::string_view& name) {
    // Only the first '=' splits, so "a=b=c" has the name "a", and ValueFromIndex gives "b=c".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return false;
    }
    name = line.substr(0, eq);
    return true;
}

bool IsCommaTextBlank(char c) {
    // Bytes 1 to 32 count as blanks (tab, line breaks, space); a NUL byte does not.
    auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

} // namespace

// --- TStrings ------------------------------------------------------------------------------------

XO_PUBLISH(TStrings) {}

int TStrings::Add(const String& text) {
    return AddObject(text, nullptr);
}

int TStrings::AddObject(const String& text, TObject* object) {
    // Appends through InsertItem; TStringList overrides AddObject so that a sorted list places the
    // line by order instead.
    int index = Count();
    InsertItem(index, text, object);
    return index;
}

void TStrings::AddStrings(const TStrings& other) {
    // One update bracket around the loop, so that a list which batches notifications reports the
    // whole addition once.
    InUpdate(*this, [&] {
        // Counted first, so that adding a list to itself doubles it instead of running forever.
        int count = other.Count();
        for (int i = 0; i < count; ++i) {
            AddObject(other.Get(i), other.GetObject(i));
        }
    });
}

void TStrings::Assign(TPersistent* source) {
    auto* strings = dynamic_cast<TStrings*>(source);
    if (strings == nullptr) {
        inherited::Assign(source);
        return;
    }
    // Assigning a list to itself would clear the source before copying it, so it is a no-op.
    if (strings == this) {
        return;
    }
    InUpdate(*this, [&] {
        Clear();
        AddStrings(*strings);
    });
}

bool TStrings::Equals(const TStrings& other) const {
    int count = Count();
    if (count != other.Count()) {
        return false;
    }
    // Only texts are compared, in order and with !=; the objects are ignored.
    for (int i = 0; i < count; ++i) {
        if (Get(i) != other.Get(i)) {
            return false;
        }
    }
    return true;
}

int TStrings::IndexOf(std::string_view text) const {
    int count = Count();
    for (int i = 0; i < count; ++i) {
        // Linear scan that ignores case and answers the first match.
        if (AnsiSameText(Get(i), text)) {
            return i;
        }
    }
    return -1;
}

int TStrings::IndexOfName(std::string_view name) const {
    int count = Count();
    for (int i = 0; i < count; ++i) {
        // Kept in a local because the name found is a view into it; lines without '=' never match.
        String line = Get(i);
        std::string_view lineName;
        if (NameOf(line, lineName) && AnsiSameText(lineName, name)) {
            return i;
        }
    }
    return -1;
}

String TStrings::Names(int index) const {
    String line = Get(index);
    std::string_view name;
    return NameOf(line, name) ? String(name) : String();
}

String TStrings::ValueFromIndex(int index) const {
    String line = Get(index);
    // Text after the first '='; "a=" and "a" both give an empty value.
    size_t eq = line.find('=');
    return eq == String::npos ? String() : line.substr(eq + 1);
}

String TStrings::Values(std::string_view name) const {
    int index = IndexOfName(name);
    return index >= 0 ? ValueFromIndex(index) : String();
}

void TStrings::SetValues(std::string_view name, const String& value) {
    int index = IndexOfName(name);
    // An empty value removes the first line of that name, or does nothing. Otherwise that line is
    // rewritten or "name=value" is appended, e.g. "k" and "2" turn ["k=1"] into ["k=2"].
    if (value.empty()) {
        if (index >= 0) {
            Delete(index);
        }
        return;
    }
    String line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append(1, '=').append(value);
    if (index >= 0) {
        Put(index, line);
    } else {
        Add(line);
    }
}

String TStrings::CommaText() const {
    int count = Count();
    // A lone empty line is written as a quoted empty string, so it stays distinct from the empty
    // list, which gives "".
    if (count == 1 && Get(0).empty()) {
        return "\"\"";
    }
    String result;
    for (int i = 0; i < count; ++i) {
        String line = Get(i);
        // Lines with blanks, commas or quotes are quoted, e.g. ["a b", "c"] gives "\"a b\",c".
        bool quote = std::any_of(line.begin(), line.end(),
                                 [](char c) { return IsCommaTextBlank(c) || c == ',' || c == '"'; });
        if (i > 0) {
            result += ',';
        }
        result += quote ? AnsiQuotedStr(line, '"') : line;
    }
    return result;
}

void TStrings::SetCommaText(std::string_view text) {
    // Blanks as well as commas end unquoted items, and an empty item comes only from consecutive
    // commas. For example, "a b,c" gives ["a", "b", "c"], "a,,b" gives ["a", "", "b"], and a
    // trailing comma adds nothing.
    InUpdate(*this, [&] {
        Clear();
        size_t pos = 0;
        size_t size = text.size();
        auto skipBlanks = [&] {
            while (pos < size && IsCommaTextBlank(text[pos])) {
                ++pos;
            }
        };
        skipBlanks();
        while (pos < size) {
            if (text[pos] == '"') {
                size_t length = 0;
                // AnsiExtractQuotedStr reports in length how many characters the quoted item used,
                // and parsing resumes after them.
                Add(AnsiExtractQuotedStr(text.substr(pos), '"', length));
                pos += length;
            } else {
                size_t start = pos;
                while (pos < size && !IsCommaTextBlank(text[pos]) && text[pos] != ',') {
                    ++pos;
                }
                Add(String(text.substr(start, pos - start)));
            }
            skipBlanks();
            // At most one comma is consumed between items; a second one starts an empty unquoted
            // item.
            if (pos < size && text[pos] == ',') {
                ++pos;
                skipBlanks();
            }
        }
    });
}

String TStrings::Text() const {
    int count = Count();
    String result;
    // Every line, the last one too, is followed by sLineBreak, so an empty list gives "" and
    // SetText reads the result back without an extra line.
    for (int i = 0; i < count; ++i) {
        result += Get(i);
        result += sLineBreak;
    }
    return result;
}

void TStrings::SetText(std::string_view text) {
    InUpdate(*this, [&] {
        Clear();
        size_t pos = 0;
        while (pos < text.size()) {
            // CR LF, a lone CR and a lone LF each end one line. "a\r\n\nb" gives ["a", "", "b"],
            // "\n\r" gives two empty lines, and a final break adds no empty line.
            size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            Add(String(text.substr(pos, end - pos)));
            pos = end;
            if (pos < text.size() && text[pos] == '\r') {
                ++pos;
            }
            if (pos < text.size() && text[pos] == '\n') {
                ++pos;
            }
        }
    });
}

void TStrings::BeginUpdate() {
    // Brackets nest: only the outermost BeginUpdate and EndUpdate reach SetUpdateState.
    if (FUpdateCount == 0) {
        SetUpdateState(true);
    }
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
    if (FUpdateCount == 0) {
        return;
    }
    --FUpdateCount;
    if (FUpdateCount == 0) {
        SetUpdateState(false);
    }
}

void TStrings::LoadFromFile(std::string_view fileName) {
    String bytes = ReadFileBytes(fileName);
    std::string_view text = bytes;
    // Apart from a leading byte order mark, the file bytes go to SetText unchanged.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.remove_prefix(kUtf8Bom.size());
    }
    SetText(text);
}

void TStrings::SaveToFile(std::string_view fileName) const {
    // Writes Text(), so a file saved from a non-empty list ends with a line break.
    WriteFileAtomic(fileName, Text());
}

// --- TStringList ---------------------------------------------------------------------------------

XO_PUBLISH(TStringList) {}

TStringList::~TStringList() {
    // No notifications from a list that is going away.
    OnChanging = nullptr;
    OnChange = nullptr;
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
}

void TStringList::CheckNotSorted() const {
    if (FSorted) {
        throw EListError("Operation not allowed on sorted list");
    }
}

void TStringList::BeginChange() {
    // Inside a bracket, FChangingSent records that OnChanging went out and that an OnChange is
    // owed when the bracket closes.
    if (UpdateCount() == 0) {
        Changing();
    } else if (!FChangingSent) {
        Changing();
        FChangingSent = true;
    }
}

void TStringList::EndChange() {
    if (UpdateCount() == 0) {
        Changed();
    }
}

void TStringList::SetUpdateState(bool updating) {
    // A bracket that made no edit closes silently; one that made edits raises a single OnChange.
    if (updating) {
        FChangingSent = false;
    } else if (FChangingSent) {
        FChangingSent = false;
        Changed();
    }
}

void TStringList::Changing() {
    if (OnChanging) {
        OnChanging(this);
    }
}

void TStringList::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

String TStringList::Get(int index) const {
    // Returns a copy; LineRef checks the index and returns the stored text itself.
    return LineRef(index);
}

const String& TStringList::LineRef(int index) const {
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)].Text;
}

void TStringList::SetCapacity(int capacity) {
    // Zero or negative capacities are ignored. FNameRoom also bounds the spare texts that Clear
    // keeps and sizes a rebuilt name index.
    if (capacity > 0) {
        FItems.reserve(static_cast<size_t>(capacity));
        FNameRoom = std::max(FNameRoom, static_cast<size_t>(capacity));
    }
}

void TStringList::MoveLinesTo(TStringList& target) {
    // The target must be unsorted, another list and empty, or EListError is raised.
    target.CheckNotSorted();
    if (&target == this || target.Count() != 0) {
        throw EListError("List is not empty");
    }
    const auto tradeRooms = [&] {
        FItems.swap(target.FItems);
        std::swap(FNameRoom, target.FNameRoom);
        FSpareTexts.swap(target.FSpareTexts);
    };
    // With no lines to move only the storage is traded, and neither list notifies.
    if (FItems.empty()) {
        tradeRooms(); // neither list changes
        return;
    }
    // Both lists notify around the swap: the target's OnChanging comes first, and the OnChange
    // calls come in reverse order. Both name indexes are stale after the swap.
    target.BeginChange();
    BeginChange();
    tradeRooms();
    InvalidateNameIndex();
    target.InvalidateNameIndex();
    EndChange();
    target.EndChange();
}

void TStringList::Put(int index, const String& text) {
    CheckNotSorted();
    CheckIndex(index);
    BeginChange();
    TItem& item = FItems[static_cast<size_t>(index)];
    // "k=1" to "K=2" keeps the index; "k=1" to "j=1", or dropping the '=', invalidates it.
    if (FNameIndexValid) {
        // Rewriting a value under the same name (ignoring case) leaves the index as it is.
        std::string_view oldName;
        std::string_view newName;
        bool oldHas = NameOf(item.Text, oldName);
        bool newHas = NameOf(text, newName);
        if (oldHas != newHas || (oldHas && AnsiFoldCase(oldName) != AnsiFoldCase(newName))) {
            InvalidateNameIndex();
        }
    }
    item.Text = text;
    EndChange();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)].Object;
}

// Allowed on sorted lists, since objects do not take part in the order.
void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    BeginChange();
    FItems[static_cast<size_t>(index)].Object = object;
    EndChange();
}

void TStringList::InsertItem(int index, const String& text, TObject* object) {
    CheckNotSorted();
    // Count itself is accepted, which appends.
    if (index < 0 || index > Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    InsertAt(index, text, object);
}

void TStringList::InsertAt(int index, const String& text, TObject* object) {
    BeginChange();
    bool append = index == Count();
    // Reuses a text buffer kept by Clear when one is available, instead of allocating a new one.
    if (FSpareTexts.empty()) {
        FItems.insert(FItems.begin() + index, TItem{text, object});
    } else {
        String spare = std::move(FSpareTexts.back());
        FSpareTexts.pop_back();
        spare.assign(text);
        FItems.insert(FItems.begin() + index, TItem{std::move(spare), object});
    }
    if (FNameIndexValid) {
        // The names are read after the insertion, so entries already refer to shifted positions.
        const auto nameAt = LineNames();
        if (!append) {
            // The lines from here on moved down one.
            FNameIndex.ForEachValue([index](int& line) { line += line >= index ? 1 : 0; });
        }
        std::string_view name;
        if (NameOf(text, name)) {
            // The new line is the first of its name unless a line above it has the name.
            const int* first = append ? nullptr : FNameIndex.Find(name, nameAt);
            if (first != nullptr && *first > index) {
                FNameIndex.Remove(name, int(*first), nameAt);
            }
            FNameIndex.Add(name, index, nameAt);
        }
    }
    EndChange();
}

// Allowed on sorted lists; removing a line keeps the order.
void TStringList::Delete(int index) {
    CheckIndex(index);
    BeginChange();
    if (FNameIndexValid) {
        std::string_view name;
        // Deleting any line but the last would shift the positions behind it, so the index is
        // rebuilt later instead.
        if (index != Count() - 1) {
            InvalidateNameIndex();
        } else if (NameOf(FItems[static_cast<size_t>(index)].Text, name)) {
            // The last line can only be the first of its name when no other line has it.
            FNameIndex.Remove(name, index, LineNames());
        }
    }
    FItems.erase(FItems.begin() + index);
    EndChange();
}

void TStringList::Clear() {
    // An empty list sends no notification.
    if (FItems.empty()) {
        return;
    }
    // The texts' memory stays for the lines that fill the list again, as the room does; a long
    // text is let go rather than kept for lines that are mostly short. The room for the kept
    // texts is made before anything moves, so a list that cannot make it is left as it was.
    constexpr size_t kLongestSpare = 256;
    if (FNameRoom > FSpareTexts.size()) {
        FSpareTexts.reserve(FSpareTexts.size() +
                            std::min(FItems.size(), FNameRoom - FSpareTexts.size()));
    }
    BeginChange();
    for (TItem& item : FItems) {
        // At most FNameRoom texts are kept, counting those already spare; with FNameRoom at 0 none
        // are kept.
        if (FSpareTexts.size() >= FNameRoom) {
            break;
        }
        if (item.Text.capacity() <= kLongestSpare) {
            FSpareTexts.push_back(std::move(item.Text));
        }
    }
    FItems.clear();
    // Left unbuilt: a list refilled line by line pays for the index only once it is looked up
    // by name (the first look-up builds it in one pass).
    InvalidateNameIndex();
    EndChange();
}

int TStringList::AddObject(const String& text, TObject* object) {
    // An unsorted list appends. In a sorted one, Find gives the insertion point for a new text.
    if (!FSorted) {
        int index = Count();
        InsertAt(index, text, object);
        return index;
    }
    int index = 0;
    if (Find(text, index)) {
        switch (FDuplicates) {
        case dupIgnore:
            return index;
        case dupError:
            throw EListError("String list does not allow duplicates");
        case dupAccept:
            // Equal lines (ignoring case) keep their insertion order: adding "b" to ["a", "B",
            // "b"] inserts at 3.
            while (index < Count() &&
                   AnsiCompareText(FItems[static_cast<size_t>(index)].Text, text) == 0) {
                ++index;
            }
            break;
        }
    }
    InsertAt(index, text, object);
    return index;
}

bool TStringList::Find(std::string_view text, int& index) const {
    // Binary search that ignores case and is only meaningful on a sorted list. index receives the
    // insertion point even on a miss: "b" in ["a", "c"] gives 1 and false.
    auto it = std::lower_bound(FItems.begin(), FItems.end(), text,
                               [](const TItem& item, std::string_view t) {
                                   return AnsiCompareText(item.Text, t) < 0;
                               });
    index = static_cast<int>(it - FItems.begin());
    return it != FItems.end() && AnsiCompareText(it->Text, text) == 0;
}

int TStringList::IndexOf(std::string_view text) const {
    if (!FSorted) {
        return TStrings::IndexOf(text);
    }
    int index = 0;
    // Because the search is a lower bound, it finds the first of several equal lines.
    return Find(text, index) ? index : -1;
}

int TStringList::IndexOfName(std::string_view name) const {
    // Built lazily on the first look-up by name, from a const method, and used whether or not the
    // list is sorted.
    if (!FNameIndexValid) {
        BuildNameIndex();
    }
    const int* found = FNameIndex.Find(name, LineNames());
    return found != nullptr ? *found : -1;
}

void TStringList::BuildNameIndex() const {
    // Sized for whichever is larger, the current lines or the reserved room, and filled from the
    // top line down.
    FNameIndex.Clear(std::max(FItems.size(), FNameRoom));
    for (size_t i = 0; i < FItems.size(); ++i) {
        std::string_view name;
        if (NameOf(FItems[i].Text, name)) {
            FNameIndex.Add(name, static_cast<int>(i), LineNames());
        }
    }
    FNameIndexValid = true;
}

std::string_view TStringList::NameAt(int index) const {
    std::string_view name;
    // An empty view for a line without '='; otherwise a view into the stored text.
    NameOf(FItems[static_cast<size_t>(index)].Text, name);
    return name;
}

void TStringList::InvalidateNameIndex() {
    FNameIndexValid = false;
    FNameIndex.Clear();
}

void TStringList::Sort() {
    // A sorted list is already in order, so this does nothing.
    if (!FSorted) {
        SortItems();
    }
}

void TStringList::SortItems() {
    if (FItems.size() < 2) {
        return;
    }
    BeginChange();
    // Stable sort: lines equal apart from case keep their relative order, and lists of fewer than
    // two lines send no notification.
    std::stable_sort(FItems.begin(), FItems.end(), [](const TItem& a, const TItem& b) {
        return AnsiCompareText(a.Text, b.Text) < 0;
    });
    InvalidateNameIndex();
    EndChange();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == FSorted) {
        return;
    }
    // Turning sorting on sorts the lines first; turning it off leaves them in their current order.
    if (sorted) {
        SortItems();
    }
    FSorted = sorted;
}

} // namespace xo

namespace xo {

void TStrings::SetListValue(std::string_view Value) {
    TStringList items;
    items.SetCommaText(Value);
    TUpdateBracket bracket(*this);
    // Deleting from the end leaves the same lines as deleting at position items.Count() over and
    // over, without moving the lines behind it each time.
    while (Count() > items.Count()) {
        Delete(Count() - 1);
    }
    const int kept = Count();
    for (int i = 0; i < items.Count(); ++i) {
        if (i < kept) {
            Put(i, items.Get(i));
        } else {
            Add(items.Get(i));
        }
    }
    bracket.Close();
}

} // namespace xo
