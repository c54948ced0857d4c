// Example 2: the same form, its translations kept by the application itself, in a std::map, and
// served through the events of the event-driven source (TXoUserLanguageSource).
//
// A form localizer needs two of the source's events:
//   - OnLoadStrings, to localize: fill the list with the Name=Value lines of the current section
//     (source->GetFormSection(), the form's name) in the active language, values plain;
//   - OnSaveString, to Save: store one value under the current section and language.
// OnLoadString serves single strings: the application's own, and the language's settings (the
// entries BiDiMode and FontCharSet of the section "General Settings"); without it they keep their
// defaults (left to right, the default character set).
// Exits with 1 when a text is not what it should be.
#include <map>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"

#include "Expect.h"

using namespace xo;
using example::Expect;

// language (the value of its Languages line) -> section -> property path -> plain value
using TStore = std::map<String, std::map<String, std::map<String, String>>>;

int main() {
    Application()->Initialize();

    TOwned<TForm> form = MakeOwned<TForm>(nullptr);
    form->SetName("fmMain");
    form->SetCaption("Customer");
    auto* laName = Create<TLabel>(form.get());
    laName->SetName("laName");
    laName->SetCaption("Name:");
    auto* meNote = Create<TMemo>(form.get());
    meNote->SetName("meNote");
    meNote->Lines()->SetText("First line\r\nSecond line");

    TStore store;
    auto* source = Create<TXoUserLanguageSource>(form.get());
    source->SetName("LangSource");
    source->Languages()->Add("Deutsch=de");
    // The language a handler serves: the value of the active Languages line ("de").
    auto language = [source] { return source->GetLanguageValue(source->ActiveLanguage()); };
    source->OnLoadStrings = [&](TObject*, TStrings* strings) {
        for (const auto& [path, value] : store[language()][source->GetFormSection()]) {
            strings->Add(path + "=" + value);
        }
    };
    source->OnSaveString = [&](TObject*, const String& path, const String& value) {
        store[language()][source->GetFormSection()][path] = value;
    };

    auto* localizer = Create<TXoFormLocalizer>(form.get());
    localizer->PropNames()->Add("Lines");
    localizer->SetSource(source);

    // Save the form's texts into the new language (not at the original language: Save does
    // nothing there). Values arrive plain: a list value is the comma text of its lines.
    source->SetActiveLanguage(0);
    source->Save();
    source->SetActiveLanguage(-1);
    Expect("saved memo", store["de"]["fmMain"]["meNote.Lines"], "\"First line\",\"Second line\"");

    // The translation, plain as well: no encoding here, only the comma text.
    store["de"]["fmMain"] = {{"Caption", "Kunde"},
                             {"laName.Caption", "Vorname:"},
                             {"meNote.Lines", "\"Erste Zeile\",\"Zweite Zeile\""}};

    source->SetActiveLanguage(0);
    Expect("German caption", form->Caption(), "Kunde");
    Expect("German label", laName->Caption(), "Vorname:");
    Expect("German memo", meNote->Lines()->CommaText(), "\"Erste Zeile\",\"Zweite Zeile\"");
    source->SetActiveLanguage(-1);
    Expect("original caption", form->Caption(), "Customer");
    Expect("original memo", meNote->Lines()->CommaText(), "\"First line\",\"Second line\"");
    return example::ExitCode();
}
