#include "platform/FormFiles.h"

#include "platform/Collections.h"
#include "platform/ComCtrls.h"
#include "platform/Strings.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace xo {

namespace {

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

// --- Live roots ------------------------------------------------------------------------------

// Subscribes to the removal of every root it lists, so that no entry outlives its root.
class TRootRegistry final : public TComponent {
public:
    TRootRegistry()
        : TComponent(nullptr) {}

    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove) {
            Forget(component);
        }
    }

    void Forget(TComponent* root) {
        auto it = std::find(Roots.begin(), Roots.end(), root);
        if (it != Roots.end()) {
            Roots.erase(it);
        }
    }

    std::vector<TComponent*> Roots; // in registration order
};

// Never destroyed: roots that outlive main (static forms) still reach it when they go.
TRootRegistry& Registry() {
    static TRootRegistry* registry = new TRootRegistry();
    return *registry;
}

bool IsRegisteredRoot(const TComponent* component) {
    const auto& roots = Registry().Roots;
    return std::find(roots.begin(), roots.end(), component) != roots.end();
}

// --- Custom properties -----------------------------------------------------------------------

// Finds the read procedure of one custom property by name.
class TPropertyFinder final : public TFiler {
public:
    explicit TPropertyFinder(std::string_view name)
        : FName(name) {}

    void DefineProperty(std::string_view name, const TReadProc& read, const TWriteProc& write,
                        bool hasData) override {
        (void)write;
        (void)hasData;
        if (!Read && read && SameText(name, FName)) {
            Read = read;
        }
    }

    TReadProc Read;

private:
    std::string_view FName;
};

// Collects the custom properties that have something to write.
class TPropertyCollector final : public TFiler {
public:
    void DefineProperty(std::string_view name, const TReadProc& read, const TWriteProc& write,
                        bool hasData) override {
        (void)read;
        if (hasData && write) {
            Found.emplace_back(String(name), write);
        }
    }

    std::vector<std::pair<String, TWriteProc>> Found;
};

// A string list's lines are its custom property Strings.
void ReadStrings(TStrings& strings, const TFormValue& value) {
    if (value.Kind != TValueKind::List) {
        value.Fail(Format("Property Strings expects a list, not %s", ValueKindName(value.Kind)));
    }
    for (const TFormValue& line : value.Items) {
        if (line.Kind != TValueKind::String) {
            line.Fail(Format("Property Strings expects strings, not %s", ValueKindName(line.Kind)));
        }
    }
    InUpdate(strings, [&] {
        strings.Clear();
        for (const TFormValue& line : value.Items) {
            strings.Add(line.Text);
        }
    });
}

TFormValue WriteStrings(const TStrings& strings) {
    std::vector<TFormValue> lines;
    lines.reserve(static_cast<size_t>(strings.Count()));
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(TFormValue::OfString(strings.Get(i)));
    }
    return TFormValue::OfList(std::move(lines));
}

// The platform's own custom properties, then the object's.
void DefineAllProperties(TPersistent& object, TFiler& filer) {
    if (auto* strings = dynamic_cast<TStrings*>(&object)) {
        filer.DefineProperty(
            "Strings", [strings](const TFormValue& value) { ReadStrings(*strings, value); },
            [strings] { return WriteStrings(*strings); }, strings->Count() > 0);
    }
    object.DefineProperties(filer);
}

bool IsReferenceProperty(const TPropInfo& prop) {
    return prop.PropClass() != nullptr && prop.PropClass()->InheritsFrom(TComponent::StaticClass());
}

// Components the reader creates are built from the text being read, not from a form text embedded
// for their class: while the reader constructs one, ReadComponentResource does nothing.
int gReaderConstructing = 0;

// --- Reader ----------------------------------------------------------------------------------

class TFormReader {
public:
    TFormReader(TComponent* root, std::string_view sourceName)
        : FRoot(root)
        , FSource(sourceName) {}

    TComponent* Read(const TFormObject& tree) {
        if (FRoot == nullptr) {
            FRoot = CreateComponent(tree, nullptr);
            FOwnsRoot = true;
        } else if (!IsOfClassNamed(*FRoot, tree.ClassName)) {
            FailAt(tree.ClassLine, tree.ClassColumn,
                   Format("Cannot read a %s into a %s", tree.ClassName, FRoot->ClassName()));
        }
        try {
            FRoot->BeginLoading();
            FLoaded.push_back(FRoot);
            if (!tree.Name.empty()) {
                Guard(tree.Line, tree.Column, [&] { FRoot->SetName(tree.Name); });
            }
            TComponent* owner = FRoot->GetChildOwner();
            ReadBlock(*FRoot, tree, owner != nullptr ? owner : FRoot);
            ResolveReferences();
            for (TComponent* component : FLoaded) {
                component->Loaded();
            }
        } catch (...) {
            Abandon();
            throw;
        }
        if (!FRoot->Name().empty()) {
            RegisterRoot(FRoot);
        }
        return FRoot;
    }

private:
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
        for (const TClassInfo* c = &component.ClassType(); c != nullptr; c = c->Parent()) {
            if (SameText(c->ClassName(), className)) {
                return true;
            }
        }
        return false;
    }

    TComponent* CreateComponent(const TFormObject& node, TComponent* owner) {
        const TClassInfo* info = FindClass(node.ClassName);
        if (info == nullptr) {
            FailAt(node.ClassLine, node.ClassColumn, Format("Class %s not found", node.ClassName));
        }
        if (!info->InheritsFrom(TComponent::StaticClass()) || info->Factory() == nullptr) {
            FailAt(node.ClassLine, node.ClassColumn,
                   Format("Class %s cannot be created from a form file", node.ClassName));
        }
        return Guard(node.Line, node.Column, [&] {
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
        for (const TFormProperty& property : node.Properties) {
            ReadProperty(component, component, String(), property);
        }
        TComponent* childOwner = component.GetChildOwner();
        if (childOwner == nullptr) {
            childOwner = owner;
        }
        for (const TFormObject& child : node.Children) {
            ReadChild(child, childOwner, component);
        }
        component.EndReading();
    }

    void ReadChild(const TFormObject& node, TComponent* owner, TComponent& parent) {
        TComponent* component = CreateComponent(node, owner);
        FCreated.push_back(component);
        FLoaded.push_back(component);
        component->BeginLoading();
        Guard(node.Line, node.Column, [&] {
            if (!node.Name.empty()) {
                component->SetName(node.Name);
            }
            // A child that no parent takes would be reachable by no writer: refuse it.
            if (component->HasParent()) {
                component->SetParentComponent(&parent);
                if (component->GetParentComponent() != &parent) {
                    FailAt(node.Line, node.Column,
                           Format("A %s cannot be the parent of a %s", parent.ClassName(),
                                  component->ClassName()));
                }
            }
        });
        ReadBlock(*component, node, owner);
    }

    // `holder` is the component whose block is read; `prefix` the path from it to `instance`
    // (empty, or ending in "."), under which bound method names are remembered.
    void ReadProperty(TPersistent& instance, TComponent& holder, const String& prefix,
                      const TFormProperty& property) {
        Guard(property.Line, property.Column, [&] {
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
                ReadValue(*target, *prop, property.Value, holder, prefix + property.Name);
                return;
            }
            TPropertyFinder finder(last);
            DefineAllProperties(*target, finder);
            if (!finder.Read) {
                FailAt(
                    property.Line, property.Column,
                    Format("Property %s does not exist in %s", String(last), target->ClassName()));
            }
            finder.Read(property.Value);
        });
    }

    void Expect(const TPropInfo& prop, const TFormValue& value, TValueKind kind,
                const char* what) const {
        if (value.Kind != kind) {
            FailAt(value, Format("Property %s expects %s, not %s", prop.Name, what,
                                 ValueKindName(value.Kind)));
        }
    }

    int Ordinal(const TPropInfo& prop, const TFormValue& value) const {
        int ordinal = prop.EnumType != nullptr ? prop.EnumType->OrdinalOf(value.Text) : -1;
        if (ordinal < 0) {
            FailAt(value, Format("'%s' is not a value of %s", value.Text,
                                 prop.EnumType != nullptr ? prop.EnumType->Name() : prop.Name));
        }
        return ordinal;
    }

    void ReadValue(TPersistent& instance, const TPropInfo& prop, const TFormValue& value,
                   TComponent& holder, const String& path) {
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
            std::uint64_t mask = 0;
            for (const TFormValue& element : value.Items) {
                int ordinal = Ordinal(prop, element);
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
            prop.SetMethod(instance, std::any());
            holder.SetMethodName(path, String());
            return;
        }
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
    bool FOwnsRoot = false;
    std::vector<TComponent*> FCreated; // in creation order
    std::vector<TComponent*> FLoaded;  // the root, then FCreated
    std::vector<TFixup> FFixups;
    std::unordered_set<const TCollection*> FFilledCollections;
};

// --- Writer ----------------------------------------------------------------------------------

class TFormWriter {
public:
    explicit TFormWriter(TComponent* root)
        : FRoot(root) {}

    TFormObject WriteObject(TComponent& component, int depth) {
        if (depth > MaxFormNesting) {
            throw EWriteError("Components nested too deeply below %s", FRoot->Name());
        }
        TFormObject node;
        node.Name = component.Name();
        node.ClassName = component.ClassName();
        WriteProperties(component, component, String(), String(), node.Properties, depth);
        component.GetChildren(
            [&](TComponent* child) {
                if (child != nullptr && !child->IsSubComponent()) {
                    node.Children.push_back(WriteObject(*child, depth + 1));
                }
            },
            FRoot);
        return node;
    }

private:
    // The name a reader resolves to the target: relative to the root, or qualified with the name
    // of the live root the target belongs to; empty when no name reaches it.
    String ReferenceName(TComponent& target) const {
        std::vector<const String*> names;
        for (TComponent* c = &target; c != nullptr; c = c->Owner()) {
            if (c == FRoot) {
                if (names.empty()) {
                    return FRoot->Name();
                }
                break;
            }
            if (c->Name().empty()) {
                return String();
            }
            names.push_back(&c->Name());
            if (IsRegisteredRoot(c)) {
                break;
            }
            if (c->Owner() == nullptr) {
                return String();
            }
        }
        String result;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (!result.empty()) {
                result += '.';
            }
            result += **it;
        }
        return result;
    }

    // `prefix` leads the names written (empty, or ending in "."); `eventPrefix` leads the paths
    // under which `holder` remembers bound method names (they differ inside collection items).
    void WriteProperties(TPersistent& instance, TComponent& holder, const String& prefix,
                         const String& eventPrefix, std::vector<TFormProperty>& out, int depth) {
        if (depth > MaxFormNesting) {
            throw EWriteError("Properties nested too deeply at %s", eventPrefix);
        }
        auto* self = dynamic_cast<TComponent*>(&instance);
        for (const TPropInfo* prop : instance.ClassType().Properties()) {
            if (self != nullptr && SameText(prop->Name, "Name")) {
                continue; // the object line carries it
            }
            if (!prop->IsStored(instance)) {
                continue;
            }
            String path = prefix + prop->Name;
            auto add = [&](TFormValue value) {
                out.push_back(TFormProperty{path, std::move(value), 0, 0});
            };
            switch (prop->Kind) {
            case tkChar:
            case tkWChar:
                break; // these read as empty text: nothing to keep
            case tkString:
            case tkLString:
            case tkWString:
                add(TFormValue::OfString(GetStrProp(instance, *prop)));
                break;
            case tkInteger:
                add(TFormValue::OfInteger(GetOrdProp(instance, *prop)));
                break;
            case tkEnumeration:
                add(TFormValue::OfIdent(EnumName(*prop, GetOrdProp(instance, *prop), path)));
                break;
            case tkSet:
                add(SetValue(*prop, GetOrdProp(instance, *prop), path));
                break;
            case tkClass:
                WriteObjectValue(instance, *prop, holder, path, eventPrefix + prop->Name, out,
                                 depth);
                break;
            case tkMethod:
                if (prop->MethodAssigned && prop->MethodAssigned(instance)) {
                    String method = holder.MethodName(eventPrefix + prop->Name);
                    if (!method.empty()) {
                        add(TFormValue::OfIdent(std::move(method)));
                    }
                }
                break;
            case tkUnknown:
                break;
            }
        }
        TPropertyCollector custom;
        DefineAllProperties(instance, custom);
        for (auto& [name, write] : custom.Found) {
            out.push_back(TFormProperty{prefix + name, write(), 0, 0});
        }
    }

    static String EnumName(const TPropInfo& prop, std::int64_t ordinal, const String& path) {
        String name = GetEnumName(prop, ordinal);
        if (name.empty()) {
            throw EWriteError("Property %s holds %d, which is not a value of %s", path,
                              static_cast<long long>(ordinal),
                              prop.EnumType != nullptr ? prop.EnumType->Name() : String("?"));
        }
        return name;
    }

    static TFormValue SetValue(const TPropInfo& prop, std::int64_t mask, const String& path) {
        TFormValue value;
        value.Kind = TValueKind::Set;
        auto bits = static_cast<std::uint64_t>(mask);
        for (int ordinal = 0; ordinal < 64; ++ordinal) {
            if ((bits >> ordinal) & 1u) {
                value.Items.push_back(TFormValue::OfIdent(EnumName(prop, ordinal, path)));
            }
        }
        return value;
    }

    void WriteObjectValue(TPersistent& instance, const TPropInfo& prop, TComponent& holder,
                          const String& path, const String& eventPath,
                          std::vector<TFormProperty>& out, int depth) {
        TObject* object = GetObjectProp(instance, prop);
        if (object == nullptr) {
            return;
        }
        if (auto* collection = dynamic_cast<TCollection*>(object)) {
            if (collection->Count() == 0) {
                return;
            }
            TFormValue value;
            value.Kind = TValueKind::Collection;
            for (int i = 0; i < collection->Count(); ++i) {
                TFormItem item;
                WriteProperties(*collection->Items(i), holder, String(),
                                Format("%s[%d].", eventPath, i), item.Properties, depth + 1);
                value.Collection.push_back(std::move(item));
            }
            out.push_back(TFormProperty{path, std::move(value), 0, 0});
            return;
        }
        if (auto* component = dynamic_cast<TComponent*>(object)) {
            bool ownSubComponent = component->IsSubComponent() &&
                                   component->Owner() == dynamic_cast<TComponent*>(&instance);
            if (!ownSubComponent) {
                String name = ReferenceName(*component);
                if (!name.empty()) {
                    out.push_back(TFormProperty{path, TFormValue::OfIdent(std::move(name)), 0, 0});
                }
                return;
            }
        }
        if (auto* persistent = dynamic_cast<TPersistent*>(object)) {
            WriteProperties(*persistent, holder, path + ".", eventPath + ".", out, depth + 1);
        }
    }

    TComponent* FRoot;
};

// --- Embedded form texts ---------------------------------------------------------------------

std::map<String, TFormResource>& Resources() {
    static std::map<String, TFormResource> resources;
    return resources;
}

} // namespace

TComponent* ReadComponentFromText(TComponent* root, std::string_view text,
                                  std::string_view sourceName) {
    TFormObject tree = ParseFormText(text, sourceName);
    TFormReader reader(root, sourceName);
    return reader.Read(tree);
}

TComponent* ReadComponentFromFile(TComponent* root, std::string_view fileName) {
    return ReadComponentFromText(root, ReadFileBytes(fileName), fileName);
}

String WriteComponentToText(TComponent* root) {
    TFormWriter writer(root);
    return PrintFormText(writer.WriteObject(*root, 0));
}

void WriteComponentToFile(TComponent* root, std::string_view fileName) {
    WriteFileAtomic(fileName, WriteComponentToText(root));
}

bool SameComponentTree(TComponent* a, TComponent* b) {
    return WriteComponentToText(a) == WriteComponentToText(b);
}

void RegisterRoot(TComponent* root) {
    if (root == nullptr || IsRegisteredRoot(root)) {
        return;
    }
    Registry().Roots.push_back(root);
    Registry().FreeNotification(root);
}

void UnregisterRoot(TComponent* root) {
    if (root == nullptr || !IsRegisteredRoot(root)) {
        return;
    }
    Registry().Forget(root);
    Registry().RemoveFreeNotification(root);
}

TComponent* FindRoot(std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    for (TComponent* root : Registry().Roots) {
        if (SameText(root->Name(), name)) {
            return root;
        }
    }
    return nullptr;
}

void RegisterFormResource(std::string_view className, std::string_view text,
                          std::string_view sourceName) {
    Resources()[LowerCase(className)] =
        TFormResource{String(className), String(text), String(sourceName)};
}

const TFormResource* FindFormResource(std::string_view className) {
    auto it = Resources().find(LowerCase(className));
    return it == Resources().end() ? nullptr : &it->second;
}

const TFormResource* FindFormResource(const TClassInfo& info) {
    for (const TClassInfo* c = &info; c != nullptr; c = c->Parent()) {
        if (const TFormResource* resource = FindFormResource(c->ClassName())) {
            return resource;
        }
    }
    return nullptr;
}

TComponent* ReadComponentResource(TComponent* root) {
    if (gReaderConstructing > 0) {
        return root;
    }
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
    return ReadComponentFromText(nullptr, resource->Text, resource->SourceName);
}

// --- Tree nodes ------------------------------------------------------------------------------

namespace {

// Checks a level of Nodes before anything changes: texts, each optionally followed by the list
// of its children.
void CheckNodeLevel(const TFormValue& level) {
    if (level.Kind != TValueKind::List) {
        level.Fail(Format("Property Nodes expects a list, not %s", ValueKindName(level.Kind)));
    }
    bool afterText = false;
    for (const TFormValue& item : level.Items) {
        if (item.Kind == TValueKind::String) {
            afterText = true;
        } else if (item.Kind == TValueKind::List && afterText) {
            CheckNodeLevel(item);
            afterText = false;
        } else if (item.Kind == TValueKind::List) {
            item.Fail("A list of child nodes must follow the text of their node");
        } else {
            item.Fail(
                Format("Property Nodes expects node texts, not %s", ValueKindName(item.Kind)));
        }
    }
}

void AddNodeLevel(TTreeNodes& nodes, TTreeNode* parent, const TFormValue& level) {
    TTreeNode* last = nullptr;
    for (const TFormValue& item : level.Items) {
        if (item.Kind == TValueKind::String) {
            last = nodes.AddChild(parent, item.Text);
        } else {
            AddNodeLevel(nodes, last, item);
        }
    }
}

// One walk in absolute order (every node before its children): a node's children go into a list
// right after its text, one level deeper.
TFormValue NodesValue(const TTreeNodes& nodes) {
    TFormValue top = TFormValue::OfList({});
    std::vector<std::vector<TFormValue>*> levels{&top.Items};
    for (int i = 0; i < nodes.Count(); ++i) {
        const TTreeNode* node = nodes.Item(i);
        levels.resize(static_cast<size_t>(node->Level()) + 1);
        std::vector<TFormValue>& level = *levels.back();
        level.push_back(TFormValue::OfString(node->Text()));
        if (node->HasChildren()) {
            level.push_back(TFormValue::OfList({}));
            levels.push_back(&level.back().Items);
        }
    }
    return top;
}

} // namespace

void TTreeNodes::DefineProperties(TFiler& filer) {
    TPersistent::DefineProperties(filer);
    filer.DefineProperty(
        "Nodes",
        [this](const TFormValue& value) {
            CheckNodeLevel(value);
            InUpdate(*this, [&] {
                Clear();
                AddNodeLevel(*this, nullptr, value);
            });
        },
        [this] { return NodesValue(*this); }, Count() > 0);
}

} // namespace xo
