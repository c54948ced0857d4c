/*
 * Implements the control model: enum metadata for the alignment, anchor and bevel properties, a
 * string list that tells its control of every edit, the base control with its parent link and
 * inherited values, and the container that keeps its children. Setters route changes into Notify,
 * which hands a TViewChange to the attached view unless the control is being destroyed. Inherited
 * values flow down: a container's ...Changed override calls each child's TakeParent..., which
 * raises FTakingFromParent so the child's own setter keeps its Parent... flag true. Parent and
 * child links stay symmetric: SetParent leaves the old parent before joining the new one, and both
 * destructors unlink.
 */
#include "platform/Controls.h"

#include <algorithm>

#include "platform/Forms.h"

namespace xo {

// Each enum accessor builds its TEnumInfo once, as a function-local static, with the names in
// ordinal order, so the name at position n is the one for ordinal n.
const TEnumInfo& AlignEnum() {
    static const TEnumInfo info("TAlign",
                                {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient",
                                 "alCustom"});
    return info;
}

const TEnumInfo& AlignmentEnum() {
    static const TEnumInfo info("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    return info;
}

const TEnumInfo& AnchorKindEnum() {
    static const TEnumInfo info("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
    return info;
}

const TEnumInfo& BevelCutEnum() {
    static const TEnumInfo info("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return info;
}

// --- TControlStrings ---------------------------------------------------------------------------

XO_PUBLISH(TControlStrings) {}

TControlStrings::TControlStrings(TControl* control, TViewProperty property)
    : FControl(control), FProperty(property) {}

// Each edit runs in an update bracket of its own, so that the control adjusts its selection before
// the list reports the change (which happens when the bracket closes).
template <class F>
void TControlStrings::Edit(F edit) {
    InUpdate(*this, edit);
}

void TControlStrings::InsertItem(int index, const String& text, TObject* object) {
    // Inserting through the overridden InsertItem tells the control which line moved, so a
    // selection at index 2 becomes 3 when a line goes in at 0.
    Edit([&] {
        TStringList::InsertItem(index, text, object);
        FControl->LinesEdited(*this, TControl::leInserted, index);
    });
}

int TControlStrings::AddObject(const String& text, TObject* object) {
    // Appending, or inserting at the sorted place, bypasses InsertItem; a duplicate that a sorted
    // list ignores inserts nothing.
    int index = -1;
    Edit([&] {
        int before = Count();
        index = TStringList::AddObject(text, object);
        // Counts are compared rather than trusting the index. With 3 lines before and 3 after, a
        // sorted list ignored the duplicate and the control hears nothing.
        if (Count() > before) {
            FControl->LinesEdited(*this, TControl::leInserted, index);
        }
    });
    return index;
}

// An unsorted write stays in place and sends no LinesEdited, so the selection stays on that line.
void TControlStrings::Put(int index, const String& text) {
    if (!Sorted()) {
        TStringList::Put(index, text);
        return;
    }
    // Delete and AddObject here are the overrides, so each opens its own bracket inside this one.
    // The control sees leDeleted then leInserted, but the view gets a single change. A selected
    // line rewritten this way loses its selection.
    Edit([&] {
        TObject* object = GetObject(index);
        Delete(index);
        AddObject(text, object);
    });
}

void TControlStrings::Delete(int index) {
    Edit([&] {
        TStringList::Delete(index);
        FControl->LinesEdited(*this, TControl::leDeleted, index);
    });
}

void TControlStrings::Clear() {
    Edit([&] {
        TStringList::Clear();
        FControl->LinesEdited(*this, TControl::leCleared, -1);
    });
}

// Sorting reports leCleared because any line may move, so no selection can be carried over.
void TControlStrings::Sort() {
    if (Sorted() || Count() < 2) {
        return; // already in order: nothing moves
    }
    Edit([&] {
        TStringList::Sort();
        FControl->LinesEdited(*this, TControl::leCleared, -1);
    });
}

// The base list's own reporting runs first; the control's LinesChanged then tells the view once
// for the bracket.
void TControlStrings::Changed() {
    TStringList::Changed();
    FControl->LinesChanged(*this);
}

// --- TControl ----------------------------------------------------------------------------------

XO_PUBLISH(TControl) {}

TControl::TControl(TComponent* owner) : TComponent(owner), FFont(new TFont) {
    // Any font change that TakeParentFont did not make clears ParentFont. FontChanged then runs,
    // and in a container it passes the font on to children.
    FFont->OnChange = [this](TObject*) {
        if (!FTakingFromParent) {
            FParentFont = false;
        }
        FontChanged();
    };
}

// The control leaves its parent first, so the parent's list never holds a freed child. The owned
// font goes last.
TControl::~TControl() {
    if (FParent != nullptr) {
        FParent->RemoveControl(this);
        FParent = nullptr;
    }
    FFont->Free();
}

void TControl::BeforeDestruction() {
    // Told once, while the control is still whole; the owner may have flagged it as destroying
    // already, which silences every other notice.
    NotifyView(vcDestroying, this);
    TComponent::BeforeDestruction();
}

void TControl::Notify(TViewChangeKind kind, TViewProperty property) {
    // No notice is sent without a view, or once csDestroying is set. The view slot goes with every
    // notice, so the view finds its widget directly.
    if (AttachedView() != nullptr && !HasState(csDestroying)) {
        AttachedView()->Changed(
            TViewChange{kind, this, property.Name(), 0, 0, FViewSlot, property.Id()});
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) {
        return;
    }
    if (parent != nullptr) {
        // Walks up from the new parent. If A holds B, then A.SetParent(B) meets A on the way up
        // and throws. The same happens for SetParent(this).
        const TControl* self = this;
        for (const TControl* p = parent; p != nullptr; p = p->FParent) {
            if (p == self) {
                throw EInvalidOperation("Control '%s' cannot be a child of '%s', which it holds",
                                        Name(), parent->Name());
            }
        }
    }
    if (FParent != nullptr) {
        TWinControl* old = FParent;
        // FParent is cleared before RemoveControl, so during the old parent's ControlRemoved the
        // child already reports no parent.
        FParent = nullptr;
        old->RemoveControl(this);
    }
    FParent = parent;
    if (parent != nullptr) {
        // Inheriting happens after insertion because the Take functions read FParent; each copies
        // only while its flag is still true.
        parent->InsertControl(this);
        if (FParentFont) {
            TakeParentFont();
        }
        if (FParentColor) {
            TakeParentColor();
        }
        if (FParentBiDiMode) {
            TakeParentBiDiMode();
        }
        if (FParentShowHint) {
            TakeParentShowHint();
        }
    }
    Notify(vcParent);
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

void TControl::SetParentComponent(TComponent* parent) {
    if (parent == nullptr) {
        SetParent(nullptr);
        return;
    }
    auto* winControl = dynamic_cast<TWinControl*>(parent);
    if (winControl == nullptr) {
        throw EInvalidOperation("A %s cannot hold the control '%s'", parent->ClassName(), Name());
    }
    SetParent(winControl);
}

TCustomForm* TControl::GetParentForm(bool topForm) const {
    TCustomForm* found = nullptr;
    // Keeps walking after a match when topForm is set. A control on form F2, which lies on form
    // F1, finds F2 as nearest and F1 as top.
    for (const TControl* c = this; c != nullptr; c = c->FParent) {
        if (auto* form = dynamic_cast<TCustomForm*>(const_cast<TControl*>(c))) {
            found = form;
            if (!topForm) {
                break;
            }
        }
    }
    return found;
}

void TControl::SetText(const String& text) {
    SetViewProperty(*this, FText, text, TextProperty());
}

void TControl::SetHint(const String& hint) {
    SetViewProperty(*this, FHint, hint, "Hint");
}

void TControl::SetShowHint(bool showHint) {
    // A direct write ends inheritance; only a write from TakeParentShowHint leaves the flag set.
    // SetColor and SetBiDiMode follow the same pattern.
    if (!FTakingFromParent) {
        FParentShowHint = false;
    }
    if (ChangeValue(FShowHint, showHint)) {
        ShowHintChanged();
    }
}

void TControl::SetParentShowHint(bool parentShowHint) {
    // Setting the flag to false keeps the current value. Setting it to true copies the parent's
    // value at once.
    if (parentShowHint == FParentShowHint) {
        return;
    }
    FParentShowHint = parentShowHint;
    if (parentShowHint) {
        TakeParentShowHint();
    }
}

void TControl::SetFont(TFont* font) {
    FFont->Assign(font);
}

void TControl::SetParentFont(bool parentFont) {
    if (parentFont == FParentFont) {
        return;
    }
    FParentFont = parentFont;
    if (parentFont) {
        TakeParentFont();
    }
}

void TControl::SetColor(TColor color) {
    if (!FTakingFromParent) {
        FParentColor = false;
    }
    if (ChangeValue(FColor, color)) {
        ColorChanged();
    }
}

void TControl::SetParentColor(bool parentColor) {
    if (parentColor == FParentColor) {
        return;
    }
    FParentColor = parentColor;
    if (parentColor) {
        TakeParentColor();
    }
}

void TControl::SetBiDiMode(TBiDiMode mode) {
    if (!FTakingFromParent) {
        FParentBiDiMode = false;
    }
    if (ChangeValue(FBiDiMode, mode)) {
        BiDiModeChanged();
    }
}

void TControl::SetParentBiDiMode(bool parentBiDiMode) {
    if (parentBiDiMode == FParentBiDiMode) {
        return;
    }
    FParentBiDiMode = parentBiDiMode;
    if (parentBiDiMode) {
        TakeParentBiDiMode();
    }
}

void TControl::SetCursor(TCursor cursor) {
    SetViewProperty(*this, FCursor, cursor, "Cursor");
}

void TControl::SetVisible(bool visible) {
    SetViewProperty(*this, FVisible, visible, "Visible");
}

void TControl::SetEnabled(bool enabled) {
    SetViewProperty(*this, FEnabled, enabled, "Enabled");
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes clamp to 0, so SetWidth(-5) stores 0. An unchanged rectangle sends nothing,
    // and one "Bounds" notice covers all four values.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) {
        return;
    }
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Notify(vcProperty, "Bounds");
}

void TControl::SetAlign(TAlign align) {
    SetViewProperty(*this, FAlign, align, "Align");
}

void TControl::SetAnchors(TAnchors anchors) {
    // Only the four anchor-kind bits survive, so 0x1F becomes 0x0F.
    anchors &= AllAnchors;
    SetViewProperty(*this, FAnchors, anchors, "Anchors");
}

void TControl::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TControl::FontChanged() {
    Notify(vcProperty, "Font");
}

void TControl::ColorChanged() {
    Notify(vcProperty, "Color");
}

void TControl::BiDiModeChanged() {
    Notify(vcProperty, "BiDiMode");
}

void TControl::ShowHintChanged() {
    Notify(vcProperty, "ShowHint");
}

// The base keeps no selection and ignores line edits; list controls override this.
void TControl::LinesEdited(TControlStrings& lines, TLineEdit edit, int index) {
    (void)lines;
    (void)edit;
    (void)index;
}

void TControl::LinesChanged(TControlStrings& lines) {
    Notify(vcList, lines.Property());
}

// The Init... helpers write fields without any notice and without touching the other Parent...
// flags. They are for constructors only.
void TControl::InitParentFlags(bool parentColor, TColor color) {
    FParentColor = parentColor;
    FColor = color;
}

void TControl::InitBounds(int left, int top, int width, int height) {
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
}

void TControl::TakeParentFont() {
    if (FParent == nullptr) {
        return;
    }
    // The flag brackets Assign so the font's OnChange handler leaves ParentFont true.
    FTakingFromParent = true;
    FFont->Assign(FParent->FFont);
    FTakingFromParent = false;
}

void TControl::TakeParentColor() {
    if (FParent == nullptr) {
        return;
    }
    FTakingFromParent = true;
    // Going through SetColor means ColorChanged runs when the value differs. A child that is
    // itself a container then passes the colour on to its own children, down the tree.
    SetColor(FParent->FColor);
    FTakingFromParent = false;
}

void TControl::TakeParentBiDiMode() {
    if (FParent == nullptr) {
        return;
    }
    FTakingFromParent = true;
    SetBiDiMode(FParent->FBiDiMode);
    FTakingFromParent = false;
}

void TControl::TakeParentShowHint() {
    if (FParent == nullptr) {
        return;
    }
    FTakingFromParent = true;
    SetShowHint(FParent->FShowHint);
    FTakingFromParent = false;
}

// --- TGraphicControl ---------------------------------------------------------------------------

XO_PUBLISH(TGraphicControl) {}

// --- TWinControl -------------------------------------------------------------------------------

XO_PUBLISH(TWinControl) {}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Children whose owner is being destroyed only leave: their owner frees them. Any other child
    // would outlive the window it lies in, so it goes with it.
    while (!FControls.empty()) {
        TControl* child = FControls.back();
        if (child->HasState(csDestroying)) {
            FControls.pop_back();
            // FParent is cleared so the child's later destructor does not call RemoveControl on
            // this freed parent.
            child->FParent = nullptr;
        } else {
            child->Free(); // leaves FControls through RemoveControl
        }
    }
}

TControl* TWinControl::Controls(int index) const {
    // Valid indices run from 0 to ControlCount - 1; an empty container rejects every index.
    if (index < 0 || index >= ControlCount()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FControls[static_cast<size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
    // Walks up from the given control, so it returns true for this control itself as well.
    for (const TControl* c = control; c != nullptr; c = c->Parent()) {
        if (c == this) {
            return true;
        }
    }
    return false;
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (TControl* control : FControls) {
        // Children owned by another root are skipped, so they are not nested under this control.
        if (control->Owner() == root) {
            proc(control);
        }
    }
}

void TWinControl::InsertControl(TControl* control) {
    FControls.push_back(control);
    ControlInserted(control);
}

void TWinControl::RemoveControl(TControl* control) {
    // Children usually go in reverse order (a form frees its components last first): search from
    // the end.
    auto it = std::find(FControls.rbegin(), FControls.rend(), control);
    if (it != FControls.rend()) {
        // std::next(it).base() turns the reverse iterator into a forward one on the same element.
        // ControlRemoved runs only when the child was actually found.
        FControls.erase(std::next(it).base());
        ControlRemoved(control);
    }
}

void TWinControl::FontChanged() {
    // The base notice goes first, then every child that still inherits takes the new font.
    // Children that cleared ParentFont keep their own. The colour, BiDiMode and ShowHint overrides
    // below work the same way.
    TControl::FontChanged();
    for (TControl* child : FControls) {
        if (child->FParentFont) {
            child->TakeParentFont();
        }
    }
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* child : FControls) {
        if (child->FParentColor) {
            child->TakeParentColor();
        }
    }
}

void TWinControl::BiDiModeChanged() {
    TControl::BiDiModeChanged();
    for (TControl* child : FControls) {
        if (child->FParentBiDiMode) {
            child->TakeParentBiDiMode();
        }
    }
}

void TWinControl::ShowHintChanged() {
    TControl::ShowHintChanged();
    for (TControl* child : FControls) {
        if (child->FParentShowHint) {
            child->TakeParentShowHint();
        }
    }
}

} // namespace xo
