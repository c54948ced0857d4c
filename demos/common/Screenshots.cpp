// Runs a demonstration program offscreen and switches it through every language from its
// Language menu, as a user would: after each switch it saves pictures of the main window with each
// page of its page control on top (<folder>/<program>_<language>.png for the first page,
// <program>_<language>_page<n>.png for the others), of the window with its Language menu dropped
// down (<program>_<language>_menu.png) and of the About box (<program>_About_<language>.png), and
// prints the application's title and a few texts. Run it from the program's data folder, as the
// program.
// Exits with 1 when a picture cannot be saved or the original texts do not come back.
#include "demos/common/MainF.h"
#include "gui/QtView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace xo;

gui::TQtView* View = nullptr;

String Text(TComponent& form, const char* name) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(name));
    return control != nullptr ? control->Caption() : String();
}

bool Save(QWidget* window, const QString& file) {
    QApplication::processEvents();
    if (window == nullptr || !window->grab().toImage().save(file)) {
        std::fprintf(stderr, "cannot save %s\n", file.toLocal8Bit().constData());
        return false;
    }
    return true;
}

// Each page of the window's page control on top in turn, the first one last, so that the window
// is left as it was.
bool SavePages(QWidget* window, QTabWidget* pages, const QDir& folder, const QString& stem) {
    bool ok = true;
    for (int page = 1; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        ok = Save(window, folder.filePath(QString("%1_page%2.png").arg(stem).arg(page + 1))) && ok;
    }
    pages->setCurrentIndex(0);
    return Save(window, folder.filePath(stem + ".png")) && ok;
}

// The window with a menu of its menu bar dropped down: a popup is a window of its own, so its
// picture is drawn over the window's where it opened.
bool SaveWithMenu(QWidget* window, QMenu* menu, const QString& file) {
    auto* bar = window->findChild<QMenuBar*>();
    if (bar == nullptr) {
        std::fprintf(stderr, "no menu bar to open a menu from\n");
        return false;
    }
    bar->setActiveAction(menu->menuAction());
    QApplication::processEvents();
    QPixmap picture = window->grab();
    if (menu->isVisible()) {
        QPainter painter(&picture);
        painter.drawPixmap(menu->pos() - window->mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    const bool shown = menu->isVisible();
    menu->hide();
    bar->setActiveAction(nullptr);
    QApplication::processEvents();
    if (!shown || !picture.save(file)) {
        std::fprintf(stderr, "cannot save %s with its menu open\n", file.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gui::TQtView view(argc, argv);
    View = &view;
    OpenURL = [](const String&) {};
    ApplyDemoStyle();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    Application()->Initialize();
    RegisterDemoClasses();
    Application()->SetTitle(sDemoTitle);
    auto* main = Application()->CreateForm<TfmMain>();
    main->Show();
    const String original = Text(*main, "laSampleCombo");

    bool ok = true;
    QMenu* menu = View->Menu(main->FindComponent("miLanguage"));
    QWidget* window = View->Widget(main);
    auto* pages = qobject_cast<QTabWidget*>(View->Widget(main->FindComponent("pcSample")));
    if (pages == nullptr) {
        std::fprintf(stderr, "the main window has no page control\n");
        return EXIT_FAILURE;
    }
    const QList<QAction*> entries = menu->actions();
    for (qsizetype i = 0; i <= entries.size(); ++i) {
        // Every language, then the original once more.
        QAction* entry = entries[i < entries.size() ? i : 0];
        entry->trigger();
        const QString language = entry->text().toLower();
        const QString stem = QString("%1_%2").arg(DemoVariant.ProgramName, language);
        if (i < entries.size()) {
            ok = SavePages(window, pages, folder, stem) && ok;
            ok = SaveWithMenu(window, menu, folder.filePath(stem + "_menu.png")) && ok;
            String aboutCaption;
            QTimer::singleShot(0, [&] {
                aboutCaption = fmAbout->Caption();
                QWidget* about = View->Widget(fmAbout);
                ok = Save(about, folder.filePath(
                                     QString("%1_About_%2.png").arg(DemoVariant.ProgramName, language))) &&
                     ok;
                fmAbout->Close();
            });
            main->miAboutClick(main);
            std::printf("%-8s title \"%s\"\n         \"%s\" | \"%s\" | \"%s\" | About: \"%s\"\n",
                        entry->text().toUtf8().constData(), Application()->Title().c_str(),
                        Text(*main, "laSampleCombo").c_str(), Text(*main, "buSample1").c_str(),
                        Text(*main, "tsPage1").c_str(), aboutCaption.c_str());
        }
    }
    if (Text(*main, "laSampleCombo") != original || Application()->Title() != sDemoTitle) {
        std::fprintf(stderr, "the original texts did not come back\n");
        ok = false;
    }
    main->Free();
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
