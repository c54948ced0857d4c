// An ordinary Qt Widgets window, designed in MainWindow.ui and built by uic, without tr() and
// without retranslateUi: the Language menu switches it at run time through the language files in
// Languages/, which a translator edits while the program runs. Started with --check it runs
// offscreen, switches through every language and back, and fails when a text does not change or
// does not come back.
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

#include "gui/XoQtLocal.h"
#include "suite/XoLocalSource.h"
#include "ui_MainWindow.h"

namespace {

// Every text of the window, as the user sees it: what a switch must change and restore.
QStringList Texts(const QMainWindow& window, const Ui::MainWindow& ui) {
    return {window.windowTitle(),
            ui.greetingLabel->text(),
            ui.nameEdit->placeholderText(),
            ui.sizeCombo->itemText(2),
            ui.detailTabs->tabText(1),
            ui.expressCheck->text(),
            ui.orderTree->headerItem()->text(0),
            ui.orderButton->toolTip(),
            ui.menuFile->title(),
            ui.actionQuit->text()};
}

int Check(QMainWindow& window, const Ui::MainWindow& ui, xo::TXoLanguageSource& source) {
    const QStringList original = Texts(window, ui);
    int failures = 0;
    for (int i = 0; i < source.Languages()->Count(); ++i) {
        source.SetActiveLanguage(i);
        const QStringList texts = Texts(window, ui);
        for (int t = 0; t < texts.size(); ++t) {
            if (texts[t] == original[t]) {
                std::fprintf(stderr, "%s: text %d not translated: %s\n",
                             source.GetLanguageName(i).c_str(), t, qPrintable(texts[t]));
                ++failures;
            }
        }
        const bool mirrored = window.layoutDirection() == Qt::RightToLeft;
        std::printf("%s%s: %s\n", source.GetLanguageName(i).c_str(),
                    mirrored ? " (right to left)" : "", qPrintable(texts.join(" | ")));
    }
    source.SetActiveLanguage(-1);
    if (Texts(window, ui) != original || window.layoutDirection() != Qt::LeftToRight) {
        std::fprintf(stderr, "the original texts did not come back\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
    if (check) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QMainWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    QObject::connect(ui.actionQuit, &QAction::triggered, &window, &QMainWindow::close);

    // What a Qt program adds to be switched at run time: a source with its languages, and a
    // localizer bound to each window.
    auto source = xo::TOwned<xo::TXoLanguageSource>(xo::Create<xo::TXoLanguageSource>(nullptr));
    source->SetOriginalName("English");
    source->Languages()->Add("Deutsch=Languages/german.lng");
    source->Languages()->Add("Français=Languages/french.lng");
    source->Languages()->Add("العربية=Languages/arabic.lng");
    auto localizer = xo::TOwned<xo::TXoQtLocalizer>(xo::Create<xo::TXoQtLocalizer>(nullptr));
    localizer->SetWindow(&window);
    localizer->SetSource(source.get());

    if (check) {
        return Check(window, ui, *source);
    }
    // The Language menu: one checkable entry per language, the original first. Its actions have
    // no objectName, so language names stay as they are in every language.
    auto* group = new QActionGroup(&window);
    for (int i = -1; i < source->Languages()->Count(); ++i) {
        QAction* action = ui.menuLanguage->addAction(
            QString::fromStdString(source->GetLanguageName(i)),
            [&source, i] { source->SetActiveLanguage(i); });
        action->setCheckable(true);
        action->setChecked(i == -1);
        group->addAction(action);
    }
    window.show();
    return app.exec();
}
