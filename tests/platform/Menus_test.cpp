/*
 * Tests menu items on a form: the radio rule for checked items, inserting and removing items with
 * their error messages, placing items through their parent component as form files do, clicks and
 * pop-ups, and what freeing a menu or item takes with it. Every test starts from MenuFixture, a
 * form with a main menu holding one item named miLanguage and a pop-up menu outside it. Entries
 * are owned by the form but placed in a menu parent, so ownership and menu position differ.
 * TRecordingView catches view notices, so tests can check which notices are sent and in what order
 * against handlers.
 */
#include "platform/Menus.h"

#include <gtest/gtest.h>

#include "RecordingView.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"

using namespace xo;
using xo::testing::TRecordingView;

namespace {

// A form with a main menu holding "Language" and a pop-up menu, as the demonstration window has.
class MenuFixture : public ::testing::Test {
protected:
    // Names are set because error messages and recorded view lines print them; the pop-up's name
    // appears in every popup line below.
    MenuFixture() {
        Form->SetName("fmMain");
        MainMenu->SetName("MainMenu");
        Form->SetMenu(MainMenu);
        Language->SetName("miLanguage");
        Language->SetCaption("&Language");
        MainMenu->Items()->Add(Language);
        Popup->SetName("pmLanguages");
    }

    // A radio entry like the demonstration's language entries: owned by the form, unnamed.
    TMenuItem* Entry(TMenuItem* parent, int position, const char* caption, int group = 0) {
        // Owner and menu position are set apart: the form owns the entry while Insert places it.
        // Leaving it unnamed makes error messages show it as ''.
        auto* item = new TMenuItem(Form.get());
        item->SetCaption(caption);
        item->SetRadioItem(true);
        item->SetGroupIndex(static_cast<std::uint8_t>(group));
        parent->Insert(position, item);
        return item;
    }

    // Collects the Checked flag of each child in menu order, so one comparison covers a whole
    // group.
    static std::vector<bool> Checks(const TMenuItem* parent) {
        std::vector<bool> checks;
        for (int i = 0; i < parent->Count(); ++i) {
            checks.push_back(parent->Items(i)->Checked());
        }
        return checks;
    }

    // Members are built in declaration order, so Form exists before the other three take
    // Form.get() as their owner.
    TOwned<TForm> Form{Create<TForm>(nullptr)};
    TMainMenu* MainMenu = new TMainMenu(Form.get());
    TMenuItem* Language = new TMenuItem(Form.get());
    TPopupMenu* Popup = new TPopupMenu(Form.get());
};

} // namespace

// --- radio items -------------------------------------------------------------------------------

TEST_F(MenuFixture, CheckingARadioItemUnchecksItsGroupInTheSameParent) {
    // Entries 0 to 2 share group 0, the fourth is in group 1, the fifth is not a radio item, and
    // popupOriginal has the same group under another parent.
    TMenuItem* original = Entry(Language, 0, "Original");
    TMenuItem* english = Entry(Language, 1, "English");
    TMenuItem* dutch = Entry(Language, 2, "Dutch");
    TMenuItem* other = Entry(Language, 3, "Other group", 1);
    auto* plain = new TMenuItem(Form.get());
    Language->Add(plain);
    TMenuItem* popupOriginal = Entry(Popup->Items(), 0, "Original");

    // popupOriginal and original can both stay checked because the rule only looks at siblings
    // under the same parent.
    popupOriginal->SetChecked(true);
    original->SetChecked(true);
    other->SetChecked(true);
    plain->SetChecked(true);
    EXPECT_EQ(Checks(Language), (std::vector<bool>{true, false, false, true, true}));

    dutch->SetChecked(true);
    EXPECT_EQ(Checks(Language), (std::vector<bool>{false, false, true, true, true}));
    EXPECT_TRUE(popupOriginal->Checked()); // another parent: untouched

    english->SetChecked(true);
    EXPECT_EQ(Checks(Language), (std::vector<bool>{false, true, false, true, true}));
    // After this all of group 0 is unchecked, so a group can end up with no checked item.
    english->SetChecked(false); // unchecking checks nothing else
    EXPECT_EQ(Checks(Language), (std::vector<bool>{false, false, false, true, true}));
}

TEST_F(MenuFixture, RadioRuleHoldsWhenItemsJoinOrChangeGroup) {
    // b is checked before it joins, so adding it must uncheck a, the older checked member.
    TMenuItem* a = Entry(Language, 0, "A");
    a->SetChecked(true);
    auto* b = new TMenuItem(Form.get());
    b->SetRadioItem(true);
    b->SetChecked(true);
    Language->Add(b); // a checked radio item joining the group
    EXPECT_EQ(Checks(Language), (std::vector<bool>{false, true}));

    // Group 5 is its own group, so checking c leaves b alone until c's group index changes to 0.
    TMenuItem* c = Entry(Language, 2, "C", 5);
    c->SetChecked(true);
    EXPECT_TRUE(b->Checked());
    c->SetGroupIndex(0); // moving into the group
    EXPECT_EQ(Checks(Language), (std::vector<bool>{false, false, true}));

    // d is checked while it is not a radio item; turning it into one applies the rule to c.
    auto* d = new TMenuItem(Form.get());
    Language->Add(d);
    d->SetChecked(true);
    d->SetRadioItem(true); // becoming a radio item while checked
    EXPECT_EQ(Checks(Language), (std::vector<bool>{false, false, false, true}));
}

// Both lines read TMenuItem because the entries are unnamed and the view falls back to the class
// name. The view is created after original is checked, so only english's check and original's
// uncheck are recorded.
TEST_F(MenuFixture, ViewHearsOfEveryCheckChange) {
    TMenuItem* original = Entry(Language, 0, "Original");
    TMenuItem* english = Entry(Language, 1, "English");
    original->SetChecked(true);
    TRecordingView view;
    english->SetChecked(true);
    EXPECT_EQ(view.Take(),
              (std::vector<String>{"property TMenuItem.Checked", "property TMenuItem.Checked"}));
    EXPECT_FALSE(original->Checked());
}

// --- structure ---------------------------------------------------------------------------------

TEST_F(MenuFixture, InsertCountItemsAndTheirErrors) {
    // Inserting A at 0 moves B to 1, and inserting C at 2 appends it. Language's parent component
    // is the main menu itself, while C's is its item parent.
    TMenuItem* b = Entry(Language, 0, "B");
    TMenuItem* a = Entry(Language, 0, "A");
    TMenuItem* c = Entry(Language, 2, "C");
    EXPECT_EQ(Language->Count(), 3);
    EXPECT_EQ(Language->Items(0), a);
    EXPECT_EQ(Language->Items(1), b);
    EXPECT_EQ(c->MenuIndex(), 2);
    EXPECT_EQ(c->Parent(), Language);
    EXPECT_EQ(c->GetParentMenu(), MainMenu);
    EXPECT_EQ(Language->GetParentComponent(), MainMenu);
    EXPECT_EQ(c->GetParentComponent(), Language);

    // loose is named so its own message can be told apart from the '' printed for unnamed entries
    // such as a.
    auto* loose = new TMenuItem(Form.get());
    loose->SetName("miLoose");
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    };
    const TCase cases[] = {
        {"index past the end", [&] { Language->Insert(4, loose); }, "Menu index out of range (4)"},
        {"negative index", [&] { Language->Insert(-1, loose); }, "Menu index out of range (-1)"},
        {"inserted twice", [&] { MainMenu->Items()->Add(a); },
         "Menu item '' is already in a menu"},
        {"holding itself", [&] { loose->Add(loose); }, "Menu item 'miLoose' cannot hold itself"},
        {"holding its parent", [&] { c->Add(Language); },
         "Menu item 'miLanguage' is already in a menu"},
        {"nil", [&] { Language->Add(nullptr); }, "Cannot insert a nil menu item"},
    };
    // Each case must throw EMenuError. FAIL() ends the test body, so a case that throws nothing
    // stops the later ones. Any other exception type escapes the catch.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        try {
            test.Call();
            FAIL() << "no error";
        } catch (const EMenuError& e) {
            EXPECT_EQ(e.Message(), test.Message);
        }
    }
    // None of the failed calls changed the list.
    EXPECT_EQ(Language->Count(), 3);
    EXPECT_THROW(Language->Items(3), EListError);

    // Remove only detaches B, so it stays alive and is freed at the end. Delete frees A.
    Language->Remove(b);
    EXPECT_EQ(Language->Count(), 2);
    EXPECT_EQ(b->Parent(), nullptr);
    Language->Delete(0); // frees A
    EXPECT_EQ(Language->Items(0), c);
    Language->Clear();
    EXPECT_EQ(Language->Count(), 0);
    b->Free();
}

// Attaching to the main menu appends after miLanguage, at index 1. A form is not an accepted menu
// parent. GetChildren reports only the main menu's top-level items, so exit is not listed.
TEST_F(MenuFixture, ParentComponentPlacesItemsForFormFiles) {
    auto* file = new TMenuItem(Form.get());
    file->SetParentComponent(MainMenu);
    auto* exit = new TMenuItem(Form.get());
    exit->SetParentComponent(file);
    EXPECT_EQ(MainMenu->Items()->Items(1), file);
    EXPECT_EQ(file->Items(0), exit);
    EXPECT_THROW(exit->SetParentComponent(Form.get()), EMenuError);

    std::vector<TComponent*> children;
    MainMenu->GetChildren([&](TComponent* c) { children.push_back(c); }, Form.get());
    EXPECT_EQ(children, (std::vector<TComponent*>{Language, file}));
}

// --- clicks and pop-ups ------------------------------------------------------------------------

TEST_F(MenuFixture, ClickRaisesOnClickWithTheItem) {
    // Click passes the item itself as sender and, without AutoCheck, leaves Checked unchanged.
    TMenuItem* entry = Entry(Language, 0, "English");
    entry->SetTag(2);
    TObject* sender = nullptr;
    entry->OnClick = [&](TObject* s) { sender = s; };
    entry->Click();
    EXPECT_EQ(sender, entry);
    EXPECT_FALSE(entry->Checked()); // only AutoCheck items check themselves

    entry->SetAutoCheck(true);
    entry->Click();
    EXPECT_TRUE(entry->Checked());
}

// The handler copies the view's lines while it runs. They are empty, so OnPopup fires before the
// view gets the popup notice.
TEST_F(MenuFixture, PopupRaisesOnPopupBeforeTheViewShowsIt) {
    TRecordingView view;
    std::vector<String> seenByHandler;
    Popup->OnPopup = [&](TObject* sender) {
        EXPECT_EQ(sender, Popup);
        seenByHandler = view.Lines;
    };
    Popup->Popup(10, 20);
    EXPECT_TRUE(seenByHandler.empty());
    EXPECT_EQ(view.Take(), std::vector<String>{"popup pmLanguages at 10,20"});

    // A drop-down tool button opens its menu below itself.
    auto* bar = new TToolBar(Form.get());
    // The button sits at (5,2) and is 22 high, so its menu opens at 5, 2+22 = 24.
    bar->SetParent(Form.get());
    bar->SetBounds(0, 0, 200, 29);
    auto* button = new TToolButton(Form.get());
    button->SetParent(bar);
    button->SetBounds(5, 2, 23, 22);
    button->SetStyle(tbsDropDown);
    // With no drop-down menu set, CheckMenuDropdown reports false and shows nothing.
    EXPECT_FALSE(button->CheckMenuDropdown());
    button->SetDropdownMenu(Popup);
    // Discards the notices from building the bar and button, so only the drop-down popup is
    // compared.
    view.Take();
    EXPECT_TRUE(button->CheckMenuDropdown());
    EXPECT_EQ(view.Take(), std::vector<String>{"popup pmLanguages at 5,24"});
}

// --- destruction -------------------------------------------------------------------------------

TEST_F(MenuFixture, FreeingAMenuClearsEveryReferenceToIt) {
    // The button holds a reference to the pop-up, which freeing it must clear.
    TMenuItem* entry = Entry(Language, 0, "English");
    auto* button = new TToolButton(Form.get());
    button->SetDropdownMenu(Popup);
    Entry(Popup->Items(), 0, "English");
    int before = Form->ComponentCount();

    Popup->Free(); // takes its entry along, although the form owns it
    EXPECT_EQ(button->DropdownMenu(), nullptr);
    // Two components go: the pop-up and its entry, both owned by the form.
    EXPECT_EQ(Form->ComponentCount(), before - 2);

    int height = Form->Height();
    MainMenu->Free();
    EXPECT_EQ(Form->Menu(), nullptr);
    EXPECT_LT(Form->Height(), height); // the menu bar's room goes, the client size stays
    // miLanguage was owned by the form, yet it goes with the menu that held it.
    EXPECT_EQ(Form->FindComponent("miLanguage"), nullptr);
    (void)entry;
}

// Freeing an item removes it from its parent's list. Freeing B also frees B1, leaving only the
// fixture's three form-owned components.
TEST_F(MenuFixture, FreeingAnItemLeavesItsParent) {
    TMenuItem* a = Entry(Language, 0, "A");
    TMenuItem* b = Entry(Language, 1, "B");
    Entry(b, 0, "B1");
    a->Free();
    EXPECT_EQ(Language->Count(), 1);
    b->Free(); // and its own entries go with it
    EXPECT_EQ(Language->Count(), 0);
    EXPECT_EQ(Form->ComponentCount(), 3); // the menu, miLanguage and the pop-up menu
}
