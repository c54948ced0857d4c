// Switches a small form through every language of its language files and back, printing the
// form's texts after each switch.
//
// The form, its language source and its form localizer come from SampleForm.xfm; the translations
// from Languages/*.lng, edited by hand as a translator would. Run it from this folder. It exits
// with 1 when the designed texts do not come back at the end, and with 2 when something cannot be
// read.
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUtils.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

using namespace xo;

constexpr const char* kFormFile = "SampleForm.xfm";
constexpr const char* kTitle = "XoLocal console demonstration";

struct TRow {
    String Path;
    std::vector<String> Lines; // one for a text, one per item for a list
    bool operator==(const TRow&) const = default;
};

// The texts the localizer handles: for the form and each component it owns, every property named
// in PropNames that holds a text or a list of lines.
std::vector<TRow> TextsOf(TComponent& form, const TXoFormLocalizer& localizer) {
    std::vector<TRow> rows;
    auto collect = [&](TComponent& component) {
        TStrings* names = localizer.PropNames();
        for (int i = 0; i < names->Count(); ++i) {
            const TPropInfo* prop = GetPropInfo(component, names->Strings(i));
            if (prop == nullptr) {
                continue;
            }
            TRow row{GetFullPropName(&component, &form, prop->Name), {}};
            if (IsStringKind(prop->Kind)) {
                String text = GetStrProp(component, *prop);
                if (!text.empty()) {
                    row.Lines.push_back(text);
                }
            } else if (auto* lines = dynamic_cast<TStrings*>(GetObjectProp(component, *prop))) {
                for (int l = 0; l < lines->Count(); ++l) {
                    row.Lines.push_back(lines->Strings(l));
                }
            }
            if (!row.Lines.empty()) {
                rows.push_back(std::move(row));
            }
        }
    };
    collect(form);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        collect(*form.Components(i));
    }
    return rows;
}

// Columns are padded by characters, not bytes: the translations hold letters outside ASCII.
size_t Width(std::string_view text) {
    size_t width = 0;
    for (unsigned char c : text) {
        width += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

String Pad(std::string_view text, size_t width) {
    String padded(text);
    padded.append(width > Width(text) ? width - Width(text) : 0, ' ');
    return padded;
}

void PrintTable(const String& heading, const TControl& form, const std::vector<TRow>& rows) {
    std::printf("\n== %s ==\n", heading.c_str());
    std::printf("Title: %s | reading order: %s | character set: %s\n",
                Application()->Title().c_str(), BiDiModeEnum().OrdinalName(form.BiDiMode()).c_str(),
                TXoLanguageSettings::CharSetToName(form.Font()->Charset()).c_str());
    size_t pathWidth = Width("Property");
    size_t textWidth = Width("Text");
    for (const TRow& row : rows) {
        pathWidth = std::max(pathWidth, Width(row.Path));
        for (const String& line : row.Lines) {
            textWidth = std::max(textWidth, Width(line));
        }
    }
    const String rule = "+-" + String(pathWidth, '-') + "-+-" + String(textWidth, '-') + "-+";
    std::printf("%s\n| %s | %s |\n%s\n", rule.c_str(), Pad("Property", pathWidth).c_str(),
                Pad("Text", textWidth).c_str(), rule.c_str());
    for (const TRow& row : rows) {
        for (size_t l = 0; l < row.Lines.size(); ++l) {
            std::printf("| %s | %s |\n", Pad(l == 0 ? row.Path : String(), pathWidth).c_str(),
                        Pad(row.Lines[l], textWidth).c_str());
        }
    }
    std::printf("%s\n", rule.c_str());
}

int Run() {
    Application()->Initialize();
    RegisterXoLocalClasses();
    Application()->SetTitle(kTitle);

    TOwned<TComponent> root(ReadComponentFromFile(nullptr, kFormFile));
    auto* form = dynamic_cast<TCustomForm*>(root.get());
    auto* source = dynamic_cast<TXoLanguageSource*>(root->FindComponent("LangSource"));
    auto* localizer = dynamic_cast<TXoFormLocalizer*>(root->FindComponent("Localizer"));
    if (form == nullptr || source == nullptr || localizer == nullptr) {
        std::fprintf(stderr, "%s must hold a form with LangSource and Localizer\n", kFormFile);
        return 2;
    }
    // Applications keep strings of their own in the language files; the title is one.
    source->OnLanguageChanged = [source](TObject*) {
        if (source->ActiveLanguage() < 0) {
            Application()->SetTitle(kTitle);
            return;
        }
        source->SetFormSection("Additional Strings");
        Application()->SetTitle(source->LoadString("sAppTitle", kTitle));
    };

    std::printf("%s: the form %s in %d languages, read from their files at every switch.\n", kTitle,
                kFormFile, source->Languages()->Count());
    const std::vector<TRow> designed = TextsOf(*form, *localizer);
    PrintTable(source->GetLanguageName(-1) + " (as designed)", *form, designed);
    for (int i = 0; i < source->Languages()->Count(); ++i) {
        source->SetActiveLanguage(i);
        PrintTable(source->GetLanguageName(i) + " (" + source->GetLanguageFile(i) + ")", *form,
                   TextsOf(*form, *localizer));
    }
    source->SetActiveLanguage(-1);
    const std::vector<TRow> restored = TextsOf(*form, *localizer);
    PrintTable(source->GetLanguageName(-1) + " again", *form, restored);

    if (restored != designed) {
        std::printf("\nThe designed texts did NOT come back.\n");
        return 1;
    }
    std::printf("\nBack at the original language: every designed text is restored.\n");
    return 0;
}

} // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
