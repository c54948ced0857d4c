#include "suite/XoFormLocal.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/FoldedIndex.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/ListValue.h"
#include "suite/XoLocalPass.h"
#include "suite/XoLocalRConsts.h"
#include "suite/XoLocalUtils.h"

// The one place that reads the variant of the runtime library this code is built for.
#ifndef XO_RUNTIME_VERSION
#define XO_RUNTIME_VERSION 7
#endif
static_assert(XO_RUNTIME_VERSION >= 4 && XO_RUNTIME_VERSION <= 7,
              "XO_RUNTIME_VERSION must be 4, 5, 6 or 7");

namespace xo {

namespace {

// The oldest release has no frames, and only the hint font of the screen follows a language.
constexpr bool kFrameSupport = XO_RUNTIME_VERSION >= 5;
constexpr bool kAllScreenFonts = XO_RUNTIME_VERSION >= 5;

constexpr char kQuoteChar = kXoQuoteChar;
constexpr char kEscapeChar = kXoEscapeChar;

// The guard of the constructor: runs in the base-initializer list, before the base joins the
// owner, so that a refused localizer leaves no trace.
TComponent* CheckedOwner(TComponent* AOwner, const TClassInfo& ActualClass) {
    if (AOwner == nullptr) {
        throw EXoLocalError(sOwnerNotSpecified);
    }
    for (int i = 0; i < AOwner->ComponentCount(); ++i) {
        if (Is<TXoFormLocalizer>(AOwner->Components(i))) {
            throw EXoLocalError(sOwnerAlreadyContainsInstance, AOwner->Name(),
                                ActualClass.ClassName());
        }
    }
    return AOwner;
}

bool IsFrame(const TComponent* component) {
    return kFrameSupport && Is<TCustomFrame>(component);
}

// The one-text value of a list-like object (see IListValue); false for anything else.
bool ReadListValue(const TObject* held, String& value) {
    if (const auto* list = dynamic_cast<const IListValue*>(held)) {
        value = list->ListValue();
        return true;
    }
    return false;
}

// Writes the one-text value into a list-like object; false for anything else.
bool WriteListValue(TObject* held, const String& value) {
    if (auto* list = dynamic_cast<IListValue*>(held)) {
        list->SetListValue(value);
        return true;
    }
    return false;
}

// True when text is empty or holds only blanks (codes 0 to 32): what Trim makes empty.
bool OnlyBlanks(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Position of the first "." or "[" in text, npos when neither occurs.
size_t NextSeparator(std::string_view text) {
    return text.find_first_of(".[");
}

} // namespace

// What one save walk needs everywhere: where values go and the sets it tests against.
struct TXoFormLocalizer::TSaveContext {
    TStrings* Buffer;
    const String& Section;
    TStrings* PropList;
    TNameSet Excluded;
    String Line = {}; // the buffer line being formed, kept for its room
};

// What one pass that writes values (localizing a section, restoring the buffer) carries: the
// property names it may write, whether it writes originals back, and the first value that could
// not be written, which the pass raises once every other value is written.
struct TXoFormLocalizer::TWriteContext {
    TWriteContext(const TNameSet& propList, TStrings* originals)
        : PropList(propList), Originals(originals) {}

    const TNameSet& PropList;
    // Writing buffered originals back: nothing is buffered, and an empty original is written too.
    bool Restoring = false;
    // A failed write is remembered (true) or passes through at once (false).
    bool Defer = true;
    TXoWriteFailure Failure;
    TXoOriginals Originals;

    void RaiseIfFailed() const { Failure.RaiseIfFailed(); }

    // The published property Name of Obj's class when PropList holds Name, null otherwise. A pass
    // meets few classes and names many times over, so each pair is looked up once and kept.
    const TPropInfo* Property(const TPersistent& Obj, std::string_view Name) {
        const TClassInfo* info = &Obj.ClassType();
        for (const TKnownProperty& known : FKnown) {
            if (known.Class == info && known.Name == Name) {
                return known.Property;
            }
        }
        const TPropInfo* prop = PropList.Contains(Name) ? info->FindProperty(Name) : nullptr;
        if (FKnown.size() < kKnownProperties) {
            FKnown.push_back(TKnownProperty{info, String(Name), prop});
        }
        return prop;
    }

private:
    struct TKnownProperty {
        const TClassInfo* Class;
        String Name;
        const TPropInfo* Property;
    };
    // Beyond this many pairs, a form's further ones are looked up each time.
    static constexpr size_t kKnownProperties = 64;
    std::vector<TKnownProperty> FKnown;
};

// What a pass leaves for the next one.
// - Localized and Restored: the components that the paths of the last passes of each kind
//   (localizing a section, restoring the buffer) named, by prefix, in the order the passes met
//   them ("Button1" for Button1.Caption and Button1.Hint, "Frame1.Button1" ...). The sections of a
//   form's languages list the same paths in the same order, and the buffer lists them in the order
//   of the saving walk every time. Each entry is what searching the prefix from Root answered
//   while NamingEpoch was Epoch; at another epoch or root the list is forgotten. A pass finds each
//   component at its place in the list instead of searching the owner.
// - Lines: the size of the last section, room the next one is loaded into.
// - Section: the list a pass loads its section into, emptied when the pass ends but keeping its
//   room, so that a steady switch neither allocates nor frees a table the size of the section.
//   A pass started while another one reads it (from one of its handlers) loads into a list of
//   its own.
// - Saved: the lines the last saving walk left in the buffer, room the next walk fills.
struct TXoFormLocalizer::TPassMemo {
    struct TComponents {
        struct TKnown {
            String Prefix;
            TComponent* Found; // null when the prefix named no component then
        };
        std::vector<TKnown> Known;
        std::uint64_t Epoch = 0;
        TComponent* Root = nullptr;
    };
    TComponents Localized;
    TComponents Restored;
    int Lines = 0;
    TStringList Section;
    bool SectionInUse = false;
    int Saved = 0;
    // A localizing pass wrote a language's values since the buffer last gave every value back.
    bool LanguageShown = false;
};

// The list one pass loads its section into: the memo's own while no other pass reads it. Empty
// again when the pass lets go of it, whether it ends or raises.
class TXoFormLocalizer::TSectionLines {
public:
    explicit TSectionLines(TPassMemo& memo) : FMemo(memo), FShared(!memo.SectionInUse) {
        if (FShared) {
            FMemo.SectionInUse = true;
        } else {
            FOwn = MakeOwned<TStringList>();
        }
    }
    ~TSectionLines() { Release(); }
    TSectionLines(const TSectionLines&) = delete;
    TSectionLines& operator=(const TSectionLines&) = delete;

    TStringList* Lines() { return FShared ? &FMemo.Section : FOwn.get(); }

    void Release() {
        if (FShared) {
            FMemo.Section.Clear();
            FMemo.SectionInUse = false;
            FShared = false;
        }
        FOwn.reset();
    }

private:
    TPassMemo& FMemo;
    bool FShared; // holds the memo's list
    TOwned<TStringList> FOwn;
};

// Resolves the paths of one pass whose objects are owned components, one inside the other
// ("Button1.Caption", "Frame1.Button1.Caption"), through the memo of the localizer.
class TXoFormLocalizer::TComponentPaths {
public:
    using TMemo = TPassMemo::TComponents;

    TComponentPaths(TMemo& memo, TComponent* root) : FMemo(memo), FRoot(root) {}

    // For a path whose segments before the last "." each name a component owned by the one
    // before (the first: by the root), and whose last segment holds no "." or "[": that component,
    // with Name left as the last segment. Otherwise null, and Name as it was.
    TComponent* Resolve(std::string_view& Name) {
        const size_t dot = Name.rfind('.');
        if (FRoot == nullptr || dot == std::string_view::npos ||
            Name.find('[') != std::string_view::npos) {
            return nullptr;
        }
        const std::string_view prefix = Name.substr(0, dot);
        const std::uint64_t epoch = TComponent::NamingEpoch();
        if (epoch != FMemo.Epoch || FRoot != FMemo.Root) {
            FMemo.Known.clear();
            FMemo.Epoch = epoch;
            FMemo.Root = FRoot;
        }
        std::vector<TMemo::TKnown>& known = FMemo.Known;
        // The lines of a component follow each other: the run of the last prefix goes on, or the
        // next prefix of the list comes, or the list learns this one in its place.
        if (!(FRun < known.size() && known[FRun].Prefix == prefix)) {
            FRun = FNext++;
            if (FRun >= known.size()) {
                known.resize(FRun + 1); // an empty prefix names no component, as searching says
            }
            if (known[FRun].Prefix != prefix) {
                known[FRun].Prefix.assign(prefix);
                known[FRun].Found = Walk(prefix);
            }
        }
        TComponent* found = known[FRun].Found;
        if (found != nullptr) {
            Name.remove_prefix(dot + 1);
        }
        return found;
    }

private:
    TComponent* Walk(std::string_view prefix) const {
        TComponent* current = FRoot;
        while (current != nullptr) {
            const size_t dot = prefix.find('.');
            current = current->FindComponent(prefix.substr(0, dot));
            if (dot == std::string_view::npos) {
                return current;
            }
            prefix.remove_prefix(dot + 1);
        }
        return nullptr;
    }

    TMemo& FMemo;
    TComponent* FRoot;
    size_t FRun = SIZE_MAX; // the entry of the current run of lines
    size_t FNext = 0;       // the entry the next prefix is expected at
};

// --- publishing ----------------------------------------------------------------------------------

XO_PUBLISH(TXoFormLocalizer) {
    using C = TXoFormLocalizer;
    PublishNamedLocalizer(
        p,
        [&p] {
            p.Obj<TStrings>("Dependencies", &C::Dependencies, &C::SetDependencies);
            p.Obj<TStrings>("Excluded", &C::Excluded, &C::SetExcluded);
            p.Obj<TStrings>("Originals", &C::Originals, &C::SetOriginals);
            p.Obj<TStrings>("PropNames", &C::PropNames, &C::SetPropNames);
        },
        [&p] {
            p.Event("OnPropertyLocalizing",
                    static_cast<TXoPropProcessingEvent C::*>(&C::OnPropertyLocalizing));
            p.Event("OnPropertyLocalized",
                    static_cast<TXoPropProcessedEvent C::*>(&C::OnPropertyLocalized));
            p.Event("OnPropertySaving",
                    static_cast<TXoPropProcessingEvent C::*>(&C::OnPropertySaving));
            p.Event("OnPropertySaved", static_cast<TXoPropProcessedEvent C::*>(&C::OnPropertySaved));
        });
}

void RegisterXoFormLocalClasses() {
    RegisterClass(TXoFormLocalizer::StaticClass());
}

// --- construction ----------------------------------------------------------------------------------

TXoFormLocalizer::TXoFormLocalizer(TComponent* AOwner)
    : TXoFormLocalizer(AOwner, StaticClass()) {}

namespace {
constexpr const char* kFormDefaultPropNames[] = {"Caption", "Hint", nullptr};
} // namespace

TXoFormLocalizer::TXoFormLocalizer(TComponent* AOwner, const TClassInfo& ActualClass)
    : TXoNamedLocalizer(CheckedOwner(AOwner, ActualClass),
                        TXoBufferPolicy::WalkOnLeavingOriginal, kFormDefaultPropNames),
      TXoPropertyEvents<TPersistent>(this),
      FDependencies(MakeOwned<TStringList>()),
      FPassMemo(std::make_unique<TPassMemo>()) {}

TXoFormLocalizer::~TXoFormLocalizer() = default;

String TXoFormLocalizer::GetFormSection() const {
    return Owner() != nullptr ? Owner()->Name() : String();
}

void TXoFormLocalizer::Assign(TPersistent* Source) {
    inherited::Assign(Source);
    auto* other = dynamic_cast<TXoFormLocalizer*>(Source);
    if (other == nullptr || other == this) {
        return;
    }
    AssignNamed(*other);
    FDependencies->Assign(other->Dependencies());
    AssignPropertyEvents(*other);
}

// --- list writers ----------------------------------------------------------------------------------

void TXoFormLocalizer::SetDependencies(TStrings* Value) {
    if (Value != FDependencies.get()) {
        FDependencies->Assign(Value);
        Localize();
    }
}

// --- saving ------------------------------------------------------------------------------------------

void TXoFormLocalizer::SaveAs(const String& Section) {
    if (Source() != nullptr && Source()->ActiveLanguage() >= 0 && Owner() != nullptr) {
        InternalSave(Owner(), Owner(), nullptr, Section, PropNames());
    }
}

void TXoFormLocalizer::SaveToBuffer(TStrings* PropList) {
    if (Owner() != nullptr && PropList != nullptr && PropList->Count() > 0) {
        InternalSave(Owner(), Owner(), Originals(), Owner()->Name(), PropList);
    }
}

void TXoFormLocalizer::SaveAllToBuffer() {
    if (Owner() != nullptr) {
        Originals()->Clear();
        // The walk looks each path up in the buffer before adding it: its name index is made
        // once for as many lines as the last walk left, rather than regrown while it fills.
        OriginalLines()->SetCapacity(FPassMemo->Saved);
        SaveToBuffer(PropNames());
        FPassMemo->Saved = Originals()->Count();
    }
}

void TXoFormLocalizer::InternalSave(TComponent* Component, TComponent* Root, TStrings* Buffer,
                                    const String& Section, TStrings* PropList) {
    TSaveContext context{Buffer, Section, PropList, TNameSet(Excluded())};
    DoInternalSave(Component, Root, context);
}

void TXoFormLocalizer::DoInternalSave(TComponent* Component, TComponent* Root,
                                      TSaveContext& Context) {
    if (Component == nullptr) {
        return;
    }
    auto excluded = [&](const TComponent* c) {
        return !Context.Excluded.Empty() && Context.Excluded.Contains(GetFullName(c, Root));
    };
    if (!excluded(Component)) {
        DoSaveObject(Component, String(), Context);
    }
    // By index, re-reading the count: a handler may add or free components meanwhile.
    for (int i = 0; i < Component->ComponentCount(); ++i) {
        TComponent* x = Component->Components(i);
        if (!excluded(x)) {
            DoSaveObject(x, String(), Context);
        }
        if (IsFrame(x) && HasSaveOption(soIncludeFrames)) {
            DoInternalSave(x, Root, Context);
        }
    }
}

void TXoFormLocalizer::SaveObject(TPersistent* Obj, TStrings* Buffer, const String& Section,
                                  const String& Prefix, TStrings* PropList) {
    TSaveContext context{Buffer, Section, PropList, TNameSet(nullptr)};
    DoSaveObject(Obj, Prefix, context);
}

void TXoFormLocalizer::DoSaveObject(TPersistent* Obj, const String& Prefix,
                                    TSaveContext& Context) {
    TStrings* propList = Context.PropList;
    if (Obj == nullptr || propList == nullptr) {
        return;
    }
    for (int line = 0; line < propList->Count(); ++line) {
        const String N = propList->Get(line);

        // Follow the chain of dependencies; a chain that comes back to a name it passed is
        // abandoned.
        String P = N;
        TPersistent* O = Obj;
        if (FDependencies->Count() > 0 && FDependencies->IndexOfName(P) >= 0) {
            std::unordered_set<String> passed{AnsiFoldCase(P)};
            P = FDependencies->Values(P);
            while (true) {
                if (!passed.insert(AnsiFoldCase(P)).second) {
                    P = N;
                    break;
                }
                if (FDependencies->IndexOfName(P) < 0) {
                    break;
                }
                P = FDependencies->Values(P);
            }
        }

        // A redirected name may reach into sub-components: every segment before the last names a
        // published property holding a component.
        if (P != N) {
            const size_t last = P.rfind('.');
            if (last != String::npos) {
                TPersistent* reached = Obj;
                size_t start = 0;
                while (reached != nullptr && start <= last) {
                    const size_t dot = P.find('.', start);
                    const String segment = P.substr(start, dot - start);
                    start = dot + 1;
                    const TPropInfo* prop = GetPropInfo(*reached, segment);
                    reached = prop != nullptr && prop->Kind == tkClass
                                  ? dynamic_cast<TComponent*>(GetObjectProp(*reached, *prop))
                                  : nullptr;
                }
                if (reached != nullptr) {
                    O = reached;
                    P = P.substr(last + 1);
                } else {
                    O = Obj;
                    P = N;
                }
            }
        }

        // The full name of the property read last, which a component's value is saved under.
        String fullName;
        String V = ReadValue(O, P, Prefix, fullName, Context);
        if (V.empty() && P != N && HasSaveOption(soIgnoreDependencyIfEmpty)) {
            O = Obj;
            P = N;
            V = ReadValue(O, P, Prefix, fullName, Context);
        }
        if (OnlyBlanks(V) &&
            (!HasSaveOption(soSaveEmpty) || GetPropInfo(*O, P) == nullptr)) {
            continue;
        }

        // Past the test above, O publishes P, so ReadValue named it.
        const String path = Prefix.empty() ? std::move(fullName) : Prefix + "." + P;
        if (path.empty()) {
            continue;
        }

        if (Context.Buffer != nullptr) {
            // SetValues(path, encoded value), the line formed once (an encoded value is never
            // empty, so the line is rewritten or added, never deleted).
            String& line = Context.Line;
            line.assign(path).append(1, '=');
            AppendEncodedString(line, V, kQuoteChar, kEscapeChar);
            const int at = Context.Buffer->IndexOfName(path);
            if (at >= 0) {
                Context.Buffer->Put(at, line);
            } else {
                Context.Buffer->Add(line);
            }
            continue;
        }
        TXoCustomLanguageSource* source = Source();
        if (source == nullptr) {
            continue;
        }
        if (!Context.Section.empty()) {
            source->SetFormSection(Context.Section);
        } else if (Owner() != nullptr) {
            source->SetFormSection(Owner()->Name());
        }
        bool allow = true;
        PropertySaving(Obj, P, V, allow);
        if (!allow) {
            return;
        }
        source->SaveString(path, V);
        PropertySaved(Obj, P, V);
    }
}

String TXoFormLocalizer::ReadValue(TPersistent* O, const String& P, const String& Prefix,
                                   String& FullName, TSaveContext& Context) {
    FullName.clear();
    const TPropInfo* prop = GetPropInfo(*O, P);
    if (prop == nullptr) {
        return String();
    }
    FullName = GetFullPropName(O, Owner(), P);
    if (FullName.empty()) {
        return String();
    }
    if (IsStringKind(prop->Kind)) {
        return GetStrProp(*O, *prop);
    }
    if (prop->Kind != tkClass) {
        return String();
    }
    TObject* held = GetObjectProp(*O, *prop);
    if (String value; ReadListValue(held, value)) {
        return value;
    }
    if (auto* collection = dynamic_cast<TCollection*>(held)) {
        // Items are saved one by one under the holder's path. The form's own collections go
        // without the form's name, which a path's first segment could never resolve.
        String q = O == Owner() ? String() : GetFullName(O, Owner());
        if (!Prefix.empty()) {
            const bool ownName = Owner() != nullptr && q == Owner()->Name();
            q = !q.empty() && !ownName ? Prefix + "." + q : Prefix;
        }
        if (!q.empty()) {
            q += ".";
        }
        for (int i = 0; i < collection->Count(); ++i) {
            DoSaveObject(collection->Items(i), q + Format("%s[%d]", P, i), Context);
        }
    }
    return String();
}

// --- localizing --------------------------------------------------------------------------------------

void TXoFormLocalizer::LocalizeAs(const String& Section) {
    TXoCustomLanguageSource* source = ShownSource();
    if (source == nullptr) {
        ApplySettings(Owner(), DEFAULT_CHARSET, bdLeftToRight);
        LoadAllFromBuffer();
        return;
    }
    const TBiDiMode mode = source->ActiveSettings()->BiDiMode();
    const TFontCharset charSet = source->ActiveSettings()->FontCharSet();
    ApplySettings(Owner(), charSet, mode);

    // Coming from another language, what this one lacks gets its designed text back below. A
    // pass that a handler of this one starts still counts as coming from where this one came.
    const bool fromLanguage = FPassMemo->LanguageShown;
    struct TShown {
        bool& Flag;
        ~TShown() { Flag = true; }
    } shown{FPassMemo->LanguageShown};
    TSectionLines section(*FPassMemo);
    source->SetFormSection(Section);
    TXoSectionValues values(*source, section.Lines(), FPassMemo->Lines);
    FPassMemo->Lines = values.Count();
    // A first language fills the empty buffer with up to a line per value of the section.
    if (Originals()->Count() == 0) {
        OriginalLines()->SetCapacity(values.Count());
    }
    const TNameSet excluded(Excluded());
    const TNameSet propNames(PropNames());
    TWriteContext context(propNames, Originals());
    TComponentPaths components(FPassMemo->Localized, Owner());

    values.ForEach(excluded, [&](std::string_view name, std::string_view value, bool) {
        std::string_view propName = name;
        TPersistent* object = components.Resolve(propName);
        if (object == nullptr) {
            object = ResolveView(propName, propNames);
        }
        ApplyValue(object, propName, value, name, context);
    });
    section.Release();
    if (fromLanguage) {
        context.Restoring = true;
        context.Originals.RestoreUnsupplied([&](std::string_view path, const String& value) {
            std::string_view name = path;
            TPersistent* object = ResolveView(name, propNames);
            ApplyValue(object, name, value, path, context);
        });
    }
    context.RaiseIfFailed();
}

TPersistent* TXoFormLocalizer::GetObject(String& Name) {
    return ResolvePath(Name, TNameSet(PropNames()));
}

bool TXoFormLocalizer::StillAt(const TPersistent* Obj, std::string_view Path) {
    std::string_view rest = Path;
    return ResolveView(rest, TNameSet(PropNames())) == Obj;
}

TPersistent* TXoFormLocalizer::ResolvePath(String& Name, const TNameSet& PropNameSet) {
    std::string_view rest = Name;
    TPersistent* result = ResolveView(rest, PropNameSet);
    Name = String(rest);
    return result;
}

TPersistent* TXoFormLocalizer::ResolveView(std::string_view& Name, const TNameSet& PropNameSet) {
    TComponent* owner = Owner();
    if (Name.find('.') == std::string_view::npos) {
        return owner;
    }
    TPersistent* current = owner;
    // The first segment ends at "." or, for a collection of the form itself, at "[".
    size_t separator = NextSeparator(Name);
    while (separator != std::string_view::npos) {
        const std::string_view segment = Name.substr(0, separator);
        Name.remove_prefix(separator + 1);

        TPersistent* found = nullptr;
        if (auto* component = dynamic_cast<TComponent*>(current)) {
            found = component->FindComponent(segment);
        }
        if (found == nullptr && current != nullptr && PropNameSet.Contains(segment)) {
            const TPropInfo* prop = GetPropInfo(*current, segment);
            if (prop != nullptr && prop->Kind == tkClass) {
                TObject* held = GetObjectProp(*current, *prop);
                if (auto* collection = dynamic_cast<TCollection*>(held)) {
                    const size_t close = Name.find("].");
                    if (close != std::string_view::npos) {
                        int index = 0;
                        if (!TryStrToInt(Name.substr(0, close), index) || index < 0 ||
                            index >= collection->Count()) {
                            Name.remove_prefix(close + 2);
                            return nullptr;
                        }
                        Name.remove_prefix(close + 2);
                        found = collection->Items(index);
                    }
                } else if (auto* persistent = dynamic_cast<TPersistent*>(held)) {
                    found = persistent;
                }
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        current = found;
        separator = NextSeparator(Name);
    }
    return current == owner ? nullptr : current;
}

void TXoFormLocalizer::LocalizeObject(TPersistent* Obj, const String& PropName,
                                      const String& Value, TStrings* PropList) {
    if (PropList == nullptr) {
        return;
    }
    const TNameSet propList(PropList);
    TWriteContext context(propList, Originals());
    context.Defer = false;
    ApplyValue(Obj, PropName, Value, String(), context);
}

bool TXoFormLocalizer::ApplyValue(TPersistent* Obj, std::string_view PropNameView,
                                  std::string_view Value, std::string_view Path,
                                  TWriteContext& Context) {
    const TPropInfo* prop = Obj != nullptr ? Context.Property(*Obj, PropNameView) : nullptr;
    if (prop == nullptr) {
        return true;
    }
    const String PropName(PropNameView);
    bool allow = true;
    String newValue(Value);
    const std::uint64_t epoch = TComponent::NamingEpoch();
    PropertyLocalizing(Obj, PropName, newValue, allow);
    if (!allow) {
        // The language supplies the value all the same: the text stays as it is.
        if (!Context.Restoring) {
            Context.Originals.Buffered(Path);
        }
        return true;
    }
    if (TComponent::NamingEpoch() != epoch && !Path.empty() && !StillAt(Obj, Path)) {
        return true;
    }
    // The value the property holds now, when it is about to be overwritten.
    String current;
    TObject* held = nullptr;
    bool writes = false;
    if (IsStringKind(prop->Kind)) {
        current = GetStrProp(*Obj, *prop);
        // An empty text stays empty unless soSaveEmpty, or unless a language emptied it (the
        // buffer holds its designed text); an original comes back whatever it is.
        writes = Context.Restoring || HasSaveOption(soSaveEmpty) || !current.empty() ||
                 Context.Originals.Buffered(Path);
    } else if (prop->Kind == tkClass) {
        held = GetObjectProp(*Obj, *prop);
        writes = ReadListValue(held, current);
    }
    if (writes) {
        // The saving walk does not reach everything a language may name (components of frames,
        // sub-components, excluded components, texts it leaves out as empty or blank, components
        // created since). The buffer learns such a designed value at its first overwrite, so
        // that the original language gives back whatever a language changed.
        if (!Context.Restoring) {
            Context.Originals.Keep(Path, current);
        }
        try {
            if (IsStringKind(prop->Kind)) {
                SetStrProp(*Obj, *prop, newValue);
            } else {
                WriteListValue(held, newValue);
            }
        } catch (const Exception& e) {
            if (!Context.Defer) {
                throw;
            }
            // The property keeps its text; the rest of the form is still written.
            Context.Failure.Remember(Path.empty() ? std::string_view(PropName) : Path,
                                     e.Message());
            return false;
        }
    }
    PropertyLocalized(Obj, PropName, newValue);
    return true;
}

void TXoFormLocalizer::LoadFromBuffer(TStrings* PropList) {
    if (Owner() == nullptr || PropList == nullptr || PropList->Count() == 0) {
        return;
    }
    const TNameSet propList(PropList);
    TWriteContext context(propList, Originals());
    context.Restoring = true;
    RestoreFromBuffer(context);
    context.RaiseIfFailed();
}

void TXoFormLocalizer::LoadAllFromBuffer() {
    LoadFromBuffer(PropNames());
    FPassMemo->LanguageShown = false;
}

void TXoFormLocalizer::RestoreFromBuffer(TWriteContext& Context) {
    // A value that could not be written keeps its line, for the next restore.
    const TNameSet propNames(PropNames());
    TComponentPaths components(FPassMemo->Restored, Owner());
    RestoreBuffered(OriginalLines(), [&](std::string_view path, const String& value) {
        std::string_view name = path;
        TPersistent* object = components.Resolve(name);
        if (object == nullptr) {
            object = ResolveView(name, propNames);
        }
        if (!Context.PropList.Contains(name)) {
            return true;
        }
        return !ApplyValue(object, name, value, path, Context);
    });
}

// --- the settings pass -------------------------------------------------------------------------------

namespace {

// The properties the settings pass writes, of one class: each null when the class does not
// publish it with the kind the pass writes.
struct TSettingsProps {
    const TClassInfo* Class;
    const TPropInfo* Font;           // a class property
    const TPropInfo* ParentFont;     // an enumeration
    const TPropInfo* BiDiMode;       // an enumeration
    const TPropInfo* ParentBiDiMode; // an enumeration
};

// A form holds many components of few classes: the settings properties of each class are looked
// up once per pass.
class TSettingsClasses {
public:
    const TSettingsProps& Of(const TComponent& component) {
        const TClassInfo* info = &component.ClassType();
        for (const TSettingsProps& known : FKnown) {
            if (known.Class == info) {
                return known;
            }
        }
        auto ofKind = [info](const char* name, TTypeKind kind) -> const TPropInfo* {
            const TPropInfo* prop = info->FindProperty(name);
            return prop != nullptr && prop->Kind == kind ? prop : nullptr;
        };
        FKnown.push_back(TSettingsProps{info, ofKind("Font", tkClass),
                                        ofKind("ParentFont", tkEnumeration),
                                        ofKind("BiDiMode", tkEnumeration),
                                        ofKind("ParentBiDiMode", tkEnumeration)});
        return FKnown.back();
    }

private:
    std::vector<TSettingsProps> FKnown;
};

void ApplyCharSet(TComponent* component, const TSettingsProps& props, TFontCharset charSet) {
    if (props.Font == nullptr) {
        return;
    }
    TObject* font = GetObjectProp(*component, *props.Font);
    if (auto* f = dynamic_cast<TFont*>(font)) {
        f->SetCharset(charSet);
    }
    if (props.ParentFont != nullptr && font != nullptr) {
        SetOrdProp(*component, *props.ParentFont, 0);
    }
}

void ApplyBiDiMode(TComponent* component, const TSettingsProps& props, TBiDiMode mode) {
    if (props.BiDiMode == nullptr) {
        return;
    }
    SetOrdProp(*component, *props.BiDiMode, mode);
    if (props.ParentBiDiMode != nullptr) {
        SetOrdProp(*component, *props.ParentBiDiMode, 0);
    }
}

} // namespace

void TXoFormLocalizer::ApplySettings(TComponent* X, TFontCharset CharSet, TBiDiMode Mode) {
    const bool designing = HasState(csDesigning);
    if (!designing && X == Owner()) {
        Screen()->HintFont()->SetCharset(CharSet);
        if constexpr (kAllScreenFonts) {
            Screen()->MenuFont()->SetCharset(CharSet);
            Screen()->IconFont()->SetCharset(CharSet);
        }
    }
    if (X == nullptr) {
        return;
    }
    TSettingsClasses classes;
    if (!(designing && X == Owner())) {
        ApplyCharSet(X, classes.Of(*X), CharSet);
    }
    ApplyBiDiMode(X, classes.Of(*X), Mode);
    for (int i = 0; i < X->ComponentCount(); ++i) {
        TComponent* y = X->Components(i);
        const TSettingsProps& props = classes.Of(*y);
        ApplyCharSet(y, props, CharSet);
        ApplyBiDiMode(y, props, Mode);
        if (HasSaveOption(soIncludeFrames) && IsFrame(y)) {
            ApplySettings(y, CharSet, Mode);
        }
    }
}

} // namespace xo
