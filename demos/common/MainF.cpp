/*
 * Builds the main window and About box shared by the demo programs, and publishes their event
 * handlers. The constructor reads the form text and adapts it to DemoVariant. FormCreate then
 * fills the Language menu and its popup twin with one radio item per language, each tagged with
 * its language index plus 2. Clicks, the popup and the source's change event stay in step through
 * those tags and ActiveLanguage. For the list-file variant, the source's open and close events
 * create and drop FLanguageLines, and its load and clear events read through it only while it
 * exists.
 */
#include "demos/common/MainF.h"

#include "platform/FormFiles.h"
#include "platform/Graphics.h"
#include "platform/ImgList.h"
#include "suite/XoLocalDBSource.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUserSource.h"

namespace xo {

// Set only while miAboutClick runs, so code that runs during the modal loop can reach the About
// box.
TfmAbout* fmAbout = nullptr;

namespace {

constexpr const char* kAdditionalStrings = "Additional Strings";

// The font of every control of a form set explicitly to the program's own face, the reading
// order fixed to left-to-right (not inherited).
void UseOwnFonts(TCustomForm& form, const char* face) {
    form.Font()->SetName(face);
    form.Font()->SetHeight(-11);
    form.SetBiDiMode(bdLeftToRight);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form.Components(i));
        if (control == nullptr) {
            continue;
        }
        // The control's font is copied into a local font, changed there and then applied, so each
        // control keeps its size and style.
        TFont font;
        font.Assign(control->Font());
        // Only controls still in this stock face are switched; a face set on purpose in the form
        // text is kept.
        if (font.Name() == "MS Sans Serif") {
            font.SetName(face);
        }
        control->SetFont(&font);
        control->SetParentBiDiMode(false);
        control->SetBiDiMode(bdLeftToRight);
    }
}

} // namespace

// --- TfmMain -------------------------------------------------------------------------------

XO_PUBLISH(TfmMain) {
    using M = TfmMain;
    // Each string is the name under which the method is published, and it must match the handler
    // name used in the form text.
    p.Method<void(TObject*)>("FormCreate", &M::FormCreate);
    p.Method<void(TObject*)>("LanguageItemClick", &M::LanguageItemClick);
    p.Method<void(TObject*)>("pmLanguagesPopup", &M::pmLanguagesPopup);
    p.Method<void(TObject*)>("LangSourceLanguageChanged", &M::LangSourceLanguageChanged);
    p.Method<void(TObject*)>("miAboutClick", &M::miAboutClick);
    p.Method<void(TObject*)>("miExitClick", &M::miExitClick);
    p.Method<void(TObject*, int, bool&)>("LocalizerLanguageChanging",
                                         &M::LocalizerLanguageChanging);
    p.Method<void(TObject*)>("LocalizerLanguageChanged", &M::LocalizerLanguageChanged);
    p.Method<void(TObject*)>("LangSourceLanguageOpen", &M::LangSourceLanguageOpen);
    p.Method<void(TObject*)>("LangSourceLanguageClose", &M::LangSourceLanguageClose);
    p.Method<void(TObject*, const String&, String&)>("LangSourceLoadString",
                                                     &M::LangSourceLoadString);
    p.Method<void(TObject*, TStrings*)>("LangSourceLoadStrings", &M::LangSourceLoadStrings);
    p.Method<void(TObject*)>("LangSourceClear", &M::LangSourceClear);
    p.Method<void(TObject*)>("LangSourceClearAll", &M::LangSourceClearAll);
}

TfmMain::TfmMain(TComponent* owner) : TForm(owner) {
    ReadComponentResource(this);
    auto* images = dynamic_cast<TImageList*>(FindComponent("Images"));
    // Appended after any images the form text already holds, so their indices follow those images.
    images->Add(LanguageImage());
    images->Add(AboutImage());
    if (DemoVariant.OwnFonts) {
        UseOwnFonts(*this, "Tahoma");
    }
    if (DemoVariant.ReadOnlyMemo) {
        dynamic_cast<TMemo*>(FindComponent("meSample"))->SetReadOnly(true);
    }
}

TfmMain::~TfmMain() = default;

TXoCustomLanguageSource* TfmMain::LangSource() const {
    return dynamic_cast<TXoCustomLanguageSource*>(FindComponent("LangSource"));
}

TXoFormLocalizer* TfmMain::Localizer() const {
    return dynamic_cast<TXoFormLocalizer*>(FindComponent("Localizer"));
}

TMenuItem* TfmMain::NewLanguageItem(int index) {
    auto* item = Create<TMenuItem>(this);
    item->SetCaption(LangSource()->GetLanguageName(index));
    // The original language (-1) gets tag 1 and the first language (0) gets tag 2. Menu items not
    // made here keep tag 0, which the range check in LanguageItemClick rejects.
    item->SetTag(index + 2);
    item->SetRadioItem(true);
    item->OnClick = [this](TObject* sender) { LanguageItemClick(sender); };
    return item;
}

void TfmMain::FormCreate(TObject*) {
    if (DemoVariant.SelectFirstComboItem) {
        FComboIndex = 0;
    }
    Application()->SetTitle(sDemoTitle);
    auto* language = dynamic_cast<TMenuItem*>(FindComponent("miLanguage"));
    auto* popup = dynamic_cast<TPopupMenu*>(FindComponent("pmLanguages"));
    TXoCustomLanguageSource* source = LangSource();
    // Starts at -1 so the original language comes first. Item i goes to position i+1, so with two
    // languages positions 0, 1 and 2 hold languages -1, 0 and 1, ahead of any items from the form
    // text.
    for (int i = -1; i < source->Languages()->Count(); ++i) {
        language->Insert(i + 1, NewLanguageItem(i));
        popup->Items()->Insert(i + 1, NewLanguageItem(i));
    }
    // Position is ActiveLanguage()+1, so the original language (-1) checks position 0.
    language->Items(source->ActiveLanguage() + 1)->SetChecked(true);
    popup->Items()->Items(source->ActiveLanguage() + 1)->SetChecked(true);
    if (DemoVariant.SelectFirstComboItem) {
        dynamic_cast<TComboBox*>(FindComponent("cbSample"))->SetItemIndex(0);
    }
}

// Checks the first item with a matching tag; if no item matches, nothing changes.
void TfmMain::CheckTag(TMenuItem* menu, int tag) {
    for (int i = 0; i < menu->Count(); ++i) {
        if (menu->Items(i)->Tag() == tag) {
            menu->Items(i)->SetChecked(true);
            return;
        }
    }
}

void TfmMain::LanguageItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item == nullptr) {
        return;
    }
    item->SetChecked(true);
    // The clicked item sits in only one of the two menus, so its twin in the other menu is checked
    // by tag.
    CheckTag(dynamic_cast<TMenuItem*>(FindComponent("miLanguage")), item->Tag());
    CheckTag(dynamic_cast<TPopupMenu*>(FindComponent("pmLanguages"))->Items(), item->Tag());
    TXoCustomLanguageSource* source = LangSource();
    // Accepts tags 1 to Count+1, that is, languages -1 to Count-1; with three languages, tags 1 to
    // 4 pass.
    if (item->Tag() > 0 && item->Tag() < source->Languages()->Count() + 2) {
        source->SetActiveLanguage(item->Tag() - 2);
    }
}

void TfmMain::pmLanguagesPopup(TObject*) {
    TMenuItem* items = dynamic_cast<TPopupMenu*>(FindComponent("pmLanguages"))->Items();
    TXoCustomLanguageSource* source = LangSource();
    // Only once FormCreate has added the Count+1 language items; before that, position
    // ActiveLanguage()+1 need not be a language item.
    if (items->Count() > source->Languages()->Count()) {
        items->Items(source->ActiveLanguage() + 1)->SetChecked(true);
    }
}

void TfmMain::LangSourceLanguageChanged(TObject*) {
    TXoCustomLanguageSource* source = LangSource();
    if (source->ActiveLanguage() < 0) {
        Application()->SetTitle(sDemoTitle);
        return;
    }
    // Leaves the source on this section, and the list-file handlers below read through
    // GetFormSection.
    source->SetFormSection(kAdditionalStrings);
    Application()->SetTitle(source->LoadString("sAppTitle", sDemoTitle));
}

void TfmMain::LocalizerLanguageChanging(TObject*, int, bool&) {
    // Saved before the switch, while the combo still shows the old items.
    FComboIndex = dynamic_cast<TComboBox*>(FindComponent("cbSample"))->ItemIndex();
}

void TfmMain::LocalizerLanguageChanged(TObject*) {
    auto* combo = dynamic_cast<TComboBox*>(FindComponent("cbSample"));
    // Restored only if the translated list still has that many items.
    if (FComboIndex < combo->Items()->Count()) {
        combo->SetItemIndex(FComboIndex);
    }
}

void TfmMain::miAboutClick(TObject*) {
    fmAbout = Create<TfmAbout>(nullptr);
    // forget is declared after about, so it is destroyed first: fmAbout is cleared before the form
    // is freed, even when ShowModal throws.
    TOwned<TfmAbout> about(fmAbout);
    struct TForget {
        ~TForget() { fmAbout = nullptr; }
    } forget;
    about->ShowModal();
}

void TfmMain::miExitClick(TObject*) {
    Close();
}

// --- the list-file store of XoLocalUserDemo ------------------------------------------------

String TfmMain::ActiveListFile() const {
    TXoCustomLanguageSource* source = LangSource();
    return source->GetLanguageValue(source->ActiveLanguage());
}

void TfmMain::LangSourceLanguageOpen(TObject*) {
    // A fresh store for each open language replaces the previous one.
    FLanguageLines = MakeOwned<TListFileStore>();
    FLanguageLines->LoadFile(ActiveListFile());
}

void TfmMain::LangSourceLanguageClose(TObject*) {
    FLanguageLines.reset();
}

void TfmMain::LangSourceLoadString(TObject*, const String& StringName, String& Value) {
    // Without an open language there is no store, and Value is left as the caller passed it.
    if (FLanguageLines) {
        FLanguageLines->LoadString(LangSource()->GetFormSection(), StringName, Value);
    }
}

void TfmMain::LangSourceLoadStrings(TObject*, TStrings* Strings) {
    if (FLanguageLines) {
        FLanguageLines->LoadStrings(LangSource()->GetFormSection(), Strings);
    }
}

void TfmMain::LangSourceClear(TObject*) {
    if (FLanguageLines) {
        FLanguageLines->Clear(LangSource()->GetFormSection(), ActiveListFile());
    }
}

void TfmMain::LangSourceClearAll(TObject*) {
    if (FLanguageLines) {
        FLanguageLines->ClearAll(ActiveListFile());
    }
}

// --- TfmAbout ------------------------------------------------------------------------------

XO_PUBLISH(TfmAbout) {
    p.Method<void(TObject*)>("FormCreate", &TfmAbout::FormCreate);
    p.Method<void(TObject*)>("laURLClick", &TfmAbout::laURLClick);
}

TfmAbout::TfmAbout(TComponent* owner) : TForm(owner) {
    ReadComponentResource(this);
    if (DemoVariant.OwnFonts) {
        UseOwnFonts(*this, "Tahoma");
    }
    // Without the Cyrillic setting, the title keeps its font but takes the default character set.
    if (!DemoVariant.CyrillicAboutTitle) {
        auto* title = dynamic_cast<TControl*>(FindComponent("laTitle"));
        TFont font;
        font.Assign(title->Font());
        font.SetCharset(DEFAULT_CHARSET);
        title->SetFont(&font);
    }
}

void TfmAbout::FormCreate(TObject*) {
    TIcon* icon = dynamic_cast<TImage*>(FindComponent("imLogo"))->Picture()->Icon();
    icon->ReleaseHandle();
    icon->LoadFromBytes(MainIcon());
}

void TfmAbout::laURLClick(TObject* Sender) {
    if (auto* label = dynamic_cast<TControl*>(Sender)) {
        // The label's caption is the address that gets opened.
        OpenURL(label->Caption());
    }
}

void RegisterDemoClasses() {
    RegisterXoLocalClasses();
    RegisterXoFormLocalClasses();
    RegisterXoLocalSourceClasses();
    RegisterXoLocalDBSourceClasses();
    RegisterXoLocalUserSourceClasses();
    // Optional: only variants with components of their own, such as the dataset demo, supply this.
    if (DemoVariant.RegisterClasses != nullptr) {
        DemoVariant.RegisterClasses();
    }
    RegisterClasses({&TfmMain::StaticClass(), &TfmAbout::StaticClass()});
}

void RunDemo() {
    Application()->Initialize();
    // Must come before CreateForm, because the form text names these classes.
    RegisterDemoClasses();
    Application()->SetTitle(sDemoTitle);
    Application()->CreateForm<TfmMain>();
    Application()->Run();
}

} // namespace xo
