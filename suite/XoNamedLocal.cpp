#include "suite/XoNamedLocal.h"

#include "suite/XoLocalPass.h"

namespace xo {

XO_PUBLISH(TXoNamedLocalizer) {}

TXoNamedLocalizer::TXoNamedLocalizer(TComponent* AOwner) : TXoCustomLocalizer(AOwner) {}

void TXoNamedLocalizer::SetExcluded(TStrings* Value) {
    TStrings* excluded = Excluded();
    if (Value != excluded) {
        excluded->Assign(Value);
        Localize();
    }
}

void TXoNamedLocalizer::SetPropNames(TStrings* Value) {
    TStrings* propNames = PropNames();
    if (Value == nullptr || Value == propNames) {
        return;
    }
    if (Source() != nullptr && Source()->ActiveLanguage() >= 0) {
        TOwned<TStringList> scratch = MakeOwned<TStringList>();
        AddNamesMissingFrom(propNames, Value, scratch.get());
        LoadFromBuffer(scratch.get());
        scratch->Clear();
        AddNamesMissingFrom(Value, propNames, scratch.get());
        SaveToBuffer(scratch.get());
    }
    propNames->Assign(Value);
}

void TXoNamedLocalizer::LanguageChanging(int LanguageIndex, bool& AllowChange) {
    inherited::LanguageChanging(LanguageIndex, AllowChange);
    const bool atOriginal = Source() == nullptr || Source()->ActiveLanguage() == -1;
    if (atOriginal && LanguageIndex >= 0) {
        SaveAllToBuffer();
    }
}

void TXoNamedLocalizer::LanguageChanged() {
    if (Source() == nullptr || Source()->ActiveLanguage() == -1) {
        LoadAllFromBuffer();
    }
    inherited::LanguageChanged();
}

} // namespace xo
