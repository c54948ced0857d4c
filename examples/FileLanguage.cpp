// Example 1: a form built in code, its translations in one language file per language.
//
// The steps of a real application, in one program:
//   1. build a form with a language source (TXoLanguageSource) and a form localizer on it;
//   2. make the German language file: switch to German, still empty, and Save the form into it
//      (Save does nothing while the original language is active);
//   3. a translator edits the file (here the program writes what the translator would);
//   4. switch to German and back to the original language.
// Run it in a folder where it may write german.lng. Exits with 1 when a text is not what it
// should be.
#include <cstdio>
#include <fstream>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"

#include "Expect.h"

using namespace xo;
using example::Expect;

int main() {
    Application()->Initialize();

    // 1. The form. A form localizer keeps its form's texts in the section named after the form,
    //    and names each text by its component's name: name the form and its components.
    TOwned<TForm> form = MakeOwned<TForm>(nullptr);
    form->SetName("fmMain");
    form->SetCaption("Customer");
    auto* laName = Create<TLabel>(form.get());
    laName->SetName("laName");
    laName->SetCaption("Name:");
    auto* meNote = Create<TMemo>(form.get());
    meNote->SetName("meNote");
    meNote->Lines()->SetText("First line\r\nSecond line");

    // Each Languages line is "display name=file name"; the file name is used as it stands.
    auto* source = Create<TXoLanguageSource>(form.get());
    source->SetName("LangSource");
    source->Languages()->Add("Deutsch=german.lng");

    // Caption and Hint are localized by default; the memo's Lines are added here.
    auto* localizer = Create<TXoFormLocalizer>(form.get());
    localizer->PropNames()->Add("Lines");
    localizer->SetSource(source);

    // 2. Make the language file from the form's own texts.
    std::remove("german.lng");
    source->SetActiveLanguage(0);
    source->Save();
    source->SetActiveLanguage(-1);
    Expect("german.lng after Save", ReadFileBytes("german.lng"),
           "[fmMain]\r\n"
           "Caption=\"Customer\"\r\n"
           "laName.Caption=\"Name:\"\r\n"
           "meNote.Lines=\"\"\"First line\"\",\"\"Second line\"\"\"\r\n"
           "\r\n");

    // 3. The translation. A list value (the memo's Lines) is the comma text of its lines, and a
    //    language file stores every value quoted: the comma text quoted once more as a whole.
    std::ofstream("german.lng", std::ios::binary)
        << "[fmMain]\r\n"
           "Caption=\"Kunde\"\r\n"
           "laName.Caption=\"Vorname:\"\r\n"
           "meNote.Lines=\"\"\"Erste Zeile\"\",\"\"Zweite Zeile\"\"\"\r\n";

    // 4. Switching reads the file from disk; -1 is the original language.
    source->SetActiveLanguage(0);
    Expect("German caption", form->Caption(), "Kunde");
    Expect("German label", laName->Caption(), "Vorname:");
    Expect("German memo", meNote->Lines()->CommaText(), "\"Erste Zeile\",\"Zweite Zeile\"");
    source->SetActiveLanguage(-1);
    Expect("original caption", form->Caption(), "Customer");
    Expect("original label", laName->Caption(), "Name:");
    Expect("original memo", meNote->Lines()->CommaText(), "\"First line\",\"Second line\"");
    return example::ExitCode();
}
