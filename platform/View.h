// The view interface: how the control model tells a user interface what to show.
//
// The model (forms, controls, menus, the screen, the application) runs headless. A binding to a
// real toolkit implements TView and attaches it with AttachView; from then on every visible change
// is reported to it as it happens, so that the binding can mirror the model without polling. The
// binding owns no state of its own: on a notice it reads the new value back from the model.
//
// Contract of the notices:
// - A notice is sent after the change, synchronously, on the user-interface thread.
// - vcProperty names one published property of Sender ("Caption", "Checked", "Font"), or one of
//   the pseudo-properties "Bounds" (Left, Top, Width or Height), "ItemIndex", "ModalResult".
//   Every name a notice carries is one of XO_VIEW_PROPERTIES, and comes with its number
//   (TViewChange::PropertyId), so that a view tells properties apart without comparing names.
// - vcList names a list-like property of Sender ("Items", "Lines", "Panels", "Columns"): its lines,
//   items or nodes changed in any way; the view re-reads the whole list. A list changed inside an
//   update bracket is reported once, when the outermost bracket closes.
// - vcParent: Sender (a control or a menu item) joined a parent or left it; read its Parent.
// - vcShow, vcHide: form Sender was shown or hidden (closing a form hides it).
// - vcPopup: pop-up menu Sender is to be shown now (at the screen position X, Y).
// - vcDestroying: Sender is about to be destroyed; forget it. Nothing more is reported for it.
// Nothing is reported while no view is attached: a control then pays one pointer test per change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "platform/SysUtils.h"

namespace xo {

class TObject;
class TCustomForm;

// The names of the properties that notices name, in no particular order.
#define XO_VIEW_PROPERTIES(X)                                                                      \
    X(ActivePage) X(Align) X(Alignment) X(Anchors) X(AutoExpand) X(AutoSize) X(BevelInner)         \
    X(BevelOuter) X(BevelWidth) X(Beveled) X(BiDiMode) X(BorderIcons) X(BorderStyle)               \
    X(BorderWidth) X(Bounds) X(ButtonHeight) X(ButtonWidth) X(Cancel) X(Caption) X(Center)         \
    X(Checked) X(Color) X(Columns) X(Cursor) X(Default) X(Down) X(DropdownMenu) X(EdgeBorders)     \
    X(Enabled) X(Flat) X(Font) X(GroupIndex) X(Hint) X(HintFont) X(IconFont) X(ImageIndex)         \
    X(Images) X(Indent) X(ItemHeight) X(ItemIndex) X(Items) X(LabelPosition) X(LabelSpacing)       \
    X(Layout) X(Lines) X(MaxLength) X(Menu) X(MenuFont) X(MinSize) X(ModalResult) X(Panels)        \
    X(Picture) X(Position) X(RadioItem) X(ReadOnly) X(RowSelect) X(ScrollBars) X(ShowCaptions)     \
    X(ShowHint) X(SimplePanel) X(SimpleText) X(SizeGrip) X(State) X(Stretch) X(Style)              \
    X(TabVisible) X(Terminated) X(Text) X(Title) X(Transparent) X(ViewStyle) X(Visible)            \
    X(WordWrap)

// The number of a property a notice names: vp followed by the name (vpCaption); vpNone where a
// notice names none.
enum TViewPropertyId : std::uint8_t {
    vpNone,
#define XO_VIEW_PROPERTY_ID(name) vp##name,
    XO_VIEW_PROPERTIES(XO_VIEW_PROPERTY_ID)
#undef XO_VIEW_PROPERTY_ID
};

// A property as a notice names it: its name and its number. Made from a literal, it is looked up
// while compiling, and a name missing from XO_VIEW_PROPERTIES does not compile; nothing is looked
// up while the program runs.
class TViewProperty {
public:
    constexpr TViewProperty() = default;
    constexpr TViewProperty(TViewPropertyId id) : FId(id) {}
    consteval TViewProperty(const char* name) : FId(IdOf(name)) {}

    constexpr TViewPropertyId Id() const { return FId; }
    constexpr std::string_view Name() const { return kNames[FId]; }

private:
    static constexpr std::string_view kNames[] = {
        "",
#define XO_VIEW_PROPERTY_NAME(name) #name,
        XO_VIEW_PROPERTIES(XO_VIEW_PROPERTY_NAME)
#undef XO_VIEW_PROPERTY_NAME
    };

    static consteval TViewPropertyId IdOf(std::string_view name) {
        for (std::size_t i = 1; i < std::size(kNames); ++i) {
            if (kNames[i] == name) {
                return static_cast<TViewPropertyId>(i);
            }
        }
        throw "not a property that notices name: add it to XO_VIEW_PROPERTIES";
    }

    TViewPropertyId FId = vpNone;
};

enum TViewChangeKind : std::uint8_t {
    vcProperty,
    vcList,
    vcParent,
    vcShow,
    vcHide,
    vcPopup,
    vcDestroying,
};

struct TViewChange {
    TViewChangeKind Kind = vcProperty;
    TObject* Sender = nullptr;
    std::string_view Property; // vcProperty, vcList; empty otherwise
    int X = 0;                 // vcPopup
    int Y = 0;                 // vcPopup
    std::uint32_t ViewSlot = 0; // the ViewSlot of a control Sender (see TControl); 0 otherwise
    TViewPropertyId PropertyId = vpNone; // the number of Property
};

class TView {
public:
    TView() = default;
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    virtual ~TView() = default;

    // One change of the model; see the contract above. Must not throw.
    virtual void Changed(const TViewChange& change) = 0;

    // Runs the event loop of the toolkit until Application()->Terminated() becomes true. The loop
    // routes exceptions escaping from event handlers to Application()->HandleException, and calls
    // Application()->ProcessMessages() whenever it is idle. The headless default returns at once.
    virtual void RunLoop() {}
    // Runs a nested loop while `form` is shown modally, until its ModalResult is not zero (a
    // vcProperty notice "ModalResult" tells when). The headless default returns at once.
    virtual void RunModalLoop(TCustomForm& form) { (void)form; }
    // Shows an error message to the user; returns when the user has seen it. False when the view
    // cannot show it (the application then writes it to the standard error stream).
    virtual bool ShowError(const String& message) {
        (void)message;
        return false;
    }
};

namespace view_detail {
inline TView* Attached = nullptr;
} // namespace view_detail

// The attached view, or null. One view at a time; attaching another replaces it, null detaches.
// The caller keeps the view alive while it is attached.
inline TView* AttachedView() {
    return view_detail::Attached;
}
inline void AttachView(TView* view) {
    view_detail::Attached = view;
}

// Sends a notice to the attached view, if any.
// The setter of a property that a view shows: stores the value and, when it changed, tells the
// view of `sender` (a control or a menu item, through its Notify) which property did.
template <class S, class T, class U>
void SetViewProperty(S& sender, T& field, U&& value, TViewProperty property) {
    if (ChangeValue(field, std::forward<U>(value))) {
        sender.Notify(vcProperty, property);
    }
}

inline void NotifyView(TViewChangeKind kind, TObject* sender, TViewProperty property = {}) {
    if (view_detail::Attached != nullptr) {
        view_detail::Attached->Changed(
            TViewChange{kind, sender, property.Name(), 0, 0, 0, property.Id()});
    }
}

} // namespace xo
