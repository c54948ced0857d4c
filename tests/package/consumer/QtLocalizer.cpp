// A plain Qt Widgets window switched by the Qt window localizer (XoLocal::qtlocal), its
// translations answered from a map through the event-driven source. Exits with 0 when the window
// shows the German texts and then its designed ones again.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <map>

#include "gui/XoQtLocal.h"
#include "suite/XoLocalUserSource.h"

using namespace xo;

namespace {

// section -> Name=Value lines of the one language
std::map<String, String> gGerman = {{"wnMain", "windowTitle=Vorführung\r\nlaName.text=Vorname"}};

bool Check(const char* what, const QString& actual, const char* expected) {
    if (actual == QString::fromUtf8(expected)) {
        return true;
    }
    std::fprintf(stderr, "%s: \"%s\", expected \"%s\"\n", what, actual.toUtf8().constData(),
                 expected);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName("wnMain");
    window.setWindowTitle("Demo");
    auto* label = new QLabel("Name", &window);
    label->setObjectName("laName");
    window.show();

    TOwned<TXoUserLanguageSource> source = MakeOwned<TXoUserLanguageSource>(nullptr);
    source->Languages()->Add("Deutsch=de");
    String section;
    source->OnSetFormSection = [&](TObject*, const String& value) { section = value; };
    source->OnLoadStrings = [&](TObject*, TStrings* strings) {
        TOwned<TStringList> lines = MakeOwned<TStringList>();
        lines->SetText(gGerman[section]);
        strings->AddStrings(*lines);
    };
    TOwned<TXoQtLocalizer> localizer = MakeOwned<TXoQtLocalizer>(nullptr);
    localizer->SetWindow(&window);
    localizer->SetSource(source.get());

    source->SetActiveLanguage(0);
    bool ok = Check("German title", window.windowTitle(), "Vorführung");
    ok = Check("German label", label->text(), "Vorname") && ok;
    source->SetActiveLanguage(-1);
    ok = Check("designed title", window.windowTitle(), "Demo") && ok;
    ok = Check("designed label", label->text(), "Name") && ok;
    std::printf("%s\n", ok ? "qt_localizer: languages switch" : "qt_localizer: FAILED");
    return ok ? 0 : 1;
}
