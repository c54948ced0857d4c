// An application built against a runtime library: it links the library alone, embeds its main
// form, derives its form class from the library's, and switches languages through the
// event-driven source.
#include <dlfcn.h>

#include <map>

#include <gtest/gtest.h>

#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"
#include "suite/XoLocalUtils.h"

using namespace xo;

namespace {

// The application's main form (RuntimeMain.xfm): its source's OnLanguageChanged is bound by name
// to a method the form class publishes, which puts the application title of the new language.
class TfmMain : public TForm {
    XO_CLASS(TfmMain, TForm)

    explicit TfmMain(TComponent* owner) : TForm(owner) {}

    void LangSourceLanguageChanged(TObject* sender) {
        auto* source = static_cast<TXoCustomLanguageSource*>(sender);
        source->SetFormSection("Additional Strings");
        Titles.push_back(source->LoadString("sAppTitle", "XoLocal demo"));
    }

    std::vector<String> Titles;
};

XO_PUBLISH(TfmMain) {
    p.Method<void(TObject*)>("LangSourceLanguageChanged", &TfmMain::LangSourceLanguageChanged);
}

// The languages of the event-driven source, kept by the application: language value -> section ->
// Name=Value lines.
class TMemoryStore {
public:
    explicit TMemoryStore(TXoUserLanguageSource& source) : FSource(source) {
        source.OnSetFormSection = [this](TObject*, const String& section) { FSection = section; };
        source.OnLoadString = [this](TObject*, const String& name, String& value) {
            const TStringList& lines = Lines();
            if (int i = lines.IndexOfName(name); i >= 0) {
                value = lines.ValueFromIndex(i);
            }
        };
        source.OnLoadStrings = [this](TObject*, TStrings* strings) {
            strings->AddStrings(Lines());
        };
        source.OnSaveString = [this](TObject*, const String& name, const String& value) {
            Lines().SetValues(name, value);
        };
        source.OnClear = [this](TObject*) { Lines().Clear(); };
    }

    TStringList& Section(const String& language, const String& section) {
        TOwned<TStringList>& lines = FLanguages[language][section];
        if (!lines) {
            lines = MakeOwned<TStringList>();
        }
        return *lines;
    }

private:
    TStringList& Lines() {
        return Section(FSource.GetLanguageValue(FSource.ActiveLanguage()), FSection);
    }

    TXoUserLanguageSource& FSource;
    String FSection;
    std::map<String, std::map<String, TOwned<TStringList>>> FLanguages;
};

class RuntimeSwitch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterControlClasses();
        RegisterXoLocalClasses();
        RegisterClass(TfmMain::StaticClass());
    }

    void SetUp() override {
        // The form file embedded in the program, read into a form created by its class name.
        Form.reset(static_cast<TfmMain*>(ReadComponentResource("TfmMain")));
        Source = static_cast<TXoUserLanguageSource*>(Form->FindComponent("LangSource"));
        Localizer = static_cast<TXoFormLocalizer*>(Form->FindComponent("Localizer"));
        Label = static_cast<TLabel*>(Form->FindComponent("laName"));
        List = static_cast<TListBox*>(Form->FindComponent("lbColors"));
        Store = std::make_unique<TMemoryStore>(*Source);
        // The first assignment after loading is silent; from the next one on, leaving the
        // original language fills the localizer's buffer.
        Source->SetActiveLanguage(-1);
    }

    // The form goes first, while the store its source's handlers use still exists.
    void TearDown() override { Form.reset(); }

    TOwned<TfmMain> Form;
    TXoUserLanguageSource* Source = nullptr;
    TXoFormLocalizer* Localizer = nullptr;
    TLabel* Label = nullptr;
    TListBox* List = nullptr;
    std::unique_ptr<TMemoryStore> Store;
};

TEST_F(RuntimeSwitch, TheSuiteComesFromTheSharedLibrary) {
    // The vtable a library constructor stores lies in the library; had the program linked the
    // suite's objects, it would lie in the program.
    Dl_info info{};
    ASSERT_NE(dladdr(*reinterpret_cast<void* const*>(Localizer), &info), 0);
    EXPECT_NE(String(info.dli_fname).find("libXoLocalRT_V7.so"), String::npos) << info.dli_fname;
}

TEST_F(RuntimeSwitch, SwitchesToLanguagesAndBackToTheDesignedTexts) {
    Store->Section("en", "fmMain").SetText(
        "Caption=Demo (English)\r\nlaName.Caption=First name\r\nlaName.Hint=Your first name\r\n"
        "lbColors.Items=Crimson,\"Sea green\",Navy");
    Store->Section("en", "Additional Strings").SetText("sAppTitle=English demo");
    Store->Section("nl", "fmMain").SetText("laName.Caption=Voornaam\r\nlbColors.Items=Rood,Groen");

    Source->SetActiveLanguage(0);
    EXPECT_EQ(Form->Caption(), "Demo (English)");
    EXPECT_EQ(Label->Caption(), "First name");
    EXPECT_EQ(Label->Hint(), "Your first name");
    EXPECT_EQ(List->Items()->CommaText(), "Crimson,\"Sea green\",Navy");

    // Dutch lacks the form's caption and the hint: the designed ones show, not the English ones.
    // Its list is shorter.
    Source->SetActiveLanguage(1);
    EXPECT_EQ(Form->Caption(), "Demo");
    EXPECT_EQ(Label->Caption(), "Voornaam");
    EXPECT_EQ(Label->Hint(), "Your name");
    EXPECT_EQ(List->Items()->CommaText(), "Rood,Groen");

    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Form->Caption(), "Demo");
    EXPECT_EQ(Label->Caption(), "Name");
    EXPECT_EQ(Label->Hint(), "Your name");
    EXPECT_EQ(List->Items()->CommaText(), "Red,Green,Blue");
    EXPECT_EQ(Localizer->Originals()->Count(), 0);

    // The handler the form file bound in the library ran in the application at every change.
    EXPECT_EQ(Form->Titles, (std::vector<String>{"English demo", "XoLocal demo", "XoLocal demo"}));
}

TEST_F(RuntimeSwitch, SavesTheFormIntoTheActiveLanguage) {
    Source->SetActiveLanguage(1);
    Source->Save();
    EXPECT_EQ(Store->Section("nl", "fmMain").Text(),
              "Caption=Demo\r\nlaName.Caption=Name\r\nlaName.Hint=Your name\r\n"
              "lbColors.Items=Red,Green,Blue\r\n");
}

TEST_F(RuntimeSwitch, ErrorsOfTheLibraryAreCaughtByTheirClass) {
    try {
        Source->SetActiveLanguage(2);
        FAIL() << "nothing raised";
    } catch (const EXoLocalError& error) {
        EXPECT_EQ(error.Message(), "Index out of bounds (2)");
    }
    try {
        Create<TXoFormLocalizer>(Form.get());
        FAIL() << "nothing raised";
    } catch (const EXoLocalError& error) {
        EXPECT_EQ(error.Message(), "'fmMain' already contains instance of TXoFormLocalizer class!");
    }
    EXPECT_THROW(ReadComponentFromText(nullptr, "object X: TNoSuchClass\nend\n", "Bad.xfm"),
                 EReadError);
}

} // namespace
