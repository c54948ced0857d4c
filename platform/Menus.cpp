/*
 * Implements the menu model: items that hold items through a parent chain, menus whose hidden top
 * item holds their entries, and a popup menu that asks its view to show it. Add and
 * SetParentComponent reach an item's FItems through Insert. Delete, Clear and the destructor free
 * held items, and a freed item leaves through Remove from its own destructor; both paths keep
 * FParent in step and report vcParent. The Checked, RadioItem and GroupIndex setters and Insert
 * call TurnSiblingsOff, so a checked radio item unchecks its checked peers of the same group under
 * the same parent.
 */
#include "platform/Menus.h"

#include <algorithm>

namespace xo {

// --- TMenuItem ---------------------------------------------------------------------------------

XO_PUBLISH(TMenuItem) {
    p.Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false);
    p.Str("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, true);
    p.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false);
    p.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true);
    p.Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0);
    p.Str("Hint", &TMenuItem::Hint, &TMenuItem::SetHint, true);
    p.Int("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1);
    p.Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false);
    p.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true);
    p.Event<void(TObject*)>("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    // Held items whose owner is going are freed by it; any other would outlive its menu.
    while (!FItems.empty()) {
        TMenuItem* item = FItems.back();
        // An item already being destroyed is only unlinked here. Clearing its FParent keeps its
        // own destructor from calling Remove on this item, which is going.
        if (item->HasState(csDestroying)) {
            FItems.pop_back();
            item->FParent = nullptr;
        } else {
            item->Free(); // leaves FItems through Remove
        }
    }
    // This runs after the held items are gone, so Remove only has to take this item out of its
    // parent's list.
    if (FParent != nullptr) {
        FParent->Remove(this);
    }
}

void TMenuItem::BeforeDestruction() {
    // The view hears of the destruction before the base class handling runs.
    NotifyView(vcDestroying, this);
    TComponent::BeforeDestruction();
}

// Notices are dropped without a view or once destruction has begun. The three zeros fill the
// fields that TPopupMenu::Popup uses for its x and y.
void TMenuItem::Notify(TViewChangeKind kind, TViewProperty property) {
    if (AttachedView() != nullptr && !HasState(csDestroying)) {
        AttachedView()->Changed(
            TViewChange{kind, this, property.Name(), 0, 0, 0, property.Id()});
    }
}

void TMenuItem::SetCaption(const String& caption) {
    SetViewProperty(*this, FCaption, caption, "Caption");
}

void TMenuItem::SetHint(const String& hint) {
    SetViewProperty(*this, FHint, hint, "Hint");
}

void TMenuItem::SetChecked(bool checked) {
    // An unchanged value returns early: no notice and no sibling pass.
    if (checked == FChecked) {
        return;
    }
    FChecked = checked;
    // The siblings are unchecked before this item's own notice is sent.
    if (checked && FRadioItem) {
        TurnSiblingsOff();
    }
    Notify(vcProperty, "Checked");
}

void TMenuItem::SetRadioItem(bool radioItem) {
    if (radioItem == FRadioItem) {
        return;
    }
    FRadioItem = radioItem;
    // Becoming a radio item while checked applies the group rule at once. Clearing RadioItem
    // leaves the siblings alone.
    if (radioItem && FChecked) {
        TurnSiblingsOff();
    }
    Notify(vcProperty, "RadioItem");
}

void TMenuItem::SetGroupIndex(std::uint8_t groupIndex) {
    if (groupIndex == FGroupIndex) {
        return;
    }
    FGroupIndex = groupIndex;
    // A checked radio item moved into another group unchecks the checked radio items of that
    // group. The old group keeps its state.
    if (FRadioItem && FChecked) {
        TurnSiblingsOff();
    }
    Notify(vcProperty, "GroupIndex");
}

void TMenuItem::SetAutoCheck(bool autoCheck) {
    // Unlike the other setters, this one sends no notice to the view.
    FAutoCheck = autoCheck;
}

void TMenuItem::SetEnabled(bool enabled) {
    SetViewProperty(*this, FEnabled, enabled, "Enabled");
}

void TMenuItem::SetVisible(bool visible) {
    SetViewProperty(*this, FVisible, visible, "Visible");
}

void TMenuItem::SetImageIndex(int imageIndex) {
    SetViewProperty(*this, FImageIndex, imageIndex, "ImageIndex");
}

// Siblings are cleared through the field rather than SetChecked, so no further sibling pass
// starts; each one still gets its own notice. Example: A, B and C are radio items of group 1 and B
// is checked; checking A clears B only.
void TMenuItem::TurnSiblingsOff() {
    if (FParent == nullptr) {
        return;
    }
    for (TMenuItem* sibling : FParent->FItems) {
        if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex &&
            sibling->FChecked) {
            sibling->FChecked = false;
            sibling->Notify(vcProperty, "Checked");
        }
    }
}

TMenuItem* TMenuItem::Items(int index) const {
    // The valid range is 0 to Count - 1: with 3 items, 0 to 2 pass and 3 throws.
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FItems[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    // All checks run before any change, so a throw leaves both items as they were. An item with
    // FMenu set is a menu's top item and is rejected like a held one.
    if (item == nullptr) {
        throw EMenuError("Cannot insert a nil menu item");
    }
    if (item->FParent != nullptr || item->FMenu != nullptr) {
        throw EMenuError("Menu item '%s' is already in a menu", item->Name());
    }
    // Walking up from this item rejects inserting the item into itself or into one of its
    // descendants, which would form a cycle.
    for (const TMenuItem* p = this; p != nullptr; p = p->FParent) {
        if (p == item) {
            throw EMenuError("Menu item '%s' cannot hold itself", item->Name());
        }
    }
    // Count itself is accepted and appends.
    if (index < 0 || index > Count()) {
        throw EMenuError("Menu index out of range (%d)", index);
    }
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    // A newcomer that arrives checked wins: the checked radio peers of its group are cleared.
    if (item->FRadioItem && item->FChecked) {
        item->TurnSiblingsOff();
    }
    item->Notify(vcParent);
}

void TMenuItem::Remove(TMenuItem* item) {
    // The FParent check makes removing an item held elsewhere, or not held at all, a no-op.
    if (item == nullptr || item->FParent != this) {
        return;
    }
    // Items usually go last first (an owner frees its components in reverse): search from the end.
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    if (it != FItems.rend()) {
        // std::next(it).base() gives the forward iterator of the element the reverse iterator
        // points at.
        FItems.erase(std::next(it).base());
    }
    item->FParent = nullptr;
    item->Notify(vcParent);
}

void TMenuItem::Delete(int index) {
    // Items throws for a bad index. Free leads to the item's destructor, which takes it out of
    // FItems.
    Items(index)->Free();
}

void TMenuItem::Clear() {
    // Each Free shrinks FItems through Remove in the freed item's destructor; the loop relies on
    // that to end.
    while (!FItems.empty()) {
        FItems.back()->Free();
    }
}

// Only a menu's top item has FMenu set, so a chain that does not end in a menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* top = this;
    while (top->FParent != nullptr) {
        top = top->FParent;
    }
    return top->FMenu;
}

int TMenuItem::MenuIndex() const {
    return FParent != nullptr ? FParent->IndexOf(this) : -1;
}

TComponent* TMenuItem::GetParentComponent() const {
    // Entries at a menu's top level report the menu, not its hidden top item.
    if (FParent != nullptr && FParent->FMenu != nullptr) {
        return FParent->FMenu;
    }
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    // The item is detached before the new parent is checked, so a null parent only detaches it and
    // an unfit parent throws with the item already parentless.
    if (FParent != nullptr) {
        FParent->Remove(this);
    }
    if (parent == nullptr) {
        return;
    }
    if (auto* menu = dynamic_cast<TMenu*>(parent)) {
        menu->Items()->Add(this);
    } else if (auto* item = dynamic_cast<TMenuItem*>(parent)) {
        item->Add(this);
    } else {
        throw EMenuError("A %s cannot hold the menu item '%s'", parent->ClassName(), Name());
    }
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // Only direct children owned by root are reported; held items owned by another component are
    // skipped.
    for (TMenuItem* item : FItems) {
        if (item->Owner() == root) {
            proc(item);
        }
    }
}

void TMenuItem::Click() {
    // The toggle goes through SetChecked, so a radio item also clears its siblings before OnClick
    // sees the new state.
    if (FAutoCheck) {
        SetChecked(!FChecked);
    }
    if (OnClick) {
        OnClick(this);
    }
}

// --- TMenu -------------------------------------------------------------------------------------

XO_PUBLISH(TMenu) {}

// The top item's owner is the menu. Setting FMenu marks it as a top item, which Insert refuses to
// place anywhere.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(this)) {
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    // The top item is owned by the menu and goes with its components.
    FItems = nullptr;
}

void TMenu::BeforeDestruction() {
    NotifyView(vcDestroying, this);
    TComponent::BeforeDestruction();
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // The top item's children are handed out as the menu's own.
    FItems->GetChildren(proc, root);
}

XO_PUBLISH(TMainMenu) {}

// --- TPopupMenu --------------------------------------------------------------------------------

XO_PUBLISH(TPopupMenu) {
    p.Event<void(TObject*)>("OnPopup", &TPopupMenu::OnPopup);
}

void TPopupMenu::Popup(int x, int y) {
    // OnPopup runs first, so its handler can change the entries before the view shows them.
    // Without a view, or while the menu is being destroyed, only the event fires.
    if (OnPopup) {
        OnPopup(this);
    }
    if (AttachedView() != nullptr && !HasState(csDestroying)) {
        AttachedView()->Changed(TViewChange{vcPopup, this, {}, x, y});
    }
}

} // namespace xo
