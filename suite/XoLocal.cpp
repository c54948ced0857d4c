/*
 * Implements the language settings, the base language source with its registry of localizers, the
 * base localizer, and the base file source. A source keeps its localizers in FLocalizers, and each
 * pass over them (LanguageChanging, LanguageChanged, Localize, Save) works on a snapshot, so a
 * localizer removed during a pass is blanked and skipped while the others are still called.
 * SetActiveLanguage closes the old language, announces the change, opens the new one, localizes
 * every registered localizer and reports the change, holding back the first property write error
 * until all of them have run. The settings read and write their two entries in the general
 * settings section and put the source's current section back afterwards.
 */
#include "suite/XoLocal.h"

#include <algorithm>
#include <array>

#include "suite/XoLocalRConsts.h"
#include "suite/XoLocalUtils.h"

namespace xo {

namespace {

// One entry of the name table: the text written to a language and the character set value it maps
// to.
struct TCharSetName {
    const char* Name;
    TFontCharset Value;
};

// Both lookups scan this table from the front, so its order decides which entry a search finds
// first.
constexpr std::array<TCharSetName, 19> kCharSets{{
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},
    {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},
    {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},
    {"TURKISH_CHARSET", 162},
    {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},
    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},
    {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
}};

// Entry names in the general settings section: BiDiMode is stored as the mode's ordinal,
// FontCharSet as a name from kCharSets.
constexpr const char* kBiDiModeEntry = "BiDiMode";
constexpr const char* kFontCharSetEntry = "FontCharSet";

} // namespace

// --- TXoLanguageSettings ---------------------------------------------------------------------------

XO_PUBLISH(TXoLanguageSettings) {
    // No defaults: both are always written with the source, and ignored when read back.
    p.Enum("BiDiMode", BiDiModeEnum(), &TXoLanguageSettings::GetBiDiMode,
           &TXoLanguageSettings::SetBiDiMode);
    p.Int("FontCharSet", &TXoLanguageSettings::GetFontCharSet,
          &TXoLanguageSettings::SetFontCharSet);
}

// The settings reach storage only through their source, so a null source is refused before
// anything else.
TXoLanguageSettings::TXoLanguageSettings(TXoCustomLanguageSource* Source) : FSource(Source) {
    if (Source == nullptr) {
        throw EXoLocalError(sSourceMustBeSpecified);
    }
}

TPersistent* TXoLanguageSettings::GetOwner() const {
    return FSource;
}

// The name is matched without regard to case. An unknown or empty name falls back to
// DEFAULT_CHARSET rather than raising: "russian_charset" gives the value of RUSSIAN_CHARSET, and
// "Foo" gives DEFAULT_CHARSET.
TFontCharset TXoLanguageSettings::CharSetFromName(std::string_view Name) {
    for (const TCharSetName& entry : kCharSets) {
        if (SameText(entry.Name, Name)) {
            return entry.Value;
        }
    }
    return DEFAULT_CHARSET;
}

// A value missing from the table is written as DEFAULT_CHARSET, so it reads back as the default
// and not as itself.
String TXoLanguageSettings::CharSetToName(TFontCharset CharSet) {
    for (const TCharSetName& entry : kCharSets) {
        if (entry.Value == CharSet) {
            return entry.Name;
        }
    }
    return "DEFAULT_CHARSET";
}

// Runs access while the source's section is the general settings section; the lambdas below load
// or save a single entry there.
template <class F>
void TXoLanguageSettings::InGeneralSettings(F access) const {
    // The settings share the source's current section with its other users (a form localizer
    // between two of its own loads), so the section is put back whatever happens.
    const String saved = FSource->GetFormSection();
    try {
        FSource->SetFormSection(sGeneralSettingsSection);
        access();
    } catch (...) {
        FSource->SetFormSection(saved);
        throw;
    }
    FSource->SetFormSection(saved);
}

// At the original language (-1) the value kept in memory is answered. At any other language the
// stored entry is read, and an entry that is missing, not a number or outside the enum's range
// gives left-to-right. The handler sees the result last and may change it.
TBiDiMode TXoLanguageSettings::GetBiDiMode() const {
    TBiDiMode result = FStoredBiDiMode;
    if (FSource->ActiveLanguage() != -1) {
        result = bdLeftToRight;
        InGeneralSettings([&] {
            const String text = FSource->LoadString(kBiDiModeEntry, "0");
            int ordinal = 0;
            if (TryStrToInt(text, ordinal) && ordinal >= bdLeftToRight &&
                ordinal <= bdRightToLeftReadingOnly) {
                result = static_cast<TBiDiMode>(ordinal);
            }
        });
    }
    if (FSource->OnGetBiDiMode) {
        FSource->OnGetBiDiMode(FSource, result);
    }
    return result;
}

// Follows GetBiDiMode: a missing entry, or one naming no known set, reads as DEFAULT_CHARSET
// through CharSetFromName.
TFontCharset TXoLanguageSettings::GetFontCharSet() const {
    TFontCharset result = FStoredFontCharSet;
    if (FSource->ActiveLanguage() != -1) {
        InGeneralSettings([&] {
            result = CharSetFromName(FSource->LoadString(kFontCharSetEntry, "DEFAULT_CHARSET"));
        });
    }
    if (FSource->OnGetFontCharSet) {
        FSource->OnGetFontCharSet(FSource, result);
    }
    return result;
}

void TXoLanguageSettings::SetBiDiMode(TBiDiMode Value) {
    // Streamed values are the ones the writer read from a language; the source's own storage is
    // not open yet, and the values kept here stay the constructor's.
    if (FSource->HasState(csLoading)) {
        return;
    }
    // At the original language, or with a read-only source, the value can only be kept in memory.
    // Otherwise it goes into the general settings section and the field kept in memory stays as it
    // was. The handler is told in both cases.
    if (FSource->ActiveLanguage() == -1 || FSource->GetReadOnly()) {
        FStoredBiDiMode = Value;
    } else {
        InGeneralSettings([&] { FSource->SaveString(kBiDiModeEntry, IntToStr(Value)); });
    }
    if (FSource->OnSetBiDiMode) {
        FSource->OnSetBiDiMode(FSource, Value);
    }
}

// Follows SetBiDiMode, except that the set is stored by its name.
void TXoLanguageSettings::SetFontCharSet(TFontCharset Value) {
    if (FSource->HasState(csLoading)) {
        return;
    }
    if (FSource->ActiveLanguage() == -1 || FSource->GetReadOnly()) {
        FStoredFontCharSet = Value;
    } else {
        InGeneralSettings([&] { FSource->SaveString(kFontCharSetEntry, CharSetToName(Value)); });
    }
    if (FSource->OnSetFontCharSet) {
        FSource->OnSetFontCharSet(FSource, Value);
    }
}

// Copies the other's effective values, read from its language and passed through its handlers,
// into the fields kept in memory. It bypasses the setters, so nothing is written to this source's
// language.
void TXoLanguageSettings::Assign(TPersistent* Source) {
    if (auto* other = dynamic_cast<TXoLanguageSettings*>(Source)) {
        FStoredBiDiMode = other->GetBiDiMode();
        FStoredFontCharSet = other->GetFontCharSet();
        return;
    }
    inherited::Assign(Source);
}

// --- TXoCustomLanguageSource -----------------------------------------------------------------------

// The base publishes nothing: each back end chooses what it streams (TXoSourcePublisher).
XO_PUBLISH(TXoCustomLanguageSource) {}

// A running notification pass: the localizers registered when it started. RemoveLocalizer blanks
// a removed one here, so the pass never calls it, while the others are still visited.
class TXoCustomLanguageSource::TPass {
public:
    // Snapshots the registry and pushes the snapshot onto the source's stack of running passes, so
    // RemoveLocalizer can blank entries in every nested pass.
    explicit TPass(TXoCustomLanguageSource& source) : FSource(source) {
        const int count = source.FLocalizers.Count();
        FItems.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            FItems.push_back(source.FLocalizers.Items(i));
        }
        FSource.FPasses.push_back(&FItems);
    }
    // Passes nest, because a localizer may switch language inside one, so each scoped pass pops
    // the entry it pushed.
    ~TPass() { FSource.FPasses.pop_back(); }
    TPass(const TPass&) = delete;
    TPass& operator=(const TPass&) = delete;

    size_t Count() const { return FItems.size(); }
    TXoCustomLocalizer* Item(size_t index) const { return FItems[index]; }

private:
    TXoCustomLanguageSource& FSource;
    std::vector<TXoCustomLocalizer*> FItems;
};

// Only EXoPropertyWriteError is caught: the first one is kept and returned, so the caller can
// raise it after its own work. Any other exception leaves the loop at once, and the TPass
// destructor unregisters the snapshot.
template <class F>
std::exception_ptr TXoCustomLanguageSource::ForEachLocalizer(F call) {
    TPass pass(*this);
    std::exception_ptr failed;
    for (size_t i = 0; i < pass.Count(); ++i) {
        if (TXoCustomLocalizer* localizer = pass.Item(i)) {
            try {
                call(*localizer);
            } catch (const EXoPropertyWriteError&) {
                // The localizer did all else; the other forms must not stay behind for it.
                if (!failed) {
                    failed = std::current_exception();
                }
            }
        }
    }
    return failed;
}

namespace {

void RaiseIfFailed(const std::exception_ptr& failed) {
    if (failed) {
        std::rethrow_exception(failed);
    }
}

} // namespace

// The languages list and the settings are owned. The settings receive this source so they can
// reach its section and storage.
TXoCustomLanguageSource::TXoCustomLanguageSource(TComponent* AOwner)
    : TComponent(AOwner), FLanguages(MakeOwned<TStringList>()),
      FActiveSettings(MakeOwned<TXoLanguageSettings>(this)) {}

TXoCustomLanguageSource::~TXoCustomLanguageSource() = default;

void TXoCustomLanguageSource::BeforeDestruction() {
    // Here, not in the destructor: a back end's CloseLanguage must still find the back end whole.
    if (FActiveLanguage >= 0) {
        CloseLanguage();
    }
    inherited::BeforeDestruction();
}

// Localizers are asked, but their answers are discarded: only the source's OnLanguageChanging
// handler can refuse, through AllowChange. A write error of a localizer is raised only after that
// handler has run.
void TXoCustomLanguageSource::LanguageChanging(int LanguageIndex, bool& AllowChange) {
    const std::exception_ptr failed = ForEachLocalizer([&](TXoCustomLocalizer& localizer) {
        bool ignored = true;
        localizer.LanguageChanging(LanguageIndex, ignored);
    });
    if (OnLanguageChanging) {
        OnLanguageChanging(this, LanguageIndex, AllowChange);
    }
    RaiseIfFailed(failed);
}

void TXoCustomLanguageSource::LanguageChanged() {
    const std::exception_ptr failed =
        ForEachLocalizer([](TXoCustomLocalizer& localizer) { localizer.LanguageChanged(); });
    if (OnLanguageChanged) {
        OnLanguageChanged(this);
    }
    RaiseIfFailed(failed);
}

void TXoCustomLanguageSource::OpenLanguage() {
    if (OnLanguageOpen) {
        OnLanguageOpen(this);
    }
}

void TXoCustomLanguageSource::CloseLanguage() {
    if (OnLanguageClose) {
        OnLanguageClose(this);
    }
}

// OnGetFormSection may rewrite the answer each time it is read; FFormSection itself stays as it
// was set.
String TXoCustomLanguageSource::GetFormSection() {
    String section = FFormSection;
    if (OnGetFormSection) {
        OnGetFormSection(this, section);
    }
    return section;
}

// The base has no storage, so SaveString, SaveStrings, Clear and ClearAll raise through
// CheckWritable unless a back end overrides this.
bool TXoCustomLanguageSource::GetReadOnly() {
    return true;
}

// Compared with the raw field, not with GetFormSection: setting the same section again does not
// fire OnSetFormSection.
void TXoCustomLanguageSource::SetFormSection(const String& Value) {
    if (Value == FFormSection) {
        return;
    }
    FFormSection = Value;
    if (OnSetFormSection) {
        OnSetFormSection(this, Value);
    }
}

// Without a handler the default comes back unchanged, so the base source reads like an empty
// language.
String TXoCustomLanguageSource::LoadString(const String& StringName, const String& Default) {
    String value = Default;
    if (OnLoadString) {
        OnLoadString(this, StringName, value);
    }
    return value;
}

void TXoCustomLanguageSource::CheckWritable() {
    if (GetReadOnly()) {
        throw EXoLocalError(sCannotWriteToReadOnly);
    }
}

void TXoCustomLanguageSource::SaveString(const String& StringName, const String& Value) {
    CheckWritable();
    if (OnSaveString) {
        OnSaveString(this, StringName, Value);
    }
}

void TXoCustomLanguageSource::LoadStrings(TStrings* Strings) {
    if (Strings != nullptr && OnLoadStrings) {
        OnLoadStrings(this, Strings);
    }
}

// Writability is checked first, so a read-only source raises even for a null list.
void TXoCustomLanguageSource::SaveStrings(TStrings* Strings) {
    CheckWritable();
    if (Strings != nullptr && OnSaveStrings) {
        OnSaveStrings(this, Strings);
    }
}

void TXoCustomLanguageSource::Clear() {
    CheckWritable();
    if (OnClear) {
        OnClear(this);
    }
}

void TXoCustomLanguageSource::ClearAll() {
    CheckWritable();
    if (OnClearAll) {
        OnClearAll(this);
    }
}

// Valid indexes run from -1, the original language, to Count-1; with no languages only -1 passes.
void TXoCustomLanguageSource::CheckIndex(int Index) const {
    if (Index < -1 || Index > FLanguages->Count() - 1) {
        throw EXoLocalError(sIndexOutOfBounds, Index);
    }
}

void TXoCustomLanguageSource::SetActiveLanguage(int Value) {
    if (HasState(csReading)) {
        // The languages may not have been read yet; Loaded applies the index.
        FStreamedLanguage = Value;
        // Clearing FNotifyArmed keeps the switch that Loaded makes from calling LanguageChanging
        // and LanguageChanged. Every later call re-arms it.
        FNotifyArmed = false;
        return;
    }
    CheckIndex(Value);
    // Choosing the active language again neither localizes nor notifies.
    if (Value == FActiveLanguage) {
        FNotifyArmed = true;
        return;
    }
    // The old language is closed before the change is announced.
    if (FActiveLanguage >= 0) {
        CloseLanguage();
    }
    // While FUpdating is set, nothing is announced or localized and only the index moves;
    // EndUpdate replays the switch.
    if (!FUpdating && FNotifyArmed) {
        bool allowChange = true;
        LanguageChanging(Value, allowChange);
        if (!allowChange) {
            return;
        }
    }
    FActiveLanguage = Value;
    if (Value >= 0) {
        OpenLanguage();
    }
    // A property that could not be written does not leave the switch half done: the first such
    // error waits until the change has been reported.
    std::exception_ptr failed;
    if (!FUpdating) {
        try {
            Localize();
        } catch (const EXoPropertyWriteError&) {
            failed = std::current_exception();
        }
        // FLocalizedLanguage records what the forms show. It is set even while a write error is
        // held, because every other value was applied.
        FLocalizedLanguage = FActiveLanguage;
    }
    if (!FUpdating && FNotifyArmed) {
        try {
            LanguageChanged();
        } catch (const EXoPropertyWriteError&) {
            if (!failed) {
                failed = std::current_exception();
            }
        }
    }
    FNotifyArmed = true;
    RaiseIfFailed(failed);
}

// When the index ends where the forms already are, nothing happens: moving from 0 to 2 and back to
// 0 during an update is an example. Otherwise the index is put back to the localized language, so
// that SetActiveLanguage(chosen) is not taken for a repeat and runs the whole switch.
void TXoCustomLanguageSource::EndUpdate() {
    FUpdating = false;
    if (FActiveLanguage != FLocalizedLanguage) {
        const int chosen = FActiveLanguage;
        FActiveLanguage = FLocalizedLanguage;
        SetActiveLanguage(chosen);
    }
}

// Outside of reading, replacing the list returns to the original language, since an index into the
// old list may name a different line now. Assigning the list to itself does nothing.
void TXoCustomLanguageSource::SetLanguages(TStrings* Value) {
    if (Value == FLanguages.get()) {
        return;
    }
    FLanguages->Assign(Value);
    if (!HasState(csReading)) {
        SetActiveLanguage(-1);
    }
}

// Index -1 is the original language, whose name is kept apart from the list; any other index
// answers the Name part of a Name=Value line.
String TXoCustomLanguageSource::GetLanguageName(int Index) const {
    CheckIndex(Index);
    return Index == -1 ? FOriginalName : FLanguages->Names(Index);
}

// Rewrites the line but keeps its value part: renaming the line English=en.lng to British gives
// British=en.lng.
void TXoCustomLanguageSource::SetLanguageName(int Index, const String& Value) {
    CheckIndex(Index);
    if (Index == -1) {
        FOriginalName = Value;
        return;
    }
    FLanguages->SetStrings(Index, Value + "=" + FLanguages->Values(FLanguages->Names(Index)));
}

String TXoCustomLanguageSource::GetLanguageValue(int Index) const {
    CheckIndex(Index);
    return Index == -1 ? String() : FLanguages->Values(FLanguages->Names(Index));
}

// The original language has no value, so a value written for -1 is ignored.
void TXoCustomLanguageSource::SetLanguageValue(int Index, const String& Value) {
    CheckIndex(Index);
    if (Index != -1) {
        FLanguages->SetValues(FLanguages->Names(Index), Value);
    }
}

// Copies into the owned settings object, which is never replaced.
void TXoCustomLanguageSource::SetActiveSettings(TXoLanguageSettings* Value) {
    if (Value != FActiveSettings.get()) {
        FActiveSettings->Assign(Value);
    }
}

// Null and duplicates are ignored. A localizer that joins while a language is shown localizes at
// once, outside any pass.
void TXoCustomLanguageSource::AddLocalizer(TXoCustomLocalizer* Localizer) {
    if (Localizer == nullptr || FLocalizers.IndexOf(Localizer) >= 0) {
        return;
    }
    FLocalizers.Add(Localizer);
    if (FActiveLanguage >= 0) {
        Localizer->Localize();
    }
}

// Besides leaving the registry, the localizer is blanked in every running pass so that none of
// them calls it afterwards.
void TXoCustomLanguageSource::RemoveLocalizer(TXoCustomLocalizer* Localizer) {
    if (FLocalizers.Remove(Localizer) < 0) {
        return;
    }
    for (std::vector<TXoCustomLocalizer*>* pass : FPasses) {
        std::replace(pass->begin(), pass->end(), Localizer,
                     static_cast<TXoCustomLocalizer*>(nullptr));
    }
}

void TXoCustomLanguageSource::Localize() {
    RaiseIfFailed(ForEachLocalizer([](TXoCustomLocalizer& localizer) { localizer.Localize(); }));
}

void TXoCustomLanguageSource::Save() {
    RaiseIfFailed(ForEachLocalizer([](TXoCustomLocalizer& localizer) { localizer.Save(); }));
}

// The index kept during reading is applied only if it is valid for the languages read; an index
// outside -1..Count-1 is dropped.
void TXoCustomLanguageSource::Loaded() {
    inherited::Loaded();
    if (FStreamedLanguage >= -1 && FStreamedLanguage < FLanguages->Count()) {
        SetActiveLanguage(FStreamedLanguage);
    }
}

// Takes over the other source's state without announcing or localizing: the index is copied
// directly, so registered localizers keep their current texts until the next switch.
void TXoCustomLanguageSource::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TXoCustomLanguageSource*>(Source);
    if (other == nullptr) {
        inherited::Assign(Source);
        return;
    }
    if (other == this) {
        return;
    }
    // The open language is this source's own (its file, its handlers' storage): close it while
    // they are still the ones that opened it, before the index stops naming it.
    if (FActiveLanguage >= 0 && other->FActiveLanguage != FActiveLanguage) {
        CloseLanguage();
    }
    FActiveLanguage = other->FActiveLanguage;
    FActiveSettings->Assign(other->FActiveSettings.get());
    FLanguages->Assign(other->FLanguages.get());
    FOriginalName = other->FOriginalName;
    // The section is taken as the other's handler reports it, not from its raw field.
    FFormSection = other->GetFormSection();
    OnLanguageChanged = other->OnLanguageChanged;
    OnLanguageChanging = other->OnLanguageChanging;
    OnClearAll = other->OnClearAll;
    OnLanguageOpen = other->OnLanguageOpen;
    OnClear = other->OnClear;
    OnLanguageClose = other->OnLanguageClose;
    OnLoadString = other->OnLoadString;
    OnSaveString = other->OnSaveString;
    OnLoadStrings = other->OnLoadStrings;
    OnSaveStrings = other->OnSaveStrings;
    OnGetFormSection = other->OnGetFormSection;
    OnSetFormSection = other->OnSetFormSection;
    OnGetFontCharSet = other->OnGetFontCharSet;
    OnGetBiDiMode = other->OnGetBiDiMode;
    OnSetBiDiMode = other->OnSetBiDiMode;
    OnSetFontCharSet = other->OnSetFontCharSet;
}

// --- TXoCustomLocalizer ----------------------------------------------------------------------------

// The base publishes nothing: a concrete localizer chooses what it streams
// (TXoLocalizerPublisher).
XO_PUBLISH(TXoCustomLocalizer) {}

TXoCustomLocalizer::TXoCustomLocalizer(TComponent* AOwner) : TComponent(AOwner) {}

// Leaving the source's registry, and any running pass, keeps the source from calling a destroyed
// localizer.
TXoCustomLocalizer::~TXoCustomLocalizer() {
    if (FSource != nullptr) {
        FSource->RemoveLocalizer(this);
    }
}

void TXoCustomLocalizer::AfterConstruction() {
    // Last among its owner's components, so that it is loaded, and localizes, after the
    // components whose texts it handles.
    if (Owner() != nullptr) {
        SetComponentIndex(Owner()->ComponentCount() - 1);
    }
    inherited::AfterConstruction();
}

// With ClearBeforeSave the source's Clear runs first, and it raises on a read-only source.
void TXoCustomLocalizer::Save() {
    if (FSource != nullptr && FClearBeforeSave) {
        FSource->Clear();
    }
}

void TXoCustomLocalizer::LanguageChanging(int LanguageIndex, bool& AllowChange) {
    if (OnLanguageChanging) {
        OnLanguageChanging(this, LanguageIndex, AllowChange);
    }
}

void TXoCustomLocalizer::LanguageChanged() {
    if (OnLanguageChanged) {
        OnLanguageChanged(this);
    }
}

void TXoCustomLocalizer::SetSource(TXoCustomLanguageSource* Value) {
    // During loading the source is only remembered; Loaded applies it once the form's components
    // are read.
    if (HasState(csLoading)) {
        FStreamedSource = Value;
        FSourceStreamed = true;
        return;
    }
    if (Value == FSource) {
        return;
    }
    if (FSource != nullptr) {
        FSource->RemoveLocalizer(this);
    }
    // A change of source is announced as a language change only when the shown language differs,
    // as when moving from no source (-1) to one at language 1. At design time, a streamed source
    // applied from Loaded is not announced.
    const int newLanguage = Value != nullptr ? Value->ActiveLanguage() : -1;
    const int oldLanguage = FSource != nullptr ? FSource->ActiveLanguage() : -1;
    const bool notify =
        newLanguage != oldLanguage && (!HasState(csDesigning) || FStreamedSource == nullptr);
    // The answer of LanguageChanging is not consulted: the source changes regardless.
    bool allow = true;
    if (notify) {
        LanguageChanging(newLanguage, allow);
    }
    if (FSource != nullptr) {
        RemoveFreeNotification(FSource);
    }
    // The field is updated before LanguageChanged, so its handlers see the new source. Registering
    // comes last, so AddLocalizer localizes against the new source.
    FSource = Value;
    if (notify) {
        LanguageChanged();
    }
    if (FSource != nullptr) {
        FreeNotification(FSource);
        FSource->AddLocalizer(this);
    }
    // Cleared so that a later direct assignment is announced normally.
    FStreamedSource = nullptr;
}

void TXoCustomLocalizer::Loaded() {
    inherited::Loaded();
    if (FSourceStreamed) {
        FSourceStreamed = false;
        SetSource(FStreamedSource);
    }
}

void TXoCustomLocalizer::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == nullptr) {
        return;
    }
    // A streamed source freed before Loaded is forgotten so that it is never applied.
    if (AComponent == FStreamedSource) {
        FStreamedSource = nullptr;
    }
    if (AComponent != FSource) {
        return;
    }
    FSource = nullptr;
    // A source being destroyed may be half torn down: it is not called back, and its registry
    // goes with it. One that only leaves its owner is whole and would otherwise keep listing this
    // localizer after it is gone.
    if (!AComponent->HasState(csDestroying)) {
        static_cast<TXoCustomLanguageSource*>(AComponent)->RemoveLocalizer(this);
    }
    // Localize runs again without a source, unless this localizer is itself being destroyed.
    if (!HasState(csDestroying)) {
        Localize();
    }
}

// Both getters answer empty without a source or at the original language. The file name is the
// Value part of the active language's line, and the language name is its Name part.
String TXoCustomLocalizer::GetFileName() const {
    if (FSource == nullptr) {
        return String();
    }
    const int active = FSource->ActiveLanguage();
    TStrings* languages = FSource->Languages();
    if (active < 0 || active >= languages->Count()) {
        return String();
    }
    return languages->Values(languages->Names(active));
}

String TXoCustomLocalizer::GetLanguageName() const {
    if (FSource == nullptr) {
        return String();
    }
    const int active = FSource->ActiveLanguage();
    TStrings* languages = FSource->Languages();
    if (active < 0 || active >= languages->Count()) {
        return String();
    }
    return languages->Names(active);
}

// SetSource may announce a language change and registers with the new source, which may localize
// at once, before ClearBeforeSave and the handlers are copied.
void TXoCustomLocalizer::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TXoCustomLocalizer*>(Source);
    if (other == nullptr) {
        inherited::Assign(Source);
        return;
    }
    SetSource(other->FSource);
    FClearBeforeSave = other->FClearBeforeSave;
    OnLanguageChanging = other->OnLanguageChanging;
    OnLanguageChanged = other->OnLanguageChanged;
}

// --- TXoFileLanguageSource -------------------------------------------------------------------------

// Published by the concrete file sources, each in its own order.
XO_PUBLISH(TXoFileLanguageSource) {}

TXoFileLanguageSource::TXoFileLanguageSource(TComponent* AOwner)
    : TXoCustomLanguageSource(AOwner) {}

// OnGetLanguageFile may rewrite a non-empty file name; an empty one is answered as it stands.
String TXoFileLanguageSource::GetLanguageFile(int Index) {
    String fileName = GetLanguageValue(Index);
    if (!fileName.empty() && OnGetLanguageFile) {
        OnGetLanguageFile(this, fileName);
    }
    return fileName;
}

// For index -1 the value is ignored, since the original language has no file.
void TXoFileLanguageSource::SetLanguageFile(int Index, const String& Value) {
    SetLanguageValue(Index, Value);
}

// The default extension is copied only between file sources, after the base state.
void TXoFileLanguageSource::Assign(TPersistent* Source) {
    inherited::Assign(Source);
    if (auto* other = dynamic_cast<TXoFileLanguageSource*>(Source)) {
        FDefaultFileExt = other->FDefaultFileExt;
    }
}

} // namespace xo
