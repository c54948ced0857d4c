/*
 * Implements the object lifecycle and the component ownership tree. Free runs BeforeDestruction
 * and ReleaseOwned before delete, so TComponent first marks its whole subtree destroying, then
 * unlinks and frees each owned component, last first, while it is still whole. Each owner keeps
 * its components both in an ordered list and in a name index; every join, leave or rename updates
 * the index and bumps a process-wide epoch counter. Free-notification links are stored on both
 * sides, and a dying component drains its list, sending opRemove to each subscriber.
 */
#include "platform/Classes.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace xo {

namespace {

// Bumped whenever an owned component joins or leaves its owner's name index (see NamingEpoch).
std::atomic<std::uint64_t> gNamingEpoch{0};

void NamesChanged() {
    gNamingEpoch.fetch_add(1, std::memory_order_relaxed);
}

// Component names are identifiers: ASCII letters, digits and '_', not starting with a digit.
bool IsValidIdent(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    // '_' counts as a letter, so "_" and "_x" pass; digits are allowed only after the first
    // character, e.g. "Button1" passes and "1Button" fails at the next check.
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!isAlpha(name.front())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9'); });
}

// Key function handed to FComponentsByName's Add, Remove and Find so the index can read a stored
// component's name.
std::string_view NameOf(const TComponent* component) {
    return component->Name();
}

// Erases the first match only and does nothing when the item is absent; FreeNotification keeps
// each entry unique, so one erase clears a link.
void EraseOne(std::vector<TComponent*>& list, TComponent* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

} // namespace

const TEnumInfo& BiDiModeEnum() {
    static const TEnumInfo info("TBiDiMode", {"bdLeftToRight", "bdRightToLeft",
                                              "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
    return info;
}

// --- TObject ---------------------------------------------------------------------------------

const TClassInfo& TObject::StaticClass() {
    static const TClassInfo info(std::type_identity<TObject>{}, "TObject", nullptr,
                                 [](TPublisher<TObject>&) {});
    return info;
}

void TObject::Free() {
    // An error on the way out does not stop the release: everything is freed, then the first
    // error goes on to the caller.
    std::exception_ptr error;
    try {
        BeforeDestruction();
    } catch (...) {
        error = std::current_exception();
    }
    try {
        ReleaseOwned();
    } catch (...) {
        if (!error) {
            error = std::current_exception();
        }
    }
    // The destructors run only after both hooks, so ~TComponent finds csDestroying already set and
    // its owned list already empty.
    delete this;
    if (error) {
        std::rethrow_exception(error);
    }
}

// --- TPersistent -----------------------------------------------------------------------------

XO_PUBLISH(TPersistent) {}

// Double dispatch: the source decides whether it can copy itself. When no override handles it, the
// base AssignTo reports source then destination, e.g. "Cannot assign a TCollection to a
// TComponent"; a null source reports "nil".
void TPersistent::Assign(TPersistent* source) {
    if (source != nullptr) {
        source->AssignTo(this);
    } else {
        AssignError(nullptr);
    }
}

void TPersistent::AssignTo(TPersistent* dest) {
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const {
    throw EConvertError("Cannot assign a %s to a %s",
                        source != nullptr ? source->ClassName() : String("nil"), ClassName());
}

// --- TComponent ------------------------------------------------------------------------------

XO_PUBLISH(TComponent) {
    p.Str("Name", &TComponent::Name, &TComponent::SetName);
    p.Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

// Runs before any derived constructor, so the owner's Notification(opInsert) sees a component that
// is not yet whole. Its name is still empty, so the duplicate-name check cannot fail here.
TComponent::TComponent(TComponent* owner) {
    if (owner != nullptr) {
        owner->InsertComponent(this);
    }
}

TComponent::~TComponent() {
    Destroying();
    // Each entry is popped, and this component is erased from the subscriber's list, before the
    // subscriber is notified, so a handler that calls RemoveFreeNotification finds nothing left to
    // undo.
    while (!FFreeNotifies.empty()) {
        TComponent* subscriber = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        EraseOne(subscriber->FFreeNotifies, this);
        subscriber->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner != nullptr) {
        // Reached only when this component was freed directly: an owner's DestroyComponents
        // unlinks first, leaving FOwner null. The owner hears of the removal after the derived
        // destructors have already run.
        FOwner->RemoveComponent(this);
    }
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FComponents[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (FOwner == nullptr) {
        return -1;
    }
    auto& siblings = FOwner->FComponents;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// No notification is raised. Example: [A,B,C], A moved to 2: erase gives [B,C], insert at 2 gives
// [B,C,A]. With an owner this component is in the list, so last is at least 0 and the clamp is
// well formed; -5 becomes 0 and 99 becomes 2.
void TComponent::SetComponentIndex(int index) {
    if (FOwner == nullptr) {
        return;
    }
    auto& siblings = FOwner->FComponents;
    int current = ComponentIndex();
    int last = static_cast<int>(siblings.size()) - 1;
    index = std::clamp(index, 0, last);
    if (current < 0 || current == index) {
        return;
    }
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, this);
}

// An empty name is always accepted. Finding this component itself is allowed, so a rename that
// only changes case, "button1" to "Button1", passes when the index ignores case.
void TComponent::ValidateRename(const String& newName) const {
    if (!newName.empty() && !IsValidIdent(newName)) {
        throw EComponentError("'%s' is not a valid component name", newName);
    }
    if (FOwner != nullptr && !newName.empty()) {
        TComponent* other = FOwner->FindComponent(newName);
        if (other != nullptr && other != this) {
            throw EComponentError("A component named %s already exists", newName);
        }
    }
}

void TComponent::SetName(const String& name) {
    if (name == FName) {
        return;
    }
    // Validation comes before any index change, so a rejected name leaves both the index and FName
    // untouched.
    ValidateRename(name);
    // The old entry is removed while FName still holds the old key. A rename bumps the epoch
    // twice, once per index change; an unowned component only stores the name.
    if (FOwner != nullptr && !FName.empty()) {
        FOwner->FComponentsByName.Remove(FName, this, NameOf);
        NamesChanged();
    }
    FName = name;
    if (FOwner != nullptr && !FName.empty()) {
        FOwner->FComponentsByName.Add(FName, this, NameOf);
        NamesChanged();
    }
}

std::uint64_t TComponent::NamingEpoch() {
    return gNamingEpoch.load(std::memory_order_relaxed);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components are never indexed, so an empty query would never match anything.
    if (name.empty()) {
        return nullptr;
    }
    TComponent* const* found = FComponentsByName.Find(name, NameOf);
    return found != nullptr ? *found : nullptr;
}

void TComponent::SetDesigning(bool designing) {
    if (designing) {
        FComponentState |= csDesigning;
    } else {
        FComponentState &= ~csDesigning;
    }
    for (TComponent* component : FComponents) {
        component->SetDesigning(designing);
    }
}

void TComponent::Loaded() {
    FComponentState &= ~csLoading;
}

void TComponent::FreeNotification(TComponent* component) {
    if (component == nullptr || component == this) {
        return;
    }
    // Both lists receive the other component, so whichever goes first tells the other. Null and
    // self are ignored, and a repeated call adds nothing.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(component);
        component->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (component == nullptr) {
        return;
    }
    EraseOne(FFreeNotifies, component);
    EraseOne(component->FFreeNotifies, this);
}

void TComponent::InsertComponent(TComponent* component) {
    // The previous owner is told (opRemove) first. A duplicate name then raises after the
    // component has left that owner, leaving it with none.
    if (component->FOwner != nullptr) {
        component->FOwner->RemoveComponent(component);
    }
    if (!component->FName.empty()) {
        TComponent* other = FindComponent(component->FName);
        if (other != nullptr) {
            throw EComponentError("A component named %s already exists", component->FName);
        }
        FComponentsByName.Add(component->FName, component, NameOf);
        NamesChanged();
    }
    // The component is fully linked, and marked designing where needed, before the owner's
    // Notification runs.
    FComponents.push_back(component);
    component->FOwner = this;
    if (HasState(csDesigning)) {
        component->SetDesigning(true);
    }
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (component == nullptr || component->FOwner != this) {
        return;
    }
    // Notification comes before Unlink, so handlers still see the component in the list.
    // Components owned elsewhere are ignored.
    Notification(component, opRemove);
    Unlink(component);
}

void TComponent::Unlink(TComponent* component) {
    // From the back: owners free their components last first.
    auto it = std::find(FComponents.rbegin(), FComponents.rend(), component);
    if (it != FComponents.rend()) {
        // std::next(it).base() turns the reverse iterator into a forward one naming the same
        // element.
        FComponents.erase(std::next(it).base());
    }
    if (!component->FName.empty()) {
        FComponentsByName.Remove(component->FName, component, NameOf);
        NamesChanged();
    }
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    std::exception_ptr error;
    while (!FComponents.empty()) {
        // Unlinking before Free leaves the child's FOwner null, so its destructor does not call
        // back into RemoveComponent. Taking the back each pass tolerates handlers that change the
        // list.
        TComponent* component = FComponents.back();
        Unlink(component);
        try {
            component->Free();
        } catch (...) {
            if (!error) {
                error = std::current_exception();
            }
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void TComponent::Destroying() {
    // Both BeforeDestruction and the destructor call this; the flag stops a second descent through
    // the subtree.
    if (HasState(csDestroying)) {
        return;
    }
    FComponentState |= csDestroying;
    for (TComponent* component : FComponents) {
        component->Destroying();
    }
}

void TComponent::BeforeDestruction() {
    Destroying();
}

void TComponent::ReleaseOwned() {
    DestroyComponents();
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    (void)root;
    for (TComponent* component : FComponents) {
        if (!component->HasParent()) {
            proc(component);
        }
    }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // opRemove drops any free-notification link with the departing component, then reaches every
    // owned component, and through their own Notification the whole subtree.
    if (operation != opRemove) {
        // An insertion is news to the owner alone: passing it on to everything the owner holds
        // would make building a form of N components cost N * N, and no component acts on it.
        return;
    }
    if (component != nullptr) {
        RemoveFreeNotification(component);
    }
    // The size is re-read each pass, so a handler that shrinks the list ends the loop instead of
    // reading past its end.
    for (size_t i = 0; i < FComponents.size(); ++i) {
        FComponents[i]->Notification(component, operation);
    }
}

} // namespace xo
