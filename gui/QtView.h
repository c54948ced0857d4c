// The binding of the control model to Qt 6 Widgets.
//
// TQtView is a TView: attached, it gives every form that is shown a real window and keeps each
// widget equal to its control on every notice of the model, and it turns what the user does in a
// widget into the model's own calls (Click, Toggle, SelectItem, SetText, SetActivePage, Close), so
// that the model raises its events as it would for a program's calls. It owns no state of its
// own beyond the widgets: on a notice it reads the new value back from the model.
//
// A program starts like this:
//
//     int main(int argc, char** argv) {
//         xo::gui::TQtView view(argc, argv);   // creates the QApplication, attaches itself
//         xo::Application()->Initialize();
//         xo::Application()->CreateForm<TfmMain>();
//         xo::Application()->Run();             // Qt's event loop, until the main form closes
//     }
//
// Widgets are made when their form is first shown (and for controls that join a shown form
// later), never rebuilt afterwards: a text change sets one text, a list change updates the lines
// that differ. Layout follows the model: Left, Top, Width and Height place a widget, Align and
// Anchors are applied by the view, which writes the resulting bounds back into the model as the
// model expects of a view. A control whose effective BiDiMode is right-to-left gets the
// Qt::RightToLeft layout direction, and its place in its parent is mirrored.
//
// A window's title bar shows its form's Caption alone. The application's Title is not made Qt's
// application display name, which the platform would add to every title ("Demo program — Demo"),
// naming the program twice; it titles the view's error messages.
//
// Exceptions escaping from a model's event handler run inside a Qt signal; the view catches them
// there and hands them to Application()->HandleException, whose default shows them in a message
// box (ShowError); the program goes on.
#pragma once

#include <memory>

#include "platform/View.h"

class QAction;
class QApplication;
class QMenu;
class QMenuBar;
class QWidget;

namespace xo {
class TMenuItem;
class TObject;
} // namespace xo

namespace xo::gui {

class TQtView : public TView {
public:
    // Uses the running QApplication, or creates one (argc and argv must outlive the view, as Qt
    // requires), and attaches the view. The screen's size becomes the real desktop's.
    TQtView(int& argc, char** argv);
    // Detaches the view and destroys every widget it made; a QApplication it created goes too.
    ~TQtView() override;

    void Changed(const TViewChange& change) override;
    void RunLoop() override;
    void RunModalLoop(TCustomForm& form) override;
    bool ShowError(const String& message) override;

    // The widgets of the model's objects, for programs that add to them and for tests that read
    // them back; null for an object that has none (yet).
    // The widget of a control; for a form its top-level window.
    QWidget* Widget(const TObject* control) const;
    // The menu bar of a form with a Menu.
    QMenuBar* MenuBar(const TObject* form) const;
    // The action of a menu item.
    QAction* Action(const TMenuItem* item) const;
    // The menu that opens with a pop-up menu (TPopupMenu) or below a menu item with items.
    QMenu* Menu(const TObject* menuOrItem) const;

    class TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};

} // namespace xo::gui
