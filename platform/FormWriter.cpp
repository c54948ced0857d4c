// The form writer: the form text of a component tree (FormFiles.h).
#include "platform/FormFilesDetail.h"

#include "platform/Collections.h"

#include <unordered_set>

namespace xo {

namespace {

using namespace form_detail;

// Collects the custom properties that have something to write.
class TPropertyCollector final : public TFiler {
public:
    // Records only properties that report data and supply a writer; the read proc is never used.
    // Each writer is called later by WriteProperties, so custom values come out in the order
    // DefineAllProperties defines them.
    void DefineProperty(std::string_view name, const TReadProc& read, const TWriteProc& write,
                        bool hasData) override {
        (void)read;
        if (hasData && write) {
            Found.emplace_back(String(name), write);
        }
    }

    // Name and writer pairs, in definition order.
    std::vector<std::pair<String, TWriteProc>> Found;
};

// Turns a component tree into a TFormObject tree. FRoot is fixed at construction and serves twice:
// as the root passed to GetChildren and as the anchor that reference names are relative to.
class TFormWriter {
public:
    explicit TFormWriter(TComponent* root)
        : FRoot(root) {}

    // Depth counts object nesting and raises EWriteError past MaxFormNesting. Children are
    // whatever GetChildren reports for FRoot. Subcomponents are skipped here because
    // WriteObjectValue writes them inline as property values.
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
        // Walks from the target up through its owners, innermost name first. For example, button
        // OK owned by FRoot gives "OK". OK owned by a registered root Main gives "Main.OK". The
        // target FRoot itself gives the root's own name.
        std::vector<const String*> names;
        for (TComponent* c = &target; c != nullptr; c = c->Owner()) {
            if (c == FRoot) {
                if (names.empty()) {
                    return FRoot->Name();
                }
                break;
            }
            // An unnamed link on the path cannot be resolved by name, so no reference is written.
            if (c->Name().empty()) {
                return String();
            }
            names.push_back(&c->Name());
            // A registered root ends the path with its own name, which makes the result qualified.
            if (IsRegisteredRoot(c)) {
                break;
            }
            // The chain reached a top that is neither FRoot nor a registered root.
            if (c->Owner() == nullptr) {
                return String();
            }
        }
        String result;
        // Reversed so the outermost name comes first, joined with dots.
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
        // Non-null only for components, whose Name appears on the object line instead of as a
        // property.
        auto* self = dynamic_cast<TComponent*>(&instance);
        for (const TPropInfo* prop : instance.ClassType().Properties()) {
            if (self != nullptr && SameText(prop->Name, "Name")) {
                continue; // the object line carries it
            }
            if (!prop->IsStored(instance)) {
                continue;
            }
            // Dotted path of the value, e.g. prefix "Font." with Size gives "Font.Size".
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
                // An event is written only if it is assigned and the holder remembers a method
                // name under its event path. Inside collection item 2 of Items, that path is
                // "Items[2].OnClick".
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
        // Custom properties follow the published ones. Each writer runs only now, producing its
        // value.
        TPropertyCollector custom;
        DefineAllProperties(instance, custom);
        for (auto& [name, write] : custom.Found) {
            out.push_back(TFormProperty{prefix + name, write(), 0, 0});
        }
    }

    // An ordinal with no name in the enumeration raises EWriteError rather than writing an empty
    // identifier.
    static String EnumName(const TPropInfo& prop, std::int64_t ordinal, const String& path) {
        String name = GetEnumName(prop, ordinal);
        if (name.empty()) {
            throw EWriteError("Property %s holds %d, which is not a value of %s", path,
                              static_cast<long long>(ordinal),
                              prop.EnumType != nullptr ? prop.EnumType->Name() : String("?"));
        }
        return name;
    }

    // Each set bit from 0 to 63 becomes an identifier, lowest first. Mask 5 (binary 101) gives the
    // names of ordinals 0 and 2. An unnamed bit raises through EnumName.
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
        // A null object or an empty collection writes nothing at all.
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
                // Item properties are written without a prefix because they are relative to the
                // item. The event path keeps "Items[i]." so the holder can find methods bound
                // inside items.
                WriteProperties(*collection->Items(i), holder, String(),
                                Format("%s[%d].", eventPath, i), item.Properties, depth + 1);
                value.Collection.push_back(std::move(item));
            }
            out.push_back(TFormProperty{path, std::move(value), 0, 0});
            return;
        }
        if (auto* component = dynamic_cast<TComponent*>(object)) {
            // Only a subcomponent owned by this very instance is written inline. Any other
            // component becomes a reference name, and is left out when ReferenceName finds none.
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
        // Any other persistent object is flattened into dotted properties of the same list, e.g.
        // "Font.Name".
        if (auto* persistent = dynamic_cast<TPersistent*>(object)) {
            WriteProperties(*persistent, holder, path + ".", eventPath + ".", out, depth + 1);
        }
    }

    TComponent* FRoot;
};

} // namespace

// Root must be non-null; it is dereferenced unconditionally.
String WriteComponentToText(TComponent* root) {
    TFormWriter writer(root);
    return PrintFormText(writer.WriteObject(*root, 0));
}

void WriteComponentToFile(TComponent* root, std::string_view fileName) {
    WriteFileAtomic(fileName, WriteComponentToText(root));
}

// Trees count as the same when their printed form texts are equal, names included.
bool SameComponentTree(TComponent* a, TComponent* b) {
    return WriteComponentToText(a) == WriteComponentToText(b);
}

} // namespace xo
