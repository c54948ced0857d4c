/*
 * Tests the standard controls: how combo boxes, list boxes and radio groups keep, move or end
 * their selection as their item list changes, and how sorted lists handle rewrites. Also tests a
 * button setting its form's modal result, check box toggling, memo text versus lines, and a
 * labeled edit's owned label, including every order of freeing it. Controls are held in TOwned so
 * each is freed when its scope ends, and Fill resets a string list to the given lines.
 */
#include "platform/StdCtrls.h"

#include <gtest/gtest.h>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

using namespace xo;

namespace {

// Clears first, so the list ends up holding exactly these lines whatever it held before.
void Fill(TStrings& strings, std::initializer_list<const char*> lines) {
    strings.Clear();
    for (const char* line : lines) {
        strings.Add(line);
    }
}

} // namespace

// --- selection of list controls ----------------------------------------------------------------

// Each way of giving a combo box a new item list ends the selection.
TEST(ComboBoxSelection, NewItemListClearsIt) {
    // Each case replaces or disturbs the item list of a fresh combo box with "String 2" selected;
    // afterwards there is no selection and no text. "delete selected" deletes index 1, the
    // selected line.
    struct TCase {
        const char* Name;
        std::function<void(TComboBox&)> Replace;
    };
    // Declared outside the loop because the Assign and SetItems cases capture it by reference.
    TOwned<TStringList> other(Create<TStringList>());
    Fill(*other, {"String 1", "String 2", "String 3"});
    const TCase cases[] = {
        {"Assign", [&](TComboBox& c) { c.Items()->Assign(other.get()); }},
        {"SetItems", [&](TComboBox& c) { c.SetItems(other.get()); }},
        {"Clear", [](TComboBox& c) { c.Items()->Clear(); }},
        {"SetText", [](TComboBox& c) { c.Items()->SetText("a\r\nb\r\nc"); }},
        {"SetCommaText", [](TComboBox& c) { c.Items()->SetCommaText("a,b,c"); }},
        {"delete selected", [](TComboBox& c) { c.Items()->Delete(1); }},
        {"sorted", [](TComboBox& c) { c.SetSorted(true); }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A new combo box per case, so no case sees another's changes.
        TOwned<TComboBox> combo(Create<TComboBox>(nullptr));
        // In this style the text is the selected line, so clearing the selection also empties the
        // text.
        combo->SetStyle(csDropDownList);
        Fill(*combo->Items(), {"String 1", "String 2", "String 3"});
        combo->SetItemIndex(1);
        EXPECT_EQ(combo->Text(), "String 2");
        test.Replace(*combo);
        EXPECT_EQ(combo->ItemIndex(), -1);
        EXPECT_EQ(combo->Text(), "");
    }
}

// Rewriting the lines in place (as localizing does) keeps the selected line selected.
TEST(ComboBoxSelection, InPlaceRewriteKeepsIt) {
    TOwned<TComboBox> combo(Create<TComboBox>(nullptr));
    combo->SetStyle(csOwnerDrawFixed);
    Fill(*combo->Items(), {"String 1", "String 2", "String 3"});
    combo->SetItemIndex(1);

    // The loop replaces i = 1 with "Zeile " + "2", so the kept selection shows "Zeile 2".
    combo->Items()->BeginUpdate();
    for (int i = 0; i < combo->Items()->Count(); ++i) {
        combo->Items()->SetStrings(i, "Zeile " + IntToStr(i + 1));
    }
    combo->Items()->EndUpdate();

    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "Zeile 2"); // the text follows the rewritten line
}

// The selection follows its line: "c" at 2 moves to 3 after an insert at 0, back to 2 after
// deleting index 0, and stays 2 when "d" is appended.
TEST(ComboBoxSelection, FollowsItsLineAndChecksRange) {
    TOwned<TComboBox> combo(Create<TComboBox>(nullptr));
    Fill(*combo->Items(), {"a", "b", "c"});
    combo->SetItemIndex(2);
    combo->Items()->Insert(0, "new");
    EXPECT_EQ(combo->ItemIndex(), 3);
    combo->Items()->Delete(0);
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->Items()->Add("d");
    EXPECT_EQ(combo->ItemIndex(), 2);

    // With four items the valid indexes are -1 to 3. Both bad values throw with the index in the
    // message and leave the selection on 2.
    for (int bad : {-2, 4}) {
        try {
            combo->SetItemIndex(bad);
            FAIL() << "no error for " << bad;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", bad));
        }
    }
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->SetItemIndex(-1);
    EXPECT_EQ(combo->ItemIndex(), -1);
}

// During loading the index is held until Loaded, when the items exist. Index 5 with no items ends
// as -1 at Loaded rather than throwing.
TEST(ComboBoxSelection, IndexReadWhileLoadingWaitsForLoaded) {
    TOwned<TComboBox> combo(Create<TComboBox>(nullptr));
    combo->BeginLoading();
    combo->SetItemIndex(1); // before the items, as a hand-written form file may have it
    Fill(*combo->Items(), {"x", "y"});
    combo->EndReading();
    combo->Loaded();
    EXPECT_EQ(combo->ItemIndex(), 1);

    TOwned<TComboBox> bad(Create<TComboBox>(nullptr));
    bad->BeginLoading();
    bad->SetItemIndex(5);
    bad->Loaded();
    EXPECT_EQ(bad->ItemIndex(), -1);
}

TEST(ListBoxSelection, KeptByInPlaceRewriteEndedByNewList) {
    TOwned<TListBox> list(Create<TListBox>(nullptr));
    Fill(*list->Items(), {"One", "Two words", "Three"});
    list->SetItemIndex(2);
    list->Items()->SetStrings(2, "Drei");
    EXPECT_EQ(list->ItemIndex(), 2);
    list->Items()->Delete(0);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->Items()->SetCommaText("A,B");
    EXPECT_EQ(list->ItemIndex(), -1);
}

// OnClick fires only when the index actually changes. Clearing the items ends the selection, and
// an empty group rejects index 0.
TEST(RadioGroup, ItemIndexClicksAndFollowsItems) {
    TOwned<TRadioGroup> group(Create<TRadioGroup>(nullptr));
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    Fill(*group->Items(), {"Radio button 1", "Radio button 2", "Radio button 3"});
    group->SetItemIndex(0);
    EXPECT_EQ(clicks, 1);
    group->SetItemIndex(0);
    EXPECT_EQ(clicks, 1); // no change, no click
    group->Items()->SetStrings(0, "Radioknopf 1");
    EXPECT_EQ(group->ItemIndex(), 0);
    group->Items()->Clear();
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_THROW(group->SetItemIndex(0), EListError);
}

// --- buttons, check boxes, memos ---------------------------------------------------------------

TEST(Button, ClickSetsTheModalResultOfItsForm) {
    // The button's parent is the panel, not the form, yet the form still gets mrOk.
    TOwned<TForm> form(Create<TForm>(nullptr));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    auto* ok = new TButton(form.get());
    ok->SetParent(panel);
    ok->SetModalResult(mrOk);
    int clicks = 0;
    ok->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, ok);
        ++clicks;
    };
    ok->Click();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(clicks, 1);

    auto* plain = new TButton(form.get());
    plain->SetParent(form.get());
    // Resets the form first so the check shows that a button without a modal result leaves it
    // alone.
    form->SetModalResult(mrNone);
    plain->Click();
    EXPECT_EQ(form->ModalResult(), mrNone);
}

// Two toggles go unchecked, checked, unchecked. With AllowGrayed, two more end at grayed, which
// counts as not Checked. Every toggle fires OnClick, 4 in all.
TEST(CheckBox, ToggleWalksTheStates) {
    TOwned<TCheckBox> box(Create<TCheckBox>(nullptr));
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->Toggle();
    EXPECT_TRUE(box->Checked());
    box->Toggle();
    EXPECT_EQ(box->State(), cbUnchecked);
    box->SetAllowGrayed(true);
    box->Toggle();
    box->Toggle();
    EXPECT_EQ(box->State(), cbGrayed);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 4);
}

// SetText splits at CRLF into two lines and fires one change. Text joins every line with a
// trailing CRLF, which is why it ends in "\r\n", and adding a line fires a second change.
TEST(Memo, TextIsTheLines) {
    TOwned<TMemo> memo(Create<TMemo>(nullptr));
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->SetText("This is a sample text\r\nThis is another sample text");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Strings(1), "This is another sample text");
    EXPECT_EQ(changes, 1);
    memo->Lines()->Add("third");
    EXPECT_EQ(memo->Text(), "This is a sample text\r\nThis is another sample text\r\nthird\r\n");
    EXPECT_EQ(changes, 2);
}

// --- labeled edit ------------------------------------------------------------------------------

TEST(LabeledEdit, OwnsItsPublishedLabel) {
    // The label is owned by the edit, not the form, so only the edit finds "SubLabel". It is still
    // parented to the edit's parent.
    TOwned<TForm> form(Create<TForm>(nullptr));
    auto* edit = new TLabeledEdit(form.get());
    edit->SetName("Edit1");
    edit->SetParent(form.get());
    TBoundLabel* label = edit->EditLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Owner(), edit);
    EXPECT_EQ(label->Name(), "SubLabel");
    EXPECT_TRUE(label->IsSubComponent());
    EXPECT_EQ(label->Parent(), form.get());
    EXPECT_EQ(edit->FindComponent("SubLabel"), label);
    EXPECT_EQ(form->FindComponent("SubLabel"), nullptr);

    // EditLabel is published as a class property with no setter.
    const TPropInfo* prop = GetPropInfo(*edit, "EditLabel");
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->Kind, tkClass);
    EXPECT_EQ(GetObjectProp(*edit, *prop), label);
    EXPECT_FALSE(prop->SetObj); // read-only: the edit keeps its own label

    // The label keeps the edit's left and sits above it with a 3-pixel gap: its top is 40 - height
    // - 3.
    edit->SetBounds(10, 40, 100, 21);
    EXPECT_EQ(label->Left(), 10);
    EXPECT_EQ(label->Top(), 40 - label->Height() - 3);
}

// No destruction order leaves a dangling pointer (ASan checks the accesses).
TEST(LabeledEdit, AnyDestructionOrderIsSafe) {
    {
        // The form holds one control after the label is freed, because the label was its child
        // beside the edit. The edit's pointer to the label must be cleared too.
        SCOPED_TRACE("label first, then the edit");
        TOwned<TForm> form(Create<TForm>(nullptr));
        auto* edit = new TLabeledEdit(form.get());
        edit->SetParent(form.get());
        edit->EditLabel()->Free();
        EXPECT_EQ(edit->EditLabel(), nullptr);
        EXPECT_EQ(form->ControlCount(), 1);
        edit->SetBounds(1, 2, 3, 4); // must not touch the freed label
        edit->SetParent(nullptr);
        edit->Free();
        EXPECT_EQ(form->ControlCount(), 0);
    }
    {
        // Freeing the edit takes its label along, leaving the form with no controls or components.
        SCOPED_TRACE("the edit alone");
        TOwned<TForm> form(Create<TForm>(nullptr));
        auto* edit = new TLabeledEdit(form.get());
        edit->SetParent(form.get());
        edit->Free();
        EXPECT_EQ(form->ControlCount(), 0);
        EXPECT_EQ(form->ComponentCount(), 0);
    }
    {
        // The form owns the edit, but freeing the panel that holds it frees it and its label.
        SCOPED_TRACE("the parent panel, while the form lives on");
        TOwned<TForm> form(Create<TForm>(nullptr));
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        auto* edit = new TLabeledEdit(form.get());
        edit->SetName("Edit1");
        edit->SetParent(panel);
        panel->Free(); // frees the controls it holds, edit and label alike
        EXPECT_EQ(form->FindComponent("Edit1"), nullptr);
        EXPECT_EQ(form->ComponentCount(), 0);
    }
    {
        // Everything is freed when the form's scope ends: one edit inside the panel, one directly
        // on the form.
        SCOPED_TRACE("the whole form");
        TOwned<TForm> form(Create<TForm>(nullptr));
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        auto* edit = new TLabeledEdit(form.get());
        edit->SetParent(panel);
        auto* late = new TLabeledEdit(form.get()); // created after, parented before
        late->SetParent(form.get());
    }
}

// Turning sorting on sorts b,d,a to a,b,d and ends the selection.
TEST(ListBoxSelection, SortedListMovesARewrittenLine) {
    TOwned<TListBox> list(Create<TListBox>(nullptr));
    Fill(*list->Items(), {"b", "d", "a"});
    list->SetItemIndex(0);
    list->SetSorted(true); // sorting ends the selection
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Items()->CommaText(), "a,b,d");

    // "d" is selected at 2. Rewriting "a" as "e" re-sorts to b,d,e, and the selection follows "d"
    // to 1.
    list->SetItemIndex(2);
    list->Items()->SetStrings(0, "e"); // a plain sorted string list would refuse this
    EXPECT_EQ(list->Items()->CommaText(), "b,d,e");
    EXPECT_EQ(list->ItemIndex(), 1); // still on "d"
}

// A whole item list rewritten inside one bracket (as localizing does) on a sorted list box or
// combo box: every new line arrives, equal lines included, the list is sorted once, one change is
// reported, and the selection keeps its position.
TEST(SortedItems, RewriteInABracketSortsOnceAndKeepsEveryLine) {
    // Accessor lambdas let the same steps run on both control types.
    struct TCase {
        const char* Name;
        std::function<TControl*(TComponent*)> Make;
        std::function<TStrings*(TControl*)> Items;
        std::function<void(TControl*, int)> Select;
        std::function<int(TControl*)> Selected;
    };
    const TCase cases[] = {
        {"list box", [](TComponent* o) -> TControl* { return Create<TListBox>(o); },
         [](TControl* c) -> TStrings* { return static_cast<TListBox*>(c)->Items(); },
         [](TControl* c, int i) { static_cast<TListBox*>(c)->SetItemIndex(i); },
         [](TControl* c) { return static_cast<TListBox*>(c)->ItemIndex(); }},
        {"combo box", [](TComponent* o) -> TControl* {
             // The drop-down list style makes Text the selected line, which the combo check below
             // relies on.
             auto* combo = Create<TComboBox>(o);
             combo->SetStyle(csDropDownList);
             return combo;
         },
         [](TControl* c) -> TStrings* { return static_cast<TComboBox*>(c)->Items(); },
         [](TControl* c, int i) { static_cast<TComboBox*>(c)->SetItemIndex(i); },
         [](TControl* c) { return static_cast<TComboBox*>(c)->ItemIndex(); }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TOwned<TForm> form(Create<TForm>(nullptr));
        TControl* control = test.Make(form.get());
        TStrings* items = test.Items(control);
        Fill(*items, {"Cherry", "Apple", "Banana"});
        // SetSorted belongs to each concrete type, hence the branch.
        if (auto* list = dynamic_cast<TListBox*>(control)) {
            list->SetSorted(true);
        } else {
            static_cast<TComboBox*>(control)->SetSorted(true);
        }
        ASSERT_EQ(items->CommaText(), "Apple,Banana,Cherry");
        test.Select(control, 1);
        int changes = 0;
        // Set after the fill and sort so only the bracket's changes are counted. The cast relies
        // on both controls' item lists being TStringList.
        static_cast<TStringList*>(items)->OnChange = [&](TObject*) { ++changes; };

        // "Banana" becomes "Apple", equal to the line before it; a fourth line joins.
        items->BeginUpdate();
        // The lines become Zitrone, Apple, Kirsche plus Apfel. One sort at EndUpdate gives
        // Apfel,Apple,Kirsche,Zitrone, and index 1 is now "Apple".
        items->SetStrings(0, "Zitrone");
        items->SetStrings(1, "Apple");
        items->SetStrings(2, "Kirsche");
        items->Add("Apfel");
        items->EndUpdate();

        EXPECT_EQ(items->CommaText(), "Apfel,Apple,Kirsche,Zitrone");
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(test.Selected(control), 1);
        EXPECT_TRUE(static_cast<TStringList*>(items)->Sorted());
        if (auto* combo = dynamic_cast<TComboBox*>(control)) {
            EXPECT_EQ(combo->Text(), "Apple"); // the text follows the line at the position
        }
        // Sorted from here on: an addition goes to its place again.
        items->Add("Birne");
        EXPECT_EQ(items->CommaText(), "Apfel,Apple,Birne,Kirsche,Zitrone");
    }
}
