// The control model: TControl (a visual component placed in a parent) and TWinControl (a control
// that holds other controls), with the string lists and item selection that list controls share.
//
// Owner and parent are distinct: the owner (usually the form) destroys a component; the parent is
// the control that shows it. A parent that is destroyed while its children live on (because their
// owner is not being destroyed) destroys them too, so that no control outlives its parent; a child
// that is destroyed leaves its parent. A control holds no pointer that outlives what it points to.
//
// Inherited values: while ParentFont, ParentColor, ParentBiDiMode or ParentShowHint is true, the
// control takes that value from its parent (when it gets a parent, and whenever the parent's value
// changes). Writing the value itself (Font.Charset, Color, BiDiMode, ShowHint) makes the flag
// false, and setting a flag to true takes the parent's value again. A value taken from the parent
// is not stored with the form.
//
// Every change of what a control shows is reported to the attached view (View.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/Classes.h"
#include "platform/Collections.h"
#include "platform/Graphics.h"
#include "platform/Strings.h"
#include "platform/View.h"

namespace xo {

// Misuse of controls and forms: a parent loop, ShowModal on a visible form, ...
XO_DECLARE_EXCEPTION(EInvalidOperation, Exception);

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
const TEnumInfo& AlignEnum();

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
const TEnumInfo& AlignmentEnum();

enum TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
// A set of anchor kinds: bit n for the kind of ordinal n.
using TAnchors = std::uint8_t;
const TEnumInfo& AnchorKindEnum();
inline constexpr TAnchors DefaultAnchors = (1u << akLeft) | (1u << akTop);
inline constexpr TAnchors AllAnchors = 0x0F;

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
const TEnumInfo& BevelCutEnum();

// Mouse cursor identifiers.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crHandPoint = -21;

// The result of a modal form; 0 keeps a modal form open.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;

// An index into an image list; -1 for none.
using TImageIndex = int;

class TWinControl;
class TControl;
class TCustomForm;

// A string list held by a control (Items, Lines). It tells the control of every line inserted or
// deleted and of a cleared list, so that the control can keep its selection on the same line, and
// reports the list to the view once per change (once per outermost update bracket).
class TControlStrings : public TStringList {
    XO_CLASS(TControlStrings, TStringList)

    // `property` names the control's property that publishes the list ("Items").
    TControlStrings(TControl* control, TViewProperty property);

    TControl* Control() const { return FControl; }
    TViewProperty Property() const { return FProperty; }

    void InsertItem(int index, const String& text, TObject* object) override;
    int AddObject(const String& text, TObject* object) override;
    // In a sorted list a rewritten line moves to its sorted place (a plain string list refuses
    // the write): the line is deleted and its new text added with its object.
    void Put(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override;
    void Sort() override;

protected:
    void Changed() override;

private:
    template <class F>
    void Edit(F edit);

    TControl* FControl;
    TViewProperty FProperty;
};

// The selected line of a list control, kept on the same line while lines come and go: a line
// inserted before it moves it down, a deleted line before it moves it up; deleting the selected
// line, clearing the list or sorting it ends the selection (-1). Replacing the text of a line in
// place keeps it. Making the list sorted ends it too.
class TItemSelection {
public:
    int Index() const { return FIndex; }
    void Set(int index) { FIndex = index; }
    void Inserted(int at) {
        if (FIndex >= at) {
            ++FIndex;
        }
    }
    void Deleted(int at) {
        if (FIndex == at) {
            FIndex = -1;
        } else if (FIndex > at) {
            --FIndex;
        }
    }
    void Cleared() { FIndex = -1; }

private:
    int FIndex = -1;
};

class TControl : public TComponent {
    XO_CLASS(TControl, TComponent)

    explicit TControl(TComponent* owner);
    ~TControl() override;
    void BeforeDestruction() override;

    // What happened to the lines of one of the control's string lists (see LinesEdited).
    enum TLineEdit : std::uint8_t { leInserted, leDeleted, leCleared };

    // --- structure ---
    TWinControl* Parent() const { return FParent; }
    // Moves the control into `parent` (null: out of any parent). Raises EInvalidOperation when
    // the parent is the control itself or one of the controls it holds.
    virtual void SetParent(TWinControl* parent);
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    // Only a TWinControl can be a control's parent: anything else raises EInvalidOperation.
    void SetParentComponent(TComponent* parent) override;
    // The form the control lies on, following parents; null when it lies on none. With
    // `topForm` the outermost form (a form may lie on another), else the nearest one.
    TCustomForm* GetParentForm(bool topForm = true) const;

    // --- texts ---
    // Caption and Text are the same value; each class publishes the one it shows.
    const String& Caption() const { return FText; }
    void SetCaption(const String& caption) { SetText(caption); }
    const String& Text() const { return FText; }
    virtual void SetText(const String& text);
    const String& Hint() const { return FHint; }
    void SetHint(const String& hint);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool parentShowHint);

    // --- appearance ---
    // The control's font: owned, never null, valid for the control's lifetime. Changing it makes
    // ParentFont false; SetFont copies.
    TFont* Font() const { return FFont; }
    void SetFont(TFont* font);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool parentFont);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool parentColor);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode mode);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool parentBiDiMode);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);

    // --- state ---
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool enabled);

    // --- position ---
    int Left() const { return FLeft; }
    void SetLeft(int left) { SetBounds(left, FTop, FWidth, FHeight); }
    int Top() const { return FTop; }
    void SetTop(int top) { SetBounds(FLeft, top, FWidth, FHeight); }
    int Width() const { return FWidth; }
    void SetWidth(int width) { SetBounds(FLeft, FTop, width, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int height) { SetBounds(FLeft, FTop, FWidth, height); }
    virtual void SetBounds(int left, int top, int width, int height);
    // The inner size; the outer size for controls without a frame of their own.
    virtual int ClientWidth() const { return FWidth; }
    virtual void SetClientWidth(int width) { SetWidth(width); }
    virtual int ClientHeight() const { return FHeight; }
    virtual void SetClientHeight(int height) { SetHeight(height); }
    // Alignment within the parent; laid out by the view.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors anchors);

    // --- events ---
    TNotifyEvent OnClick;
    // Raises OnClick. Descendants add what a click does (a button ends its modal form).
    virtual void Click();

    // Reports a change of what the control shows to the attached view; nothing while the control
    // is being destroyed.
    void Notify(TViewChangeKind kind, TViewProperty property = {});

    // A number the attached view may keep on the control (its own index of what it made for
    // it), handed back with every notice of the control as TViewChange::ViewSlot, so that the
    // view finds its widget without a look-up. The model never reads it; 0 until a view sets it.
    // A view checks that a slot is one it gave this control before it uses it: another view's,
    // or one given before the view was destroyed, may remain.
    std::uint32_t ViewSlot() const { return FViewSlot; }
    void SetViewSlot(std::uint32_t slot) { FViewSlot = slot; }

protected:
    friend class TWinControl;
    friend class TControlStrings;

    // Told after the value changed, whether written here or taken from the parent; the
    // TWinControl overrides pass it on to the children that take it from their parent.
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void BiDiModeChanged();
    virtual void ShowHintChanged();

    // A line of one of the control's string lists was inserted or deleted (index), or the list was
    // cleared or sorted (index -1), before the list reports its change.
    virtual void LinesEdited(TControlStrings& lines, TLineEdit edit, int index);
    // One of the control's string lists changed (once per update bracket). The base tells the view.
    virtual void LinesChanged(TControlStrings& lines);

    // The name under which the text is reported to the view: "Caption", or "Text" for the
    // classes that publish it so.
    virtual TViewProperty TextProperty() const { return vpCaption; }

    // Initial values of a class, set by its constructor without telling anyone.
    void InitParentFlags(bool parentColor, TColor color);
    void InitParentFont(bool parentFont) { FParentFont = parentFont; }
    void InitVisible(bool visible) { FVisible = visible; }
    void InitBounds(int left, int top, int width, int height);
    void InitAlign(TAlign align) { FAlign = align; }
    void InitCursor(TCursor cursor) { FCursor = cursor; }
    void InitText(const String& text) { FText = text; }

private:
    void TakeParentFont();
    void TakeParentColor();
    void TakeParentBiDiMode();
    void TakeParentShowHint();

    TWinControl* FParent = nullptr;
    TFont* FFont;
    String FText;
    String FHint;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TColor FColor = clBtnFace;
    TCursor FCursor = crDefault;
    TAlign FAlign = alNone;
    TAnchors FAnchors = DefaultAnchors;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentFont = true;
    bool FParentColor = true;
    bool FParentBiDiMode = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FVisible = true;
    bool FEnabled = true;
    bool FTakingFromParent = false; // a value is being copied from the parent
    std::uint32_t FViewSlot = 0;
};

// A control drawn in its parent's window: labels, images, splitters, tool buttons.
class TGraphicControl : public TControl {
    XO_CLASS(TGraphicControl, TControl)
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

// A control that holds other controls.
class TWinControl : public TControl {
    XO_CLASS(TWinControl, TControl)

    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    // The child at index, in insertion order; EListError outside 0 to ControlCount - 1.
    TControl* Controls(int index) const;
    // True when `control` lies in this one, at any depth.
    bool ContainsControl(const TControl* control) const;

    // The children that the root owns, in order: what a form file nests in this control.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

protected:
    void FontChanged() override;
    void ColorChanged() override;
    void BiDiModeChanged() override;
    void ShowHintChanged() override;

    // Told after a child joined or left (SetParent of the child).
    virtual void ControlInserted(TControl* control) { (void)control; }
    virtual void ControlRemoved(TControl* control) { (void)control; }

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> FControls;
};

// A collection of items of class T published by a control (list-view columns, status-bar
// panels, grid columns): every change of it is reported to the control's view as a change of
// the list under the property's name.
template <class T>
class TControlCollection : public TTypedCollection<T> {
public:
    TControlCollection(TControl* owner, TViewProperty propertyName)
        : TTypedCollection<T>(owner), FControl(owner), FPropertyName(propertyName) {}

protected:
    void Update(TCollectionItem* item) override {
        TCollection::Update(item);
        if (FControl != nullptr) {
            FControl->Notify(vcList, FPropertyName);
        }
    }

private:
    TControl* FControl;
    TViewProperty FPropertyName;
};

// Publishing helpers shared by the control classes: each class publishes the properties it shows,
// in this order (Left, Top, Width, Height first; each Parent... flag after the value it governs).
namespace controls_detail {

template <class C>
void PublishBounds(TPublisher<C>& p) {
    p.Int("Left", &C::Left, &C::SetLeft);
    p.Int("Top", &C::Top, &C::SetTop);
    p.Int("Width", &C::Width, &C::SetWidth);
    p.Int("Height", &C::Height, &C::SetHeight);
}

template <class C>
void PublishAlign(TPublisher<C>& p, TAlign defaultAlign = alNone) {
    p.Enum("Align", AlignEnum(), &C::Align, &C::SetAlign, defaultAlign);
}

template <class C>
void PublishAnchors(TPublisher<C>& p) {
    p.Set("Anchors", AnchorKindEnum(), &C::Anchors, &C::SetAnchors, DefaultAnchors);
}

template <class C>
void PublishBiDiMode(TPublisher<C>& p) {
    // Stored whenever it is the control's own, default or not, since reading takes the parent's.
    p.Enum("BiDiMode", BiDiModeEnum(), &C::BiDiMode, &C::SetBiDiMode)
        .StoredIf([](const C& c) { return !c.ParentBiDiMode(); });
}

template <class C>
void PublishParentBiDiMode(TPublisher<C>& p) {
    p.Bool("ParentBiDiMode", &C::ParentBiDiMode, &C::SetParentBiDiMode, true);
}

// `parentColorDefault`: the class's initial ParentColor; `colorDefault` its initial Color. A
// colour that the class takes from its parent by default has no default of its own.
template <class C>
void PublishColor(TPublisher<C>& p, bool parentColorDefault, TColor colorDefault) {
    if (parentColorDefault) {
        p.Int("Color", &C::Color, &C::SetColor).StoredIf([](const C& c) {
            return !c.ParentColor();
        });
    } else {
        p.Int("Color", &C::Color, &C::SetColor, colorDefault).StoredIf([](const C& c) {
            return !c.ParentColor();
        });
    }
}

template <class C>
void PublishParentColor(TPublisher<C>& p, bool parentColorDefault) {
    p.Bool("ParentColor", &C::ParentColor, &C::SetParentColor, parentColorDefault);
}

template <class C>
void PublishFont(TPublisher<C>& p) {
    p.template Obj<TFont>("Font", &C::Font, &C::SetFont).StoredIf([](const C& c) {
        return !c.ParentFont();
    });
}

template <class C>
void PublishParentFont(TPublisher<C>& p, bool parentFontDefault = true) {
    p.Bool("ParentFont", &C::ParentFont, &C::SetParentFont, parentFontDefault);
}

template <class C>
void PublishHint(TPublisher<C>& p) {
    p.Str("Hint", &C::Hint, &C::SetHint, true);
}

template <class C>
void PublishShowHint(TPublisher<C>& p) {
    p.Bool("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint, true);
    p.Bool("ShowHint", &C::ShowHint, &C::SetShowHint, false).StoredIf([](const C& c) {
        return !c.ParentShowHint();
    });
}

template <class C>
void PublishCaption(TPublisher<C>& p) {
    p.Str("Caption", &C::Caption, &C::SetCaption, true);
}

template <class C>
void PublishText(TPublisher<C>& p) {
    p.Str("Text", &C::Text, &C::SetText, true);
}

template <class C>
void PublishCursor(TPublisher<C>& p, TCursor defaultCursor = crDefault) {
    p.Int("Cursor", &C::Cursor, &C::SetCursor, defaultCursor);
}

template <class C>
void PublishState(TPublisher<C>& p) {
    p.Bool("Enabled", &C::Enabled, &C::SetEnabled, true);
    p.Bool("Visible", &C::Visible, &C::SetVisible, true);
}

template <class C>
void PublishOnClick(TPublisher<C>& p) {
    p.template Event<void(TObject*)>("OnClick", &C::OnClick);
}

} // namespace controls_detail

} // namespace xo
