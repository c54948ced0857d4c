// Example 3: forms read from form files built into the program, two forms sharing one language
// source. The main form (MainF.xfm) holds the source; the About box (AboutF.xfm) holds only a
// form localizer whose Source names the main form's source as fmMain.LangSource.
//
// The program's CMakeLists builds the form files in: xo_embed_forms(<program> MainF.xfm
// AboutF.xfm). Reading a form creates its components by class name, so the program registers
// their classes first; a class missing from the registry stops the reading with "Class %s not
// found". Run it from the folder that holds Languages/german.lng. Exits with 1 when a text is
// not what it should be.
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"

#include "Expect.h"

using namespace xo;
using example::Expect;

// A form class per form file: its constructor reads the embedded form text into the new form.
class TfmMain : public TForm {
    XO_CLASS(TfmMain, TForm)
    explicit TfmMain(TComponent* owner) : TForm(owner) { ReadComponentResource(this); }
};
XO_PUBLISH(TfmMain) {}

class TfmAbout : public TForm {
    XO_CLASS(TfmAbout, TForm)
    explicit TfmAbout(TComponent* owner) : TForm(owner) { ReadComponentResource(this); }
};
XO_PUBLISH(TfmAbout) {}

namespace {

String Text(TComponent* form, const char* name) {
    return static_cast<TControl*>(form->FindComponent(name))->Caption();
}

} // namespace

int main() {
    // The classes the form files name: the controls (TLabel, TComboBox; Initialize registers
    // them all), then the suite's (RegisterXoLocalClasses() would register every one of them).
    Application()->Initialize();
    RegisterXoFormLocalClasses();
    RegisterXoLocalSourceClasses();

    // The main form first: the About box's Source = fmMain.LangSource is found among the forms
    // that exist when it is read.
    TOwned<TfmMain> fmMain(Create<TfmMain>(nullptr));
    TOwned<TfmAbout> fmAbout(Create<TfmAbout>(nullptr));
    auto* source = static_cast<TXoLanguageSource*>(fmMain->FindComponent("LangSource"));
    auto* cbColour = static_cast<TComboBox*>(fmMain->FindComponent("cbColour"));

    // One switch localizes every form bound to the source.
    source->SetActiveLanguage(0);
    Expect("German main caption", fmMain->Caption(), "Kunde");
    Expect("German colours", cbColour->Items()->CommaText(), "Rot,\"Hell grün\"");
    Expect("German hint", cbColour->Hint(), "Eine auswählen");
    Expect("German About caption", fmAbout->Caption(), "Über");
    Expect("German About label", Text(fmAbout.get(), "laThanks"), "Danke");
    source->SetActiveLanguage(-1);
    Expect("original main caption", fmMain->Caption(), "Customer");
    Expect("original colours", cbColour->Items()->CommaText(), "Red,\"Light green\"");
    Expect("original About label", Text(fmAbout.get(), "laThanks"), "Thank you");
    return example::ExitCode();
}
