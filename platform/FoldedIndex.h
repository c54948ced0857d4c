// TFoldedIndex: a look-up from names, compared ignoring case as AnsiFoldCase compares them, to the
// values (line positions, components) of the entries that carry them.
//
// The index keeps no copy of the names. Its owner stores them and tells the index, through a
// `nameAt(value)` function returning a std::string_view, which name a stored value carries. The
// table itself is one flat array of (hash, value) pairs, so a look-up touches the array and the
// one entry it finds, and ASCII names are hashed and compared without allocating.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace xo {

// The hash of a name's case-folded form: equal for names that AnsiFoldCase makes equal.
std::uint64_t FoldedHash(std::string_view name);
// True when AnsiFoldCase(a) == AnsiFoldCase(b).
bool SameFolded(std::string_view a, std::string_view b);
// True when a and b hold the same bytes once their ASCII capitals are made small (whatever their
// other bytes): then SameFolded(a, b) holds too. False answers nothing about SameFolded.
bool SameAsciiFolded(std::string_view a, std::string_view b);

template <class Value>
class TFoldedIndex {
public:
    // Forgets every name and makes room for `expected` names without growing again.
    void Clear(std::size_t expected = 0) {
        FSlots.assign(expected == 0 ? 0 : CapacityFor(expected), TSlot{});
        FCount = 0;
        FUsed = 0;
    }

    // The value stored under `name`, or null.
    template <class NameAt>
    const Value* Find(std::string_view name, NameAt nameAt) const {
        return FSlots.empty() ? nullptr : Find(name, FoldedHash(name), nameAt);
    }
    // The same, for a caller that has the FoldedHash of the name already.
    template <class NameAt>
    const Value* Find(std::string_view name, std::uint64_t hash, NameAt nameAt) const {
        if (FSlots.empty()) {
            return nullptr;
        }
        for (std::size_t i = Home(hash);; i = (i + 1) & Mask()) {
            const TSlot& slot = FSlots[i];
            if (slot.State == sEmpty) {
                return nullptr;
            }
            if (slot.State == sUsed && slot.Tag == Tag(hash) &&
                SameFolded(nameAt(slot.Stored), name)) {
                return &slot.Stored;
            }
        }
    }

    // Stores `value` under `name` unless the name is there already (the first one stays).
    template <class NameAt>
    void Add(std::string_view name, const Value& value, NameAt nameAt) {
        Add(name, FoldedHash(name), value, nameAt);
    }
    // The same, for a caller that has the FoldedHash of the name already.
    template <class NameAt>
    void Add(std::string_view name, std::uint64_t hash, const Value& value, NameAt nameAt) {
        if ((FUsed + 1) * 4 > FSlots.size() * 3) {
            Rehash(FCount + 1, nameAt);
        }
        std::size_t free = FSlots.size();
        for (std::size_t i = Home(hash);; i = (i + 1) & Mask()) {
            const TSlot& slot = FSlots[i];
            if (slot.State == sEmpty) {
                if (free == FSlots.size()) {
                    free = i;
                    ++FUsed;
                }
                break;
            }
            if (slot.State == sErased) {
                if (free == FSlots.size()) {
                    free = i;
                }
            } else if (slot.Tag == Tag(hash) && SameFolded(nameAt(slot.Stored), name)) {
                return;
            }
        }
        FSlots[free] = TSlot{Tag(hash), sUsed, value};
        ++FCount;
    }

    // Forgets `name` if `value` is what it holds.
    template <class NameAt>
    void Remove(std::string_view name, const Value& value, NameAt nameAt) {
        if (FSlots.empty()) {
            return;
        }
        const std::uint64_t hash = FoldedHash(name);
        for (std::size_t i = Home(hash);; i = (i + 1) & Mask()) {
            TSlot& slot = FSlots[i];
            if (slot.State == sEmpty) {
                return;
            }
            if (slot.State == sUsed && slot.Stored == value && slot.Tag == Tag(hash) &&
                SameFolded(nameAt(slot.Stored), name)) {
                slot.State = sErased;
                --FCount;
                return;
            }
        }
    }

    // Applies `change` to every stored value in place (renumbering positions after an insertion).
    template <class Change>
    void ForEachValue(Change change) {
        for (TSlot& slot : FSlots) {
            if (slot.State == sUsed) {
                change(slot.Stored);
            }
        }
    }

private:
    enum TState : std::uint8_t { sEmpty, sUsed, sErased };

    struct TSlot {
        std::uint32_t Tag = 0;
        TState State = sEmpty;
        Value Stored{};
    };

    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    std::size_t Mask() const { return FSlots.size() - 1; }
    std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & Mask(); }

    static std::size_t CapacityFor(std::size_t count) {
        std::size_t capacity = 16;
        while ((count + 1) * 4 > capacity * 3) {
            capacity *= 2;
        }
        return capacity;
    }

    // Rebuilds the table for at least `count` names, dropping erased slots.
    template <class NameAt>
    void Rehash(std::size_t count, NameAt nameAt) {
        std::vector<TSlot> old;
        old.swap(FSlots);
        FSlots.assign(CapacityFor(count), TSlot{});
        FUsed = 0;
        for (const TSlot& slot : old) {
            if (slot.State == sUsed) {
                std::size_t i = Home(FoldedHash(nameAt(slot.Stored)));
                while (FSlots[i].State != sEmpty) {
                    i = (i + 1) & Mask();
                }
                FSlots[i] = slot;
                ++FUsed;
            }
        }
    }

    std::vector<TSlot> FSlots; // a power of two in size, at most three quarters not empty
    std::size_t FCount = 0;    // names stored
    std::size_t FUsed = 0;     // slots not empty: names stored and erased ones
};

} // namespace xo
