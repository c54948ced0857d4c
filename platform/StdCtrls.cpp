/*
 * Implements the standard controls (label, edit, memo, button, check box, combo box, list box,
 * group box and static text), their published property tables, and the enum tables those use. Most
 * setters hand the field, the value and the property name to SetViewProperty; change events are
 * held back while csLoading is set. Combo and list boxes share TSelectableItems, which owns a
 * TSortedItems line list and a selection index. It parks an ItemIndex read during loading until
 * Loaded, moves the selection with line edits, and tells the control whether the index moved.
 * TSortedItems puts off sorting a sorted list until the outermost update bracket closes.
 */
#include "platform/StdCtrls.h"

#include "platform/Forms.h"

namespace xo {

using namespace controls_detail;

namespace {

// Validates a selection index against a list: -1 to Count - 1.
void CheckItemIndex(int index, const TStrings& items) {
    // -1 means no selection: with 3 lines, -1 to 2 pass, while -2 and 3 throw.
    if (index < -1 || index >= items.Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
}

} // namespace

// Each enum table is a function-local static, built on the first call and shared by every later
// one.
const TEnumInfo& TextLayoutEnum() {
    static const TEnumInfo info("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
    return info;
}

const TEnumInfo& ScrollStyleEnum() {
    static const TEnumInfo info("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    return info;
}

const TEnumInfo& CheckBoxStateEnum() {
    static const TEnumInfo info("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
    return info;
}

const TEnumInfo& ComboBoxStyleEnum() {
    static const TEnumInfo info("TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList",
                                                   "csOwnerDrawFixed", "csOwnerDrawVariable"});
    return info;
}

const TEnumInfo& StaticBorderStyleEnum() {
    static const TEnumInfo info("TStaticBorderStyle", {"sbsNone", "sbsSingle", "sbsSunken"});
    return info;
}

// --- TCustomLabel ------------------------------------------------------------------------------

XO_PUBLISH(TCustomLabel) {}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    // A label starts at 0,0 with a size of 65 by 17.
    InitBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment alignment) {
    SetViewProperty(*this, FAlignment, alignment, "Alignment");
}

void TCustomLabel::SetAutoSize(bool autoSize) {
    SetViewProperty(*this, FAutoSize, autoSize, "AutoSize");
}

void TCustomLabel::SetWordWrap(bool wordWrap) {
    SetViewProperty(*this, FWordWrap, wordWrap, "WordWrap");
}

void TCustomLabel::SetLayout(TTextLayout layout) {
    SetViewProperty(*this, FLayout, layout, "Layout");
}

void TCustomLabel::SetTransparent(bool transparent) {
    SetViewProperty(*this, FTransparent, transparent, "Transparent");
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
    // FFocusControl holds the reference so that Notification can release it when that control
    // goes.
    FFocusControl.Set(control);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    // The base class handles the notice first; FFocusControl then drops its reference if the
    // component it holds is leaving.
    TGraphicControl::Notification(component, operation);
    FFocusControl.Released(component, operation);
}

XO_PUBLISH(TLabel) {
    PublishBounds(p);
    PublishAlign(p);
    p.Enum("Alignment", AlignmentEnum(), &TLabel::Alignment, &TLabel::SetAlignment,
           taLeftJustify);
    PublishAnchors(p);
    p.Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
    PublishBiDiMode(p);
    PublishCaption(p);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p);
    p.Bool("Enabled", &TLabel::Enabled, &TLabel::SetEnabled, true);
    p.Obj<TWinControl>("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    PublishFont(p);
    PublishHint(p);
    p.Enum("Layout", TextLayoutEnum(), &TLabel::Layout, &TLabel::SetLayout, tlTop);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
    p.Bool("Visible", &TLabel::Visible, &TLabel::SetVisible, true);
    p.Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
    PublishOnClick(p);
}

// --- TCustomEdit -------------------------------------------------------------------------------

XO_PUBLISH(TCustomEdit) {}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    // The parent flag and colour start at the values published for ParentColor (false) and Color
    // (clWindow).
    InitParentFlags(false, clWindow);
    InitBounds(0, 0, 121, 21);
}

void TCustomEdit::SetReadOnly(bool readOnly) {
    SetViewProperty(*this, FReadOnly, readOnly, "ReadOnly");
}

void TCustomEdit::SetMaxLength(int maxLength) {
    // Negative lengths are stored as 0, so -5 becomes 0.
    if (maxLength != FMaxLength) {
        FMaxLength = maxLength < 0 ? 0 : maxLength;
        Notify(vcProperty, "MaxLength");
    }
}

void TCustomEdit::SetText(const String& text) {
    // Equal text returns before the base setter, so no OnChange fires. While loading, the text is
    // set without Change.
    if (text == Text()) {
        return;
    }
    TWinControl::SetText(text);
    if (!HasState(csLoading)) {
        Change();
    }
}

void TCustomEdit::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

XO_PUBLISH(TEdit) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, false, clWindow);
    PublishCursor(p);
    p.Bool("Enabled", &TEdit::Enabled, &TEdit::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Int("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength, 0);
    PublishParentBiDiMode(p);
    PublishParentColor(p, false);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, false);
    PublishText(p);
    p.Bool("Visible", &TEdit::Visible, &TEdit::SetVisible, true);
    p.Event<void(TObject*)>("OnChange", &TEdit::OnChange);
    PublishOnClick(p);
}

// --- TCustomMemo -------------------------------------------------------------------------------

XO_PUBLISH(TCustomMemo) {}

TCustomMemo::TCustomMemo(TComponent* owner)
    : TCustomEdit(owner), FLines(new TControlStrings(this, "Lines")) {
    InitBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() {
    FLines->Free();
}

void TCustomMemo::SetLines(TStrings* lines) {
    // Assign copies the given lines into the memo's own list, and the memo keeps ownership of
    // FLines.
    FLines->Assign(lines);
}

void TCustomMemo::SetText(const String& text) {
    // The memo's text is written through its lines; LinesChanged is where the control's own text
    // is brought in step.
    FLines->SetText(text);
}

void TCustomMemo::LinesChanged(TControlStrings& lines) {
    // The control's text is updated before Change, so OnChange already reads the new lines through
    // Text(). Loading gets no Change.
    InitText(FLines->Text());
    TCustomEdit::LinesChanged(lines);
    if (!HasState(csLoading)) {
        Change();
    }
}

void TCustomMemo::SetWordWrap(bool wordWrap) {
    SetViewProperty(*this, FWordWrap, wordWrap, "WordWrap");
}

void TCustomMemo::SetScrollBars(TScrollStyle scrollBars) {
    SetViewProperty(*this, FScrollBars, scrollBars, "ScrollBars");
}

void TCustomMemo::SetAlignment(TAlignment alignment) {
    SetViewProperty(*this, FAlignment, alignment, "Alignment");
}

XO_PUBLISH(TMemo) {
    PublishBounds(p);
    PublishAlign(p);
    p.Enum("Alignment", AlignmentEnum(), &TMemo::Alignment, &TMemo::SetAlignment, taLeftJustify);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, false, clWindow);
    PublishCursor(p);
    p.Bool("Enabled", &TMemo::Enabled, &TMemo::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Obj<TStrings>("Lines", &TMemo::Lines, &TMemo::SetLines);
    p.Int("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength, 0);
    PublishParentBiDiMode(p);
    PublishParentColor(p, false);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly, false);
    p.Enum("ScrollBars", ScrollStyleEnum(), &TMemo::ScrollBars, &TMemo::SetScrollBars, ssNone);
    p.Bool("Visible", &TMemo::Visible, &TMemo::SetVisible, true);
    p.Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true);
    p.Event<void(TObject*)>("OnChange", &TMemo::OnChange);
    PublishOnClick(p);
}

// --- TButton -----------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    InitBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool value) {
    SetViewProperty(*this, FDefault, value, "Default");
}

void TButton::SetCancel(bool value) {
    SetViewProperty(*this, FCancel, value, "Cancel");
}

void TButton::Click() {
    // A button with a ModalResult sets it on its parent form before the click handlers run, so
    // OnClick sees the form's new ModalResult. Without a form, only the click happens.
    if (FModalResult != mrNone) {
        if (TCustomForm* form = GetParentForm(false)) {
            form->SetModalResult(FModalResult);
        }
    }
    TWinControl::Click();
}

XO_PUBLISH(TButton) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    p.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
    PublishCaption(p);
    PublishCursor(p);
    p.Bool("Default", &TButton::Default, &TButton::SetDefault, false);
    p.Bool("Enabled", &TButton::Enabled, &TButton::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, mrNone);
    PublishParentBiDiMode(p);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Visible", &TButton::Visible, &TButton::SetVisible, true);
    PublishOnClick(p);
}

// --- TCustomCheckBox ---------------------------------------------------------------------------

XO_PUBLISH(TCustomCheckBox) {}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TWinControl(owner) {
    InitBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetState(TCheckBoxState state) {
    // Every real state change outside loading raises Click, whether it comes from Toggle or from a
    // property write. Loading sets the state without it.
    if (state == FState) {
        return;
    }
    FState = state;
    Notify(vcProperty, "State");
    if (!HasState(csLoading)) {
        Click();
    }
}

void TCustomCheckBox::Toggle() {
    // The cycle runs unchecked, checked, grayed (only with AllowGrayed), then unchecked. Without
    // AllowGrayed, checked goes straight back to unchecked.
    switch (FState) {
    case cbUnchecked:
        SetState(cbChecked);
        break;
    case cbChecked:
        SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbUnchecked);
        break;
    }
}

XO_PUBLISH(TCheckBox) {
    PublishBounds(p);
    PublishAlign(p);
    p.Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed, false);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishCaption(p);
    p.Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p);
    p.Bool("Enabled", &TCheckBox::Enabled, &TCheckBox::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    // Checked covers the two plain states; State is stored for the third only.
    p.Enum("State", CheckBoxStateEnum(), &TCheckBox::State, &TCheckBox::SetState)
        .StoredIf([](const TCheckBox& c) { return c.State() == cbGrayed; });
    p.Bool("Visible", &TCheckBox::Visible, &TCheckBox::SetVisible, true);
    PublishOnClick(p);
}

// --- sorted item lists -------------------------------------------------------------------------

namespace {

// The items of a combo box or list box. Kept sorted by the control, such a list cannot take a
// rewrite of a line in place: the line would move to its sorted place at once, so that the next
// rewrite by position meets another line, and a text equal to another line falls under the
// duplicates rule. Inside an update bracket (as a whole list is rewritten), lines of a sorted list
// are therefore rewritten where they are, additions are appended, and the list sorts itself once
// when the outermost bracket closes, keeping every line, equal ones included, and the selection
// by position. Outside a bracket a rewrite moves the line to its place, as before.
class TSortedItems : public TControlStrings {
public:
    using TControlStrings::TControlStrings;

    void Put(int index, const String& text) override {
        // Only a sorted list inside a bracket drops its sorted flag. The qualified call reaches
        // TStringList::SetSorted directly, and FSortPending records that a sort is owed.
        if (Sorted() && UpdateCount() > 0) {
            // Unsorted until the bracket closes: rewrites and additions stay where they are put.
            TStringList::SetSorted(false);
            FSortPending = true;
        }
        TControlStrings::Put(index, text);
    }

protected:
    void SetUpdateState(bool updating) override {
        // The deferred sort runs before the base class ends the bracket, so the bracket's single
        // change notice covers the list already sorted.
        if (!updating && FSortPending) {
            FSortPending = false;
            // The bracket owes its change notice already; the sort adds none of its own.
            FQuiet = true;
            // FQuiet is reset on a throw as well, so later changes are not silenced.
            try {
                TStringList::SetSorted(true);
            } catch (...) {
                FQuiet = false;
                throw;
            }
            FQuiet = false;
        }
        TControlStrings::SetUpdateState(updating);
    }
    void Changing() override {
        // While FQuiet is set, the Changing and Changed pair of the deferred sort is swallowed.
        if (!FQuiet) {
            TControlStrings::Changing();
        }
    }
    void Changed() override {
        if (!FQuiet) {
            TControlStrings::Changed();
        }
    }

private:
    // Set from the first in-bracket Put on a sorted list until the bracket closes.
    bool FSortPending = false;
    // Set only while the deferred sort runs.
    bool FQuiet = false;
};

} // namespace

// --- TSelectableItems ----------------------------------------------------------------------------

TSelectableItems::TSelectableItems(TControl* control, TViewProperty property)
    : FControl(control), FItems(new TSortedItems(control, property)) {}

TSelectableItems::~TSelectableItems() {
    // TSelectableItems owns the line list it created and frees it here.
    FItems->Free();
}

bool TSelectableItems::Moved(int old) {
    // The index is compared with its value before the step. Only a real move notifies ItemIndex,
    // and the result tells the control whether to refresh the line it shows.
    if (FSelection.Index() == old) {
        return false;
    }
    FControl->Notify(vcProperty, "ItemIndex");
    return true;
}

bool TSelectableItems::Select(int index, bool loading) {
    // While loading, the index is only parked, unchecked, because Loaded applies it once the items
    // are in; it returns false since nothing moved. Otherwise an out-of-range index throws before
    // the selection changes.
    if (loading) {
        FPendingIndex = index;
        return false;
    }
    CheckItemIndex(index, *FItems);
    return Set(index);
}

bool TSelectableItems::Set(int index) {
    // No range check here: callers pass a checked index or an IndexOf result, where -1 selects
    // none.
    const int old = FSelection.Index();
    FSelection.Set(index);
    return Moved(old);
}

bool TSelectableItems::ApplyPending(bool outsideSelectsNone) {
    // The pending index is consumed either way. Example: pending 5 with 3 items; the combo box
    // (outsideSelectsNone true) selects none, while the list box keeps its current selection.
    int index = FPendingIndex;
    FPendingIndex = -1;
    if (index < -1 || index >= FItems->Count()) {
        if (!outsideSelectsNone) {
            return false;
        }
        index = -1;
    }
    return Set(index);
}

bool TSelectableItems::Follow(TControl::TLineEdit edit, int index) {
    // The selection shifts with inserted and deleted lines, and a clear ends it. The control is
    // notified only if the index actually moved.
    const int old = FSelection.Index();
    switch (edit) {
    case TControl::leInserted:
        FSelection.Inserted(index);
        break;
    case TControl::leDeleted:
        FSelection.Deleted(index);
        break;
    case TControl::leCleared:
        FSelection.Cleared();
        break;
    }
    return Moved(old);
}

void TSelectableItems::SetSorted(bool sorted) {
    if (sorted == FItems->Sorted()) {
        return;
    }
    // Sorting reports its change when the bracket closes, after the selection has ended.
    InUpdate(*FItems, [&] {
        FItems->SetSorted(sorted);
        // Only turning sorting on reorders the lines, so only then does a selection kept by
        // position lose its line and end.
        if (sorted) {
            Follow(TControl::leCleared, -1);
        }
    });
}

// --- TCustomComboBox ---------------------------------------------------------------------------

XO_PUBLISH(TCustomComboBox) {}

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), FList(this, "Items") {
    InitParentFlags(false, clWindow);
    InitBounds(0, 0, 145, 21);
}

void TCustomComboBox::SetItemIndex(int index) {
    // While loading, the index waits for Loaded. Otherwise a moved selection refreshes the text of
    // a list style.
    if (HasState(csLoading)) {
        FList.Select(index, true);
        return;
    }
    if (FList.Select(index, false)) {
        ShowSelectedLine();
    }
    // For the edit styles, the selected line is copied into the edit through the base setter,
    // skipping this class's SetText and its Change. An index of -1 leaves the typed text.
    if (index >= 0 && !IsListStyle()) {
        TWinControl::SetText(Items()->Get(index));
    }
}

void TCustomComboBox::SelectItem(int index) {
    // OnChange fires even when the index did not move.
    SetItemIndex(index);
    Change();
}

void TCustomComboBox::ShowSelectedLine() {
    // Only list styles show the selected line, and no selection shows empty text. Edit styles keep
    // what was typed.
    if (IsListStyle()) {
        TWinControl::SetText(FList.Index() >= 0 ? Items()->Get(FList.Index()) : String());
    }
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
    if (style == FStyle) {
        return;
    }
    FStyle = style;
    // Switching into a list style replaces the text with the selected line at once.
    Notify(vcProperty, "Style");
    ShowSelectedLine();
}

void TCustomComboBox::SetItemHeight(int height) {
    SetViewProperty(*this, FItemHeight, height, "ItemHeight");
}

void TCustomComboBox::SetText(const String& text) {
    // For list styles the text is a lookup: with items a, b and c, "b" selects 1, and an absent
    // text gives IndexOf -1 and clears the selection. This path raises no OnChange. While loading,
    // the text is stored as plain text.
    if (IsListStyle() && !HasState(csLoading)) {
        // The text of a list style is a line's: writing one selects it (or nothing).
        if (FList.Set(Items()->IndexOf(text))) {
            ShowSelectedLine();
        }
        return;
    }
    if (text == Text()) {
        return;
    }
    TWinControl::SetText(text);
    if (!HasState(csLoading)) {
        Change();
    }
}

void TCustomComboBox::Loaded() {
    // This runs after every property has been read, so a stored ItemIndex meets the loaded Items.
    // An index beyond them selects none.
    TWinControl::Loaded();
    if (FList.ApplyPending(true)) {
        ShowSelectedLine();
    }
}

void TCustomComboBox::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

void TCustomComboBox::LinesEdited(TControlStrings& lines, TLineEdit edit, int index) {
    (void)lines;
    // The selection index is kept in step with inserted, deleted or cleared lines.
    FList.Follow(edit, index);
}

void TCustomComboBox::LinesChanged(TControlStrings& lines) {
    TWinControl::LinesChanged(lines);
    // The selected line may have been rewritten.
    ShowSelectedLine();
}

XO_PUBLISH(TComboBox) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, false, clWindow);
    PublishCursor(p);
    p.Int("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount, 8);
    p.Bool("Enabled", &TComboBox::Enabled, &TComboBox::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Int("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight);
    p.Obj<TStrings>("Items", &TComboBox::Items, &TComboBox::SetItems);
    p.Int("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1);
    PublishParentBiDiMode(p);
    PublishParentColor(p, false);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted, false);
    p.Enum("Style", ComboBoxStyleEnum(), &TComboBox::Style, &TComboBox::SetStyle, csDropDown);
    // The text of a list style follows the selection and is not stored.
    p.Str("Text", &TComboBox::Text, &TComboBox::SetText, true).StoredIf([](const TComboBox& c) {
        // In the enum table's order, csDropDown and csSimple come before csDropDownList, so Text
        // is stored for the edit styles only.
        return c.Style() < csDropDownList;
    });
    p.Bool("Visible", &TComboBox::Visible, &TComboBox::SetVisible, true);
    p.Event<void(TObject*)>("OnChange", &TComboBox::OnChange);
    PublishOnClick(p);
}

// --- TCustomListBox ----------------------------------------------------------------------------

XO_PUBLISH(TCustomListBox) {}

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), FList(this, "Items") {
    // The parent flag and colour start as the edit's do, matching the published ParentColor and
    // Color.
    InitParentFlags(false, clWindow);
    InitBounds(0, 0, 121, 97);
}

void TCustomListBox::SetItemHeight(int height) {
    SetViewProperty(*this, FItemHeight, height, "ItemHeight");
}

void TCustomListBox::Loaded() {
    TWinControl::Loaded();
    // A stored index outside the loaded items is dropped and the current selection stays, unlike a
    // combo box.
    FList.ApplyPending(false);
}

void TCustomListBox::LinesEdited(TControlStrings& lines, TLineEdit edit, int index) {
    (void)lines;
    // There is no shown text to refresh, so the result of Follow is not needed.
    FList.Follow(edit, index);
}

XO_PUBLISH(TListBox) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, false, clWindow);
    PublishCursor(p);
    p.Bool("Enabled", &TListBox::Enabled, &TListBox::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Int("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight, 13);
    p.Obj<TStrings>("Items", &TListBox::Items, &TListBox::SetItems);
    PublishParentBiDiMode(p);
    PublishParentColor(p, false);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Sorted", &TListBox::Sorted, &TListBox::SetSorted, false);
    p.Bool("Visible", &TListBox::Visible, &TListBox::SetVisible, true);
    PublishOnClick(p);
}

// --- TCustomGroupBox ---------------------------------------------------------------------------

XO_PUBLISH(TCustomGroupBox) {}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner) {
    // A group box starts at 0,0 with a size of 185 by 105.
    InitBounds(0, 0, 185, 105);
}

XO_PUBLISH(TGroupBox) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishCaption(p);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p);
    p.Bool("Enabled", &TGroupBox::Enabled, &TGroupBox::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Visible", &TGroupBox::Visible, &TGroupBox::SetVisible, true);
    PublishOnClick(p);
}

// --- TCustomStaticText -------------------------------------------------------------------------

XO_PUBLISH(TCustomStaticText) {}

TCustomStaticText::TCustomStaticText(TComponent* owner) : TWinControl(owner) {
    // Static text starts at the label's 65 by 17, but as a windowed control rather than a graphic
    // one.
    InitBounds(0, 0, 65, 17);
}

void TCustomStaticText::SetAlignment(TAlignment alignment) {
    SetViewProperty(*this, FAlignment, alignment, "Alignment");
}

void TCustomStaticText::SetAutoSize(bool autoSize) {
    SetViewProperty(*this, FAutoSize, autoSize, "AutoSize");
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle style) {
    // The border style is one of sbsNone, sbsSingle or sbsSunken, and is published with sbsNone as
    // its default.
    SetViewProperty(*this, FBorderStyle, style, "BorderStyle");
}

XO_PUBLISH(TStaticText) {
    PublishBounds(p);
    PublishAlign(p);
    p.Enum("Alignment", AlignmentEnum(), &TStaticText::Alignment, &TStaticText::SetAlignment,
           taLeftJustify);
    PublishAnchors(p);
    p.Bool("AutoSize", &TStaticText::AutoSize, &TStaticText::SetAutoSize, true);
    PublishBiDiMode(p);
    p.Enum("BorderStyle", StaticBorderStyleEnum(), &TStaticText::BorderStyle,
           &TStaticText::SetBorderStyle, sbsNone);
    PublishCaption(p);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p);
    p.Bool("Enabled", &TStaticText::Enabled, &TStaticText::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Visible", &TStaticText::Visible, &TStaticText::SetVisible, true);
    PublishOnClick(p);
}

} // namespace xo
