// xolocal extract reads Qt Designer files without running the program: what it writes for a window
// must be what the Qt window localizer saves for the window uic builds from the same file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <map>

#include "gui/XoQtLocal.h"
#include "suite/XoLocalUserSource.h"
#include "tools/xolocal/UiExtract.h"
#include "ui_MainWindow.h"
#include "ui_Workbench.h"

namespace xo {
namespace {

using TEntries = std::map<String, String>; // "section|path" -> value

// What the running localizer saves for the window, through a source that keeps what it is given.
TEntries SavedByLocalizer(QWidget* window) {
    TEntries saved;
    TOwned<TXoUserLanguageSource> source(Create<TXoUserLanguageSource>(nullptr));
    source->Languages()->Add("Original=");
    source->SetActiveLanguage(0);
    source->OnSaveString = [&](TObject*, const String& name, const String& value) {
        saved[source->GetFormSection() + "|" + name] = value;
    };
    TOwned<TXoQtLocalizer> localizer(Create<TXoQtLocalizer>(nullptr));
    localizer->SetWindow(window);
    localizer->SetSource(source.get());
    localizer->Save();
    return saved;
}

TEntries Extracted(const String& file, std::vector<String>* unnamed = nullptr) {
    xolocal::TCatalog catalog;
    xolocal::ExtractUiFiles({file}, {}, catalog, unnamed);
    TEntries entries;
    for (const xolocal::TEntry* e : catalog.Entries()) {
        entries[e->Section + "|" + e->Name] = e->Value;
    }
    return entries;
}

TEST(XoQtUiExtract, TheExampleWindowGivesWhatTheRunningLocalizerSaves) {
    QMainWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    const TEntries saved = SavedByLocalizer(&window);
    EXPECT_EQ(saved.size(), 17u);
    EXPECT_EQ(Extracted(XO_QT_DEMO_DIR "/MainWindow.ui"), saved);
}

TEST(XoQtUiExtract, EveryPlaceOfADesignerFileGivesWhatTheRunningLocalizerSaves) {
    QMainWindow window;
    Ui::Workbench ui;
    ui.setupUi(&window);
    const TEntries saved = SavedByLocalizer(&window);
    std::vector<String> unnamed;
    const TEntries extracted = Extracted(XO_QT_DATA_DIR "/Workbench.ui", &unnamed);
    EXPECT_EQ(extracted, saved);
    // The places that differ from one kind of widget to the next, spelled out.
    for (const auto& [key, value] : TEntries{
             {"Workbench|central.toolBox.tabTexts", "\"First page\",Second"},
             {"Workbench|central.toolBox.firstPage.firstLabel.text", "On the first page"},
             {"Workbench|central.stack.stackPage.stackButton.whatsThis",
              "A button on a page\nof a stacked widget"},
             {"Workbench|central.scrollArea.scrollContents.group.radio.text", "Radio, \"quoted\""},
             // uic names what the file leaves unnamed.
             {"Workbench|central.scrollArea.scrollContents.group.label.text", "Nobody names me"},
             {"Workbench|central.table.headerLabels", "Column,\"Other column\""},
             {"Workbench|central.table.verticalHeaderLabels", "\"Row one\",\"Row two\""},
             {"Workbench|central.plainTree.headerLabels", "1"},
             {"Workbench|central.colourBox.items", "Red,Green"},
             {"Workbench|central.list.items", "Ünïcode"},
             {"Workbench|dock.dockContents.dockCheck.text", "Docked"},
             {"Workbench|menubar.menuRun.menuRecent.title", "Recent"},
             {"Workbench|actionRun.statusTip", "Runs the thing"},
             {"Workbench|modeGroup.actionFast.toolTip", "Quick but rough"},
         }) {
        const auto found = extracted.find(key);
        ASSERT_NE(found, extracted.end()) << key;
        EXPECT_EQ(found->second, value) << key;
    }
    // Tool tips Qt derives from an action's text are no texts of their own.
    EXPECT_EQ(extracted.count("Workbench|actionRun.toolTip"), 0u);
    EXPECT_EQ(extracted.count("Workbench|actionStop.toolTip"), 0u);
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_NE(unnamed[0].find("Workbench.ui:"), String::npos);
    EXPECT_NE(unnamed[0].find("unnamed QLabel holds text, saved under the name label"),
              String::npos);
}

TEST(XoQtUiExtract, AFileThatIsNoDesignerFileIsAnErrorNamingIt) {
    const std::vector<std::pair<String, String>> cases = {
        {XO_QT_DATA_DIR "/missing.ui", "missing.ui"},
        {XO_QT_DEMO_DIR "/Languages/german.lng", "german.lng:"},
        {XO_QT_DEMO_DIR "/CMakeLists.txt", "CMakeLists.txt"},
    };
    for (const auto& [file, named] : cases) {
        xolocal::TCatalog catalog;
        try {
            xolocal::ExtractUiFiles({file}, {}, catalog);
            ADD_FAILURE() << file << " was read";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(named), String::npos) << e.Message();
        }
        EXPECT_TRUE(catalog.Empty());
    }
}

} // namespace
} // namespace xo

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
