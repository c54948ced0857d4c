#include "suite/XoLocalPass.h"

#include <algorithm>
#include <climits>

#include "suite/XoLocal.h"
#include "suite/XoLocalRConsts.h"
#include "suite/XoLocalUtils.h"

namespace xo {

TXoNameSet::TXoNameSet(const TStrings* list) {
    if (list == nullptr) {
        return;
    }
    const int count = list->Count();
    FNames.reserve(static_cast<size_t>(count));
    FIndex.Clear(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        FNames.push_back(list->Get(i));
        FIndex.Add(FNames.back(), i, NameAt());
    }
}

bool TXoNameSet::Contains(std::string_view name) const {
    return !FNames.empty() && FIndex.Find(name, NameAt()) != nullptr;
}

void AddNamesMissingFrom(const TStrings* From, const TStrings* Of, TStrings* Result) {
    const TXoNameSet of(Of);
    for (int i = 0; i < From->Count(); ++i) {
        if (!of.Contains(From->Get(i))) {
            Result->Add(From->Get(i));
        }
    }
}

void TXoWriteFailure::Remember(std::string_view path, const String& reason) {
    if (!Failed) {
        Failed = true;
        Path = String(path);
        Reason = reason;
    }
}

void TXoWriteFailure::RaiseIfFailed() const {
    if (Failed) {
        throw EXoPropertyWriteError(sCannotLocalizeProperty, Path, Reason);
    }
}

namespace {

// Which lines of a section are the first of their name: one flat table of (hash of the folded
// name, line) pairs, sized for the section once, so that a line costs one hash and one probe and
// only a line whose hash meets another's compares names.
class TFirstOfName {
public:
    explicit TFirstOfName(int lines) {
        size_t capacity = 16;
        while (capacity * 3 < static_cast<size_t>(lines) * 4) {
            capacity *= 2;
        }
        FSlots.assign(capacity, TSlot{0, -1});
    }

    // The first line of Name before Line (SameName(first) tells whether a line of the same hash
    // has the name), or Line itself, which is then remembered as the first.
    template <class SameName>
    int FirstOf(std::string_view Name, int Line, SameName sameName) {
        const std::uint64_t hash = FoldedHash(Name);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const size_t mask = FSlots.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            TSlot& slot = FSlots[i];
            if (slot.Line < 0) {
                slot = TSlot{tag, Line};
                return Line;
            }
            if (slot.Tag == tag && sameName(slot.Line)) {
                return slot.Line;
            }
        }
    }

private:
    struct TSlot {
        std::uint32_t Tag;
        int Line; // -1: empty
    };
    std::vector<TSlot> FSlots; // a power of two in size, at most three quarters used
};

// The name of a Name=Value line (empty when it has no "=" or starts with one).
std::string_view LineName(std::string_view line) {
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
}

} // namespace

void ForEachSectionValue(
    TStrings* Lines, const TXoNameSet& Excluded,
    const std::function<void(std::string_view, std::string_view, bool)>& Apply) {
    // Each line is split where it stands, and a name met for the first time takes its own line's
    // value; only a later line of a name already met takes the first one's.
    const int count = Lines->Count();
    const auto* list = dynamic_cast<const TStringList*>(Lines);
    std::vector<String> copies;
    if (list == nullptr) {
        copies.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            copies.push_back(Lines->Get(i));
        }
    }
    const auto lineAt = [&](int i) -> std::string_view {
        return list != nullptr ? std::string_view(list->LineRef(i))
                               : std::string_view(copies[static_cast<size_t>(i)]);
    };
    TFirstOfName firstOfName(count);
    for (int i = 0; i < count; ++i) {
        const std::string_view line = lineAt(i);
        const std::string_view name = LineName(line);
        if (name.empty()) {
            continue; // no name: it resolves to no property
        }
        const int first = firstOfName.FirstOf(
            name, i, [&](int other) { return SameFolded(LineName(lineAt(other)), name); });
        // Names equal when folded may differ in length ("K" and the Kelvin sign).
        const std::string_view value =
            first == i ? line.substr(name.size() + 1)
                       : lineAt(first).substr(LineName(lineAt(first)).size() + 1);
        if (!Excluded.Contains(name)) {
            Apply(name, value, first == i);
        }
    }
}

TXoSectionValues::TXoSectionValues(TXoCustomLanguageSource& Source, TStringList* Scratch,
                                   int Expected)
    : FReader(Source.OpenSectionReader()) {
    if (FReader != nullptr) {
        return;
    }
    if (Scratch == nullptr) {
        FOwnLines = MakeOwned<TStringList>();
        Scratch = FOwnLines.get();
    }
    FLines = Scratch;
    FLines->SetCapacity(Expected);
    Source.LoadStrings(FLines);
}

int TXoSectionValues::Count() const {
    return FReader != nullptr ? static_cast<int>(std::min<size_t>(FReader->Remaining(), INT_MAX))
                              : FLines->Count();
}

void TXoSectionValues::ForEach(
    const TXoNameSet& Excluded,
    const std::function<void(std::string_view, std::string_view, bool)>& Apply) {
    if (FReader == nullptr) {
        ForEachSectionValue(FLines, Excluded, Apply);
        return;
    }
    // A reader names each path once.
    std::string_view name;
    std::string_view value;
    while (FReader->Next(name, value)) {
        if (!Excluded.Contains(name)) {
            Apply(name, value, true);
        }
    }
}

TXoOriginals::TXoOriginals(TStrings* Lines)
    : FLines(Lines), FList(dynamic_cast<const TStringList*>(Lines)), FFresh(Lines->Count() == 0),
      FHeld(Lines->Count()), FSupplied(static_cast<size_t>(FHeld), false) {}

bool TXoOriginals::Holds(std::string_view Path) {
    int at = -1;
    if (FList != nullptr && FNext < FList->Count()) {
        const std::string_view line = FList->LineRef(FNext);
        if (line.size() > Path.size() && line[Path.size()] == '=' &&
            Path.find('=') == std::string_view::npos &&
            (line.compare(0, Path.size(), Path) == 0 ||
             SameFolded(line.substr(0, Path.size()), Path))) {
            at = FNext;
        }
    }
    if (at < 0) {
        at = FLines->IndexOfName(Path);
        if (at < 0) {
            return false;
        }
    }
    if (at < FHeld) {
        FSupplied[static_cast<size_t>(at)] = true;
    }
    FNext = at + 1;
    return true;
}

bool TXoOriginals::Buffered(std::string_view Path) {
    return !Path.empty() && Holds(Path);
}

void TXoOriginals::RestoreUnsupplied(
    const std::function<void(std::string_view, const String&)>& Restore) {
    if (FLines->Count() != FHeld + FAdded) {
        return;
    }
    std::vector<String> lines;
    for (int i = 0; i < FHeld; ++i) {
        if (!FSupplied[static_cast<size_t>(i)]) {
            lines.push_back(FLines->Get(i));
        }
    }
    String value;
    for (const String& line : lines) {
        const size_t equals = line.find('=');
        if (equals == String::npos || equals == 0) {
            continue;
        }
        value.clear();
        AppendDecodedString(value, std::string_view(line).substr(equals + 1), kXoQuoteChar,
                            kXoEscapeChar);
        Restore(std::string_view(line).substr(0, equals), value);
    }
}

void TXoOriginals::Keep(std::string_view Path, std::string_view Current) {
    if (Lacks(Path, false)) {
        Add(Path, Current);
    }
}

bool TXoOriginals::Lacks(std::string_view Path, bool First) {
    if (Path.empty()) {
        return false;
    }
    // Anything but this reader's own additions (a handler that changed the buffer) ends the
    // shortcut for first lines: from then on every path is looked up.
    FFresh = FFresh && FLines->Count() == FAdded;
    return (First && FFresh) || !Holds(Path);
}

const String& TXoOriginals::Add(std::string_view Path, std::string_view Current) {
    FLine.assign(Path).append(1, '=');
    AppendEncodedString(FLine, Current, kXoQuoteChar, kXoEscapeChar);
    AddMade(FLine);
    return FLine;
}

void TXoOriginals::AddMade(const String& Line) {
    FLines->Add(Line);
    ++FAdded;
}

void RestoreBuffered(TStringList* Originals,
                     const std::function<bool(std::string_view, const String&)>& Restore) {
    // The lines are taken out of the buffer and read where they stand; the few that stay are put
    // back once at the end, in their order (deleting restored lines one by one would move the
    // rest of the list each time).
    TOwned<TStringList> taken = MakeOwned<TStringList>();
    Originals->MoveLinesTo(*taken);
    const int count = taken->Count();
    std::vector<int> kept;
    auto putBack = [&](int from) {
        if (kept.empty() && from == count) {
            Originals->Clear();
            // The buffer gets its room back, for the lines the next language buffers.
            taken->Clear();
            if (!Originals->Sorted()) {
                taken->MoveLinesTo(*Originals);
            }
            return;
        }
        TOwned<TStringList> rest = MakeOwned<TStringList>();
        rest->BeginUpdate();
        for (int k : kept) {
            rest->Add(taken->LineRef(k));
        }
        for (int k = from; k < count; ++k) {
            rest->Add(taken->LineRef(k));
        }
        rest->EndUpdate();
        Originals->Assign(rest.get());
    };
    int i = 0;
    // One value at a time: the text keeps its room from line to line. The path is read where
    // its line stands, out of reach of what Restore runs.
    String value;
    try {
        for (; i < count; ++i) {
            const std::string_view line = taken->LineRef(i);
            const size_t equals = line.find('=');
            const std::string_view encoded =
                equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
            const std::string_view path =
                line.substr(0, equals == std::string_view::npos ? 0 : equals);
            value.clear();
            AppendDecodedString(value, encoded, kXoQuoteChar, kXoEscapeChar);
            if (Restore(path, value)) {
                kept.push_back(i);
            }
        }
    } catch (...) {
        putBack(i);
        throw;
    }
    putBack(count);
}

} // namespace xo
