/*
 * Tests the form, application and screen classes with no real window system. TfmSample builds in
 * code what a form file would build: controls owned by the form but placed in a panel, a frame
 * that owns its own button, and a main menu. FormsTest frees every form the application owns after
 * each test and clears its exception handler, so each test starts with no forms. Some tests create
 * a TRecordingView, which records the calls forms make on it and can answer modal loops. Without
 * one, ShowModal returns on its own and errors go to stderr.
 */
#include "platform/Forms.h"

#include <climits>
#include <gtest/gtest.h>

#include "RecordingView.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

using namespace xo;
using xo::testing::TRecordingView;

namespace {

// A form class built in code the way a form file builds it: components owned by the form, placed
// in parents, a frame that owns its own components.
class TfmSample : public TForm {
    XO_CLASS(TfmSample, TForm)

    explicit TfmSample(TComponent* owner) : TForm(owner) {
        SetName("fmSample");
        // Make always gives the form as the owner, so the form finds the label and the combo by
        // name even though their parent is the panel.
        Panel = Make<TPanel>("paClient", this);
        Label = Make<TLabel>("laSampleCombo", Panel);
        Combo = Make<TComboBox>("cbSample", Panel);
        Frame = Make<TFrame>("HeaderFrame", this);
        // The button is owned by the frame, not by the form, so only the frame's FindComponent
        // finds it.
        FrameButton = new TButton(Frame);
        FrameButton->SetName("Button1");
        FrameButton->SetParent(Frame);
        Menu = new TMainMenu(this);
        Menu->SetName("MainMenu");
        SetMenu(Menu);
        // The handler is set in the constructor but runs only after construction. It records
        // whether cbSample can already be found by name at that point.
        OnCreate = [this](TObject*) { CreatedWithCombo = FindComponent("cbSample") != nullptr; };
    }

    // Creates a control owned by the form, names it, then places it in the given parent, the order
    // the constructor relies on for each control.
    template <class T>
    T* Make(const char* name, TWinControl* parent) {
        T* control = new T(this);
        control->SetName(name);
        control->SetParent(parent);
        return control;
    }

    TPanel* Panel;
    TLabel* Label;
    TComboBox* Combo;
    TFrame* Frame;
    TButton* FrameButton;
    TMainMenu* Menu;
    // Stays false unless OnCreate ran and found the combo.
    bool CreatedWithCombo = false;
};

XO_PUBLISH(TfmSample) {}

// Every test leaves the application without forms.
class FormsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Free removes a form from the application's components, so freeing index 0 again and
        // again empties the list. A form that stayed would keep the loop going.
        while (Application()->ComponentCount() > 0) {
            Application()->Components(0)->Free();
        }
        // Tests set handlers that capture their own locals, so the handler must not outlive the
        // test.
        Application()->OnException = nullptr;
        // Freeing every form must also clear the main form.
        EXPECT_EQ(Application()->MainForm(), nullptr);
    }
};

} // namespace

// --- a built form ------------------------------------------------------------------------------

TEST_F(FormsTest, FindComponentOnABuiltForm) {
    TOwned<TfmSample> form(Create<TfmSample>(nullptr));
    EXPECT_TRUE(form->CreatedWithCombo); // OnCreate ran once the form was complete
    struct TCase {
        const char* Name;
        TComponent* Expected;
    };
    // Names match in any case. An empty name, an unknown name and a component owned by the frame
    // all give nullptr.
    const TCase cases[] = {
        {"cbSample", form->Combo},       {"CBSAMPLE", form->Combo},
        {"laSampleCombo", form->Label},  {"paclient", form->Panel},
        {"HeaderFrame", form->Frame},    {"MainMenu", form->Menu},
        {"Button1", nullptr}, // the frame's own component
        {"", nullptr},                   {"nothing", nullptr},
    };
    for (const TCase& test : cases) {
        EXPECT_EQ(form->FindComponent(test.Name), test.Expected) << test.Name;
    }
    EXPECT_EQ(form->Frame->FindComponent("button1"), form->FrameButton);
    // The frame is its own child owner, so components read inside it belong to it.
    EXPECT_EQ(form->Frame->GetChildOwner(), form->Frame);
    // GetParentForm follows the parent chain through the frame up to the form.
    EXPECT_EQ(form->FrameButton->GetParentForm(), form.get());
}

TEST_F(FormsTest, ChildrenInFormFileOrder) {
    TOwned<TfmSample> form(Create<TfmSample>(nullptr));
    auto names = [](TComponent* parent, TComponent* root) {
        std::vector<String> result;
        // GetChildren calls the callback once for each child, in the order a form file would list
        // them for the given root.
        parent->GetChildren([&](TComponent* c) { result.push_back(c->Name()); }, root);
        return result;
    };
    // Controls first, then the components without parent.
    EXPECT_EQ(names(form.get(), form.get()),
              (std::vector<String>{"paClient", "HeaderFrame", "MainMenu"}));
    // The panel lists its controls in the order they were created.
    EXPECT_EQ(names(form->Panel, form.get()),
              (std::vector<String>{"laSampleCombo", "cbSample"}));
    // The frame lists its own button even though the form's FindComponent cannot see it.
    EXPECT_EQ(names(form->Frame, form.get()), std::vector<String>{"Button1"});
}

TEST_F(FormsTest, LifeCycleEventsInOrder) {
    std::vector<String> events;
    TOwned<TfmSample> form(Create<TfmSample>(nullptr));
    events.push_back(form->CreatedWithCombo ? "created complete" : "created early");
    form->OnShow = [&](TObject*) { events.push_back("show"); };
    form->OnHide = [&](TObject*) { events.push_back("hide"); };
    form->OnDestroy = [&](TObject* sender) {
        // Still whole: its components are reachable.
        events.push_back("destroy " + static_cast<TfmSample*>(sender)->Combo->Name());
    };
    form->Show();
    // A second Show on a form that is already visible adds no "show" event.
    form->Show();
    form->Hide();
    // Freeing the form fires OnDestroy while its components still exist, so the handler can read
    // the combo's name.
    form.reset();
    EXPECT_EQ(events, (std::vector<String>{"created complete", "show", "hide",
                                            "destroy cbSample"}));
}

// --- size and position -------------------------------------------------------------------------

TEST_F(FormsTest, ClientSizeStaysWhenTheFrameChanges) {
    TOwned<TForm> form(Create<TForm>(nullptr));
    form->SetClientWidth(566);
    form->SetClientHeight(334);
    int width = form->Width();
    int height = form->Height();
    // The outer width is larger than 566, because the form's frame adds to the client area.
    EXPECT_GT(width, 566);

    TMainMenu* menu = new TMainMenu(form.get());
    form->SetMenu(menu);
    form->SetBorderStyle(bsSingle);
    // Adding a menu and a single border keeps the client size, and only the outer size changes.
    EXPECT_EQ(form->ClientWidth(), 566);
    EXPECT_EQ(form->ClientHeight(), 334);
    EXPECT_NE(form->Height(), height);

    form->SetBorderStyle(bsNone);
    form->SetMenu(nullptr);
    // With no border and no menu the frame adds nothing, so the outer width equals the client
    // width of 566.
    EXPECT_EQ(form->Width(), 566);
    form->SetBounds(0, 0, 100, 50);
    // SetBounds sets the outer size, and the client width follows it, 100 here because there is no
    // frame.
    EXPECT_EQ(form->ClientWidth(), 100);
}

TEST_F(FormsTest, AFrameAroundTheLargestClientSizeDoesNotOverflow) {
    TOwned<TForm> form(Create<TForm>(nullptr));
    form->SetMenu(new TMainMenu(form.get()));
    // Adding the frame to INT_MAX would overflow. Instead the outer size stays at INT_MAX, and the
    // client height stays at INT_MAX too.
    form->SetClientWidth(INT_MAX);
    form->SetClientHeight(INT_MAX);
    EXPECT_EQ(form->Width(), INT_MAX);
    EXPECT_EQ(form->Height(), INT_MAX);
    EXPECT_EQ(form->ClientHeight(), INT_MAX);

    // A negative outer size gives a client size of 0, while the outer height stays above 0.
    form->SetBounds(0, 0, INT_MIN, INT_MIN);
    EXPECT_EQ(form->ClientWidth(), 0);
    EXPECT_EQ(form->ClientHeight(), 0);
    EXPECT_GT(form->Height(), 0);
}

TEST_F(FormsTest, CentredFormsArePlacedWhenShown) {
    TOwned<TForm> form(Create<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(400);
    form->SetClientHeight(200);
    form->SetPosition(poScreenCenter);
    Screen()->SetSize(1000, 800);
    form->Show();
    // With no border the form measures 400 by 200. Centring it on 1000 by 800 gives Left (1000 -
    // 400) / 2 = 300 and Top (800 - 200) / 2 = 300, and these take effect when it is shown.
    EXPECT_EQ(form->Left(), 300);
    EXPECT_EQ(form->Top(), 300);

    TOwned<TForm> child(Create<TForm>(nullptr));
    child->SetBorderStyle(bsNone);
    child->SetClientWidth(100);
    child->SetClientHeight(100);
    child->SetPosition(poDesigned);
    child->SetLeft(7);
    child->Show();
    // poDesigned keeps the Left that was set, so showing does not move the form.
    EXPECT_EQ(child->Left(), 7);
    // Screen is shared by all tests, so its size is set back here.
    Screen()->SetSize(1024, 768);
}

// --- closing and modal showing -----------------------------------------------------------------

TEST_F(FormsTest, ShowModalHeadlessTakesWhatWasAnswered) {
    TOwned<TForm> about(Create<TForm>(nullptr));
    auto* ok = new TButton(about.get());
    ok->SetParent(about.get());
    // The button is both the default and the cancel button, and clicking it answers mrOk.
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    ok->SetCancel(true);
    bool visibleDuringShow = false;
    about->OnShow = [&](TObject*) {
        visibleDuringShow = about->Visible() && about->Modal();
        // The click comes from OnShow, while ShowModal is running and the form is visible and
        // modal.
        ok->Click();
    };
    // ShowModal returns the result the click set, then hides the form and ends its modal state.
    EXPECT_EQ(about->ShowModal(), mrOk);
    EXPECT_TRUE(visibleDuringShow);
    EXPECT_FALSE(about->Visible());
    EXPECT_FALSE(about->Modal());

    about->OnShow = nullptr;
    // With no answer and no view, ShowModal returns mrCancel.
    EXPECT_EQ(about->ShowModal(), mrCancel); // nobody answered

    about->Show();
    try {
        about->ShowModal();
        FAIL() << "a visible form went modal";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot make a visible window modal");
    }
}

TEST_F(FormsTest, ShowModalRunsTheViewsLoopUntilAnswered) {
    TOwned<TForm> dialog(Create<TForm>(nullptr));
    dialog->SetName("fmDialog");
    // While the view exists, ShowModal runs its Modal callback once for each pass of the loop.
    TRecordingView view;
    int closeQueries = 0;
    // The first query sets closeQueries to 1 and refuses, and the second sets it to 2 and allows
    // the close.
    dialog->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++closeQueries > 1; };
    view.Modal = [](TCustomForm& form) { form.SetModalResult(mrYes); };

    EXPECT_EQ(dialog->ShowModal(), mrYes);
    EXPECT_EQ(view.ModalLoops, 2); // the first answer was refused by OnCloseQuery
    std::vector<String> lines = view.Take();
    // The view records the change of Visible first, then the show, and the hide last.
    EXPECT_EQ(lines.front(), "property fmDialog.Visible");
    EXPECT_EQ(lines[1], "show fmDialog");
    EXPECT_EQ(lines.back(), "hide fmDialog");

    view.Modal = [](TCustomForm& form) { form.Close(); }; // Close answers mrCancel
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(FormsTest, CloseCarriesOutTheAction) {
    struct TCase {
        TCloseAction Action;
        bool VisibleAfter;
        bool ExistsAfterMessages;
    };
    // Each action is paired with the visibility it leaves and whether the form survives the posted
    // messages.
    const TCase cases[] = {
        {caHide, false, true},
        {caNone, true, true},
        {caMinimize, false, true},
        {caFree, false, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.Action));
        TForm* form = Create<TForm>(nullptr);
        form->Show();
        // OnClose receives caHide as the action, and whatever it sets there decides what Close
        // does.
        form->OnClose = [&](TObject*, TCloseAction& action) {
            EXPECT_EQ(action, caHide);
            action = test.Action;
        };
        form->Close();
        EXPECT_EQ(form->Visible(), test.VisibleAfter);
        EXPECT_TRUE(Screen()->HasForm(form)); // caFree waits for the posted action
        // Processing the messages carries out the posted action. caFree frees the form there, and
        // for the other actions the test frees the form itself.
        Application()->ProcessMessages();
        EXPECT_EQ(Screen()->HasForm(form), test.ExistsAfterMessages);
        if (test.ExistsAfterMessages) {
            form->Free();
        }
    }
}

TEST_F(FormsTest, ReleasedFormFreedElsewhereIsLeftAlone) {
    TForm* form = Create<TForm>(nullptr);
    // Release only posts the freeing, so the form still exists for the Free on the next line.
    form->Release();
    form->Free();
    Application()->ProcessMessages(); // must not touch the freed form (ASan)
}

// --- application -------------------------------------------------------------------------------

TEST_F(FormsTest, FirstCreatedFormIsTheMainForm) {
    Application()->Initialize();
    TfmSample* main = nullptr;
    // CreateForm fills the pointer with a new form of the pointer's class, owned by the
    // application.
    Application()->CreateForm(main);
    auto* second = Application()->CreateForm<TForm>();
    // The first form created becomes the main form, and the second does not replace it.
    EXPECT_EQ(Application()->MainForm(), main);
    EXPECT_EQ(main->Owner(), Application());
    EXPECT_TRUE(main->CreatedWithCombo);

    // A form can also be created from a class reference found by name.
    TComponent* byClass = Application()->CreateForm(*FindClass("TForm"));
    EXPECT_EQ(byClass->Owner(), Application());
    // A class that is not a form is refused.
    EXPECT_THROW(Application()->CreateForm(TStrings::StaticClass()), EInvalidOperation);

    main->Free();
    // Freeing the main form clears MainForm.
    EXPECT_EQ(Application()->MainForm(), nullptr);
    (void)second;
}

TEST_F(FormsTest, RunShowsTheMainFormAndStopsWhenItCloses) {
    Application()->SetTitle("Vardel Xomira demo application");
    EXPECT_EQ(Application()->Title(), "Vardel Xomira demo application");
    auto* main = Application()->CreateForm<TForm>();
    std::vector<String> steps;
    // Posted calls run in order. Run shows the main form and processes them, and closing the main
    // form ends Run, so "never" is not run there.
    Application()->Post([&] { steps.push_back("first"); });
    Application()->Post([&] {
        steps.push_back("close");
        main->Close();
    });
    Application()->Post([&] { steps.push_back("never"); });
    Application()->Run();
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_FALSE(main->Visible()); // shown by Run, hidden by Close
    EXPECT_EQ(steps, (std::vector<String>{"first", "close"}));
    // Calls still queued after Run ends run at the next ProcessMessages.
    Application()->ProcessMessages(); // the rest still runs when asked for
    EXPECT_EQ(steps.back(), "never");
}

TEST_F(FormsTest, DefaultExceptionHandlerShowsTheMessage) {
    // With no handler and no view, the default handler writes the message and a newline to stderr.
    Application()->Post([] { throw EConvertError("'x' is not a valid integer value"); });
    ::testing::internal::CaptureStderr();
    Application()->ProcessMessages();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "'x' is not a valid integer value\n");

    {
        // While this view exists, errors are handed to it instead of stderr. The braces end its
        // life before the next case.
        TRecordingView view;
        Application()->Post([] { throw EListError("List index out of bounds (3)"); });
        Application()->ProcessMessages();
        EXPECT_EQ(view.Errors, std::vector<String>{"List index out of bounds (3)"});
    }

    String handled;
    // An OnException handler takes the place of both. It receives the application as the sender
    // and any std::exception.
    Application()->OnException = [&](TObject* sender, const std::exception& error) {
        EXPECT_EQ(sender, Application());
        handled = error.what();
    };
    Application()->Post([] { throw std::runtime_error("plain"); });
    Application()->ProcessMessages();
    EXPECT_EQ(handled, "plain");
}

// --- screen ------------------------------------------------------------------------------------

TEST_F(FormsTest, ScreenFontsAndForms) {
    TScreen* screen = Screen();
    // Screen returns the same object on every call.
    EXPECT_EQ(Screen(), screen);
    int forms = screen->FormCount();
    TOwned<TForm> form(Create<TForm>(nullptr));
    EXPECT_EQ(screen->FormCount(), forms + 1);
    // A new form joins the end of the screen's list, at the index that equals the earlier count.
    EXPECT_EQ(screen->Forms(forms), form.get());
    form.reset();
    // Freeing the form removes it from the screen's list.
    EXPECT_EQ(screen->FormCount(), forms);

    TRecordingView view;
    // Each SetCharset call reports one change of the screen property that holds the font, so each
    // font appears twice, in the loop's order.
    for (TFont* font : {screen->HintFont(), screen->MenuFont(), screen->IconFont()}) {
        font->SetCharset(204);
        font->SetCharset(DEFAULT_CHARSET);
    }
    EXPECT_EQ(view.Take(),
              (std::vector<String>{"property TScreen.HintFont", "property TScreen.HintFont",
                                   "property TScreen.MenuFont", "property TScreen.MenuFont",
                                   "property TScreen.IconFont", "property TScreen.IconFont"}));
}
