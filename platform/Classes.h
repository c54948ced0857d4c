// The object and component model: TObject, TPersistent, TComponent.
//
// Ownership: a component created with an owner belongs to it and is destroyed with it. A component
// without owner is destroyed by its creator with Free() (or TOwned<T>). Create components with
// Create<T>(owner, ...), which runs AfterConstruction once the object is complete; a plain `new`
// skips that step. Destruction runs BeforeDestruction of the most derived class first, while the
// object is still whole; only then do the destructors run. Never `delete` a component directly.
//
// References between components are plain pointers kept valid by free notifications: a component
// that keeps a pointer to another calls FreeNotification on it and forgets the pointer in its
// Notification override when told of the other's removal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/FoldedIndex.h"
#include "platform/SysUtils.h"
#include "platform/TypInfo.h"

namespace xo {

class TObject;
class TFiler;

// An event whose only parameter is the object that raises it.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    const String& ClassName() const { return ClassType().ClassName(); }
    bool InheritsFrom(const TClassInfo& info) const { return ClassType().InheritsFrom(info); }

    // Runs after the most derived constructor when the object is made with Create<T>.
    virtual void AfterConstruction() {}
    // Runs before any destructor when the object is released with Free().
    virtual void BeforeDestruction() {}
    // BeforeDestruction, then ReleaseOwned, then destruction. Not to be called on null; see
    // FreeAndNil. An exception raised on the way (a handler of a closing component) does not
    // stop it: the object and all it owns are freed, then the first exception is raised again.
    // Inside a destructor (TOwned going out of scope) that ends the program, as in any C++
    // destructor that throws; call Free() yourself where such an error is to be handled.
    void Free();

protected:
    // Runs after BeforeDestruction, before any destructor, when the object is released with
    // Free(): what the object owns goes here, while the object is still of its own class (so
    // handlers of the owner that the owned objects raise on their way out reach a whole object).
    virtual void ReleaseOwned() {}
};

// True when the object is of class T or a descendant (null is of no class).
template <class T>
bool Is(const TObject* object) {
    return dynamic_cast<const T*>(object) != nullptr;
}

// Creates an object and runs its AfterConstruction; an exception there frees it again.
template <class T, class... A>
T* Create(A&&... args) {
    T* object = new T(std::forward<A>(args)...);
    try {
        object->AfterConstruction();
    } catch (...) {
        object->Free();
        throw;
    }
    return object;
}

template <class T>
void FreeAndNil(T*& object) {
    T* old = object;
    object = nullptr;
    if (old != nullptr) {
        old->Free();
    }
}

struct TFreeDeleter {
    void operator()(TObject* object) const {
        if (object != nullptr) {
            object->Free();
        }
    }
};
// An object without owner, released with Free() when the pointer goes.
template <class T>
using TOwned = std::unique_ptr<T, TFreeDeleter>;

template <class T, class... A>
TOwned<T> MakeOwned(A&&... args) {
    return TOwned<T>(Create<T>(std::forward<A>(args)...));
}

// Holds a target's update bracket (BeginUpdate ... EndUpdate: a string list, a collection, tree
// nodes) open. Close() ends it on the way out of a successful change, where an error of EndUpdate
// (a change handler that raises) reaches the caller; when an error interrupts the change, the
// destructor ends it and swallows what EndUpdate raises, so that the first error is the one the
// caller sees and nothing raises out of a destructor.
template <class T>
class TUpdateBracket {
public:
    explicit TUpdateBracket(T& target)
        : FTarget(&target) {
        target.BeginUpdate();
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;
    ~TUpdateBracket() {
        if (FTarget != nullptr) {
            try {
                FTarget->EndUpdate();
            } catch (...) { // the interrupting error is the one to report
            }
        }
    }

    void Close() {
        T* target = std::exchange(FTarget, nullptr);
        target->EndUpdate();
    }

private:
    T* FTarget;
};

// Runs `change` inside an update bracket of `target`, as TUpdateBracket ends it.
template <class T, class F>
void InUpdate(T& target, F&& change) {
    TUpdateBracket<T> bracket(target);
    change();
    bracket.Close();
}

class TPersistent : public TObject {
    XO_CLASS(TPersistent, TObject)

    // Copies the state of Source. The base asks Source to assign itself to this object
    // (AssignTo); when neither side knows how, or Source is null, raises EConvertError
    // "Cannot assign a %s to a %s".
    virtual void Assign(TPersistent* source);
    // The object that owns this one for naming purposes (a collection item's collection, a
    // collection's holder); null when none.
    virtual TPersistent* GetOwner() const { return nullptr; }
    // Declares what form files store besides the published properties (a tree's nodes): an
    // override calls the inherited one, then filer.DefineProperty for each (FormFiles.h).
    virtual void DefineProperties(TFiler& filer) { (void)filer; }

protected:
    virtual void AssignTo(TPersistent* dest);
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

enum TOperation { opInsert, opRemove };

// Reading order of a control.
enum TBiDiMode : std::uint8_t {
    bdLeftToRight,
    bdRightToLeft,
    bdRightToLeftNoAlign,
    bdRightToLeftReadingOnly,
};
const TEnumInfo& BiDiModeEnum();

// Font character-set identifier (Windows values); 1 is the default set.
using TFontCharset = std::uint8_t;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

// ComponentState flags.
enum : unsigned {
    csLoading = 1u << 0,    // from the start of streaming until Loaded
    csReading = 1u << 1,    // while its own properties are read from a stream
    csWriting = 1u << 2,    // while written to a stream
    csDestroying = 1u << 3, // from BeforeDestruction on
    csDesigning = 1u << 4,  // in a form designer
};
using TComponentState = unsigned;

class TComponent : public TPersistent {
    XO_CLASS(TComponent, TPersistent)

    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // The owned component at index (0 to ComponentCount - 1); EListError otherwise.
    TComponent* Components(int index) const;
    // Position in the owner's list; -1 without owner.
    int ComponentIndex() const;
    // Moves the component within its owner's list (the index is clamped to the list).
    void SetComponentIndex(int index);

    const String& Name() const { return FName; }
    // A valid identifier (or empty), unique among the owner's components ignoring case;
    // EComponentError otherwise.
    virtual void SetName(const String& name);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // The owned component of that name, ignoring case, or null.
    TComponent* FindComponent(std::string_view name) const;
    // Changes, program-wide, whenever a named component joins or leaves an owner or is renamed
    // there, which is also the way every found component goes before it is destroyed: while it
    // stays the same, FindComponent answers as it did, so a caller that resolves many names in a
    // row may keep what it found instead of searching again.
    static std::uint64_t NamingEpoch();

    TComponentState ComponentState() const { return FComponentState; }
    bool HasState(unsigned flag) const { return (FComponentState & flag) != 0; }
    // Sets or clears the designing flag on this component and everything it owns.
    void SetDesigning(bool designing);

    // Streaming brackets, used by form readers: BeginLoading sets the loading and reading
    // flags; EndReading clears reading; Loaded clears loading.
    void BeginLoading() { FComponentState |= csLoading | csReading; }
    void EndReading() { FComponentState &= ~csReading; }
    virtual void Loaded();

    // Asks to be told (Notification with opRemove) when `component` is removed or destroyed, and
    // tells `component` the same of this one. Works whatever the owners.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    void InsertComponent(TComponent* component);
    // Takes a component out of this one's list, telling this component and everything it owns
    // of the removal (opRemove), without destroying it.
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first; the first exception one raises goes on to the
    // caller once all are freed.
    void DestroyComponents();
    // Sets the destroying flag here and on everything owned.
    void Destroying();

    void BeforeDestruction() override;

    // A component owned by another that publishes it as a property (an edit's label).
    bool IsSubComponent() const { return FSubComponent; }
    void SetSubComponent(bool value) { FSubComponent = value; }

    // Structure for form files. A control's parent is its container, distinct from its owner.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }
    // The owner of the components nested in this one in a form file: null means the root being
    // read; a frame answers itself, since it owns its own components.
    virtual TComponent* GetChildOwner() { return nullptr; }
    // Calls proc, in order, for each component that a form file nests in this one when `root` is
    // written. The base: the components this one owns that have no parent.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);

    // Called on the owner when `component` joins it (opInsert; not passed on, so inserting
    // costs the same however many components the owner holds); called on the owner, and passed
    // on to everything it owns, when `component` leaves it (opRemove), and on free-notification
    // subscribers when it goes. An override calls the inherited one first.
    virtual void Notification(TComponent* component, TOperation operation);

    // The name of the root's method that a form file bound to the event at `path` ("OnClick",
    // "Font.OnChange", "Panels[0].OnClick"): what a form writer writes for it. Empty when none;
    // setting an empty name forgets it.
    String MethodName(std::string_view path) const {
        for (const auto& [eventPath, method] : FMethodNames) {
            if (SameText(eventPath, path)) {
                return method;
            }
        }
        return String();
    }
    void SetMethodName(std::string_view path, const String& name) {
        for (auto it = FMethodNames.begin(); it != FMethodNames.end(); ++it) {
            if (SameText(it->first, path)) {
                if (name.empty()) {
                    FMethodNames.erase(it);
                } else {
                    it->second = name;
                }
                return;
            }
        }
        if (!name.empty()) {
            FMethodNames.emplace_back(String(path), name);
        }
    }

protected:
    // Frees the owned components, each while this one is still whole.
    void ReleaseOwned() override;

private:
    void ValidateRename(const String& newName) const;
    void Unlink(TComponent* component);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    TFoldedIndex<TComponent*> FComponentsByName; // owned components that have a name
    std::vector<TComponent*> FFreeNotifies;
    String FName;
    int FTag = 0;
    TComponentState FComponentState = 0;
    bool FSubComponent = false;
    std::vector<std::pair<String, String>> FMethodNames; // event path, method name
};

// A reference from a component (the holder) to one it does not own, kept valid by free
// notifications: the setter and the holder's Notification of such a property in two calls.
//     void SetImages(TCustomImageList* images) { if (FImages.Set(images)) { Changed(); } }
//     Notification(...): if (FImages.Released(component, operation)) { Changed(); }
template <class T>
class TComponentRef {
public:
    explicit TComponentRef(TComponent* holder) : FHolder(holder) {}
    TComponentRef(const TComponentRef&) = delete;
    TComponentRef& operator=(const TComponentRef&) = delete;

    T* Get() const { return FTarget; }
    T* operator->() const { return FTarget; }
    explicit operator bool() const { return FTarget != nullptr; }

    // Refers to `target` (null: to nothing); false when it was referred to already.
    bool Set(T* target) {
        if (target == FTarget) {
            return false;
        }
        if (FTarget != nullptr) {
            FTarget->RemoveFreeNotification(FHolder);
        }
        FTarget = target;
        if (target != nullptr) {
            target->FreeNotification(FHolder);
        }
        return true;
    }

    // Forgets the target when the notification tells of its removal; true when it did.
    bool Released(const TComponent* component, TOperation operation) {
        if (operation != opRemove || component == nullptr || component != FTarget) {
            return false;
        }
        FTarget = nullptr;
        return true;
    }

private:
    TComponent* FHolder;
    T* FTarget = nullptr;
};

} // namespace xo
