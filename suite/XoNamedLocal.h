// The base of the localizers that address named objects by property paths (the form localizer,
// the Qt window localizer): what they configure alike (the property names, the exclusions, the
// save options, the buffer of originals they own), how they save and localize by section, and how
// they follow the source's language changes with their buffer of originals. Each descendant
// decides how its objects are saved into the buffer and restored from it, and how its section
// is named and applied; the steps here only sequence those.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/Strings.h"
#include "suite/XoLocal.h"

namespace xo {

enum TXoSaveOption : std::uint8_t {
    // Saving also writes a property whose text is empty or only blanks; localizing also writes
    // into a string property whose current text is empty.
    soSaveEmpty,
    // When a dependency yields an empty text, the property's own value is saved instead.
    soIgnoreDependencyIfEmpty,
    // Saving, and the settings pass, descend into frames owned by the form.
    soIncludeFrames,
};
// A set of save options: bit n for the option of ordinal n.
using TXoSaveOptions = std::uint8_t;
const TEnumInfo& XoSaveOptionEnum();

inline constexpr TXoSaveOptions XoSaveOptionSet(std::initializer_list<TXoSaveOption> options) {
    TXoSaveOptions set = 0;
    for (TXoSaveOption o : options) {
        set = static_cast<TXoSaveOptions>(set | (1u << o));
    }
    return set;
}

// When a localizer's buffer of originals learns the designed texts.
enum class TXoBufferPolicy {
    // Leaving the original language, a walk copies every text named in PropNames into the buffer
    // (SaveAllToBuffer); a value a language overwrites that the walk did not reach is added at its
    // first overwrite.
    WalkOnLeavingOriginal,
    // Only at a value's first overwrite by a language: a switch reads nothing it does not write,
    // and the original language gives back exactly what languages changed.
    AtFirstOverwrite,
};

// The four property events of a localizer of objects of class TObj, each raised by its virtual
// operation of the same name without "On" with the localizer as Sender. Localizing events see every
// value a pass writes, the designed texts it gives back included; saving events every value saved
// into the source.
template <class TObj>
class TXoPropertyEvents {
public:
    using TProcessing = std::function<void(TObject* Sender, TObj* Obj, const String& PropName,
                                           String& NewValue, bool& Allow)>;
    using TProcessed = std::function<void(TObject* Sender, TObj* Obj, const String& PropName,
                                          const String& Value)>;

    explicit TXoPropertyEvents(TObject* Sender) : FSender(Sender) {}
    virtual ~TXoPropertyEvents() = default;
    TXoPropertyEvents(const TXoPropertyEvents&) = delete;
    TXoPropertyEvents& operator=(const TXoPropertyEvents&) = delete;

    virtual void PropertyLocalizing(TObj* Obj, const String& PropName, String& NewValue,
                                    bool& Allow) {
        if (OnPropertyLocalizing) {
            OnPropertyLocalizing(FSender, Obj, PropName, NewValue, Allow);
        }
    }
    virtual void PropertyLocalized(TObj* Obj, const String& PropName, const String& Value) {
        if (OnPropertyLocalized) {
            OnPropertyLocalized(FSender, Obj, PropName, Value);
        }
    }
    virtual void PropertySaving(TObj* Obj, const String& PropName, String& NewValue,
                                bool& Allow) {
        if (OnPropertySaving) {
            OnPropertySaving(FSender, Obj, PropName, NewValue, Allow);
        }
    }
    virtual void PropertySaved(TObj* Obj, const String& PropName, const String& Value) {
        if (OnPropertySaved) {
            OnPropertySaved(FSender, Obj, PropName, Value);
        }
    }

    // Takes the four handlers of another localizer.
    void AssignPropertyEvents(const TXoPropertyEvents& Other) {
        OnPropertyLocalizing = Other.OnPropertyLocalizing;
        OnPropertyLocalized = Other.OnPropertyLocalized;
        OnPropertySaved = Other.OnPropertySaved;
        OnPropertySaving = Other.OnPropertySaving;
    }

    TProcessing OnPropertyLocalizing;
    TProcessed OnPropertyLocalized;
    TProcessed OnPropertySaved;
    TProcessing OnPropertySaving;

private:
    TObject* FSender;
};

class TXoNamedLocalizer : public TXoCustomLocalizer {
    XO_CLASS(TXoNamedLocalizer, TXoCustomLocalizer)

    // Leaving the original language for a language: the inherited event, then, with the policy
    // WalkOnLeavingOriginal, the buffer of originals is replaced by the current texts
    // (SaveAllToBuffer). The flag is not consulted. With AtFirstOverwrite the buffer keeps what it
    // holds: what it still holds at the original language (a value whose restore failed or was cut
    // short by a handler) is the only copy of that original.
    void LanguageChanging(int LanguageIndex, bool& AllowChange) override;
    // Back at the original language (or without a source): the buffered originals are restored
    // (LoadAllFromBuffer), then the inherited event.
    void LanguageChanged() override;
    // LocalizeAs with GetFormSection.
    void Localize() override;
    // Makes GetFormSection the source's section, lets the base clear it when ClearBeforeSave is
    // set, then SaveAs with GetFormSection.
    void Save() override;

    // The section the localizer's texts are kept in (the form's or the window's name).
    virtual String GetFormSection() const = 0;
    // Applies the section of the source's active language; at the original language, gives the
    // buffered originals back.
    virtual void LocalizeAs(const String& Section) = 0;
    // Saves every value into the section of the source's active language.
    virtual void SaveAs(const String& Section) = 0;

    // The property names handled. The localizer owns this list and the two below: they are never
    // replaced, so a pointer obtained from them stays valid for the localizer's lifetime.
    TStrings* PropNames() const { return FPropNames.get(); }
    // A null list does nothing. While a language is shown, names leaving the list get their
    // original values back from the buffer (LoadFromBuffer) and names joining it have their
    // current, original values added to the buffer (SaveToBuffer); then the lines are copied.
    // Newly named properties are localized by the next Localize, not by this call.
    void SetPropNames(TStrings* Value);
    // What is left out of saving and localizing.
    TStrings* Excluded() const { return FExcluded.get(); }
    // Copies the lines (a null list raises the conversion error), then localizes again at once.
    void SetExcluded(TStrings* Value);
    // The buffer of originals: one line per value, property path=encoded value.
    TStrings* Originals() const { return FOriginals.get(); }
    // Copies the lines; a null list raises the platform's conversion error.
    void SetOriginals(TStrings* Value);
    TXoSaveOptions SaveOptions() const { return FSaveOptions; }
    void SetSaveOptions(TXoSaveOptions Value) { FSaveOptions = Value; }
    bool HasSaveOption(TXoSaveOption Option) const { return (FSaveOptions & (1u << Option)) != 0; }

    // The buffer of originals, as each descendant fills and empties it.
    virtual void SaveToBuffer(TStrings* PropList) = 0;
    virtual void SaveAllToBuffer() = 0;
    virtual void LoadFromBuffer(TStrings* PropList) = 0;
    virtual void LoadAllFromBuffer() = 0;

protected:
    // PropNames starts as DefaultPropNames (null-terminated); Excluded, Originals and SaveOptions
    // start empty.
    TXoNamedLocalizer(TComponent* AOwner, TXoBufferPolicy Policy,
                      const char* const* DefaultPropNames);
    ~TXoNamedLocalizer() override;

    // The buffer of originals as the string list it is.
    TStringList* OriginalLines() const { return FOriginals.get(); }
    // The source when it shows a language (0 <= ActiveLanguage < Languages count), else null: the
    // opening of every LocalizeAs.
    TXoCustomLanguageSource* ShownSource() const;
    // Copies the lists and options of another named localizer: PropNames through SetPropNames,
    // the other lists as they stand (nothing is localized).
    void AssignNamed(const TXoNamedLocalizer& Other);

private:
    TXoBufferPolicy FBufferPolicy;
    TOwned<TStringList> FPropNames;
    TOwned<TStringList> FOriginals;
    TOwned<TStringList> FExcluded;
    TXoSaveOptions FSaveOptions = 0;
};

// Publishes what every named localizer publishes alike, around what the class adds: the base's
// About and ClearBeforeSave, then Extra (its own lists, the shared Excluded and PropNames between
// them in name order), SaveOptions, Source and the change events, then After, then Version.
template <class C, class FExtra, class FAfter>
void PublishNamedLocalizer(TPublisher<C>& p, FExtra Extra, FAfter After) {
    TXoLocalizerPublisher<C> x(p);
    x.About().ClearBeforeSave();
    Extra();
    p.Set("SaveOptions", XoSaveOptionEnum(), &C::SaveOptions, &C::SetSaveOptions, 0);
    x.Source().OnLanguageChanging().OnLanguageChanged();
    After();
    x.Version();
}

} // namespace xo
