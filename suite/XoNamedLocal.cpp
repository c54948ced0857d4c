/*
 * Implements the shared steps of the named localizers. The constructor fills PropNames from a
 * null-terminated default list. Localize and Save both take their section from GetFormSection and
 * hand it to the descendant's LocalizeAs or SaveAs. Around a language switch the buffer of
 * originals is handled here: it is filled when leaving the original language under the walk
 * policy, and given back on returning to it.
 */
#include "suite/XoNamedLocal.h"

#include "suite/XoLocalPass.h"

namespace xo {

// The names follow the ordinals of TXoSaveOption. The static local is built once, on the first
// call.
const TEnumInfo& XoSaveOptionEnum() {
    static const TEnumInfo info("TXoSaveOption",
                                {"soSaveEmpty", "soIgnoreDependencyIfEmpty", "soIncludeFrames"});
    return info;
}

XO_PUBLISH(TXoNamedLocalizer) {}

TXoNamedLocalizer::TXoNamedLocalizer(TComponent* AOwner, TXoBufferPolicy Policy,
                                     const char* const* DefaultPropNames)
    : TXoCustomLocalizer(AOwner), FBufferPolicy(Policy), FPropNames(MakeOwned<TStringList>()),
      FOriginals(MakeOwned<TStringList>()), FExcluded(MakeOwned<TStringList>()) {
    // The loop stops only at the null entry, so an unterminated list would run past its end;
    // kXoQtDefaultPropNames, for example, gives eleven names.
    for (const char* const* name = DefaultPropNames; *name != nullptr; ++name) {
        FPropNames->Add(*name);
    }
}

TXoNamedLocalizer::~TXoNamedLocalizer() = default;

TXoCustomLanguageSource* TXoNamedLocalizer::ShownSource() const {
    TXoCustomLanguageSource* source = Source();
    // The original language (-1), or an index at or past Count, yields null, so LocalizeAs then
    // has no language to apply.
    const bool shows = source != nullptr && source->ActiveLanguage() >= 0 &&
                       source->ActiveLanguage() < source->Languages()->Count();
    return shows ? source : nullptr;
}

void TXoNamedLocalizer::AssignNamed(const TXoNamedLocalizer& Other) {
    SetPropNames(Other.PropNames());
    FOriginals->Assign(Other.Originals());
    FExcluded->Assign(Other.Excluded());
    FSaveOptions = Other.FSaveOptions;
}

void TXoNamedLocalizer::Localize() {
    LocalizeAs(GetFormSection());
}

void TXoNamedLocalizer::Save() {
    // The base clears the source's current section: make it this localizer's own first.
    const String section = GetFormSection();
    if (Source() != nullptr) {
        Source()->SetFormSection(section);
    }
    inherited::Save();
    SaveAs(section);
}

void TXoNamedLocalizer::SetOriginals(TStrings* Value) {
    if (Value != FOriginals.get()) {
        FOriginals->Assign(Value);
    }
}

void TXoNamedLocalizer::SetExcluded(TStrings* Value) {
    if (Value != FExcluded.get()) {
        FExcluded->Assign(Value);
        Localize();
    }
}

void TXoNamedLocalizer::SetPropNames(TStrings* Value) {
    if (Value == nullptr || Value == FPropNames.get()) {
        return;
    }
    // Leaving names are restored before the lines are copied. For old {text,title} and new
    // {text,toolTip}: title is loaded back from the buffer, then toolTip's current text is saved
    // into it.
    if (Source() != nullptr && Source()->ActiveLanguage() >= 0) {
        TOwned<TStringList> scratch = MakeOwned<TStringList>();
        AddNamesMissingFrom(FPropNames.get(), Value, scratch.get());
        LoadFromBuffer(scratch.get());
        scratch->Clear();
        AddNamesMissingFrom(Value, FPropNames.get(), scratch.get());
        SaveToBuffer(scratch.get());
    }
    FPropNames->Assign(Value);
}

void TXoNamedLocalizer::LanguageChanging(int LanguageIndex, bool& AllowChange) {
    inherited::LanguageChanging(LanguageIndex, AllowChange);
    // This checks the language shown before the switch. The walk therefore runs only when going
    // from -1 to a language, not between two languages.
    const bool atOriginal = Source() == nullptr || Source()->ActiveLanguage() == -1;
    if (atOriginal && LanguageIndex >= 0 &&
        FBufferPolicy == TXoBufferPolicy::WalkOnLeavingOriginal) {
        SaveAllToBuffer();
    }
}

void TXoNamedLocalizer::LanguageChanged() {
    // The originals are restored before the inherited event runs, so its handlers see the designed
    // texts.
    if (Source() == nullptr || Source()->ActiveLanguage() == -1) {
        LoadAllFromBuffer();
    }
    inherited::LanguageChanged();
}

} // namespace xo
