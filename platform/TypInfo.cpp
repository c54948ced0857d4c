/*
 * Published-property runtime type information: class records register under an ASCII-lowered name,
 * build their property tables in Seal from the parent's tables plus their own, and answer lookups
 * by name. The Get/Set routines check a property's kind before calling its accessor and raise
 * EPropertyError on a mismatch. Enumeration records map ordinals to names and back. A child copies
 * its parent's tables when it is sealed, so the parent must be sealed first.
 */
#include "platform/TypInfo.h"

#include <map>

#include "platform/Classes.h"

namespace xo {

namespace {

// Lowers ASCII letters only, matching SameText: "Caption" and "CAPTION" both give "caption", and
// bytes 128-255 stay as they are.
String FoldAscii(std::string_view name) {
    String key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

// Built on the first call, so RegisterClass works even from static initializers in other files.
std::map<String, const TClassInfo*>& Registry() {
    static std::map<String, const TClassInfo*> registry;
    return registry;
}

// For example, "Property Caption is not of ordinal kind".
[[noreturn]] void KindError(const TPropInfo& prop, const char* wanted) {
    throw EPropertyError("Property %s is not of %s kind", prop.Name, wanted);
}

} // namespace

bool IsStringKind(TTypeKind kind) {
    return kind == tkChar || kind == tkWChar || kind == tkString || kind == tkLString ||
           kind == tkWString;
}

TEnumInfo::TEnumInfo(String name, std::initializer_list<const char*> names)
    : FName(std::move(name)), FNames(names.begin(), names.end()) {}

// Any ordinal out of range, negative included, gives the empty text instead of raising: for
// BooleanEnum, 2 gives "".
String TEnumInfo::OrdinalName(std::int64_t ordinal) const {
    if (ordinal < 0 || ordinal >= Count()) {
        return String();
    }
    return FNames[static_cast<size_t>(ordinal)];
}

// A linear search ignoring ASCII case; the first match wins and an unknown name gives -1.
int TEnumInfo::OrdinalOf(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        if (SameText(FNames[static_cast<size_t>(i)], name)) {
            return i;
        }
    }
    return -1;
}

const TEnumInfo& BooleanEnum() {
    static const TEnumInfo info("Boolean", {"False", "True"});
    return info;
}

// The Stored test can veto writing. With a default, strings are written only when non-empty, and
// ordinals only when they differ from Default (Default 0 and value 0: not written). Other kinds
// are always written.
bool TPropInfo::IsStored(const TObject& instance) const {
    if (Stored && !Stored(instance)) {
        return false;
    }
    if (!HasDefault) {
        return true;
    }
    if (IsStringKind(Kind)) {
        return !GetStr(instance).empty();
    }
    if (Kind == tkInteger || Kind == tkEnumeration || Kind == tkSet) {
        return GetOrd(instance) != Default;
    }
    return true;
}

// The walk starts at this class, so every class inherits from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->FParent) {
        if (c == &other) {
            return true;
        }
    }
    return false;
}

// Reads only the table that Seal builds, so it finds nothing before Seal. FindMethod, by contrast,
// searches each ancestor's methods as they are now.
const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    auto it = FByName.find(FoldAscii(name));
    return it == FByName.end() ? nullptr : it->second;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->FParent) {
        for (const TMethodInfo& m : c->FMethods) {
            if (SameText(m.Name, name)) {
                return &m;
            }
        }
    }
    return nullptr;
}

void TClassInfo::Add(TPropInfo info) {
    // Held through unique_ptr so the pointers that Seal puts in FAll and FByName stay valid as
    // FOwn grows.
    FOwn.push_back(std::make_unique<TPropInfo>(std::move(info)));
}

void TClassInfo::AddMethod(TMethodInfo info) {
    FMethods.push_back(std::move(info));
}

// A property redeclared here replaces its ancestor's entry in place, so FAll keeps the ancestor's
// order. If own properties share a folded name, the later one replaces the earlier.
void TClassInfo::Seal() {
    // Inherited properties first; a redeclared property takes its ancestor's place.
    if (FParent != nullptr) {
        FAll = FParent->FAll;
        FByName = FParent->FByName;
    }
    for (const auto& own : FOwn) {
        String key = FoldAscii(own->Name);
        auto it = FByName.find(key);
        if (it != FByName.end()) {
            for (auto& slot : FAll) {
                if (slot == it->second) {
                    slot = own.get();
                }
            }
            it->second = own.get();
        } else {
            FAll.push_back(own.get());
            FByName.emplace(std::move(key), own.get());
        }
    }
}

String ClassNameOf(const TObject* object) {
    return object != nullptr ? object->ClassName() : String("nil");
}

void RegisterClass(const TClassInfo& info) {
    // Registering a second class under the same folded name replaces the first.
    Registry()[FoldAscii(info.ClassName())] = &info;
}

void RegisterClasses(std::initializer_list<const TClassInfo*> infos) {
    for (const TClassInfo* info : infos) {
        RegisterClass(*info);
    }
}

const TClassInfo* FindClass(std::string_view name) {
    auto it = Registry().find(FoldAscii(name));
    return it == Registry().end() ? nullptr : it->second;
}

const TPropInfo* GetPropInfo(const TObject& instance, std::string_view name) {
    return instance.ClassType().FindProperty(name);
}

const TPropInfo* GetPropInfo(const TClassInfo& info, std::string_view name) {
    return info.FindProperty(name);
}

String GetStrProp(const TObject& instance, const TPropInfo& prop) {
    if (!IsStringKind(prop.Kind)) {
        KindError(prop, "string");
    }
    // Char kinds pass the string check, but they read as empty and writes to them are ignored.
    if (prop.Kind == tkChar || prop.Kind == tkWChar) {
        return String();
    }
    return prop.GetStr(instance);
}

void SetStrProp(TObject& instance, const TPropInfo& prop, const String& value) {
    if (!IsStringKind(prop.Kind)) {
        KindError(prop, "string");
    }
    if (prop.Kind == tkChar || prop.Kind == tkWChar) {
        return;
    }
    prop.SetStr(instance, value);
}

std::int64_t GetOrdProp(const TObject& instance, const TPropInfo& prop) {
    if (prop.Kind != tkInteger && prop.Kind != tkEnumeration && prop.Kind != tkSet) {
        KindError(prop, "ordinal");
    }
    return prop.GetOrd(instance);
}

void SetOrdProp(TObject& instance, const TPropInfo& prop, std::int64_t value) {
    if (prop.Kind != tkInteger && prop.Kind != tkEnumeration && prop.Kind != tkSet) {
        KindError(prop, "ordinal");
    }
    prop.SetOrd(instance, value);
}

TObject* GetObjectProp(const TObject& instance, const TPropInfo& prop) {
    if (prop.Kind != tkClass) {
        KindError(prop, "class");
    }
    return prop.GetObj(instance);
}

void SetObjectProp(TObject& instance, const TPropInfo& prop, TObject* value) {
    if (prop.Kind != tkClass) {
        KindError(prop, "class");
    }
    // A class property without a setter counts as read-only.
    if (!prop.SetObj) {
        throw EPropertyError("Property %s is read-only", prop.Name);
    }
    prop.SetObj(instance, value);
}

String GetEnumName(const TPropInfo& prop, std::int64_t ordinal) {
    return prop.EnumType != nullptr ? prop.EnumType->OrdinalName(ordinal) : String();
}

// Answers -1 when the property has no enumeration type or the name is unknown.
int GetEnumValue(const TPropInfo& prop, std::string_view name) {
    return prop.EnumType != nullptr ? prop.EnumType->OrdinalOf(name) : -1;
}

} // namespace xo
