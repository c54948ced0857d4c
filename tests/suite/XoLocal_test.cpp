/*
 * Tests how language sources and localizers behave during switches, binding, destruction, settings
 * and streaming. A recording back end (TRecSource) over an in-memory map and a recording localizer
 * (TRecLocalizer) write every call they get into a TLog, and each test compares the log with the
 * exact sequence it expects. The Core fixture builds one form with source S1 and localizers L1 and
 * L2. The Streaming fixture registers the classes so form texts can create them. Components that
 * the form reader creates have no fixture to reach, so they find the log through CurrentLog, which
 * each fixture sets in SetUp before anything is created and clears in TearDown.
 */
#include "suite/XoLocal.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/FormFiles.h"
#include "suite/XoLocalUtils.h"

using namespace xo;

namespace {

using TLines = std::vector<std::string>;

// Every call and event of a test, in order.
struct TLog {
    // One formatted record per entry. Tests compare whole vectors, so both the order and the exact
    // text of each entry matter.
    TLines Lines;
    template <class... A>
    void Add(std::string_view format, const A&... args) {
        // Each entry is formatted at the moment of the call, so the names and indices it shows are
        // the ones current then.
        Lines.push_back(Format(format, args...));
    }
    // Returns what was recorded and leaves the log empty. Tests call it to drop setup records, so
    // each expectation covers only what happened since the previous Take.
    TLines Take() { return std::exchange(Lines, {}); }
};

// The log of the running test; components that a form file creates record into it.
TLog* CurrentLog = nullptr;

// Returns the message of an exception of type E thrown by action, and lets any other exception
// type propagate. If nothing is thrown it returns a marker text, so an EXPECT_EQ shows a mismatch
// instead of passing.
template <class E, class F>
std::string MessageOf(F action) {
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return "<nothing raised>";
}

// Null gives "none", so log lines show when a localizer is called without a source, as in "L3
// changing 2 none" during binding.
String SourceTag(const TXoCustomLanguageSource* source) {
    return source == nullptr ? String("none") : source->Name();
}

// A back end over an in-memory map ("section/name" -> value) that records what reaches it. Its
// overrides call the base first, as back ends do.
class TRecSource : public TXoCustomLanguageSource {
    XO_CLASS(TRecSource, TXoCustomLanguageSource)

    explicit TRecSource(TComponent* owner) : TXoCustomLanguageSource(owner) {}

    // The record is written after the base returns, so no line appears if the base throws. Opened
    // keeps the index so that the later close logs what was actually opened.
    void OpenLanguage() override {
        inherited::OpenLanguage();
        Opened = ActiveLanguage();
        Rec("%s open %d", Name(), Opened);
    }
    // Closes what it has open, whatever ActiveLanguage says.
    void CloseLanguage() override {
        inherited::CloseLanguage();
        Rec("%s close %d", Name(), Opened);
        // Reset so that a second close with nothing open logs "close -1".
        // AVetoComesAfterTheOldLanguageIsClosed depends on this.
        Opened = -1;
    }
    // The plain base reports read-only and refuses writes. This override is what lets the
    // fixture's sources store values unless a test sets ReadOnly.
    bool GetReadOnly() override { return ReadOnly; }
    void SetFormSection(const String& value) override {
        inherited::SetFormSection(value);
        // Section changes only through this call. Assign copies the form section without calling
        // it, which is why a test can see Section stay empty after Assign.
        Section = value;
    }
    // The base's result is the default after any OnLoadString handler has run, and it is used only
    // when the map has no "section/name" entry. For example, section "General Settings" and name
    // "BiDiMode" look up "General Settings/BiDiMode". Every call is logged, hits and misses alike.
    String LoadString(const String& name, const String& def) override {
        String result = inherited::LoadString(name, def);
        Rec("%s load %s/%s", Name(), Section, name);
        auto it = Storage.find(Section + "/" + name);
        return it == Storage.end() ? result : it->second;
    }
    void SaveString(const String& name, const String& value) override {
        // The base throws when the source is read-only or when OnSaveString throws. In either case
        // nothing below runs, so nothing is logged or stored.
        inherited::SaveString(name, value);
        Rec("%s save %s/%s=%s", Name(), Section, name, value);
        Storage[Section + "/" + name] = value;
    }
    void Clear() override {
        inherited::Clear();
        // Only records the call; the map keeps its entries.
        Rec("%s clear %s", Name(), Section);
    }

    // Defaults to the running test's log so that instances made by the form reader record too.
    // NewSource overwrites it with the fixture's log.
    TLog* Log = CurrentLog;
    bool ReadOnly = false;
    // -1 while nothing is open.
    int Opened = -1;
    String Section;
    // Keyed by "section/name", as LoadString and SaveString build it.
    std::map<String, String> Storage;

private:
    template <class... A>
    void Rec(std::string_view format, const A&... args) {
        // Records are dropped when no log is attached.
        if (Log != nullptr) {
            Log->Add(format, args...);
        }
    }
};

// Lists the properties and events that the form reader and writer know for TRecSource. Only these
// names can appear in its form text, such as ActiveLanguage, Languages.Strings and the two change
// events.
XO_PUBLISH(TRecSource) {
    using B = TXoCustomLanguageSource;
    TXoSourcePublisher<TRecSource> x(p);
    x.About()
        .ActiveLanguage()
        .ActiveSettings()
        .Languages()
        .OriginalName()
        .Event("OnLanguageChanged", &B::OnLanguageChanged)
        .Event("OnLanguageChanging", &B::OnLanguageChanging)
        .Version();
}

// A localizer that records the four calls a source makes, with the source it sees at the time.
class TRecLocalizer : public TXoCustomLocalizer {
    XO_CLASS(TRecLocalizer, TXoCustomLocalizer)

    explicit TRecLocalizer(TComponent* owner) : TXoCustomLocalizer(owner) {}

    // Does not call the base. It records the bound source and that source's active language at the
    // time of the call, then runs OnLocalize, which tests use to free or unbind localizers in the
    // middle of a pass.
    void Localize() override {
        if (Source() != nullptr) {
            Rec("%s localize %s@%d", Name(), SourceTag(Source()), Source()->ActiveLanguage());
        } else {
            Rec("%s localize none", Name());
        }
        if (OnLocalize) {
            OnLocalize(this);
        }
    }
    void Save() override {
        // Recorded before the base runs, so "L1 save" comes before any clear the base makes when
        // ClearBeforeSave is set.
        Rec("%s save", Name());
        inherited::Save();
    }
    void LanguageChanging(int index, bool& allow) override {
        // Recorded before the base, so the log shows the source as it was before the change.
        // During binding that is "none".
        Rec("%s changing %d %s", Name(), index, SourceTag(Source()));
        inherited::LanguageChanging(index, allow);
    }
    void LanguageChanged() override {
        // Shows the source after the change, "none" after unbinding.
        Rec("%s changed %s", Name(), SourceTag(Source()));
        inherited::LanguageChanged();
    }

    // Like the source's Log: the running test's log unless the fixture replaces it.
    TLog* Log = CurrentLog;
    // Run at the end of each Localize call.
    TNotifyEvent OnLocalize;

private:
    template <class... A>
    void Rec(std::string_view format, const A&... args) {
        if (Log != nullptr) {
            Log->Add(format, args...);
        }
    }
};

XO_PUBLISH(TRecLocalizer) {
    TXoLocalizerPublisher<TRecLocalizer> x(p);
    // Publishes Source, so form text can bind a localizer with "Source = S1", along with
    // ClearBeforeSave and the change events.
    x.About().Source().ClearBeforeSave().OnLanguageChanging().OnLanguageChanged().Version();
}

// A form owning one source (S1: English, Dutch, German) and two localizers bound to it, all
// recording into one log. The source's own change handlers record too.
class Core : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any component is created, so the default Log of each component points here.
        CurrentLog = &Log;
        Form.reset(Create<TComponent>(nullptr));
        Form->SetName("fmMain");
        S1 = NewSource("S1", {"English=Languages\\english.lng", "Dutch=Languages\\dutch.lng",
                              "German=Languages\\german.lng"});
        L1 = NewLocalizer("L1");
        L2 = NewLocalizer("L2");
        L1->SetSource(S1);
        L2->SetSource(S1);
        // Drops the setup records, so every Core test starts with an empty log.
        Log.Take();
    }
    void TearDown() override {
        // The form is freed while Log still lives, so destruction records still have a log to go
        // into. CurrentLog is cleared only afterwards.
        Form.reset();
        CurrentLog = nullptr;
    }

    TRecSource* NewSource(const String& name, std::initializer_list<const char*> languages,
                          TComponent* owner = nullptr) {
        // Owner defaults to the fixture's form, so the source is freed with the form.
        auto* source = Create<TRecSource>(owner != nullptr ? owner : Form.get());
        source->SetName(name);
        source->Log = &Log;
        for (const char* line : languages) {
            source->Languages()->Add(line);
        }
        // The source's own handler is the only place in these tests where a change can be refused.
        // It refuses while VetoChange is set.
        source->OnLanguageChanging = [this](TObject* sender, int index, bool& allow) {
            Log.Add("%s OnLanguageChanging %d", static_cast<TComponent*>(sender)->Name(), index);
            if (VetoChange) {
                allow = false;
            }
        };
        source->OnLanguageChanged = [this](TObject* sender) {
            Log.Add("%s OnLanguageChanged", static_cast<TComponent*>(sender)->Name());
        };
        return source;
    }

    TRecLocalizer* NewLocalizer(const String& name, TComponent* owner = nullptr) {
        // Owner defaults to the fixture's form. The localizer is not bound until a test calls
        // SetSource.
        auto* localizer = Create<TRecLocalizer>(owner != nullptr ? owner : Form.get());
        localizer->SetName(name);
        localizer->Log = &Log;
        return localizer;
    }

    TLog Log;
    // Read by the OnLanguageChanging handler of every source that NewSource makes.
    bool VetoChange = false;
    // Owns S1, L1 and L2 through ownership, so resetting it frees all three.
    TOwned<TComponent> Form;
    TRecSource* S1 = nullptr;
    TRecLocalizer* L1 = nullptr;
    TRecLocalizer* L2 = nullptr;
};

// --- The switch protocol ---------------------------------------------------------------------------

TEST_F(Core, FirstAssignmentLocalizesSilentlyLaterOnesAreNotified) {
    // The first assignment after creation opens and localizes with no changing or changed events.
    S1->SetActiveLanguage(0);
    EXPECT_EQ(Log.Take(), (TLines{"S1 open 0", "L1 localize S1@0", "L2 localize S1@0"}));

    // A notified switch runs in this order: close the old language, each localizer's changing, the
    // source's handler, open, localize every localizer, each changed, then the source's handler.
    S1->SetActiveLanguage(1);
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 0", "L1 changing 1 S1", "L2 changing 1 S1",
                                  "S1 OnLanguageChanging 1", "S1 open 1", "L1 localize S1@1",
                                  "L2 localize S1@1", "L1 changed S1", "L2 changed S1",
                                  "S1 OnLanguageChanged"}));

    // At -1 there is no open line, because the original texts need nothing opened.
    S1->SetActiveLanguage(-1);
    EXPECT_EQ(Log.Take(),
              (TLines{"S1 close 1", "L1 changing -1 S1", "L2 changing -1 S1",
                      "S1 OnLanguageChanging -1", "L1 localize S1@-1", "L2 localize S1@-1",
                      "L1 changed S1", "L2 changed S1", "S1 OnLanguageChanged"}));
}

TEST_F(Core, TheCurrentIndexDoesNothingButArmsTheNotifications) {
    // Already at -1, so nothing happens. The call still counts as the first assignment, so the
    // next switch is notified.
    S1->SetActiveLanguage(-1);
    EXPECT_EQ(Log.Take(), TLines{});

    S1->SetActiveLanguage(2);
    EXPECT_EQ(Log.Take(), (TLines{"L1 changing 2 S1", "L2 changing 2 S1",
                                  "S1 OnLanguageChanging 2", "S1 open 2", "L1 localize S1@2",
                                  "L2 localize S1@2", "L1 changed S1", "L2 changed S1",
                                  "S1 OnLanguageChanged"}));
    // Same index again: no call at all.
    S1->SetActiveLanguage(2);
    EXPECT_EQ(Log.Take(), TLines{});
}

TEST_F(Core, AnIndexOutsideTheLanguagesIsRefusedWithoutAnyChange) {
    S1->SetActiveLanguage(1);
    Log.Take();
    // 3 is one past the three languages and -2 is below the original. Each is refused before
    // anything is closed.
    for (int index : {3, -2, 100}) {
        EXPECT_EQ(MessageOf<EXoLocalError>([&] { S1->SetActiveLanguage(index); }),
                  Format("Index out of bounds (%d)", index));
        EXPECT_EQ(S1->ActiveLanguage(), 1);
    }
    EXPECT_EQ(Log.Take(), TLines{});
}

TEST_F(Core, AVetoComesAfterTheOldLanguageIsClosed) {
    S1->SetActiveLanguage(0);
    Log.Take();
    VetoChange = true;
    // The veto comes after the back end has closed 0, yet ActiveLanguage still reads 0.
    S1->SetActiveLanguage(1);
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 0", "L1 changing 1 S1", "L2 changing 1 S1",
                                  "S1 OnLanguageChanging 1"}));
    EXPECT_EQ(S1->ActiveLanguage(), 0);

    // Still armed: the next attempt is asked again. ActiveLanguage still names 0, so the back end
    // is told to close once more, with nothing open.
    VetoChange = false;
    S1->SetActiveLanguage(2);
    EXPECT_EQ(Log.Take(), (TLines{"S1 close -1", "L1 changing 2 S1", "L2 changing 2 S1",
                                  "S1 OnLanguageChanging 2", "S1 open 2", "L1 localize S1@2",
                                  "L2 localize S1@2", "L1 changed S1", "L2 changed S1",
                                  "S1 OnLanguageChanged"}));
}

TEST_F(Core, ALocalizerCannotVetoAndEachIsAskedWithAFreshFlag) {
    std::vector<bool> seen;
    // Each localizer sets allow to false, but the switch still happens. The recorded flags show
    // that each handler received true.
    auto refuse = [&](TObject*, int, bool& allow) {
        seen.push_back(allow);
        allow = false;
    };
    L1->OnLanguageChanging = refuse;
    L2->OnLanguageChanging = refuse;
    S1->SetActiveLanguage(-1);
    S1->SetActiveLanguage(1);
    EXPECT_EQ(S1->ActiveLanguage(), 1);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_EQ(Log.Take().back(), "S1 OnLanguageChanged");
}

TEST_F(Core, UpdateBracketReplaysTheLastChoiceOnce) {
    S1->SetActiveLanguage(0);
    Log.Take();
    S1->BeginUpdate();
    // Inside the bracket only the back end opens and closes; localizers and events hear nothing.
    S1->SetActiveLanguage(1);
    S1->SetActiveLanguage(2);
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 0", "S1 open 1", "S1 close 1", "S1 open 2"}));
    // EndUpdate replays the last choice as a full switch, so language 2 is closed and opened
    // again.
    S1->EndUpdate();
    EXPECT_FALSE(S1->Updating());
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 2", "L1 changing 2 S1", "L2 changing 2 S1",
                                  "S1 OnLanguageChanging 2", "S1 open 2", "L1 localize S1@2",
                                  "L2 localize S1@2", "L1 changed S1", "L2 changed S1",
                                  "S1 OnLanguageChanged"}));
}

TEST_F(Core, UpdateBracketReturningToTheLocalizedLanguageDoesNothingAtTheEnd) {
    S1->SetActiveLanguage(0);
    S1->BeginUpdate();
    S1->SetActiveLanguage(1);
    // Back at 0, the language that was localized when the bracket began, so EndUpdate has nothing
    // to do.
    S1->SetActiveLanguage(0);
    Log.Take();
    S1->EndUpdate();
    EXPECT_EQ(Log.Take(), TLines{});
    EXPECT_EQ(S1->ActiveLanguage(), 0);
}

TEST_F(Core, UpdateBracketStartedAtTheOriginalLanguageOpensTheChoiceASecondTime) {
    S1->SetActiveLanguage(-1);
    S1->BeginUpdate();
    S1->SetActiveLanguage(1);
    // Started at -1, so there is nothing to close. EndUpdate then opens 1 a second time.
    EXPECT_EQ(Log.Take(), TLines{"S1 open 1"});
    S1->EndUpdate();
    EXPECT_EQ(Log.Take(), (TLines{"L1 changing 1 S1", "L2 changing 1 S1",
                                  "S1 OnLanguageChanging 1", "S1 open 1", "L1 localize S1@1",
                                  "L2 localize S1@1", "L1 changed S1", "L2 changed S1",
                                  "S1 OnLanguageChanged"}));
}

TEST_F(Core, UpdateBracketHasNoNestingCount) {
    S1->BeginUpdate();
    S1->BeginUpdate();
    // One EndUpdate ends two BeginUpdate calls. The following assignment is still the first one,
    // so it is silent.
    S1->EndUpdate();
    EXPECT_FALSE(S1->Updating());
    S1->SetActiveLanguage(1);
    EXPECT_EQ(Log.Take(), (TLines{"S1 open 1", "L1 localize S1@1", "L2 localize S1@1"}));
}

TEST_F(Core, SetLanguagesCopiesTheLinesThenReturnsToTheOriginalLanguage) {
    // Assigning the source's own list keeps its three lines.
    S1->SetLanguages(S1->Languages());
    EXPECT_EQ(S1->Languages()->Count(), 3);

    TOwned<TStringList> other(Create<TStringList>());
    other->Add("French=fr");
    other->Add("Greek=el");
    S1->SetLanguages(other.get()); // at -1 and not armed yet: no event, but arms
    EXPECT_EQ(Log.Take(), TLines{});
    EXPECT_EQ(S1->Languages()->Text(), "French=fr\r\nGreek=el\r\n");

    other->Add("Hebrew=he");
    S1->SetActiveLanguage(1);
    Log.Take();
    // At language 1, a new list sends the source back to -1 through a full notified switch.
    S1->SetLanguages(other.get());
    EXPECT_EQ(S1->Languages()->Count(), 3);
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 1", "L1 changing -1 S1", "L2 changing -1 S1",
                                  "S1 OnLanguageChanging -1", "L1 localize S1@-1",
                                  "L2 localize S1@-1", "L1 changed S1", "L2 changed S1",
                                  "S1 OnLanguageChanged"}));
    EXPECT_EQ(S1->ActiveLanguage(), -1);
}

TEST_F(Core, AFailingBackEndStopsTheProtocolWithoutRollback) {
    S1->SetActiveLanguage(0);
    // The open throws after ActiveLanguage has already become 1, so no localize or changed step
    // follows and nothing is rolled back.
    S1->OnLanguageOpen = [](TObject*) { throw EFOpenError("Cannot open file %s", "x.lng"); };
    Log.Take();
    EXPECT_EQ(MessageOf<EFOpenError>([&] { S1->SetActiveLanguage(1); }), "Cannot open file x.lng");
    EXPECT_EQ(S1->ActiveLanguage(), 1);
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 0", "L1 changing 1 S1", "L2 changing 1 S1",
                                  "S1 OnLanguageChanging 1"}));
}

// --- Destruction -------------------------------------------------------------------------------------

TEST_F(Core, DestroyingASourceClosesThroughTheBackEndOnceThenItsLocalizersShowTheOriginals) {
    S1->SetActiveLanguage(1);
    Log.Take();
    // Freed at language 1: the back end is closed once, then each localizer is localized with no
    // source.
    S1->Free();
    // The platform tells the subscribers last first.
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 1", "L2 localize none", "L1 localize none"}));
    EXPECT_EQ(L1->Source(), nullptr);
    EXPECT_EQ(L2->Source(), nullptr);
}

TEST_F(Core, DestroyingTheOwnerClosesTheLanguageOnceAndLocalizesNobody) {
    S1->SetActiveLanguage(1);
    Log.Take();
    // Owner and localizers go together, so only the close is recorded; no localizer is called.
    Form.reset();
    EXPECT_EQ(Log.Take(), TLines{"S1 close 1"});
}

TEST_F(Core, ASourceAtTheOriginalLanguageClosesNothing) {
    // At -1 nothing is open, so only the localizers are told.
    S1->Free();
    EXPECT_EQ(Log.Take(), (TLines{"L2 localize none", "L1 localize none"}));
}

// --- Registry and passes -------------------------------------------------------------------------------

TEST_F(Core, AddLocalizerRegistersOnceAndLocalizesOnlyAtALanguage) {
    auto* l3 = NewLocalizer("L3");
    // Registering at -1 localizes nothing, and a null localizer is ignored.
    S1->AddLocalizer(l3);
    S1->AddLocalizer(nullptr);
    EXPECT_EQ(Log.Take(), TLines{});
    S1->RemoveLocalizer(l3);

    S1->SetActiveLanguage(1);
    Log.Take();
    S1->AddLocalizer(l3);
    // At a language, registering localizes once. The repeated add makes no second entry, so the
    // count stays three: L1, L2, L3.
    S1->AddLocalizer(l3);
    EXPECT_EQ(Log.Take(), TLines{"L3 localize none"}); // registered, but not bound by SetSource
    EXPECT_EQ(S1->LocalizerCount(), 3);
    EXPECT_EQ(S1->Localizers(2), l3);
}

TEST_F(Core, SaveAndLocalizeVisitEveryLocalizerInRegistrationOrder) {
    // Rebinding puts L1 at the end of the registry.
    L1->SetSource(nullptr);
    L1->SetSource(S1); // now registered after L2
    Log.Take();
    S1->Save();
    S1->Localize();
    EXPECT_EQ(Log.Take(),
              (TLines{"L2 save", "L1 save", "L2 localize S1@-1", "L1 localize S1@-1"}));
}

TEST_F(Core, ALocalizerRemovedDuringAPassIsNeverCalledAndTheOthersStillAre) {
    auto* l3 = NewLocalizer("L3");
    l3->SetSource(S1);
    auto* l4 = NewLocalizer("L4");
    // L1 destroys L2 and unbinds L3; L4 is still visited, a localizer registered meanwhile is not.
    L1->OnLocalize = [&](TObject*) {
        L2->Free();
        L2 = nullptr;
        l3->SetSource(nullptr);
        S1->AddLocalizer(l4);
    };
    auto* l5 = NewLocalizer("L5");
    l5->SetSource(S1);
    Log.Take();
    S1->Localize();
    EXPECT_EQ(Log.Take(), (TLines{"L1 localize S1@-1", "L5 localize S1@-1"}));
    EXPECT_EQ(S1->LocalizerCount(), 3);
}

TEST_F(Core, APassSurvivesALocalizerThatUnbindsItself) {
    // Unbinding inside its own localize call notifies L1 with changing -1 and changed with no
    // source. L2 is still visited afterwards.
    L1->OnLocalize = [&](TObject*) { L1->SetSource(nullptr); };
    S1->SetActiveLanguage(0);
    EXPECT_EQ(Log.Take(), (TLines{"S1 open 0", "L1 localize S1@0", "L1 changing -1 S1",
                                  "L1 changed none", "L2 localize S1@0"}));
}

// --- Language names and values ---------------------------------------------------------------------------

TEST_F(Core, LanguageNamesAndValues) {
    // Index -1 is the original: its name comes from OriginalName and it has no value.
    EXPECT_EQ(S1->GetLanguageName(-1), "Original");
    EXPECT_EQ(S1->GetLanguageValue(-1), "");
    EXPECT_EQ(S1->GetLanguageName(1), "Dutch");
    EXPECT_EQ(S1->GetLanguageValue(1), "Languages\\dutch.lng");

    // A value set at -1 is dropped. A name set at -1 becomes OriginalName and leaves the lines
    // unchanged.
    S1->SetLanguageValue(-1, "ignored");
    S1->SetLanguageName(-1, "Designed");
    EXPECT_EQ(S1->OriginalName(), "Designed");
    EXPECT_EQ(S1->Languages()->Count(), 3);

    S1->SetLanguageName(2, "Deutsch");
    EXPECT_EQ(S1->Languages()->Strings(2), "Deutsch=Languages\\german.lng");
    S1->SetLanguageValue(1, "nl.lng");
    EXPECT_EQ(S1->Languages()->Strings(1), "Dutch=nl.lng");
}

TEST_F(Core, LanguageValuesFollowTheFirstLineOfAName) {
    S1->Languages()->Clear();
    S1->Languages()->Add("English=a");
    S1->Languages()->Add("english=b");
    EXPECT_EQ(S1->GetLanguageValue(1), "a");
    S1->SetLanguageName(1, "British");
    EXPECT_EQ(S1->Languages()->Strings(1), "British=a");
    // An empty value removes the line, so only the renamed line is left.
    S1->SetLanguageValue(0, "");
    EXPECT_EQ(S1->Languages()->Text(), "British=a\r\n");
}

TEST_F(Core, LanguageNameAndValueAccessRefusesIndicesOutsideTheList) {
    const std::vector<std::pair<const char*, std::function<void(int)>>> operations = {
        {"GetLanguageName", [&](int i) { S1->GetLanguageName(i); }},
        {"SetLanguageName", [&](int i) { S1->SetLanguageName(i, "x"); }},
        {"GetLanguageValue", [&](int i) { S1->GetLanguageValue(i); }},
        {"SetLanguageValue", [&](int i) { S1->SetLanguageValue(i, "x"); }},
    };
    for (const auto& operation : operations) {
        // -1 is valid for all four accessors. One below it, or one past the last of the three
        // lines, is refused, and the lines stay unchanged.
        for (int index : {-2, 3}) {
            EXPECT_EQ(MessageOf<EXoLocalError>([&] { operation.second(index); }),
                      Format("Index out of bounds (%d)", index))
                << operation.first;
        }
    }
    EXPECT_EQ(S1->Languages()->Text(), "English=Languages\\english.lng\r\nDutch=Languages\\"
                                       "dutch.lng\r\nGerman=Languages\\german.lng\r\n");
}

// --- Storage operations of the base ------------------------------------------------------------------

TEST(CustomLanguageSource, PlainInstanceRefusesEveryWriteBeforeItsEvent) {
    // A plain base instance is read-only, so every write throws before its event runs. It also
    // reports design time.
    TOwned<TXoCustomLanguageSource> source(Create<TXoCustomLanguageSource>(nullptr));
    int events = 0;
    source->OnSaveString = [&](TObject*, const String&, const String&) { ++events; };
    source->OnSaveStrings = [&](TObject*, TStrings*) { ++events; };
    source->OnClear = [&](TObject*) { ++events; };
    source->OnClearAll = [&](TObject*) { ++events; };
    TStringList lines;
    const std::vector<std::function<void()>> writes = {
        [&] { source->SaveString("a", "b"); },
        [&] { source->SaveStrings(&lines); },
        [&] { source->Clear(); },
        [&] { source->ClearAll(); },
    };
    for (const auto& write : writes) {
        EXPECT_EQ(MessageOf<EXoLocalError>(write),
                  "Cannot write to source file (ReadOnly = True)!");
    }
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(source->GetReadOnly());
    EXPECT_TRUE(source->DesignTime());
}

TEST(CustomLanguageSource, ReadsPassTheDefaultsThroughTheirHandlers) {
    TOwned<TXoCustomLanguageSource> source(Create<TXoCustomLanguageSource>(nullptr));
    // With no handler the default comes back unchanged.
    EXPECT_EQ(source->LoadString("x", "d"), "d");
    source->OnLoadString = [](TObject*, const String& name, String& value) {
        value = name + ":" + value;
    };
    EXPECT_EQ(source->LoadString("x", "d"), "x:d");

    int loads = 0;
    source->OnLoadStrings = [&](TObject* sender, TStrings* strings) {
        EXPECT_EQ(sender, source.get());
        strings->Add("b=2");
        ++loads;
    };
    // A null list is skipped without calling the handler.
    source->LoadStrings(nullptr);
    EXPECT_EQ(loads, 0);
    TStringList lines;
    lines.Add("a=1");
    // The handler appends to the lines already in the list.
    source->LoadStrings(&lines);
    EXPECT_EQ(lines.Text(), "a=1\r\nb=2\r\n");
}

TEST(CustomLanguageSource, FormSectionEventsFireOnRealChangesOnly) {
    TOwned<TXoCustomLanguageSource> source(Create<TXoCustomLanguageSource>(nullptr));
    TLines seen;
    source->OnSetFormSection = [&](TObject*, const String& section) { seen.push_back(section); };
    source->SetFormSection("fmMain");
    // Setting the same value again fires no event. A change of case counts as a change.
    source->SetFormSection("fmMain");
    source->SetFormSection("FMMAIN");
    EXPECT_EQ(seen, (TLines{"fmMain", "FMMAIN"}));

    // The handler rewrites the result on each read; clearing it returns the stored section.
    source->OnGetFormSection = [](TObject*, String& section) { section = "Common/" + section; };
    EXPECT_EQ(source->GetFormSection(), "Common/FMMAIN");
    source->OnGetFormSection = nullptr;
    EXPECT_EQ(source->GetFormSection(), "FMMAIN");
}

// --- Assign ------------------------------------------------------------------------------------------

TEST_F(Core, AssignCopiesStateAndHandlersWithoutRunningTheProtocol) {
    S1->SetActiveLanguage(1);
    S1->SetOriginalName("Designed");
    S1->SetFormSection("fmAbout");
    S1->Storage["General Settings/BiDiMode"] = "1";
    S1->OnGetFormSection = [](TObject*, String& section) { section = "Common"; };
    auto* s2 = NewSource("S2", {});
    s2->OnLanguageChanging = nullptr;
    L2->SetSource(s2);
    Log.Take();

    // Assign copies the index, lines, original name and handlers without opening or localizing.
    // Settings are read through S1's back end, which shows up as two loads from S1's storage.
    s2->Assign(S1);
    EXPECT_EQ(s2->ActiveLanguage(), 1);
    EXPECT_EQ(s2->Languages()->Count(), 3);
    EXPECT_EQ(s2->OriginalName(), "Designed");
    EXPECT_EQ(s2->Section, ""); // the form section is copied without SetFormSection
    EXPECT_TRUE(static_cast<bool>(s2->OnLanguageChanging));
    EXPECT_TRUE(static_cast<bool>(s2->OnGetFormSection));
    s2->OnGetFormSection = nullptr;
    EXPECT_EQ(s2->GetFormSection(), "Common"); // taken through S1's handler
    // Only S1's settings were read (through its storage); nothing was opened or localized.
    EXPECT_EQ(Log.Take(), (TLines{"S1 load General Settings/BiDiMode",
                                  "S1 load General Settings/FontCharSet"}));
    // At -1 the settings live in s2 itself. BiDiMode holds the value copied from S1's stored "1".
    s2->SetActiveLanguage(-1);
    EXPECT_EQ(s2->ActiveSettings()->BiDiMode(), bdRightToLeft);

    TStringList foreign;
    EXPECT_EQ(MessageOf<EConvertError>([&] { s2->Assign(&foreign); }),
              "Cannot assign a TStringList to a TRecSource");
}

// --- Streaming, without form files ---------------------------------------------------------------

TEST_F(Core, AStreamedIndexIsAppliedSilentlyByLoaded) {
    struct TCase {
        int Languages;
        TLines Expected;
    };
    // The streamed index is applied at Loaded only when it falls inside the languages. With 5
    // languages, index 2 is opened and localized silently. With 2 languages it is dropped and the
    // source stays at -1.
    const TCase cases[] = {
        {5, {"S9 open 2", "L9 localize S9@2"}},
        {2, {}},
    };
    for (const TCase& c : cases) {
        auto* form = Create<TComponent>(Form.get());
        auto* source = NewSource("S9", {}, form);
        auto* localizer = NewLocalizer("L9", form);
        localizer->SetSource(source);
        TOwned<TStringList> lines(Create<TStringList>());
        for (int i = 0; i < c.Languages; ++i) {
            lines->Add(Format("Language%d=%d", i, i));
        }
        Log.Take();
        source->BeginLoading();
        source->SetActiveLanguage(2); // before the languages: recorded only
        source->SetLanguages(lines.get());
        source->EndReading();
        // Still -1 between EndReading and Loaded.
        EXPECT_EQ(source->ActiveLanguage(), -1);
        source->Loaded();
        EXPECT_EQ(Log.Take(), c.Expected) << c.Languages << " languages";
        form->Free();
        Log.Take();
    }
}

TEST_F(Core, AStreamedIndexOfMinusOneArmsTheNotifications) {
    S1->BeginLoading();
    // A streamed -1 counts as the first assignment, so the next switch is notified.
    S1->SetActiveLanguage(-1);
    S1->EndReading();
    S1->Loaded();
    S1->SetActiveLanguage(1);
    EXPECT_EQ(Log.Take().back(), "S1 OnLanguageChanged");
}

// --- Localizer binding ---------------------------------------------------------------------------

TEST_F(Core, BindingToASourceAtALanguageNotifiesBeforeTheSourceIsSetThenLocalizes) {
    S1->SetActiveLanguage(2);
    auto* l3 = NewLocalizer("L3");
    Log.Take();
    // Binding at a language notifies with no source yet, then with S1 as the source, then
    // localizes. L3 is registered third.
    l3->SetSource(S1);
    EXPECT_EQ(Log.Take(), (TLines{"L3 changing 2 none", "L3 changed S1", "L3 localize S1@2"}));
    EXPECT_EQ(S1->Localizers(2), l3);
}

TEST_F(Core, BindingToASourceAtTheOriginalLanguageOnlyRegisters) {
    auto* l3 = NewLocalizer("L3");
    l3->SetSource(S1);
    // Binding twice at -1 neither notifies nor registers twice.
    l3->SetSource(S1);
    EXPECT_EQ(Log.Take(), TLines{});
    EXPECT_EQ(S1->LocalizerCount(), 3);
}

TEST_F(Core, UnbindingFromALanguageNotifiesWithoutLocalizing) {
    S1->SetActiveLanguage(1);
    Log.Take();
    // Unbinding at a language notifies changing -1 and changed with no source, without localizing.
    L1->SetSource(nullptr);
    EXPECT_EQ(Log.Take(), (TLines{"L1 changing -1 S1", "L1 changed none"}));
    EXPECT_EQ(S1->LocalizerCount(), 1);
    S1->Localize();
    EXPECT_EQ(Log.Take(), TLines{"L2 localize S1@1"});
}

TEST_F(Core, MovingBetweenSourcesAtTheSameLanguageOnlyLocalizesThroughTheNewOne) {
    auto* s2 = NewSource("S2", {"English=e", "Dutch=d"});
    S1->SetActiveLanguage(1);
    s2->SetActiveLanguage(1);
    Log.Take();
    // Both sources are at 1, so the move only localizes through S2 and drops L1 from S1's
    // registry.
    L1->SetSource(s2);
    EXPECT_EQ(Log.Take(), TLines{"L1 localize S2@1"});
    EXPECT_EQ(S1->LocalizerCount(), 1);
    // No longer subscribed to S1: its destruction leaves L1 alone.
    S1->Free();
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 1", "L2 localize none"}));
    EXPECT_EQ(L1->Source(), s2);
}

TEST_F(Core, AHandlerThatRefusesTheBindingIsIgnored) {
    S1->SetActiveLanguage(1);
    auto* l3 = NewLocalizer("L3");
    // The localizer's refusal is ignored, and the binding and registration still happen.
    l3->OnLanguageChanging = [](TObject*, int, bool& allow) { allow = false; };
    l3->SetSource(S1);
    EXPECT_EQ(l3->Source(), S1);
    EXPECT_EQ(S1->LocalizerCount(), 3);
}

TEST_F(Core, FreeingTheLocalizerTakesItOutOfTheRegistry) {
    // The freed localizer leaves the registry, so later switches reach only L2.
    L1->Free();
    EXPECT_EQ(S1->LocalizerCount(), 1);
    S1->SetActiveLanguage(0);
    EXPECT_EQ(Log.Take(), (TLines{"S1 open 0", "L2 localize S1@0"}));
}

TEST_F(Core, ASourceOfAnotherOwnerIsFollowedThroughItsDestruction) {
    // The shared source belongs to another owner than the localizer. Freeing that owner still
    // reaches the localizer and clears its source.
    TOwned<TComponent> mainForm(Create<TComponent>(nullptr));
    auto* shared = NewSource("Shared", {"English=e"}, mainForm.get());
    auto* about = NewLocalizer("About");
    about->SetSource(shared);
    shared->SetActiveLanguage(0);
    Log.Take();
    mainForm.reset();
    EXPECT_EQ(Log.Take(), (TLines{"Shared close 0", "About localize none"}));
    EXPECT_EQ(about->Source(), nullptr);
}

TEST_F(Core, ASourceRemovedFromItsOwnerNeverCallsALocalizerFreedSince) {
    S1->SetActiveLanguage(1);
    Log.Take();
    // Taken out of its owner, the source localizes its localizers with no source and empties its
    // registry.
    Form->RemoveComponent(S1);
    // The orphan now has no owner, so this TOwned frees it and the fixture's form does not.
    TOwned<TRecSource> orphan(S1);
    EXPECT_EQ(Log.Take(), (TLines{"L1 localize none", "L2 localize none"}));
    EXPECT_EQ(orphan->LocalizerCount(), 0);

    L1->Free();
    L2->Free();
    orphan->SetActiveLanguage(0);
    orphan->Localize();
    // With no localizers left, the switch records only the back end and the source's own handlers.
    // It is a notified switch because the first assignment happened long before. The Localize that
    // follows records nothing.
    EXPECT_EQ(Log.Take(), (TLines{"S1 close 1", "S1 OnLanguageChanging 0", "S1 open 0",
                                  "S1 OnLanguageChanged"}));
}

TEST_F(Core, ALocalizerMovesToTheEndOfItsOwnersComponents) {
    auto* form = Create<TComponent>(Form.get());
    Create<TComponent>(form)->SetName("Button1");
    Create<TComponent>(form)->SetName("Label1");
    auto* localizer = Create<TRecLocalizer>(form);
    // A new localizer comes after the owner's two other components.
    EXPECT_EQ(localizer->ComponentIndex(), 2);
    localizer->SetComponentIndex(0);
    Create<TRecLocalizer>(form);
    EXPECT_EQ(form->ComponentCount(), 4);
    // A later localizer goes to the end, index 3, and the first one keeps the index it was moved
    // to.
    EXPECT_EQ(localizer->ComponentIndex(), 0);
    EXPECT_EQ(form->Components(3)->ClassName(), "TRecLocalizer");
}

TEST_F(Core, FileNameAndLanguageNameComeFromTheActiveLine) {
    // At -1, and also for an unbound localizer, both name and file name are empty.
    EXPECT_EQ(L1->GetLanguageName(), "");
    EXPECT_EQ(L1->GetFileName(), "");
    S1->SetActiveLanguage(1);
    EXPECT_EQ(L1->GetLanguageName(), "Dutch");
    EXPECT_EQ(L1->GetFileName(), "Languages\\dutch.lng");
    auto* unbound = NewLocalizer("L3");
    EXPECT_EQ(unbound->GetLanguageName(), "");
    EXPECT_EQ(unbound->GetFileName(), "");
}

TEST_F(Core, SaveClearsTheSourceOnlyWhenAsked) {
    S1->SetFormSection("fmMain");
    S1->SetActiveLanguage(0);
    Log.Take();
    L1->Save();
    L1->SetClearBeforeSave(true);
    L1->Save();
    // The clear runs only when ClearBeforeSave is set, and it uses the current form section.
    EXPECT_EQ(Log.Take(), (TLines{"L1 save", "L1 save", "S1 clear fmMain"}));

    S1->ReadOnly = true;
    // The base refuses the save once the back end reports read-only.
    EXPECT_EQ(MessageOf<EXoLocalError>([&] { L1->Save(); }),
              "Cannot write to source file (ReadOnly = True)!");
}

TEST_F(Core, ASourceStreamedIntoALocalizerIsBoundByLoaded) {
    S1->SetActiveLanguage(1);
    struct TCase {
        bool Designing;
        TLines Expected;
    };
    // A streamed source is held until Loaded: in between it is neither set nor registered. At
    // Loaded, a running localizer gets the full binding notification, while a designing one is
    // only localized.
    const TCase cases[] = {
        {false, {"L3 changing 1 none", "L3 changed S1", "L3 localize S1@1"}},
        {true, {"L3 localize S1@1"}},
    };
    for (const TCase& c : cases) {
        auto* l3 = NewLocalizer("L3");
        l3->SetDesigning(c.Designing);
        Log.Take();
        l3->BeginLoading();
        l3->SetSource(S1);
        l3->EndReading();
        EXPECT_EQ(l3->Source(), nullptr);
        EXPECT_EQ(S1->LocalizerCount(), 2);
        l3->Loaded();
        EXPECT_EQ(Log.Take(), c.Expected) << (c.Designing ? "designing" : "running");
        EXPECT_EQ(l3->Source(), S1);
        l3->Free();
    }
}

TEST_F(Core, LoadedWithoutAStreamedSourceKeepsTheBinding) {
    L1->BeginLoading();
    L1->EndReading();
    // Loaded with nothing streamed keeps the existing binding.
    L1->Loaded();
    EXPECT_EQ(L1->Source(), S1);
}

TEST_F(Core, LocalizerAssignRunsTheBindingAndCopiesTheSettings) {
    S1->SetActiveLanguage(1);
    L1->SetClearBeforeSave(true);
    int changed = 0;
    L1->OnLanguageChanged = [&](TObject*) { ++changed; };
    auto* l3 = NewLocalizer("L3");
    Log.Take();
    // The binding runs before the handler is copied, so L1's OnLanguageChanged does not fire for
    // L3's binding. After Assign, the copied handler fires.
    l3->Assign(L1);
    // The binding ran before the handler was copied.
    EXPECT_EQ(Log.Take(), (TLines{"L3 changing 1 none", "L3 changed S1", "L3 localize S1@1"}));
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(l3->ClearBeforeSave());
    l3->LanguageChanged();
    EXPECT_EQ(changed, 1);

    EXPECT_EQ(MessageOf<EConvertError>([&] { l3->Assign(S1); }),
              "Cannot assign a TRecSource to a TRecLocalizer");
}

// --- Language settings ---------------------------------------------------------------------------

TEST(LanguageSettings, RequireASource) {
    // Settings cannot be made without a source.
    EXPECT_EQ(MessageOf<EXoLocalError>([] { TXoLanguageSettings settings(nullptr); }),
              "Language source must be specified!");
}

TEST_F(Core, SettingsAtTheOriginalLanguageLiveInTheObject) {
    auto* settings = S1->ActiveSettings();
    TLines events;
    S1->OnGetBiDiMode = [&](TObject* sender, TBiDiMode& mode) {
        events.push_back(
            Format("get bidi %d by %s", int(mode), static_cast<TComponent*>(sender)->Name()));
    };
    S1->OnSetBiDiMode = [&](TObject*, TBiDiMode mode) {
        events.push_back(Format("set bidi %d", int(mode)));
    };
    S1->OnGetFontCharSet = [&](TObject*, TFontCharset& charSet) {
        events.push_back(Format("get charset %d", int(charSet)));
    };
    // At -1 the values live in the object. Each get runs OnGetBiDiMode or OnGetFontCharSet with
    // the current value, and a set runs OnSetBiDiMode, all without touching storage.
    EXPECT_EQ(settings->BiDiMode(), bdLeftToRight);
    EXPECT_EQ(settings->FontCharSet(), DEFAULT_CHARSET);
    settings->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(settings->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(events, (TLines{"get bidi 0 by S1", "get charset 1", "set bidi 1", "get bidi 1 by S1"}));
    EXPECT_EQ(Log.Take(), TLines{}); // no storage operation
}

TEST_F(Core, SettingsAtALanguageAreSavedInGeneralSettingsAndTheSectionIsRestored) {
    S1->SetFormSection("fmMain");
    S1->SetActiveLanguage(0);
    Log.Take();
    TLines sections;
    S1->OnSetFormSection = [&](TObject*, const String& section) { sections.push_back(section); };
    // At a language, each setter switches the form section to "General Settings", saves, and
    // switches back to fmMain. A charset is saved by its name; 200 has no name of its own and is
    // saved as DEFAULT_CHARSET. BiDiMode is saved as a number.
    S1->ActiveSettings()->SetFontCharSet(204);
    S1->ActiveSettings()->SetFontCharSet(200);
    S1->ActiveSettings()->SetBiDiMode(bdRightToLeftReadingOnly);
    EXPECT_EQ(Log.Take(), (TLines{"S1 save General Settings/FontCharSet=RUSSIAN_CHARSET",
                                  "S1 save General Settings/FontCharSet=DEFAULT_CHARSET",
                                  "S1 save General Settings/BiDiMode=3"}));
    EXPECT_EQ(sections, (TLines{"General Settings", "fmMain", "General Settings", "fmMain",
                                "General Settings", "fmMain"}));
    EXPECT_EQ(S1->GetFormSection(), "fmMain");
    EXPECT_EQ(S1->ActiveSettings()->FontCharSet(), DEFAULT_CHARSET);
    EXPECT_EQ(S1->ActiveSettings()->BiDiMode(), bdRightToLeftReadingOnly);
}

TEST_F(Core, SettingsReadFromStorageMapTheirTexts) {
    struct TCase {
        const char* Stored; // null: absent
        TFontCharset CharSet;
        TBiDiMode Mode;
    };
    // Charset names match without regard to case, but numbers and names with a leading space fall
    // back to 1. BiDiMode accepts numbers 0 to 3, with a leading plus allowed. Values out of
    // range, non-numbers, empty values and missing entries all give left to right.
    const TCase cases[] = {
        {"russian_charset", 204, bdLeftToRight},
        {"OEM_CHARSET", 255, bdLeftToRight},
        {"ANSI_CHARSET", 0, bdLeftToRight},
        {"204", 1, bdLeftToRight},
        {" RUSSIAN_CHARSET", 1, bdLeftToRight},
        {"2", 1, bdRightToLeftNoAlign},
        {"+1", 1, bdRightToLeft},
        {"7", 1, bdLeftToRight},
        {"-1", 1, bdLeftToRight},
        {"abc", 1, bdLeftToRight},
        {"", 1, bdLeftToRight},
        {nullptr, 1, bdLeftToRight},
    };
    S1->SetActiveLanguage(0);
    for (const TCase& c : cases) {
        S1->Storage.clear();
        if (c.Stored != nullptr) {
            S1->Storage["General Settings/FontCharSet"] = c.Stored;
            S1->Storage["General Settings/BiDiMode"] = c.Stored;
        }
        const String label = c.Stored != nullptr ? c.Stored : "<absent>";
        EXPECT_EQ(S1->ActiveSettings()->FontCharSet(), c.CharSet) << label;
        EXPECT_EQ(S1->ActiveSettings()->BiDiMode(), c.Mode) << label;
    }
}

TEST_F(Core, SettingsReadTheDefaultsThroughTheBackEnd) {
    TLines defaults;
    S1->OnLoadString = [&](TObject*, const String& name, String& value) {
        defaults.push_back(name + "=" + value);
    };
    S1->SetActiveLanguage(0);
    S1->ActiveSettings()->BiDiMode();
    S1->ActiveSettings()->FontCharSet();
    // The defaults pass through the back end's handler: "0" for BiDiMode and the name
    // DEFAULT_CHARSET for the charset.
    EXPECT_EQ(defaults, (TLines{"BiDiMode=0", "FontCharSet=DEFAULT_CHARSET"}));
}

TEST_F(Core, SettingsWrittenWhileTheSourceLoadsAreIgnored) {
    int events = 0;
    S1->OnSetBiDiMode = [&](TObject*, TBiDiMode) { ++events; };
    S1->OnSetFontCharSet = [&](TObject*, TFontCharset) { ++events; };
    S1->BeginLoading();
    // Writes made while the source loads are dropped: no event runs and the values stay unchanged.
    S1->ActiveSettings()->SetBiDiMode(bdRightToLeft);
    S1->ActiveSettings()->SetFontCharSet(204);
    S1->EndReading();
    S1->Loaded();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(S1->ActiveSettings()->BiDiMode(), bdLeftToRight);
    EXPECT_EQ(S1->ActiveSettings()->FontCharSet(), DEFAULT_CHARSET);
}

TEST_F(Core, SettingsWrittenToAReadOnlySourceStayInTheObject) {
    S1->ReadOnly = true;
    S1->Storage["General Settings/BiDiMode"] = "2";
    S1->SetActiveLanguage(0);
    int events = 0;
    S1->OnSetBiDiMode = [&](TObject*, TBiDiMode mode) {
        EXPECT_EQ(mode, bdRightToLeft);
        ++events;
    };
    Log.Take();
    // On a read-only source the set event runs but nothing is saved. Reads still come from storage
    // ("2" gives NoAlign), and the object keeps the written value, which shows at -1.
    S1->ActiveSettings()->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Log.Take(), TLines{});
    EXPECT_EQ(S1->ActiveSettings()->BiDiMode(), bdRightToLeftNoAlign);
    S1->SetActiveLanguage(-1);
    EXPECT_EQ(S1->ActiveSettings()->BiDiMode(), bdRightToLeft);
}

TEST_F(Core, SetActiveSettingsCopiesOnlyTheValuesUsedAtTheOriginalLanguage) {
    auto* other = NewSource("S2", {});
    other->ActiveSettings()->SetBiDiMode(bdRightToLeft);
    other->ActiveSettings()->SetFontCharSet(178);
    S1->SetActiveLanguage(1);
    Log.Take();
    // At a language the copy goes only into the object's own values, with no storage writes.
    // Assigning the settings to themselves does nothing either.
    S1->SetActiveSettings(other->ActiveSettings());
    S1->SetActiveSettings(S1->ActiveSettings());
    EXPECT_EQ(Log.Take(), TLines{});
    EXPECT_EQ(S1->ActiveSettings()->FontCharSet(), DEFAULT_CHARSET);
    S1->SetActiveLanguage(-1);
    EXPECT_EQ(S1->ActiveSettings()->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(S1->ActiveSettings()->FontCharSet(), 178);

    // A null argument is refused with a conversion error.
    EXPECT_EQ(MessageOf<EConvertError>([&] { S1->SetActiveSettings(nullptr); }),
              "Cannot assign a nil to a TXoLanguageSettings");
}

TEST_F(Core, AGetHandlerHasTheLastWord) {
    // The get handler overrides both the object's value and the stored one.
    S1->OnGetFontCharSet = [](TObject*, TFontCharset& charSet) { charSet = 2; };
    EXPECT_EQ(S1->ActiveSettings()->FontCharSet(), 2);
    S1->Storage["General Settings/FontCharSet"] = "GREEK_CHARSET";
    S1->SetActiveLanguage(0);
    EXPECT_EQ(S1->ActiveSettings()->FontCharSet(), 2);
}

TEST_F(Core, AFailingStorageAccessRestoresTheSectionAndSkipsTheEvent) {
    S1->SetFormSection("fmMain");
    S1->SetActiveLanguage(0);
    int events = 0;
    S1->OnGetBiDiMode = [&](TObject*, TBiDiMode&) { ++events; };
    S1->OnSetBiDiMode = [&](TObject*, TBiDiMode) { ++events; };
    S1->OnLoadString = [](TObject*, const String&, String&) { throw EConvertError("broken"); };
    // When a load or save throws, the form section is restored and neither the get nor the set
    // event runs.
    EXPECT_EQ(MessageOf<EConvertError>([&] { S1->ActiveSettings()->BiDiMode(); }), "broken");
    EXPECT_EQ(S1->Section, "fmMain");
    S1->OnSaveString = [](TObject*, const String&, const String&) {
        throw EFCreateError("Cannot create file %s", "dutch.lng");
    };
    EXPECT_EQ(MessageOf<EFCreateError>([&] { S1->ActiveSettings()->SetBiDiMode(bdRightToLeft); }),
              "Cannot create file dutch.lng");
    EXPECT_EQ(S1->Section, "fmMain");
    EXPECT_EQ(events, 0);
}

TEST_F(Core, SettingsAssignReadsTheOtherThroughItsGetters) {
    auto* other = NewSource("S2", {"English=e"});
    other->Storage["General Settings/BiDiMode"] = "1";
    other->Storage["General Settings/FontCharSet"] = "THAI_CHARSET";
    other->SetActiveLanguage(0);
    int sets = 0;
    S1->OnSetBiDiMode = [&](TObject*, TBiDiMode) { ++sets; };
    // The other's values are read through its getters, which use its storage at language 0. S1 is
    // at -1, so they go into S1's object without a set event; THAI_CHARSET arrives as 222.
    S1->ActiveSettings()->Assign(other->ActiveSettings());
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(S1->ActiveSettings()->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(S1->ActiveSettings()->FontCharSet(), 222);
    EXPECT_EQ(S1->ActiveSettings()->GetOwner(), S1);

    TStringList foreign;
    EXPECT_EQ(MessageOf<EConvertError>([&] { S1->ActiveSettings()->Assign(&foreign); }),
              "Cannot assign a TStringList to a TXoLanguageSettings");
}

TEST(LanguageSettings, EveryListedCharSetNameRoundTrips) {
    int listed = 0;
    // Every one of the 256 values whose name is not DEFAULT_CHARSET must convert back to itself;
    // 18 values have such a name.
    for (int value = 0; value < 256; ++value) {
        const auto charSet = static_cast<TFontCharset>(value);
        const String name = TXoLanguageSettings::CharSetToName(charSet);
        if (name != "DEFAULT_CHARSET") {
            ++listed;
            EXPECT_EQ(TXoLanguageSettings::CharSetFromName(name), charSet) << name;
        }
    }
    EXPECT_EQ(listed, 18);
}

// --- Published properties -------------------------------------------------------------------------

TEST_F(Core, PublishedPropertiesLeaveOutWhatIsNotStored) {
    auto stored = [](const TObject& object, const char* name) {
        // Checks that the property exists and then asks whether the writer would emit it.
        const TPropInfo* prop = GetPropInfo(object, name);
        EXPECT_NE(prop, nullptr) << name;
        return prop != nullptr && prop->IsStored(object);
    };
    EXPECT_FALSE(stored(*S1, "About"));
    EXPECT_FALSE(stored(*S1, "_Version"));
    // ActiveLanguage is stored only when it is not -1; the check after the switch shows it stored
    // at 1.
    EXPECT_FALSE(stored(*S1, "ActiveLanguage"));
    EXPECT_TRUE(stored(*S1, "Languages"));
    EXPECT_TRUE(stored(*S1, "OriginalName"));
    EXPECT_TRUE(stored(*S1, "ActiveSettings"));
    EXPECT_TRUE(stored(*S1->ActiveSettings(), "BiDiMode"));
    EXPECT_TRUE(stored(*S1->ActiveSettings(), "FontCharSet"));
    S1->SetActiveLanguage(1);
    EXPECT_TRUE(stored(*S1, "ActiveLanguage"));

    EXPECT_FALSE(stored(*L1, "About"));
    EXPECT_FALSE(stored(*L1, "_Version"));
    // ClearBeforeSave is stored only when set.
    EXPECT_FALSE(stored(*L1, "ClearBeforeSave"));
    L1->SetClearBeforeSave(true);
    EXPECT_TRUE(stored(*L1, "ClearBeforeSave"));
    EXPECT_TRUE(stored(*L1, "Source"));

    const TPropInfo* about = GetPropInfo(*S1, "About");
    // Writing About changes nothing, and it still reads empty.
    SetStrProp(*S1, *about, "written");
    EXPECT_EQ(GetStrProp(*S1, *about), "");
}

// --- Form files -------------------------------------------------------------------------------------

// A form whose methods form files bind to its source's change events.
class TLangForm : public TComponent {
    XO_CLASS(TLangForm, TComponent)

    explicit TLangForm(TComponent* owner) : TComponent(owner) {}
    void LangChanging(TObject*, int index, bool&) {
        // Created by the form reader, so it records through CurrentLog, which Streaming sets in
        // SetUp.
        CurrentLog->Add("form OnLanguageChanging %d", index);
    }
    void LangChanged(TObject*) { CurrentLog->Add("form OnLanguageChanged"); }
};

XO_PUBLISH(TLangForm) {
    // Published so that a form text line such as "OnLanguageChanging = LangChanging" can bind the
    // source's events to these methods.
    p.Method<void(TObject*, int, bool&)>("LangChanging", &TLangForm::LangChanging);
    p.Method<void(TObject*)>("LangChanged", &TLangForm::LangChanged);
}

class Streaming : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registered once for the suite, so the reader can create these classes from their names
        // in form text.
        RegisterClasses({&TLangForm::StaticClass(), &TRecSource::StaticClass(),
                         &TRecLocalizer::StaticClass()});
    }
    void SetUp() override { CurrentLog = &Log; }
    void TearDown() override { CurrentLog = nullptr; }

    TLog Log;
};

// A written form text with its CR LF line ends as plain line feeds.
String Written(TComponent* root) {
    String text = WriteComponentToText(root);
    // Strips every CR so expected texts can be written with plain line feeds.
    std::erase(text, '\r');
    return text;
}

// S1 is streamed with ActiveLanguage 2, the given number of language lines and both change
// handlers. L1 is placed before or after S1.
String LangFormText(int languages, bool localizerFirst) {
    String source = "  object S1: TRecSource\n"
                    "    ActiveLanguage = 2\n"
                    "    Languages.Strings = (";
    for (int i = 0; i < languages; ++i) {
        source += Format("\n      'Language%d=%d'", i, i);
    }
    source += ")\n"
              "    OnLanguageChanging = LangChanging\n"
              "    OnLanguageChanged = LangChanged\n"
              "  end\n";
    const String localizer = "  object L1: TRecLocalizer\n"
                             "    Source = S1\n"
                             "  end\n";
    return "object fmLang: TLangForm\n" + (localizerFirst ? localizer + source : source + localizer) +
           "end\n";
}

TEST_F(Streaming, AStreamedLanguageIsOpenedAndLocalizedWithoutAChangeEvent) {
    struct TCase {
        int Languages;
        bool LocalizerFirst;
        int Active;
        TLines Loading;
        TLines SwitchTo1; // armed after an applied index; a dropped one leaves the first silent
    };
    // With S1 first and 5 languages, index 2 is opened at S1's Loaded, and L1's binding then
    // notifies, so the next switch is fully notified. With L1 first, only open and localize are
    // recorded. With 2 languages the index is dropped, the source stays at -1, and the first
    // switch is silent.
    const TCase cases[] = {
        {5, false, 2,
         {"S1 open 2", "L1 changing 2 none", "L1 changed S1", "L1 localize S1@2"},
         {"S1 close 2", "L1 changing 1 S1", "form OnLanguageChanging 1", "S1 open 1",
          "L1 localize S1@1", "L1 changed S1", "form OnLanguageChanged"}},
        {5, true, 2, {"S1 open 2", "L1 localize S1@2"}, {}},
        {2, false, -1, {}, {"S1 open 1", "L1 localize S1@1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Format("%d languages, localizer %s", c.Languages,
                            c.LocalizerFirst ? "first" : "last"));
        TOwned<TComponent> form(
            ReadComponentFromText(nullptr, LangFormText(c.Languages, c.LocalizerFirst), "L.xfm"));
        auto* source = dynamic_cast<TRecSource*>(form->FindComponent("S1"));
        auto* localizer = dynamic_cast<TRecLocalizer*>(form->FindComponent("L1"));
        ASSERT_NE(source, nullptr);
        ASSERT_NE(localizer, nullptr);
        EXPECT_EQ(Log.Take(), c.Loading);
        EXPECT_EQ(source->ActiveLanguage(), c.Active);
        EXPECT_EQ(localizer->Source(), source);
        EXPECT_EQ(source->LocalizerCount(), 1);
        if (!c.SwitchTo1.empty()) {
            source->SetActiveLanguage(1);
            EXPECT_EQ(Log.Take(), c.SwitchTo1);
        }
        form.reset();
        Log.Take();
    }
}

TEST_F(Streaming, TheWriterLeavesOutWhatIsNotStoredAndReadingIgnoresTheSettings) {
    TOwned<TComponent> form(Create<TLangForm>(nullptr));
    form->SetName("fmLang");
    auto* source = Create<TRecSource>(form.get());
    source->SetName("S1");
    source->Languages()->Add("English=en");
    source->Languages()->Add("Dutch=nl");
    source->Storage["General Settings/BiDiMode"] = "1";
    auto* localizer = Create<TRecLocalizer>(form.get());
    localizer->SetName("L1");
    localizer->SetSource(source);
    const String atOriginal = "object fmLang: TLangForm\n"
                              "  object S1: TRecSource\n"
                              "    ActiveSettings.BiDiMode = bdLeftToRight\n"
                              "    ActiveSettings.FontCharSet = 1\n"
                              "    Languages.Strings = (\n"
                              "      'English=en'\n"
                              "      'Dutch=nl')\n"
                              "    OriginalName = 'Original'\n"
                              "  end\n"
                              "  object L1: TRecLocalizer\n"
                              "    Source = S1\n"
                              "  end\n"
                              "end\n";
    // At -1, ActiveLanguage is left out and the settings come from the object's own values.
    EXPECT_EQ(Written(form.get()), atOriginal);

    source->SetActiveLanguage(1);
    const String atDutch = Written(form.get());
    // At Dutch the written settings are read through the back end, so the stored "1" is written as
    // bdRightToLeft.
    EXPECT_NE(atDutch.find("    ActiveLanguage = 1\n    ActiveSettings.BiDiMode = bdRightToLeft\n"),
              String::npos)
        << atDutch;

    TOwned<TComponent> copy(ReadComponentFromText(nullptr, atDutch, "L.xfm"));
    auto* copied = dynamic_cast<TRecSource*>(copy->FindComponent("S1"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->ActiveLanguage(), 1);
    // The copy's settings at -1 keep their defaults, even though its text carried bdRightToLeft.
    copied->SetActiveLanguage(-1);
    EXPECT_EQ(copied->ActiveSettings()->BiDiMode(), bdLeftToRight);
}

} // namespace
