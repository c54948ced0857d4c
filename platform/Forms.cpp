/*
 * Implements forms, frames, the screen and the application object. A form treats its client size
 * as authoritative and derives its outer bounds from border style and menu. Showing positions the
 * form and fires OnShow, deferred to Loaded while the form is loading. Closing asks CloseQuery,
 * then OnClose, and then hides, terminates or posts a release. Forms add themselves to Screen on
 * construction and remove themselves on destruction, and a posted release checks that list before
 * freeing. The application queues posted actions, drains them when no view is attached, takes the
 * first created form as main form, and routes exceptions to OnException or ShowException.
 */
#include "platform/Forms.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace xo {

using namespace controls_detail;

const TEnumInfo& FormBorderStyleEnum() {
    // Names are listed in ordinal order. The writer turns an ordinal into the name at that
    // position, and unnamed ordinals fail.
    static const TEnumInfo info("TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable",
                                                     "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return info;
}

const TEnumInfo& BorderIconEnum() {
    // Four icons, ordinals 0 to 3; this is why SetBorderIcons keeps only the low four bits.
    static const TEnumInfo info("TBorderIcon",
                                {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    return info;
}

const TEnumInfo& PositionEnum() {
    static const TEnumInfo info("TPosition",
                                {"poDesigned", "poDefault", "poDefaultPosOnly",
                                 "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
                                 "poMainFormCenter", "poOwnerFormCenter"});
    return info;
}

// --- TCustomForm -------------------------------------------------------------------------------

XO_PUBLISH(TCustomForm) {}

// Starts hidden with a 320x240 client area, and the outer size adds the current frame. Registering
// with Screen lets HasForm and the posted release find the form.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    InitParentFlags(false, clBtnFace);
    InitParentFont(false);
    InitVisible(false);
    FClientWidth = 320;
    FClientHeight = 240;
    InitBounds(0, 0, FClientWidth + NonClientWidth(), FClientHeight + NonClientHeight());
    Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
    Screen()->RemoveForm(this);
}

// OnCreate fires only after every constructor has run, and OnDestroy before any destructor, so
// handlers see the complete object.
void TCustomForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    DoCreate();
}

void TCustomForm::BeforeDestruction() {
    DoDestroy();
    TWinControl::BeforeDestruction();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    if (style != FBorderStyle) {
        FBorderStyle = style;
        // A new border style changes the frame, so the outer size is recomputed while the client
        // size stays the same.
        KeepClientSize();
        Notify(vcProperty, "BorderStyle");
    }
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
    // Bits above the four known icons are dropped before comparing and storing.
    icons &= 0x0F;
    SetViewProperty(*this, FBorderIcons, icons, "BorderIcons");
}

void TCustomForm::SetPosition(TPosition position) {
    SetViewProperty(*this, FPosition, position, "Position");
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    if (FMenu.Set(menu)) {
        // Only when the menu link reports a change does the outer height move, since a menu adds
        // 20.
        KeepClientSize();
        Notify(vcProperty, "Menu");
    }
}

// Both side borders together: 0 for bsNone, 8 for the sizeable styles, 6 for the rest.
int TCustomForm::NonClientWidth() const {
    switch (FBorderStyle) {
    case bsNone:
        return 0;
    case bsSizeable:
    case bsSizeToolWin:
        return 2 * 4;
    default:
        return 2 * 3;
    }
}

int TCustomForm::NonClientHeight() const {
    if (FBorderStyle == bsNone) {
        return 0;
    }
    int caption = (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) ? 18 : 23;
    int menu = FMenu ? 20 : 0;
    // Side frames plus caption plus menu. bsSizeable with a menu gives 8+23+20=51; bsToolWindow
    // without one gives 6+18=24.
    return NonClientWidth() + caption + menu;
}

namespace {

// The outer extent of a client extent and its frame (frame >= 0); the largest int at most.
int WithFrame(int client, int frame) {
    // Saturates rather than overflowing: WithFrame(INT_MAX-3, 8) returns INT_MAX.
    return client > INT_MAX - frame ? INT_MAX : client + frame;
}

// The client extent inside an outer extent and its frame (frame >= 0); never below zero.
int WithoutFrame(int outer, int frame) {
    // WithoutFrame(5, 8) returns 0 rather than -3.
    return outer < frame ? 0 : outer - frame;
}

} // namespace

void TCustomForm::KeepClientSize() {
    // Calls TControl::SetBounds directly, because the override below would recompute the client
    // size from the outer one.
    TControl::SetBounds(Left(), Top(), WithFrame(FClientWidth, NonClientWidth()),
                        WithFrame(FClientHeight, NonClientHeight()));
}

void TCustomForm::SetClientWidth(int width) {
    // Negative sizes clamp to zero, and the outer size follows from the new client size.
    FClientWidth = std::max(width, 0);
    KeepClientSize();
}

void TCustomForm::SetClientHeight(int height) {
    FClientHeight = std::max(height, 0);
    KeepClientSize();
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
    // Outer sizes become client sizes and then outer sizes again. An outer width smaller than the
    // frame grows to the frame: width 4 on bsSizeable gives client 0 and outer 8.
    FClientWidth = WithoutFrame(width, NonClientWidth());
    FClientHeight = WithoutFrame(height, NonClientHeight());
    TControl::SetBounds(left, top, WithFrame(FClientWidth, NonClientWidth()),
                        WithFrame(FClientHeight, NonClientHeight()));
}

// Non-centering positions leave the bounds alone. Centering over the main or owner form falls back
// to the screen when that form is absent, is not a form, or is this form. Example: screen 1024x768
// and form 400x300 gives left 312, top 234.
void TCustomForm::ApplyPosition() {
    const TControl* over = nullptr;
    switch (FPosition) {
    case poMainFormCenter:
        over = Application()->MainForm();
        break;
    case poOwnerFormCenter:
        over = dynamic_cast<TCustomForm*>(Owner());
        break;
    case poScreenCenter:
    case poDesktopCenter:
        break;
    default:
        return;
    }
    if (over == this) {
        over = nullptr;
    }
    int left = 0;
    int top = 0;
    if (over != nullptr) {
        left = over->Left() + (over->Width() - Width()) / 2;
        top = over->Top() + (over->Height() - Height()) / 2;
    } else {
        left = (Screen()->Width() - Width()) / 2;
        top = (Screen()->Height() - Height()) / 2;
    }
    TControl::SetBounds(left, top, Width(), Height());
}

void TCustomForm::SetVisible(bool visible) {
    if (visible == Visible()) {
        return;
    }
    // While loading, the request is only recorded and the flag set. Loaded then positions the form
    // and fires OnShow, and a hide during loading cancels a pending show.
    if (HasState(csLoading)) {
        FShowPending = visible;
        TControl::SetVisible(visible);
        return;
    }
    if (visible) {
        ApplyPosition();
        TControl::SetVisible(true);
        DoShow();
        Notify(vcShow);
    } else {
        TControl::SetVisible(false);
        DoHide();
        Notify(vcHide);
    }
}

// Finishes a show requested while loading, once the base class has completed loading.
void TCustomForm::Loaded() {
    TWinControl::Loaded();
    if (FShowPending && Visible()) {
        FShowPending = false;
        ApplyPosition();
        DoShow();
        Notify(vcShow);
    }
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) {
        // OnCloseQuery may clear canClose to veto closing; without a handler closing is allowed.
        OnCloseQuery(this, canClose);
    }
    return canClose;
}

void TCustomForm::Close() {
    // A modal form only sets mrCancel here. ShowModal then runs CloseQuery and OnClose itself.
    if (FModal) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) {
        return;
    }
    // OnClose may change the action. caNone keeps the form, and anything else hides it. The main
    // form ends the application instead of being freed, and caFree on any other form posts a
    // release.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) {
        return;
    }
    Hide();
    if (Application()->MainForm() == this) {
        Application()->Terminate();
    } else if (action == caFree) {
        Release();
    }
}

void TCustomForm::Release() {
    TCustomForm* form = this;
    // Freeing is posted so the form outlives the handler that asked for it. The HasForm check
    // skips a form already destroyed, because its destructor removes it from Screen.
    Application()->Post([form] {
        if (Screen()->HasForm(form)) {
            form->Free();
        }
    });
}

TModalResult TCustomForm::ShowModal() {
    // Refuses a form that is already visible, already modal or disabled.
    if (Visible() || FModal || !Enabled()) {
        throw EInvalidOperation("Cannot make a visible window modal");
    }
    FModal = true;
    FModalResult = mrNone;
    TCloseAction action = caHide;
    try {
        Show();
        // The view's modal loop runs while no result is set, and an unanswered loop counts as
        // mrCancel. A CloseQuery veto clears the result and re-enters the loop. Without a view,
        // one pass ends the loop even when vetoed.
        for (;;) {
            TView* view = AttachedView();
            if (view != nullptr && FModalResult == mrNone) {
                view->RunModalLoop(*this);
            }
            if (FModalResult == mrNone) {
                FModalResult = mrCancel; // nobody answered: dismissed
            }
            action = CloseQuery() ? caHide : caNone;
            if (action != caNone) {
                DoClose(action);
            }
            if (action != caNone || view == nullptr) {
                break; // headless there is no loop to stay in
            }
            FModalResult = mrNone;
        }
        FModal = false;
        Hide();
    } catch (...) {
        FModal = false;
        if (Visible()) {
            TControl::SetVisible(false);
            Notify(vcHide);
        }
        throw;
    }
    // Only OnClose can produce caFree, since the action starts as caHide. The result is still
    // returned after the release is posted.
    if (action == caFree) {
        Release();
    }
    return FModalResult;
}

void TCustomForm::SetModalResult(TModalResult result) {
    SetViewProperty(*this, FModalResult, result, "ModalResult");
}

void TCustomForm::DoCreate() {
    if (OnCreate) {
        OnCreate(this);
    }
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) {
        OnDestroy(this);
    }
}

void TCustomForm::DoShow() {
    if (OnShow) {
        OnShow(this);
    }
}

void TCustomForm::DoHide() {
    if (OnHide) {
        OnHide(this);
    }
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) {
        OnClose(this, action);
    }
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    TWinControl::GetChildren(proc, root);
    // Only when this form is the root being written are its owned components reported too, after
    // its controls.
    if (root == this) {
        TComponent::GetChildren(proc, root);
    }
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // The menu was freed: the frame height is recomputed, unless the form is itself being
    // destroyed.
    if (FMenu.Released(component, operation)) {
        if (!HasState(csDestroying)) {
            KeepClientSize();
            Notify(vcProperty, "Menu");
        }
    }
}

// TForm publishes the form's own properties; Width and Height follow from the client size and are
// not stored.
XO_PUBLISH(TForm) {
    p.Int("Left", &TForm::Left, &TForm::SetLeft);
    p.Int("Top", &TForm::Top, &TForm::SetTop);
    p.Int("Width", &TForm::Width, &TForm::SetWidth).StoredIf([](const TForm&) { return false; });
    p.Int("Height", &TForm::Height, &TForm::SetHeight).StoredIf([](const TForm&) {
        return false;
    });
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    p.Set("BorderIcons", BorderIconEnum(), &TForm::BorderIcons, &TForm::SetBorderIcons,
          DefaultBorderIcons);
    p.Enum("BorderStyle", FormBorderStyleEnum(), &TForm::BorderStyle, &TForm::SetBorderStyle,
           bsSizeable);
    PublishCaption(p);
    // Client sizes are stored in place of Width and Height. SetBorderStyle and SetMenu keep the
    // client size, so the restored size does not depend on which property is read first.
    p.Int("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
    p.Int("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
    PublishColor(p, false, clBtnFace);
    PublishCursor(p);
    p.Bool("Enabled", &TForm::Enabled, &TForm::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Obj<TMainMenu>("Menu", &TForm::Menu, &TForm::SetMenu);
    PublishParentBiDiMode(p);
    PublishParentFont(p, false);
    p.Enum("Position", PositionEnum(), &TForm::Position, &TForm::SetPosition, poDesigned);
    PublishShowHint(p);
    // Stored only when true; reading true while loading sets the pending show that Loaded
    // completes.
    p.Bool("Visible", &TForm::Visible, &TForm::SetVisible, false);
    PublishOnClick(p);
    p.Event<void(TObject*, TCloseAction&)>("OnClose", &TForm::OnClose);
    p.Event<void(TObject*, bool&)>("OnCloseQuery", &TForm::OnCloseQuery);
    p.Event<void(TObject*)>("OnCreate", &TForm::OnCreate);
    p.Event<void(TObject*)>("OnDestroy", &TForm::OnDestroy);
    p.Event<void(TObject*)>("OnHide", &TForm::OnHide);
    p.Event<void(TObject*)>("OnShow", &TForm::OnShow);
}

// --- TCustomFrame ------------------------------------------------------------------------------

XO_PUBLISH(TCustomFrame) {}

TCustomFrame::TCustomFrame(TComponent* owner) : TWinControl(owner) {
    // Frames have no frame arithmetic; their bounds are their size.
    InitBounds(0, 0, 320, 240);
}

void TCustomFrame::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        // Controls owned by the frame or by the root being written are reported as children, so
        // controls a form places on its frame are kept. Owned components follow.
        if (control->Owner() == this || control->Owner() == root) {
            proc(control);
        }
    }
    TComponent::GetChildren(proc, root);
}

XO_PUBLISH(TFrame) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p);
    p.Bool("Enabled", &TFrame::Enabled, &TFrame::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Visible", &TFrame::Visible, &TFrame::SetVisible, true);
    PublishOnClick(p);
}

// --- TScreen -----------------------------------------------------------------------------------

XO_PUBLISH(TScreen) {}

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), FHintFont(new TFont), FMenuFont(new TFont), FIconFont(new TFont) {
    struct TEntry {
        TFont* Font;
        TViewProperty Property;
    };
    // All three fonts get the same face name. The hint font uses the info text color and the
    // others the window text color. Each font's OnChange reports its own property name to the
    // view.
    for (TEntry entry : {TEntry{FHintFont, "HintFont"}, TEntry{FMenuFont, "MenuFont"},
                         TEntry{FIconFont, "IconFont"}}) {
        entry.Font->SetName("Tahoma");
        entry.Font->SetColor(entry.Font == FHintFont ? clInfoText : clWindowText);
        // Copied out so the lambda captures the name by value rather than the loop variable.
        const TViewProperty property = entry.Property;
        entry.Font->OnChange = [this, property](TObject*) { NotifyView(vcProperty, this, property); };
    }
}

TScreen::~TScreen() {
    FHintFont->Free();
    FMenuFont->Free();
    FIconFont->Free();
}

TCustomForm* TScreen::Forms(int index) const {
    // Out-of-range indexes raise EListError instead of reading past the list.
    if (index < 0 || index >= FormCount()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FForms[static_cast<size_t>(index)];
}

bool TScreen::HasForm(const TCustomForm* form) const {
    return std::find(FForms.begin(), FForms.end(), form) != FForms.end();
}

void TScreen::SetSize(int width, int height) {
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
}

void TScreen::AddForm(TCustomForm* form) {
    FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    // Searches from the end and removes only the latest occurrence of the form.
    auto it = std::find(FForms.rbegin(), FForms.rend(), form);
    if (it != FForms.rend()) {
        FForms.erase(std::next(it).base());
    }
}

TScreen* Screen() {
    // Never destroyed: forms may still be alive when static objects go at exit.
    static TScreen* const screen = Create<TScreen>(nullptr);
    return screen;
}

// --- TApplication ------------------------------------------------------------------------------

XO_PUBLISH(TApplication) {}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

void TApplication::SetTitle(const String& title) {
    if (ChangeValue(FTitle, title)) {
        NotifyView(vcProperty, this, "Title");
    }
}

TComponent* TApplication::CreateForm(const TClassInfo& instanceClass) {
    // The new instance is owned by the application, and the first form created this way becomes
    // the main form.
    if (instanceClass.Factory() == nullptr) {
        throw EInvalidOperation("Cannot create an instance of %s", instanceClass.ClassName());
    }
    TComponent* instance = instanceClass.Factory()(this);
    Created(instance);
    return instance;
}

void TApplication::Created(TComponent* instance) {
    // Later forms never replace a main form already set; a non-form instance is ignored.
    if (FMainForm == nullptr) {
        if (auto* form = dynamic_cast<TCustomForm*>(instance)) {
            FMainForm = form;
        }
    }
}

void TApplication::Run() {
    FTerminated = false;
    // A hidden main form is shown first; an exception from showing is handled so that the loop
    // still runs.
    if (FMainForm != nullptr && !FMainForm->Visible()) {
        try {
            FMainForm->Show();
        } catch (...) {
            HandleException(this);
        }
    }
    if (TView* view = AttachedView()) {
        view->RunLoop();
        return;
    }
    // Without a view, runs posted actions until the queue is empty or Terminate is called.
    while (!FTerminated && RunPosted()) {
    }
}

void TApplication::Terminate() {
    if (!FTerminated) {
        FTerminated = true;
        NotifyView(vcProperty, this, "Terminated");
    }
}

void TApplication::ProcessMessages() {
    while (RunPosted()) {
    }
}

bool TApplication::RunPosted() {
    if (FPosted.empty()) {
        return false;
    }
    // The action is moved out and popped before it runs, so it can post more actions or call
    // ProcessMessages without disturbing the queue. A throwing action is handled and the loop goes
    // on.
    std::function<void()> action = std::move(FPosted.front());
    FPosted.pop_front();
    try {
        action();
    } catch (...) {
        HandleException(this);
    }
    return true;
}

void TApplication::Post(std::function<void()> action) {
    FPosted.push_back(std::move(action));
}

void TApplication::HandleException(TObject* sender) {
    std::exception_ptr current = std::current_exception();
    // Without a current exception, that is outside a catch handler, nothing happens. Non-standard
    // exceptions are reported as an Exception with a fixed message.
    if (current == nullptr) {
        return;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        if (OnException) {
            OnException(sender, error);
        } else {
            ShowException(error);
        }
    } catch (...) {
        Exception error("Unknown exception");
        if (OnException) {
            OnException(sender, error);
        } else {
            ShowException(error);
        }
    }
}

void TApplication::ShowException(const std::exception& error) {
    String message = error.what();
    // The attached view gets the first chance; without a view, or when it declines, the message
    // goes to stderr.
    if (TView* view = AttachedView(); view != nullptr && view->ShowError(message)) {
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Drops the main-form pointer when that form is removed, so Close and Run never use a freed
    // form.
    if (operation == opRemove && component != nullptr && component == FMainForm) {
        FMainForm = nullptr;
    }
}

TApplication* Application() {
    // The screen is made first: forms register with it. Neither is ever destroyed.
    static TApplication* const application = [] {
        // Making the screen first guarantees it exists before any form constructor registers with
        // it.
        Screen();
        return Create<TApplication>(nullptr);
    }();
    return application;
}

} // namespace xo
