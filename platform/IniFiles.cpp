#include "platform/IniFiles.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xo {

namespace {

// Offsets and lengths are 31 bits wide, and so are line numbers (a slot may hold one).
constexpr size_t kMaxBytes = 0x7FFFFFF0u;
constexpr size_t kMaxLines = 0x7FFFFFF0u;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of each byte of w equal to c; bits above the first such byte may be wrong, the
// lowest one set is right.
std::uint64_t BytesEqual(std::uint64_t w, char c) {
    const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x & kHighBits;
}

// The first CR or LF at or after p, else end. With FindEquals, eq receives the first "=" before
// it, or null. Sixteen bytes at a time with SSE2, else eight where the byte order allows.
template <bool FindEquals>
const char* ScanLine(const char* p, const char* const end, const char*& eq) {
    eq = nullptr;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i equal = _mm_set1_epi8('=');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto breaks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if constexpr (FindEquals) {
            if (eq == nullptr) {
                // The bits below the first line break, or all sixteen.
                const unsigned before = breaks == 0 ? 0xFFFFu : (breaks & (0u - breaks)) - 1;
                const auto equals =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, equal))) & before;
                if (equals != 0) {
                    eq = p + std::countr_zero(equals);
                }
            }
        }
        if (breaks != 0) {
            return p + std::countr_zero(breaks);
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            const std::uint64_t breaks = BytesEqual(w, '\n') | BytesEqual(w, '\r');
            if constexpr (FindEquals) {
                if (eq == nullptr) {
                    const std::uint64_t equals = BytesEqual(w, '=');
                    if (equals != 0 && (breaks == 0 || std::countr_zero(equals) <
                                                           std::countr_zero(breaks))) {
                        eq = p + std::countr_zero(equals) / 8;
                    }
                }
            }
            if (breaks != 0) {
                return p + std::countr_zero(breaks) / 8;
            }
        }
    }
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r') {
            return p;
        }
        if (FindEquals && *p == '=' && eq == nullptr) {
            eq = p;
        }
    }
    return end;
}


std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

std::uint32_t HomeOf(std::uint64_t hash, std::uint32_t capacity) {
    return static_cast<std::uint32_t>(((hash & 0xFFFFFFFFull) * capacity) >> 32);
}

std::uint32_t CapacityFor(size_t count) {
    return static_cast<std::uint32_t>(count + count / 3 + 8); // at most three quarters full
}

// A section whose stretch of the table takes at most this many slots has it fetched whole while
// a look-up hashes the name it looks for.
constexpr std::uint32_t kFetchedWhole = 128;

// Reads the file `fileName` names into bytes; false when the name is empty or nothing exists
// under it. Only that means an empty file: anything else that fails to read is an error, so that
// a file is never silently taken for empty and overwritten later.
bool ReadIfExists(const String& fileName, String& bytes) {
    if (fileName.empty()) {
        return false;
    }
    std::error_code error;
    if (std::filesystem::status(NormalizePath(fileName), error).type() ==
        std::filesystem::file_type::not_found) {
        return false;
    }
    // Refused from its size before it is read: a file too large for the text is never loaded.
    bytes = ReadFileBytes(fileName, kMaxBytes);
    return true;
}

// How many of the bytes are text: a NUL byte ends it.
size_t TextLength(std::string_view bytes) {
    return std::min(bytes.find('\0'), bytes.size());
}

[[noreturn]] void TooLarge() {
    throw EListError("Text too large for an INI file (over %d bytes)", static_cast<int>(kMaxBytes));
}

} // namespace

XO_PUBLISH(TMemIniFile) {}

TMemIniFile::TMemIniFile(const String& fileName)
    : FFileName(fileName) {
    String bytes;
    if (ReadIfExists(fileName, bytes)) {
        Load(std::move(bytes));
    }
}

TMemIniFile::~TMemIniFile() {
    // The file goes whatever happens: a reader whose lines cannot be copied is let go without them.
    while (!FReaders.empty()) {
        TIniSectionReader* reader = FReaders.back();
        try {
            reader->Detach();
        } catch (...) {
            reader->Abandon();
        }
    }
}

void TMemIniFile::BeforeChange() {
    FChangedSinceRead = true;
    // A reader unregisters itself as it detaches.
    while (!FReaders.empty()) {
        FReaders.back()->Detach();
    }
}

TMemIniFile::TSpan TMemIniFile::Store(std::string_view a, std::string_view b, std::string_view c) {
    const size_t length = a.size() + b.size() + c.size();
    if (FEdits.size() + length > kMaxBytes) {
        TooLarge();
    }
    TSpan span{static_cast<std::uint32_t>(FEdits.size()) | kInEdits,
               static_cast<std::uint32_t>(length)};
    FEdits.append(a).append(b).append(c);
    return span;
}

std::string_view TMemIniFile::NameOf(const TLine& line) const {
    return TextOf(line.Text).substr(0, line.NameLength & ~kRepeat);
}

std::uint32_t TMemIniFile::AddSection(TSpan name) {
    const auto index = static_cast<std::uint32_t>(FSections.size());
    FSections.push_back(TSection{name, static_cast<std::uint32_t>(FLines.size()), 0, kNone, kNone,
                                 false, 0, 0});
    IndexSection(index);
    return index;
}

void TMemIniFile::IndexSection(std::uint32_t s) {
    TSection& section = FSections[s];
    const std::string_view name = TextOf(section.Name);
    if (FSectionNames.size() + name.size() > kMaxBytes) {
        TooLarge();
    }
    section.Key = static_cast<std::uint32_t>(FSectionNames.size());
    section.Hash = FoldedHash(name);
    FSectionNames.append(name);
    FSectionIndex.Add(name, section.Hash, s, SectionNames());
}

std::uint32_t TMemIniFile::FindSection(std::string_view section) const {
    const std::uint32_t* found = FSectionIndex.Find(section, SectionNames());
    return found != nullptr ? *found : kNone;
}

std::uint32_t TMemIniFile::FindIndexedSection(std::string_view section) const {
    const std::uint32_t s = FindSection(section);
    if (s != kNone) {
        EnsureIndexed(s);
    }
    return s;
}

std::uint32_t TMemIniFile::FindEntry(std::string_view section, std::string_view ident) const {
    // The name's bytes are fetched while the section is found: a caller's name is often cold.
    __builtin_prefetch(ident.data());
    const std::uint32_t* found = FSectionIndex.Find(section, SectionNames());
    if (found == nullptr) {
        return kNone;
    }
    EnsureIndexed(*found);
    const TSection& s = FSections[*found];
    if (s.Capacity <= kFetchedWhole) {
        const auto first = reinterpret_cast<std::uintptr_t>(FEntries.data() + s.Base);
        const auto end = reinterpret_cast<std::uintptr_t>(FEntries.data() + s.Base + s.Capacity);
        for (std::uintptr_t line = first & ~std::uintptr_t{63}; line < end; line += 64) {
            __builtin_prefetch(reinterpret_cast<const void*>(line));
        }
    }
    return FindEntry(*found, ident, FoldedHash(ident));
}

std::uint32_t TMemIniFile::FindEntry(std::uint32_t section, std::string_view ident,
                                     std::uint64_t hash) const {
    const TSection& s = FSections[section];
    const TSlot* const stretch = FEntries.data() + s.Base;
    for (std::uint32_t i = HomeOf(hash, s.Capacity);; i = i + 1 == s.Capacity ? 0 : i + 1) {
        const TSlot& slot = stretch[i];
        if (slot.Ref == kNone) {
            return kNone;
        }
        if (slot.Tag == TagOf(hash) && IsNamed(slot.Ref, ident)) {
            return s.Base + i;
        }
    }
}

std::uint32_t TMemIniFile::RefOf(std::uint32_t line) const {
    const std::uint32_t offset = FLines[line].Text.Offset;
    return (offset & kInEdits) == 0 ? offset : (kInEdits | line);
}

std::uint32_t TMemIniFile::LineOf(std::uint32_t section, std::uint32_t ref) const {
    if ((ref & kInEdits) != 0) {
        return ref & ~kInEdits;
    }
    // A line whose text is still in the buffer is one of the section's lines as read, which are
    // in the order of where they began there.
    const TSection& s = FSections[section];
    const auto first = FLines.begin() + s.First;
    const auto it =
        std::lower_bound(first, first + s.Count, ref,
                         [](const TLine& line, std::uint32_t r) { return line.Next < r; });
    return static_cast<std::uint32_t>(it - FLines.begin());
}

std::string_view TMemIniFile::NameAt(std::uint32_t ref) const {
    if ((ref & kInEdits) != 0) {
        return NameOf(FLines[ref & ~kInEdits]);
    }
    // An indexed line has a name: an "=" ends it within the line.
    const char* name = FBuffer.data() + ref;
    const auto* eq = static_cast<const char*>(std::memchr(name, '=', FBuffer.size() - ref));
    return std::string_view(name, static_cast<size_t>(eq - name));
}

std::string_view TMemIniFile::ValueAt(std::uint32_t ref) const {
    if ((ref & kInEdits) != 0) {
        const TLine& line = FLines[ref & ~kInEdits];
        return TextOf(line.Text).substr((line.NameLength & ~kRepeat) + 1);
    }
    const char* const end = FBuffer.data() + FBuffer.size();
    const std::string_view name = NameAt(ref);
    const char* value = name.data() + name.size() + 1;
    const char* unused = nullptr;
    return std::string_view(value,
                            static_cast<size_t>(ScanLine<false>(value, end, unused) - value));
}

bool TMemIniFile::IsNamed(std::uint32_t ref, std::string_view ident) const {
    if ((ref & kInEdits) == 0) {
        // Most often the bytes are the name's: then ident, followed by the "=" that ends the name,
        // begins the line (an ident holding "=" could match bytes beyond the name, and never names
        // a line).
        const size_t room = FBuffer.size() - ref;
        const char* line = FBuffer.data() + ref;
        if (ident.size() < room && line[ident.size()] == '=' &&
            SameAsciiFolded(std::string_view(line, ident.size()), ident) &&
            std::memchr(ident.data(), '=', ident.size()) == nullptr) {
            return true;
        }
    }
    return SameFolded(NameAt(ref), ident);
}

bool TMemIniFile::IndexEntry(std::uint32_t s, std::uint32_t line, std::uint64_t hash) const {
    TSection& section = FSections[s];
    TSlot* const stretch = FEntries.data() + section.Base;
    const std::uint32_t tag = TagOf(hash);
    for (std::uint32_t i = HomeOf(hash, section.Capacity);;
         i = i + 1 == section.Capacity ? 0 : i + 1) {
        TSlot& slot = stretch[i];
        if (slot.Ref == kNone) {
            slot = TSlot{tag, RefOf(line)};
            ++section.Used;
            return true;
        }
        if (slot.Tag == tag && IsNamed(slot.Ref, NameOf(FLines[line]))) {
            return false;
        }
    }
}

void TMemIniFile::PlaceSection(std::uint32_t s, size_t count) const {
    TSection& section = FSections[s];
    FAbandoned += section.Capacity;
    section.Capacity = 0; // not indexed until placed below, so a rebuild leaves it out
    if (FAbandoned > 4096 && FAbandoned * 2 > FEntries.size()) {
        RebuildEntries();
    }
    if (FEntries.capacity() == 0) {
        // Room for a stretch for every section as read: reading them all moves nothing.
        FEntries.reserve(CapacityFor(FLines.size()) + 8 * FSections.size());
    }
    const std::uint32_t capacity = CapacityFor(count);
    if (FEntries.size() + capacity > 0xFFFFFFFFull - 1) {
        TooLarge();
    }
    section.Base = static_cast<std::uint32_t>(FEntries.size());
    section.Capacity = capacity;
    section.Used = 0;
    FEntries.resize(FEntries.size() + capacity, TSlot{0, kNone});
    ForEachLineOf(section, [&](std::uint32_t i) {
        TLine& line = FLines[i];
        if (line.NameLength == kNoName) {
            return;
        }
        line.NameLength &= ~kRepeat;
        if (!IndexEntry(s, i, FoldedHash(NameOf(line)))) {
            line.NameLength |= kRepeat;
        }
    });
}

void TMemIniFile::RebuildEntries() const {
    FEntries.clear();
    FAbandoned = 0;
    for (std::uint32_t s = 0; s < FSections.size(); ++s) {
        TSection& section = FSections[s];
        if (section.Capacity != 0 && !section.Erased) {
            section.Capacity = 0;
            PlaceSection(s, section.Used);
        }
    }
}

// Copies what is still referred to into one new buffer and indexes it again: erased sections and
// replaced texts are gone afterwards.
void TMemIniFile::Compact() {
    size_t size = 0;
    size_t lineCount = 0;
    for (const TSection& section : FSections) {
        if (section.Erased) {
            continue;
        }
        size += section.Name.Length;
        ForEachLineOf(section, [&](std::uint32_t i) {
            size += FLines[i].Text.Length;
            ++lineCount;
        });
    }
    // Each text is followed by a line break, as in a file read: the bytes of a line end where a
    // look-up finds its end. A text holding a line break itself (written so) goes beside the
    // buffer, which keeps a line break in its place so that the lines' positions keep rising.
    size += lineCount + FSections.size();
    if (size > kMaxBytes) {
        TooLarge();
    }
    String buffer;
    buffer.reserve(size);
    String edits;
    std::vector<TLine> lines;
    lines.reserve(lineCount);
    std::vector<TSection> sections;
    auto copy = [&](TSpan span) {
        const std::string_view text = TextOf(span);
        TSpan copied{static_cast<std::uint32_t>(buffer.size()), span.Length};
        if (text.find_first_of("\r\n") != std::string_view::npos) {
            copied.Offset = static_cast<std::uint32_t>(edits.size()) | kInEdits;
            edits.append(text);
        } else {
            buffer.append(text);
        }
        buffer.push_back('\n');
        return copied;
    };
    for (const TSection& section : FSections) {
        if (section.Erased) {
            continue;
        }
        TSection kept{copy(section.Name), static_cast<std::uint32_t>(lines.size()), 0, kNone,
                      kNone, false, 0, 0, 0, section.Capacity, section.Used};
        ForEachLineOf(section, [&](std::uint32_t i) {
            const auto origin = static_cast<std::uint32_t>(buffer.size());
            lines.push_back(TLine{copy(FLines[i].Text), FLines[i].NameLength, origin});
            ++kept.Count;
        });
        sections.push_back(kept);
    }
    FBuffer = std::move(buffer);
    FEdits = std::move(edits);
    FDeadBytes = 0;
    FDeadLines = 0;
    FLines = std::move(lines);
    FSections = std::move(sections);
    FSectionIndex.Clear(FSections.size());
    FSectionNames.clear();
    for (std::uint32_t s = 0; s < FSections.size(); ++s) {
        IndexSection(s);
    }
    FSectionNames.shrink_to_fit();
    RebuildEntries();
}

bool TMemIniFile::FindValue(std::string_view section, std::string_view ident,
                           std::string_view& value) const {
    const std::uint32_t slot = FindEntry(section, ident);
    if (slot == kNone) {
        return false;
    }
    value = ValueAt(FEntries[slot].Ref);
    return true;
}

String TMemIniFile::ReadString(const String& section, const String& ident,
                               const String& defaultValue) const {
    std::string_view value;
    return FindValue(section, ident, value) ? String(value) : defaultValue;
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
    BeforeChange();
    if (FEdits.size() + section.size() + ident.size() + value.size() + 1 > kMaxBytes) {
        Compact(); // before any position is taken: it renumbers lines and sections
    }
    std::uint32_t s = FindSection(section);
    if (s == kNone) {
        s = AddSection(Store(section));
    }
    EnsureIndexed(s);
    if (ident.size() >= kNoName) {
        TooLarge();
    }
    const std::uint32_t slot = FindEntry(s, ident, FoldedHash(ident));
    if (slot != kNone) {
        // The name keeps its place and its folded form: the slot stays, pointing to the new text.
        const std::uint32_t found = LineOf(s, FEntries[slot].Ref);
        const TSpan old = FLines[found].Text;
        FLines[found].Text = Store(ident, "=", value);
        FLines[found].NameLength = static_cast<std::uint32_t>(ident.size());
        FEntries[slot].Ref = RefOf(found);
        if ((old.Offset & kInEdits) != 0) {
            FDeadBytes += old.Length;
        }
    } else {
        if (FLines.size() >= kMaxLines) {
            TooLarge();
        }
        if ((FSections[s].Used + 1) * 4 > FSections[s].Capacity * 3) {
            PlaceSection(s, (FSections[s].Used + 1) * 2); // before the new line joins it
        }
        const auto line = static_cast<std::uint32_t>(FLines.size());
        // The line's name is what a read of it finds: the text before its first "=", which may
        // lie inside `ident`.
        const size_t nameLength = std::min(ident.find('='), ident.size());
        FLines.push_back(TLine{Store(ident, "=", value), static_cast<std::uint32_t>(nameLength),
                               kNone});
        TSection& target = FSections[s];
        if (target.Tail == kNone) {
            target.Head = line;
        } else {
            FLines[target.Tail].Next = line;
        }
        target.Tail = line;
        if (!IndexEntry(s, line, FoldedHash(NameOf(FLines[line])))) {
            FLines[line].NameLength |= kRepeat;
        }
    }
    if (FDeadBytes > 4096 && FDeadBytes * 2 > FEdits.size() + FBuffer.size()) {
        Compact();
    }
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) const {
    if (strings == nullptr) {
        return;
    }
    TUpdateBracket<TStrings> update(*strings);
    strings->Clear();
    ForEachLine(section, [&](std::string_view line, size_t nameLength, bool) {
        strings->Add(nameLength == std::string_view::npos ? String()
                                                          : String(line.substr(0, nameLength)));
    });
    update.Close();
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) const {
    if (strings == nullptr) {
        return;
    }
    TUpdateBracket<TStrings> update(*strings);
    strings->Clear();
    ForEachLine(section, [&](std::string_view line, size_t, bool) { strings->Add(String(line)); });
    update.Close();
}

void TMemIniFile::ReadSections(TStrings* strings) const {
    if (strings == nullptr) {
        return;
    }
    TUpdateBracket<TStrings> update(*strings);
    strings->Clear();
    for (const TSection& section : FSections) {
        if (!section.Erased) {
            strings->Add(String(TextOf(section.Name)));
        }
    }
    update.Close();
}

void TMemIniFile::EraseSection(const String& section) {
    BeforeChange();
    const std::uint32_t s = FindSection(section);
    if (s == kNone) {
        return;
    }
    TSection& erased = FSections[s];
    const auto nameOf = SectionNames();
    const std::string_view name = nameOf(s);
    FSectionIndex.Remove(name, s, nameOf);
    erased.Erased = true;
    ForEachLineOf(erased, [&](std::uint32_t) { ++FDeadLines; });
    FAbandoned += erased.Capacity;
    // Its stretch of the table is abandoned: the section is never found again. A later section
    // of the same name takes its place.
    for (std::uint32_t t = s + 1; t < FSections.size(); ++t) {
        if (!FSections[t].Erased && SameFolded(nameOf(t), name)) {
            FSectionIndex.Add(nameOf(t), FSections[t].Hash, t, nameOf);
            break;
        }
    }
    if (FDeadLines > 64 && FDeadLines * 2 > FLines.size()) {
        Compact();
    }
}

bool TMemIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != kNone;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return FindEntry(section, ident) != kNone;
}

void TMemIniFile::Clear() {
    BeforeChange();
    FBuffer.clear();
    FBuffer.shrink_to_fit();
    FEdits.clear();
    FEdits.shrink_to_fit();
    FDeadBytes = 0;
    FDeadLines = 0;
    FLines.clear();
    FLines.shrink_to_fit();
    FSections.clear();
    FSections.shrink_to_fit();
    FSectionIndex.Clear();
    FSectionNames.clear();
    FSectionNames.shrink_to_fit();
    FEntries.clear();
    FEntries.shrink_to_fit();
    FAbandoned = 0;
}

String TMemIniFile::Text() const {
    size_t size = 0;
    for (const TSection& section : FSections) {
        if (section.Erased) {
            continue;
        }
        size += section.Name.Length + 2 + 2 * sLineBreak.size();
        ForEachLineOf(section,
                      [&](std::uint32_t i) { size += FLines[i].Text.Length + sLineBreak.size(); });
    }
    String text;
    text.reserve(size);
    for (const TSection& section : FSections) {
        if (section.Erased) {
            continue;
        }
        text.append(1, '[').append(TextOf(section.Name)).append(1, ']').append(sLineBreak);
        ForEachLineOf(section, [&](std::uint32_t i) {
            text.append(TextOf(FLines[i].Text)).append(sLineBreak);
        });
        text.append(sLineBreak);
    }
    return text;
}

void TMemIniFile::SetText(std::string_view bytes) {
    Load(String(bytes));
}

void TMemIniFile::Load(String bytes) {
    // A byte-order mark is no NUL byte: it is skipped after the text's length is known.
    const size_t start = std::string_view(bytes).starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const size_t size = TextLength(bytes);
    if (size > kMaxBytes) {
        TooLarge();
    }
    Clear();
    FBuffer = std::move(bytes);
    FBuffer.resize(size); // what follows a NUL byte is no part of any line
    const char* const data = FBuffer.data();
    const char* const end = data + size;
    FLines.reserve(size / 32);
    std::uint32_t current = kNone;
    const char* pos = data + start;
    while (pos < end) {
        const char* eq = nullptr;
        const char* const lineEnd = ScanLine<true>(pos, end, eq);
        const std::string_view line(pos, static_cast<size_t>(lineEnd - pos));
        const auto offset = static_cast<std::uint32_t>(pos - data);
        pos = lineEnd;
        if (pos < end) {
            pos += (*pos == '\r' && pos + 1 < end && pos[1] == '\n') ? 2 : 1;
        }
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = AddSection(TSpan{offset + 1, static_cast<std::uint32_t>(line.size() - 2)});
        } else if (current != kNone) {
            FLines.push_back(TLine{TSpan{offset, static_cast<std::uint32_t>(line.size())},
                                   eq != nullptr ? static_cast<std::uint32_t>(eq - line.data())
                                                 : kNoName,
                                   offset});
            ++FSections[current].Count;
        }
    }
    FLines.shrink_to_fit();
    FChangedSinceRead = false;
}

void TMemIniFile::Reload() {
    String bytes;
    ReadIfExists(FFileName, bytes);
    if (!FChangedSinceRead && std::string_view(bytes).substr(0, TextLength(bytes)) == FBuffer) {
        return;
    }
    Load(std::move(bytes));
}

void TMemIniFile::UpdateFile() {
    WriteFileAtomic(FFileName, Text());
}

// --- TIniSectionReader ------------------------------------------------------------------------

TIniSectionReader::TIniSectionReader(const TMemIniFile& file, std::string_view section)
    : FFile(&file) {
    const std::uint32_t s = file.FindIndexedSection(section);
    if (s != TMemIniFile::kNone) {
        const TMemIniFile::TSection& found = file.FSections[s];
        file.ForEachLineOf(found, [&](std::uint32_t) { ++FRemaining; });
        FDistinct = found.Used == FRemaining;
        FLine = found.First;
        FReadEnd = found.First + found.Count;
        FHead = found.Head;
        FInAppended = found.Count == 0;
        if (FInAppended) {
            FLine = FHead;
        }
    }
    file.FReaders.push_back(this);
}

TIniSectionReader::~TIniSectionReader() {
    LetGo();
}

void TIniSectionReader::LetGo() noexcept {
    if (FFile != nullptr) {
        std::vector<TIniSectionReader*>& readers = FFile->FReaders;
        readers.erase(std::find(readers.begin(), readers.end(), this));
        FFile = nullptr;
    }
}

void TIniSectionReader::NextInFile(std::string_view& text, size_t& nameLength) {
    const TMemIniFile::TLine& line = FFile->FLines[FLine];
    text = FFile->TextOf(line.Text);
    nameLength = line.NameLength == TMemIniFile::kNoName
                     ? std::string_view::npos
                     : size_t{line.NameLength & ~TMemIniFile::kRepeat};
    if (FInAppended) {
        FLine = line.Next;
    } else if (++FLine == FReadEnd) {
        FLine = FHead;
        FInAppended = true;
    }
}

bool TIniSectionReader::Next(std::string_view& text, size_t& nameLength) {
    if (FRemaining == 0) {
        return false;
    }
    if (FLost) {
        throw std::bad_alloc();
    }
    --FRemaining;
    if (FFile != nullptr) {
        NextInFile(text, nameLength);
    } else {
        const std::pair<String, size_t>& copy = FCopies[FCopied++];
        text = copy.first;
        nameLength = copy.second;
    }
    return true;
}

void TIniSectionReader::Detach() {
    // Copied first and kept only when every copy is made: a reader that could not detach reads
    // on where it stood.
    std::vector<std::pair<String, size_t>> copies;
    const std::uint32_t line = FLine;
    const bool inAppended = FInAppended;
    try {
        copies.reserve(FRemaining);
        for (size_t i = 0; i < FRemaining; ++i) {
            std::string_view text;
            size_t nameLength = 0;
            NextInFile(text, nameLength);
            copies.emplace_back(String(text), nameLength);
        }
    } catch (...) {
        FLine = line;
        FInAppended = inAppended;
        throw;
    }
    FCopies = std::move(copies);
    FCopied = 0;
    LetGo();
}

void TIniSectionReader::Abandon() noexcept {
    LetGo();
    FLost = true;
}

} // namespace xo
