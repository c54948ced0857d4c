#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"
#include "tests/platform/FormFilesFixture.h"

#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace xo;
using fixture::Log, fixture::RegisterFixtureClasses, fixture::TProbe, fixture::TTestBar,
    fixture::TTestControl, fixture::TTestEdit, fixture::TTestForm, fixture::TTestFrame,
    fixture::TTestList, fixture::TTestTree;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class TEmbeddedForm : public TTestForm {
    XO_CLASS(TEmbeddedForm, TTestForm)
    using TTestForm::TTestForm;
};
XO_PUBLISH(TEmbeddedForm) {}

// Has no form text of its own: it is read from its ancestor's.
class TEmbeddedSubForm : public TEmbeddedForm {
    XO_CLASS(TEmbeddedSubForm, TEmbeddedForm)
    using TEmbeddedForm::TEmbeddedForm;
};
XO_PUBLISH(TEmbeddedSubForm) {}

// Stand-ins for the demonstration forms: their classes read their form files when constructed and
// have the methods those files bind. OnCreate records what its handler finds: a complete form.
class TfmMain : public TForm {
    XO_CLASS(TfmMain, TForm)
    explicit TfmMain(TComponent* owner)
        : TForm(owner) {
        ReadComponentResource(this);
    }

    std::vector<std::string> Calls;

    void FormCreate(TObject*) {
        auto* page = dynamic_cast<TPageControl*>(FindComponent("pcSample"));
        Calls.push_back(std::string("FormCreate ") + (HasState(csLoading) ? "loading" : "loaded") +
                        (page != nullptr && page->ActivePage() == FindComponent("tsPage1")
                             ? " with its pages"
                             : ""));
    }
    void miAboutClick(TObject*) { Calls.push_back("miAboutClick"); }
    void miExitClick(TObject*) { Calls.push_back("miExitClick"); }
    void pmLanguagesPopup(TObject*) { Calls.push_back("pmLanguagesPopup"); }
};
XO_PUBLISH(TfmMain) {
    p.Method<void(TObject*)>("FormCreate", &TfmMain::FormCreate);
    p.Method<void(TObject*)>("miAboutClick", &TfmMain::miAboutClick);
    p.Method<void(TObject*)>("miExitClick", &TfmMain::miExitClick);
    p.Method<void(TObject*)>("pmLanguagesPopup", &TfmMain::pmLanguagesPopup);
}

class TfmAbout : public TForm {
    XO_CLASS(TfmAbout, TForm)
    explicit TfmAbout(TComponent* owner)
        : TForm(owner) {
        ReadComponentResource(this);
    }

    std::vector<std::string> Calls;

    void FormCreate(TObject*) { Calls.push_back("FormCreate"); }
    void laURLClick(TObject* sender) {
        Calls.push_back("laURLClick " + dynamic_cast<TComponent*>(sender)->Name());
    }
};
XO_PUBLISH(TfmAbout) {
    p.Method<void(TObject*)>("FormCreate", &TfmAbout::FormCreate);
    p.Method<void(TObject*)>("laURLClick", &TfmAbout::laURLClick);
}

class FormFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterFixtureClasses();
        RegisterControlClasses();
        RegisterClasses(
            {&TEmbeddedForm::StaticClass(), &TfmMain::StaticClass(), &TfmAbout::StaticClass()});
    }
    void SetUp() override { Log = &FLog; }
    void TearDown() override { Log = nullptr; }

    std::vector<std::string> FLog;
};

TOwned<TComponent> ReadNew(std::string_view text, std::string_view source = "Test.xfm") {
    return TOwned<TComponent>(ReadComponentFromText(nullptr, text, source));
}

template <class T> T* Child(TComponent* owner, std::string_view name) {
    return dynamic_cast<T*>(owner->FindComponent(name));
}

// What a form's construction does: read the form's embedded text, then fire OnCreate.
template <class T> TOwned<T> ConstructForm() {
    TOwned<T> form(Create<T>(nullptr));
    ReadComponentResource(form.get());
    if (form->OnCreate) {
        form->OnCreate(form.get());
    }
    return form;
}

// --- The text itself -------------------------------------------------------------------------

TEST(FormText, ValuesParseAndPrintInTheirCanonicalForm) {
    struct Case {
        const char* source;
        const char* printed;
    };
    const Case cases[] = {
        {"'plain'", "'plain'"},
        {"'it''s'", "'it''s'"},
        {"'Line one'#13#10'Line two'", "'Line one'#13#10'Line two'"},
        {"#$41'B'#67", "'ABC'"},
        {"'joined ' +\n    'over lines'", "'joined over lines'"},
        {"'\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC'",
         "'\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC'"},
        {"''", "''"},
        {"#9#0", "#9#0"},
        {"-12", "-12"},
        {"+7", "7"},
        {"$FF", "255"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"[fsBold,fsItalic]", "[fsBold, fsItalic]"},
        {"[ ]", "[]"},
        {"fmMain.LangSource", "fmMain.LangSource"},
        {"{0a1B}", "{\r\n    0A1B}"},
        {"( 'a' ( 'b' 'c' ) )", "(\r\n    'a'\r\n    (\r\n      'b'\r\n      'c'))"},
        {"()", "()"},
        {"<item Width = 1 end item end>",
         "<\r\n    item\r\n      Width = 1\r\n    end\r\n    item\r\n    end>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        String text = String("object A: TA\n  P = ") + c.source + "\nend\n";
        String printed = PrintFormText(ParseFormText(text, "T.xfm"));
        EXPECT_EQ(printed, String("object A: TA\r\n  P = ") + c.printed + "\r\nend\r\n");
        EXPECT_EQ(PrintFormText(ParseFormText(printed, "T.xfm")), printed);
    }
}

TEST(FormText, UnnamedObjectsAndKeywordsInAnyCase) {
    TFormObject root =
        ParseFormText("\xEF\xBB\xBF"
                      "OBJECT Form1: TForm\n  object TMenuItem\n    Caption = 'x'\n  END\nEnd",
                      "T.xfm");
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].Name, "");
    EXPECT_EQ(root.Children[0].ClassName, "TMenuItem");
    EXPECT_EQ(PrintFormText(root),
              "object Form1: TForm\r\n  object TMenuItem\r\n    Caption = 'x'\r\n  end\r\nend\r\n");
}

// --- Reading ---------------------------------------------------------------------------------

TEST_F(FormFiles, ReadsEveryKindOfValue) {
    TOwned<TComponent> root = ReadNew(R"(object Form1: TTestForm
  Caption = 'Main'#13#10'window'
  Left = -5
  Visible = False
  Align = alClient
  Font.Name = 'Arial'
  Font.Style = [fsBold, fsUnderline]
  Font.Charset = 204
  object List1: TTestList
    Items.Strings = (
      'String 1'
      'String 2')
    OnClick = ButtonClick
  end
  object Bar1: TTestBar
    Panels = <
      item
        Text = 'first'
        Width = 200
      end
      item
      end>
  end
  object Tree1: TTestTree
    Items.Nodes = ( 'Item 1' ( 'Item 2' ( 'Item 3' 'Item 4' ) ) 'Item 5' )
  end
  object Edit1: TTestEdit
    EditLabel.Caption = 'Name:'
    Buddy = List1
  end
end
)");
    auto* form = dynamic_cast<TTestForm*>(root.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Caption, "Main\r\nwindow");
    EXPECT_EQ(form->Left, -5);
    EXPECT_FALSE(form->Visible);
    EXPECT_EQ(form->Align, fixture::alClient);
    EXPECT_EQ(form->Font()->Name, "Arial");
    EXPECT_EQ(form->Font()->Style, (1 << fixture::fsBold) | (1 << fixture::fsUnderline));
    EXPECT_EQ(form->Font()->Charset, 204);
    EXPECT_EQ(form->Font()->Height, -11);

    auto* list = Child<TTestList>(form, "List1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items()->Text(), "String 1\r\nString 2\r\n");
    ASSERT_TRUE(list->OnClick);
    list->OnClick(list);
    EXPECT_EQ(form->Clicks, 1);

    auto* bar = Child<TTestBar>(form, "Bar1");
    ASSERT_EQ(bar->Panels()->Count(), 2);
    EXPECT_EQ(bar->Panels()->Items(0)->Text, "first");
    EXPECT_EQ(bar->Panels()->Items(0)->Width, 200);
    EXPECT_EQ(bar->Panels()->Items(1)->Width, 50);

    const auto& nodes = Child<TTestTree>(form, "Tree1")->Items()->Roots;
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].Text, "Item 1");
    ASSERT_EQ(nodes[0].Children.size(), 1u);
    EXPECT_EQ(nodes[0].Children[0].Text, "Item 2");
    ASSERT_EQ(nodes[0].Children[0].Children.size(), 2u);
    EXPECT_EQ(nodes[0].Children[0].Children[1].Text, "Item 4");
    EXPECT_EQ(nodes[1].Text, "Item 5");

    auto* edit = Child<TTestEdit>(form, "Edit1");
    EXPECT_EQ(edit->EditLabel()->Caption, "Name:");
    EXPECT_EQ(edit->Buddy(), list);
}

TEST_F(FormFiles, PropertiesAreReadWhileLoadingThenReferencesThenLoadedThenOnCreate) {
    RegisterFormResource("TTestForm", R"(object Form1: TTestForm
  OnCreate = FormCreate
  object Probe1: TProbe
    Text = 'first'
    Target = Probe2
  end
  object Probe2: TProbe
    Text = 'second'
    Target = Form1
  end
end
)",
                         "Order.xfm");
    TOwned<TTestForm> form = ConstructForm<TTestForm>();
    EXPECT_THAT(FLog, ElementsAre("Probe1.Text loading+reading", "Probe2.Text loading+reading",
                                  "Probe1.Target Probe2 loading", "Probe2.Target Form1 loading",
                                  "Form1 loaded -", "Probe1 loaded -", "Probe2 loaded -",
                                  "Form1 created"));
    EXPECT_EQ(FindRoot("form1"), form.get());
}

TEST_F(FormFiles, QualifiedReferenceReachesAnotherLiveRootAndNeverDangles) {
    const char* aboutText = R"(object fmAbout: TTestForm
  object Localizer: TProbe
    Target = fmMain.LangSource
  end
end
)";
    TOwned<TComponent> main = ReadNew(R"(object fmMain: TTestForm
  object LangSource: TProbe
  end
end
)");
    TOwned<TComponent> about = ReadNew(aboutText, "AboutF.xfm");
    auto* localizer = Child<TProbe>(about.get(), "Localizer");
    EXPECT_EQ(localizer->Target(), main->FindComponent("LangSource"));
    EXPECT_THAT(WriteComponentToText(about.get()), HasSubstr("Target = fmMain.LangSource\r\n"));

    main.reset();
    EXPECT_EQ(localizer->Target(), nullptr);
    EXPECT_EQ(FindRoot("fmMain"), nullptr);
    try {
        ReadNew(aboutText, "AboutF.xfm");
        FAIL() << "the reference resolved to a freed root";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "AboutF.xfm:3:14: Unresolved reference to fmMain.LangSource");
    }
}

TEST_F(FormFiles, RootsLeaveTheRegistryWhenUnregisteredOrFreed) {
    TOwned<TComponent> a(Create<TComponent>(nullptr));
    a->SetName("Shared");
    TOwned<TComponent> b(Create<TComponent>(nullptr));
    b->SetName("Shared");
    RegisterRoot(a.get());
    RegisterRoot(b.get());
    RegisterRoot(a.get());
    EXPECT_EQ(FindRoot("SHARED"), a.get());
    UnregisterRoot(a.get());
    EXPECT_EQ(FindRoot("Shared"), b.get());
    b.reset();
    EXPECT_EQ(FindRoot("Shared"), nullptr);
}

TEST_F(FormFiles, NestedComponentsGetOwnersParentsAndNames) {
    TOwned<TComponent> root = ReadNew(R"(object Form1: TTestForm
  object Panel1: TTestControl
    object Button1: TTestControl
      Caption = 'OK'
    end
  end
  object Frame1: TTestFrame
    object Inner: TTestControl
      object Deep: TTestControl
      end
    end
  end
  object Probe1: TProbe
    Target = Frame1.Deep
  end
end
)");
    auto* form = dynamic_cast<TTestForm*>(root.get());
    auto* panel = Child<TTestControl>(form, "panel1");
    auto* button = Child<TTestControl>(form, "BUTTON1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption, "OK");
    EXPECT_EQ(button->Owner(), form);
    EXPECT_EQ(button->Parent(), panel);
    EXPECT_EQ(panel->Parent(), form);

    auto* frame = Child<TTestFrame>(form, "Frame1");
    EXPECT_EQ(form->FindComponent("Inner"), nullptr);
    auto* deep = Child<TTestControl>(frame, "Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Owner(), frame);
    EXPECT_EQ(deep->Parent(), Child<TTestControl>(frame, "Inner"));
    EXPECT_EQ(Child<TProbe>(form, "Probe1")->Target(), deep);
    EXPECT_EQ(form->ComponentCount(), 4);
}

TEST_F(FormFiles, AGivenRootIsFilledAndMayBeOfADescendantClass) {
    TOwned<TEmbeddedForm> form(Create<TEmbeddedForm>(nullptr));
    ReadComponentFromText(form.get(), "object Named: TTestForm\n  Left = 3\nend\n", "T.xfm");
    EXPECT_EQ(form->Name(), "Named");
    EXPECT_EQ(form->Left, 3);
    EXPECT_FALSE(form->HasState(csLoading | csReading));
}

TEST_F(FormFiles, EmbeddedFormsAreFoundByTheirRootClass) {
    const TFormResource* resource = FindFormResource("tembeddedform");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->SourceName, "Embedded.xfm");
    EXPECT_EQ(resource->Text, ReadFileBytes(XO_TEST_DATA_DIR "/Embedded.xfm"));

    TOwned<TComponent> created(ReadComponentResource("TEmbeddedForm"));
    ASSERT_TRUE(Is<TEmbeddedForm>(created.get()));
    EXPECT_EQ(Child<TProbe>(created.get(), "Probe1")->Text(), "from the embedded text");

    // A class without a text of its own reads its nearest ancestor's.
    TOwned<TEmbeddedSubForm> sub(Create<TEmbeddedSubForm>(nullptr));
    ReadComponentResource(sub.get());
    EXPECT_EQ(sub->Caption, "Built into the program");

    TOwned<TTestList> list(Create<TTestList>(nullptr));
    try {
        ReadComponentResource(list.get());
        FAIL() << "read a form that nobody embedded";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TTestList not found");
    }
}

// --- Writing and the round trip --------------------------------------------------------------

TEST_F(FormFiles, WritesOnlyWhatDiffersFromDefaultsAndReadsBackEqual) {
    TOwned<TComponent> other =
        ReadNew("object fmOther: TTestForm\n  object Source: TProbe\n  end\nend\n");
    const String text = "object Form1: TTestForm\r\n"
                        "  Caption = 'It''s'#13#10'two lines'\r\n"
                        "  Align = alClient\r\n"
                        "  Font.Style = [fsItalic]\r\n"
                        "  OnCreate = FormCreate\r\n"
                        "  object List1: TTestList\r\n"
                        "    Left = -4\r\n"
                        "    Visible = False\r\n"
                        "    Buddy = Frame1.Deep\r\n"
                        "    OnClick = ButtonClick\r\n"
                        "    Items.Strings = (\r\n"
                        "      'String 1'\r\n"
                        "      '')\r\n"
                        "  end\r\n"
                        "  object Bar1: TTestBar\r\n"
                        "    Buddy = fmOther.Source\r\n"
                        "    Panels = <\r\n"
                        "      item\r\n"
                        "        Text = 'first'\r\n"
                        "        OnClick = ButtonClick\r\n"
                        "      end\r\n"
                        "      item\r\n"
                        "        Width = 200\r\n"
                        "      end>\r\n"
                        "  end\r\n"
                        "  object Tree1: TTestTree\r\n"
                        "    Items.Nodes = (\r\n"
                        "      'Item 1'\r\n"
                        "      (\r\n"
                        "        'Item 2')\r\n"
                        "      'Item 3')\r\n"
                        "  end\r\n"
                        "  object Edit1: TTestEdit\r\n"
                        "    Buddy = Form1\r\n"
                        "    EditLabel.Caption = 'Name:'\r\n"
                        "  end\r\n"
                        "  object Frame1: TTestFrame\r\n"
                        "    object Deep: TTestControl\r\n"
                        "      Font.Charset = 204\r\n"
                        "    end\r\n"
                        "    object TProbe\r\n"
                        "      Text = #0'\xC3\xA9'\r\n"
                        "    end\r\n"
                        "  end\r\n"
                        "  object Probe1: TProbe\r\n"
                        "  end\r\n"
                        "end\r\n";
    TOwned<TComponent> first = ReadNew(text);
    EXPECT_EQ(WriteComponentToText(first.get()), text);

    // A handler assigned in code has no method name: it is not written.
    auto* deep = Child<TTestControl>(first->FindComponent("Frame1"), "Deep");
    deep->OnClick = [](TObject*) {};
    EXPECT_EQ(WriteComponentToText(first.get()), text);

    const std::string path =
        (std::filesystem::temp_directory_path() / "xo_formfiles_roundtrip.xfm").string();
    WriteComponentToFile(first.get(), path);
    TOwned<TComponent> second(ReadComponentFromFile(nullptr, path));
    std::remove(path.c_str());
    EXPECT_TRUE(SameComponentTree(first.get(), second.get()));
    Child<TTestList>(second.get(), "List1")->Items()->Add("changed");
    EXPECT_FALSE(SameComponentTree(first.get(), second.get()));
}

TEST_F(FormFiles, WriterRefusesAnEnumerationOutsideItsType) {
    TOwned<TTestControl> control(Create<TTestControl>(nullptr));
    control->Align = static_cast<fixture::TAlign>(9);
    try {
        WriteComponentToText(control.get());
        FAIL() << "wrote a value that no reader accepts";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Property Align holds 9, which is not a value of TAlign");
    }
}

// --- Bad input -------------------------------------------------------------------------------

struct BadCase {
    const char* what;
    std::string text;
    const char* message;
    bool syntax; // an EParserError rather than a plain EReadError
};

std::string FormWith(const std::string& body) {
    return "object Form1: TTestForm\n" + body + "end\n";
}

const BadCase kBadCases[] = {
    {"unknown class", FormWith("  object X: TNoSuch\n  end\n"),
     "Bad.xfm:2:13: Class TNoSuch not found", false},
    {"unknown property", FormWith("  Captio = 'x'\n"),
     "Bad.xfm:2:3: Property Captio does not exist in TTestForm", false},
    {"unknown sub-property", FormWith("  object B: TTestControl\n    Font.Colour = 1\n  end\n"),
     "Bad.xfm:3:5: Property Colour does not exist in TTestFont", false},
    {"property through a plain value", FormWith("  Left.Low = 1\n"),
     "Bad.xfm:2:3: Property Left has no sub-properties", false},
    {"string for an integer", FormWith("  Left = 'x'\n"),
     "Bad.xfm:2:10: Property Left expects an integer, not a string", false},
    {"integer for a string", FormWith("  Caption = 12\n"),
     "Bad.xfm:2:13: Property Caption expects a string, not an integer", false},
    {"unknown enumeration value", FormWith("  Align = alMiddle\n"),
     "Bad.xfm:2:11: 'alMiddle' is not a value of TAlign", false},
    {"unknown set element", FormWith("  Font.Style = [fsBold, fsHeavy]\n"),
     "Bad.xfm:2:25: 'fsHeavy' is not a value of TFontStyle", false},
    {"value for an object", FormWith("  Font = 12\n"),
     "Bad.xfm:2:10: Property Font takes no value of its own, only sub-properties", false},
    {"list for a string list itself", FormWith("  object L: TTestList\n    Items = ('a')\n  end\n"),
     "Bad.xfm:3:13: Property Items takes no value of its own, only sub-properties", false},
    {"string list line of the wrong kind",
     FormWith("  object L: TTestList\n    Items.Strings = ('a' 2)\n  end\n"),
     "Bad.xfm:3:26: Property Strings expects strings, not an integer", false},
    {"collection given twice",
     FormWith("  object S: TTestBar\n    Panels = <item end>\n    Panels = <>\n  end\n"),
     "Bad.xfm:4:14: Collection Panels is given more than once", false},
    {"custom property rejecting its value",
     FormWith("  object T: TTestTree\n    Items.Nodes = ( ( 'orphan' ) )\n  end\n"),
     "Bad.xfm:3:21: A node's text expected", false},
    {"control in a component that holds no controls",
     FormWith("  object P: TProbe\n    object C: TTestControl\n    end\n  end\n"),
     "Bad.xfm:3:5: A TProbe cannot be the parent of a TTestControl", false},
    {"unresolved reference", FormWith("  Buddy = Nobody\n"),
     "Bad.xfm:2:11: Unresolved reference to Nobody", false},
    {"unknown handler", FormWith("  OnClick = FormCreat\n"),
     "Bad.xfm:2:13: Method FormCreat not found in TTestForm", false},
    {"handler of another signature", FormWith("  OnClick = ItemSelected\n"),
     "Bad.xfm:2:13: Method ItemSelected of TTestForm does not fit the event OnClick", false},
    {"duplicate component name",
     FormWith("  object B: TTestControl\n  end\n  object B: TTestControl\n  end\n"),
     "Bad.xfm:4:3: A component named B already exists", false},
    {"unterminated string", FormWith("  Caption = 'open\n"), "Bad.xfm:2:13: Unterminated string",
     true},
    {"missing end", "object Form1: TTestForm\n  object B: TTestControl\n  end\n",
     "Bad.xfm:4:1: 'end' expected but end of file found", true},
    {"missing value", FormWith("  Caption =\n"), "Bad.xfm:3:1: value expected but 'end' found",
     true},
    {"invalid character", FormWith("  Left = 1;\n"), "Bad.xfm:2:11: Invalid character ';'", true},
    {"columns count characters, not bytes", FormWith("  Caption = '\xC3\xA9\xC3\xA9' 'x'\n"),
     "Bad.xfm:2:18: 'end' expected but a string found", true},
    {"number out of range", FormWith("  Left = 99999999999999999999\n"),
     "Bad.xfm:2:10: Number out of range: 99999999999999999999", true},
    {"character code out of range", FormWith("  Caption = #256\n"),
     "Bad.xfm:2:13: Invalid character code", true},
    {"text after the root", "object Form1: TTestForm\nend\nobject X: TTestControl\nend\n",
     "Bad.xfm:3:1: end of file expected but 'object' found", true},
    {"nesting too deep",
     FormWith("  object T: TTestTree\n    Items.Nodes = " + std::string(300, '(') + "\n  end\n"),
     "Bad.xfm:3:217: Nesting too deep", true},
};

TEST_F(FormFiles, BadFormFilesRaiseClearErrorsAndFreeWhatWasBuilt) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        const int live = TTestControl::Live;

        // Into a new root: everything is freed.
        try {
            ReadNew(c.text, "Bad.xfm");
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(dynamic_cast<const EParserError*>(&e) != nullptr, c.syntax);
        }
        EXPECT_EQ(TTestControl::Live, live);

        // Into a given root: it stays, without the components the read created.
        TOwned<TTestForm> form(Create<TTestForm>(nullptr));
        try {
            ReadComponentFromText(form.get(), c.text, "Bad.xfm");
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(form->ComponentCount(), 0);
        EXPECT_FALSE(form->HasState(csReading));
        EXPECT_EQ(TTestControl::Live, live + 1);
    }
}

TEST_F(FormFiles, ARootOfAnotherClassIsRefused) {
    TOwned<TTestForm> form(Create<TTestForm>(nullptr));
    try {
        ReadComponentFromText(form.get(), "object Form1: TTestList\nend\n", "Bad.xfm");
        FAIL() << "read a list into a form";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Bad.xfm:1:15: Cannot read a TTestList into a TTestForm");
    }
    EXPECT_EQ(form->Name(), "");
}

// --- The demonstration forms, built the way programs build them --------------------------------

String WithoutCarriageReturns(const String& text) {
    String result;
    for (char c : text) {
        if (c != '\r') {
            result += c;
        }
    }
    return result;
}

String CaptionOf(TComponent* component) {
    const TPropInfo* caption = GetPropInfo(*component, "Caption");
    return caption != nullptr ? GetStrProp(*component, *caption) : String("(no caption)");
}

// The form's text is what the writer writes for it, and reading that back gives the same tree.
void ExpectCanonicalAndRoundTrip(TComponent* form) {
    const TFormResource* resource = FindFormResource(form->ClassType());
    ASSERT_NE(resource, nullptr);
    const String written = WriteComponentToText(form);
    EXPECT_EQ(WithoutCarriageReturns(written), resource->Text);
    TOwned<TComponent> again(ReadComponentFromText(nullptr, written, "written.xfm"));
    EXPECT_TRUE(SameComponentTree(form, again.get()));
}

TEST_F(FormFiles, DemoMainWindowIsBuiltFromItsFormFile) {
    TOwned<TfmMain> form(Create<TfmMain>(nullptr));
    EXPECT_THAT(form->Calls, ElementsAre("FormCreate loaded with its pages"));
    EXPECT_EQ(form->Name(), "fmMain");
    EXPECT_EQ(form->Caption(), "Vardel Xomira demo application");
    EXPECT_EQ(form->ClientWidth(), 566);
    EXPECT_EQ(form->ClientHeight(), 334);
    EXPECT_EQ(form->BorderStyle(), bsSingle);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->Menu(), form->FindComponent("MainMenu"));

    struct Part {
        const char* name;
        const char* className;
        const char* parent;
        const char* caption;
    };
    const Part parts[] = {
        {"tbSample", "TToolBar", "fmMain", "tbSample"},
        {"tbuLanguage", "TToolButton", "tbSample", "Language"},
        {"tbuAbout", "TToolButton", "tbSample", "About"},
        {"sbSample", "TStatusBar", "fmMain", "(no caption)"},
        {"paTreeView", "TPanel", "fmMain", ""},
        {"paTreeViewCaption", "TPanel", "paTreeView", "Sample tree view"},
        {"tvSample", "TTreeView", "paTreeView", "(no caption)"},
        {"spVertical", "TSplitter", "fmMain", "(no caption)"},
        {"paClient", "TPanel", "fmMain", ""},
        {"paSampleControls", "TPanel", "paClient", "Sample controls"},
        {"laSampleCombo", "TLabel", "paClient", "Sample combo box"},
        {"cbSample", "TComboBox", "paClient", "(no caption)"},
        {"laSampleListBox", "TLabel", "paClient", "Sample list box"},
        {"lbSample", "TListBox", "paClient", "(no caption)"},
        {"rgSample", "TRadioGroup", "paClient", "Sample radio group"},
        {"chSample1", "TCheckBox", "paClient", "Sample check box 1"},
        {"chSample2", "TCheckBox", "paClient", "Sample check box 2"},
        {"chSample3", "TCheckBox", "paClient", "Sample check box 3"},
        {"buSample1", "TButton", "paClient", "Sample button 1"},
        {"buSample2", "TButton", "paClient", "Sample button 2"},
        {"pcSample", "TPageControl", "paClient", "(no caption)"},
        {"tsPage1", "TTabSheet", "pcSample", "Page 1"},
        {"meSample", "TMemo", "tsPage1", "(no caption)"},
        {"tsPage2", "TTabSheet", "pcSample", "Page 2"},
        {"stSample", "TStaticText", "tsPage2", "Sample Static Text"},
        {"tsPage3", "TTabSheet", "pcSample", "Page 3"},
        {"lvSample", "TListView", "tsPage3", "(no caption)"},
        {"MainMenu", "TMainMenu", "", "(no caption)"},
        {"miFile", "TMenuItem", "MainMenu", "&File"},
        {"miExit", "TMenuItem", "miFile", "&Exit"},
        {"miLanguage", "TMenuItem", "MainMenu", "&Language"},
        {"miHelp", "TMenuItem", "MainMenu", "&Help"},
        {"miAbout", "TMenuItem", "miHelp", "About..."},
        {"Images", "TImageList", "", "(no caption)"},
        {"pmLanguages", "TPopupMenu", "", "(no caption)"},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        TComponent* component = form->FindComponent(part.name);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->ClassName(), part.className);
        EXPECT_EQ(component->Owner(), form.get());
        TComponent* parent = component->GetParentComponent();
        EXPECT_EQ(parent != nullptr ? parent->Name() : String(), part.parent);
        EXPECT_EQ(CaptionOf(component), part.caption);
    }

    auto* language = Child<TToolButton>(form.get(), "tbuLanguage");
    EXPECT_EQ(language->Hint(), "Select language");
    EXPECT_TRUE(language->ShowHint());
    EXPECT_EQ(language->Style(), tbsDropDown);
    EXPECT_EQ(language->DropdownMenu(), form->FindComponent("pmLanguages"));
    EXPECT_FALSE(language->OnClick);
    auto* about = Child<TToolButton>(form.get(), "tbuAbout");
    EXPECT_EQ(about->Hint(), "About program");
    about->Click();
    Child<TMenuItem>(form.get(), "miAbout")->Click();
    Child<TMenuItem>(form.get(), "miExit")->Click();
    Child<TPopupMenu>(form.get(), "pmLanguages")->Popup();
    EXPECT_THAT(form->Calls, ElementsAre("FormCreate loaded with its pages", "miAboutClick",
                                         "miAboutClick", "miExitClick", "pmLanguagesPopup"));

    const String strings = "String 1\r\nString 2\r\nString 3\r\n";
    EXPECT_EQ(Child<TComboBox>(form.get(), "cbSample")->Items()->Text(), strings);
    EXPECT_EQ(Child<TComboBox>(form.get(), "cbSample")->ItemIndex(), -1);
    EXPECT_EQ(Child<TListBox>(form.get(), "lbSample")->Items()->Text(), strings);
    auto* radio = Child<TRadioGroup>(form.get(), "rgSample");
    EXPECT_EQ(radio->Items()->Text(), "Radio button 1\r\nRadio button 2\r\nRadio button 3\r\n");
    EXPECT_EQ(radio->ItemIndex(), 0);
    EXPECT_EQ(Child<TMemo>(form.get(), "meSample")->Lines()->Text(),
              "This is a sample text\r\nThis is another sample text\r\n");
    auto* columns = Child<TListView>(form.get(), "lvSample")->Columns();
    ASSERT_EQ(columns->Count(), 2);
    EXPECT_EQ(columns->Items(1)->Caption(), "Column 2");
    EXPECT_EQ(columns->Items(1)->Width(), 70);
    auto* panels = Child<TStatusBar>(form.get(), "sbSample")->Panels();
    ASSERT_EQ(panels->Count(), 2);
    EXPECT_EQ(panels->Items(0)->Width(), 200);
    EXPECT_EQ(panels->Items(1)->Width(), 50);

    // Tree nodes in absolute order: every node before its children.
    TTreeNodes* nodes = Child<TTreeView>(form.get(), "tvSample")->Items();
    std::vector<std::string> tree;
    for (int i = 0; i < nodes->Count(); ++i) {
        tree.push_back(std::string(static_cast<size_t>(nodes->Item(i)->Level()), '-') +
                       nodes->Item(i)->Text());
    }
    EXPECT_THAT(tree, ElementsAre("Item 1", "-Item 2", "--Item 3", "--Item 4", "Item 5", "Item 6",
                                  "-Item 7"));

    ExpectCanonicalAndRoundTrip(form.get());
}

TEST_F(FormFiles, DemoAboutBoxIsBuiltFromItsFormFile) {
    // Its localizer names the main window's language source: a live root of that name.
    RegisterXoFormLocalClasses();
    TOwned<TfmMain> main(Create<TfmMain>(nullptr));
    auto* source = Create<TXoUserLanguageSource>(main.get());
    source->SetName("LangSource");
    TOwned<TfmAbout> form(Create<TfmAbout>(nullptr));
    auto* localizer = dynamic_cast<TXoFormLocalizer*>(form->FindComponent("Localizer"));
    ASSERT_NE(localizer, nullptr);
    EXPECT_EQ(localizer->Source(), source);
    EXPECT_EQ(localizer->Excluded()->CommaText(), "laURL,Localizer,paClient");
    EXPECT_THAT(form->Calls, ElementsAre("FormCreate"));
    EXPECT_EQ(form->Caption(), "About Vardel Xomira");
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->ClientWidth(), 417);
    EXPECT_EQ(form->ClientHeight(), 231);

    auto* title = Child<TLabel>(form.get(), "laTitle");
    EXPECT_EQ(title->Caption(), "Vardel Xomira Component Suite\rDemo Application");
    EXPECT_EQ(title->Font()->Name(), "Arial");
    EXPECT_EQ(title->Font()->Height(), -13);
    EXPECT_EQ(title->Font()->Charset(), 204);
    EXPECT_EQ(title->Font()->Style(), 1u << fsBold);
    EXPECT_EQ(Child<TLabel>(form.get(), "laInfo")->Caption(),
              "This application does nothing but demonstrates the abilities of\r\n"
              "Vardel Xomira component suite.\r\n"
              "You can visit Vardel Xomira site by the following URL:");
    auto* url = Child<TLabel>(form.get(), "laURL");
    EXPECT_EQ(url->Cursor(), crHandPoint);
    EXPECT_EQ(url->Font()->Color(), clBlue);
    url->Click();
    EXPECT_THAT(form->Calls, ElementsAre("FormCreate", "laURLClick laURL"));
    auto* ok = Child<TButton>(form.get(), "buOK");
    EXPECT_EQ(ok->Caption(), "&OK");
    EXPECT_TRUE(ok->Default());
    EXPECT_TRUE(ok->Cancel());
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_EQ(ok->GetParentComponent(), form->FindComponent("paButton"));
    EXPECT_EQ(Child<TImage>(form.get(), "imLogo")->GetParentComponent(),
              form->FindComponent("paClient"));

    ExpectCanonicalAndRoundTrip(form.get());
}

TEST_F(FormFiles, TreeNodesRefuseAChildListWithoutItsNodeAndStayAsTheyWere) {
    TOwned<TTreeView> tree(Create<TTreeView>(nullptr));
    tree->Items()->AddChild(nullptr, "kept");
    try {
        ReadComponentFromText(tree.get(),
                              "object T: TTreeView\n  Items.Nodes = ('a' ('b') ('c'))\nend\n",
                              "Tree.xfm");
        FAIL() << "read children that follow no node";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(),
                  "Tree.xfm:2:28: A list of child nodes must follow the text of their node");
    }
    ASSERT_EQ(tree->Items()->Count(), 1);
    EXPECT_EQ(tree->Items()->Item(0)->Text(), "kept");
}

} // namespace
