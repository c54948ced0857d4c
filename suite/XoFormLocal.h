// The form localizer: the component placed on a form that saves the texts of the form's
// components into the active language of a language source, and writes them back when the
// application switches language.
//
// What it handles is configured by name: PropNames lists the published properties (Caption and
// Hint by default); Excluded leaves out components when saving and single values when localizing;
// Dependencies redirects a property name to another property, possibly of a sub-component (the
// label of a labeled edit); SaveOptions tunes saving and frames.
//
// Values are named by property paths relative to the form:
//     Caption                              a property of the form itself
//     Button1.Caption                      a property of a component the form owns
//     HeaderFrame.Button1.Caption          a component of a frame on the form
//     StatusBar1.Panels[0].Text            an item of a collection (index from 0)
//     StatusBar1.Panels[0].Sections[2].Text   an item of a collection held by an item
//     Panels[0].Text                       an item of a collection of the form itself
//     Edit1.SubLabel.Caption               a value reached through a dependency
// A list-like value (a string list, a tree's nodes, a list view's columns, a data grid's column
// titles) travels as one value, the comma text of its items: the items One, Two words and Three
// are the value One,"Two words",Three. A source that encodes its values (a language file) stores
// that text encoded once more, as a whole:
//     ListBox1.Items="One,""Two words"",Three"
// The plain form in a language file is read as it stands only while it does not begin with a
// quote: ListBox1.Items="Two words",One is the quoted run "Two words" alone, two items.
//
// The section: the localizer saves and loads its form's texts in the section named after the
// form (its owner's Name). Give forms names: an unnamed form uses the section "" (written as the
// header [] in a language file), shared by every unnamed form, and unnamed components are
// skipped. Saving stores into the source's active language: at the original language, which has
// no storage, Save does nothing; switch to the new, still empty language first.
//
// Decisions of this implementation where the design leaves room:
// - No line with an empty property path is ever written, to the source or to the buffer (an
//   unnamed component, or an unnamed owner on its way to the form, cannot be addressed). With
//   soSaveEmpty, an empty value is written only for a property the object publishes: a name in
//   PropNames that an object lacks yields no line at all.
// - The items of a collection property of the form itself are saved without the form's name
//   (Panels[0].Text rather than Form1.Panels[0].Text), and a path whose first segment ends at "["
//   resolves from the form, so that what is saved localizes and restores again.
//
// Ownership: the localizer owns its four string lists; they are never replaced, so a pointer
// obtained from PropNames(), Originals(), Dependencies() or Excluded() stays valid for the
// localizer's lifetime. It references its source without owning it (see TXoCustomLocalizer).
//
// Errors of the source (a read-only source refuses writes), of event handlers and of the platform
// pass through to the caller; nothing is rolled back, and scratch lists are released.
//
// Variant: the runtime library built for the oldest release has no frame support (soIncludeFrames
// is accepted and stored, but neither saving nor the settings pass descends into frames) and sets
// the character set of the screen's hint font only. The compile-time setting XO_RUNTIME_VERSION
// (4 to 7, 7 when undefined) selects this.
#pragma once

#include <memory>
#include <string_view>

#include "suite/XoLocal.h"
#include "suite/XoLocalPass.h"
#include "suite/XoNamedLocal.h"

namespace xo {

// TXoPropProcessingEvent and TXoPropProcessedEvent, the types of the four property events
// (TXoPropertyEvents), are declared with the suite's other event types in XoLocal.h. Sender is
// always the form localizer. The save options (TXoSaveOption) are those of every named localizer.

class TXoFormLocalizer : public TXoNamedLocalizer, public TXoPropertyEvents<TPersistent> {
    XO_CLASS(TXoFormLocalizer, TXoNamedLocalizer)

    // Raises EXoLocalError "Owner is not specified!" for a null owner, and "'%s' already contains
    // instance of %s class!" (the owner's name, this class's name) when the owner already owns a
    // form localizer of any class. Both checks run before anything is constructed, so the owner is
    // unchanged after a refusal. PropNames starts as Caption and Hint; the other lists and
    // SaveOptions start empty.
    explicit TXoFormLocalizer(TComponent* AOwner);
    ~TXoFormLocalizer() override;

    // --- virtual operations ---

    // Localize (LocalizeAs with the owner's name) and Save (into the owner's section): see
    // TXoNamedLocalizer. LanguageChanging and LanguageChanged too, with the policy
    // WalkOnLeavingOriginal: the form's texts go into the buffer when it leaves the original
    // language and come back when it returns. PropertyLocalizing, PropertyLocalized,
    // PropertySaving and PropertySaved raise the events of the same name (TXoPropertyEvents).

    // The owner's name (empty without one).
    String GetFormSection() const override;
    // With a source showing a language (0 <= ActiveLanguage < Languages count): the settings pass
    // with the language's reading order and character set, then every Name=Value line of the
    // section is resolved (GetObject) and applied (LocalizeObject), except lines whose path is in
    // Excluded; a name that occurs twice applies the value of its first line both times.
    // Otherwise: the settings pass with left-to-right reading and the default character set, then
    // LoadAllFromBuffer.
    // A value about to be overwritten whose path the buffer does not hold yet is added to the
    // buffer first, with the text it has then (its designed text: everything a language writes
    // passes here), so that the original language restores whatever any language changed, also
    // what the saving walk does not reach. An empty text is written only with soSaveEmpty or when
    // the buffer holds its path (a language emptied it).
    // What a language lacks shows its designed text, whichever language was shown before: when
    // a pass of a language ran since the buffer last gave everything back (LoadAllFromBuffer),
    // every path the buffer holds that the section does not supply (no line, or an excluded
    // one) gets its buffered value back once the section is applied, and keeps its line. Those
    // writes pass PropertyLocalizing and PropertyLocalized like any other, with the designed
    // text as the value. A value that a handler refuses still counts as supplied: it keeps its
    // text. So after any sequence of switches ending at a language, every text is that
    // language's value where it has one and the designed text elsewhere. A value that cannot be
    // written (the platform or a
    // handler of the control raises) keeps its text; every other line is still applied, then
    // EXoPropertyWriteError "Cannot localize <path>: <reason>" is raised for the first such value.
    // Errors of the source and of the property event handlers pass through at once.
    void LocalizeAs(const String& Section) override;
    // With a source at a language other than the original and an owner: InternalSave of the form
    // into the source, in the named section (the owner's name when empty). Nothing otherwise.
    void SaveAs(const String& Section) override;

    // --- configuration ---

    // Copies the binding, ClearBeforeSave and the change handlers (the base), then from another
    // form localizer: PropNames through SetPropNames, plain copies of Originals, Dependencies and
    // Excluded (nothing is localized), SaveOptions and the four property events. Other classes
    // raise the platform's conversion error.
    void Assign(TPersistent* Source) override;

    // PropNames, Excluded (full names of components left out of saving, and property paths not
    // localized), SaveOptions and Originals: see TXoNamedLocalizer. The buffer of originals is
    // filled by the saving walk when the form leaves the original language, and by localizing for
    // each value it overwrites first and the walk did not buffer (see LocalizeAs).
    // Lines PropName=Path: the value saved for PropName is taken from Path instead.
    TStrings* Dependencies() const { return FDependencies.get(); }
    // Copies the lines (a null list raises the conversion error), then localizes again at once.
    void SetDependencies(TStrings* Value);

    // --- saving: building blocks of SaveAs and of the buffer ---

    // With an owner and a non-empty list: InternalSave of the form into Originals.
    void SaveToBuffer(TStrings* PropList) override;
    // With an owner: clears Originals, then SaveToBuffer(PropNames).
    void SaveAllToBuffer() override;
    // The walk: Component itself and then each component it owns, in index order, unless its full
    // name relative to Root is in Excluded; frames are descended into with soIncludeFrames (the
    // frame's own values are then saved a second time, identically). Components owned by other
    // components are reached only through dependencies. A null Buffer writes to the source, in
    // Section; a list receives encoded values and no event is raised.
    void InternalSave(TComponent* Component, TComponent* Root, TStrings* Buffer,
                      const String& Section, TStrings* PropList);
    // Saves the properties of one object named in PropList, following Dependencies; Prefix names
    // a collection item's path ("StatusBar1.Panels[0]") and is empty for a component. Towards the
    // source each value passes PropertySaving (which may change it, or refuse it and with it the
    // rest of this object's values) and PropertySaved.
    void SaveObject(TPersistent* Obj, TStrings* Buffer, const String& Section,
                    const String& Prefix, TStrings* PropList);

    // --- localizing ---

    // Resolves a property path to the object holding the property and leaves the property name
    // in Name. A path without a dot names the form. Each segment is first an owned component,
    // then, when named in PropNames, a published property holding a persistent object or a
    // collection (followed by "[index]."). Answers null for anything that does not resolve (Name
    // then holds what was left of the path) and for a dotted path that ends at the form.
    TPersistent* GetObject(String& Name);
    // Applies one value: nothing when Obj or PropList is null, PropName is not in PropList, or Obj
    // does not publish it; otherwise PropertyLocalizing (which may refuse or change the value), the
    // write (a string property keeps an empty text unless soSaveEmpty; list-like properties take
    // the comma text; other kinds are left alone), and PropertyLocalized.
    void LocalizeObject(TPersistent* Obj, const String& PropName, const String& Value,
                        TStrings* PropList);
    // Restores the buffered values of the properties named in PropList and deletes their lines,
    // also those whose object no longer resolves; other lines stay, in order. A buffered value is
    // written whatever the property holds and whatever it is, empty included, so a text that a
    // language emptied comes back. A value that cannot be written keeps its line and its text, the
    // others are restored, then EXoPropertyWriteError names the first. The buffer's lines are taken
    // out when the call begins (the buffer is empty while values are written) and what stays is put
    // back once at the end (or where another error interrupts), so the call is linear in its length.
    void LoadFromBuffer(TStrings* PropList) override;
    // LoadFromBuffer(PropNames).
    void LoadAllFromBuffer() override;

protected:
    // For descendants: the owner checks name ActualClass in their message.
    TXoFormLocalizer(TComponent* AOwner, const TClassInfo& ActualClass);

private:
    using TNameSet = TXoNameSet;
    struct TSaveContext;
    struct TPassMemo;
    class TSectionLines;
    class TComponentPaths;
    struct TWriteContext;

    void DoInternalSave(TComponent* Component, TComponent* Root, TSaveContext& Context);
    void DoSaveObject(TPersistent* Obj, const String& Prefix, TSaveContext& Context);
    // The value of O's property P to save; FullName receives P's full name when O publishes P
    // (empty otherwise, or when O cannot be addressed from the form).
    String ReadValue(TPersistent* O, const String& P, const String& Prefix, String& FullName,
                     TSaveContext& Context);
    TPersistent* ResolvePath(String& Name, const TNameSet& PropNameSet);
    // The same over a view: Rest starts as the path and ends as what is left of it.
    TPersistent* ResolveView(std::string_view& Rest, const TNameSet& PropNameSet);
    // Whether Path still leads to Obj, asked after an event handler freed, renamed or added
    // components: the object a pass resolved before may be gone.
    bool StillAt(const TPersistent* Obj, std::string_view Path);
    // Writes one value as LocalizeObject does; Path names it for the buffer and for an error.
    // False when the write failed and the context remembered it. A value whose object an
    // OnPropertyLocalizing handler took away (Path no longer leads to it) is done with.
    bool ApplyValue(TPersistent* Obj, std::string_view PropName, std::string_view Value,
                    std::string_view Path, TWriteContext& Context);
    void RestoreFromBuffer(TWriteContext& Context);
    void ApplySettings(TComponent* X, TFontCharset CharSet, TBiDiMode Mode);

    TOwned<TStringList> FDependencies;
    std::unique_ptr<TPassMemo> FPassMemo; // what a pass learns for the next one
};

// Registers this unit's component classes for form files. Idempotent.
void RegisterXoFormLocalClasses();

} // namespace xo
