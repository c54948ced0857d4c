// Custom properties (FormFiles.cpp, the tree nodes of ComCtrls) and the demonstration forms,
// built the way programs build them.
#include "tests/platform/FormFilesTest.h"

#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"

namespace {

// --- The demonstration forms, built the way programs build them --------------------------------

String WithoutCarriageReturns(const String& text) {
    // Drops every '\r' wherever it stands, so "a\r\nb" becomes "a\nb".
    String result;
    for (char c : text) {
        if (c != '\r') {
            result += c;
        }
    }
    return result;
}

String CaptionOf(TComponent* component) {
    // Looks up the published Caption. Components that have none give "(no caption)", which the
    // parts table expects, while "" means a published caption that is empty.
    const TPropInfo* caption = GetPropInfo(*component, "Caption");
    return caption != nullptr ? GetStrProp(*component, *caption) : String("(no caption)");
}

// The form's text is what the writer writes for it, and reading that back gives the same tree.
void ExpectCanonicalAndRoundTrip(TComponent* form) {
    const TFormResource* resource = FindFormResource(form->ClassType());
    // The class must have registered form text; ASSERT ends the helper here when there is none.
    ASSERT_NE(resource, nullptr);
    const String written = WriteComponentToText(form);
    EXPECT_EQ(WithoutCarriageReturns(written), resource->Text);
    TOwned<TComponent> again(ReadComponentFromText(nullptr, written, "written.xfm"));
    // The copy read back has no owner. SameComponentTree compares it with the live form.
    EXPECT_TRUE(SameComponentTree(form, again.get()));
}

TEST_F(FormFiles, DemoMainWindowIsBuiltFromItsFormFile) {
    // TfmMain reads its form text in its constructor, so OnCreate is expected to have run once by
    // the time Create returns: after loading has finished and with tsPage1 active.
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
    // Each row's parent is the name GetParentComponent reports. Menus and the image list have no
    // parent, given as "", yet are owned by the form like every other row.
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
        // Because the loop is in the test body, ASSERT_NE ends the whole test at the first missing
        // component.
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
    // The drop-down button has no click handler. tbuAbout is bound to miAboutClick, which is why
    // that call is expected twice below.
    EXPECT_FALSE(language->OnClick);
    auto* about = Child<TToolButton>(form.get(), "tbuAbout");
    EXPECT_EQ(about->Hint(), "About program");
    about->Click();
    Child<TMenuItem>(form.get(), "miAbout")->Click();
    Child<TMenuItem>(form.get(), "miExit")->Click();
    Child<TPopupMenu>(form.get(), "pmLanguages")->Popup();
    EXPECT_THAT(form->Calls, ElementsAre("FormCreate loaded with its pages", "miAboutClick",
                                         "miAboutClick", "miExitClick", "pmLanguagesPopup"));

    // A string list's Text ends every line with "\r\n", including the last line.
    const String strings = "String 1\r\nString 2\r\nString 3\r\n";
    EXPECT_EQ(Child<TComboBox>(form.get(), "cbSample")->Items()->Text(), strings);
    // The combo box starts with no selection (-1), while the radio group starts at its first
    // button (0).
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
        // Each entry is the node's Level in dashes followed by its text. "--Item 3" is a
        // grandchild of Item 1 through Item 2.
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
    // The main window and a language source named LangSource must exist before the about box is
    // created, because the localizer's Source is expected to point at that component.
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
    // The lone \r inside the title is expected in the caption exactly as it is.
    EXPECT_EQ(title->Caption(), "Vardel Xomira Component Suite\rDemo Application");
    EXPECT_EQ(title->Font()->Name(), "Arial");
    EXPECT_EQ(title->Font()->Height(), -13);
    EXPECT_EQ(title->Font()->Charset(), 204);
    // Style is a bit set; bold alone is the bit at position fsBold.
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
    // These components sit on panels named in the form text, not directly on the form.
    EXPECT_EQ(ok->GetParentComponent(), form->FindComponent("paButton"));
    EXPECT_EQ(Child<TImage>(form.get(), "imLogo")->GetParentComponent(),
              form->FindComponent("paClient"));

    ExpectCanonicalAndRoundTrip(form.get());
}

TEST_F(FormFiles, TreeNodesRefuseAChildListWithoutItsNodeAndStayAsTheyWere) {
    TOwned<TTreeView> tree(Create<TTreeView>(nullptr));
    // The tree has no owner and gets one node before the read, to show that a failed read leaves
    // it untouched.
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
    // The tree still holds the single node added before the read.
    ASSERT_EQ(tree->Items()->Count(), 1);
    EXPECT_EQ(tree->Items()->Item(0)->Text(), "kept");
}

} // namespace
