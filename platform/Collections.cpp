/*
 * Implements items that link themselves into their collection when constructed and out when
 * destroyed, and a collection that owns them. Every insert, remove, move or item change goes
 * through Changed. It calls Update, and so OnChange, at once, or sets a flag while the update
 * count is above zero. The outermost EndUpdate turns that flag into a single Update(nullptr). Add,
 * Insert, Clear and Assign wrap their work in InUpdate, so a compound edit notifies once.
 */
#include "platform/Collections.h"

#include <iterator>

namespace xo {

// --- TCollectionItem -----------------------------------------------------------------------------

XO_PUBLISH(TCollectionItem) {}

TCollectionItem::TCollectionItem(TCollection* collection) {
    if (collection != nullptr) {
        collection->InsertItem(this);
    }
}

TCollectionItem::~TCollectionItem() {
    if (FCollection != nullptr) {
        FCollection->RemoveItem(this);
    }
}

int TCollectionItem::Index() const {
    if (FCollection == nullptr) {
        return -1;
    }
    const auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int index) {
    if (FCollection == nullptr) {
        return;
    }
    int current = Index();
    // The bounds check follows Index, so a bad target raises before anything moves.
    if (index < 0 || index >= FCollection->Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    if (index == current) {
        return;
    }
    auto& items = FCollection->FItems;
    auto from = items.begin() + current;
    auto to = items.begin() + index;
    // Example [A,B,C,D]: A from 0 to 2 rotates [A,B,C] into [B,C,A], giving [B,C,A,D]. D from 3 to
    // 1 rotates [B,C,D] into [D,B,C], giving [A,D,B,C].
    if (current < index) {
        std::rotate(from, from + 1, to + 1);
    } else {
        std::rotate(to, from, from + 1);
    }
    FCollection->Changed(nullptr);
}

TPersistent* TCollectionItem::GetOwner() const {
    return FCollection;
}

void TCollectionItem::Changed() {
    if (FCollection != nullptr) {
        FCollection->Changed(this);
    }
}

// --- TCollection ---------------------------------------------------------------------------------

XO_PUBLISH(TCollection) {}

TCollection::TCollection(TPersistent* owner, TItemFactory factory)
    : FOwner(owner), FFactory(factory) {}

TCollection::~TCollection() {
    // Items leave without notifications: nobody should hear of a collection that is going away.
    OnChange = nullptr;
    // The count is raised and never lowered, so RemoveItem's Changed only sets the flag. Each Free
    // removes the back item through the item's destructor, which ends the loop.
    ++FUpdateCount;
    while (!FItems.empty()) {
        FItems.back()->Free();
    }
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FItems[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    if (FFactory == nullptr) {
        throw EListError("Collection has no item class");
    }
    // The item's constructor appends it; the bracket holds the notification back until the item
    // is whole.
    TCollectionItem* item = nullptr;
    // The item's constructor calls InsertItem; its Changed only sets the flag, and Close turns
    // that into one Update(nullptr).
    InUpdate(*this, [&] { item = FFactory(this); });
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    // Count itself is accepted and means append.
    if (index < 0 || index > Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    TCollectionItem* item = nullptr;
    // Add's own bracket nests inside this one, so nothing is raised until this Close. After Add
    // the count has grown by one, so index is in range for SetIndex.
    InUpdate(*this, [&] {
        item = Add();
        item->SetIndex(index);
    });
    return item;
}

void TCollection::Delete(int index) {
    Items(index)->Free();
}

void TCollection::Clear() {
    if (FItems.empty()) {
        return;
    }
    InUpdate(*this, [&] {
        while (!FItems.empty()) {
            FItems.back()->Free();
        }
    });
}

void TCollection::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TCollection*>(source);
    if (other == nullptr) {
        inherited::Assign(source);
        return;
    }
    // Without this, Clear would empty the source before its items were copied.
    if (other == this) {
        return;
    }
    InUpdate(*this, [&] {
        Clear();
        for (TCollectionItem* item : other->FItems) {
            // Each copy is made by this collection's factory, then filled through the item's
            // Assign.
            Add()->Assign(item);
        }
    });
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

void TCollection::EndUpdate() {
    // An unmatched EndUpdate is ignored.
    if (FUpdateCount == 0) {
        return;
    }
    --FUpdateCount;
    if (FUpdateCount == 0 && FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        Update(nullptr);
    }
}

void TCollection::Update(TCollectionItem* item) {
    (void)item;
    if (OnChange) {
        OnChange(this);
    }
}

void TCollection::Changed(TCollectionItem* item) {
    if (FUpdateCount == 0) {
        Update(item);
    } else {
        FChangedWhileUpdating = true;
    }
}

void TCollection::InsertItem(TCollectionItem* item) {
    FItems.push_back(item);
    item->FCollection = this;
    Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* item) {
    // From the back: Clear and the destructor release the last item first.
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    if (it != FItems.rend()) {
        FItems.erase(std::next(it).base());
    }
    item->FCollection = nullptr;
    Changed(nullptr);
}

} // namespace xo
