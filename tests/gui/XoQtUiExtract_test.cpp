// xolocal extract reads Qt Designer files without running the program: what it writes for a window
// must be what the Qt window localizer saves for the window uic builds from the same file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <map>

#include "gui/XoQtLocal.h"
#include "suite/XoLocalUserSource.h"
#include "tools/xolocal/UiExtract.h"
#include "ui_MainWindow.h"
#include "ui_Workbench.h"

namespace xo {
namespace {

using TEntries = std::map<String, String>; // "section|path" -> value
// The same in the order they are written.
using TLines = std::vector<std::pair<String, String>>;

// Keys each line by section|path so that single entries can be looked up. If a key repeats, the
// map keeps the first value it meets, so order and duplicates are checked on the line lists
// themselves.
TEntries Sorted(const TLines& lines) {
    return TEntries(lines.begin(), lines.end());
}

// What the running localizer saves for the window, through a source that keeps what it is given.
TLines SavedByLocalizer(QWidget* window) {
    TLines saved;
    TOwned<TXoUserLanguageSource> source(Create<TXoUserLanguageSource>(nullptr));
    source->Languages()->Add("Original=");
    source->SetActiveLanguage(0);
    // The handler reads the form section at each save, so every line carries the section in force
    // when the localizer handed over that name. This gives the same section|name key that Lines
    // builds from a catalog. Lines are appended in call order.
    source->OnSaveString = [&](TObject*, const String& name, const String& value) {
        saved.emplace_back(source->GetFormSection() + "|" + name, value);
    };
    TOwned<TXoQtLocalizer> localizer(Create<TXoQtLocalizer>(nullptr));
    localizer->SetWindow(window);
    localizer->SetSource(source.get());
    // Save reports each text through OnSaveString while it runs, so saved is complete when the
    // call returns.
    localizer->Save();
    return saved;
}

// Keeps the order that Entries yields, so the result can be compared with SavedByLocalizer element
// by element and not only as a set.
TLines Lines(const xolocal::TCatalog& catalog) {
    TLines lines;
    for (const xolocal::TEntry* e : catalog.Entries()) {
        lines.emplace_back(e->Section + "|" + e->Name, e->Value);
    }
    return lines;
}

TLines Extracted(const String& file, std::vector<String>* warnings = nullptr) {
    xolocal::TCatalog catalog;
    // The empty second argument is passed as it is in every test. A null warnings pointer drops
    // whatever extract would report.
    xolocal::ExtractUiFiles({file}, {}, catalog, warnings);
    return Lines(catalog);
}

TEST(XoQtUiExtract, TheExampleWindowGivesWhatTheRunningLocalizerSaves) {
    QMainWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    const TLines saved = SavedByLocalizer(&window);
    // 17 is what Save produces for this window. If MainWindow.ui changes, this count changes, and
    // the line-by-line comparison below must still hold.
    EXPECT_EQ(saved.size(), 17u);
    // In the same order: what extract writes is what Save writes, byte for byte.
    EXPECT_EQ(Extracted(XO_QT_DEMO_DIR "/MainWindow.ui"), saved);
}

TEST(XoQtUiExtract, EveryPlaceOfADesignerFileGivesWhatTheRunningLocalizerSaves) {
    QMainWindow window;
    Ui::Workbench ui;
    ui.setupUi(&window);
    // Not const, because the one line that the file marks notr is taken out before comparing.
    TLines saved = SavedByLocalizer(&window);
    std::vector<String> unnamed;
    const TLines lines = Extracted(XO_QT_DATA_DIR "/Workbench.ui", &unnamed);
    // The text the file marks notr="true" is no translator's: the program saves it, extract
    // leaves it out; everything else alike, in the same order.
    const String notr = "Workbench|central.scrollArea.scrollContents.group.radio.text";
    const auto notrAt = std::find_if(saved.begin(), saved.end(),
                                     [&](const auto& line) { return line.first == notr; });
    // Stops the test if the program saved no such line, so erase never receives the end iterator.
    ASSERT_NE(notrAt, saved.end());
    saved.erase(notrAt);
    EXPECT_EQ(lines, saved);
    // The ordered comparison has already passed, so the map only serves the key lookups below.
    const TEntries extracted = Sorted(lines);
    // The places that differ from one kind of widget to the next, spelled out.
    for (const auto& [key, value] : TEntries{
             {"Workbench|central.toolBox.tabTexts", "\"First page\",Second"},
             {"Workbench|central.toolBox.firstPage.firstLabel.text", "On the first page"},
             {"Workbench|central.stack.stackPage.stackButton.whatsThis",
              "A button on a page\nof a stacked widget"},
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
        // ASSERT stops at the first missing key, so found is never dereferenced at end. The values
        // show list texts joined by commas, with quotes around items that hold a space.
        ASSERT_NE(found, extracted.end()) << key;
        EXPECT_EQ(found->second, value) << key;
    }
    // Tool tips Qt derives from an action's text are no texts of their own.
    EXPECT_EQ(extracted.count("Workbench|actionRun.toolTip"), 0u);
    // An action that has only a text gets a tool tip from Qt, but extract must not treat it as a
    // translatable text.
    EXPECT_EQ(extracted.count("Workbench|actionStop.toolTip"), 0u);
    // One warning only, for the unnamed label. It begins with the file name and a colon, and names
    // label, the name uic gives it.
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_NE(unnamed[0].find("Workbench.ui:"), String::npos);
    EXPECT_NE(unnamed[0].find("unnamed QLabel holds text, saved under the name label"),
              String::npos);
}

// A stacked widget keeps its pages in the order the adding and the current page leave them, and
// the localizer walks them in that order: built here as uic builds the file below.
TEST(XoQtUiExtract, PagesComeInTheOrderTheirStackKeeps) {
    QWidget window;
    window.setObjectName("Form");
    auto* tabs = new QTabWidget(&window);
    tabs->setObjectName("tabs");
    auto* stack = new QStackedWidget(&window);
    stack->setObjectName("stack");
    String ui = R"(<ui version="4.0"><widget class="QWidget" name="Form">)";
    // Builds the widgets and the matching XML in one pass, so that the file and the window hold
    // the same pages under the same names. The tab widget ends with current index 1 and the stack
    // with current index 2.
    for (QWidget* holder : {static_cast<QWidget*>(tabs), static_cast<QWidget*>(stack)}) {
        const bool isTabs = holder == tabs;
        ui += Format(R"(<widget class="%s" name="%s"><property name="currentIndex">)"
                     R"(<number>%d</number></property>)",
                     isTabs ? "QTabWidget" : "QStackedWidget", isTabs ? "tabs" : "stack",
                     isTabs ? 1 : 2);
        for (const char* name : {"p0", "p1", "p2", "p3"}) {
            auto* page = new QWidget();
            page->setObjectName(name);
            auto* label = new QLabel(page);
            label->setObjectName("label");
            label->setText(name);
            // Tabs get an empty title, which is why the tab widget still yields a tabTexts line
            // with empty texts.
            isTabs ? void(tabs->addTab(page, QString())) : void(stack->addWidget(page));
            ui += Format(R"(<widget class="QWidget" name="%s"><widget class="QLabel" name="label">)"
                         R"(<property name="text"><string>%s</string></property></widget>)"
                         R"(</widget>)",
                         name, name);
        }
        ui += "</widget>";
    }
    // The current pages are set only after all four pages are added, as the currentIndex property
    // of the file is applied.
    tabs->setCurrentIndex(1);
    stack->setCurrentIndex(2);
    ui += "</widget></ui>";
    xolocal::TCatalog catalog;
    xolocal::ExtractUiText("stacks.ui", ui, {}, catalog);
    const TLines saved = SavedByLocalizer(&window);
    // 9 = four labels in each of the two holders, plus the single tabTexts line of the tab widget.
    // The stacked widget has no page texts.
    ASSERT_EQ(saved.size(), 9u); // the labels and the (empty) tab texts
    EXPECT_EQ(Lines(catalog), saved);
}

// What translators need beside the texts, and the texts no localizer switches, told.
TEST(XoQtUiExtract, NotesLinesAndTextsTheLocalizerDoesNotSwitch) {
    const String ui = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QWidget" name="Form">
  <property name="windowTitle">
   <string comment="the main window" extracomment="Keep it short">Open</string>
  </property>
  <layout class="QVBoxLayout" name="layout">
   <item>
    <widget class="QLabel" name="url">
     <property name="text">
      <string notr="true">https://example.org</string>
     </property>
    </widget>
   </item>
   <item>
    <widget class="QTableWidget" name="table">
     <item row="0" column="0">
      <property name="text">
       <string>Cell</string>
      </property>
     </item>
    </widget>
   </item>
   <item>
    <widget class="QTreeWidget" name="tree">
     <column><property name="text"><string>Name</string></property></column>
     <item>
      <property name="text"><string/></property>
      <item>
       <property name="text">
        <string>Child</string>
       </property>
      </item>
     </item>
    </widget>
   </item>
   <item>
    <widget class="QListWidget" name="list">
     <item>
      <property name="text"><string>Item</string></property>
      <property name="toolTip">
       <string>Item tip</string>
      </property>
     </item>
    </widget>
   </item>
   <item>
    <widget class="QTabWidget" name="tabs">
     <widget class="QWidget" name="page">
      <attribute name="title"><string>Page</string></attribute>
      <attribute name="toolTip">
       <string>Page tip</string>
      </attribute>
     </widget>
    </widget>
   </item>
  </layout>
 </widget>
</ui>
)";
    xolocal::TCatalog catalog;
    std::vector<String> warnings;
    xolocal::ExtractUiText("form.ui", ui, {}, catalog, &warnings);
    // Only four texts are switched. The notr URL, the table cell, the tree's items, the list
    // item's tool tip and the page tool tip are all left out; the last four are reported as
    // warnings instead.
    EXPECT_EQ(Lines(catalog), (TLines{{"Form|windowTitle", "Open"},
                                      {"Form|tree.headerLabels", "Name"},
                                      {"Form|list.items", "Item"},
                                      {"Form|tabs.tabTexts", "Page"}}));
    const xolocal::TEntry* title = catalog.Find("Form", "windowTitle");
    // The comment and the extracomment are joined into one note, separated by a newline.
    EXPECT_EQ(title->Note, "the main window\nKeep it short");
    EXPECT_EQ(title->File, "form.ui");
    EXPECT_EQ(title->Line, 5);
    EXPECT_EQ(catalog.Find("Form", "list.items")->Line, 40);
    EXPECT_EQ(warnings, (std::vector<String>{
                            "form.ui:18: the text of an item of table holds a text, which the "
                            "window localizer does not switch",
                            "form.ui:30: the text of an item of tree holds a text, which the "
                            "window localizer does not switch",
                            "form.ui:41: the toolTip of an item of list holds a text, which the "
                            "window localizer does not switch",
                            "form.ui:51: the page toolTip of tabs holds a text, which the window "
                            "localizer does not switch",
                        }));
}

TEST(XoQtUiExtract, HostileFilesAreRefusedOrReadInLinearTime) {
    // 10,000 layouts nested in one another, about 500 KB.
    String deep = "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"Form\">\n";
    for (int i = 0; i < 10000; ++i) {
        deep += "<layout class=\"QVBoxLayout\"><item>";
    }
    for (int i = 0; i < 10000; ++i) {
        deep += "</item></layout>";
    }
    deep += "</widget></ui>";
    // Proves that the input really is as large as its comment says, so that the depth limit is
    // what refuses it.
    ASSERT_GT(deep.size(), 400000u);
    xolocal::TCatalog catalog;
    try {
        xolocal::ExtractUiText("deep.ui", deep, {}, catalog);
        ADD_FAILURE() << "read";
    } catch (const xolocal::EToolError& e) {
        EXPECT_NE(e.Message().find("deep.ui:2: elements nested more than 1000 deep"),
                  String::npos)
            << e.Message();
    }
    // 20,000 unnamed labels get the names uic gives them, label to label_19999.
    String many = "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"Form\">";
    for (int i = 0; i < 20000; ++i) {
        many += "<widget class=\"QLabel\"><property name=\"text\"><string>x</string></property>"
                "</widget>";
    }
    // The named label_5 comes last, yet its name must still be kept free for it among the
    // generated names.
    many += "<widget class=\"QLabel\" name=\"label_5\"/></widget></ui>";
    xolocal::ExtractUiText("many.ui", many, {}, catalog);
    ASSERT_EQ(catalog.Count(), 20000u);
    EXPECT_NE(catalog.Find("Form", "label.text"), nullptr);
    EXPECT_NE(catalog.Find("Form", "label_6.text"), nullptr);
    // The generated names are label, label_1 to label_4, then label_6 onwards because label_5 is
    // skipped. So the 20000th unnamed label becomes label_20000.
    EXPECT_NE(catalog.Find("Form", "label_20000.text"), nullptr);
    EXPECT_EQ(catalog.Find("Form", "label_5.text"), nullptr); // taken by the named one
}

TEST(XoQtUiExtract, AFileThatIsNoDesignerFileIsAnErrorNamingIt) {
    // A missing file, a language file and a CMake file. For the language file, the name must be
    // followed by a colon in the message.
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
        // A refused file adds nothing to the catalog.
        EXPECT_TRUE(catalog.Empty());
    }
}

} // namespace
} // namespace xo

int main(int argc, char** argv) {
    // Must be set before QApplication is built, so that the widgets can be created without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
