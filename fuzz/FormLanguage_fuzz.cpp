// A language file applied to a form that has every kind of text the localizer handles (captions,
// hints, a combo box's text, string lists, memo lines, tree nodes, list view and grid columns,
// status panels) and the settings section. The input is the language file. Two promises must hold
// whatever it says:
// - back at the original language, every designed text and setting is there again;
// - what the form shows in the language, saved into the file, shows again when the language is
//   opened anew (up to the one loss of the comma text format: a last empty item).
// A file whose text cannot be read (UTF-16 without a byte-order mark, say) is refused with "Cannot
// read file"; back at the original language the designed texts are there.
#include <cstdint>
#include <utility>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LocalizedForm.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/DBGrids.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/TypInfo.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUtils.h"

namespace {

using namespace xo;

void Check(bool condition, const char* what) {
    fuzz::Check(condition, "FormLanguage_fuzz", what);
}

const char* const kTextProps[] = {"Caption", "Hint", "Text", "Items", "Lines", "Columns"};

enum TKind { kText, kList, kFixed };
struct TValue {
    String Path;
    TKind Kind;
    String Text;
};

// What the form shows: every text the localizer handles, and each control's reading order and
// character set.
std::vector<TValue> Shown(TComponent* form) {
    std::vector<TValue> values;
    auto add = [&](TComponent* c, const String& path) {
        for (const char* name : kTextProps) {
            const TPropInfo* prop = GetPropInfo(*c, name);
            if (prop == nullptr) {
                continue;
            }
            if (IsStringKind(prop->Kind)) {
                values.push_back({path + name, kText, GetStrProp(*c, *prop)});
            } else if (prop->Kind == tkClass) {
                TObject* held = GetObjectProp(*c, *prop);
                if (auto* strings = dynamic_cast<TStrings*>(held)) {
                    values.push_back({path + name, kList, strings->CommaText()});
                } else if (auto* nodes = dynamic_cast<TTreeNodes*>(held)) {
                    values.push_back({path + name, kFixed, GetTreeNodesCaptions(nodes)});
                } else if (auto* columns = dynamic_cast<TListColumns*>(held)) {
                    values.push_back({path + name, kFixed, GetListColumnsCaptions(columns)});
                } else if (auto* grid = dynamic_cast<TDBGridColumns*>(held)) {
                    values.push_back({path + name, kFixed, GetDBGridColumnsCaptions(grid)});
                }
            }
        }
        if (auto* bar = dynamic_cast<TStatusBar*>(c)) {
            for (int i = 0; i < bar->Panels()->Count(); ++i) {
                values.push_back({path + Format("Panels[%d]", i), kText,
                                  bar->Panels()->Items(i)->Text()});
            }
        }
        if (auto* control = dynamic_cast<TControl*>(c)) {
            values.push_back({path + "Settings", kText,
                              Format("%d,%d", static_cast<int>(control->BiDiMode()),
                                     static_cast<int>(control->Font()->Charset()))});
        }
    };
    add(form, "");
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        add(c, c->Name() + ".");
    }
    return values;
}

void Report(const char* what, const TValue& expected, const TValue& actual) {
    std::fprintf(stderr, "%s: %s was \"%s\", is \"%s\"\n", what, expected.Path.c_str(),
                 expected.Text.c_str(), actual.Text.c_str());
}

// The items of a comma text as the format reads them back.
std::vector<String> Items(const String& commaText) {
    TStringList list;
    list.SetCommaText(commaText);
    return fuzz::Lines(list);
}

// Shown again after a save: lists come back as their comma text reads; nodes and columns keep
// their number, and the items the saved comma text holds come back.
bool ComesBack(const TValue& saved, const TValue& again) {
    switch (saved.Kind) {
    case kText:
        return saved.Text == again.Text;
    case kList: {
        TStringList list;
        list.SetCommaText(saved.Text);
        return list.CommaText() == again.Text;
    }
    case kFixed: {
        const std::vector<String> items = Items(saved.Text);
        const std::vector<String> now = Items(again.Text);
        if (now.size() < items.size()) {
            return false;
        }
        return std::equal(items.begin(), items.end(), now.begin());
    }
    }
    return false;
}

void SwitchTo(TXoLanguageSource& source, int language, const char* what) {
    try {
        source.SetActiveLanguage(language);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", what, e.Message().c_str());
        Check(false, "a switch raised");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterControlClasses(), RegisterXoLocalClasses(), true);
    (void)registered;
    const auto path = fuzz::ScratchFolder() / "language.lng";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    TOwned<TComponent> form(ReadComponentFromText(nullptr, fuzz::kLocalizedForm, "Form1.xfm"));
    auto* localizer = static_cast<TXoFormLocalizer*>(form->FindComponent("Localizer"));
    TOwned<TXoLanguageSource> source = MakeOwned<TXoLanguageSource>(nullptr);
    source->Languages()->Add("Fuzz=" + path.string());
    source->SetActiveLanguage(-1);
    localizer->SetSource(source.get());
    const std::vector<TValue> designed = Shown(form.get());

    auto checkDesigned = [&](const char* when) {
        const std::vector<TValue> now = Shown(form.get());
        Check(now.size() == designed.size(), "the form changed its shape");
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i].Text != designed[i].Text) {
                Report(when, designed[i], now[i]);
                Check(false, "a designed text is not back at the original language");
            }
        }
        Check(localizer->Originals()->Count() == 0, "the buffer kept lines after restoring");
    };

    bool readable = true;
    try {
        ReadFileBytes(path.string());
    } catch (const EFOpenError&) {
        readable = false;
    }
    if (!readable) {
        bool refused = false;
        try {
            source->SetActiveLanguage(0);
        } catch (const Exception& e) {
            refused = e.Message().starts_with("Cannot read file");
        }
        Check(refused, "a file that cannot be read is not refused clearly");
        SwitchTo(*source, -1, "returning after a refused file");
        checkDesigned("after a refused file");
        localizer->SetSource(nullptr);
        return 0;
    }

    SwitchTo(*source, 0, "applying the language");
    const std::vector<TValue> shown = Shown(form.get());
    SwitchTo(*source, -1, "returning to the original language");
    checkDesigned("after the language");

    // Saved while shown, then opened anew.
    SwitchTo(*source, 0, "applying the language again");
    Check(Shown(form.get()).size() == shown.size(), "the form changed its shape");
    try {
        localizer->Save();
    } catch (const Exception& e) {
        std::fprintf(stderr, "saving: %s\n", e.Message().c_str());
        Check(false, "saving the form raised");
    }
    SwitchTo(*source, -1, "returning after saving");
    checkDesigned("after saving");
    SwitchTo(*source, 0, "opening the saved language");
    const std::vector<TValue> again = Shown(form.get());
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!ComesBack(shown[i], again[i])) {
            Report("after re-opening", shown[i], again[i]);
            Check(false, "a saved text does not come back");
        }
    }
    SwitchTo(*source, -1, "returning at the end");
    checkDesigned("at the end");
    localizer->SetSource(nullptr);
    return 0;
}
