/*
 * Builds each form file into live components without the program's code, and reads back what their
 * form localizers save. The constructor parses a file's text and collects edits: an unknown root
 * class becomes TForm, and method and cross-form references become nil. It applies the edits from
 * the end of the text, reads the edited text into components, then finds or creates the form's
 * localizer and records unnamed components. Save binds every localizer, in file order, to one user
 * language source whose callbacks fill a catalog. Resolves finds a form by section name and checks
 * a property path against that form's localizer.
 */
#include "tools/xolocal/Extract.h"

#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/Strings.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"

#include <filesystem>

namespace xo::xolocal {

void RegisterFormClasses() {
    // The static's initializer runs the lambda once per process, so building a second TFormSet
    // neither initializes the application nor registers the classes again.
    static const bool registered = [] {
        Application()->Initialize();
        RegisterControlClasses();
        RegisterXoLocalClasses();
        return true;
    }();
    (void)registered;
}

namespace {

// One change of the form text that keeps every line where it was.
struct TEdit {
    int Line;
    int Column; // in characters, from 1
    // In bytes, taken from the size of the parsed text, while Column counts characters.
    size_t Length;
    String Text;
};

// The byte offset of a line and character column.
size_t OffsetOf(std::string_view text, int line, int column) {
    size_t at = 0;
    for (int l = 1; l < line && at < text.size(); ++at) {
        if (text[at] == '\n') {
            ++l;
        }
    }
    for (int c = 1; c < column && at < text.size(); ++c) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
            ++at;
        }
    }
    return at;
}

String ApplyEdits(String text, std::vector<TEdit> edits) {
    // From the end, so that earlier positions stay valid.
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) {
        return a.Line != b.Line ? a.Line > b.Line : a.Column > b.Column;
    });
    for (const TEdit& e : edits) {
        const size_t at = OffsetOf(text, e.Line, e.Column);
        // OffsetOf never returns more than text.size(), so the subtraction cannot underflow, and
        // an edit reaching past the end replaces only the rest of the text.
        text.replace(at, std::min(e.Length, text.size() - at), e.Text);
    }
    return text;
}

// What binds a form to the program beyond its own text is unbound here ("nil"): events bound to
// methods of the program's form class, as the tool has none of the program's code, and references
// into another form (fmMain.LangSource), which the program may complete from files of its own
// (the tool saves through a source of its own, so no text depends on them).
void CollectLinks(const TFormObject& node, const TClassInfo* info, std::vector<TEdit>& edits) {
    // A node whose class FindClass does not know keeps its properties as they are, but its
    // children are still walked.
    if (info != nullptr) {
        for (const TFormProperty& p : node.Properties) {
            // Only identifiers are candidates. nil is already unbound, and a dotted property name
            // is not looked up on this class.
            if (p.Value.Kind != TValueKind::Ident || SameText(p.Value.Text, "nil") ||
                p.Name.find('.') != String::npos) {
                continue;
            }
            const TPropInfo* prop = info->FindProperty(p.Name);
            if (prop == nullptr) {
                continue;
            }
            const bool crossFormReference =
                prop->Kind == tkClass && p.Value.Text.find('.') != String::npos;
            if (prop->Kind == tkMethod || crossFormReference) {
                // Replaces just the identifier at its parsed position, so every line keeps its
                // number.
                edits.push_back({p.Value.Line, p.Value.Column, p.Value.Text.size(), "nil"});
            }
        }
    }
    for (const TFormObject& child : node.Children) {
        CollectLinks(child, FindClass(child.ClassName), edits);
    }
}

bool Listed(const TStrings& names, std::string_view name) {
    for (int i = 0; i < names.Count(); ++i) {
        if (SameText(names.Strings(i), name)) {
            return true;
        }
    }
    return false;
}

// Unnamed components whose form text gives them a text the localizer would save.
void CollectUnnamed(const TFormObject& node, const TStrings& propNames, const String& file,
                    bool root, std::vector<String>& out) {
    // A named node is only descended into. An unnamed one is reported once at most, through the
    // break.
    if (node.Name.empty()) {
        if (root) {
            out.push_back(Format("%s:%d: the form has no name: its localizer saves into the "
                                 "section []",
                                 file, node.Line));
        } else {
            for (const TFormProperty& p : node.Properties) {
                // Properties match by their first segment, so "Items.Strings" is looked up as
                // "Items".
                const String first = p.Name.substr(0, p.Name.find('.'));
                if (Listed(propNames, first)) {
                    out.push_back(Format("%s:%d: an unnamed %s holds %s, which its localizer "
                                         "cannot save: give the component a name",
                                         file, node.Line, node.ClassName, p.Name));
                    break;
                }
            }
        }
    }
    for (const TFormObject& child : node.Children) {
        CollectUnnamed(child, propNames, file, false, out);
    }
}

// The items of a "Form:Name" option list that apply to the form.
void FillList(TStrings& list, const std::vector<String>& items, const String& formName) {
    // The list is cleared because the constructor fills the same list first with property names
    // and then with exclusions. "Caption" applies to every form; "fmMain:Hint" adds "Hint" only
    // for a form named fmMain (compared case-insensitively). An item for another form is dropped.
    list.Clear();
    for (const String& item : items) {
        const size_t colon = item.find(':');
        if (colon == String::npos) {
            list.Add(item);
        } else if (SameText(item.substr(0, colon), formName)) {
            list.Add(item.substr(colon + 1));
        }
    }
}

} // namespace

// Localizer points to a component in Root's tree, either found among Root's components or created
// with Root as its owner argument. It is not freed on its own.
struct TFormSet::TForm {
    String File;
    TOwned<TComponent> Root;
    TXoFormLocalizer* Localizer = nullptr;
};

TFormSet::TFormSet(const std::vector<String>& files, const TLocalizerOptions& options,
                   const std::function<void(std::size_t)>& progress) {
    RegisterFormClasses();
    for (const String& file : files) {
        auto form = std::make_unique<TForm>();
        form->File = file;
        try {
            String text = ReadFileBytes(file);
            const TFormObject tree = ParseFormText(text, file);
            std::vector<TEdit> edits;
            const TClassInfo* rootClass = FindClass(tree.ClassName);
            // The class name in the text is swapped for "TForm" through the same edit list, so the
            // reader builds a class it knows.
            if (rootClass == nullptr) {
                rootClass = &xo::TForm::StaticClass();
                edits.push_back({tree.ClassLine, tree.ClassColumn, tree.ClassName.size(), "TForm"});
            }
            CollectLinks(tree, rootClass, edits);
            // The edited text is read under the original file name, so the reader's errors name
            // the user's file, on unchanged lines.
            form->Root.reset(ReadComponentFromText(nullptr, ApplyEdits(text, edits), file));
            // Only the first localizer among the root's components is used.
            for (int i = 0; i < form->Root->ComponentCount(); ++i) {
                if (auto* l = dynamic_cast<TXoFormLocalizer*>(form->Root->Components(i))) {
                    form->Localizer = l;
                    break;
                }
            }
            // Only a created localizer takes the options; one from the file keeps its own
            // settings. Property names are set only when some apply, so the defaults stay
            // otherwise, while Excluded is always set, possibly empty.
            if (form->Localizer == nullptr) {
                form->Localizer = Create<TXoFormLocalizer>(form->Root.get());
                TStringList list;
                FillList(list, options.PropNames, form->Root->Name());
                if (list.Count() > 0) {
                    form->Localizer->SetPropNames(&list);
                }
                FillList(list, options.Excluded, form->Root->Name());
                form->Localizer->SetExcluded(&list);
            }
            // Checked against the localizer's property names as they stand now: from the file, the
            // options or its defaults.
            CollectUnnamed(tree, *form->Localizer->PropNames(), file, true, FUnnamed);
        } catch (const EToolError&) {
            throw;
        } catch (const Exception& e) {
            // Reader errors name the file, line and column already.
            const String& m = e.Message();
            // rfind(file, 0) == 0 tests for a prefix: the file name is prepended only when the
            // message does not already start with it.
            throw EToolError(m.rfind(file, 0) == 0 ? m : file + ": " + m);
        }
        // A form is added only once fully built, so a failing file leaves no entry. progress gets
        // the count so far, 3 after the third file.
        FForms.push_back(std::move(form));
        if (progress) {
            progress(FForms.size());
        }
    }
}

// The explicit loop fixes the order as last to first, which the vector's own destructor does not
// promise.
TFormSet::~TFormSet() {
    // Later forms may refer to earlier ones: free them first.
    while (!FForms.empty()) {
        FForms.pop_back();
    }
}

// One language, "Extract=", is made active. Each saved string goes into the catalog under the
// section the source is saving, and OnClear empties that section before a localizer refills it.
// Two files, "forms/Main.xfm" and "forms/About.xfm", give the origin "Main.xfm, About.xfm".
TCatalog TFormSet::Save() {
    TCatalog catalog;
    TOwned<TXoUserLanguageSource> source = MakeOwned<TXoUserLanguageSource>(nullptr);
    source->Languages()->Add("Extract=");
    source->SetActiveLanguage(0);
    source->OnSaveString = [&](TObject*, const String& name, const String& value) {
        catalog.Set(source->GetFormSection(), name, value);
    };
    source->OnClear = [&](TObject*) { catalog.EraseSection(source->GetFormSection()); };
    // Bound in the order of the forms and saved in it, as the program's source saves them.
    String origin;
    for (const auto& form : FForms) {
        form->Localizer->SetSource(source.get());
        origin += (origin.empty() ? "" : ", ") +
                  std::filesystem::path(NormalizePath(form->File)).filename().string();
    }
    catalog.SetOrigin(origin);
    source->Save();
    return catalog;
}

// The first form whose root name equals the section, ignoring case; nullptr when none does.
TFormSet::TForm* TFormSet::FormOf(std::string_view section) {
    for (const auto& form : FForms) {
        if (SameText(form->Root->Name(), section)) {
            return form.get();
        }
    }
    return nullptr;
}

std::optional<bool> TFormSet::Resolves(std::string_view section, const String& path,
                                       bool& isList) {
    isList = false;
    TForm* form = FormOf(section);
    if (form == nullptr) {
        return std::nullopt;
    }
    // GetObject takes the name by reference, and what it holds afterwards is used as the property
    // name, so the caller's path is copied.
    String name = path;
    TPersistent* object = form->Localizer->GetObject(name);
    // An unknown object or unlisted property gives false; nullopt is kept for sections that belong
    // to no form.
    if (object == nullptr || !Listed(*form->Localizer->PropNames(), name)) {
        return false;
    }
    const TPropInfo* prop = GetPropInfo(*object, name);
    if (prop == nullptr) {
        return false;
    }
    // A class property counts only when it holds one of the four list types, and then isList is
    // true as well.
    if (prop->Kind == tkClass) {
        TObject* value = GetObjectProp(*object, *prop);
        isList = dynamic_cast<TStrings*>(value) != nullptr ||
                 dynamic_cast<TTreeNodes*>(value) != nullptr ||
                 dynamic_cast<TListColumns*>(value) != nullptr ||
                 dynamic_cast<TDBGridColumns*>(value) != nullptr;
        return isList;
    }
    return IsStringKind(prop->Kind);
}

} // namespace xo::xolocal
