#include "suite/XoLocalPass.h"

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

void ForEachSectionValue(TStrings* Lines, const TXoNameSet& Excluded,
                         const std::function<void(std::string_view, std::string_view)>& Apply) {
    // Each line is split where it stands, and a name met for the first time takes its own line's
    // value; only a later line of a name already met looks up the first.
    const int count = Lines->Count();
    std::vector<String> text(static_cast<size_t>(count));
    std::vector<std::string_view> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        text[static_cast<size_t>(i)] = Lines->Get(i);
    }
    const auto nameAt = [&names](int i) { return names[static_cast<size_t>(i)]; };
    TFoldedIndex<int> firstOfName;
    firstOfName.Clear(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string_view line = text[static_cast<size_t>(i)];
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue; // no name: it resolves to no property
        }
        const std::string_view name = line.substr(0, equals);
        names[static_cast<size_t>(i)] = name;
        std::string_view value = line.substr(equals + 1);
        if (const int* first = firstOfName.Find(name, nameAt)) {
            const std::string_view firstLine = text[static_cast<size_t>(*first)];
            value = firstLine.substr(names[static_cast<size_t>(*first)].size() + 1);
        } else {
            firstOfName.Add(name, i, nameAt);
        }
        if (!Excluded.Contains(name)) {
            Apply(name, value);
        }
    }
}

void BufferOriginal(TStrings* Originals, std::string_view Path, std::string_view Current) {
    if (Path.empty() || Originals->IndexOfName(Path) >= 0) {
        return;
    }
    String line(Path);
    line.append(1, '=').append(GetEncodedString(Current, kXoQuoteChar, kXoEscapeChar));
    Originals->Add(line);
}

void RestoreBuffered(TStrings* Originals,
                     const std::function<bool(const String&, const String&)>& Restore) {
    // Deleting restored lines one by one would move the rest of the list each time; the lines
    // that stay are collected instead and put back once, in their order.
    const int count = Originals->Count();
    std::vector<String> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        lines.push_back(Originals->Get(i));
    }
    std::vector<String> kept;
    auto putBack = [&](size_t from) {
        TOwned<TStringList> rest = MakeOwned<TStringList>();
        rest->BeginUpdate();
        for (const String& line : kept) {
            rest->Add(line);
        }
        for (size_t i = from; i < lines.size(); ++i) {
            rest->Add(lines[i]);
        }
        rest->EndUpdate();
        Originals->Assign(rest.get());
    };
    size_t i = 0;
    try {
        for (; i < lines.size(); ++i) {
            const String& line = lines[i];
            const size_t equals = line.find('=');
            const String path = equals == String::npos ? String() : line.substr(0, equals);
            const std::string_view encoded = equals == String::npos
                                                 ? std::string_view()
                                                 : std::string_view(line).substr(equals + 1);
            if (Restore(path, GetDecodedString(encoded, kXoQuoteChar, kXoEscapeChar))) {
                kept.push_back(line);
            }
        }
    } catch (...) {
        putBack(i);
        throw;
    }
    putBack(lines.size());
}

} // namespace xo
