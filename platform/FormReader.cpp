// The form reader: a component tree from a form text (FormFiles.h).
#include "platform/FormFilesDetail.h"

#include "platform/Collections.h"

#include <unordered_set>

namespace xo {

namespace {

using namespace form_detail;

// Splits at every dot: "Font.Style" gives {"Font", "Style"}, a name without a dot gives one part,
// and "a..b" keeps an empty middle part. The parts are views into path, so path must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
}

// Finds the read procedure of one custom property by name.
class TPropertyFinder final : public TFiler {
public:
    // FName is a view, so the name passed in must outlive the finder.
    explicit TPropertyFinder(std::string_view name)
        : FName(name) {}

    void DefineProperty(std::string_view name, const TReadProc& read, const TWriteProc& write,
                        bool hasData) override {
        (void)write;
        (void)hasData;
        // Keeps the first definition with a read procedure whose name matches, ignoring case.
        // Later matches and definitions that only write are ignored.
        if (!Read && read && SameText(name, FName)) {
            Read = read;
        }
    }

    TReadProc Read;

private:
    std::string_view FName;
};

// A property typed by a TComponent class takes a component name, resolved after the whole tree is
// read, rather than sub-properties.
bool IsReferenceProperty(const TPropInfo& prop) {
    return prop.PropClass() != nullptr && prop.PropClass()->InheritsFrom(TComponent::StaticClass());
}

// Components the reader creates are built from the text being read, not from a form text embedded
// for their class: while the reader constructs one, ReadComponentResource does nothing.
int gReaderConstructing = 0;

// Reads one tree into one root; FCreated, FLoaded and FFixups collect state for that single Read.
class TFormReader {
public:
    TFormReader(TComponent* root, std::string_view sourceName)
        : FRoot(root)
        , FSource(sourceName) {}

    TComponent* Read(const TFormObject& tree) {
        // Without a given root, the root is created from the tree with no owner and is owned by
        // this read. A given root must be of the tree's class or derive from it, compared by name
        // ignoring case.
        if (FRoot == nullptr) {
            FRoot = CreateComponent(tree, nullptr);
            FOwnsRoot = true;
        } else if (!IsOfClassNamed(*FRoot, tree.ClassName)) {
            FailAt(tree.ClassLine, tree.ClassColumn,
                   Format("Cannot read a %s into a %s", tree.ClassName, FRoot->ClassName()));
        }
        try {
            FRoot->BeginLoading();
            // The root goes first into FLoaded, so it receives Loaded before the components
            // created for it.
            FLoaded.push_back(FRoot);
            if (!tree.Name.empty()) {
                Guard(tree.Line, tree.Column, [&] { FRoot->SetName(tree.Name); });
            }
            // Components nested directly in the root are owned by the root's child owner when it
            // has one, else by the root.
            TComponent* owner = FRoot->GetChildOwner();
            ReadBlock(*FRoot, tree, owner != nullptr ? owner : FRoot);
            // References are set only after every component exists, so a property may name a
            // component declared later in the text.
            ResolveReferences();
            for (TComponent* component : FLoaded) {
                component->Loaded();
            }
        } catch (...) {
            // Any failure up to and including Loaded frees what this read created before the
            // exception continues.
            Abandon();
            throw;
        }
        if (!FRoot->Name().empty()) {
            // Only a named root is registered, and only after a read that succeeded; Resolve can
            // then find it by name through FindRoot.
            RegisterRoot(FRoot);
        }
        return FRoot;
    }

private:
    // A reference waiting for ResolveReferences: the object and property to set, the name as
    // written, and where it stands for the error.
    struct TFixup {
        TPersistent* Instance;
        const TPropInfo* Prop;
        String Name;
        int Line;
        int Column;
    };

    [[noreturn]] void FailAt(int line, int column, const String& text) const {
        throw EReadError(FSource, line, column, text);
    }
    [[noreturn]] void FailAt(const TFormValue& value, const String& text) const {
        FailAt(value.Line, value.Column, text);
    }

    // Runs a step of reading; what it raises becomes an EReadError at the given place, unless it
    // already names a place.
    template <class F> auto Guard(int line, int column, F&& step) -> decltype(step()) {
        // An EReadError without a source name, such as one from TFormValue::Fail, gets this source
        // added and keeps its own position. Any other Exception gets the given position;
        // exceptions of other types pass unchanged.
        try {
            return step();
        } catch (const EReadError& e) {
            if (!e.SourceName().empty()) {
                throw;
            }
            throw EReadError(FSource, e.Line(), e.Column(), e.Text());
        } catch (const Exception& e) {
            throw EReadError(FSource, line, column, e.Message());
        }
    }

    static bool IsOfClassNamed(const TComponent& component, std::string_view className) {
        // Walks the class and its ancestors, so a root of a derived class can read a tree naming
        // its base class.
        for (const TClassInfo* c = &component.ClassType(); c != nullptr; c = c->Parent()) {
            if (SameText(c->ClassName(), className)) {
                return true;
            }
        }
        return false;
    }

    TComponent* CreateComponent(const TFormObject& node, TComponent* owner) {
        // The class must be registered, derive from TComponent and have a factory.
        const TClassInfo* info = FindClass(node.ClassName);
        if (info == nullptr) {
            FailAt(node.ClassLine, node.ClassColumn, Format("Class %s not found", node.ClassName));
        }
        if (!info->InheritsFrom(TComponent::StaticClass()) || info->Factory() == nullptr) {
            FailAt(node.ClassLine, node.ClassColumn,
                   Format("Class %s cannot be created from a form file", node.ClassName));
        }
        return Guard(node.Line, node.Column, [&] {
            // The counter is raised only while the factory runs and is lowered on both exits.
            // While it is raised, ReadComponentResource called from a constructor returns at once
            // instead of reading the class's own form text.
            ++gReaderConstructing;
            try {
                TComponent* component = info->Factory()(owner);
                --gReaderConstructing;
                return component;
            } catch (...) {
                --gReaderConstructing;
                throw;
            }
        });
    }

    // The properties of a component, then the components nested in it.
    void ReadBlock(TComponent& component, const TFormObject& node, TComponent* owner) {
        // Properties are read in text order, with this component as holder and no method-name
        // prefix.
        for (const TFormProperty& property : node.Properties) {
            ReadProperty(component, component, String(), property);
        }
        // The component's own child owner, if any, replaces the inherited owner for the components
        // nested in it.
        TComponent* childOwner = component.GetChildOwner();
        if (childOwner == nullptr) {
            childOwner = owner;
        }
        for (const TFormObject& child : node.Children) {
            ReadChild(child, childOwner, component);
        }
        // Called once the component's properties and children are all read.
        component.EndReading();
    }

    void ReadChild(const TFormObject& node, TComponent* owner, TComponent& parent) {
        TComponent* component = CreateComponent(node, owner);
        // Recorded right after creation, before anything else can fail, so Abandon frees it on any
        // later error.
        FCreated.push_back(component);
        FLoaded.push_back(component);
        component->BeginLoading();
        Guard(node.Line, node.Column, [&] {
            if (!node.Name.empty()) {
                component->SetName(node.Name);
            }
            // A child that no parent takes would be reachable by no writer: refuse it.
            if (component->HasParent()) {
                // The parent may refuse the component silently; reading the parent back catches
                // that case.
                component->SetParentComponent(&parent);
                if (component->GetParentComponent() != &parent) {
                    FailAt(node.Line, node.Column,
                           Format("A %s cannot be the parent of a %s", parent.ClassName(),
                                  component->ClassName()));
                }
            }
        });
        // Passes the inherited owner; ReadBlock itself switches to this component's child owner if
        // it has one.
        ReadBlock(*component, node, owner);
    }

    // `holder` is the component whose block is read; `prefix` the path from it to `instance`
    // (empty, or ending in "."), under which bound method names are remembered.
    void ReadProperty(TPersistent& instance, TComponent& holder, const String& prefix,
                      const TFormProperty& property) {
        Guard(property.Line, property.Column, [&] {
            // Every part but the last must be a class-typed property holding a TPersistent. For
            // Font.Style, Font must hold an object, and Style is then set on that object.
            std::vector<std::string_view> path = SplitPath(property.Name);
            TPersistent* target = &instance;
            for (size_t i = 0; i + 1 < path.size(); ++i) {
                const TPropInfo* prop = target->ClassType().FindProperty(path[i]);
                if (prop == nullptr) {
                    FailAt(property.Line, property.Column,
                           Format("Property %s does not exist in %s", String(path[i]),
                                  target->ClassName()));
                }
                if (prop->Kind != tkClass) {
                    FailAt(property.Line, property.Column,
                           Format("Property %s has no sub-properties", prop->Name));
                }
                auto* next = dynamic_cast<TPersistent*>(prop->GetObj(*target));
                if (next == nullptr) {
                    FailAt(property.Line, property.Column,
                           Format("Property %s holds no object", prop->Name));
                }
                target = next;
            }
            std::string_view last = path.back();
            if (const TPropInfo* prop = target->ClassType().FindProperty(last)) {
                // The method-name path is the prefix plus the full dotted name, e.g. "Panels[0]."
                // + "OnClick".
                ReadValue(*target, *prop, property.Value, holder, prefix + property.Name);
                return;
            }
            // No published property matches, so custom properties defined by the object are
            // searched.
            TPropertyFinder finder(last);
            DefineAllProperties(*target, finder);
            if (!finder.Read) {
                FailAt(
                    property.Line, property.Column,
                    Format("Property %s does not exist in %s", String(last), target->ClassName()));
            }
            // The read procedure gets the raw value; errors it raises through TFormValue::Fail
            // receive the source name from Guard.
            finder.Read(property.Value);
        });
    }

    void Expect(const TPropInfo& prop, const TFormValue& value, TValueKind kind,
                const char* what) const {
        // Errors name the expected kind and the kind found, e.g. "Property Left expects an
        // integer, not a string".
        if (value.Kind != kind) {
            FailAt(value, Format("Property %s expects %s, not %s", prop.Name, what,
                                 ValueKindName(value.Kind)));
        }
    }

    int Ordinal(const TPropInfo& prop, const TFormValue& value) const {
        // Without an enumeration type the ordinal is -1, and the error names the property instead
        // of the type.
        int ordinal = prop.EnumType != nullptr ? prop.EnumType->OrdinalOf(value.Text) : -1;
        if (ordinal < 0) {
            FailAt(value, Format("'%s' is not a value of %s", value.Text,
                                 prop.EnumType != nullptr ? prop.EnumType->Name() : prop.Name));
        }
        return ordinal;
    }

    void ReadValue(TPersistent& instance, const TPropInfo& prop, const TFormValue& value,
                   TComponent& holder, const String& path) {
        // Each property kind accepts exactly one value kind. tkUnknown and any kind not listed end
        // in the error below.
        switch (prop.Kind) {
        case tkChar:
        case tkWChar:
        case tkString:
        case tkLString:
        case tkWString:
            Expect(prop, value, TValueKind::String, "a string");
            SetStrProp(instance, prop, value.Text);
            return;
        case tkInteger:
            Expect(prop, value, TValueKind::Integer, "an integer");
            SetOrdProp(instance, prop, value.Integer);
            return;
        case tkEnumeration:
            Expect(prop, value, TValueKind::Ident, "an identifier");
            SetOrdProp(instance, prop, Ordinal(prop, value));
            return;
        case tkSet: {
            Expect(prop, value, TValueKind::Set, "a set");
            // Each member sets the bit of its ordinal: members with ordinals 0 and 1 give mask 3.
            // A repeated member sets the same bit again, and [] gives 0.
            std::uint64_t mask = 0;
            for (const TFormValue& element : value.Items) {
                int ordinal = Ordinal(prop, element);
                // Ordinals of 64 and above are refused because the 64-bit mask has no bit for
                // them.
                if (ordinal >= 64) {
                    FailAt(element, Format("'%s' cannot be a member of a set", element.Text));
                }
                mask |= std::uint64_t{1} << ordinal;
            }
            SetOrdProp(instance, prop, static_cast<std::int64_t>(mask));
            return;
        }
        case tkClass:
            ReadObjectValue(instance, prop, value, holder, path);
            return;
        case tkMethod:
            Expect(prop, value, TValueKind::Ident, "a method name");
            ReadMethod(instance, prop, value, holder, path);
            return;
        case tkUnknown:
            break;
        }
        FailAt(value, Format("Property %s cannot be read from a form file", prop.Name));
    }

    void ReadObjectValue(TPersistent& instance, const TPropInfo& prop, const TFormValue& value,
                         TComponent& holder, const String& path) {
        // A collection given as <...> is filled. A component reference takes nil or a name. A
        // collection given anything else fails in Expect, and any other object property takes only
        // dotted sub-properties.
        TObject* current = prop.GetObj(instance);
        auto* collection = dynamic_cast<TCollection*>(current);
        if (collection != nullptr && value.Kind == TValueKind::Collection) {
            ReadCollection(*collection, value, holder, path);
            return;
        }
        if (IsReferenceProperty(prop)) {
            Expect(prop, value, TValueKind::Ident, "a component name");
            if (SameText(value.Text, "nil")) {
                SetObjectProp(instance, prop, nullptr);
                return;
            }
            if (!prop.SetObj) {
                FailAt(value, Format("Property %s is read-only", prop.Name));
            }
            // Deferred until every component exists. Instance may be a collection item, which is
            // why a collection may be filled only once.
            FFixups.push_back({&instance, &prop, value.Text, value.Line, value.Column});
            return;
        }
        if (collection != nullptr) {
            Expect(prop, value, TValueKind::Collection, "a collection");
        }
        FailAt(value,
               Format("Property %s takes no value of its own, only sub-properties", prop.Name));
    }

    void ReadCollection(TCollection& collection, const TFormValue& value, TComponent& holder,
                        const String& path) {
        // Refilling would free items that pending references still point into.
        if (!FFilledCollections.insert(&collection).second) {
            FailAt(value, Format("Collection %s is given more than once", path));
        }
        InUpdate(collection, [&] {
            // The collection is emptied first, then gets one added item per text item. Item
            // properties are remembered under "Path[i].", e.g. "Panels[1].".
            collection.Clear();
            for (size_t i = 0; i < value.Collection.size(); ++i) {
                TCollectionItem* item = collection.Add();
                String itemPrefix = Format("%s[%d].", path, static_cast<int>(i));
                for (const TFormProperty& property : value.Collection[i].Properties) {
                    ReadProperty(*item, holder, itemPrefix, property);
                }
            }
        });
    }

    void ReadMethod(TPersistent& instance, const TPropInfo& prop, const TFormValue& value,
                    TComponent& holder, const String& path) {
        if (SameText(value.Text, "nil")) {
            // nil clears the handler and records an empty method name under the same path.
            prop.SetMethod(instance, std::any());
            holder.SetMethodName(path, String());
            return;
        }
        // Methods are always looked up on the root's class, whichever component holds the event.
        // The signature must match exactly, and the method is bound to the root.
        const TMethodInfo* method = FRoot->ClassType().FindMethod(value.Text);
        if (method == nullptr) {
            FailAt(value, Format("Method %s not found in %s", value.Text, FRoot->ClassName()));
        }
        if (method->Signature != prop.Signature) {
            FailAt(value, Format("Method %s of %s does not fit the event %s", method->Name,
                                 FRoot->ClassName(), prop.Name));
        }
        prop.SetMethod(instance, method->Bind(*FRoot));
        holder.SetMethodName(path, method->Name);
    }

    // A component of the root (through child owners by dotted names), the root itself by its
    // name, or a component of another live root.
    TComponent* Resolve(std::string_view name) const {
        // The first part is looked up among the root's components, then against the root's own
        // name, then among registered roots. Each further part is looked up in the component found
        // so far: "fmMain.LangSource" matches the root and then LangSource in it. Returns null
        // when any step finds nothing.
        std::vector<std::string_view> parts = SplitPath(name);
        TComponent* component = FRoot->FindComponent(parts[0]);
        if (component == nullptr && SameText(parts[0], FRoot->Name())) {
            component = FRoot;
        }
        if (component == nullptr) {
            component = FindRoot(parts[0]);
        }
        for (size_t i = 1; i < parts.size() && component != nullptr; ++i) {
            component = component->FindComponent(parts[i]);
        }
        return component;
    }

    void ResolveReferences() {
        // Fixups are resolved in text order; the first one that fails to resolve stops the read at
        // its position.
        for (const TFixup& fixup : FFixups) {
            TComponent* target = Resolve(fixup.Name);
            if (target == nullptr) {
                FailAt(fixup.Line, fixup.Column, Format("Unresolved reference to %s", fixup.Name));
            }
            Guard(fixup.Line, fixup.Column,
                  [&] { SetObjectProp(*fixup.Instance, *fixup.Prop, target); });
        }
    }

    // Frees what this read created. A component can only own components created after it (the
    // ones nested in it), so freeing in reverse order never frees one twice.
    void Abandon() {
        // An owned root is freed alone, and nothing in FCreated is freed separately. A caller's
        // root survives: only its created components are freed, newest first, and it then gets
        // EndReading.
        if (FOwnsRoot) {
            FRoot->Free();
            return;
        }
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) {
            (*it)->Free();
        }
        FRoot->EndReading();
    }

    TComponent* FRoot;
    String FSource;
    // Set only when Read created the root; it decides what Abandon frees.
    bool FOwnsRoot = false;
    std::vector<TComponent*> FCreated; // in creation order
    std::vector<TComponent*> FLoaded;  // the root, then FCreated
    std::vector<TFixup> FFixups;
    // The collections filled during this read, each allowed once.
    std::unordered_set<const TCollection*> FFilledCollections;
};

} // namespace

TComponent* ReadComponentFromText(TComponent* root, std::string_view text,
                                  std::string_view sourceName) {
    // The whole text is parsed before anything is created, so a syntax error creates no component.
    TFormObject tree = ParseFormText(text, sourceName);
    TFormReader reader(root, sourceName);
    return reader.Read(tree);
}

TComponent* ReadComponentFromFile(TComponent* root, std::string_view fileName) {
    // The file name serves as the source name in error positions.
    return ReadComponentFromText(root, ReadFileBytes(fileName), fileName);
}

TComponent* ReadComponentResource(TComponent* root) {
    // Inside a component the reader is constructing, the root is returned untouched; its contents
    // come from the text being read.
    if (gReaderConstructing > 0) {
        return root;
    }
    // Looks up the form text registered for the root's class and reads it into that root;
    // EResNotFound if there is none.
    const TFormResource* resource = FindFormResource(root->ClassType());
    if (resource == nullptr) {
        throw EResNotFound("Resource %s not found", root->ClassName());
    }
    return ReadComponentFromText(root, resource->Text, resource->SourceName);
}

TComponent* ReadComponentResource(std::string_view className) {
    const TFormResource* resource = FindFormResource(className);
    if (resource == nullptr) {
        throw EResNotFound("Resource %s not found", String(className));
    }
    // No root is given, so a new root is created from the resource's text and returned.
    return ReadComponentFromText(nullptr, resource->Text, resource->SourceName);
}

} // namespace xo
