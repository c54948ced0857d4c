// Collections of persistent items (TCollection, TCollectionItem) and the plain list TList.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/Classes.h"

namespace xo {

class TCollection;

class TCollectionItem : public TPersistent {
    XO_CLASS(TCollectionItem, TPersistent)

    // Joins `collection` (appended) when it is not null. Items are made by the collection's Add;
    // an item made directly is announced while its own constructor has not yet run.
    explicit TCollectionItem(TCollection* collection);
    // Leaves the collection. Release an item with Free() (or the collection's Delete).
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    // Position in the collection; -1 when in none.
    int Index() const;
    // Moves the item within its collection; EListError "List index out of bounds (%d)" outside
    // 0 to Count - 1.
    void SetIndex(int index);
    TPersistent* GetOwner() const override;

protected:
    // Tells the collection that this item changed (a change notification).
    void Changed();

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

// A collection owns its items and releases them when it goes.
class TCollection : public TPersistent {
    XO_CLASS(TCollection, TPersistent)

    using TItemFactory = TCollectionItem* (*)(TCollection* collection);

    // `owner` is the object that holds the collection (for naming); `factory` makes one item.
    TCollection(TPersistent* owner, TItemFactory factory);
    ~TCollection() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // The item at index; EListError "List index out of bounds (%d)" outside 0 to Count - 1.
    TCollectionItem* Items(int index) const;
    // A new item at the end, made by the factory.
    TCollectionItem* Add();
    // A new item at index (0 to Count); EListError otherwise.
    TCollectionItem* Insert(int index);
    // Releases the item at index; EListError for a bad index.
    void Delete(int index);
    void Clear();
    // Copies the items of another collection (item by item, through the items' Assign).
    void Assign(TPersistent* source) override;
    TPersistent* GetOwner() const override { return FOwner; }

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Raised after a change (an item added, removed, moved or changed); inside an update bracket,
    // once at the outermost EndUpdate, and not at all when nothing changed.
    TNotifyEvent OnChange;

protected:
    // Called for every change; `item` is the changed item, or null for a change of the list.
    virtual void Update(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void Changed(TCollectionItem* item);
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);

    TPersistent* FOwner;
    TItemFactory FFactory;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    bool FChangedWhileUpdating = false;
};

// A typed collection: Items answers T*.
template <class T>
class TTypedCollection : public TCollection {
public:
    explicit TTypedCollection(TPersistent* owner)
        : TCollection(owner, [](TCollection* c) -> TCollectionItem* { return new T(c); }) {}
    T* Items(int index) const { return static_cast<T*>(TCollection::Items(index)); }
    T* Add() { return static_cast<T*>(TCollection::Add()); }
};

// An ordered list of pointers it does not own.
template <class T>
class TList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // The item at index; EListError "List index out of bounds (%d)" outside 0 to Count - 1.
    T* Items(int index) const {
        if (index < 0 || index >= Count()) {
            throw EListError("List index out of bounds (%d)", index);
        }
        return FItems[static_cast<size_t>(index)];
    }
    int Add(T* item) {
        FItems.push_back(item);
        return Count() - 1;
    }
    int IndexOf(const T* item) const {
        auto it = std::find(FItems.begin(), FItems.end(), item);
        return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
    }
    void Delete(int index) {
        Items(index);
        FItems.erase(FItems.begin() + index);
    }
    // Removes the first occurrence of item; its former index, or -1.
    int Remove(const T* item) {
        int index = IndexOf(item);
        if (index >= 0) {
            FItems.erase(FItems.begin() + index);
        }
        return index;
    }
    void Clear() { FItems.clear(); }

private:
    std::vector<T*> FItems;
};

} // namespace xo
