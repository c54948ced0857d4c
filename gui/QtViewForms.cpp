// Forms: each top-level form is a window whose client area holds its controls, with its menu bar
// above. Closing the window asks the form; Enter and Escape press its default and cancel buttons;
// the user's resizing goes into the model.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QVBoxLayout>

#include <functional>

#include "gui/QtViewImpl.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace xo::gui {

namespace {

// The top-level window of a form.
class TFormWidget : public QWidget {
public:
    // Called when the window is asked to close. The form's own Close decides what happens next.
    std::function<void()> OnCloseRequest;
    // Returns true when it handled the key; otherwise the key goes on to QWidget's normal
    // handling.
    std::function<bool(QKeyEvent*)> OnKey;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore(); // the model decides, and hides the form through the view
        if (OnCloseRequest) {
            OnCloseRequest();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!OnKey || !OnKey(event)) {
            QWidget::keyPressEvent(event);
        }
    }
};

// Builds the window flags from the form's border style and border icons. bsDialog and the tool
// styles replace the whole base flag set. CustomizeWindowHint limits the title bar to the buttons
// the code explicitly adds.
void ApplyBorder(const TCustomForm& form, QWidget& top) {
    Qt::WindowFlags flags = Qt::Window;
    switch (form.BorderStyle()) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const TBorderIcons icons = form.BorderIcons();
    if ((icons & (1u << biSystemMenu)) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Dialogs never get minimize or maximize buttons, and maximize also needs bsSizeable.
        if (form.BorderStyle() != bsDialog) {
            if ((icons & (1u << biMinimize)) != 0) {
                flags |= Qt::WindowMinimizeButtonHint;
            }
            if ((icons & (1u << biMaximize)) != 0 && form.BorderStyle() == bsSizeable) {
                flags |= Qt::WindowMaximizeButtonHint;
            }
        }
        if ((icons & (1u << biHelp)) != 0) {
            flags |= Qt::WindowContextHelpButtonHint;
        }
    }
    // In Qt, setWindowFlags hides the window. Flags are therefore set only when they differ, and a
    // window that was visible is shown again.
    if (top.windowFlags() != flags) {
        const bool visible = top.isVisible();
        top.setWindowFlags(flags);
        if (visible) {
            top.show();
        }
    }
}

// The visible and enabled button under `parent` that is the default (else the cancel) button.
TButton* FindButton(TWinControl& parent, bool isDefault) {
    // Depth-first search in Controls order, where the first match wins. It descends only into
    // visible windowed controls, so a button inside a hidden panel is never chosen.
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (auto* button = dynamic_cast<TButton*>(c);
            button != nullptr && button->Visible() && button->Enabled() &&
            (isDefault ? button->Default() : button->Cancel())) {
            return button;
        }
        if (auto* win = dynamic_cast<TWinControl*>(c); win != nullptr && win->Visible()) {
            if (TButton* found = FindButton(*win, isDefault)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

// Returning false lets the resize event continue to the client widget as usual.
bool TResizeFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && OnResize) {
        OnResize(watched);
    }
    return false;
}

// Binds the form on its first showing. Modality is set before show because Qt applies a modality
// change only when a window is shown.
void TViewImpl::ShowForm(TCustomForm& form) {
    TBound* bound = Find(&form);
    if (bound == nullptr) {
        bound = &BindForm(form);
    }
    QWidget* top = bound->Widget;
    top->setWindowModality(form.Modal() ? Qt::ApplicationModal : Qt::NonModal);
    top->show();
    top->activateWindow();
}

void TViewImpl::HideForm(TObject* form) {
    // Ends this form's modal event loop first, if one is running, so the code waiting for the
    // modal form can continue.
    if (auto found = FModalLoops.find(form); found != FModalLoops.end()) {
        found->second->quit();
    }
    if (TBound* bound = Find(form); bound != nullptr && bound->Widget) {
        bound->Widget->hide();
    }
}

// Builds a top-level window that holds a zero-margin vertical layout. The client widget in that
// layout is the parent of the form's controls.
TBound& TViewImpl::BindForm(TCustomForm& form) {
    auto* top = new TFormWidget;
    // Closing must never delete the widget. The model owns the form's lifetime and hides the
    // window through HideForm.
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* client = new QWidget(top);
    layout->addWidget(client);
    // This creates the map node. The reference stays valid because unordered_map never moves its
    // nodes, which the slot table relies on.
    TBound& bound = FBound[&form];
    bound.Control = &form;
    TakeSlot(bound);
    bound.Kind = TKind::Form;
    bound.Widget = top;
    bound.Client = client;
    top->OnCloseRequest = [this, &form] { Act(&form, [&form] { form.Close(); }); };
    top->OnKey = [this, &form](QKeyEvent* event) { return FormKey(form, event); };
    // One filter serves every form. OnResize is reassigned here with the same behaviour each time,
    // and ClientResized finds the form by the widget it watches.
    client->installEventFilter(&FResizeFilter);
    FResizeFilter.OnResize = [this](QObject* watched) { ClientResized(watched); };
    // With vpNone, ApplyForm skips Realign; the RealignTree call below lays out the whole tree
    // once all children are bound.
    ApplyForm(bound, vpNone);
    ApplyMenuBar(bound);
    for (int i = 0; i < form.ControlCount(); ++i) {
        Bind(*form.Controls(i), client);
    }
    RealignTree(form);
    return bound;
}

void TViewImpl::ApplyForm(TBound& b, TViewPropertyId p) {
    auto& form = static_cast<TCustomForm&>(*b.Control);
    auto* top = static_cast<QWidget*>(b.Widget.data());
    const bool all = p == vpNone;
    if (all || p == vpCaption) {
        top->setWindowTitle(Q(form.Caption()));
    }
    if (all || p == vpBorderStyle || p == vpBorderIcons) {
        ApplyBorder(form, *top);
    }
    if (all || p == vpBounds || p == vpBorderStyle || p == vpMenu) {
        // The old client size is taken before resizing so the change can be passed to Realign
        // afterwards.
        const QSize old = b.Client->size();
        const QSize client(form.ClientWidth(), form.ClientHeight());
        const bool fixed = form.BorderStyle() != bsSizeable && form.BorderStyle() != bsSizeToolWin;
        // While FResizing is nonzero, ClientResized ignores the resize events caused here, so the
        // view's own resizing is not written back into the model.
        ++FResizing;
        if (fixed) {
            b.Client->setFixedSize(client);
            top->layout()->setSizeConstraint(QLayout::SetFixedSize);
        } else {
            b.Client->setMinimumSize(0, 0);
            b.Client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            top->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            // The window is enlarged by the menu bar's height, so the client keeps the full
            // ClientHeight. Example: ClientHeight 300 with a 22 px bar resizes the window to 322.
            const int bar = b.Bar ? b.Bar->sizeHint().height() : 0;
            top->resize(client.width(), client.height() + bar);
            b.Client->resize(client);
        }
        top->move(form.Left(), form.Top());
        --FResizing;
        // Example: going from 400x300 to 450x300 calls Realign(form, 50, 0), so anchored children
        // follow the new size.
        if (!all && old != client) {
            Realign(form, client.width() - old.width(), client.height() - old.height());
        }
    }
    if (all || p == vpFont || p == vpColor) {
        top->setFont(ToQFont(*form.Font()));
        QPalette palette = QApplication::palette(top);
        // For clBtnFace the palette's own window colour is kept, and every other colour replaces
        // it.
        if (form.Color() != clBtnFace) {
            palette.setColor(QPalette::Window, ToQColor(form.Color()));
        }
        top->setPalette(palette);
    }
    if (all || p == vpBiDiMode) {
        top->setLayoutDirection(IsMirrored(&form) ? Qt::RightToLeft : Qt::LeftToRight);
        // Mirrored x positions depend on the parent's direction, so the children are placed again.
        if (!all) {
            PlaceChildren(form);
        }
    }
    if (all || p == vpEnabled) {
        top->setEnabled(form.Enabled());
    }
    if (p == vpMenu) {
        ApplyMenuBar(b);
    } else if (p == vpModalResult && form.ModalResult() != mrNone) {
        if (auto found = FModalLoops.find(&form); found != FModalLoops.end()) {
            found->second->quit();
        }
    }
}

// Copies a client area resize made by the user into the model's client size. Resizes made by the
// view are ignored.
void TViewImpl::ClientResized(QObject* watched) {
    if (FResizing != 0) {
        return;
    }
    for (auto& [object, bound] : FBound) {
        if (bound.Kind == TKind::Form && bound.Client == watched) {
            auto& form = static_cast<TCustomForm&>(*bound.Control);
            const QSize size = bound.Client->size();
            // Nothing is written back when the size already equals the model's, which stops
            // changes from bouncing between view and model.
            if (size.width() != form.ClientWidth() || size.height() != form.ClientHeight()) {
                Act(&form, [&] {
                    form.SetClientWidth(size.width());
                    form.SetClientHeight(size.height());
                });
            }
            return;
        }
    }
}

// Handles only Enter and Escape. It returns true once it has clicked a button, which keeps the key
// from the widget's default handling.
bool TViewImpl::FormKey(TCustomForm& form, QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    if (!enter && !escape) {
        return false;
    }
    TButton* target = nullptr;
    if (enter) {
        // A focused button is the one Enter presses; otherwise the form's default button.
        for (auto& [object, bound] : FBound) {
            if (bound.Kind == TKind::Button && bound.Widget && bound.Widget->hasFocus()) {
                target = static_cast<TButton*>(bound.Control);
            }
        }
    }
    if (target == nullptr) {
        // Enter falls back to the default button, and Escape goes to the cancel button.
        target = FindButton(form, enter);
    }
    if (target == nullptr) {
        return false;
    }
    // The click runs through Act, so any exception it raises goes to the application's handler.
    Act(target, [target] { target->Click(); });
    return true;
}

} // namespace xo::gui
