// Building forms from form files without a program, and saving their original language the way
// their form localizers save it in the running program.
#pragma once

#include "platform/Classes.h"
#include "platform/FormLexer.h"
#include "tools/xolocal/Catalog.h"

#include <functional>
#include <memory>
#include <vector>

namespace xo {
class TXoFormLocalizer;
class TXoUserLanguageSource;
} // namespace xo

namespace xo::xolocal {

// The localizer settings for forms whose file holds no form localizer of its own. Each item is a
// name for every such form, or "Form:Name" for the form of that name only; items keep their order.
// Without property names a localizer saves its defaults (Caption, Hint).
struct TLocalizerOptions {
    std::vector<String> PropNames;
    std::vector<String> Excluded;
};

// A form file's root of a class the tool does not know (the program's own form class, TfmMain)
// is built as a TForm, and events bound to the program's methods are left unbound: neither changes
// what a localizer saves. Components of unknown classes are errors. Forms are read in the order
// given, so a form may refer to the components of one read before it (fmMain.LangSource).
class TFormSet {
public:
    // Reads and builds the forms. `progress` (may be empty) is called after each file with the
    // number done. EToolError naming the file, line and column for what cannot be read.
    TFormSet(const std::vector<String>& files, const TLocalizerOptions& options,
             const std::function<void(std::size_t)>& progress = {});
    ~TFormSet();
    TFormSet(const TFormSet&) = delete;
    TFormSet& operator=(const TFormSet&) = delete;

    // The original language: what each form's localizer saves, form by form, into an empty
    // language (its section cleared first where it is set to ClearBeforeSave). The catalog's
    // origin names the form files.
    TCatalog Save();

    // Whether `path` in `section` names a property that a form's localizer handles: nullopt when
    // the section belongs to no form; otherwise true or false, and `isList` tells whether the
    // property takes a list (string list, tree nodes, columns).
    std::optional<bool> Resolves(std::string_view section, const String& path, bool& isList);

    // Components that hold texts of the localizer's properties but have no name (so cannot be
    // saved), and unnamed forms, as "file:line: text".
    const std::vector<String>& Unnamed() const { return FUnnamed; }

private:
    struct TForm;
    TForm* FormOf(std::string_view section);

    std::vector<std::unique_ptr<TForm>> FForms;
    std::vector<String> FUnnamed;
};

// Registers the classes form files may name: the controls and the suite's components.
void RegisterFormClasses();

} // namespace xo::xolocal
