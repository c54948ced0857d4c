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
// - vcList names a list-like property of Sender ("Items", "Lines", "Panels", "Columns"): its lines,
//   items or nodes changed in any way; the view re-reads the whole list. A list changed inside an
//   update bracket is reported once, when the outermost bracket closes.
// - vcParent: Sender (a control or a menu item) joined a parent or left it; read its Parent.
// - vcShow, vcHide: form Sender was shown or hidden (closing a form hides it).
// - vcPopup: pop-up menu Sender is to be shown now (at the screen position X, Y).
// - vcDestroying: Sender is about to be destroyed; forget it. Nothing more is reported for it.
// Nothing is reported while no view is attached: a control then pays one pointer test per change.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/SysUtils.h"

namespace xo {

class TObject;
class TCustomForm;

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
void SetViewProperty(S& sender, T& field, U&& value, std::string_view property) {
    if (ChangeValue(field, std::forward<U>(value))) {
        sender.Notify(vcProperty, property);
    }
}

inline void NotifyView(TViewChangeKind kind, TObject* sender, std::string_view property = {}) {
    if (view_detail::Attached != nullptr) {
        view_detail::Attached->Changed(TViewChange{kind, sender, property, 0, 0});
    }
}

} // namespace xo
