/*
 * Tests tree nodes, list-view columns and status-bar panels. Tree tests build nodes with Add,
 * Insert, AddChild and AddChildFirst, then check the absolute order, where a node comes before its
 * children and after its earlier siblings' subtrees, and check that AbsoluteIndex matches each
 * node's place in it. Further tests check that structural edits refresh that order, that bad
 * indexes raise EListError, that assigning nodes copies the tree, and that a very deep chain can
 * be built and freed.
 */
#include "platform/ComCtrls.h"

#include <gtest/gtest.h>

#include "platform/Forms.h"

using namespace xo;

namespace {

// The texts of all nodes in absolute order, joined by ",".
String AbsoluteOrder(const TTreeNodes& nodes) {
    String result;
    for (int i = 0; i < nodes.Count(); ++i) {
        if (i > 0) {
            result += ",";
        }
        result += nodes.Item(i)->Text();
    }
    return result;
}

class TreeFixture : public ::testing::Test {
protected:
    // Tree is declared first, so the view exists when Nodes binds to its node collection.
    TOwned<TTreeView> Tree{Create<TTreeView>(nullptr)};
    TTreeNodes& Nodes = *Tree->Items();
};

} // namespace

// --- tree nodes --------------------------------------------------------------------------------

TEST_F(TreeFixture, AbsoluteOrderListsEveryNodeBeforeItsChildren) {
    // The demonstration tree: Item 1 > Item 2 > (Item 3, Item 4); Item 5; Item 6 > Item 7,
    // built out of order so that insertion order differs from absolute order.
    TTreeNode* item1 = Nodes.Add(nullptr, "Item 1");
    // Add with a node appends a sibling at that node's level, so Item 6 is a second root; Insert
    // then puts Item 5 just before Item 6.
    TTreeNode* item6 = Nodes.Add(item1, "Item 6");
    Nodes.Insert(item6, "Item 5");
    TTreeNode* item2 = Nodes.AddChild(item1, "Item 2");
    Nodes.AddChild(item6, "Item 7");
    TTreeNode* item4 = Nodes.AddChild(item2, "Item 4");
    // AddChildFirst places Item 3 ahead of Item 4, which is why Item 4 ends at child index 1.
    Nodes.AddChildFirst(item2, "Item 3");

    EXPECT_EQ(AbsoluteOrder(Nodes), "Item 1,Item 2,Item 3,Item 4,Item 5,Item 6,Item 7");
    EXPECT_EQ(Nodes.Count(), 7);
    for (int i = 0; i < Nodes.Count(); ++i) {
        EXPECT_EQ(Nodes.Item(i)->AbsoluteIndex(), i);
    }
    EXPECT_EQ(item4->Parent(), item2);
    EXPECT_EQ(item4->Level(), 2);
    EXPECT_EQ(item4->Index(), 1);
    // Count holds direct children only: Item 1 has just Item 2.
    EXPECT_EQ(item1->Count(), 1);
    EXPECT_EQ(Nodes.GetFirstNode(), item1);
}

TEST_F(TreeFixture, StructuralChangesRebuildTheOrder) {
    TTreeNode* a = Nodes.Add(nullptr, "A");
    Nodes.AddChild(a, "A1");
    Nodes.Add(nullptr, "B");
    EXPECT_EQ(AbsoluteOrder(Nodes), "A,A1,B");

    Nodes.AddChildFirst(nullptr, "Z"); // a new first root shifts every index
    EXPECT_EQ(AbsoluteOrder(Nodes), "Z,A,A1,B");
    EXPECT_EQ(a->AbsoluteIndex(), 1);

    a->Delete(); // takes its child along
    EXPECT_EQ(Nodes.Count(), 2);
    EXPECT_EQ(AbsoluteOrder(Nodes), "Z,B");

    Nodes.Clear();
    EXPECT_EQ(Nodes.Count(), 0);
    EXPECT_EQ(Nodes.GetFirstNode(), nullptr);
}

TEST_F(TreeFixture, BadIndexRaisesListError) {
    Nodes.Add(nullptr, "Only");
    // With one node, -1, 1 and 100 are all out of range, and each message shows that index.
    for (int index : {-1, 1, 100}) {
        try {
            Nodes.Item(index);
            FAIL() << "no error for index " << index;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", index));
        }
    }
    // The only node has no children, so child index 0 fails.
    EXPECT_THROW(Nodes.GetFirstNode()->Item(0), EListError);
}

TEST_F(TreeFixture, AssignCopiesTheWholeTree) {
    TTreeNode* r = Nodes.Add(nullptr, "R");
    Nodes.AddChild(Nodes.AddChild(r, "C1"), "G");
    Nodes.AddChild(r, "C2");

    TOwned<TTreeView> other(Create<TTreeView>(nullptr));
    other->Items()->Add(nullptr, "old");
    // SetItems drops the old node and copies every node with its parent link.
    other->SetItems(&Nodes);
    EXPECT_EQ(AbsoluteOrder(*other->Items()), "R,C1,G,C2");
    EXPECT_EQ(other->Items()->Item(2)->Parent()->Text(), "C1");
    // A copy, not a share: renaming the original leaves it alone.
    Nodes.Item(0)->SetText("X");
    EXPECT_EQ(other->Items()->Item(0)->Text(), "R");
}

TEST_F(TreeFixture, DeepTreeIsFreedWithoutRecursion) {
    TTreeNode* node = nullptr;
    // Each new node is a child of the previous one, giving a chain 100000 levels deep.
    for (int i = 0; i < 100000; ++i) {
        node = Nodes.AddChild(node, "n");
    }
    // The deepest node comes last in absolute order.
    EXPECT_EQ(Nodes.Item(99999), node);
    EXPECT_EQ(node->AbsoluteIndex(), 99999);
    // The fixture's destruction frees the chain; ASan reports any leak.
}

// --- columns and panels ------------------------------------------------------------------------

TEST(ListColumns, CaptionsWidthsAndAssign) {
    TOwned<TListView> view(Create<TListView>(nullptr));
    TListColumn* c1 = view->Columns()->Add();
    c1->SetCaption("Column 1");
    c1->SetWidth(70);
    view->Columns()->Add()->SetCaption("Column 2");
    EXPECT_EQ(view->Columns()->Count(), 2);
    EXPECT_EQ(view->Columns()->Items(1)->Caption(), "Column 2");
    // A column added without a width reads 50.
    EXPECT_EQ(view->Columns()->Items(1)->Width(), 50);

    TOwned<TListView> copy(Create<TListView>(nullptr));
    // The copy carries each column's caption and width.
    copy->SetColumns(view->Columns());
    ASSERT_EQ(copy->Columns()->Count(), 2);
    EXPECT_EQ(copy->Columns()->Items(0)->Caption(), "Column 1");
    EXPECT_EQ(copy->Columns()->Items(0)->Width(), 70);
}

TEST(StatusPanels, TextAndWidth) {
    TOwned<TStatusBar> bar(Create<TStatusBar>(nullptr));
    bar->Panels()->Add()->SetWidth(200);
    bar->Panels()->Add()->SetText("Ready");
    EXPECT_EQ(bar->Panels()->Items(0)->Width(), 200);
    EXPECT_EQ(bar->Panels()->Items(1)->Text(), "Ready");
    EXPECT_EQ(bar->Panels()->Items(0)->Collection(), bar->Panels());
    // Only indexes 0 and 1 exist.
    EXPECT_THROW(bar->Panels()->Items(2), EListError);
}
