// A program that shows its forms as Qt windows and localizes nothing: it links XoLocal::qtview
// alone, which brings the platform and Qt and nothing of the suite. Exits with 0 when the form and
// its label show with their texts.
#include <QLabel>
#include <QWidget>

#include <cstdio>

#include "gui/QtView.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

using namespace xo;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gui::TQtView view(argc, argv);
    Application()->Initialize();
    TOwned<TForm> form = MakeOwned<TForm>(nullptr);
    form->SetCaption("Viewer");
    auto* label = Create<TLabel>(form.get());
    label->SetParent(form.get());
    label->SetCaption("Shown");
    form->Show();

    const auto* window = view.Widget(form.get());
    const auto* shown = qobject_cast<const QLabel*>(view.Widget(label));
    const bool ok =
        window && window->windowTitle() == "Viewer" && shown && shown->text() == "Shown";
    std::printf("%s\n", ok ? "form_viewer: the form shows" : "form_viewer: FAILED");
    return ok ? 0 : 1;
}
