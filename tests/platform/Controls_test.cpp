/*
 * Tests controls on forms: parent versus owner, refused parent links, what freeing a parent or
 * child releases, values a control takes from its parent while its Parent flag holds, the notices
 * a recording view receives, and the published-property tables used to find, store and create
 * classes by name. Most tests use a fixture form that owns a panel and a label, with the panel on
 * the form and the label on the panel. A TRecordingView gathers notices while it exists, and Take
 * returns those gathered since the previous call.
 */
#include "platform/Controls.h"

#include <gtest/gtest.h>

#include "RecordingView.h"
#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

using namespace xo;
using xo::testing::TRecordingView;

namespace {

// A form with a panel holding a label: the three levels that inheritance runs through.
class FormFixture : public ::testing::Test {
protected:
    // Names are set first, so lookups and messages can name each control; the form owns both
    // children, whichever control is their parent.
    FormFixture() {
        Form->SetName("Form1");
        Panel->SetName("Panel1");
        Panel->SetParent(Form.get());
        Label->SetName("Label1");
        Label->SetParent(Panel);
    }

    // Declared first, so the form exists when the panel and label below are created with it as
    // owner.
    TOwned<TForm> Form{Create<TForm>(nullptr)};
    TPanel* Panel = new TPanel(Form.get());
    TLabel* Label = new TLabel(Form.get());
};

} // namespace

// --- structure ---------------------------------------------------------------------------------

TEST_F(FormFixture, ParentIsDistinctFromOwner) {
    EXPECT_EQ(Label->Owner(), Form.get());
    EXPECT_EQ(Label->Parent(), Panel);
    // The component parent is the control parent, while the parent form is found by walking up
    // past the panel.
    EXPECT_EQ(Label->GetParentComponent(), Panel);
    EXPECT_EQ(Label->GetParentForm(), Form.get());
    EXPECT_EQ(Panel->ControlCount(), 1);
    // ControlCount holds direct children only, so the form counts the panel but not the label.
    EXPECT_EQ(Form->ControlCount(), 1);
    EXPECT_TRUE(Form->ContainsControl(Label));
    // FindComponent matches the name ignoring case.
    EXPECT_EQ(Form->FindComponent("label1"), Label);

    // Reparenting removes the label from the panel and appends it after the panel on the form.
    Label->SetParent(Form.get());
    EXPECT_EQ(Panel->ControlCount(), 0);
    EXPECT_EQ(Form->ControlCount(), 2);
    EXPECT_EQ(Form->Controls(1), Label);
    EXPECT_THROW(Form->Controls(2), EListError);
}

TEST_F(FormFixture, ParentLoopsAndNonContainersAreRefused) {
    EXPECT_THROW(Panel->SetParent(Panel), EInvalidOperation);
    auto* inner = new TPanel(Form.get());
    inner->SetParent(Panel);
    try {
        Panel->SetParent(inner);
        FAIL() << "a control became a child of its own child";
    } catch (const EInvalidOperation& e) {
        // The inner panel has no name, hence the empty quotes.
        EXPECT_EQ(e.Message(), "Control 'Panel1' cannot be a child of '', which it holds");
    }
    // The refused move leaves the old parent in place.
    EXPECT_EQ(Panel->Parent(), Form.get());

    auto* menu = new TMainMenu(Form.get());
    // A menu is not a control container, so it is refused and the label stays on the panel.
    EXPECT_THROW(Label->SetParentComponent(menu), EInvalidOperation);
    EXPECT_EQ(Label->Parent(), Panel);
}

TEST_F(FormFixture, FreeingAParentFreesChildrenWhoseOwnerStays) {
    auto* panel2 = new TPanel(Form.get());
    panel2->SetParent(Form.get());
    auto* button = new TButton(Form.get());
    button->SetName("Button1");
    button->SetParent(panel2);
    // A child owned elsewhere, whose owner outlives the parent, goes with the parent too.
    TOwned<TForm> other(Create<TForm>(nullptr));
    auto* foreign = new TEdit(other.get());
    foreign->SetParent(panel2);

    // The button leaves Form's components and the foreign edit leaves other's, while the form
    // keeps only Panel1 as a control.
    panel2->Free();
    EXPECT_EQ(Form->FindComponent("Button1"), nullptr);
    EXPECT_EQ(other->ComponentCount(), 0);
    EXPECT_EQ(Form->ControlCount(), 1);
}

TEST_F(FormFixture, FreeingAChildLeavesTheParent) {
    // A freed child leaves both its parent's controls and its owner's components.
    Label->Free();
    EXPECT_EQ(Panel->ControlCount(), 0);
    EXPECT_EQ(Form->FindComponent("Label1"), nullptr);
}

// --- values taken from the parent --------------------------------------------------------------

TEST_F(FormFixture, FontFlowsDownWhileParentFontHolds) {
    // The form starts with ParentFont false, the label with it true.
    EXPECT_FALSE(Form->ParentFont());
    EXPECT_TRUE(Label->ParentFont());
    Form->Font()->SetCharset(204);
    EXPECT_EQ(Panel->Font()->Charset(), 204);
    EXPECT_EQ(Label->Font()->Charset(), 204);
    EXPECT_TRUE(Label->ParentFont()); // taken, not written

    // Writing any font attribute ends inheritance, so the next form change reaches the panel but
    // stops before the label.
    Label->Font()->SetName("Arial");
    EXPECT_FALSE(Label->ParentFont());
    Form->Font()->SetCharset(1);
    EXPECT_EQ(Panel->Font()->Charset(), 1);
    EXPECT_EQ(Label->Font()->Charset(), 204); // its own now

    // Turning ParentFont back on takes the whole parent font, so the label's own name is dropped
    // too.
    Label->SetParentFont(true);
    EXPECT_EQ(Label->Font()->Charset(), 1);
    EXPECT_EQ(Label->Font()->Name(), TFont::DefaultName);
}

// One row per inherited value: writing it on the form reaches the label through the panel;
// writing it on the label makes the label's flag false.
TEST_F(FormFixture, InheritedValuesTable) {
    // Each row names how to write the value, how to check that it arrived, and how to read and set
    // the matching Parent flag.
    struct TCase {
        const char* Name;
        std::function<void(TControl&)> Write;
        std::function<bool(const TControl&)> HasWritten;
        std::function<bool(const TControl&)> Flag;
        std::function<void(TControl&, bool)> SetFlag;
    };
    const TCase cases[] = {
        {"BiDiMode", [](TControl& c) { c.SetBiDiMode(bdRightToLeft); },
         [](const TControl& c) { return c.BiDiMode() == bdRightToLeft; },
         [](const TControl& c) { return c.ParentBiDiMode(); },
         [](TControl& c, bool v) { c.SetParentBiDiMode(v); }},
        {"Color", [](TControl& c) { c.SetColor(clInfoBk); },
         [](const TControl& c) { return c.Color() == clInfoBk; },
         [](const TControl& c) { return c.ParentColor(); },
         [](TControl& c, bool v) { c.SetParentColor(v); }},
        {"ShowHint", [](TControl& c) { c.SetShowHint(true); },
         [](const TControl& c) { return c.ShowHint(); },
         [](const TControl& c) { return c.ParentShowHint(); },
         [](TControl& c, bool v) { c.SetParentShowHint(v); }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TOwned<TForm> form(Create<TForm>(nullptr));
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        auto* label = new TLabel(form.get());
        label->SetParent(panel);
        auto* own = new TLabel(form.get());
        own->SetParent(panel);
        // own opts out before the form is written, so it must keep its own value.
        test.SetFlag(*own, false);

        test.Write(*form);
        EXPECT_TRUE(test.HasWritten(*label));
        EXPECT_TRUE(test.Flag(*label));
        EXPECT_FALSE(test.HasWritten(*own));

        // Uses a fresh form whose value is never written, so setting the flag back can be seen to
        // undo the label's own write.
        TOwned<TForm> fresh(Create<TForm>(nullptr));
        auto* written = new TLabel(fresh.get());
        written->SetParent(fresh.get());
        test.Write(*written);
        EXPECT_FALSE(test.Flag(*written));
        test.SetFlag(*written, true); // takes the (unwritten) parent value back
        EXPECT_FALSE(test.HasWritten(*written));

        // A control joining a parent takes the parent's value.
        auto* late = new TLabel(form.get());
        EXPECT_FALSE(test.HasWritten(*late));
        late->SetParent(panel);
        EXPECT_TRUE(test.HasWritten(*late));
    }
}

// --- view notices ------------------------------------------------------------------------------

TEST_F(FormFixture, ViewHearsOfEveryVisibleChangeOnce) {
    // Notices are recorded only while this view exists.
    TRecordingView view;
    Label->SetCaption("Hello");
    Label->SetCaption("Hello"); // unchanged: no notice
    Label->SetHint("A hint");
    Label->SetBounds(1, 2, 30, 40);
    Label->SetVisible(false);
    // The label takes its colour from the panel, so it gets a colour notice too, after the
    // panel's.
    Panel->SetColor(clRed);
    EXPECT_EQ(view.Take(), (std::vector<String>{"property Label1.Caption", "property Label1.Hint",
                                                "property Label1.Bounds",
                                                "property Label1.Visible",
                                                "property Panel1.Color",
                                                "property Label1.Color"}));

    // One font change on the form gives one notice each to the form, the panel and the label, in
    // that order.
    Form->Font()->SetStyle(FontStyleSet({fsBold}));
    EXPECT_EQ(view.Take(), (std::vector<String>{"property Form1.Font", "property Panel1.Font",
                                                "property Label1.Font"}));
}

TEST_F(FormFixture, ViewHearsOfListsOncePerUpdateBracket) {
    auto* memo = new TMemo(Form.get());
    memo->SetName("Memo1");
    auto* tree = new TTreeView(Form.get());
    tree->SetName("Tree1");
    auto* bar = new TStatusBar(Form.get());
    bar->SetName("Bar1");
    auto* grid = new TDBGrid(Form.get());
    grid->SetName("Grid1");
    TRecordingView view;

    // The bracketed edits give one notice; the lone Delete gives the second.
    memo->Lines()->BeginUpdate();
    memo->Lines()->Add("one");
    memo->Lines()->Add("two");
    memo->Lines()->SetStrings(0, "uno");
    memo->Lines()->EndUpdate();
    memo->Lines()->Delete(1);
    EXPECT_EQ(view.Take(), (std::vector<String>{"list Memo1.Lines", "list Memo1.Lines"}));

    tree->Items()->BeginUpdate();
    TTreeNode* root = tree->Items()->Add(nullptr, "R");
    tree->Items()->AddChild(root, "C");
    tree->Items()->EndUpdate();
    // Renaming a node counts as a change to the tree's item list.
    root->SetText("Root");
    EXPECT_EQ(view.Take(), (std::vector<String>{"list Tree1.Items", "list Tree1.Items"}));

    // Outside a bracket each panel or column edit gives one notice, and so do the field name and
    // the title caption.
    bar->Panels()->Add();
    bar->Panels()->Items(0)->SetText("Ready");
    grid->Columns()->Add()->SetFieldName("Name");
    grid->Columns()->Items(0)->Title()->SetCaption("Name of the thing");
    EXPECT_EQ(view.Take(), (std::vector<String>{"list Bar1.Panels", "list Bar1.Panels",
                                                "list Grid1.Columns", "list Grid1.Columns",
                                                "list Grid1.Columns"}));
}

TEST_F(FormFixture, ViewHearsOfStructureAndDestruction) {
    TRecordingView view;
    auto* button = new TButton(Form.get());
    button->SetName("Button1");
    button->SetParent(Panel);
    button->Free();
    // Setting the parent and freeing give one parent notice and one destroying notice between
    // them.
    EXPECT_EQ(view.Take(),
              (std::vector<String>{"parent Button1", "destroying Button1"}));

    // A form's destruction: one notice per control, nothing else from the dying controls.
    Form.reset();
    // The form comes first; then its controls, label before panel, with no other notices from
    // them.
    EXPECT_EQ(view.Take(), (std::vector<String>{"destroying Form1", "destroying Label1",
                                                "destroying Panel1"}));
}

// A notice's property is known by its number, looked up while compiling.
static_assert(TViewProperty("Caption").Id() == vpCaption);
static_assert(TViewProperty("WordWrap").Name() == "WordWrap");
static_assert(TViewProperty().Id() == vpNone && TViewProperty().Name().empty());

TEST_F(FormFixture, ViewHearsOfTextUnderTheNameTheClassPublishes) {
    auto* edit = new TEdit(Form.get());
    edit->SetName("Edit1");
    TRecordingView view;
    // An edit's text is reported as Text, a label's as Caption.
    edit->SetText("typed");
    Label->SetText("shown");
    EXPECT_EQ(view.Take(), (std::vector<String>{"property Edit1.Text", "property Label1.Caption"}));
}

TEST(ViewDetached, NoticesStopWhenTheViewGoes) {
    TOwned<TLabel> label(Create<TLabel>(nullptr));
    std::vector<String> lines;
    {
        TRecordingView view;
        label->SetCaption("a");
        lines = view.Take();
    }
    label->SetCaption("b"); // no view attached: nothing to reach, nothing to crash
    // An unnamed control is reported under its class name.
    EXPECT_EQ(lines, std::vector<String>{"property TLabel.Caption"});
    EXPECT_EQ(AttachedView(), nullptr);
}

// --- published properties ---------------------------------------------------------------------

TEST(PublishedProperties, FoundIgnoringCaseWithKinds) {
    // Registration makes classes findable by name, and property lookup ignores case; the Parent
    // flags report the enumeration kind.
    RegisterControlClasses();
    struct TCase {
        const char* Class;
        const char* Property;
        TTypeKind Kind;
    };
    const TCase cases[] = {
        {"TLabel", "caption", tkLString},     {"TLabel", "HINT", tkLString},
        {"TLabel", "Font", tkClass},          {"TLabel", "parentfont", tkEnumeration},
        {"TLabel", "BiDiMode", tkEnumeration}, {"TForm", "ParentBiDiMode", tkEnumeration},
        {"TComboBox", "Items", tkClass},      {"TComboBox", "itemindex", tkInteger},
        {"TMemo", "Lines", tkClass},          {"TTreeView", "Items", tkClass},
        {"TListView", "Columns", tkClass},    {"TDBGrid", "Columns", tkClass},
        {"TStatusBar", "Panels", tkClass},    {"TRadioGroup", "Items", tkClass},
        {"TForm", "BorderIcons", tkSet},      {"TForm", "OnCreate", tkMethod},
        {"TMenuItem", "Caption", tkLString},  {"TToolButton", "DropdownMenu", tkClass},
        {"TLabeledEdit", "EditLabel", tkClass}, {"TEdit", "Text", tkLString},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(String(test.Class) + "." + test.Property);
        const TClassInfo* info = FindClass(test.Class);
        ASSERT_NE(info, nullptr);
        const TPropInfo* prop = GetPropInfo(*info, test.Property);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->Kind, test.Kind);
    }
    // What a class does not show, it does not publish: the localizer must not find it.
    EXPECT_EQ(GetPropInfo(TEdit::StaticClass(), "Caption"), nullptr);
    EXPECT_EQ(GetPropInfo(TMemo::StaticClass(), "Text"), nullptr);
    EXPECT_EQ(GetPropInfo(TSplitter::StaticClass(), "Caption"), nullptr);
    EXPECT_EQ(GetPropInfo(TListView::StaticClass(), "Items"), nullptr);
}

TEST(PublishedProperties, DefaultsAreNotStored) {
    TOwned<TForm> form(Create<TForm>(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    // A property counts as stored only if it is found and its stored test passes; a missing one
    // also fails the expectation.
    auto stored = [](const TObject& o, const char* name) {
        const TPropInfo* prop = GetPropInfo(o, name);
        EXPECT_NE(prop, nullptr) << name;
        return prop != nullptr && prop->IsStored(o);
    };
    // A new label on a form stores none of these values.
    for (const char* name : {"Caption", "Hint", "Font", "ParentFont", "BiDiMode", "Color",
                             "ShowHint", "Visible", "Enabled", "AutoSize", "Align"}) {
        EXPECT_FALSE(stored(*label, name)) << name;
    }
    EXPECT_TRUE(stored(*label, "Left")); // bounds are always stored

    label->SetCaption("Sample");
    label->Font()->SetCharset(204);
    label->SetBiDiMode(bdLeftToRight); // the default value, but its own now
    label->SetShowHint(true);
    // A written value is stored, and so is its Parent flag, which is now false.
    for (const char* name : {"Caption", "Font", "ParentFont", "BiDiMode", "ParentBiDiMode",
                             "ShowHint", "ParentShowHint"}) {
        EXPECT_TRUE(stored(*label, name)) << name;
    }

    // A form stores its font and client size, never its outer size.
    EXPECT_TRUE(stored(*form, "Font"));
    EXPECT_TRUE(stored(*form, "ClientWidth"));
    EXPECT_FALSE(stored(*form, "Width"));
    EXPECT_FALSE(stored(*form, "Visible"));
    // A form's ParentFont reads as 0.
    EXPECT_EQ(GetOrdProp(*form, *GetPropInfo(*form, "ParentFont")), 0);
}

TEST(PublishedProperties, GridTitleFallsBackToTheFieldName) {
    TOwned<TDBGrid> grid(Create<TDBGrid>(nullptr));
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName("CustNo");
    TColumnTitle* title = column->Title();
    const TPropInfo* caption = GetPropInfo(*title, "Caption");
    ASSERT_NE(caption, nullptr);
    // An unset title caption reads as the field name and is not stored.
    EXPECT_EQ(GetStrProp(*title, *caption), "CustNo");
    EXPECT_FALSE(caption->IsStored(*title));

    SetStrProp(*title, *caption, "Customer");
    EXPECT_EQ(title->Caption(), "Customer");
    EXPECT_TRUE(caption->IsStored(*title));
    // Once set, the caption no longer follows the field name.
    column->SetFieldName("Other");
    EXPECT_EQ(title->Caption(), "Customer");

    title->SetCaption(""); // an empty caption of its own is still its own
    EXPECT_EQ(title->Caption(), "");
    // RestoreDefaults drops the caption of its own, so it follows the current field name again.
    title->RestoreDefaults();
    EXPECT_EQ(title->Caption(), "Other");
}

TEST(PublishedProperties, EveryRegisteredClassCanBeCreatedByName) {
    RegisterControlClasses();
    RegisterControlClasses(); // idempotent
    TOwned<TForm> root(Create<TForm>(nullptr));
    for (const char* name :
         {"TForm", "TFrame", "TMainMenu", "TPopupMenu", "TMenuItem", "TImageList", "TLabel",
          "TEdit", "TLabeledEdit", "TMemo", "TButton", "TCheckBox", "TComboBox", "TListBox",
          "TGroupBox", "TStaticText", "TPanel", "TRadioGroup", "TSplitter", "TImage",
          "TPageControl", "TTabSheet", "TTreeView", "TListView", "TStatusBar", "TToolBar",
          "TToolButton", "TDBGrid"}) {
        SCOPED_TRACE(name);
        const TClassInfo* info = FindClass(name);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->Factory(), nullptr);
        // Each factory creates an instance owned by the given component, and its class name must
        // match the registered name.
        TComponent* instance = info->Factory()(root.get());
        EXPECT_EQ(instance->ClassName(), name);
        EXPECT_EQ(instance->Owner(), root.get());
    }
}
