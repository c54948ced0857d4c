// Standard controls: labels, edits, memos, buttons, check boxes, combo boxes, list boxes, group
// boxes and static texts.
//
// Selection of list controls (combo box, list box; radio group in ExtCtrls): ItemIndex is -1 for
// no selection or the index of the selected line, and stays on that line while the list changes
// (see TItemSelection). A new item list (Items->Assign, SetItems, Clear, SetText, SetCommaText,
// all of which clear the list first) therefore ends the selection, while rewriting lines in place
// (Items->SetStrings, as the localizer does inside an update bracket) keeps it. Deleting the
// selected line ends it too. A sorted list rewritten in place inside an update bracket takes the
// new lines where they are and sorts itself once when the bracket closes: every line stays (equal
// ones too) and the selection stays at its position. Setting ItemIndex outside -1 to Count - 1 raises EListError
// "List index out of bounds (%d)"; while the control is loading the value waits for Loaded, where
// one out of range becomes -1.
#pragma once

#include "platform/Controls.h"

namespace xo {

// The items of a list control and the line selected among them, the part that the combo box, the
// list box and the radio group share. It owns the item list, whose edits the control hears of
// (LinesEdited) and passes on to Follow; keeps the selection on its line while lines come and go
// (TItemSelection) and reports each move of it to the view as "ItemIndex"; and holds an ItemIndex
// written while the control loads until Loaded. A sorted list takes a rewrite inside an update
// bracket as described at the top of this file.
class TSelectableItems {
public:
    TSelectableItems(TControl* control, TViewProperty property);
    ~TSelectableItems();
    TSelectableItems(const TSelectableItems&) = delete;
    TSelectableItems& operator=(const TSelectableItems&) = delete;

    // Owned, never null.
    TControlStrings* Items() const { return FItems; }
    // Copies the lines of another list (clearing first, so the selection ends).
    void Assign(TStrings* items) { FItems->Assign(items); }
    int Index() const { return FSelection.Index(); }

    // ItemIndex written: while the control loads it waits for ApplyPending and false is
    // answered. Otherwise an index outside -1 .. Count - 1 raises EListError "List index out of
    // bounds (%d)"; then the line is selected. True when the selection moved.
    bool Select(int index, bool loading);
    // Moves the selection without checks; true when it moved.
    bool Set(int index);
    // At Loaded: the index written while loading, when within -1 .. Count - 1; one outside is
    // dropped, or with `outsideSelectsNone` taken as -1. True when the selection moved.
    bool ApplyPending(bool outsideSelectsNone);
    // Follows an edit of the lines; true when the selection moved.
    bool Follow(TControl::TLineEdit edit, int index);
    bool Sorted() const { return FItems->Sorted(); }
    // Making the list sorted sorts it and ends the selection; the list reports its change after
    // the selection has ended.
    void SetSorted(bool sorted);

private:
    bool Moved(int old);

    TControl* FControl;
    TControlStrings* FItems;
    TItemSelection FSelection;
    int FPendingIndex = -1;
};

enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
const TEnumInfo& TextLayoutEnum();

class TCustomLabel : public TGraphicControl {
    XO_CLASS(TCustomLabel, TGraphicControl)

    explicit TCustomLabel(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wordWrap);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout layout);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);
    // The control that a click on the label's accelerator focuses; a reference.
    TWinControl* FocusControl() const { return FFocusControl.Get(); }
    void SetFocusControl(TWinControl* control);

    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponentRef<TWinControl> FFocusControl{this};
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
};

class TLabel : public TCustomLabel {
    XO_CLASS(TLabel, TCustomLabel)
    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

class TCustomEdit : public TWinControl {
    XO_CLASS(TCustomEdit, TWinControl)

    explicit TCustomEdit(TComponent* owner);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int maxLength);
    void SetText(const String& text) override;

    TNotifyEvent OnChange;
    // Raises OnChange; runs after every change of the text (not while loading).
    virtual void Change();

protected:
    TViewProperty TextProperty() const override { return vpText; }

private:
    int FMaxLength = 0;
    bool FReadOnly = false;
};

class TEdit : public TCustomEdit {
    XO_CLASS(TEdit, TCustomEdit)
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
const TEnumInfo& ScrollStyleEnum();

// A multi-line edit: its text is its Lines, joined by CR LF.
class TCustomMemo : public TCustomEdit {
    XO_CLASS(TCustomMemo, TCustomEdit)

    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    // Owned, never null; SetLines copies.
    TStrings* Lines() const { return FLines; }
    void SetLines(TStrings* lines);
    // Replaces the lines by those of the text.
    void SetText(const String& text) override;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wordWrap);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle scrollBars);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);

protected:
    void LinesChanged(TControlStrings& lines) override;

private:
    TControlStrings* FLines;
    TScrollStyle FScrollBars = ssNone;
    TAlignment FAlignment = taLeftJustify;
    bool FWordWrap = true;
};

class TMemo : public TCustomMemo {
    XO_CLASS(TMemo, TCustomMemo)
    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

class TButton : public TWinControl {
    XO_CLASS(TButton, TWinControl)

    explicit TButton(TComponent* owner);

    // The button that Enter presses on its form, and the one that Escape presses.
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value);
    // When not mrNone, a click sets this result on the nearest form, which ends a modal showing.
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult result) { FModalResult = result; }

    void Click() override;

private:
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

enum TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };
const TEnumInfo& CheckBoxStateEnum();

class TCustomCheckBox : public TWinControl {
    XO_CLASS(TCustomCheckBox, TWinControl)

    explicit TCustomCheckBox(TComponent* owner);

    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    // A change raises OnClick, except while loading.
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool allowGrayed) { FAllowGrayed = allowGrayed; }
    // Steps to the next state (unchecked, checked, grayed when allowed), as a user click does.
    void Toggle();

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
};

class TCheckBox : public TCustomCheckBox {
    XO_CLASS(TCheckBox, TCustomCheckBox)
    explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

enum TComboBoxStyle : std::uint8_t {
    csDropDown,
    csSimple,
    csDropDownList,
    csOwnerDrawFixed,
    csOwnerDrawVariable,
};
const TEnumInfo& ComboBoxStyleEnum();

// A combo box. In the list styles (csDropDownList and the owner-drawn ones) the text is the
// selected line's, empty without selection; in the editable styles it is free and a selection
// only copies its line into it.
class TCustomComboBox : public TWinControl {
    XO_CLASS(TCustomComboBox, TWinControl)

    explicit TCustomComboBox(TComponent* owner);

    // Owned, never null; SetItems copies (and so ends the selection).
    TStrings* Items() const { return FList.Items(); }
    void SetItems(TStrings* items) { FList.Assign(items); }
    int ItemIndex() const { return FList.Index(); }
    void SetItemIndex(int index);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle style);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int count) { FDropDownCount = count; }
    bool Sorted() const { return FList.Sorted(); }
    // Sorting the lines ends the selection.
    void SetSorted(bool sorted) { FList.SetSorted(sorted); }
    void SetText(const String& text) override;

    void Loaded() override;

    // Raised when the text changes, and when the user picks a line (SelectItem).
    TNotifyEvent OnChange;
    virtual void Change();
    // Picks a line as a user does: selects it and raises OnChange.
    void SelectItem(int index);

protected:
    TViewProperty TextProperty() const override { return vpText; }
    void LinesEdited(TControlStrings& lines, TLineEdit edit, int index) override;
    void LinesChanged(TControlStrings& lines) override;

private:
    bool IsListStyle() const { return FStyle >= csDropDownList; }
    // In the list styles the text is the selected line's.
    void ShowSelectedLine();

    TSelectableItems FList;
    int FItemHeight = 16;
    int FDropDownCount = 8;
    TComboBoxStyle FStyle = csDropDown;
};

class TComboBox : public TCustomComboBox {
    XO_CLASS(TComboBox, TCustomComboBox)
    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

class TCustomListBox : public TWinControl {
    XO_CLASS(TCustomListBox, TWinControl)

    explicit TCustomListBox(TComponent* owner);

    // Owned, never null; SetItems copies (and so ends the selection).
    TStrings* Items() const { return FList.Items(); }
    void SetItems(TStrings* items) { FList.Assign(items); }
    int ItemIndex() const { return FList.Index(); }
    void SetItemIndex(int index) { FList.Select(index, HasState(csLoading)); }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    bool Sorted() const { return FList.Sorted(); }
    // Sorting the lines ends the selection.
    void SetSorted(bool sorted) { FList.SetSorted(sorted); }

    void Loaded() override;

protected:
    void LinesEdited(TControlStrings& lines, TLineEdit edit, int index) override;

private:
    TSelectableItems FList;
    int FItemHeight = 13;
};

class TListBox : public TCustomListBox {
    XO_CLASS(TListBox, TCustomListBox)
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

class TCustomGroupBox : public TWinControl {
    XO_CLASS(TCustomGroupBox, TWinControl)
    explicit TCustomGroupBox(TComponent* owner);
};

class TGroupBox : public TCustomGroupBox {
    XO_CLASS(TGroupBox, TCustomGroupBox)
    explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

enum TStaticBorderStyle : std::uint8_t { sbsNone, sbsSingle, sbsSunken };
const TEnumInfo& StaticBorderStyleEnum();

class TCustomStaticText : public TWinControl {
    XO_CLASS(TCustomStaticText, TWinControl)

    explicit TCustomStaticText(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    TStaticBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TStaticBorderStyle style);

private:
    TAlignment FAlignment = taLeftJustify;
    TStaticBorderStyle FBorderStyle = sbsNone;
    bool FAutoSize = true;
};

class TStaticText : public TCustomStaticText {
    XO_CLASS(TStaticText, TCustomStaticText)
    explicit TStaticText(TComponent* owner) : TCustomStaticText(owner) {}
};

} // namespace xo
