/*
 * Tests the owned item collection and the plain pointer list. A caption item reports each edit
 * through Changed and can bump a test-owned counter when destroyed, and the fixture counts every
 * OnChange its collection raises. Helpers add an item and then set its caption, so each helper
 * call outside an update bracket gives two notices. The tests cover positions and moves, index
 * errors, releasing items, batching changes inside update brackets, item-by-item Assign, and the
 * non-owning TList.
 */
#include "platform/Collections.h"

#include <gtest/gtest.h>

using namespace xo;

namespace {

// An item with a caption that reports its own changes and its destruction.
class TCaptionItem : public TCollectionItem {
    XO_CLASS(TCaptionItem, TCollectionItem)

    explicit TCaptionItem(TCollection* collection) : TCollectionItem(collection) {}
    // Bumps the test's counter if one was set, so tests can count releases without touching freed
    // items.
    ~TCaptionItem() override {
        if (Destroyed != nullptr) {
            ++*Destroyed;
        }
    }

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption) {
        FCaption = caption;
        // Lets the owning collection report the edit; the change test counts this as one notice.
        Changed();
    }
    // Copies only the caption from another caption item and hands any other source to the base
    // Assign; collection Assign relies on this to copy each item.
    void Assign(TPersistent* source) override {
        if (auto* item = dynamic_cast<TCaptionItem*>(source)) {
            SetCaption(item->Caption());
            return;
        }
        inherited::Assign(source);
    }

    // Counter owned by the test; while it is null, destruction goes uncounted.
    int* Destroyed = nullptr;

private:
    String FCaption;
};

XO_PUBLISH(TCaptionItem) {}

using TCaptions = TTypedCollection<TCaptionItem>;

// Reads captions by index in collection order, so a whole order can be compared at once.
std::vector<String> CaptionsOf(const TCaptions& c) {
    std::vector<String> captions;
    for (int i = 0; i < c.Count(); ++i) {
        captions.push_back(c.Items(i)->Caption());
    }
    return captions;
}

TCaptionItem* AddCaption(TCaptions& c, const String& caption, int* destroyed = nullptr) {
    TCaptionItem* item = c.Add();
    item->SetCaption(caption);
    item->Destroyed = destroyed;
    return item;
}

class Collection : public ::testing::Test {
protected:
    void SetUp() override {
        // Each notice must name the collection itself as sender; FChanges totals them.
        FItems.OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, &FItems);
            ++FChanges;
        };
    }

    // Declared before FItems, so it is built first and outlives the collection that names it as
    // owner.
    TPersistent FOwner;
    TCaptions FItems{&FOwner};
    int FChanges = 0;
};

TEST_F(Collection, ItemsKnowTheirCollectionAndPosition) {
    TCaptionItem* a = AddCaption(FItems, "a");
    TCaptionItem* c = AddCaption(FItems, "c");
    // Insert returns the base item type, hence the cast; position 1 puts b before c and pushes c
    // to index 2.
    auto* b = static_cast<TCaptionItem*>(FItems.Insert(1));
    b->SetCaption("b");
    EXPECT_EQ(CaptionsOf(FItems), (std::vector<String>{"a", "b", "c"}));
    EXPECT_EQ(a->Collection(), &FItems);
    EXPECT_EQ(a->GetOwner(), &FItems);
    EXPECT_EQ(FItems.GetOwner(), &FOwner);
    EXPECT_EQ(c->Index(), 2);

    // Moving c from 2 to 0 gives c,a,b; moving a from 1 to 2 then puts it behind b.
    c->SetIndex(0);
    EXPECT_EQ(CaptionsOf(FItems), (std::vector<String>{"c", "a", "b"}));
    a->SetIndex(2);
    EXPECT_EQ(CaptionsOf(FItems), (std::vector<String>{"c", "b", "a"}));
    EXPECT_EQ(a->Index(), 2);

    // An item made with no collection has index -1 and no owner.
    TCaptionItem loose(nullptr);
    EXPECT_EQ(loose.Index(), -1);
    EXPECT_EQ(loose.GetOwner(), nullptr);
}

TEST_F(Collection, BadIndexesRaiseTheListError) {
    AddCaption(FItems, "only");
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* message;
    };
    // With one item, valid item indexes are 0 only and insert positions 0 to 1, so each call below
    // is out of range and its message carries the bad index.
    for (const Case& c : std::vector<Case>{
             {"Items(1)", [&] { FItems.Items(1); }, "List index out of bounds (1)"},
             {"Items(-1)", [&] { FItems.Items(-1); }, "List index out of bounds (-1)"},
             {"Delete(1)", [&] { FItems.Delete(1); }, "List index out of bounds (1)"},
             {"Insert(2)", [&] { FItems.Insert(2); }, "List index out of bounds (2)"},
             {"Insert(-1)", [&] { FItems.Insert(-1); }, "List index out of bounds (-1)"},
             {"SetIndex(1)", [&] { FItems.Items(0)->SetIndex(1); },
              "List index out of bounds (1)"},
         }) {
        try {
            c.action();
            ADD_FAILURE() << c.what;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    // Failed calls leave the single item in place.
    EXPECT_EQ(FItems.Count(), 1);
}

TEST_F(Collection, DeleteClearAndDestructionReleaseItems) {
    int destroyed = 0;
    for (const char* caption : {"a", "b", "c", "d"}) {
        AddCaption(FItems, caption, &destroyed);
    }
    FItems.Delete(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(CaptionsOf(FItems), (std::vector<String>{"a", "c", "d"}));

    FItems.Items(0)->Free(); // an item freed directly leaves its collection
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(CaptionsOf(FItems), (std::vector<String>{"c", "d"}));

    FItems.Clear();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(FItems.Count(), 0);

    int changes = 0;
    {
        // Collection with no owner, destroyed with its two items at the end of the block.
        TCaptions owned(nullptr);
        AddCaption(owned, "x", &destroyed);
        AddCaption(owned, "y", &destroyed);
        // Set after the adds, so only notices raised by destruction could reach it.
        owned.OnChange = [&](TObject*) { ++changes; };
    }
    EXPECT_EQ(destroyed, 6);
    EXPECT_EQ(changes, 0); // a collection going away tells nobody
}

TEST_F(Collection, ChangesAreReportedOncePerOutermostBracket) {
    TCaptionItem* item = AddCaption(FItems, "a"); // Add, then the caption
    EXPECT_EQ(FChanges, 2);

    FChanges = 0;
    // Nothing is reported inside nested brackets; only the outer EndUpdate reports, and it reports
    // once for the edit, the add and the delete together.
    FItems.BeginUpdate();
    item->SetCaption("b");
    FItems.BeginUpdate();
    AddCaption(FItems, "c");
    FItems.EndUpdate();
    FItems.Delete(0);
    EXPECT_EQ(FChanges, 0);
    FItems.EndUpdate();
    EXPECT_EQ(FChanges, 1);

    FChanges = 0;
    FItems.BeginUpdate();
    // The extra EndUpdate must not push the count below zero or raise a notice.
    FItems.EndUpdate();
    FItems.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(FChanges, 0);
    EXPECT_EQ(FItems.UpdateCount(), 0);

    FItems.Items(0)->SetIndex(0); // not a move
    EXPECT_EQ(FChanges, 0);
    FItems.Clear();
    EXPECT_EQ(FChanges, 1);
}

TEST_F(Collection, AssignCopiesItemByItem) {
    AddCaption(FItems, "old");
    TCaptions source(nullptr);
    AddCaption(source, "one");
    AddCaption(source, "two");
    FChanges = 0;
    // The old item is replaced by new copies of the source's items, with one notice for the whole
    // Assign.
    FItems.Assign(&source);
    EXPECT_EQ(CaptionsOf(FItems), (std::vector<String>{"one", "two"}));
    EXPECT_NE(FItems.Items(0), source.Items(0));
    EXPECT_EQ(FChanges, 1);

    FItems.Assign(&FItems);
    EXPECT_EQ(CaptionsOf(FItems), (std::vector<String>{"one", "two"}));

    // A plain persistent is not a collection, so Assign raises EConvertError naming both classes.
    TPersistent other;
    try {
        FItems.Assign(&other);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TCollection");
    }
}

TEST(PointerList, HoldsItemsInOrderWithoutOwningThem) {
    int a = 1, b = 2, c = 3;
    TList<int> list;
    // Add returns the new index; b is added twice, at 1 and 3, and IndexOf and Remove act on the
    // first match, leaving a,c,b.
    EXPECT_EQ(list.Add(&a), 0);
    list.Add(&b);
    list.Add(&c);
    list.Add(&b);
    EXPECT_EQ(list.IndexOf(&b), 1);
    EXPECT_EQ(list.Remove(&b), 1);
    EXPECT_EQ(list.Items(2), &b);
    // Deleting index 0 leaves c,b.
    list.Delete(0);
    EXPECT_EQ(list.Items(0), &c);
    EXPECT_EQ(list.IndexOf(&a), -1);
    // Removing an absent pointer returns -1 and changes nothing.
    EXPECT_EQ(list.Remove(&a), -1);
    try {
        list.Items(2);
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
    EXPECT_THROW(list.Delete(-1), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
