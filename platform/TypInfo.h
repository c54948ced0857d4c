// Run-time type information: classes by name, their published properties and their methods.
//
// Every class of the class model carries a TClassInfo: its name, its parent, the properties it
// publishes (in declaration order) and, for forms, the methods that form files may bind to
// events. A class declares itself with XO_CLASS in its body and publishes its properties in its
// source file, one line per property:
//
//     // header
//     class TLabel : public TControl {
//         XO_CLASS(TLabel, TControl)
//     public:
//         ...
//     };
//
//     // source
//     XO_PUBLISH(TLabel) {
//         p.Str("Caption", &TLabel::Caption, &TLabel::SetCaption);
//         p.Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
//     }
//
// Readers are callables on the object (member functions or data members); writers take the
// object and the new value. A property with a default is not stored while it holds it.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/SysUtils.h"

namespace xo {

class TObject;
class TComponent;
class TClassInfo;

using TClass = const TClassInfo*;

enum TTypeKind : std::uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkString, // short string
    tkLString,
    tkWString,
};

// True for the five string kinds.
bool IsStringKind(TTypeKind kind);

// An enumeration type: its value names by ordinal. Sets use the enumeration of their elements.
class TEnumInfo {
public:
    TEnumInfo(String name, std::initializer_list<const char*> names);

    const String& Name() const { return FName; }
    int Count() const { return static_cast<int>(FNames.size()); }
    // The name of an ordinal; empty text for an ordinal outside the type.
    String OrdinalName(std::int64_t ordinal) const;
    // The ordinal of a name, ignoring case; -1 when the type has no such name.
    int OrdinalOf(std::string_view name) const;

private:
    String FName;
    std::vector<String> FNames;
};

// The Boolean type: False (0), True (1).
const TEnumInfo& BooleanEnum();

// One published property. Only the accessors of its kind are set.
struct TPropInfo {
    String Name;
    TTypeKind Kind = tkUnknown;
    const TEnumInfo* EnumType = nullptr;  // tkEnumeration, tkSet: the (element) enumeration
    // tkClass: the declared class (resolved on demand, so a class may publish a property of its
    // own class).
    const TClassInfo* PropClass() const { return FPropClass != nullptr ? &FPropClass() : nullptr; }
    const TClassInfo& (*FPropClass)() = nullptr;
    std::type_index Signature = typeid(void); // tkMethod: the std::function type of the event

    std::function<String(const TObject&)> GetStr;
    std::function<void(TObject&, const String&)> SetStr;
    std::function<std::int64_t(const TObject&)> GetOrd;
    std::function<void(TObject&, std::int64_t)> SetOrd;
    std::function<TObject*(const TObject&)> GetObj;
    std::function<void(TObject&, TObject*)> SetObj; // null for a read-only object property
    std::function<bool(const TObject&)> MethodAssigned;
    std::function<void(TObject&, const std::any&)> SetMethod; // the any holds a std::function

    bool HasDefault = false;
    std::int64_t Default = 0; // ordinal kinds; for strings a default means "empty"
    std::function<bool(const TObject&)> Stored; // null: always stored

    // True when the property's current value is to be written by a form writer.
    bool IsStored(const TObject& instance) const;
};

// A method that form files may bind to an event by name.
struct TMethodInfo {
    String Name;
    std::type_index Signature = typeid(void);
    // Produces the std::function (in a std::any) that calls the method on the given instance.
    std::function<std::any(TObject&)> Bind;
};

template <class C>
class TPublisher;

class TClassInfo {
public:
    using TFactory = TComponent* (*)(TComponent* owner);

    template <class C, class F>
    TClassInfo(std::type_identity<C>, const char* name, const TClassInfo* parent, F publish);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const String& ClassName() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    bool InheritsFrom(const TClassInfo& other) const;

    // Published properties in declaration order, inherited ones first.
    const std::vector<const TPropInfo*>& Properties() const { return FAll; }
    // The published property of that name, ignoring case, through the class chain; null if none.
    const TPropInfo* FindProperty(std::string_view name) const;
    // The method of that name, ignoring case, through the class chain; null if none.
    const TMethodInfo* FindMethod(std::string_view name) const;

    // Creates an instance with the given owner, AfterConstruction included; null for classes
    // that cannot be created by name (abstract classes, non-components).
    TFactory Factory() const { return FFactory; }

private:
    template <class C>
    friend class TPublisher;

    void Add(TPropInfo info);
    void AddMethod(TMethodInfo info);
    void Seal();

    String FName;
    const TClassInfo* FParent;
    TFactory FFactory = nullptr;
    std::vector<std::unique_ptr<TPropInfo>> FOwn;
    std::vector<const TPropInfo*> FAll;
    std::unordered_map<String, const TPropInfo*> FByName; // folded name
    std::vector<TMethodInfo> FMethods;
};

// The class name of an object ("nil" for null).
String ClassNameOf(const TObject* object);

// --- Registry of classes by name -------------------------------------------------------------

void RegisterClass(const TClassInfo& info);
void RegisterClasses(std::initializer_list<const TClassInfo*> infos);
// The registered class of that name, ignoring case, or null.
const TClassInfo* FindClass(std::string_view name);

// --- Property access -------------------------------------------------------------------------

const TPropInfo* GetPropInfo(const TObject& instance, std::string_view name);
const TPropInfo* GetPropInfo(const TClassInfo& info, std::string_view name);

// String kinds: the text. The two character kinds read as empty text and ignore writes.
// Other kinds raise EPropertyError.
String GetStrProp(const TObject& instance, const TPropInfo& prop);
void SetStrProp(TObject& instance, const TPropInfo& prop, const String& value);
// Integer, enumeration and set kinds: the ordinal (a set as its bit mask).
std::int64_t GetOrdProp(const TObject& instance, const TPropInfo& prop);
void SetOrdProp(TObject& instance, const TPropInfo& prop, std::int64_t value);
// Class kind: the object held, or null.
TObject* GetObjectProp(const TObject& instance, const TPropInfo& prop);
void SetObjectProp(TObject& instance, const TPropInfo& prop, TObject* value);

// Enumeration names of a property of enumeration kind.
String GetEnumName(const TPropInfo& prop, std::int64_t ordinal);
int GetEnumValue(const TPropInfo& prop, std::string_view name);

// --- Publishing ------------------------------------------------------------------------------

template <class C>
class TPublisher {
public:
    explicit TPublisher(TClassInfo& info) : FInfo(info) {}

    // A string property (long string kind). A default means: not stored while empty.
    template <class G, class S>
    TPublisher& Str(const char* name, G get, S set, bool defaultEmpty = false);
    // A string property of another string kind (tkChar, tkWChar, tkString, tkWString).
    template <class G, class S>
    TPublisher& StrOfKind(TTypeKind kind, const char* name, G get, S set);
    // A text that reads as empty, ignores writes and is never stored (About, _Version).
    TPublisher& Placeholder(const char* name);

    template <class G, class S>
    TPublisher& Int(const char* name, G get, S set);
    template <class G, class S>
    TPublisher& Int(const char* name, G get, S set, std::int64_t defaultValue);

    template <class G, class S>
    TPublisher& Enum(const char* name, const TEnumInfo& type, G get, S set);
    template <class G, class S>
    TPublisher& Enum(const char* name, const TEnumInfo& type, G get, S set,
                     std::int64_t defaultValue);
    template <class G, class S>
    TPublisher& Bool(const char* name, G get, S set, bool defaultValue);
    // A set of an enumeration, held as a bit mask (bit n for ordinal n).
    template <class G, class S>
    TPublisher& Set(const char* name, const TEnumInfo& elements, G get, S set,
                    std::int64_t defaultValue = 0);

    // A property holding an object: a reference to a component (with a writer), or an owned
    // persistent whose writer copies (Assign) or is absent (nullptr).
    template <class T, class G, class S>
    TPublisher& Obj(const char* name, G get, S set);

    // An event: a public std::function data member.
    template <class Sig>
    TPublisher& Event(const char* name, std::function<Sig> C::*member);

    // A method of the class that form files may bind to an event of the signature Sig.
    template <class Sig, class M>
    TPublisher& Method(const char* name, M method);

    // Marks the property declared last as stored only while the predicate holds.
    template <class P>
    TPublisher& StoredIf(P predicate);

private:
    static C& Self(TObject& o) { return static_cast<C&>(o); }
    static const C& Self(const TObject& o) { return static_cast<const C&>(o); }
    TPropInfo& Last();

    TClassInfo& FInfo;
};

// --- Class declaration macros ------------------------------------------------------------------

// Inside a class body: declares the class's type information. Leaves the access at public.
#define XO_CLASS(Cls, Parent)                                                                      \
public:                                                                                            \
    using inherited = Parent;                                                                      \
    static const ::xo::TClassInfo& StaticClass();                                                  \
    const ::xo::TClassInfo& ClassType() const override { return StaticClass(); }

// In a source file: defines the class's type information; the body publishes with `p`.
#define XO_PUBLISH(Cls)                                                                            \
    static void XoPublish_##Cls(::xo::TPublisher<Cls>& p);                                         \
    const ::xo::TClassInfo& Cls::StaticClass() {                                                   \
        static const ::xo::TClassInfo info(std::type_identity<Cls>{}, #Cls,                        \
                                           &Cls::inherited::StaticClass(), &XoPublish_##Cls);      \
        return info;                                                                               \
    }                                                                                              \
    static void XoPublish_##Cls([[maybe_unused]] ::xo::TPublisher<Cls>& p)

} // namespace xo

#include "platform/TypInfoImpl.h"
