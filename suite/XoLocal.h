// The localization core: the language source base with its switch protocol, the localizer base
// that binds one consumer of translated strings to a source, and the per-language settings.
//
// Ownership: a source owns its Languages list, its ActiveSettings object and its registry of
// localizers, but not the localizers. A localizer references its source without owning it. Each
// learns of the other's destruction: a localizer unregisters itself when destroyed, and a source's
// destruction reaches its localizers through the platform's removal notification.
//
// Everything runs on the user-interface thread; nothing here locks.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Classes.h"
#include "platform/Collections.h"
#include "platform/Strings.h"
#include "suite/XoLocalUtils.h"

namespace xo {

class TXoCustomLanguageSource;
class TXoCustomLocalizer;

// --- Event types ---------------------------------------------------------------------------------
// Sender is the component that raises the event; `var` parameters are references the handler may
// change. An empty function is an unassigned handler and is skipped.

using TXoLangChangingEvent =
    std::function<void(TObject* Sender, int LanguageIndex, bool& AllowChange)>;
using TXoLoadStringEvent =
    std::function<void(TObject* Sender, const String& StringName, String& Value)>;
using TXoSaveStringEvent =
    std::function<void(TObject* Sender, const String& StringName, const String& Value)>;
using TXoStringsEvent = std::function<void(TObject* Sender, TStrings* Strings)>;
using TXoGetFormSectionEvent = std::function<void(TObject* Sender, String& Section)>;
using TXoSetFormSectionEvent = std::function<void(TObject* Sender, const String& Section)>;
using TXoGetFontCharSet = std::function<void(TObject* Sender, TFontCharset& CharSet)>;
using TXoSetFontCharSet = std::function<void(TObject* Sender, TFontCharset CharSet)>;
using TXoGetBiDiMode = std::function<void(TObject* Sender, TBiDiMode& Mode)>;
using TXoSetBiDiMode = std::function<void(TObject* Sender, TBiDiMode Mode)>;
using TXoLangFileNameEvent = std::function<void(TObject* Sender, String& FileName)>;
using TXoPropProcessingEvent =
    std::function<void(TObject* Sender, TPersistent* Obj, const String& PropName,
                       String& NewValue, bool& Allow)>;
using TXoPropProcessedEvent = std::function<void(TObject* Sender, TPersistent* Obj,
                                                 const String& PropName, const String& Value)>;

// A value that a localizer could not write into its property (the platform or a handler of the
// control refused it). The localizer writes every other value first and raises this at the end, so
// the property keeps its text and nothing else is left half done; a source's switch lets the other
// localizers and its changed notice run first (see SetActiveLanguage). The message names the
// property path and the reason.
XO_DECLARE_EXCEPTION(EXoPropertyWriteError, EXoLocalError);

// The reserved form section that holds a language's settings.
inline constexpr const char* sGeneralSettingsSection = "General Settings";

// --- TXoLanguageSettings ---------------------------------------------------------------------------

// The reading order and font character set of the active language. While a language is active
// both live in that language's storage (section "General Settings", entries "BiDiMode" and
// "FontCharSet"), read and written through the owning source; at the original language, and for
// writes on a read-only source, the object keeps them itself.
//
// Every storage access saves the source's current form section, selects "General Settings" and
// restores the saved section afterwards, also when the access raises. The four get/set events of
// the owning source are raised with the source as Sender.
class TXoLanguageSettings : public TPersistent {
    XO_CLASS(TXoLanguageSettings, TPersistent)

    // Raises EXoLocalError "Language source must be specified!" for a null source. Created and
    // released by the source; never replaced.
    explicit TXoLanguageSettings(TXoCustomLanguageSource* Source);

    virtual TBiDiMode GetBiDiMode() const;
    virtual TFontCharset GetFontCharSet() const;
    // Ignored entirely while the owning source is loading (no store, no save, no event).
    virtual void SetBiDiMode(TBiDiMode Value);
    virtual void SetFontCharSet(TFontCharset Value);

    TBiDiMode BiDiMode() const { return GetBiDiMode(); }
    TFontCharset FontCharSet() const { return GetFontCharSet(); }

    // From another settings object: its BiDiMode and FontCharSet, read through its getters, become
    // the values kept here (the ones used at the original language). Nothing is saved and no set
    // event is raised. Any other class raises the platform's conversion error.
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override;

    TXoCustomLanguageSource* Source() const { return FSource; }

    // The character-set identifier of a name (ASCII letter case ignored, no trimming); 1 for any
    // text that is not a listed name.
    static TFontCharset CharSetFromName(std::string_view Name);
    // The name of a character-set identifier; "DEFAULT_CHARSET" for any value not listed.
    static String CharSetToName(TFontCharset CharSet);

private:
    template <class F>
    void InGeneralSettings(F access) const;

    TXoCustomLanguageSource* FSource;
    TBiDiMode FStoredBiDiMode = bdLeftToRight;
    TFontCharset FStoredFontCharSet = DEFAULT_CHARSET;
};

// --- TXoSectionReader -----------------------------------------------------------------------------

// The entries of one section as a localizing pass reads them: one at a time, in order, where the
// source keeps them, without a list in between (see TXoCustomLanguageSource::OpenSectionReader).
class TXoSectionReader {
public:
    virtual ~TXoSectionReader() = default;
    // The entries still to come, at most: the room a pass makes at once.
    virtual size_t Remaining() const = 0;
    // The next entry, false after the last one: a name that differs from every earlier one
    // (letter case ignored) and its value. Name and Value are valid until the next call.
    virtual bool Next(std::string_view& Name, std::string_view& Value) = 0;
};

// --- TXoCustomLanguageSource -----------------------------------------------------------------------

// The abstract language source. It owns the list of languages (one `Name=Value` line each: the
// display name and a back-end specific value), the active language index (-1 is the original
// language, named OriginalName), the settings object, the current form section and the registry of
// bound localizers, and runs the switch protocol (see SetActiveLanguage).
//
// Storage operations are virtual; in this class each only raises its application event. A back end
// overrides them and calls the base first. The base reports itself read-only, so a plain instance
// refuses every write.
//
// What a form localizer relies on, so what a back end of its own must answer: LoadStrings (the
// whole section of a form, Name=Value lines with plain values: localizing reads nothing else),
// SaveString (saving, one property path at a time), Clear (saving with ClearBeforeSave), and
// LoadString / SaveString in the section "General Settings" (the language's settings). The
// current section, selected with SetFormSection, is the form's name; GetFormSection answers it.
//
// Notification passes (Localize, Save, LanguageChanging, LanguageChanged) visit the localizers
// registered when the pass starts, in registration order. A localizer removed from the registry
// while a pass runs (unbound or destroyed by a handler) is skipped by that pass and never called;
// the rest of the pass goes on. A localizer registered during a pass is not visited by it.
//
// Destruction: the open language is closed through the most derived CloseLanguage in
// BeforeDestruction, before any part of the source or of a back end is torn down.
class TXoCustomLanguageSource : public TComponent {
    XO_CLASS(TXoCustomLanguageSource, TComponent)

    explicit TXoCustomLanguageSource(TComponent* AOwner);
    ~TXoCustomLanguageSource() override;

    // --- virtual operations, in slot order ---

    // Asks every localizer (which cannot veto: each gets its own flag, preset to True, whose
    // answer is ignored), then OnLanguageChanging with the caller's flag, which may veto.
    virtual void LanguageChanging(int LanguageIndex, bool& AllowChange);
    // Tells every localizer, then raises OnLanguageChanged.
    virtual void LanguageChanged();
    virtual void OpenLanguage();
    virtual void CloseLanguage();
    // The stored section passed through OnGetFormSection; the stored section is not changed.
    virtual String GetFormSection();
    virtual bool GetReadOnly();
    // Stores a section that differs from the stored one (exact comparison) and raises
    // OnSetFormSection; the same section does nothing.
    virtual void SetFormSection(const String& Value);
    // The default passed through OnLoadString.
    virtual String LoadString(const String& StringName, const String& Default);
    // Write guard (EXoLocalError "Cannot write to source file (ReadOnly = True)!" while GetReadOnly
    // answers True, before anything happens), then OnSaveString.
    virtual void SaveString(const String& StringName, const String& Value);
    // Raises OnLoadStrings for a non-null list; the list is not cleared first. The list belongs to
    // the caller.
    virtual void LoadStrings(TStrings* Strings);
    // Write guard, then OnSaveStrings for a non-null list.
    virtual void SaveStrings(TStrings* Strings);
    // Write guard, then OnClear: erase the current section of the open language.
    virtual void Clear();
    // Write guard, then OnClearAll: erase all strings of the open language.
    virtual void ClearAll();
    // Answers for the class; no operation of the suite consults it.
    virtual bool DesignTime() const { return true; }

    // --- beyond the operations above ---

    // A reader of the current section for a pass that reads it once, in order: the Name=Value
    // lines with a name that LoadStrings would put into an empty list, in their order, read where
    // the source keeps them. Null when the source has no such way, as the base answers: the pass
    // then calls LoadStrings. A reader stays good whatever happens to the source while a pass
    // reads it (a handler that writes to the language, erases it, closes it or frees the
    // source): it gives the entries the section held when it was opened.
    virtual std::unique_ptr<TXoSectionReader> OpenSectionReader() { return nullptr; }

    // --- the active language ---

    int ActiveLanguage() const { return FActiveLanguage; }
    // The switch protocol, in this order:
    //  1. While the source's own properties are read from a stream: only records the index for
    //     Loaded and disarms notifications.
    //  2. An index outside -1 .. Languages count - 1 raises EXoLocalError "Index out of bounds
    //     (%d)"; nothing changes.
    //  3. The current index only arms notifications.
    //  4. An open language is closed (CloseLanguage) before anybody is asked.
    //  5. When armed and not updating: LanguageChanging; a veto stops here, with the old index
    //     kept and the old language left closed.
    //  6. The new index is recorded and, unless it is -1, opened (OpenLanguage).
    //  7. When not updating: every localizer localizes.
    //  8. When armed and not updating: LanguageChanged.
    //  9. Notifications are armed.
    // So the first assignment after construction or loading localizes without notifying. Nothing
    // is rolled back when a step raises, with one exception to stopping: a localizer that could
    // not write a property (EXoPropertyWriteError) does not stop the switch. Every localizer
    // still localizes, LanguageChanged still runs and notifications are armed; then the first
    // such error reaches the caller.
    void SetActiveLanguage(int Value);

    // Switches neither localize nor notify until EndUpdate. No nesting count: the first EndUpdate
    // ends the bracket.
    void BeginUpdate() { FUpdating = true; }
    // Ends the bracket; a language chosen during it and not the one last localized is switched to
    // once more with the full protocol (the language open at that moment is closed first).
    void EndUpdate();
    bool Updating() const { return FUpdating; }

    // --- languages ---

    // The owned list; never replaced, so the pointer stays valid for the source's lifetime.
    TStrings* Languages() const { return FLanguages.get(); }
    // Copies the lines of another list, then returns to the original language (notified when
    // armed). The source's own list does nothing; a null list raises the conversion error. While
    // the source's properties are read from a stream only the lines are copied, so that a
    // streamed ActiveLanguage still waits for Loaded.
    void SetLanguages(TStrings* Value);
    const String& OriginalName() const { return FOriginalName; }
    void SetOriginalName(const String& Value) { FOriginalName = Value; }

    // Index -1 is the original language; any index outside -1 .. count - 1 raises EXoLocalError
    // "Index out of bounds (%d)" before anything changes.
    // OriginalName for -1, else the name part of line Index.
    String GetLanguageName(int Index) const;
    // For -1 sets OriginalName; else rewrites line Index as Value=<its old value>.
    void SetLanguageName(int Index, const String& Value);
    // Empty for -1, else the value of the first line with the name of line Index.
    String GetLanguageValue(int Index) const;
    // Nothing for -1, else Values[name of line Index] := Value (an empty Value deletes the first
    // line of that name). ActiveLanguage is not adjusted.
    void SetLanguageValue(int Index, const String& Value);

    TXoLanguageSettings* ActiveSettings() const { return FActiveSettings.get(); }
    // Copies from another settings object (never replaces the owned one).
    void SetActiveSettings(TXoLanguageSettings* Value);

    // --- the registry of localizers ---

    // Registers a localizer (null and already registered ones are ignored) and localizes it at
    // once when a language is active.
    void AddLocalizer(TXoCustomLocalizer* Localizer);
    // Removes the registration, if any; a running pass will not call it any more.
    void RemoveLocalizer(TXoCustomLocalizer* Localizer);
    int LocalizerCount() const { return FLocalizers.Count(); }
    TXoCustomLocalizer* Localizers(int Index) const { return FLocalizers.Items(Index); }

    // Every registered localizer's Localize / Save. A localizer that raises EXoPropertyWriteError
    // does not stop the pass; the first such error is raised when the pass is done.
    // Save stores into the active language, so at the original language (-1, which has no
    // storage) a form localizer saves nothing: to make a new language, switch to it while it is
    // still empty, then Save.
    void Localize();
    // Virtual so that a back end can bracket a whole save (one transaction of a dataset).
    virtual void Save();

    String GetAbout() const { return String(); }
    void SetAbout(const String&) {}
    String Get_Version() const { return String(); }
    void Set_Version(const String&) {}

    // --- platform overrides ---

    // Applies a streamed ActiveLanguage within -1 .. count - 1 (silently: streaming disarmed the
    // notifications) and arms them; an index outside is dropped and the notifications stay
    // disarmed, so the first assignment after loading is silent either way.
    void Loaded() override;
    // From any language source: the raw ActiveLanguage (nothing is opened or localized), the
    // settings, the languages, OriginalName, the form section (through the other's
    // GetFormSection) and every handler. Nobody is notified. A language open here is closed first
    // (CloseLanguage, this source's own handlers) when the other source is at another index, so
    // that this source never reads from or writes into a language other than the one its
    // ActiveLanguage names. Other classes raise the platform's conversion error.
    void Assign(TPersistent* Source) override;
    void BeforeDestruction() override;

    // --- events; each raised with the source as Sender ---
    TNotifyEvent OnLanguageChanged;
    TXoLangChangingEvent OnLanguageChanging;
    TNotifyEvent OnClearAll;
    TNotifyEvent OnLanguageOpen;
    TNotifyEvent OnClear;
    TNotifyEvent OnLanguageClose;
    TXoLoadStringEvent OnLoadString;
    TXoSaveStringEvent OnSaveString;
    TXoStringsEvent OnLoadStrings;
    TXoStringsEvent OnSaveStrings;
    TXoGetFormSectionEvent OnGetFormSection;
    TXoSetFormSectionEvent OnSetFormSection;
    TXoGetFontCharSet OnGetFontCharSet;
    TXoGetBiDiMode OnGetBiDiMode;
    TXoSetBiDiMode OnSetBiDiMode;
    TXoSetFontCharSet OnSetFontCharSet;

protected:
    // Raises EXoLocalError "Cannot write to source file (ReadOnly = True)!" when read-only.
    void CheckWritable();
    void CheckIndex(int Index) const;

private:
    class TPass;
    // Calls every localizer of a pass; an EXoPropertyWriteError does not stop the pass and the
    // first one is answered (null when none).
    template <class F>
    [[nodiscard]] std::exception_ptr ForEachLocalizer(F call);

    int FActiveLanguage = -1;
    int FLocalizedLanguage = -1;
    int FStreamedLanguage = -1;
    TList<TXoCustomLocalizer> FLocalizers;
    String FOriginalName = "Original";
    TOwned<TStringList> FLanguages;
    bool FNotifyArmed = false;
    bool FUpdating = false;
    String FFormSection;
    TOwned<TXoLanguageSettings> FActiveSettings;
    // Snapshots of the passes running now (nested when a handler switches again); RemoveLocalizer
    // blanks a removed localizer in each.
    std::vector<std::vector<TXoCustomLocalizer*>*> FPasses;
};

// --- TXoCustomLocalizer ----------------------------------------------------------------------------

// The abstract localizer: binds one consumer of translated strings to a language source, keeps
// itself registered there, follows the source through streaming and removal, and relays the
// source's change notifications to its own handlers.
//
// A source that is removed from its owner without being destroyed sends the removal notification
// too: the localizer then forgets the source and also unregisters from it (the source is still
// whole), so the source can never call a localizer destroyed later. When the source is being
// destroyed it is not called back.
class TXoCustomLocalizer : public TComponent {
    XO_CLASS(TXoCustomLocalizer, TComponent)

    explicit TXoCustomLocalizer(TComponent* AOwner);
    ~TXoCustomLocalizer() override;

    // --- virtual operations, in slot order ---

    // Applies the source's active language; without a source, or at the original language, shows
    // the original strings.
    virtual void Localize() = 0;
    // With a source and ClearBeforeSave: the source's Clear (its read-only error passes through).
    // A concrete localizer selects its own section first, then calls this.
    virtual void Save();
    // Raise OnLanguageChanging / OnLanguageChanged; called by the source's passes and SetSource.
    virtual void LanguageChanging(int LanguageIndex, bool& AllowChange);
    virtual void LanguageChanged();

    TXoCustomLanguageSource* Source() const { return FSource; }
    // The binding protocol, in this order:
    //  1. While loading: only records the source for Loaded.
    //  2. The bound source: nothing.
    //  3. Unregisters from the bound source.
    //  4./5. When the new source's ActiveLanguage (-1 for none) differs from the old one's, and
    //     unless designing with a streamed source pending: LanguageChanging (Source still the old
    //     one; the flag is not consulted).
    //  6. Source := Value.
    //  7. Same condition: LanguageChanged.
    //  8. Subscribes to the new source's removal and registers there (which localizes at once when
    //     it shows a language).
    // Nothing is rolled back when a step raises.
    void SetSource(TXoCustomLanguageSource* Value);

    bool ClearBeforeSave() const { return FClearBeforeSave; }
    void SetClearBeforeSave(bool Value) { FClearBeforeSave = Value; }

    // The value part of the source's active language line; empty without a source or at -1.
    String GetFileName() const;
    // The name part of the source's active language line; empty without a source or at -1.
    String GetLanguageName() const;

    String GetAbout() const { return String(); }
    void SetAbout(const String&) {}
    String Get_Version() const { return String(); }
    void Set_Version(const String&) {}

    // --- platform overrides ---

    // Moves the localizer to the last place of its owner's components.
    void AfterConstruction() override;
    // Binds the source recorded while loading.
    void Loaded() override;
    // The bound source's removal: forget it (unregistering only when it is not being destroyed)
    // and, unless this localizer is being destroyed, Localize. No change notifications.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // From another localizer: SetSource with its source (the full protocol), then ClearBeforeSave
    // and both handlers. Other classes raise the platform's conversion error.
    void Assign(TPersistent* Source) override;

    TXoLangChangingEvent OnLanguageChanging;
    TNotifyEvent OnLanguageChanged;

private:
    TXoCustomLanguageSource* FSource = nullptr;
    TXoCustomLanguageSource* FStreamedSource = nullptr;
    // Set when a Source was streamed, so that Loaded leaves a localizer alone that read none.
    bool FSourceStreamed = false;
    bool FClearBeforeSave = false;
};

// --- Publishing ------------------------------------------------------------------------------------

// Publishes, for a concrete source class C, the properties that the source base declares, each with
// the default and stored flag that form files rely on. A back end picks the ones it publishes, in
// its own order:
//
//     XO_PUBLISH(TMySource) {
//         TXoSourcePublisher<TMySource> x(p);
//         x.About().ActiveLanguage().Languages().Event("OnLanguageChanged",
//             &TXoCustomLanguageSource::OnLanguageChanged).Version();
//     }
template <class C>
class TXoSourcePublisher {
public:
    explicit TXoSourcePublisher(TPublisher<C>& publisher) : p(publisher) {}

    // Reads as empty text, ignores writes, never stored.
    TXoSourcePublisher& About() {
        p.Placeholder("About");
        return *this;
    }
    TXoSourcePublisher& Version() {
        p.Placeholder("_Version");
        return *this;
    }
    // Not stored while -1.
    TXoSourcePublisher& ActiveLanguage() {
        p.Int("ActiveLanguage", &C::ActiveLanguage, &C::SetActiveLanguage, -1);
        return *this;
    }
    // Its BiDiMode and FontCharSet are written and ignored when read back.
    TXoSourcePublisher& ActiveSettings() {
        p.template Obj<TXoLanguageSettings>("ActiveSettings", &C::ActiveSettings,
                                            &C::SetActiveSettings);
        return *this;
    }
    TXoSourcePublisher& Languages() {
        p.template Obj<TStrings>("Languages", &C::Languages, &C::SetLanguages);
        return *this;
    }
    TXoSourcePublisher& OriginalName() {
        p.Str("OriginalName", &C::OriginalName, &C::SetOriginalName);
        return *this;
    }
    // One of the source's events, stored when assigned.
    template <class Sig>
    TXoSourcePublisher& Event(const char* name,
                              std::function<Sig> TXoCustomLanguageSource::*member) {
        p.Event(name, static_cast<std::function<Sig> C::*>(member));
        return *this;
    }

private:
    TPublisher<C>& p;
};

// Publishes, for a concrete localizer class C, the properties that the localizer base declares.
template <class C>
class TXoLocalizerPublisher {
public:
    explicit TXoLocalizerPublisher(TPublisher<C>& publisher) : p(publisher) {}

    TXoLocalizerPublisher& About() {
        p.Placeholder("About");
        return *this;
    }
    TXoLocalizerPublisher& Version() {
        p.Placeholder("_Version");
        return *this;
    }
    TXoLocalizerPublisher& Source() {
        p.template Obj<TXoCustomLanguageSource>("Source", &C::Source, &C::SetSource);
        return *this;
    }
    // Not stored while False.
    TXoLocalizerPublisher& ClearBeforeSave() {
        p.Bool("ClearBeforeSave", &C::ClearBeforeSave, &C::SetClearBeforeSave, false);
        return *this;
    }
    TXoLocalizerPublisher& OnLanguageChanging() {
        p.Event("OnLanguageChanging",
                static_cast<TXoLangChangingEvent C::*>(&TXoCustomLocalizer::OnLanguageChanging));
        return *this;
    }
    TXoLocalizerPublisher& OnLanguageChanged() {
        p.Event("OnLanguageChanged",
                static_cast<TNotifyEvent C::*>(&TXoCustomLocalizer::OnLanguageChanged));
        return *this;
    }

private:
    TPublisher<C>& p;
};


// --- TXoFileLanguageSource -------------------------------------------------------------------------

// The base of the sources that keep one file per language: the value part of each Languages line
// ("English=Languages\english.lng") is that language's file name. The name is used as it stands:
// no folder is prefixed, no extension added, and a relative name is resolved against the current
// directory by whoever opens it. Storage stays that of the source base until a file back end
// overrides it.
class TXoFileLanguageSource : public TXoCustomLanguageSource {
    XO_CLASS(TXoFileLanguageSource, TXoCustomLanguageSource)

    explicit TXoFileLanguageSource(TComponent* AOwner);

    // The file name of language Index, evaluated anew on every call (a file back end calls it each
    // time it opens a language). An empty value (index -1, a line without "=") gives empty text
    // without asking OnGetLanguageFile; otherwise the handler may rewrite the name, and what it
    // leaves, empty text included, is the answer. The Languages line is never changed. An index
    // outside -1 .. count - 1 raises EXoLocalError "Index out of bounds (%d)".
    // The name is as written ("Languages\french.lng"): the platform's file routines take it as
    // it is, while std::filesystem on this system reads '\' as a letter of the name; pass it
    // through NormalizePath (platform/SysUtils.h) first.
    String GetLanguageFile(int Index);
    // SetLanguageValue: nothing for -1; an empty Value deletes the language's line.
    void SetLanguageFile(int Index, const String& Value);

    // The extension for language files, without the dot. Stored with the component; nothing in
    // the suite reads it, since names are used exactly as Languages holds them.
    const String& DefaultFileExt() const { return FDefaultFileExt; }
    void SetDefaultFileExt(const String& Value) { FDefaultFileExt = Value; }

    // The source base's Assign (which refuses classes other than language sources), then, from a
    // file source, DefaultFileExt. OnGetLanguageFile is not copied.
    void Assign(TPersistent* Source) override;

    // Called with the file name as its var argument; Sender is the source. Assigned in code: no
    // source of the suite publishes it.
    TXoLangFileNameEvent OnGetLanguageFile;

private:
    String FDefaultFileExt = "lng";
};

// Registers the suite's component classes for form files (each unit's Register...Classes).
// Idempotent. A form file that names a suite class not registered fails to read with "Class %s not
// found"; the controls are registered by Application()->Initialize() (RegisterControlClasses). Defined apart from the classes (XoLocalReg.cpp), and linking all of them into the
// program: one that uses a single source and no form files need not call it.
void RegisterXoLocalClasses();

} // namespace xo
