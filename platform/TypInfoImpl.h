// Template definitions of TypInfo.h; included by it, not on its own.
#pragma once

namespace xo {

namespace typinfo_detail {

// Calls a reader: a member function, a data member or a callable taking the object.
template <class C, class G>
decltype(auto) Read(G get, const C& self) {
    // std::invoke takes a member function pointer, a data member pointer or any callable on the
    // object, so one reader parameter covers all three.
    return std::invoke(get, self);
}

template <class C, class S, class V>
void Write(S set, C& self, V&& value) {
    // std::invoke on a data member pointer only yields the member, so the value is assigned
    // through it directly; other writers are called with the object and the value.
    if constexpr (std::is_member_object_pointer_v<S>) {
        self.*set = std::forward<V>(value);
    } else {
        std::invoke(set, self, std::forward<V>(value));
    }
}

// The property's own integer type, or an enumeration's underlying one.
template <class V, bool = std::is_enum_v<V>> struct OrdinalStorage {
    using Type = V;
};
template <class V> struct OrdinalStorage<V, true> {
    using Type = std::underlying_type_t<V>;
};

// Narrows an ordinal to the type of the property named name: a value that type cannot hold (from
// a form file or a caller) is refused, never wrapped into another number.
template <class V>
V NarrowOrdinal(const char* name, std::int64_t value) {
    using Storage = typename OrdinalStorage<V>::Type;
    // Stays true only for 64-bit unsigned storage, where every int64 pattern has a distinct value
    // (-1 becomes all bits set). A bool takes only 0 and 1; other types go by std::in_range, so
    // with std::uint8_t storage both 300 and -1 raise.
    bool fits = true; // a 64-bit set takes every bit pattern
    if constexpr (std::is_same_v<Storage, bool>) {
        fits = value == 0 || value == 1;
    } else if constexpr (std::is_signed_v<Storage> || sizeof(Storage) < sizeof(std::int64_t)) {
        fits = std::in_range<Storage>(value);
    }
    if (!fits) {
        throw EPropertyError("Value %d is out of range for property %s", value, name);
    }
    return static_cast<V>(value);
}

} // namespace typinfo_detail

template <class C, class F>
TClassInfo::TClassInfo(std::type_identity<C>, const char* name, const TClassInfo* parent,
                       F publish)
    : FName(name), FParent(parent) {
    // Only concrete classes that can be constructed from an owner get a factory; the others keep a
    // null one.
    if constexpr (!std::is_abstract_v<C> && std::is_constructible_v<C, TComponent*>) {
        FFactory = [](TComponent* owner) -> TComponent* {
            C* instance = new C(owner);
            // If AfterConstruction throws, the instance is freed before the exception goes on, so
            // no caller ever receives it.
            try {
                instance->AfterConstruction();
            } catch (...) {
                instance->Free();
                throw;
            }
            return instance;
        };
    }
    // Runs on the first StaticClass call. The parent's StaticClass is an argument of this
    // constructor and finishes first, so the parent's info is complete before this class publishes
    // and Seal runs.
    TPublisher<C> publisher(*this);
    publish(publisher);
    Seal();
}

template <class C>
TPropInfo& TPublisher<C>::Last() {
    // Requires a property published earlier in this class. Defaults, kinds and StoredIf apply to
    // whichever property was added last.
    return *FInfo.FOwn.back();
}

template <class C>
template <class G, class S>
TPublisher<C>& TPublisher<C>::Str(const char* name, G get, S set, bool defaultEmpty) {
    // HasDefault with Default left at 0 is how a string property says it is not stored while
    // empty.
    StrOfKind(tkLString, name, get, set);
    if (defaultEmpty) {
        Last().HasDefault = true;
    }
    return *this;
}

template <class C>
template <class G, class S>
TPublisher<C>& TPublisher<C>::StrOfKind(TTypeKind kind, const char* name, G get, S set) {
    TPropInfo info;
    info.Name = name;
    info.Kind = kind;
    info.GetStr = [get](const TObject& o) -> String {
        return String(typinfo_detail::Read(get, Self(o)));
    };
    info.SetStr = [set](TObject& o, const String& v) { typinfo_detail::Write(set, Self(o), v); };
    FInfo.Add(std::move(info));
    return *this;
}

template <class C>
TPublisher<C>& TPublisher<C>::Placeholder(const char* name) {
    TPropInfo info;
    info.Name = name;
    info.Kind = tkLString;
    info.GetStr = [](const TObject&) { return String(); };
    info.SetStr = [](TObject&, const String&) {};
    info.Stored = [](const TObject&) { return false; };
    FInfo.Add(std::move(info));
    return *this;
}

template <class C>
template <class G, class S>
TPublisher<C>& TPublisher<C>::Int(const char* name, G get, S set) {
    TPropInfo info;
    info.Name = name;
    info.Kind = tkInteger;
    info.GetOrd = [get](const TObject& o) -> std::int64_t {
        return static_cast<std::int64_t>(typinfo_detail::Read(get, Self(o)));
    };
    // name is kept as a pointer for the error text, so it must outlive the class info, as the
    // literals passed to the publisher do.
    info.SetOrd = [set, name](TObject& o, std::int64_t v) {
        using V = std::remove_cvref_t<decltype(typinfo_detail::Read(std::declval<G>(),
                                                                    std::declval<const C&>()))>;
        // V is the reader's result type without const and reference, so the writer gets the
        // property's own type after the range check; an int property refuses 2^40.
        typinfo_detail::Write(set, Self(o), typinfo_detail::NarrowOrdinal<V>(name, v));
    };
    FInfo.Add(std::move(info));
    return *this;
}

template <class C>
template <class G, class S>
TPublisher<C>& TPublisher<C>::Int(const char* name, G get, S set, std::int64_t defaultValue) {
    Int(name, get, set);
    Last().HasDefault = true;
    Last().Default = defaultValue;
    return *this;
}

template <class C>
template <class G, class S>
TPublisher<C>& TPublisher<C>::Enum(const char* name, const TEnumInfo& type, G get, S set) {
    // Enumerations reuse the integer accessors, so NarrowOrdinal checks values against the
    // enumeration's underlying type.
    Int(name, get, set);
    Last().Kind = tkEnumeration;
    Last().EnumType = &type;
    return *this;
}

template <class C>
template <class G, class S>
TPublisher<C>& TPublisher<C>::Enum(const char* name, const TEnumInfo& type, G get, S set,
                                   std::int64_t defaultValue) {
    Enum(name, type, get, set);
    Last().HasDefault = true;
    Last().Default = defaultValue;
    return *this;
}

template <class C>
template <class G, class S>
TPublisher<C>& TPublisher<C>::Bool(const char* name, G get, S set, bool defaultValue) {
    return Enum(name, BooleanEnum(), get, set, defaultValue ? 1 : 0);
}

template <class C>
template <class G, class S>
TPublisher<C>& TPublisher<C>::Set(const char* name, const TEnumInfo& elements, G get, S set,
                                  std::int64_t defaultValue) {
    // Built as an enumeration and then retyped, so EnumType holds the element type and the mask
    // goes through the same range check.
    Enum(name, elements, get, set, defaultValue);
    Last().Kind = tkSet;
    return *this;
}

template <class C>
template <class T, class G, class S>
TPublisher<C>& TPublisher<C>::Obj(const char* name, G get, S set) {
    TPropInfo info;
    info.Name = name;
    info.Kind = tkClass;
    // Only the function is stored, and it is called when PropClass is asked, so T's info need not
    // exist while this class publishes.
    info.FPropClass = &T::StaticClass;
    info.GetObj = [get](const TObject& o) -> TObject* { return typinfo_detail::Read(get, Self(o)); };
    // A nullptr writer leaves SetObj empty, which makes the property read-only.
    if constexpr (!std::is_null_pointer_v<S>) {
        info.SetObj = [set](TObject& o, TObject* v) {
            T* typed = nullptr;
            if (v != nullptr) {
                // Null passes unchecked and clears the reference. Any other object must be a T, or
                // the write is refused with both class names.
                typed = dynamic_cast<T*>(v);
                if (typed == nullptr) {
                    throw EPropertyError("Invalid property value: a %s is not a %s",
                                         ClassNameOf(v), T::StaticClass().ClassName());
                }
            }
            typinfo_detail::Write(set, Self(o), typed);
        };
    }
    FInfo.Add(std::move(info));
    return *this;
}

template <class C>
template <class Sig>
TPublisher<C>& TPublisher<C>::Event(const char* name, std::function<Sig> C::*member) {
    TPropInfo info;
    info.Name = name;
    info.Kind = tkMethod;
    info.Signature = typeid(std::function<Sig>);
    info.MethodAssigned = [member](const TObject& o) { return static_cast<bool>(Self(o).*member); };
    info.SetMethod = [member](TObject& o, const std::any& handler) {
        // An empty std::any clears the handler. Other contents must be exactly std::function<Sig>,
        // or std::any_cast throws std::bad_any_cast.
        if (!handler.has_value()) {
            Self(o).*member = nullptr;
            return;
        }
        Self(o).*member = std::any_cast<std::function<Sig>>(handler);
    };
    FInfo.Add(std::move(info));
    return *this;
}

template <class C>
template <class Sig, class M>
TPublisher<C>& TPublisher<C>::Method(const char* name, M method) {
    TMethodInfo info;
    info.Name = name;
    info.Signature = typeid(std::function<Sig>);
    info.Bind = [method](TObject& o) -> std::any {
        // The bound function holds a raw pointer to the instance, so it must not be called once
        // the instance is destroyed.
        C* self = &Self(o);
        // A generic lambda forwards Sig's arguments to the method, and its result converts to
        // Sig's return type.
        return std::function<Sig>([self, method](auto&&... args) {
            return std::invoke(method, self, std::forward<decltype(args)>(args)...);
        });
    };
    FInfo.AddMethod(std::move(info));
    return *this;
}

template <class C>
template <class P>
TPublisher<C>& TPublisher<C>::StoredIf(P predicate) {
    // Replaces any Stored set earlier on that property. The predicate sees the object as C.
    Last().Stored = [predicate](const TObject& o) { return static_cast<bool>(predicate(Self(o))); };
    return *this;
}

} // namespace xo
