// Forms, frames, the screen and the application.
//
// A form is a top-level control with a border, a caption, an optional menu bar and a life cycle:
// created (OnCreate), shown (OnShow), possibly modal (ShowModal), closed (OnCloseQuery, OnClose,
// then hidden), destroyed (OnDestroy). A frame is a reusable group of controls that owns its own
// components and is placed on forms.
//
// Screen() answers the one TScreen (the fonts of hints, menus and icons, and the list of live
// forms); Application() the one TApplication (title, main form, event loop, default exception
// handler). Both exist from their first use to the end of the process and are never destroyed;
// forms the application still owns at exit are not destroyed either, so a program that needs its
// forms' OnDestroy frees them itself before it ends.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

#include "platform/Controls.h"
#include "platform/Menus.h"

namespace xo {

enum TFormBorderStyle : std::uint8_t {
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin,
};
const TEnumInfo& FormBorderStyleEnum();

enum TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
// A set of border icons: bit n for the icon of ordinal n.
using TBorderIcons = std::uint8_t;
const TEnumInfo& BorderIconEnum();
inline constexpr TBorderIcons DefaultBorderIcons =
    (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);

enum TPosition : std::uint8_t {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter,
};
const TEnumInfo& PositionEnum();

enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TCustomForm : public TWinControl {
    XO_CLASS(TCustomForm, TWinControl)

    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    // Fires OnCreate (DoCreate): the form is complete, its constructor having read its form
    // resource (ReadComponentResource in FormFiles.h). A form reader that fills a form object
    // itself calls DoCreate when it is done.
    void AfterConstruction() override;
    // Fires OnDestroy while the form is still whole.
    void BeforeDestruction() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    // Where the form appears when it is shown: centred positions are computed at every showing.
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position);
    // The menu bar: a reference (the menu is owned by whoever created it, usually the form).
    TMainMenu* Menu() const { return FMenu.Get(); }
    void SetMenu(TMainMenu* menu);

    // The client size is the form's own: changing the border or the menu keeps it and changes
    // the outer size (Width, Height) around it.
    int ClientWidth() const override { return FClientWidth; }
    void SetClientWidth(int width) override;
    int ClientHeight() const override { return FClientHeight; }
    void SetClientHeight(int height) override;
    void SetBounds(int left, int top, int width, int height) override;

    // Showing: Visible true shows the form (OnShow, then the view's vcShow), false hides it
    // (OnHide, vcHide). While the form is loading, showing waits until Loaded.
    void SetVisible(bool visible) override;
    void Loaded() override;

    // Asks OnCloseQuery; when allowed, fires OnClose with the action caHide, then carries the
    // action out: caHide and caMinimize hide the form, caFree hides it and frees it later (see
    // Release), caNone keeps it open. Closing the main form also terminates the application.
    // Closing a modal form only sets its ModalResult to mrCancel: ShowModal does the rest.
    void Close();
    // True when OnCloseQuery (if assigned) allows closing.
    virtual bool CloseQuery();
    // Frees the form once the application processes its posted actions (not from within the
    // form's own handlers); nothing happens if it is destroyed before.
    void Release();

    // Shows the form modally and answers its ModalResult. With a view, the view runs a modal loop
    // until ModalResult is set (a button with a ModalResult, SetModalResult, Close); headless
    // there is no loop: what OnShow or the caller set stands, and a form that nobody answered
    // returns mrCancel. Then OnCloseQuery and OnClose run as for Close, and the form is hidden.
    // Raises EInvalidOperation "Cannot make a visible window modal" when the form is visible,
    // disabled or already modal.
    virtual TModalResult ShowModal();
    bool Modal() const { return FModal; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult result);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // The dispatch methods of the life-cycle events (named Do..., since Create, Show, Hide and
    // Close name other operations).
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);

    // The controls the form owns, then its components that have no parent (menus, image lists,
    // non-visual components): what a form file nests in the form.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    int NonClientWidth() const;
    int NonClientHeight() const;
    void KeepClientSize();
    void ApplyPosition();

    TComponentRef<TMainMenu> FMenu{this};
    int FClientWidth = 0;
    int FClientHeight = 0;
    TModalResult FModalResult = mrNone;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = DefaultBorderIcons;
    TPosition FPosition = poDesigned;
    bool FModal = false;
    bool FShowPending = false; // Visible set while loading
};

class TForm : public TCustomForm {
    XO_CLASS(TForm, TCustomForm)
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// A frame owns the components placed on it (GetChildOwner answers the frame itself).
class TCustomFrame : public TWinControl {
    XO_CLASS(TCustomFrame, TWinControl)

    explicit TCustomFrame(TComponent* owner);

    TComponent* GetChildOwner() override { return this; }
    // The controls that the frame or the root owns, then the frame's components without parent.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
};

class TFrame : public TCustomFrame {
    XO_CLASS(TFrame, TCustomFrame)
    explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
};

class TScreen : public TComponent {
    XO_CLASS(TScreen, TComponent)

    explicit TScreen(TComponent* owner);
    ~TScreen() override;

    // The fonts of hints, menus and icon titles: owned, never null. Changes reach the view as
    // vcProperty notices "HintFont", "MenuFont", "IconFont" of the screen.
    TFont* HintFont() const { return FHintFont; }
    void SetHintFont(TFont* font) { FHintFont->Assign(font); }
    TFont* MenuFont() const { return FMenuFont; }
    void SetMenuFont(TFont* font) { FMenuFont->Assign(font); }
    TFont* IconFont() const { return FIconFont; }
    void SetIconFont(TFont* font) { FIconFont->Assign(font); }

    // The live forms, in order of creation.
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int index) const;
    bool HasForm(const TCustomForm* form) const;

    // The size of the desktop, for centred forms; a view sets the real one.
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetSize(int width, int height);

private:
    friend class TCustomForm;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);

    TFont* FHintFont;
    TFont* FMenuFont;
    TFont* FIconFont;
    std::vector<TCustomForm*> FForms;
    int FWidth = 1024;
    int FHeight = 768;
};

TScreen* Screen();

using TExceptionEvent = std::function<void(TObject* sender, const std::exception& error)>;

class TApplication : public TComponent {
    XO_CLASS(TApplication, TComponent)

    explicit TApplication(TComponent* owner);

    // The text of the application's task-bar button; the view hears of changes ("Title").
    const String& Title() const { return FTitle; }
    void SetTitle(const String& title);

    // Prepares the class registry (RegisterControlClasses), which links every control class into
    // the program. Harmless to call more than once.
    void Initialize();

    // Creates a form (or another component) owned by the application; the first form created this
    // way becomes the main form. The form's OnCreate has run when this returns; exceptions of the
    // construction pass through and leave no form behind.
    template <class T>
    T* CreateForm() {
        T* instance = Create<T>(this);
        Created(instance);
        return instance;
    }
    template <class T>
    void CreateForm(T*& reference) {
        reference = CreateForm<T>();
    }
    // The same by class; EInvalidOperation for a class that cannot be created by name.
    TComponent* CreateForm(const TClassInfo& instanceClass);

    TCustomForm* MainForm() const { return FMainForm; }

    // Shows the main form and runs the event loop until Terminate: the view's loop, or headless
    // the posted actions until none is left or one of them terminates the application.
    void Run();
    // Ends Run (closing the main form does this too).
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Runs the posted actions in order, also those posted meanwhile, until none is left. An
    // exception of an action goes to HandleException.
    void ProcessMessages();
    // Queues an action for the event loop.
    void Post(std::function<void()> action);

    // Call inside a catch block: hands the exception being handled to OnException, or shows it
    // (ShowException) when no handler is assigned.
    void HandleException(TObject* sender);
    // Shows the message of an exception through the view, or on the standard error stream.
    virtual void ShowException(const std::exception& error);

    TExceptionEvent OnException;

    void Notification(TComponent* component, TOperation operation) override;

private:
    void Created(TComponent* instance);
    bool RunPosted();

    String FTitle;
    TCustomForm* FMainForm = nullptr;
    std::deque<std::function<void()>> FPosted;
    bool FTerminated = false;
};

TApplication* Application();

// Registers every control, menu, form and frame class with the class registry, so that form
// files can create them by name. Idempotent. Defined apart from the classes (ControlsReg.cpp): a
// program that neither calls it nor Initialize links only the controls it uses.
void RegisterControlClasses();

} // namespace xo
