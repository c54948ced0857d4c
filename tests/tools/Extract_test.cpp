#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"
#include "tests/tools/ToolFixture.h"
#include "tools/xolocal/Extract.h"

#include <gmock/gmock.h>

using namespace xo;
using namespace xo::xolocal;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Stand-ins for the demonstration's form classes: the methods their form files bind.
class TfmMain : public TForm {
    XO_CLASS(TfmMain, TForm)
    explicit TfmMain(TComponent* owner) : TForm(owner) {}
    void Handler(TObject*) {}
};
XO_PUBLISH(TfmMain) {
    for (const char* name : {"FormCreate", "miAboutClick", "miExitClick", "pmLanguagesPopup"}) {
        p.Method<void(TObject*)>(name, &TfmMain::Handler);
    }
}

class TfmAbout : public TForm {
    XO_CLASS(TfmAbout, TForm)
    explicit TfmAbout(TComponent* owner) : TForm(owner) {}
    void Handler(TObject*) {}
};
XO_PUBLISH(TfmAbout) {
    p.Method<void(TObject*)>("FormCreate", &TfmAbout::Handler);
    p.Method<void(TObject*)>("laURLClick", &TfmAbout::Handler);
}

const String kMain = String(XO_DEMO_FORMS_DIR) + "/MainF.xfm";
const String kAbout = String(XO_DEMO_FORMS_DIR) + "/AboutF.xfm";

// The demonstration's localizer settings, as the command line gives them to forms that carry no
// localizer of their own.
const std::vector<String> kDemoOptions = {
    "--prop-names", "Caption,Hint,fmMain:Items,fmMain:Lines,fmMain:Columns",
    "--exclude",
    "Localizer,paClient,fmMain:spVertical,fmMain:sbSample,fmMain:tbSample,fmMain:MainMenu,"
    "fmMain:pmLanguages,fmMain:Images,fmMain:paTreeView,fmAbout:laURL"};

class Extract : public tooltest::ToolTest {
protected:
    static void SetUpTestSuite() {
        RegisterFormClasses();
        RegisterClasses({&TfmMain::StaticClass(), &TfmAbout::StaticClass()});
    }

    // What the running program writes: both forms built from their files, the main window's
    // language source and localizer added as the demonstrations configure them (the About box
    // carries its own), a new language switched to, then Save.
    String SavedByTheProgram() {
        TOwned<TComponent> main(ReadComponentFromFile(nullptr, kMain));
        auto* source = Create<TXoLanguageSource>(main.get());
        source->SetName("LangSource");
        source->Languages()->Add("Saved=" + Path("saved.lng"));
        auto* mainLocalizer = Create<TXoFormLocalizer>(main.get());
        mainLocalizer->SetName("Localizer");
        mainLocalizer->PropNames()->SetCommaText("Caption,Hint,Items,Lines,Columns");
        mainLocalizer->Excluded()->SetCommaText("spVertical,sbSample,tbSample,MainMenu,"
                                                "pmLanguages,Localizer,Images,paTreeView,paClient");
        mainLocalizer->SetSource(source);
        // The About box's own localizer binds to fmMain.LangSource as it is read.
        TOwned<TComponent> about(ReadComponentFromFile(nullptr, kAbout));
        source->SetActiveLanguage(0);
        source->Save();
        about.reset();
        return Read("saved.lng");
    }
};

TEST_F(Extract, WritesWhatTheRunningLocalizersSave) {
    const String saved = SavedByTheProgram();
    ASSERT_THAT(saved, HasSubstr("laInfo.Caption=")); // both forms were saved
    // The program, which knows neither form class: the roots are built as plain forms.
    String command = String(XO_XOLOCAL_PROGRAM) + " extract " + kMain + " " + kAbout + " -o " +
                     Path("english.lng");
    for (const String& o : kDemoOptions) {
        command += " '" + o + "'";
    }
    ASSERT_EQ(Shell(command), 0) << Read("shell.log");
    EXPECT_EQ(Read("english.lng"), saved);
    // In the process, where the classes are known, the same bytes.
    std::vector<String> args{"extract", kMain, kAbout, "-o", Path("again.lng")};
    args.insert(args.end(), kDemoOptions.begin(), kDemoOptions.end());
    ASSERT_EQ(Run(args).Code, kExitOk);
    EXPECT_EQ(Read("again.lng"), saved);
}

TEST_F(Extract, ReExtractingKeepsTranslationsAndAddsWhatIsNew) {
    Write("german.lng", "[fmAbout]\r\n"
                        "buOK.Caption=\"&OK\"\r\n"
                        "Caption=\"\xC3\x9C" "ber Vardel Xomira\"\r\n"
                        "kept line without equals\r\n"
                        "\r\n");
    const auto r = Run({"extract", kAbout, "-o", Path("german.lng")});
    ASSERT_EQ(r.Code, kExitOk) << r.Err;
    EXPECT_THAT(r.Out, HasSubstr("(3 new)"));
    const String german = Read("german.lng");
    EXPECT_EQ(german.substr(0, german.find("laTitle")),
              "[fmAbout]\r\nbuOK.Caption=\"&OK\"\r\nCaption=\"\xC3\x9C" "ber Vardel Xomira\"\r\n"
              "kept line without equals\r\n");
    // The About box's own localizer keeps its web address out.
    EXPECT_THAT(german, Not(HasSubstr("laURL.Caption")));
    // Once more: nothing new, nothing changed.
    ASSERT_EQ(Run({"extract", kAbout, "-o", Path("german.lng")}).Code, kExitOk);
    EXPECT_EQ(Read("german.lng"), german);

    // A PO file: new strings untranslated, a translation whose base text changed to review.
    Write("german.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                       "msgctxt \"fmAbout::buOK.Caption\"\nmsgid \"OK\"\nmsgstr \"Gut\"\n");
    ASSERT_EQ(Run({"extract", kAbout, "-o", Path("german.po")}).Code, kExitOk);
    const TCatalog po = ReadCatalog(Path("german.po"), TFormat::Po);
    EXPECT_EQ(po.Count(), 5u);
    EXPECT_TRUE(po.Find("fmAbout", "buOK.Caption")->Fuzzy);
    EXPECT_EQ(*po.Find("fmAbout", "buOK.Caption")->Source, "&OK");
    EXPECT_FALSE(po.Find("fmAbout", "laTitle.Caption")->Translated);
}

TEST_F(Extract, BadFormFilesAreNamedWithLineAndColumn) {
    Write("bad.xfm", "object fmBad: TfmBad\n  Caption = 'x'\n  object w: TWidget\n  end\nend\n");
    auto r = Run({"extract", Path("bad.xfm"), "-o", Path("out.lng")});
    EXPECT_EQ(r.Code, kExitError);
    EXPECT_THAT(r.Err, HasSubstr("bad.xfm:3:13: Class TWidget not found"));
    Write("cut.xfm", "object fmCut: TForm\n  Caption = 'unterminated\nend\n");
    r = Run({"extract", Path("cut.xfm"), "-o", Path("out.lng")});
    EXPECT_EQ(r.Code, kExitError);
    EXPECT_THAT(r.Err, HasSubstr("cut.xfm:2:"));
    EXPECT_FALSE(FileExists(Path("out.lng")));
}

} // namespace
