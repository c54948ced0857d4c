// The form localizer on forms read from form files, bound to the event-driven source over an
// in-memory store that records every event it sees.
#include "suite/XoFormLocal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"
#include "platform/ExtCtrls.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoLocalUserSource.h"
#include "suite/XoLocalUtils.h"
#include "tests/support/SwitchSequences.h"

namespace xo {

// --- test classes: a component with three texts, and a form with nested collections -------------

class TTestTexts : public TComponent {
    // A plain component with three published texts, used as the target of dependency chains such
    // as Alpha=Beta and Beta=Gamma; its values come from the form text or are set directly by the
    // tests.
    XO_CLASS(TTestTexts, TComponent)
    explicit TTestTexts(TComponent* owner) : TComponent(owner) {}
    String Alpha, Beta, Gamma;
};

// Publishes the three fields under their own names, so a form text can set them and the localizer
// can reach them as X1.Alpha, X1.Beta and X1.Gamma.
XO_PUBLISH(TTestTexts) {
    p.Str("Alpha", &TTestTexts::Alpha, &TTestTexts::Alpha, true);
    p.Str("Beta", &TTestTexts::Beta, &TTestTexts::Beta, true);
    p.Str("Gamma", &TTestTexts::Gamma, &TTestTexts::Gamma, true);
}

class TTestSection;
class TTestForm;

// Held by a section or by the form (never made by class name, so no owner-only constructor).
class TTestSections : public TTypedCollection<TTestSection> {
    // Registered under the TCollection class. It takes either a section or the form as owner,
    // which lets one item type nest inside itself and also hang off the form.
    XO_CLASS(TTestSections, TCollection)
    explicit TTestSections(TTestSection* owner);
    explicit TTestSections(TTestForm* owner);
};

// A collection item with a Text and a collection of further items it owns, so sections nest to any
// depth and paths read like Sections[0].Sections[1].Text.
class TTestSection : public TCollectionItem {
    XO_CLASS(TTestSection, TCollectionItem)
    explicit TTestSection(TCollection* collection)
        : TCollectionItem(collection), FSections(MakeOwned<TTestSections>(this)) {}
    String Text;
    TTestSections* Sections() const { return FSections.get(); }
    // Copies the items of value into the owned collection instead of taking the pointer, so the
    // item keeps owning FSections whatever the reader passes in.
    void SetSections(TTestSections* value) { FSections->Assign(value); }

private:
    TOwned<TTestSections> FSections;
};

XO_PUBLISH(TTestSections) {}
TTestSections::TTestSections(TTestSection* owner) : TTypedCollection<TTestSection>(owner) {}
XO_PUBLISH(TTestSection) {
    p.Str("Text", &TTestSection::Text, &TTestSection::Text, true);
    p.Obj<TTestSections>("Sections", &TTestSection::Sections, &TTestSection::SetSections);
}

// A form with a published collection of its own, so items reached from the form carry no component
// name in their path, as in Sections[0].Text.
class TTestForm : public TForm {
    XO_CLASS(TTestForm, TForm)
    explicit TTestForm(TComponent* owner)
        : TForm(owner), FSections(MakeOwned<TTestSections>(this)) {}
    TTestSections* Sections() const { return FSections.get(); }
    void SetSections(TTestSections* value) { FSections->Assign(value); }

private:
    TOwned<TTestSections> FSections;
};

TTestSections::TTestSections(TTestForm* owner) : TTypedCollection<TTestSection>(owner) {}

XO_PUBLISH(TTestForm) {
    p.Obj<TTestSections>("Sections", &TTestForm::Sections, &TTestForm::SetSections);
}

namespace {

// --- an in-memory store behind the event-driven source ---------------------------------------------

// Languages map to their value in the source's list; each holds sections of Name=Value lines.
// Every event is appended to Log.
class TMemoryStore {
public:
    // Installs one handler for each source event. The handlers share FOpen and FSection, so they
    // rely on the source's order: Open names the language and SetSection the section before any
    // LoadString, SaveString, LoadStrings or Clear reaches the data.
    explicit TMemoryStore(TXoUserLanguageSource* source) : FSource(source) {
        auto* s = source;
        s->OnLanguageOpen = [this](TObject*) {
            // The key is the value of the active line, not its name. With English=A active, the
            // store reads and writes language "A", which is why the tests prepare data under "A"
            // and "B".
            FOpen = FSource->Languages()->ValueFromIndex(FSource->ActiveLanguage());
            Log.push_back("Open");
        };
        s->OnLanguageClose = [this](TObject*) {
            FOpen.clear();
            Log.push_back("Close");
        };
        // Only logged. The bool is left as the source set it, so no switch is ever refused here.
        s->OnLanguageChanging = [this](TObject*, int index, bool&) {
            Log.push_back(Format("Changing(%d)", index));
        };
        s->OnLanguageChanged = [this](TObject*) { Log.push_back("Changed"); };
        // Leaves the section as given. The log shows which section the source asks for before it
        // moves to General Settings and back.
        s->OnGetFormSection = [this](TObject*, String& section) {
            Log.push_back("GetSection(" + section + ")");
        };
        s->OnSetFormSection = [this](TObject*, const String& section) {
            FSection = section;
            Log.push_back("SetSection(" + section + ")");
        };
        s->OnLoadString = [this](TObject*, const String& name, String& value) {
            // The log shows the default the source passes in, as in LoadString(BiDiMode,0). The
            // value is replaced only when the section has that name, so a missing line keeps the
            // default.
            Log.push_back("LoadString(" + name + "," + value + ")");
            TStringList& lines = Lines(FOpen, FSection);
            if (int i = lines.IndexOfName(name); i >= 0) {
                value = lines.ValueFromIndex(i);
            }
        };
        s->OnSaveString = [this](TObject*, const String& name, const String& value) {
            Log.push_back("SaveString(" + name + "=" + value + ")");
            Put(FOpen, FSection, name, value);
        };
        s->OnLoadStrings = [this](TObject*, TStrings* strings) {
            // The count is that of the target list before the section's lines are appended, which
            // is 0 in the logged switches.
            Log.push_back(Format("LoadStrings(%d)", strings->Count()));
            strings->AddStrings(Lines(FOpen, FSection));
        };
        s->OnClear = [this](TObject*) {
            Log.push_back("Clear(" + FSection + ")");
            Lines(FOpen, FSection).Clear();
        };
        // The Get handlers only log what they are given and leave it unchanged, so the source
        // keeps its own reading order and character set.
        s->OnGetBiDiMode = [this](TObject*, TBiDiMode& mode) {
            Log.push_back(Format("GetBiDiMode(%d)", static_cast<int>(mode)));
        };
        s->OnSetBiDiMode = [this](TObject*, TBiDiMode mode) {
            Log.push_back(Format("SetBiDiMode(%d)", static_cast<int>(mode)));
        };
        s->OnGetFontCharSet = [this](TObject*, TFontCharset& charSet) {
            Log.push_back(Format("GetFontCharSet(%d)", static_cast<int>(charSet)));
        };
        s->OnSetFontCharSet = [this](TObject*, TFontCharset charSet) {
            Log.push_back(Format("SetFontCharSet(%d)", static_cast<int>(charSet)));
        };
    }

    // Returns the list for a language and section, creating both levels on first use. Reading a
    // section that was never set therefore yields an empty list and also adds it. Map nodes do not
    // move on insertion, so the reference stays valid while other sections are added.
    TStringList& Lines(const String& language, const String& section) {
        auto& list = FData[language][section];
        if (!list) {
            list = MakeOwned<TStringList>();
        }
        return *list;
    }
    // Keeps a line with an empty value (Values would delete it).
    void Put(const String& language, const String& section, const String& name,
             const String& value) {
        TStringList& lines = Lines(language, section);
        // An existing name is overwritten in place, keeping its position, and a new one is
        // appended. Saved lines therefore keep the order in which they were saved.
        if (int i = lines.IndexOfName(name); i >= 0) {
            lines.Put(i, name + "=" + value);
        } else {
            lines.Add(name + "=" + value);
        }
    }
    // Replaces a section's lines with exactly the given ones, which is how the tests prepare
    // translations.
    void Set(const String& language, const String& section,
             std::initializer_list<const char*> lines) {
        TStringList& list = Lines(language, section);
        list.Clear();
        for (const char* line : lines) {
            list.Add(line);
        }
    }
    // The lines of a section joined by "|".
    String Text(const String& language, const String& section) {
        TStringList& lines = Lines(language, section);
        String text;
        for (int i = 0; i < lines.Count(); ++i) {
            text += (i > 0 ? "|" : "") + lines.Get(i);
        }
        return text;
    }
    // Joins the events with spaces and empties the log, so each check sees only the events since
    // the previous call.
    String TakeLog() {
        String text;
        for (size_t i = 0; i < Log.size(); ++i) {
            text += (i > 0 ? " " : "") + Log[i];
        }
        Log.clear();
        return text;
    }

    std::vector<String> Log;

private:
    // Read by the Open handler to find the active language's line.
    TXoUserLanguageSource* FSource;
    String FOpen;
    String FSection;
    // Maps a language key to section names, and each section name to that section's lines.
    std::map<String, std::map<String, TOwned<TStringList>>> FData;
};

// Same "|" format as TMemoryStore::Text, used for the localizer's own lists and for item lists of
// controls.
String Joined(const TStrings* list) {
    String text;
    for (int i = 0; i < list->Count(); ++i) {
        text += (i > 0 ? "|" : "") + list->Get(i);
    }
    return text;
}

// Returns the message of any Exception the call raises, or a sentinel when it raises none; other
// exception types propagate.
template <class F>
String MessageOf(F call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

// Button1 has no hint, so with the default PropNames of Caption and Hint only soSaveEmpty writes a
// line for it. Label1 has both texts.
constexpr const char* kMainForm = R"(object Form1: TForm
  Caption = 'Main'
  object Button1: TButton
    Caption = 'OK'
  end
  object Label1: TLabel
    Caption = 'Name'
    Hint = 'Your name'
  end
  object Localizer: TXoFormLocalizer
  end
end
)";

class FormLocalizer : public ::testing::Test {
protected:
    // Registered once for the whole suite, so ReadComponentFromText can create every class the
    // form texts name.
    static void SetUpTestSuite() {
        RegisterControlClasses();
        RegisterXoLocalClasses();
        RegisterClasses({&TTestTexts::StaticClass(), &TTestForm::StaticClass()});
    }

    // Source and Store are built before SetUp runs. Language 0 stores under "A" and language 1
    // under "B".
    void SetUp() override {
        ResetScreen();
        Source->Languages()->Add("English=A");
        Source->Languages()->Add("German=B");
    }
    // The forms go first, then the source, while the store its handlers use still exists.
    void TearDown() override {
        // Members are destroyed in reverse order, which would free Store before Source. Resetting
        // Source here keeps its handlers from outliving the store.
        Forms.clear();
        Source.reset();
    }
    static void ResetScreen() {
        // The screen fonts are shared by every form, and the settings pass changes their character
        // set, so each test and case starts them from DEFAULT_CHARSET.
        for (TFont* font : {Screen()->HintFont(), Screen()->MenuFont(), Screen()->IconFont()}) {
            font->SetCharset(DEFAULT_CHARSET);
        }
    }
    // A fresh start for one case of a table: the original language and an empty section.
    void NextCase() {
        // The forms go before the switch to the original language, so no localizer restores
        // anything. Only language A's Form1 section is emptied, because that is the section the
        // table cases save into.
        Forms.clear();
        Source->SetActiveLanguage(-1);
        Store.Lines("A", "Form1").Clear();
        ResetScreen();
    }

    // Reads a form file; its localizer is the component named Localizer.
    TForm* Load(const char* text) {
        // The text is read with no owner, so Forms alone owns the result. The cast takes for
        // granted that every text here has a form as its root.
        Forms.emplace_back(static_cast<TForm*>(ReadComponentFromText(nullptr, text, "Test.xfm")));
        return Forms.back().get();
    }
    static TXoFormLocalizer* LocalizerOf(TComponent* form) {
        return static_cast<TXoFormLocalizer*>(form->FindComponent("Localizer"));
    }
    template <class T>
    static T* Find(TComponent* owner, const char* name) {
        return static_cast<T*>(owner->FindComponent(name));
    }
    // Binds the localizer and shows the language given by index, silently the first time.
    void Show(TXoFormLocalizer* localizer, int language) {
        // The source is bound before the switch, so the switch itself localizes the form.
        localizer->SetSource(Source.get());
        Source->SetActiveLanguage(language);
    }

    // Created in a member initializer so that Store, declared next, can hook its handlers into it
    // during construction.
    TOwned<TXoUserLanguageSource> Source = MakeOwned<TXoUserLanguageSource>(nullptr);
    TMemoryStore Store{Source.get()};
    std::vector<TOwned<TForm>> Forms;
};

// --- construction and configuration ------------------------------------------------------------------

TEST_F(FormLocalizer, StartsWithCaptionAndHintAndEmptyLists) {
    TForm* form = Load(kMainForm);
    TXoFormLocalizer* l = LocalizerOf(form);
    // A fresh localizer names Caption and Hint; its other lists and its options start empty.
    EXPECT_EQ(Joined(l->PropNames()), "Caption|Hint");
    EXPECT_EQ(l->Originals()->Count() + l->Dependencies()->Count() + l->Excluded()->Count(), 0);
    EXPECT_EQ(l->SaveOptions(), 0);
    EXPECT_FALSE(l->ClearBeforeSave());
    // About and _Version accept a write but read back empty and are never stored, so they never
    // reach a form text.
    for (const char* name : {"About", "_Version"}) {
        const TPropInfo* prop = GetPropInfo(*l, name);
        ASSERT_NE(prop, nullptr) << name;
        SetStrProp(*l, *prop, "x");
        EXPECT_EQ(GetStrProp(*l, *prop), "");
        EXPECT_FALSE(prop->IsStored(*l));
    }
    const TPropInfo* options = GetPropInfo(*l, "SaveOptions");
    ASSERT_NE(options, nullptr);
    // SaveOptions is a set property that is not stored at its default of 0.
    EXPECT_EQ(options->Kind, tkSet);
    EXPECT_FALSE(options->IsStored(*l));
}

TEST_F(FormLocalizer, RefusesMissingOwnerAndSecondInstanceBeforeJoining) {
    // With no owner, the constructor raises at once.
    EXPECT_EQ(MessageOf([] { Create<TXoFormLocalizer>(nullptr); }), "Owner is not specified!");
    TForm* form = Load(kMainForm);
    const int count = form->ComponentCount();
    // A second localizer on the same form raises, and the unchanged component count shows it never
    // joined the form.
    EXPECT_EQ(MessageOf([&] { Create<TXoFormLocalizer>(form); }),
              "'Form1' already contains instance of TXoFormLocalizer class!");
    EXPECT_EQ(form->ComponentCount(), count);
}

TEST_F(FormLocalizer, AssignCopiesConfigurationWithoutLocalizing) {
    TForm* first = Load(kMainForm);
    TXoFormLocalizer* from = LocalizerOf(first);
    from->PropNames()->Add("Items");
    from->Originals()->Add("Button1.Caption=\"Designed\"");
    from->Dependencies()->Add("Caption=Text");
    from->Excluded()->Add("Label1");
    from->SetSaveOptions(XoSaveOptionSet({soSaveEmpty, soIncludeFrames}));
    from->SetClearBeforeSave(true);
    int saved = 0;
    from->OnPropertySaved = [&](TObject*, TPersistent*, const String&, const String&) { ++saved; };
    // from is bound and to is not; the check on to->Source() shows that the binding is among what
    // Assign copies.
    from->SetSource(Source.get());

    TOwned<TForm> second = MakeOwned<TForm>(nullptr);
    TXoFormLocalizer* to = Create<TXoFormLocalizer>(second.get());
    to->Assign(from);
    EXPECT_EQ(to->Source(), Source.get());
    EXPECT_TRUE(to->ClearBeforeSave());
    EXPECT_EQ(Joined(to->PropNames()), "Caption|Hint|Items");
    EXPECT_EQ(Joined(to->Originals()), "Button1.Caption=\"Designed\"");
    EXPECT_EQ(Joined(to->Dependencies()), "Caption=Text");
    EXPECT_EQ(Joined(to->Excluded()), "Label1");
    EXPECT_EQ(to->SaveOptions(), from->SaveOptions());
    // The copied handler is the closure set on from, so calling it through to counts into saved.
    to->OnPropertySaved(to, nullptr, "", "");
    EXPECT_EQ(saved, 1);
    // A language source is not a localizer, so Assign raises EConvertError.
    EXPECT_THROW(to->Assign(Source.get()), EConvertError);
}

TEST_F(FormLocalizer, ListWritersCopyAndRelocalize) {
    TForm* form = Load(kMainForm);
    TXoFormLocalizer* l = LocalizerOf(form);
    Store.Set("A", "Form1", {"Button1.Caption=Gut", "Label1.Caption=Vorname"});
    Show(l, 0);
    Find<TButton>(form, "Button1")->SetCaption("changed");
    TStringList excluded;
    excluded.Add("Label1.Caption");
    // Setting a list while a language is shown localizes the form again, which undoes the direct
    // change to Button1's caption.
    l->SetExcluded(&excluded);
    EXPECT_EQ(Find<TButton>(form, "Button1")->Caption(), "Gut"); // localized again at once
    EXPECT_EQ(Joined(l->Excluded()), "Label1.Caption");
    l->SetExcluded(l->Excluded()); // its own list: nothing
    // A null list raises for Originals and Dependencies, while a null PropNames brings back the
    // default Caption and Hint.
    EXPECT_THROW(l->SetOriginals(nullptr), EConvertError);
    EXPECT_THROW(l->SetDependencies(nullptr), EConvertError);
    l->SetPropNames(nullptr);
    EXPECT_EQ(Joined(l->PropNames()), "Caption|Hint");
}

// --- saving --------------------------------------------------------------------------------------------

TEST_F(FormLocalizer, SavesNonEmptyValuesUnlessSaveEmpty) {
    // Each case sets the save options and Button1's hint, saves in language A and compares the
    // Form1 section.
    struct Case {
        TXoSaveOptions options;
        const char* buttonHint;
        const char* expected;
    };
    // A hint made only of blanks counts as empty, exactly like no hint. With soSaveEmpty, the
    // form's and Button1's empty hints are written as Hint= and Button1.Hint=.
    const Case cases[] = {
        {0, "", "Caption=Main|Button1.Caption=OK|Label1.Caption=Name|Label1.Hint=Your name"},
        {0, "   ", "Caption=Main|Button1.Caption=OK|Label1.Caption=Name|Label1.Hint=Your name"},
        {XoSaveOptionSet({soSaveEmpty}), "",
         "Caption=Main|Hint=|Button1.Caption=OK|Button1.Hint=|Label1.Caption=Name|"
         "Label1.Hint=Your name"},
    };
    for (const Case& c : cases) {
        TForm* form = Load(kMainForm);
        TXoFormLocalizer* l = LocalizerOf(form);
        l->SetSaveOptions(c.options);
        Find<TButton>(form, "Button1")->SetHint(c.buttonHint);
        Show(l, 0);
        l->Save();
        // Options and hint go into the failure message, so a failing row is named.
        EXPECT_EQ(Store.Text("A", "Form1"), c.expected) << int(c.options) << c.buttonHint;
        NextCase();
    }
}

TEST_F(FormLocalizer, SavesNothingInTheOriginalLanguageButStillClears) {
    TForm* form = Load(kMainForm);
    TXoFormLocalizer* l = LocalizerOf(form);
    // Bound but never switched, so the source is still at the original language.
    l->SetSource(Source.get());
    l->SetClearBeforeSave(true);
    // Drops the events of binding, so only those of the two saves follow.
    Store.TakeLog();
    l->Save();
    l->SaveAs("Other");
    // Only one section selection and one clear appear. Save clears Form1 under ClearBeforeSave but
    // writes no value, and SaveAs adds no event at all.
    EXPECT_EQ(Store.TakeLog(), "SetSection(Form1) Clear(Form1)");
}

TEST_F(FormLocalizer, ReadOnlySourceRefusesTheFirstWrite) {
    TForm* form = Load(kMainForm);
    TXoFormLocalizer* l = LocalizerOf(form);
    // A source that always reports itself read-only. The first value written in language 0 raises
    // instead of reaching the store.
    struct TReadOnlySource : TXoUserLanguageSource {
        using TXoUserLanguageSource::TXoUserLanguageSource;
        bool GetReadOnly() override { return true; }
    };
    TOwned<TReadOnlySource> source = MakeOwned<TReadOnlySource>(nullptr);
    source->Languages()->Add("English=A");
    l->SetSource(source.get());
    source->SetActiveLanguage(0);
    EXPECT_EQ(MessageOf([&] { l->Save(); }), "Cannot write to source file (ReadOnly = True)!");
}

TEST_F(FormLocalizer, ExcludedComponentsAreLeftOutOfSaving) {
    struct Case {
        const char* excluded;
        const char* expected;
    };
    // Excluded names match components regardless of letter case, and naming the form leaves out
    // its own texts. A property path such as Button1.Caption does not keep that value from being
    // saved, although it does keep it from being localized.
    const Case cases[] = {
        {"Button1", "Caption=Main|Label1.Caption=Name|Label1.Hint=Your name"},
        {"button1", "Caption=Main|Label1.Caption=Name|Label1.Hint=Your name"},
        {"Button1.Caption",
         "Caption=Main|Button1.Caption=OK|Label1.Caption=Name|Label1.Hint=Your name"},
        {"Form1", "Button1.Caption=OK|Label1.Caption=Name|Label1.Hint=Your name"},
    };
    for (const Case& c : cases) {
        TForm* form = Load(kMainForm);
        TXoFormLocalizer* l = LocalizerOf(form);
        l->Excluded()->Add(c.excluded);
        Show(l, 0);
        l->Save();
        EXPECT_EQ(Store.Text("A", "Form1"), c.expected) << c.excluded;
        NextCase();
    }
}

TEST_F(FormLocalizer, DependenciesRedirectTheSavedValue) {
    constexpr const char* text = R"(object Form1: TForm
  object Edit1: TLabeledEdit
    EditLabel.Caption = 'First name'
  end
  object Button1: TButton
    Caption = 'OK'
  end
  object X1: TTestTexts
    Alpha = 'a'
    Beta = 'b'
    Gamma = 'c'
  end
  object Localizer: TXoFormLocalizer
  end
end
)";
    // Each case gives the dependency lines, the PropNames as comma text, the save options, the
    // value of X1.Beta and the expected Form1 section.
    struct Case {
        std::initializer_list<const char*> dependencies;
        const char* propNames;
        TXoSaveOptions options;
        const char* beta;
        const char* expected;
    };
    const TXoSaveOptions ignoreEmpty = XoSaveOptionSet({soIgnoreDependencyIfEmpty});
    const Case cases[] = {
        // The labeled edit's label is saved under its own path; a button keeps its caption.
        {{"Caption=EditLabel.Caption"}, "Caption", 0, "b",
         "Edit1.SubLabel.Caption=First name|Button1.Caption=OK"},
        // Chains are followed; cycles and self-references fall back to the name itself.
        {{"Alpha=Beta", "Beta=Gamma"}, "Alpha", 0, "b", "X1.Gamma=c"},
        {{"Alpha=Beta", "Beta=Alpha"}, "Alpha", 0, "b", "X1.Alpha=a"},
        {{"Alpha=Alpha"}, "Alpha", 0, "b", "X1.Alpha=a"},
        {{"alpha=Beta"}, "Alpha", 0, "b", "X1.Beta=b"},
        // An empty redirected value: nothing, or the own value with soIgnoreDependencyIfEmpty.
        {{"Alpha=Beta"}, "Alpha", 0, "", ""},
        {{"Alpha=Beta"}, "Alpha", ignoreEmpty, "", "X1.Alpha=a"},
        {{"Alpha=Beta"}, "Alpha", ignoreEmpty, "b", "X1.Beta=b"},
        // A path that does not resolve is dropped for that object.
        {{"Alpha=Missing.Beta"}, "Alpha", 0, "b", "X1.Alpha=a"},
    };
    for (const Case& c : cases) {
        TForm* form = Load(text);
        TXoFormLocalizer* l = LocalizerOf(form);
        for (const char* line : c.dependencies) {
            l->Dependencies()->Add(line);
        }
        // SetCommaText replaces the default Caption and Hint, so only the named properties are
        // walked.
        l->PropNames()->SetCommaText(c.propNames);
        l->SetSaveOptions(c.options);
        // Beta is set per case so the empty-redirect rows can make the redirected value empty.
        Find<TTestTexts>(form, "X1")->Beta = c.beta;
        Show(l, 0);
        l->Save();
        // The failure message names the first dependency line of the case.
        EXPECT_EQ(Store.Text("A", "Form1"), c.expected) << *c.dependencies.begin();
        NextCase();
    }
}

TEST_F(FormLocalizer, SavingEventsSeeTheWalkedObjectAndMayChangeOrRefuse) {
    constexpr const char* text = R"(object Form1: TForm
  object Edit1: TLabeledEdit
    Hint = 'Type here'
    EditLabel.Caption = 'First name'
  end
  object Button1: TButton
    Caption = 'OK'
    Hint = 'Confirm'
  end
  object Label1: TLabel
    Caption = 'Name'
    Hint = 'Your name'
  end
  object Localizer: TXoFormLocalizer
    Dependencies.Strings = ('Caption=EditLabel.Caption')
  end
end
)";
    TForm* form = Load(text);
    TXoFormLocalizer* l = LocalizerOf(form);
    std::vector<String> seen;
    // The handler sees the walked object and the name from PropNames. Edit1 is offered as
    // Edit1.Caption with its label's text, although the line is saved as Edit1.SubLabel.Caption.
    // Any changed value is what gets written.
    l->OnPropertySaving = [&](TObject* sender, TPersistent* obj, const String& prop,
                              String& value, bool& allow) {
        EXPECT_EQ(sender, l);
        seen.push_back(static_cast<TComponent*>(obj)->Name() + "." + prop + "=" + value);
        // Refuses Button1's caption: no Saved event follows, and Button1's hint is never offered
        // afterwards.
        if (obj == form->FindComponent("Button1") && prop == "Caption") {
            allow = false;
        }
        // Brackets every hint, so both the store and the Saved events show the changed text.
        if (prop == "Hint") {
            value = "[" + value + "]";
        }
    };
    // Fires only for values actually written, carrying the value the saving handler left.
    l->OnPropertySaved = [&](TObject*, TPersistent* obj, const String& prop,
                             const String& value) {
        seen.push_back("saved " + static_cast<TComponent*>(obj)->Name() + "." + prop + "=" + value);
    };
    Show(l, 0);
    l->Save();
    // Button1's refused caption also ends its hint; the label's hint is written as changed.
    EXPECT_EQ(Store.Text("A", "Form1"),
              "Edit1.SubLabel.Caption=First name|Edit1.Hint=[Type here]|Label1.Caption=Name|"
              "Label1.Hint=[Your name]");
    // Saving and Saved alternate for each written value. Button1 appears once, with no Saved event
    // and no hint.
    const std::vector<String> expected = {
        "Edit1.Caption=First name", "saved Edit1.Caption=First name",
        "Edit1.Hint=Type here",     "saved Edit1.Hint=[Type here]",
        "Button1.Caption=OK",       "Label1.Caption=Name",
        "saved Label1.Caption=Name", "Label1.Hint=Your name",
        "saved Label1.Hint=[Your name]",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(FormLocalizer, SavesListsAndCollectionItemsUnderTheirPaths) {
    constexpr const char* text = R"(object Form1: TTestForm
  Sections = <
    item
      Text = 'Top'
      Sections = <
        item
          Text = 'Inner 0'
        end
        item
          Text = 'Inner 1'
        end>
    end>
  object Memo1: TMemo
    Lines.Strings = (
      'First'
      'Second line')
  end
  object StatusBar1: TStatusBar
    Panels = <
      item
        Text = 'Ready'
      end
      item
        Text = 'Line 1'
      end>
  end
  object Localizer: TXoFormLocalizer
    PropNames.Strings = ('Caption' 'Lines' 'Panels' 'Text' 'Sections')
  end
end
)";
    struct Case {
        TXoSaveOptions options;
        const char* expected;
    };
    // Without options, each collection item's Text is saved under its indexed path, and Memo1's
    // lines are saved as one comma text, quoted where an item has a blank. With soSaveEmpty, the
    // empty form caption and the collection properties themselves are written too, each
    // collection's line after the lines of its items.
    const Case cases[] = {
        {0,
         "Sections[0].Text=Top|Sections[0].Sections[0].Text=Inner 0|"
         "Sections[0].Sections[1].Text=Inner 1|Memo1.Lines=First,\"Second line\"|"
         "StatusBar1.Panels[0].Text=Ready|StatusBar1.Panels[1].Text=Line 1"},
        {XoSaveOptionSet({soSaveEmpty}),
         "Caption=|Sections[0].Text=Top|Sections[0].Sections[0].Text=Inner 0|"
         "Sections[0].Sections[0].Sections=|Sections[0].Sections[1].Text=Inner 1|"
         "Sections[0].Sections[1].Sections=|Sections[0].Sections=|Sections=|"
         "Memo1.Lines=First,\"Second line\"|StatusBar1.Panels[0].Text=Ready|"
         "StatusBar1.Panels[1].Text=Line 1|StatusBar1.Panels="},
    };
    for (const Case& c : cases) {
        TForm* form = Load(text);
        TXoFormLocalizer* l = LocalizerOf(form);
        l->SetSaveOptions(c.options);
        Show(l, 0);
        l->Save();
        EXPECT_EQ(Store.Text("A", "Form1"), c.expected) << int(c.options);
        NextCase();
    }
}

TEST_F(FormLocalizer, CollectionItemsOfTheFormRoundTrip) {
    constexpr const char* text = R"(object Form1: TTestForm
  Sections = <
    item
      Text = 'Top'
      Sections = <
        item
          Text = 'Inner'
        end>
    end>
  object Localizer: TXoFormLocalizer
    PropNames.Strings = ('Text' 'Sections')
  end
end
)";
    // The cast holds because the text's root class is TTestForm.
    auto* form = static_cast<TTestForm*>(Load(text));
    TXoFormLocalizer* l = LocalizerOf(form);
    // Translations for the outer and the inner item, addressed from the form with no component
    // name.
    Store.Set("A", "Form1", {"Sections[0].Text=Oben", "Sections[0].Sections[0].Text=Innen"});
    Source->SetActiveLanguage(-1);
    Show(l, 0);
    TTestSection* top = form->Sections()->Items(0);
    EXPECT_EQ(top->Text, "Oben");
    EXPECT_EQ(top->Sections()->Items(0)->Text, "Innen");
    // Back at the original language, both items show their designed texts and the buffer is empty
    // again.
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(top->Text, "Top");
    EXPECT_EQ(top->Sections()->Items(0)->Text, "Inner");
    EXPECT_EQ(l->Originals()->Count(), 0);
}

constexpr const char* kFrameForm = R"(object Form1: TForm
  Caption = 'Main'
  object HeaderFrame: TFrame
    Hint = 'Header'
    object Button1: TButton
      Caption = 'Inside'
    end
  end
  object Localizer: TXoFormLocalizer
  end
end
)";

TEST_F(FormLocalizer, FramesAreDescendedIntoOnlyWithIncludeFrames) {
    struct Case {
        TXoSaveOptions options;
        const char* excluded;
        const char* expected;
    };
    // Without soIncludeFrames, the frame is saved like any component, by its own hint, and nothing
    // inside it is saved.
    const TXoSaveOptions frames = XoSaveOptionSet({soIncludeFrames});
    const Case cases[] = {
        {0, "", "SaveString(Caption=Main) SaveString(HeaderFrame.Hint=Header)"},
        // The frame's own values are saved a second time, before its components.
        {frames, "",
         "SaveString(Caption=Main) SaveString(HeaderFrame.Hint=Header) "
         "SaveString(HeaderFrame.Hint=Header) SaveString(HeaderFrame.Button1.Caption=Inside)"},
        {frames, "HeaderFrame.Button1",
         "SaveString(Caption=Main) SaveString(HeaderFrame.Hint=Header) "
         "SaveString(HeaderFrame.Hint=Header)"},
    };
    for (const Case& c : cases) {
        TForm* form = Load(kFrameForm);
        TXoFormLocalizer* l = LocalizerOf(form);
        l->SetSaveOptions(c.options);
        if (*c.excluded != '\0') {
            // A path through the frame to its button excludes only that button, leaving the
            // frame's own values.
            l->Excluded()->Add(c.excluded);
        }
        Show(l, 0);
        // Drops the events of binding and switching, so the log holds only the save.
        Store.TakeLog();
        l->Save();
        EXPECT_EQ(Store.TakeLog(), c.expected) << c.excluded;
        NextCase();
    }
}

TEST_F(FormLocalizer, UnnamedComponentsAreNeverWritten) {
    TForm* form = Load(kMainForm);
    TXoFormLocalizer* l = LocalizerOf(form);
    l->SetSaveOptions(XoSaveOptionSet({soSaveEmpty}));
    // A property the components lack is skipped, producing neither a line nor an error.
    l->PropNames()->Add("NoSuchProperty");
    // Created in code with no name. It has a caption but gets no line in the buffer.
    Create<TButton>(form)->SetCaption("Anonymous");
    // Writes each named, configured property into Originals as a quoted value; under soSaveEmpty,
    // empty texts appear there as "".
    l->SaveAllToBuffer();
    EXPECT_EQ(Joined(l->Originals()),
              "Caption=\"Main\"|Hint=\"\"|Button1.Caption=\"OK\"|Button1.Hint=\"\"|"
              "Label1.Caption=\"Name\"|Label1.Hint=\"Your name\"");
}

TEST_F(FormLocalizer, BufferHoldsOneEncodedLinePerPathWithoutEvents) {
    TForm* form = Load(kMainForm);
    TXoFormLocalizer* l = LocalizerOf(form);
    // A caption with a double quote and a line break, to show how the buffer encodes them.
    Find<TButton>(form, "Button1")->SetCaption("Say \"hi\"\r\nnow");
    int events = 0;
    l->OnPropertySaving = [&](TObject*, TPersistent*, const String&, String&, bool&) { ++events; };
    l->OnPropertySaved = [&](TObject*, TPersistent*, const String&, const String&) { ++events; };
    // A line for a component the form does not have; it does not survive the full save below.
    l->Originals()->Add("Stale.Caption=\"x\"");
    l->SaveAllToBuffer();
    l->SaveToBuffer(l->PropNames()); // the same paths again replace their lines
    // Quotes inside a value are doubled, and the line break leaves the quoted run as #13#10.
    // Neither saving call fires a saving or saved event.
    EXPECT_EQ(Joined(l->Originals()),
              "Caption=\"Main\"|Button1.Caption=\"Say \"\"hi\"\"\"#13#10\"now\"|"
              "Label1.Caption=\"Name\"|Label1.Hint=\"Your name\"");
    EXPECT_EQ(events, 0);
}

TEST_F(FormLocalizer, ClearBeforeSaveErasesOnlyEachFormsOwnSection) {
    constexpr const char* second = R"(object Form2: TForm
  Caption = 'Second'
  object Localizer: TXoFormLocalizer
    ClearBeforeSave = True
  end
end
)";
    TForm* form1 = Load(kMainForm);
    TForm* form2 = Load(second);
    // Form1 clears because of this call, and Form2 because its form text sets ClearBeforeSave.
    LocalizerOf(form1)->SetClearBeforeSave(true);
    Show(LocalizerOf(form1), 0);
    // Form2 is only bound; the source is already at language A from Show, so Form2 saves there as
    // well.
    LocalizerOf(form2)->SetSource(Source.get());
    Store.Set("A", "Form1", {"Old.Caption=x"});
    Store.Set("A", "Form2", {"Old.Caption=y"});
    Store.Set("A", "Other", {"Keep=z"});
    // Saving through the source saves every bound localizer. Each stale Old line goes, each form's
    // own values come in, and the section no form owns is left alone.
    Source->Save();
    EXPECT_EQ(Store.Text("A", "Form1"),
              "Caption=Main|Button1.Caption=OK|Label1.Caption=Name|Label1.Hint=Your name");
    EXPECT_EQ(Store.Text("A", "Form2"), "Caption=Second");
    EXPECT_EQ(Store.Text("A", "Other"), "Keep=z");
}

TEST_F(FormLocalizer, ChangingPropNamesWhileShownRestoresAndBuffers) {
    constexpr const char* text = R"(object Form1: TForm
  object Button1: TButton
    Caption = 'OK'
    Hint = 'Confirm'
  end
  object ListBox1: TListBox
    Items.Strings = ('One' 'Two')
  end
  object Localizer: TXoFormLocalizer
  end
end
)";
    TForm* form = Load(text);
    TXoFormLocalizer* l = LocalizerOf(form);
    // Translations for the button's caption and hint and for the list items. Items is not yet in
    // PropNames, whose default is Caption and Hint.
    Store.Set("A", "Form1", {"Button1.Caption=Gut", "Button1.Hint=Bestaetigen",
                             "ListBox1.Items=Eins,Zwei"});
    Source->SetActiveLanguage(-1);
    Show(l, 0);
    auto* button = Find<TButton>(form, "Button1");
    auto* list = Find<TListBox>(form, "ListBox1");
    ASSERT_EQ(button->Hint(), "Bestaetigen");
    TStringList names;
    names.SetCommaText("Caption,Items");
    // Hint leaves PropNames and Items joins it while language A is shown. The hint gets its
    // designed text back, the caption stays translated, and the list's designed items are buffered
    // without being translated.
    l->SetPropNames(&names);
    EXPECT_EQ(button->Hint(), "Confirm");
    EXPECT_EQ(button->Caption(), "Gut");
    EXPECT_EQ(Joined(list->Items()), "One|Two"); // buffered, not localized
    EXPECT_EQ(Joined(l->Originals()), "Button1.Caption=\"OK\"|ListBox1.Items=\"One,Two\"");
    EXPECT_EQ(Joined(l->PropNames()), "Caption|Items");
    // An explicit pass now applies the Items line as well.
    l->Localize();
    EXPECT_EQ(Joined(list->Items()), "Eins|Zwei");
    // The original language restores both the newly named list and the caption.
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Joined(list->Items()), "One|Two");
    EXPECT_EQ(button->Caption(), "OK");
}

// --- localizing ----------------------------------------------------------------------------------------

constexpr const char* kListForm = R"(object Form1: TForm
  Caption = 'Main'
  object Button1: TButton
    Caption = 'OK'
    Hint = 'Confirm'
  end
  object Label1: TLabel
  end
  object Memo1: TMemo
    Lines.Strings = ('memo')
  end
  object ListBox1: TListBox
    Items.Strings = ('One' 'Two' 'Three')
  end
  object ListView1: TListView
    Columns = <
      item
        Caption = 'Name'
      end
      item
        Caption = 'Size'
      end
      item
        Caption = 'Date'
      end>
  end
  object StatusBar1: TStatusBar
    Panels = <
      item
        Text = 'Ready'
      end
      item
        Text = 'Line 1'
      end>
  end
  object Grid1: TDBGrid
    Columns = <
      item
        FieldName = 'NAME'
      end
      item
        FieldName = 'SIZE'
      end>
  end
  object Tree1: TTreeView
  end
  object Localizer: TXoFormLocalizer
    PropNames.Strings = ('Caption' 'Hint' 'Items' 'Columns' 'Panels' 'Text')
  end
end
)";

// What the form shows, property by property.
String Texts(TForm* form) {
    auto* tree = static_cast<TTreeView*>(form->FindComponent("Tree1"));
    auto* bar = static_cast<TStatusBar*>(form->FindComponent("StatusBar1"));
    // One field per text, joined by "|"; columns, panels and tree nodes are joined by commas.
    // Label1's empty caption leaves an empty field, hence the "||" in kDesigned.
    return form->Caption() + "|" +
           static_cast<TButton*>(form->FindComponent("Button1"))->Caption() + "|" +
           static_cast<TButton*>(form->FindComponent("Button1"))->Hint() + "|" +
           static_cast<TLabel*>(form->FindComponent("Label1"))->Caption() + "|" +
           static_cast<TMemo*>(form->FindComponent("Memo1"))->Lines()->CommaText() + "|" +
           static_cast<TListBox*>(form->FindComponent("ListBox1"))->Items()->CommaText() + "|" +
           GetListColumnsCaptions(
               static_cast<TListView*>(form->FindComponent("ListView1"))->Columns()) +
           "|" + bar->Panels()->Items(0)->Text() + "," + bar->Panels()->Items(1)->Text() + "|" +
           GetDBGridColumnsCaptions(static_cast<TDBGrid*>(form->FindComponent("Grid1"))->Columns()) +
           "|" + GetTreeNodesCaptions(tree->Items());
}

class Localizing : public FormLocalizer {
protected:
    void SetUp() override {
        FormLocalizer::SetUp();
        Form = Load(kListForm);
        // The form text has no tree nodes, so these two give Tree1.Items something to translate.
        TTreeNodes* nodes = Find<TTreeView>(Form, "Tree1")->Items();
        TTreeNode* root = nodes->AddChild(nullptr, "Root");
        nodes->AddChild(root, "Child");
        L = LocalizerOf(Form);
        Source->SetActiveLanguage(-1); // arm the notifications
        L->SetSource(Source.get());
    }
    // Replaces language A's Form1 section, switches to A and returns what the form shows. The
    // cases switch back to the original language before the next call.
    String Apply(std::initializer_list<const char*> lines) {
        Store.Set("A", "Form1", lines);
        Source->SetActiveLanguage(0);
        return Texts(Form);
    }

    TForm* Form = nullptr;
    TXoFormLocalizer* L = nullptr;
};

// What the form shows at the original language; any case whose line must be ignored expects
// exactly this.
constexpr const char* kDesigned =
    "Main|OK|Confirm||memo|One,Two,Three|Name,Size,Date|Ready,Line 1|NAME,SIZE|Root,Child";

TEST_F(Localizing, AppliesResolvableLinesAndSkipsTheRest) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // Lines are matched without regard to letter case. Grid1 has two columns, so a third value is
    // unused. Tree values name nodes in order, so a single value renames only the root.
    const Case cases[] = {
        {"Caption=Haupt",
         "Haupt|OK|Confirm||memo|One,Two,Three|Name,Size,Date|Ready,Line 1|NAME,SIZE|Root,Child"},
        {"Button1.Caption=Gut",
         "Main|Gut|Confirm||memo|One,Two,Three|Name,Size,Date|Ready,Line 1|NAME,SIZE|Root,Child"},
        {"button1.caption=Gut",
         "Main|Gut|Confirm||memo|One,Two,Three|Name,Size,Date|Ready,Line 1|NAME,SIZE|Root,Child"},
        // List values: surplus lines go, surplus columns and nodes keep their captions.
        {"ListBox1.Items=Eins,Zwei",
         "Main|OK|Confirm||memo|Eins,Zwei|Name,Size,Date|Ready,Line 1|NAME,SIZE|Root,Child"},
        {"ListView1.Columns=A,B",
         "Main|OK|Confirm||memo|One,Two,Three|A,B,Date|Ready,Line 1|NAME,SIZE|Root,Child"},
        {"Grid1.Columns=Name,Size,Extra",
         "Main|OK|Confirm||memo|One,Two,Three|Name,Size,Date|Ready,Line 1|Name,Size|Root,Child"},
        {"Tree1.Items=Wurzel",
         "Main|OK|Confirm||memo|One,Two,Three|Name,Size,Date|Ready,Line 1|NAME,SIZE|Wurzel,Child"},
        {"StatusBar1.Panels[1].Text=Zeile 1",
         "Main|OK|Confirm||memo|One,Two,Three|Name,Size,Date|Ready,Zeile 1|NAME,SIZE|Root,Child"},
        // Not in PropNames, not resolvable, or ending at the form: ignored.
        {"Memo1.Lines=x", kDesigned},
        {"Gone.Caption=x", kDesigned},
        {"StatusBar1.Panels[9].Text=x", kDesigned},
        {"StatusBar1.Panels[-1].Text=x", kDesigned},
        {"StatusBar1.Panels[one].Text=x", kDesigned},
        {"StatusBar1.Panels[0.Text=x", kDesigned},
        {"Form1.Caption=x", kDesigned},
        {"Button1.Left=x", kDesigned},
        {"Button1.NoSuch=x", kDesigned},
        // An empty caption stays empty.
        {"Label1.Caption=Vorname", kDesigned},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Apply({c.line}), c.expected) << c.line;
        // Back at the original language, every case must show the design again and leave the
        // buffer empty, so no case leaks into the next.
        Source->SetActiveLanguage(-1);
        ASSERT_EQ(Texts(Form), kDesigned) << c.line;
        ASSERT_EQ(L->Originals()->Count(), 0) << c.line;
    }
}

// Only Caption and Text are named. Without Panels, the path StatusBar1.Panels[0].Text does not
// resolve, even though its last part, Text, is named.
TEST_F(Localizing, PanelsNeedTheirPropertyNamedToResolve) {
    TStringList names;
    names.SetCommaText("Caption,Text");
    L->SetPropNames(&names);
    EXPECT_EQ(Apply({"StatusBar1.Panels[0].Text=Bereit"}), kDesigned);
}

TEST_F(Localizing, SaveEmptyAlsoFillsEmptyTexts) {
    // With soSaveEmpty, a translation may fill the label's designed empty caption, which it
    // otherwise skips, and the original language empties it again.
    L->SetSaveOptions(XoSaveOptionSet({soSaveEmpty}));
    Apply({"Label1.Caption=Vorname"});
    EXPECT_EQ(Find<TLabel>(Form, "Label1")->Caption(), "Vorname");
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Texts(Form), kDesigned);
}

// A section line with an empty value blanks a text; the original language brings it back, with or
// without soSaveEmpty (restoring writes a buffered text whatever the property holds).
TEST_F(Localizing, AnEmptyValueBlanksATextThatTheOriginalLanguageRestores) {
    // Both option settings run on the same form, one after the other. Each ends at the original
    // language, so the second starts from the design.
    for (TXoSaveOptions options : {TXoSaveOptions(0), XoSaveOptionSet({soSaveEmpty})}) {
        L->SetSaveOptions(options);
        Apply({"Button1.Hint=", "Caption="});
        EXPECT_EQ(Find<TButton>(Form, "Button1")->Hint(), "");
        EXPECT_EQ(Form->Caption(), "");
        Source->SetActiveLanguage(-1);
        EXPECT_EQ(Texts(Form), kDesigned) << int(options);
        EXPECT_EQ(L->Originals()->Count(), 0);
    }
}

TEST_F(Localizing, ExcludedPathsKeepTheirTexts) {
    // Matched regardless of letter case. Only Button1's caption is kept, so its hint is still
    // translated.
    L->Excluded()->Add("button1.CAPTION");
    L->Excluded()->Add("ListBox1");
    Apply({"Button1.Caption=Gut", "Button1.Hint=Bestaetigen", "ListBox1.Items=Eins"});
    EXPECT_EQ(Find<TButton>(Form, "Button1")->Caption(), "OK");
    EXPECT_EQ(Find<TButton>(Form, "Button1")->Hint(), "Bestaetigen");
    // A component's full name only keeps it from being saved.
    EXPECT_EQ(Find<TListBox>(Form, "ListBox1")->Items()->CommaText(), "Eins");
}

// Both lines are applied, each with the first value of the name, so the second line only repeats
// the first write.
TEST_F(Localizing, TheFirstLineOfANameWinsForEveryLineOfThatName) {
    std::vector<String> applied;
    L->OnPropertyLocalized = [&](TObject*, TPersistent*, const String& prop, const String& value) {
        applied.push_back(prop + "=" + value);
    };
    Apply({"Button1.Caption=First", "Button1.Caption=Second"});
    EXPECT_EQ(Find<TButton>(Form, "Button1")->Caption(), "First");
    EXPECT_EQ(applied, (std::vector<String>{"Caption=First", "Caption=First"}));
}

// Names equal once folded may differ in length: U+017F (long s, two bytes) folds to "s".
TEST_F(Localizing, ARepeatedNameTakesTheFirstValueWhateverItsSpelling) {
    // The second line's name folds to ListBox1's, so it counts as a repeat, and the first value,
    // Eins,Zwei, is the one kept.
    Apply({"ListBox1.Items=Eins,Zwei", "Li\u017FtBox1.Items=Drei"});
    EXPECT_EQ(Find<TListBox>(Form, "ListBox1")->Items()->CommaText(), "Eins,Zwei");
}

// A handler may rename or free components while a section is applied: each later line goes to
// the component that has its name then, or nowhere.
TEST_F(Localizing, LinesAfterAHandlerRenamedOrFreedComponentsFollowTheNames) {
    // Label1 has no designed hint; soSaveEmpty lets a line fill it once the label takes the
    // button's name.
    L->SetSaveOptions(XoSaveOptionSet({soSaveEmpty}));
    auto* button = Find<TButton>(Form, "Button1");
    auto* label = Find<TLabel>(Form, "Label1");
    // After the button's caption is written, the button becomes Button9 and the label takes the
    // name Button1, so the next line, Button1.Hint, lands on the label.
    L->OnPropertyLocalized = [&](TObject*, TPersistent* obj, const String& prop, const String&) {
        if (obj == button && prop == "Caption") {
            button->SetName("Button9");
            label->SetName("Button1");
        }
    };
    // (Texts would take the renamed label for the button.)
    auto show = [&](std::initializer_list<const char*> lines) {
        Store.Set("A", "Form1", lines);
        Source->SetActiveLanguage(0);
    };
    show({"Button1.Caption=Gut", "Button1.Hint=Neu"});
    EXPECT_EQ(button->Caption(), "Gut");
    EXPECT_EQ(button->Hint(), "Confirm");
    EXPECT_EQ(label->Hint(), "Neu");
    // Renamed back between two switches: the next language finds the button again.
    L->OnPropertyLocalized = nullptr;
    label->SetName("Label1");
    button->SetName("Button1");
    Store.Set("B", "Form1", {"Button1.Caption=Gut", "Button1.Hint=Wieder"});
    // Names are looked up again on this switch, so the button gets B's hint.
    Source->SetActiveLanguage(1);
    EXPECT_EQ(button->Hint(), "Wieder");
    // B has no line for the label's hint: it shows its designed (empty) text again.
    EXPECT_EQ(label->Hint(), "");

    // A fresh form replaces the old one and is bound while the source is at the original language.
    NextCase();
    Form = Load(kListForm);
    L = LocalizerOf(Form);
    Source->SetActiveLanguage(-1);
    L->SetSource(Source.get());
    std::vector<String> localized;
    L->OnPropertyLocalized = [&](TObject*, TPersistent* obj, const String& prop, const String&) {
        localized.push_back(prop);
        // Frees each component right after its caption is written. Button1's hint line then finds
        // nothing, and only the button's and the form's captions are reported.
        if (prop == "Caption" && obj != Form) {
            static_cast<TComponent*>(obj)->Free();
        }
    };
    show({"Button1.Caption=Gut", "Button1.Hint=Neu", "Caption=Haupt"});
    EXPECT_EQ(Form->FindComponent("Button1"), nullptr);
    EXPECT_EQ(localized, (std::vector<String>{"Caption", "Caption"}));
    EXPECT_EQ(Form->Caption(), "Haupt");

    // Freed by the handler asked before its value is written: that value is done with too.
    NextCase();
    Form = Load(kListForm);
    L = LocalizerOf(Form);
    Source->SetActiveLanguage(-1);
    L->SetSource(Source.get());
    localized.clear();
    // The button is freed before its caption is written, so neither the write nor its Localized
    // event happens, and only the form's caption is reported.
    L->OnPropertyLocalizing = [&](TObject*, TPersistent* obj, const String& prop, String&,
                                  bool&) {
        if (prop == "Caption" && obj != Form) {
            static_cast<TComponent*>(obj)->Free();
        }
    };
    L->OnPropertyLocalized = [&](TObject*, TPersistent*, const String& prop, const String&) {
        localized.push_back(prop);
    };
    show({"Button1.Caption=Gut", "Button1.Hint=Neu", "Caption=Haupt"});
    EXPECT_EQ(Form->FindComponent("Button1"), nullptr);
    EXPECT_EQ(localized, (std::vector<String>{"Caption"}));
    EXPECT_EQ(Form->Caption(), "Haupt");
}

// The buffer is searched by name whatever order and letter case its lines have: a switch between
// two languages adds no line for a path it holds, and the original language gets its texts back.
TEST_F(Localizing, TheBufferIsFoundInAnyOrderAndCase) {
    // Five paths, each translated by both language A and language B.
    const std::initializer_list<const char*> section = {
        "Caption=Haupt", "Button1.Caption=Gut", "Button1.Hint=Bestaetigen",
        "ListBox1.Items=Eins", "StatusBar1.Panels[1].Text=Zeile"};
    for (bool reversed : {false, true}) {
        Apply(section);
        const int held = L->Originals()->Count();
        TStringList respelled;
        // Rebuilds the buffer with every path in upper case, in the same or the reverse order,
        // leaving the values unchanged.
        for (int i = 0; i < held; ++i) {
            const String line = L->Originals()->Strings(reversed ? held - 1 - i : i);
            const size_t equals = line.find('=');
            respelled.Add(UpperCase(line.substr(0, equals)) + line.substr(equals));
        }
        // Hands the rewritten lines to the localizer as its buffer.
        L->SetOriginals(&respelled);
        Store.Set("B", "Form1", section);
        Source->SetActiveLanguage(1);
        // Switching from A to B with the same paths finds each one despite the letter case and
        // order, so no line is added.
        EXPECT_EQ(L->Originals()->Count(), held) << reversed;
        Source->SetActiveLanguage(-1);
        EXPECT_EQ(Texts(Form), kDesigned) << reversed;
    }
}

TEST_F(Localizing, LocalizingEventsMayRefuseOrChange) {
    std::vector<String> localized;
    L->OnPropertyLocalizing = [&](TObject* sender, TPersistent* obj, const String& prop,
                                  String& value, bool& allow) {
        EXPECT_EQ(sender, L);
        // Every hint is refused, so Button1 keeps Confirm and its Localized event never fires. The
        // form's value is changed before it is written, so the event reports Haupt!.
        if (prop == "Hint") {
            allow = false;
        }
        if (obj == Form) {
            value += "!";
        }
    };
    L->OnPropertyLocalized = [&](TObject*, TPersistent*, const String& prop, const String& value) {
        localized.push_back(prop + "=" + value);
    };
    Apply({"Caption=Haupt", "Button1.Hint=Bestaetigen"});
    EXPECT_EQ(Form->Caption(), "Haupt!");
    EXPECT_EQ(Find<TButton>(Form, "Button1")->Hint(), "Confirm");
    EXPECT_EQ(localized, (std::vector<String>{"Caption=Haupt!"}));
}

TEST_F(Localizing, APassFromAHandlerOrCutShortLeavesEveryPassItsOwnSection) {
    // A pass started from a handler of a running pass: both apply every line.
    int localized = 0;
    // The first Localized event starts a nested pass, which applies all three lines and fires
    // three events. The outer pass then fires its remaining two, so the total is 1 + 3 + 2 = 6.
    L->OnPropertyLocalized = [&](TObject*, TPersistent*, const String&, const String&) {
        if (localized++ == 0) {
            L->Localize();
        }
    };
    EXPECT_EQ(Apply({"Caption=Haupt", "Button1.Caption=Gut", "Button1.Hint=Bestaetigen"}),
              "Haupt|Gut|Bestaetigen||memo|One,Two,Three|Name,Size,Date|Ready,Line 1|NAME,SIZE|"
              "Root,Child");
    EXPECT_EQ(localized, 6);

    // A handler that raises cuts a pass short; the next pass reads its own section alone.
    L->OnPropertyLocalized = nullptr;
    // Raising on every value stops the pass at its first line and leaves the exception to the
    // caller.
    L->OnPropertyLocalizing = [](TObject*, TPersistent*, const String&, String&, bool&) {
        throw Exception("refused");
    };
    Store.Set("A", "Form1", {"Caption=Erst", "Button1.Caption=Eins"});
    EXPECT_THROW(L->Localize(), Exception);
    L->OnPropertyLocalizing = nullptr;
    // The next pass reads only this one-line section.
    Store.Set("A", "Form1", {"Caption=Zweit"});
    L->Localize();
    EXPECT_EQ(Form->Caption(), "Zweit");
    // Not the cut-short section's "Eins": the section lacks the line, so the designed text.
    EXPECT_EQ(Find<TButton>(Form, "Button1")->Caption(), "OK");
}

TEST_F(Localizing, GetObjectLeavesThePropertyName) {
    struct Case {
        const char* path;
        const char* object; // the class of the result, or "nil"
        const char* rest;
    };
    // Every step before the property must be named in PropNames, exist and carry a valid index. A
    // path that starts with the form's name does not resolve.
    const Case cases[] = {
        {"Caption", "TForm", "Caption"},
        {"Button1.Caption", "TButton", "Caption"},
        {"StatusBar1.Panels[1].Text", "TStatusPanel", "Text"},
        {"Button1.Font.Name", "nil", "Name"}, // Font is not in PropNames
        {"Gone.Caption", "nil", "Caption"},
        {"StatusBar1.Panels[5].Text", "nil", "Text"},
        {"Form1.Caption", "nil", "Caption"},
    };
    for (const Case& c : cases) {
        // GetObject takes the path by reference and leaves only the property name in it, whether
        // or not an object was found.
        String name = c.path;
        EXPECT_EQ(ClassNameOf(L->GetObject(name)), c.object) << c.path;
        EXPECT_EQ(name, c.rest) << c.path;
    }
    // Naming Font in PropNames lets the path pass through it.
    L->PropNames()->Add("Font");
    String name = "Button1.Font.Name";
    EXPECT_EQ(ClassNameOf(L->GetObject(name)), "TFont");
}

TEST_F(Localizing, RestoringDropsLinesOfVanishedComponents) {
    // Language A translates Button1's caption, so the buffer holds its designed text.
    Apply({"Button1.Caption=Gut"});
    // Buffered lines for a component the form does not have.
    L->Originals()->Add("Gone.Caption=\"x\"");
    L->Originals()->Add("Gone.Lines=\"y\"");
    // The original language restores the button and drops the Gone.Caption line. Gone.Lines, whose
    // property is not in PropNames, stays.
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Joined(L->Originals()), "Gone.Lines=\"y\"");
    EXPECT_EQ(Find<TButton>(Form, "Button1")->Caption(), "OK");
}

// --- the settings pass -----------------------------------------------------------------------------------

constexpr const char* kSettingsForm = R"(object Form1: TForm
  object Button1: TButton
  end
  object Panel1: TPanel
  end
  object HeaderFrame: TFrame
    object Inner: TButton
      ParentBiDiMode = False
      ParentFont = False
    end
  end
  object Localizer: TXoFormLocalizer
  end
end
)";

// What the settings pass can change, read from the form, Button1, the frame, its Inner button and
// the screen fonts. The defaulted == lets EXPECT_EQ compare whole states.
struct TSettingsState {
    int FormCharSet, ButtonCharSet, FrameCharSet, InnerCharSet;
    int FormMode, ButtonMode, FrameMode, InnerMode;
    int Hint, Menu, Icon;
    bool ButtonParentFont, ButtonParentBiDi;
    bool operator==(const TSettingsState&) const = default;
};

// Lets Google Test print a state when a comparison fails.
void PrintTo(const TSettingsState& s, std::ostream* os) {
    *os << "charsets " << s.FormCharSet << "," << s.ButtonCharSet << "," << s.FrameCharSet << ","
        << s.InnerCharSet << " modes " << s.FormMode << "," << s.ButtonMode << "," << s.FrameMode
        << "," << s.InnerMode << " screen " << s.Hint << "," << s.Menu << "," << s.Icon
        << " parent " << s.ButtonParentFont << s.ButtonParentBiDi;
}

TSettingsState SettingsOf(TForm* form) {
    auto* button = static_cast<TControl*>(form->FindComponent("Button1"));
    auto* frame = static_cast<TControl*>(form->FindComponent("HeaderFrame"));
    // Inner is looked up through the frame, which owns it, not through the form.
    auto* inner = static_cast<TControl*>(frame->FindComponent("Inner"));
    return {form->Font()->Charset(),      button->Font()->Charset(),
            frame->Font()->Charset(),     inner->Font()->Charset(),
            form->BiDiMode(),             button->BiDiMode(),
            frame->BiDiMode(),            inner->BiDiMode(),
            Screen()->HintFont()->Charset(), Screen()->MenuFont()->Charset(),
            Screen()->IconFont()->Charset(), button->ParentFont(),
            button->ParentBiDiMode()};
}

TEST_F(FormLocalizer, SettingsPassAppliesCharSetAndReadingOrder) {
    struct Case {
        TXoSaveOptions options;
        bool designing;
        TSettingsState language; // with character set 204, right-to-left
        TSettingsState original; // back at the original language
    };
    const TXoSaveOptions frames = XoSaveOptionSet({soIncludeFrames});
    const Case cases[] = {
        // The frame itself is set; its controls only with soIncludeFrames.
        {0, false, {204, 204, 204, 1, 1, 1, 1, 0, 204, 204, 204, false, false},
         {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, false, false}},
        {frames, false, {204, 204, 204, 204, 1, 1, 1, 1, 204, 204, 204, false, false},
         {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, false, false}},
        // Designing: the form's own font and the screen fonts keep their character sets.
        {0, true, {1, 204, 204, 1, 1, 1, 1, 0, 1, 1, 1, false, false},
         {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, false, false}},
    };
    // Inner sets ParentFont and ParentBiDiMode to False in the form text, so only soIncludeFrames
    // reaches it. Button1 starts with ParentFont true and ends with it false in every row, both at
    // the language and after leaving it.
    for (const Case& c : cases) {
        TForm* form = Load(kSettingsForm);
        TXoFormLocalizer* l = LocalizerOf(form);
        l->SetSaveOptions(c.options);
        // Designing is set on the form before it is bound, so the first pass already sees it.
        form->SetDesigning(c.designing);
        // The settings come from the General Settings section, not the form's own section, and the
        // character set is given by its constant name.
        Store.Set("A", "General Settings", {"BiDiMode=1", "FontCharSet=RUSSIAN_CHARSET"});
        ASSERT_TRUE(Find<TButton>(form, "Button1")->ParentFont());
        Source->SetActiveLanguage(-1);
        Show(l, 0);
        EXPECT_EQ(SettingsOf(form), c.language) << int(c.options) << c.designing;
        Source->SetActiveLanguage(-1);
        EXPECT_EQ(SettingsOf(form), c.original) << int(c.options) << c.designing;
        NextCase();
    }
}

// --- end to end with the event-driven source -------------------------------------------------------------

TEST_F(Localizing, OriginalToAToBAndBackRestoresTheDesign) {
    // Language A has a line for almost every path, including one for Memo1.Lines, which is not in
    // PropNames; language B has three lines.
    Store.Set("A", "Form1",
              {"Caption=Haupt", "Button1.Caption=Gut", "Button1.Hint=Bestaetigen",
               "Memo1.Lines=ignored", "ListBox1.Items=Eins,Zwei,Drei,Vier",
               "ListView1.Columns=N,G,D", "StatusBar1.Panels[0].Text=Bereit",
               "Grid1.Columns=Nom,Taille", "Tree1.Items=W,K"});
    Store.Set("B", "Form1", {"Caption=Principal", "Button1.Caption=Bien", "ListBox1.Items=Un"});
    Source->SetActiveLanguage(0);
    EXPECT_EQ(Texts(Form),
              "Haupt|Gut|Bestaetigen||memo|Eins,Zwei,Drei,Vier|N,G,D|Bereit,Line 1|Nom,Taille|W,K");
    Source->SetActiveLanguage(1);
    // What B lacks shows its designed text, not A's.
    EXPECT_EQ(Texts(Form), "Principal|Bien|Confirm||memo|Un|Name,Size,Date|Ready,Line 1|NAME,SIZE|Root,Child");
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Texts(Form), kDesigned);
    // After three switches, the original language restores everything and the buffer is empty.
    EXPECT_EQ(L->Originals()->Count(), 0);
}

// Languages A and B, each lacking other paths (a caption, a hint, lists, a collection item), A
// blanking a hint that B translates: after every sequence of three switches over the original
// language, A and B, with a handler watching and without, each switch shows that language's texts
// where it has them and the designed ones where it has none.
TEST_F(Localizing, WhatALanguageLacksShowsTheDesignedTextWhicheverLanguageCameBefore) {
    // A blanks Button1's hint with an empty value, while B translates it.
    Store.Set("A", "Form1",
              {"Caption=Haupt", "Button1.Caption=Gut", "Button1.Hint=", "ListBox1.Items=Eins,Zwei",
               "StatusBar1.Panels[0].Text=Bereit", "Tree1.Items=W,K"});
    Store.Set("B", "Form1",
              {"Button1.Caption=Bien", "Button1.Hint=Confirmer", "ListView1.Columns=N,T,D",
               "Grid1.Columns=Nom,Taille", "Tree1.Items=R,E"});
    const std::map<int, String> expected = {
        {-1, kDesigned},
        {0, "Haupt|Gut|||memo|Eins,Zwei|Name,Size,Date|Bereit,Line 1|NAME,SIZE|W,K"},
        {1, "Main|Bien|Confirmer||memo|One,Two,Three|N,T,D|Ready,Line 1|Nom,Taille|R,E"},
    };
    int localized = 0;
    for (const bool watched : {false, true}) {
        if (watched) {
            L->OnPropertyLocalized = [&](TObject*, TPersistent*, const String&, const String&) {
                ++localized;
            };
        }
        // The first callback performs each switch, and the second checks the form against that
        // language's expected texts, with a trace naming the sequence.
        test::ForEachSwitchSequence(
            [&](int language) { Source->SetActiveLanguage(language); },
            [&](int language, const std::string& trace) {
                EXPECT_EQ(Texts(Form), expected.at(language)) << "watched " << watched << ", "
                                                              << trace;
            });
        // Each round ends at the original language with an empty buffer, so the watched round
        // starts from the design.
        Source->SetActiveLanguage(-1);
        EXPECT_EQ(L->Originals()->Count(), 0);
    }
    // Shows that the watching handler actually ran.
    EXPECT_GT(localized, 0);
}

// A handler sees a designed text given back because the language lacks its path as it sees any
// other write, and may change it; a value it refuses while the language is applied keeps its text.
TEST_F(Localizing, HandlersSeeTheDesignedTextsALanguageFallsBackTo) {
    Store.Set("A", "Form1", {"Caption=Haupt", "Button1.Caption=Gut", "Button1.Hint=Bestaetigen"});
    Store.Set("B", "Form1", {"Button1.Caption=Bien"});
    // Language A comes first, so the switch to B must give back the designed caption, which B
    // lacks.
    Source->SetActiveLanguage(0);
    std::vector<String> seen;
    L->OnPropertyLocalizing = [&](TObject*, TPersistent* obj, const String& prop, String& value,
                                  bool& allow) {
        seen.push_back(prop + "=" + value);
        // Refuses Button1's caption and marks every hint.
        if (obj == Find<TButton>(Form, "Button1") && prop == "Caption") {
            allow = false;
        } else if (prop == "Hint") {
            value += "!";
        }
    };
    Source->SetActiveLanguage(1);
    // The handler was asked about the designed form caption and the button's designed hint, both
    // given back because B lacks them.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Caption=Main"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Hint=Confirm"), seen.end());
    EXPECT_EQ(Form->Caption(), "Main");
    EXPECT_EQ(Find<TButton>(Form, "Button1")->Hint(), "Confirm!");
    EXPECT_EQ(Find<TButton>(Form, "Button1")->Caption(), "Gut"); // refused: B's value not written
    // Removed so the restore below runs without changes.
    L->OnPropertyLocalizing = nullptr;
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Texts(Form), kDesigned);
}

TEST_F(FormLocalizer, SwitchesProduceTheEventSequencesOfTheSource) {
    TForm* form = Load(kMainForm);
    TXoFormLocalizer* l = LocalizerOf(form);
    l->SetSource(Source.get());
    l->SetClearBeforeSave(true);
    Source->SetActiveLanguage(-1); // arms the notifications
    Store.Set("B", "Form1", {"Button1.Caption=Gut"});
    Store.Set("B", "General Settings", {"BiDiMode=1"});
    Store.TakeLog();

    // 1. Original to a language.
    Source->SetActiveLanguage(1);
    // There is no Close, since no language was open, and GetSection() shows an empty section at
    // this first switch. Each setting is read from General Settings, and the section is set back
    // before the Get event. B has BiDiMode=1, hence GetBiDiMode(1), but no FontCharSet line, so
    // its default stays. The form section is then loaded into an empty list.
    EXPECT_EQ(Store.TakeLog(),
              "Changing(1) Open GetSection() SetSection(General Settings) "
              "LoadString(BiDiMode,0) SetSection() GetBiDiMode(1) GetSection() "
              "SetSection(General Settings) LoadString(FontCharSet,DEFAULT_CHARSET) SetSection() "
              "GetFontCharSet(1) SetSection(Form1) LoadStrings(0) Changed");
    EXPECT_EQ(Find<TButton>(form, "Button1")->Caption(), "Gut");

    // 2. A language to another.
    Source->SetActiveLanguage(0);
    // Close comes before Changing, and Form1 is now what GetSection reports and what is set back.
    // Language A has no settings and no Form1 section here, so BiDiMode reads 0 and Button1 falls
    // back to OK.
    EXPECT_EQ(Store.TakeLog(),
              "Close Changing(0) Open GetSection(Form1) SetSection(General Settings) "
              "LoadString(BiDiMode,0) SetSection(Form1) GetBiDiMode(0) GetSection(Form1) "
              "SetSection(General Settings) LoadString(FontCharSet,DEFAULT_CHARSET) "
              "SetSection(Form1) GetFontCharSet(1) LoadStrings(0) Changed");

    // 4. Saving while a language is shown (one that lacks Button1.Caption: it shows the designed
    // text again).
    l->Save();
    // The section is already Form1, so no SetSection precedes the Clear. Button1's caption is
    // saved as OK because that is what the form shows in A.
    EXPECT_EQ(Store.TakeLog(),
              "Clear(Form1) SaveString(Caption=Main) SaveString(Button1.Caption=OK) "
              "SaveString(Label1.Caption=Name) SaveString(Label1.Hint=Your name)");

    // 5. Writing the settings while a language is shown.
    Source->ActiveSettings()->SetBiDiMode(bdRightToLeft);
    Source->ActiveSettings()->SetFontCharSet(204);
    // Each setting is written to General Settings, and the section is set back before the Set
    // event.
    EXPECT_EQ(Store.TakeLog(),
              "GetSection(Form1) SetSection(General Settings) SaveString(BiDiMode=1) "
              "SetSection(Form1) SetBiDiMode(1) GetSection(Form1) SetSection(General Settings) "
              "SaveString(FontCharSet=RUSSIAN_CHARSET) SetSection(Form1) SetFontCharSet(204)");

    // 3. Back to the original language: the localizer asks the source nothing.
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Store.TakeLog(), "Close Changing(-1) Changed");
    EXPECT_EQ(Find<TButton>(form, "Button1")->Caption(), "OK");

    // 5 and 6 at the original language: the settings object keeps the values itself.
    Source->ActiveSettings()->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(Source->ActiveSettings()->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(Source->ActiveSettings()->FontCharSet(), 1);
    // At the original language nothing reaches the store. The set is only logged, and the reads
    // that follow give back the right-to-left order and the unchanged character set.
    EXPECT_EQ(Store.TakeLog(), "SetBiDiMode(1) GetBiDiMode(1) GetFontCharSet(1)");
}

TEST_F(FormLocalizer, LeavingTheSourceRestoresTheOriginals) {
    Store.Set("A", "Form1", {"Button1.Caption=Gut"});
    Store.Set("A", "General Settings", {"BiDiMode=1", "FontCharSet=RUSSIAN_CHARSET"});
    struct Case {
        bool destroySource;
        int modeAfter; // unbinding leaves the reading order; a destroyed source resets it
    };
    // The case that destroys Source runs last, because the earlier case binds to it.
    for (const Case c : {Case{false, bdRightToLeft}, Case{true, bdLeftToRight}}) {
        TForm* form = Load(kMainForm);
        TXoFormLocalizer* l = LocalizerOf(form);
        Source->SetActiveLanguage(-1);
        // Language A brings right-to-left order and a translated caption.
        Show(l, 0);
        ASSERT_EQ(Find<TButton>(form, "Button1")->Caption(), "Gut");
        if (c.destroySource) {
            Source.reset();
        } else {
            l->SetSource(nullptr);
        }
        EXPECT_EQ(Find<TButton>(form, "Button1")->Caption(), "OK") << c.destroySource;
        EXPECT_EQ(form->BiDiMode(), c.modeAfter) << c.destroySource;
        // Either way, the buffer is emptied.
        EXPECT_EQ(l->Originals()->Count(), 0);
    }
}

TEST_F(FormLocalizer, StreamedOriginalsSurviveTheFirstSilentSwitch) {
    // The form text holds texts as they would look translated, plus a streamed buffer holding the
    // designed ones.
    constexpr const char* text = R"(object Form1: TForm
  Caption = 'Haupt'
  object Button1: TButton
    Caption = 'Gut'
  end
  object Localizer: TXoFormLocalizer
    Originals.Strings = (
      'Caption="Main"'
      'Button1.Caption="O"#13#10"K"')
  end
end
)";
    TForm* form = Load(text);
    TXoFormLocalizer* l = LocalizerOf(form);
    ASSERT_EQ(l->Originals()->Count(), 2);
    Store.Set("A", "Form1", {"Button1.Caption=Gut"});
    Show(l, 0); // the first assignment: localizes without LanguageChanging
    // Button1's caption is already buffered, so the switch adds no line and keeps the streamed
    // value.
    EXPECT_EQ(l->Originals()->Count(), 2);
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(form->Caption(), "Main");
    // The buffered #13#10 comes back as a line break.
    EXPECT_EQ(Find<TButton>(form, "Button1")->Caption(), "O\r\nK");
    EXPECT_EQ(l->Originals()->Count(), 0);
}

TEST_F(FormLocalizer, LocalizerIsWrittenAndReadBackWithItsConfiguration) {
    TForm* form = Load(kMainForm);
    TXoFormLocalizer* l = LocalizerOf(form);
    l->PropNames()->Add("Items");
    l->Excluded()->Add("Label1");
    l->SetSaveOptions(XoSaveOptionSet({soSaveEmpty, soIncludeFrames}));
    l->Originals()->Add("Caption=\"Main\"");
    // Written with all its changed configuration and read back as a second form.
    const String text = WriteComponentToText(form);
    TForm* again = Load(text.c_str());
    // Both trees must match, down to the localizer.
    EXPECT_TRUE(SameComponentTree(form, again)) << text;
    TXoFormLocalizer* read = LocalizerOf(again);
    EXPECT_EQ(read->SaveOptions(), l->SaveOptions());
    EXPECT_EQ(Joined(read->Excluded()), "Label1");
    EXPECT_EQ(Joined(read->PropNames()), "Caption|Hint|Items");
    EXPECT_EQ(Joined(read->Originals()), "Caption=\"Main\"");
}

} // namespace
// --- lists kept sorted by their control, and writes that fail ---------------------------------------

constexpr const char* kSortedForm = R"(object Form1: TForm
  Caption = 'Fruit'
  object ListBox1: TListBox
    Items.Strings = ('Cherry' 'Apple' 'Banana')
    Sorted = True
  end
  object Combo1: TComboBox
    Style = csDropDownList
    Items.Strings = ('Cherry' 'Apple' 'Banana')
    Sorted = True
  end
  object Localizer: TXoFormLocalizer
    PropNames.Strings = ('Caption' 'Hint' 'Items')
  end
end
)";

// Through two languages and back: each translation arrives whole and sorted (a translated item
// equal to another item included), the selection keeps its position, and the original language
// gives back the designed items.
TEST_F(FormLocalizer, SortedListsTakeTranslationsAndGiveBackTheirItems) {
    TForm* form = Load(kSortedForm);
    auto* list = Find<TListBox>(form, "ListBox1");
    auto* combo = Find<TComboBox>(form, "Combo1");
    // The controls sort the designed items when the form is read.
    ASSERT_EQ(list->Items()->CommaText(), "Apple,Banana,Cherry");
    // Selections are kept by position, which every step below must preserve.
    list->SetItemIndex(2);
    combo->SetItemIndex(1);
    // Switched to the original language first, then bound.
    Source->SetActiveLanguage(-1);
    LocalizerOf(form)->SetSource(Source.get());

    // In English "Banana" reads as "Apple" (equal to another item); German names them all anew.
    Store.Set("A", "Form1", {"ListBox1.Items=Apple,Apple,Cherry", "Combo1.Items=Apple,Apple,Cherry"});
    Store.Set("B", "Form1", {"ListBox1.Items=Kirsche,Apfel,Banane",
                             "Combo1.Items=Kirsche,Apfel,Banane"});
    struct TStep {
        int Language;
        const char* Items;
    };
    for (const TStep& step : {TStep{0, "Apple,Apple,Cherry"}, TStep{1, "Apfel,Banane,Kirsche"},
                              TStep{-1, "Apple,Banana,Cherry"}}) {
        SCOPED_TRACE(step.Language);
        // A's items arrive as given, two equal items included. B's are sorted on arrival. The
        // original language brings back the designed items.
        Source->SetActiveLanguage(step.Language);
        EXPECT_EQ(list->Items()->CommaText(), step.Items);
        EXPECT_EQ(combo->Items()->CommaText(), step.Items);
        EXPECT_EQ(list->ItemIndex(), 2);
        EXPECT_EQ(combo->ItemIndex(), 1);
        // The combo's text follows its selected item through each translation.
        EXPECT_EQ(combo->Text(), combo->Items()->Get(1));
    }
    EXPECT_TRUE(list->Sorted());
    EXPECT_EQ(LocalizerOf(form)->Originals()->Count(), 0);
}

// One property refuses its write (a handler of its list raises): it keeps its text, everything
// else of that form and the other form is localized, the changed notice goes out, and then the
// error names the property. The original language restores everything.
TEST_F(FormLocalizer, AFailingWriteDoesNotStopTheSwitch) {
    TForm* first = Load(kSortedForm);
    TForm* second = Load(kMainForm);
    // Both texts name their form Form1, so renaming the second gives it its own section.
    second->SetName("Form2");
    for (TForm* form : {first, second}) {
        LocalizerOf(form)->SetSource(Source.get());
    }
    Source->SetActiveLanguage(-1);
    // The cast assumes the combo keeps its items in a TStringList, whose change notice can be made
    // to raise.
    auto* locked = static_cast<TStringList*>(Find<TComboBox>(first, "Combo1")->Items());
    // Every change to the combo's items now raises, so writing Combo1.Items fails.
    locked->OnChanging = [](TObject*) { throw Exception("the list is locked"); };
    Store.Set("A", "Form1", {"Caption=Obst", "Combo1.Items=Kirsche,Apfel,Banane",
                             "ListBox1.Items=Kirsche,Apfel,Banane"});
    Store.Set("A", "Form2", {"Caption=Haupt", "Button1.Caption=Gut"});
    Store.TakeLog();

    // The error comes out of the switch only after it completes. The language is active, the
    // Changed notice was logged, and every other value of both forms is applied.
    EXPECT_EQ(MessageOf([&] { Source->SetActiveLanguage(0); }),
              "Cannot localize Combo1.Items: the list is locked");
    EXPECT_EQ(Source->ActiveLanguage(), 0);
    EXPECT_NE(Store.TakeLog().find("Changed"), String::npos);
    // The refused list keeps its designed, sorted items.
    EXPECT_EQ(Find<TComboBox>(first, "Combo1")->Items()->CommaText(), "Apple,Banana,Cherry");
    EXPECT_EQ(Find<TListBox>(first, "ListBox1")->Items()->CommaText(), "Apfel,Banane,Kirsche");
    EXPECT_EQ(first->Caption(), "Obst");
    EXPECT_EQ(second->Caption(), "Haupt");
    EXPECT_EQ(Find<TButton>(second, "Button1")->Caption(), "Gut");

    // Unlocked before restoring, so the original language can write every value.
    locked->OnChanging = nullptr;
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(first->Caption(), "Fruit");
    EXPECT_EQ(Find<TListBox>(first, "ListBox1")->Items()->CommaText(), "Apple,Banana,Cherry");
    EXPECT_EQ(second->Caption(), "Main");
    EXPECT_EQ(Find<TButton>(second, "Button1")->Caption(), "OK");
}

} // namespace xo
