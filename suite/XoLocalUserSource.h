// The language source whose storage belongs entirely to the application: every storage operation
// is the base operation, which raises an application event, and all of those events are
// published so that forms can bind them.
#pragma once

#include "suite/XoLocal.h"

namespace xo {

// Differs from the base source only in reporting itself writable, so that the writing operations
// reach their events instead of failing, and in answering False to DesignTime. With no handler
// assigned it finds nothing, stores nothing and raises nothing.
//
// What a form localizer bound to it relies on:
//   - OnLoadStrings localizes: the localizer passes an empty list and applies the Name=Value lines
//     the handler leaves in it, values plain (a list value is the comma text of its items). It
//     reads whole sections only: a program that answers OnLoadString alone localizes nothing.
//   - OnSaveString saves (Save, SaveAs): one property path and its plain value per call.
//   - OnClear, when the localizer's ClearBeforeSave is set: erase the current section.
//   - OnLoadString / OnSaveString also carry the language's settings, the entries "BiDiMode" and
//     "FontCharSet" of the section "General Settings"; a handler that does not know them leaves
//     Value as it is, and the form shows left to right with the default character set.
// No event passes the language or the section: a handler asks the source. The language is
// GetLanguageValue(ActiveLanguage()), the value part of its Languages line ("Deutsch=de": "de");
// the section is GetFormSection(), the form's name while a form localizer loads or saves.
//
// Over a std::map (language -> section -> path -> plain value):
//
//     std::map<String, std::map<String, std::map<String, String>>> store;
//     auto* source = Create<TXoUserLanguageSource>(form);
//     source->Languages()->Add("Deutsch=de");
//     auto language = [source] { return source->GetLanguageValue(source->ActiveLanguage()); };
//     source->OnLoadStrings = [&](TObject*, TStrings* strings) {
//         for (const auto& [path, value] : store[language()][source->GetFormSection()]) {
//             strings->Add(path + "=" + value);
//         }
//     };
//     source->OnSaveString = [&](TObject*, const String& path, const String& value) {
//         store[language()][source->GetFormSection()][path] = value;
//     };
//
// (examples/MapLanguage.cpp is the whole program.)
//
// ActiveLanguage, ActiveSettings and OriginalName are not published: a form holding this source
// always loads at the original language, and the application selects a language in code.
class TXoUserLanguageSource : public TXoCustomLanguageSource {
    XO_CLASS(TXoUserLanguageSource, TXoCustomLanguageSource)

    explicit TXoUserLanguageSource(TComponent* AOwner) : TXoCustomLanguageSource(AOwner) {}

    bool GetReadOnly() override { return false; }
    bool DesignTime() const override { return false; }
};

// Registers this unit's component classes for form files. Idempotent.
void RegisterXoLocalUserSourceClasses();

} // namespace xo
