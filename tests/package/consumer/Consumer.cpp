// An application of the installed package: its main form comes from a form file built into the
// program, its translations from a map it answers the event-driven source from. Exits with 0 when
// the form shows the German texts and then its designed ones again.
#include <cstdio>
#include <map>

#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"

using namespace xo;

namespace {

class TfmMain : public TForm {
    XO_CLASS(TfmMain, TForm)

    explicit TfmMain(TComponent* owner) : TForm(owner) { ReadComponentResource(this); }
};

XO_PUBLISH(TfmMain) {}

// language value -> section -> Name=Value
std::map<String, std::map<String, String>> gTexts = {
    {"de", {{"fmMain", "Caption=Vorführung\r\nlaName.Caption=Vorname"}}}};

bool Check(const char* what, const String& actual, const String& expected) {
    if (actual == expected) {
        return true;
    }
    std::fprintf(stderr, "%s: \"%s\", expected \"%s\"\n", what, actual.c_str(), expected.c_str());
    return false;
}

} // namespace

int main() {
    Application()->Initialize();
    RegisterXoLocalClasses();
    RegisterClass(TfmMain::StaticClass());

    TOwned<TfmMain> form(Create<TfmMain>(nullptr));
    auto* source = static_cast<TXoUserLanguageSource*>(form->FindComponent("LangSource"));
    auto* label = static_cast<TLabel*>(form->FindComponent("laName"));
    String section;
    source->OnSetFormSection = [&](TObject*, const String& value) { section = value; };
    source->OnLoadStrings = [&](TObject*, TStrings* strings) {
        TOwned<TStringList> lines = MakeOwned<TStringList>();
        lines->SetText(gTexts[source->GetLanguageValue(source->ActiveLanguage())][section]);
        strings->AddStrings(*lines);
    };
    source->SetActiveLanguage(-1);

    source->SetActiveLanguage(0);
    bool ok = Check("German caption", form->Caption(), "Vorführung");
    ok = Check("German label", label->Caption(), "Vorname") && ok;
    source->SetActiveLanguage(-1);
    ok = Check("designed caption", form->Caption(), "Demo") && ok;
    ok = Check("designed label", label->Caption(), "Name") && ok;
    std::printf("%s\n", ok ? "consumer: languages switch" : "consumer: FAILED");
    return ok ? 0 : 1;
}
