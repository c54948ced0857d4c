// The base of the localizers that address named objects by property paths (the form localizer,
// the Qt window localizer): what they configure alike and how they follow the source's language
// changes with their buffer of originals. Each descendant keeps its own lists and decides how its
// objects are saved into the buffer and restored from it; the steps here only sequence those.
#pragma once

#include "platform/Strings.h"
#include "suite/XoLocal.h"

namespace xo {

class TXoNamedLocalizer : public TXoCustomLocalizer {
    XO_CLASS(TXoNamedLocalizer, TXoCustomLocalizer)

    explicit TXoNamedLocalizer(TComponent* AOwner);

    // Leaving the original language for a language: the buffer of originals is replaced by the
    // current texts (SaveAllToBuffer, after the inherited event). The flag is not consulted.
    void LanguageChanging(int LanguageIndex, bool& AllowChange) override;
    // Back at the original language (or without a source): the buffered originals are restored
    // (LoadAllFromBuffer), then the inherited event.
    void LanguageChanged() override;

    // The property names handled; the list belongs to the descendant and is never replaced.
    virtual TStrings* PropNames() const = 0;
    // A null list does nothing. While a language is shown, names leaving the list get their
    // original values back from the buffer (LoadFromBuffer) and names joining it have their
    // current, original values added to the buffer (SaveToBuffer); then the lines are copied.
    // Newly named properties are localized by the next Localize, not by this call.
    void SetPropNames(TStrings* Value);
    // What is left out of saving and localizing; the list belongs to the descendant.
    virtual TStrings* Excluded() const = 0;
    // Copies the lines (a null list raises the conversion error), then localizes again at once.
    void SetExcluded(TStrings* Value);

    // The buffer of originals, as each descendant fills and empties it.
    virtual void SaveToBuffer(TStrings* PropList) = 0;
    virtual void SaveAllToBuffer() = 0;
    virtual void LoadFromBuffer(TStrings* PropList) = 0;
    virtual void LoadAllFromBuffer() = 0;
};

} // namespace xo
