/*
 * Tests a language source that hands every read, write and notification to sixteen assignable
 * handlers, by having each handler append a line to a log and comparing the log with the expected
 * sequence. A small form localizer takes part in the source's language-change protocol, so the
 * tests can check how texts are buffered and restored and how settings are read inside a "General
 * Settings" section bracket. The fixture builds the form fmMain with two languages, arms the
 * source, and attaches the recorders last. Each test drains the log with Take between steps. Later
 * tests cover assignment, published properties, class registration and a form-file round trip.
 */
#include "suite/XoLocalUserSource.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/FormFiles.h"
#include "suite/XoLocalUtils.h"

using namespace xo;

namespace {

using TLines = std::vector<std::string>;

// Collects formatted lines in call order. Take hands back everything recorded so far and leaves
// the log empty, so each expectation sees only the calls made since the previous Take.
struct TLog {
    TLines Lines;
    template <class... A>
    void Add(std::string_view format, const A&... args) {
        Lines.push_back(Format(format, args...));
    }
    // std::exchange moves the vector out and puts an empty one in its place, so a second Take
    // straight after the first returns {}.
    TLines Take() { return std::exchange(Lines, {}); }
};

// A form localizer in miniature, taking part in the protocol as the real one does: it buffers the
// form's texts when the original language is left, localizes by reading the settings and then its
// form's section (named after the owner), restores at the original language, and saves its texts
// under their property paths.
class TMiniFormLocalizer : public TXoCustomLocalizer {
    XO_CLASS(TMiniFormLocalizer, TXoCustomLocalizer)

    explicit TMiniFormLocalizer(TComponent* owner) : TXoCustomLocalizer(owner) {}

    // Reads settings and strings only when the active language is a valid index. Otherwise, as at
    // -1, it resets to left-to-right and the default charset and restores the buffered texts,
    // without asking the source anything.
    void Localize() override {
        TXoCustomLanguageSource* source = Source();
        if (source != nullptr && source->ActiveLanguage() >= 0 &&
            source->ActiveLanguage() < source->Languages()->Count()) {
            BiDiMode = source->ActiveSettings()->BiDiMode();
            CharSet = source->ActiveSettings()->FontCharSet();
            TStringList lines;
            // The section is set to the owner's name only after the two settings reads, which
            // switch to General Settings and back on their own; this is the order Localizing
            // expects.
            source->SetFormSection(Owner()->Name());
            source->LoadStrings(&lines);
            for (int i = 0; i < lines.Count(); ++i) {
                // Each name=value line adds or overwrites one entry, and entries the source does
                // not mention are kept. For example, "laTitle.Caption=Welcome" adds a third key
                // next to Caption and Button1.Caption.
                Texts[lines.Names(i)] = lines.Values(lines.Names(i));
            }
        } else {
            BiDiMode = bdLeftToRight;
            CharSet = DEFAULT_CHARSET;
            Restore();
        }
    }
    // Buffers only when leaving the original language (-1) for a real index, so moving between two
    // languages keeps the first buffer. Sequence1 logs the buffer line before
    // OnLanguageChanging(1), so the source notifies its localizers before raising that handler.
    void LanguageChanging(int index, bool& allow) override {
        inherited::LanguageChanging(index, allow);
        if ((Source() == nullptr || Source()->ActiveLanguage() == -1) && index >= 0) {
            Log->Add("form buffers its texts");
            Originals = Texts;
        }
    }
    // Restoring before the base call puts the original texts back before the source raises
    // OnLanguageChanged; Sequence3 expects "form restores its texts" just ahead of it.
    void LanguageChanged() override {
        if (Source() == nullptr || Source()->ActiveLanguage() == -1) {
            Restore();
        }
        inherited::LanguageChanged();
    }
    // The base Save runs after the section is set, and its clear (when ClearBeforeSave is on)
    // therefore follows OnSetFormSection(fmMain) in Sequence4. At the original language it stops
    // after the base call and saves no strings.
    void Save() override {
        Source()->SetFormSection(Owner()->Name());
        inherited::Save();
        if (Source()->ActiveLanguage() < 0) {
            return;
        }
        // std::map iterates its keys in sorted order, so "Button1.Caption" is saved before
        // "Caption", the order Sequence4 expects. Setting the section again before each string
        // raises nothing, because an unchanged section produces no OnSetFormSection.
        for (const auto& [path, value] : Texts) {
            Source()->SetFormSection(Owner()->Name());
            Source()->SaveString(path, value);
        }
    }

    // Must point at a log before any language change that buffers or restores texts; the fixture
    // sets it before SetSource.
    TLog* Log = nullptr;
    std::map<String, String> Texts;
    // Holds entries only between leaving the original language and returning to it; Restore
    // empties it again.
    std::map<String, String> Originals;
    TBiDiMode BiDiMode = bdLeftToRight;
    TFontCharset CharSet = DEFAULT_CHARSET;

private:
    // Does nothing while nothing is buffered, so reaching -1 without an earlier switch, as the
    // fixture's arming does, logs nothing.
    void Restore() {
        if (!Originals.empty()) {
            Log->Add("form restores its texts");
            Texts = std::exchange(Originals, {});
        }
    }
};

XO_PUBLISH(TMiniFormLocalizer) {}

// Sets every one of the sixteen handlers to record its call, with the values it receives.
void RecordEvents(TXoUserLanguageSource& source, TLog& log) {
    source.OnClear = [&log](TObject*) { log.Add("OnClear"); };
    source.OnClearAll = [&log](TObject*) { log.Add("OnClearAll"); };
    // The getters receive the current value by reference, so each log line shows what the source
    // passes in; with no prior writes that is 0 for BiDiMode and 1 for the charset.
    source.OnGetBiDiMode = [&log](TObject*, TBiDiMode& mode) {
        log.Add("OnGetBiDiMode(%d)", int(mode));
    };
    source.OnGetFontCharSet = [&log](TObject*, TFontCharset& charSet) {
        log.Add("OnGetFontCharSet(%d)", int(charSet));
    };
    source.OnGetFormSection = [&log](TObject*, String& section) {
        // An empty section is logged as "OnGetFormSection()", which is what Localizing("") expects
        // on the first switch.
        log.Add("OnGetFormSection(%s)", section);
    };
    source.OnLanguageChanged = [&log](TObject*) { log.Add("OnLanguageChanged"); };
    source.OnLanguageChanging = [&log](TObject*, int index, bool&) {
        log.Add("OnLanguageChanging(%d)", index);
    };
    source.OnLanguageClose = [&log](TObject*) { log.Add("OnLanguageClose"); };
    source.OnLanguageOpen = [&log](TObject*) { log.Add("OnLanguageOpen"); };
    source.OnLoadString = [&log](TObject*, const String& name, String& value) {
        log.Add("OnLoadString(%s, %s)", name, value);
    };
    source.OnLoadStrings = [&log](TObject*, TStrings* strings) {
        // Logs only the count, so Localizing expects "0 lines" when no handler adds any.
        log.Add("OnLoadStrings(%d lines)", strings->Count());
    };
    source.OnSaveString = [&log](TObject*, const String& name, const String& value) {
        log.Add("OnSaveString(%s, %s)", name, value);
    };
    source.OnSaveStrings = [&log](TObject*, TStrings* strings) {
        log.Add("OnSaveStrings(%d lines)", strings->Count());
    };
    source.OnSetBiDiMode = [&log](TObject*, TBiDiMode mode) {
        log.Add("OnSetBiDiMode(%d)", int(mode));
    };
    source.OnSetFontCharSet = [&log](TObject*, TFontCharset charSet) {
        log.Add("OnSetFontCharSet(%d)", int(charSet));
    };
    source.OnSetFormSection = [&log](TObject*, const String& section) {
        log.Add("OnSetFormSection(%s)", section);
    };
}

// The form fmMain with a user source (English, Dutch) and a form localizer, armed by a first
// assignment of the original language, with every handler recording.
class UserSource : public ::testing::Test {
protected:
    // Handlers are attached after arming and SetSource, so nothing done during setup reaches the
    // log.
    void SetUp() override {
        Form.reset(Create<TComponent>(nullptr));
        Form->SetName("fmMain");
        Source = Create<TXoUserLanguageSource>(Form.get());
        Source->Languages()->Add("English=UserFiles\\english.lst");
        Source->Languages()->Add("Dutch=UserFiles\\dutch.lst");
        Localizer = Create<TMiniFormLocalizer>(Form.get());
        Localizer->Log = &Log;
        Localizer->Texts = {{"Caption", "Demo"}, {"Button1.Caption", "Close"}};
        Localizer->SetSource(Source);
        // This first assignment of -1 arms the source; the localizer has nothing buffered, so it
        // logs nothing.
        Source->SetActiveLanguage(-1);
        RecordEvents(*Source, Log);
    }

    // What localizing the form asks of the source, the section in use being `section`: each
    // setting read inside its "General Settings" bracket, then the form's own section.
    static TLines Localizing(const String& section) {
        // For each setting read, the source saves the current section through OnGetFormSection,
        // switches to General Settings, loads the value as a string, switches back, and then
        // raises the getter. The loaded defaults are "0" and "DEFAULT_CHARSET".
        TLines lines = {"OnGetFormSection(" + section + ")",
                        "OnSetFormSection(General Settings)",
                        "OnLoadString(BiDiMode, 0)",
                        "OnSetFormSection(" + section + ")",
                        "OnGetBiDiMode(0)",
                        "OnGetFormSection(" + section + ")",
                        "OnSetFormSection(General Settings)",
                        "OnLoadString(FontCharSet, DEFAULT_CHARSET)",
                        "OnSetFormSection(" + section + ")",
                        "OnGetFontCharSet(1)"};
        // When the section is already fmMain, the localizer's SetFormSection is an exact repeat
        // and raises nothing. Sequence1 starts at section "" and gets the extra line; Sequence2
        // starts at fmMain and does not.
        if (section != "fmMain") {
            lines.push_back("OnSetFormSection(fmMain)");
        }
        lines.push_back("OnLoadStrings(0 lines)");
        return lines;
    }

    static TLines Concat(std::initializer_list<TLines> parts) {
        TLines all;
        for (const TLines& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    TLog Log;
    TOwned<TComponent> Form;
    TXoUserLanguageSource* Source = nullptr;
    TMiniFormLocalizer* Localizer = nullptr;
};

// From the original language there is no OnLanguageClose, because no language is open yet; the
// localizer buffers before the source raises changing.
TEST_F(UserSource, Sequence1_FromTheOriginalLanguageToALanguage) {
    Source->SetActiveLanguage(1);
    EXPECT_EQ(Log.Take(), Concat({{"form buffers its texts", "OnLanguageChanging(1)",
                                   "OnLanguageOpen"},
                                  Localizing(""),
                                  {"OnLanguageChanged"}}));
}

// An open language is closed before changing is raised and the next one is opened.
TEST_F(UserSource, Sequence2_FromOneLanguageToAnother) {
    Source->SetActiveLanguage(0);
    Log.Take();
    Source->SetActiveLanguage(1);
    EXPECT_EQ(Log.Take(), Concat({{"OnLanguageClose", "OnLanguageChanging(1)", "OnLanguageOpen"},
                                  Localizing("fmMain"),
                                  {"OnLanguageChanged"}}));
}

// Returning to -1 raises no open and no settings reads, because Localize takes its else-branch.
// Restore then discards the edited Caption and brings back "Demo".
TEST_F(UserSource, Sequence3_BackToTheOriginalLanguage) {
    Source->SetActiveLanguage(1);
    Localizer->Texts["Caption"] = "Demo (nl)";
    Log.Take();
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Log.Take(), (TLines{"OnLanguageClose", "OnLanguageChanging(-1)",
                                  "form restores its texts", "OnLanguageChanged"}));
    EXPECT_EQ(Localizer->Texts["Caption"], "Demo");
}

// The source's Save replaces the current section "Additional Strings" with fmMain through the
// localizer. The second, direct Save raises no OnSetFormSection, because the section is already
// fmMain, and no OnClear, because clearing is now off.
TEST_F(UserSource, Sequence4_SavingAForm) {
    Source->SetActiveLanguage(1);
    Source->SetFormSection("Additional Strings");
    Localizer->SetClearBeforeSave(true);
    Log.Take();
    Source->Save();
    EXPECT_EQ(Log.Take(), (TLines{"OnSetFormSection(fmMain)", "OnClear",
                                  "OnSaveString(Button1.Caption, Close)",
                                  "OnSaveString(Caption, Demo)"}));

    Localizer->SetClearBeforeSave(false);
    Localizer->Save();
    EXPECT_EQ(Log.Take(), (TLines{"OnSaveString(Button1.Caption, Close)",
                                  "OnSaveString(Caption, Demo)"}));
}

// At an open language, each setter writes its value as a string under General Settings and then
// raises the setter handler; 177 is written as HEBREW_CHARSET.
TEST_F(UserSource, Sequence5_WritingTheSettings) {
    Source->SetActiveLanguage(1);
    Log.Take();
    Source->ActiveSettings()->SetBiDiMode(bdRightToLeft);
    Source->ActiveSettings()->SetFontCharSet(177);
    EXPECT_EQ(Log.Take(),
              (TLines{"OnGetFormSection(fmMain)", "OnSetFormSection(General Settings)",
                      "OnSaveString(BiDiMode, 1)", "OnSetFormSection(fmMain)", "OnSetBiDiMode(1)",
                      "OnGetFormSection(fmMain)", "OnSetFormSection(General Settings)",
                      "OnSaveString(FontCharSet, HEBREW_CHARSET)", "OnSetFormSection(fmMain)",
                      "OnSetFontCharSet(177)"}));

    // At the original language the setters only raise their handlers and save nothing;
    // bdRightToLeftNoAlign is logged as 2.
    Source->SetActiveLanguage(-1);
    Log.Take();
    Source->ActiveSettings()->SetBiDiMode(bdRightToLeftNoAlign);
    Source->ActiveSettings()->SetFontCharSet(204);
    EXPECT_EQ(Log.Take(), (TLines{"OnSetBiDiMode(2)", "OnSetFontCharSet(204)"}));
}

// At -1, reading loads nothing from a section. The getter is handed the value stored by the
// earlier setter, so OnGetBiDiMode sees 1 while the charset keeps its default.
TEST_F(UserSource, Sequence6_ReadingTheSettingsAtTheOriginalLanguage) {
    Source->ActiveSettings()->SetBiDiMode(bdRightToLeft);
    Log.Take();
    EXPECT_EQ(Source->ActiveSettings()->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(Source->ActiveSettings()->FontCharSet(), DEFAULT_CHARSET);
    EXPECT_EQ(Log.Take(), (TLines{"OnGetBiDiMode(1)", "OnGetFontCharSet(1)"}));
}

TEST_F(UserSource, ALoadStringsHandlerLocalizesTheForm) {
    Source->OnLoadStrings = [](TObject*, TStrings* strings) {
        strings->Add("laTitle.Caption=Welcome");
    };
    Source->SetActiveLanguage(0);
    EXPECT_EQ(Localizer->Texts["laTitle.Caption"], "Welcome");

    // LoadStrings appends to the caller's list, so "kept=1" stays first.
    TStringList lines; // the source adds to what the caller passes
    lines.Add("kept=1");
    Source->LoadStrings(&lines);
    EXPECT_EQ(lines.Text(), "kept=1\r\nlaTitle.Caption=Welcome\r\n");
}

// Each case answers only the BiDiMode read inside General Settings. "1" and "3" map to their
// modes, while the out-of-range "7" and the non-numeric "abc" both fall back to left-to-right.
TEST_F(UserSource, ALoadStringHandlerSetsTheReadingOrder) {
    const std::pair<const char*, TBiDiMode> cases[] = {
        {"1", bdRightToLeft}, {"3", bdRightToLeftReadingOnly}, {"7", bdLeftToRight},
        {"abc", bdLeftToRight}};
    for (const auto& [answer, mode] : cases) {
        // The init-capture copies the bound answer into the lambda, so each case's handler returns
        // its own value.
        Source->OnLoadString = [&, answer = answer](TObject*, const String& name, String& value) {
            if (name == "BiDiMode" && Source->GetFormSection() == "General Settings") {
                value = answer;
            }
        };
        Source->SetActiveLanguage(0);
        EXPECT_EQ(Localizer->BiDiMode, mode) << answer;
        // Leaving for -1 resets the localizer to left-to-right through Localize's else-branch,
        // whatever the last answer was.
        Source->SetActiveLanguage(-1);
        EXPECT_EQ(Localizer->BiDiMode, bdLeftToRight);
    }
}

// A getter handler overrides the stored section for every caller; once it is removed,
// GetFormSection returns the stored "fmAbout" again.
TEST_F(UserSource, AGetFormSectionHandlerAnswersForEveryForm) {
    Source->OnGetFormSection = [](TObject*, String& section) { section = "Common"; };
    Source->OnSetFormSection = nullptr;
    Source->SetFormSection("fmAbout");
    EXPECT_EQ(Source->GetFormSection(), "Common");
    Source->OnGetFormSection = nullptr;
    EXPECT_EQ(Source->GetFormSection(), "fmAbout");
}

// The comparison is case-sensitive: the repeated "fmMain" raises nothing, but "FMMAIN" counts as a
// change.
TEST_F(UserSource, SetFormSectionComparesExactly) {
    Source->SetFormSection("fmMain");
    Source->SetFormSection("fmMain");
    Source->SetFormSection("FMMAIN");
    EXPECT_EQ(Log.Take(), (TLines{"OnSetFormSection(fmMain)", "OnSetFormSection(FMMAIN)"}));
}

// SaveStrings(nullptr) raises no handler; the log holds only the one OnSaveStrings for the real
// list.
TEST_F(UserSource, WritesReachTheirHandlers) {
    TStringList lines;
    lines.Add("a=1");
    Source->SaveString("sAppTitle", "Demo");
    Source->SaveStrings(&lines);
    Source->SaveStrings(nullptr);
    Source->Clear();
    Source->ClearAll();
    EXPECT_EQ(Log.Take(), (TLines{"OnSaveString(sAppTitle, Demo)", "OnSaveStrings(1 lines)",
                                  "OnClear", "OnClearAll"}));
    EXPECT_FALSE(Source->GetReadOnly());
    EXPECT_FALSE(Source->DesignTime());
}

// The error thrown by the open handler propagates to the caller after the index has already become
// 1, so no localizing and no OnLanguageChanged follow.
TEST_F(UserSource, AHandlerErrorPropagatesWithTheProtocolsConsequences) {
    Source->OnLanguageOpen = [](TObject*) { throw EFOpenError("Cannot open file %s", "x.lst"); };
    EXPECT_THROW(Source->SetActiveLanguage(1), EFOpenError);
    EXPECT_EQ(Source->ActiveLanguage(), 1);
    EXPECT_EQ(Log.Take(), (TLines{"form buffers its texts", "OnLanguageChanging(1)"}));
}

// After the assignment, the copy's handlers are the fixture's lambdas, so a write through the copy
// lands in the fixture's log.
TEST_F(UserSource, AssignCopiesAllSixteenHandlers) {
    TOwned<TXoUserLanguageSource> copy(Create<TXoUserLanguageSource>(nullptr));
    copy->Assign(Source);
    // The settings, then the form section, are read through this source's handlers.
    EXPECT_EQ(Log.Take(),
              (TLines{"OnGetBiDiMode(0)", "OnGetFontCharSet(1)", "OnGetFormSection()"}));
    int events = 0;
    // Counts the method-kind published properties. Exactly sixteen must exist, and every one must
    // be assigned on the copy.
    for (const TPropInfo* prop : copy->ClassType().Properties()) {
        if (prop->Kind == tkMethod) {
            ++events;
            EXPECT_TRUE(prop->MethodAssigned(*copy)) << prop->Name;
        }
    }
    EXPECT_EQ(events, 16);
    copy->SaveString("x", "y");
    EXPECT_EQ(Log.Take(), TLines{"OnSaveString(x, y)"});
}

// Assigned from a source at the original language, a source with a language open closes it
// through its own handlers first, exactly once: neither the assignment's new handlers nor its
// destruction close it again.
TEST_F(UserSource, AssignFromAnotherIndexClosesTheOpenLanguageOnce) {
    // The target's close adds 1 and the other source's adds 100, so a total of 101 or 100 would
    // show that the wrong handler ran or that close ran twice.
    int closed = 0;
    {
        TOwned<TXoUserLanguageSource> target(Create<TXoUserLanguageSource>(nullptr));
        target->Languages()->Add("English=english.lst");
        target->OnLanguageClose = [&](TObject*) { ++closed; };
        target->SetActiveLanguage(0);
        TOwned<TXoUserLanguageSource> other(Create<TXoUserLanguageSource>(nullptr));
        other->OnLanguageClose = [&](TObject*) { closed += 100; };
        target->Assign(other.get());
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(target->ActiveLanguage(), -1);
    }
    // Destroying the target after the scope ends raises no second close.
    EXPECT_EQ(closed, 1);
}

// Without handlers, LoadString returns the given default, LoadStrings leaves the list unchanged,
// and writes raise nothing.
TEST(UserSourceAlone, WithoutHandlersFindsNothingStoresNothingAndRaisesNothing) {
    TOwned<TXoUserLanguageSource> source(Create<TXoUserLanguageSource>(nullptr));
    source->Languages()->Add("English=e");
    EXPECT_EQ(source->LoadString("x", "d"), "d");
    TStringList lines;
    lines.Add("a=1");
    source->LoadStrings(&lines);
    EXPECT_EQ(lines.Text(), "a=1\r\n");
    EXPECT_NO_THROW({
        source->SaveString("x", "y");
        source->SaveStrings(&lines);
        source->Clear();
        source->ClearAll();
    });
    source->SetActiveLanguage(0);
    // The second round shows that the setters stored nothing, because without handlers the
    // settings read back as their defaults.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(source->ActiveSettings()->BiDiMode(), bdLeftToRight);
        EXPECT_EQ(source->ActiveSettings()->FontCharSet(), DEFAULT_CHARSET);
        source->ActiveSettings()->SetBiDiMode(bdRightToLeft);
        source->ActiveSettings()->SetFontCharSet(204);
    }
}

// Published order is Name and Tag first, then About, Languages, the sixteen events alphabetically,
// and _Version last.
TEST(UserSourceAlone, PublishesAboutLanguagesTheSixteenEventsAndVersionInOrder) {
    TLines names;
    for (const TPropInfo* prop : TXoUserLanguageSource::StaticClass().Properties()) {
        names.push_back(prop->Name);
    }
    EXPECT_EQ(names, (TLines{"Name", "Tag", "About", "Languages", "OnClear", "OnClearAll",
                             "OnGetBiDiMode", "OnGetFontCharSet", "OnGetFormSection",
                             "OnLanguageChanged", "OnLanguageChanging", "OnLanguageClose",
                             "OnLanguageOpen", "OnLoadString", "OnLoadStrings", "OnSaveString",
                             "OnSaveStrings", "OnSetBiDiMode", "OnSetFontCharSet",
                             "OnSetFormSection", "_Version"}));

    TOwned<TXoUserLanguageSource> source(Create<TXoUserLanguageSource>(nullptr));
    // About and _Version are published but not stored, so a form file never contains them.
    EXPECT_FALSE(GetPropInfo(*source, "About")->IsStored(*source));
    EXPECT_FALSE(GetPropInfo(*source, "_Version")->IsStored(*source));
}

TEST(UserSourceAlone, IsRegisteredForFormFiles) {
    // Registering twice must be tolerated, and the class must be found by name with a working
    // factory.
    RegisterXoLocalClasses();
    RegisterXoLocalClasses();
    const TClassInfo* info = FindClass("TXoUserLanguageSource");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->Factory(), nullptr);
    TOwned<TComponent> made(info->Factory()(nullptr));
    EXPECT_TRUE(Is<TXoUserLanguageSource>(made.get()));
}

// A form whose methods its form file binds to the sixteen events; each counts its calls.
class TUserForm : public TComponent {
    XO_CLASS(TUserForm, TComponent)

    explicit TUserForm(TComponent* owner) : TComponent(owner) {}

    // Every handler only counts its calls, so Calls totals the events raised through the form-file
    // bindings.
    void Notify(TObject*) { ++Calls; }
    void Changing(TObject*, int, bool&) { ++Calls; }
    void GetBiDi(TObject*, TBiDiMode&) { ++Calls; }
    void SetBiDi(TObject*, TBiDiMode) { ++Calls; }
    void GetCharSet(TObject*, TFontCharset&) { ++Calls; }
    void SetCharSet(TObject*, TFontCharset) { ++Calls; }
    void GetSection(TObject*, String&) { ++Calls; }
    void SetSection(TObject*, const String&) { ++Calls; }
    void LoadText(TObject*, const String&, String&) { ++Calls; }
    void SaveText(TObject*, const String&, const String&) { ++Calls; }
    void Lines(TObject*, TStrings*) { ++Calls; }

    int Calls = 0;
};

// These published names are the ones the form file uses, as in "OnClear = Notify".
XO_PUBLISH(TUserForm) {
    p.Method<void(TObject*)>("Notify", &TUserForm::Notify);
    p.Method<void(TObject*, int, bool&)>("Changing", &TUserForm::Changing);
    p.Method<void(TObject*, TBiDiMode&)>("GetBiDi", &TUserForm::GetBiDi);
    p.Method<void(TObject*, TBiDiMode)>("SetBiDi", &TUserForm::SetBiDi);
    p.Method<void(TObject*, TFontCharset&)>("GetCharSet", &TUserForm::GetCharSet);
    p.Method<void(TObject*, TFontCharset)>("SetCharSet", &TUserForm::SetCharSet);
    p.Method<void(TObject*, String&)>("GetSection", &TUserForm::GetSection);
    p.Method<void(TObject*, const String&)>("SetSection", &TUserForm::SetSection);
    p.Method<void(TObject*, const String&, String&)>("LoadText", &TUserForm::LoadText);
    p.Method<void(TObject*, const String&, const String&)>("SaveText", &TUserForm::SaveText);
    p.Method<void(TObject*, TStrings*)>("Lines", &TUserForm::Lines);
}

TEST(UserSourceAlone, AFormFileBindsEveryEventAndLoadsAtTheOriginalLanguageSilently) {
    RegisterXoLocalClasses();
    RegisterClass(TUserForm::StaticClass());
    const String text = "object fmUser: TUserForm\n"
                        "  object LangSource: TXoUserLanguageSource\n"
                        "    Languages.Strings = (\n"
                        "      'English=UserFiles\\english.lst'\n"
                        "      'Dutch=UserFiles\\dutch.lst')\n"
                        "    OnClear = Notify\n"
                        "    OnClearAll = Notify\n"
                        "    OnGetBiDiMode = GetBiDi\n"
                        "    OnGetFontCharSet = GetCharSet\n"
                        "    OnGetFormSection = GetSection\n"
                        "    OnLanguageChanged = Notify\n"
                        "    OnLanguageChanging = Changing\n"
                        "    OnLanguageClose = Notify\n"
                        "    OnLanguageOpen = Notify\n"
                        "    OnLoadString = LoadText\n"
                        "    OnLoadStrings = Lines\n"
                        "    OnSaveString = SaveText\n"
                        "    OnSaveStrings = Lines\n"
                        "    OnSetBiDiMode = SetBiDi\n"
                        "    OnSetFontCharSet = SetCharSet\n"
                        "    OnSetFormSection = SetSection\n"
                        "  end\n"
                        "end\n";
    // Reading the form must raise no event: Calls stays 0 and the source stays at -1 with both
    // languages.
    TOwned<TComponent> read(ReadComponentFromText(nullptr, text, "fmUser.xfm"));
    auto* form = dynamic_cast<TUserForm*>(read.get());
    ASSERT_NE(form, nullptr);
    auto* source = dynamic_cast<TXoUserLanguageSource*>(form->FindComponent("LangSource"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(form->Calls, 0);
    EXPECT_EQ(source->ActiveLanguage(), -1);
    EXPECT_EQ(source->Languages()->Count(), 2);

    // Writing the form back reproduces the input once the \r characters are removed, so events are
    // written in published order and unstored properties are left out.
    String written = WriteComponentToText(form);
    std::erase(written, '\r');
    EXPECT_EQ(written, text);

    // Loading armed the notifications: the first switch raises changing, open and changed.
    source->SetActiveLanguage(1);
    // Three calls: changing, open and changed. There is no close, because no language was open.
    EXPECT_EQ(form->Calls, 3);
}

} // namespace
