// What tells the runtime library of the oldest release (4) from the later ones: it has no frames,
// so saving and the settings pass never descend into a frame whatever the save options say, and
// the settings pass sets the character set of the screen's hint font only. The same cases run
// against the oldest and the newest library, each expecting its own release's behaviour.
#include <map>

#include <gtest/gtest.h>

#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"

using namespace xo;

// XO_TEST_RELEASE names the library the program links; the release that reached the program
// through the library's settings must be the same.
static_assert(XO_RUNTIME_VERSION == XO_TEST_RELEASE);

namespace {

constexpr bool kFrames = XO_TEST_RELEASE >= 5;
constexpr bool kAllScreenFonts = XO_TEST_RELEASE >= 5;

class TfmVariant : public TForm {
    XO_CLASS(TfmVariant, TForm)
    explicit TfmVariant(TComponent* owner) : TForm(owner) {}
};

XO_PUBLISH(TfmVariant) {}

// One language held by the application: section -> Name=Value lines.
class TLanguageStore {
public:
    explicit TLanguageStore(TXoUserLanguageSource& source) {
        source.OnSetFormSection = [this](TObject*, const String& section) { FSection = section; };
        source.OnLoadString = [this](TObject*, const String& name, String& value) {
            if (int i = Section(FSection).IndexOfName(name); i >= 0) {
                value = Section(FSection).ValueFromIndex(i);
            }
        };
        source.OnLoadStrings = [this](TObject*, TStrings* strings) {
            strings->AddStrings(Section(FSection));
        };
        source.OnSaveString = [this](TObject*, const String& name, const String& value) {
            Section(FSection).SetValues(name, value);
        };
    }

    TStringList& Section(const String& name) {
        TOwned<TStringList>& lines = FSections[name];
        if (!lines) {
            lines = MakeOwned<TStringList>();
        }
        return *lines;
    }

private:
    String FSection;
    std::map<String, TOwned<TStringList>> FSections;
};

class RuntimeVariant : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterControlClasses();
        RegisterXoLocalClasses();
        RegisterClass(TfmVariant::StaticClass());
    }

    void SetUp() override {
        for (TFont* font : {Screen()->HintFont(), Screen()->MenuFont(), Screen()->IconFont()}) {
            font->SetCharset(DEFAULT_CHARSET);
        }
        Form.reset(static_cast<TfmVariant*>(ReadComponentResource("TfmVariant")));
        Source = static_cast<TXoUserLanguageSource*>(Form->FindComponent("LangSource"));
        Localizer = static_cast<TXoFormLocalizer*>(Form->FindComponent("Localizer"));
        Frame = static_cast<TFrame*>(Form->FindComponent("HeaderFrame"));
        Inside = static_cast<TButton*>(Frame->FindComponent("btInside"));
        Store = std::make_unique<TLanguageStore>(*Source);
    }

    void TearDown() override { Form.reset(); }

    TOwned<TfmVariant> Form;
    TXoUserLanguageSource* Source = nullptr;
    TXoFormLocalizer* Localizer = nullptr;
    TFrame* Frame = nullptr;
    TButton* Inside = nullptr;
    std::unique_ptr<TLanguageStore> Store;
};

TEST_F(RuntimeVariant, IncludeFramesIsReadAndWrittenInEveryRelease) {
    EXPECT_TRUE(Localizer->HasSaveOption(soIncludeFrames));
    EXPECT_NE(WriteComponentToText(Form.get()).find("SaveOptions = [soIncludeFrames]"),
              String::npos);
}

TEST_F(RuntimeVariant, SavingDescendsIntoFramesFromRelease5) {
    Source->SetActiveLanguage(0);
    Source->Save();
    EXPECT_EQ(Store->Section("fmVariant").Text(),
              kFrames ? "Caption=Main\r\nHeaderFrame.Hint=Header\r\n"
                        "HeaderFrame.btInside.Caption=Inside\r\n"
                      : "Caption=Main\r\nHeaderFrame.Hint=Header\r\n");
}

TEST_F(RuntimeVariant, SettingsPassReachesFramesAndAllScreenFontsFromRelease5) {
    Store->Section("General Settings").SetText("BiDiMode=1\r\nFontCharSet=RUSSIAN_CHARSET");
    Source->SetActiveLanguage(0);

    // The form's own components, the frame among them, in every release.
    EXPECT_EQ(Form->Font()->Charset(), 204);
    EXPECT_EQ(Form->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(Frame->Font()->Charset(), 204);
    EXPECT_EQ(Frame->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(Screen()->HintFont()->Charset(), 204);

    EXPECT_EQ(Inside->Font()->Charset(), kFrames ? 204 : DEFAULT_CHARSET);
    EXPECT_EQ(Inside->BiDiMode(), kFrames ? bdRightToLeft : bdLeftToRight);
    EXPECT_EQ(Screen()->MenuFont()->Charset(), kAllScreenFonts ? 204 : DEFAULT_CHARSET);
    EXPECT_EQ(Screen()->IconFont()->Charset(), kAllScreenFonts ? 204 : DEFAULT_CHARSET);
}

} // namespace
