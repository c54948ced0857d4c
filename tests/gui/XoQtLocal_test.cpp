// The Qt window localizer on real widgets, offscreen: a window with every kind of text Qt keeps is
// saved into a language file, the file is edited as a translator edits it, and the widgets are read
// back after each switch.
#include "gui/XoQtLocal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <sstream>
#include <vector>

#include "gui/QtWatch.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUtils.h"
#include "suite/XoLocalWatch.h"
#include "tests/support/SwitchSequences.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace xo {

// A label that declares a text property of its own under the name QLabel uses: it keeps what was
// said and shows it in capitals.
class TShoutingLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString text READ said WRITE say)

public:
    using QLabel::QLabel;
    QString said() const { return FSaid; }
    void say(const QString& text) {
        FSaid = text;
        setText(text.toUpper());
    }

private:
    QString FSaid;
};

namespace {

// A main window as Designer builds one: named objects in layouts, a tab widget and a tool box with
// pages, item views, a menu bar with a menu, a tool bar and actions, and one unnamed label.
struct TWindow {
    QMainWindow window;
    QLabel* title;
    QLabel* unnamed;
    QLineEdit* edit;
    QPushButton* ok;
    QComboBox* combo;
    QListWidget* list;
    QTreeWidget* tree;
    QTableWidget* table;
    QTabWidget* tabs;
    QLabel* pageLabel;
    QToolBox* box;
    QGroupBox* group;
    QMenu* menu;
    QAction* open;
    QAction* quit;

    TWindow() {
        window.setObjectName("MainWindow");
        window.setWindowTitle("Address book");
        auto* central = new QWidget(&window);
        central->setObjectName("centralwidget");
        auto* layout = new QVBoxLayout(central);
        layout->setObjectName("verticalLayout");
        title = Named(new QLabel("Contacts", central), "titleLabel");
        title->setToolTip("All your contacts");
        unnamed = new QLabel("Nobody names me", central);
        edit = Named(new QLineEdit(central), "nameEdit");
        edit->setPlaceholderText("Search, \"quoted\", name");
        ok = Named(new QPushButton("&OK", central), "okButton");
        ok->setStatusTip("Close the window");
        combo = Named(new QComboBox(central), "kindCombo");
        combo->addItems({"Person", "Company, Inc."});
        list = Named(new QListWidget(central), "groupList");
        list->addItems({"Family", "Work"});
        tree = Named(new QTreeWidget(central), "contactTree");
        tree->setHeaderLabels({"Name", "Phone"});
        table = Named(new QTableWidget(2, 2, central), "callTable");
        table->setHorizontalHeaderLabels({"When", "Who"});
        table->setVerticalHeaderLabels({"First", "Second"});
        tabs = Named(new QTabWidget(central), "detailTabs");
        auto* page = Named(new QWidget, "generalPage");
        pageLabel = Named(new QLabel("Born on", page), "bornLabel");
        tabs->addTab(page, "General");
        tabs->addTab(Named(new QWidget, "notesPage"), "Notes");
        box = Named(new QToolBox(central), "sectionBox");
        box->addItem(Named(new QWidget, "homePage"), "Home");
        box->addItem(Named(new QWidget, "officePage"), "Office");
        group = Named(new QGroupBox("Options", central), "optionsGroup");
        for (QWidget* w : std::vector<QWidget*>{title, unnamed, edit, ok, combo, list, tree, table,
                                                tabs, box, group}) {
            layout->addWidget(w);
        }
        window.setCentralWidget(central);
        auto* menubar = Named(new QMenuBar(&window), "menubar");
        window.setMenuBar(menubar);
        menu = Named(new QMenu("&File", menubar), "menuFile");
        menubar->addMenu(menu);
        open = Named(new QAction("&Open...", &window), "actionOpen");
        quit = Named(new QAction("&Quit", &window), "actionQuit");
        quit->setToolTip("Leave the program");
        menu->addAction(open);
        menu->addAction(quit);
        auto* toolbar = Named(new QToolBar(&window), "mainToolBar");
        toolbar->setWindowTitle("Main");
        window.addToolBar(toolbar);
        toolbar->addAction(open);
    }

    template <class T>
    static T* Named(T* object, const char* name) {
        object->setObjectName(name);
        return object;
    }

    // Every text of the window as the user sees it, read from the widgets themselves.
    std::map<std::string, QString> Texts() const {
        auto rows = [](auto count, auto text) {
            QStringList items;
            for (int i = 0; i < count; ++i) {
                items.append(text(i));
            }
            return items.join('|');
        };
        return {
            {"windowTitle", window.windowTitle()},
            {"title", title->text()},
            {"title.toolTip", title->toolTip()},
            {"unnamed", unnamed->text()},
            {"edit.placeholder", edit->placeholderText()},
            {"ok", ok->text()},
            {"ok.statusTip", ok->statusTip()},
            {"combo", rows(combo->count(), [&](int i) { return combo->itemText(i); })},
            {"list", rows(list->count(), [&](int i) { return list->item(i)->text(); })},
            {"tree", rows(tree->columnCount(), [&](int i) { return tree->headerItem()->text(i); })},
            {"table.columns",
             rows(table->columnCount(), [&](int i) { return table->horizontalHeaderItem(i)->text(); })},
            {"table.rows",
             rows(table->rowCount(), [&](int i) { return table->verticalHeaderItem(i)->text(); })},
            {"tabs", rows(tabs->count(), [&](int i) { return tabs->tabText(i); })},
            {"pageLabel", pageLabel->text()},
            {"box", rows(box->count(), [&](int i) { return box->itemText(i); })},
            {"group", group->title()},
            {"menu", menu->title()},
            {"open", open->text()},
            {"open.toolTip", open->toolTip()},
            {"quit", quit->text()},
            {"quit.toolTip", quit->toolTip()},
        };
    }
};

String ReadFile(const String& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a translator does to a language file: every value of the window's section gets the prefix,
// each item of a list on its own; other sections and lines stay as they are.
void Translate(const String& file, const String& prefix) {
    std::istringstream in(ReadFile(file));
    std::ostringstream out;
    String line;
    bool inWindow = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '[') {
            inWindow = line == "[MainWindow]";
        } else if (const size_t eq = line.find('='); inWindow && eq != String::npos) {
            const String key = line.substr(0, eq);
            const String value = GetDecodedString(line.substr(eq + 1), '"', '#');
            const bool isList = key.ends_with(".items") || key.ends_with("eaderLabels") ||
                                key.ends_with(".tabTexts");
            String translated = prefix + value;
            if (isList) {
                TStringList items;
                items.SetCommaText(value);
                for (int i = 0; i < items.Count(); ++i) {
                    items.Put(i, prefix + items.Get(i));
                }
                translated = items.CommaText();
            }
            line = key + "=" + GetEncodedString(translated, '"', '#');
        }
        out << line << '\n';
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << out.str();
}

// The file without the lines of the given paths, put in place by a rename as an editor that writes
// a new file does.
void RemoveLines(const String& file, const std::vector<String>& paths) {
    std::istringstream in(ReadFile(file));
    std::ostringstream out;
    String line;
    while (std::getline(in, line)) {
        const String key = line.substr(0, line.find('='));
        if (std::find(paths.begin(), paths.end(), key) == paths.end()) {
            out << line << '\n';
        }
    }
    const String temporary = file + ".new";
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << out.str();
    ASSERT_EQ(std::rename(temporary.c_str(), file.c_str()), 0);
}

using TTexts = std::map<std::string, QString>;

// A text of TWindow::Texts as Translate makes it: each row prefixed.
QString Prefixed(const QString& prefix, QString text) {
    return prefix + text.replace("|", "|" + prefix);
}

class XoQtLocalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        german = (folder.path() + "/german.lng").toStdString();
        arabic = (folder.path() + "/arabic.lng").toStdString();
        source.reset(Create<TXoLanguageSource>(nullptr));
        source->Languages()->Add("German=" + german);
        source->Languages()->Add("Arabic=" + arabic);
        localizer.reset(Create<TXoQtLocalizer>(nullptr));
        localizer->SetWindow(&w.window);
        localizer->SetSource(source.get());
    }

    // Saves the window into a language and lets the translator prefix every text.
    void SaveAndTranslate(int language, const String& prefix) {
        source->SetActiveLanguage(language);
        localizer->Save();
        Translate(language == 0 ? german : arabic, prefix);
        source->SetActiveLanguage(-1);
    }

    QTemporaryDir folder;
    String german;
    String arabic;
    TWindow w;
    TOwned<TXoLanguageSource> source;
    TOwned<TXoQtLocalizer> localizer;
};

TEST_F(XoQtLocalTest, SavesEveryNamedTextUnderItsObjectPath) {
    source->SetActiveLanguage(0);
    localizer->Save();
    TXoLanguageFile file(german);
    TStringList saved;
    file.ReadSectionValues("MainWindow", &saved);
    const std::vector<std::pair<String, String>> expected = {
        {"windowTitle", "Address book"},
        {"centralwidget.titleLabel.text", "Contacts"},
        {"centralwidget.titleLabel.toolTip", "All your contacts"},
        {"centralwidget.nameEdit.placeholderText", "Search, \"quoted\", name"},
        {"centralwidget.okButton.text", "&OK"},
        {"centralwidget.okButton.statusTip", "Close the window"},
        {"centralwidget.kindCombo.items", "Person,\"Company, Inc.\""},
        {"centralwidget.groupList.items", "Family,Work"},
        {"centralwidget.contactTree.headerLabels", "Name,Phone"},
        {"centralwidget.callTable.headerLabels", "When,Who"},
        {"centralwidget.callTable.verticalHeaderLabels", "First,Second"},
        // The tab widget's own stacked widget is passed through, as in a Designer file.
        {"centralwidget.detailTabs.tabTexts", "General,Notes"},
        {"centralwidget.detailTabs.generalPage.bornLabel.text", "Born on"},
        {"centralwidget.sectionBox.tabTexts", "Home,Office"},
        {"centralwidget.optionsGroup.title", "Options"},
        {"menubar.menuFile.title", "&File"},
        {"actionOpen.text", "&Open..."},
        {"actionQuit.text", "&Quit"},
        {"actionQuit.toolTip", "Leave the program"},
        {"mainToolBar.windowTitle", "Main"},
    };
    for (const auto& [path, value] : expected) {
        EXPECT_EQ(saved.Values(path), value) << path;
    }
    // Nothing else: no unnamed label, no empty text, no tool tip Qt derives from an action's text.
    EXPECT_EQ(saved.Count(), static_cast<int>(expected.size())) << saved.Text();
    EXPECT_EQ(saved.IndexOfName("actionOpen.toolTip"), -1);
}

TEST_F(XoQtLocalTest, SwitchesEveryTextAndRestoresTheOriginals) {
    const auto original = w.Texts();
    SaveAndTranslate(0, "DE ");
    source->SetActiveLanguage(0);

    const std::map<std::string, QString> german = {
        {"windowTitle", "DE Address book"},
        {"title", "DE Contacts"},
        {"title.toolTip", "DE All your contacts"},
        {"unnamed", "Nobody names me"},
        {"edit.placeholder", "DE Search, \"quoted\", name"},
        {"ok", "DE &OK"},
        {"ok.statusTip", "DE Close the window"},
        {"combo", "DE Person|DE Company, Inc."},
        {"list", "DE Family|DE Work"},
        {"tree", "DE Name|DE Phone"},
        {"table.columns", "DE When|DE Who"},
        {"table.rows", "DE First|DE Second"},
        {"tabs", "DE General|DE Notes"},
        {"pageLabel", "DE Born on"},
        {"box", "DE Home|DE Office"},
        {"group", "DE Options"},
        {"menu", "DE &File"},
        {"open", "DE &Open..."},
        // Qt still derives the tool tip, now from the translated text.
        {"open.toolTip", "DE Open"},
        {"quit", "DE &Quit"},
        {"quit.toolTip", "DE Leave the program"},
    };
    EXPECT_EQ(w.Texts(), german);

    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.Texts(), original);
    EXPECT_EQ(localizer->Originals()->Count(), 0);

    // And again, straight from one language to the original through a second switch.
    source->SetActiveLanguage(0);
    EXPECT_EQ(w.Texts(), german);
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.Texts(), original);
}

// The original language gives a text back as the very string the window held, with no copy made,
// unless what comes back is another text: a line of the buffer changed meanwhile, a handler's
// value, or a text beyond ASCII (given back equal).
TEST_F(XoQtLocalTest, RestoredTextsAreTheStringsTheWindowHeld) {
    w.pageLabel->setText(QString::fromUtf8("Geburtstag \u00fcber"));
    SaveAndTranslate(0, "DE ");
    const QString title = w.title->text();
    const QString tip = w.title->toolTip();
    const QString page = w.pageLabel->text();
    source->SetActiveLanguage(0);
    localizer->Originals()->SetValues("centralwidget.okButton.text", "\"&Fine\"");
    localizer->OnPropertyLocalizing = [&](TObject*, QObject* obj, const String&, String& value,
                                          bool&) {
        if (obj == w.group) {
            value = "Choices";
        }
    };
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.title->text().constData(), title.constData());
    EXPECT_EQ(w.title->toolTip().constData(), tip.constData());
    EXPECT_EQ(w.ok->text(), "&Fine");
    EXPECT_EQ(w.group->title(), "Choices");
    EXPECT_EQ(w.pageLabel->text(), page);
    EXPECT_EQ(localizer->Originals()->Count(), 0);
}

TEST_F(XoQtLocalTest, RestoresAValueTheSavingWalkDidNotReach) {
    const auto original = w.Texts();
    source->SetActiveLanguage(0);
    // A translator names the text of an object the walk leaves out.
    TXoLanguageFile(german).WriteString("MainWindow", "centralwidget.okButton.text", "Gut");
    TOwned<TStringList> excluded = MakeOwned<TStringList>();
    excluded->Add("centralwidget.okButton");
    localizer->SetExcluded(excluded.get());
    source->SetActiveLanguage(-1);
    source->SetActiveLanguage(0);
    EXPECT_EQ(w.ok->text(), "Gut");
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.Texts(), original);
}

TEST_F(XoQtLocalTest, TheBufferHoldsWhatALanguageOverwroteAndNothingElse) {
    const auto original = w.Texts();
    source->SetActiveLanguage(0);
    TXoLanguageFile file(german);
    // ASCII up to a character beyond it, also after the first sixteen.
    file.WriteString("MainWindow", "centralwidget.titleLabel.text",
                     "Kontakte und Rufnummern: \xc3\xbc" "bersicht");
    // An empty text stays empty, so its original is not needed.
    file.WriteString("MainWindow", "centralwidget.nameEdit.text", "Suche");
    source->SetActiveLanguage(-1);

    source->SetActiveLanguage(0);
    EXPECT_EQ(w.title->text(), QString::fromUtf8("Kontakte und Rufnummern: \u00fcbersicht"));
    EXPECT_EQ(w.edit->text(), "");
    ASSERT_EQ(localizer->Originals()->Count(), 1);
    EXPECT_EQ(GetDecodedString(localizer->Originals()->Values("centralwidget.titleLabel.text"),
                               '"', '#'),
              "Contacts");
    // The program changes a text no language names; the original language leaves it so.
    w.ok->setText("&Busy");
    source->SetActiveLanguage(-1);
    auto expected = original;
    expected["ok"] = "&Busy";
    EXPECT_EQ(w.Texts(), expected);
    EXPECT_EQ(localizer->Originals()->Count(), 0);
}

// Entering a language again buffers what the window holds then, as a first entry would: a text
// the program set at the original language (of the same length, beyond ASCII, or equal but
// another string), and a path that comes at another line of the section, where the path before
// it held the very same string.
TEST_F(XoQtLocalTest, ALanguageEnteredAgainBuffersTheTextsOfThatMoment) {
    const QString shared = "Same text";
    auto* one = TWindow::Named(new QLabel(shared, w.window.centralWidget()), "one");
    auto* two = TWindow::Named(new QLabel(shared, w.window.centralWidget()), "two");
    SaveAndTranslate(0, "DE ");
    source->SetActiveLanguage(0);
    const String firstBuffer = localizer->Originals()->Text();
    source->SetActiveLanguage(-1);
    source->SetActiveLanguage(0);
    EXPECT_EQ(localizer->Originals()->Text(), firstBuffer);
    source->SetActiveLanguage(-1);

    w.title->setText(QString::fromUtf8("Kunden \u00fcbersicht"));
    w.group->setTitle("Choices");
    const QString ok = w.ok->text();
    w.ok->setText(QString(ok.constData(), ok.size()));
    String file = ReadFile(german);
    const size_t oneLine = file.find("centralwidget.one.text=");
    ASSERT_NE(oneLine, String::npos);
    file.erase(oneLine, file.find('\n', oneLine) + 1 - oneLine);
    std::ofstream(german, std::ios::binary | std::ios::trunc) << file;
    source->SetActiveLanguage(0);
    EXPECT_EQ(one->text(), shared);
    EXPECT_EQ(two->text(), "DE Same text");
    TOwned<TStringList> expected = MakeOwned<TStringList>();
    expected->SetText(firstBuffer);
    expected->Delete(expected->IndexOfName("centralwidget.one.text"));
    expected->SetValues("centralwidget.titleLabel.text",
                        GetEncodedString("Kunden \xc3\xbc" "bersicht", '"', '#'));
    expected->SetValues("centralwidget.optionsGroup.title", "\"Choices\"");
    EXPECT_EQ(localizer->Originals()->Text(), expected->Text());
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.title->text(), QString::fromUtf8("Kunden \u00fcbersicht"));
    EXPECT_EQ(w.group->title(), "Choices");
    EXPECT_EQ(two->text(), shared);
}

// A switch finds the objects where the window holds them at that moment, whatever changed since
// the last one: an object renamed, moved one level down (the walk meets the objects in the same
// order as before), added, or destroyed and made again under its name (the same string).
TEST_F(XoQtLocalTest, ASwitchFindsTheObjectsTheWindowHoldsThen) {
    struct TCase {
        const char* Change;
        // Changes the window at the original language and names the value the change concerns
        // in the language; answers how to read that value.
        std::function<std::function<QString()>(TWindow&, TXoLanguageFile&)> Apply;
        QString Expected;
    };
    const TCase cases[] = {
        {"renamed",
         [](TWindow& win, TXoLanguageFile& file) {
             win.title->setObjectName("headerText"); // as long as the name before
             file.WriteString("MainWindow", "centralwidget.headerText.text", "Kopf");
             return [&win] { return win.title->text(); };
         },
         "Kopf"},
        {"moved below the object before it",
         [](TWindow& win, TXoLanguageFile& file) {
             win.edit->setParent(win.title);
             file.WriteString("MainWindow", "centralwidget.titleLabel.nameEdit.placeholderText",
                              "Suchen");
             return [&win] { return win.edit->placeholderText(); };
         },
         "Suchen"},
        {"added",
         [](TWindow& win, TXoLanguageFile& file) {
             auto* extra = TWindow::Named(new QLabel("Extra", win.window.centralWidget()), "extra");
             file.WriteString("MainWindow", "centralwidget.extra.text", "Neu");
             return [extra] { return extra->text(); };
         },
         "Neu"},
        {"made again",
         [](TWindow& win, TXoLanguageFile&) {
             QWidget* page = win.pageLabel->parentWidget();
             const QString name = win.pageLabel->objectName(); // the very string
             delete win.pageLabel;
             win.pageLabel = new QLabel("Born on", page);
             win.pageLabel->setObjectName(name);
             return [&win] { return win.pageLabel->text(); };
         },
         "DE Born on"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Change);
        std::remove(german.c_str());
        TWindow win;
        localizer.reset(Create<TXoQtLocalizer>(nullptr));
        localizer->SetWindow(&win.window);
        localizer->SetSource(source.get());
        SaveAndTranslate(0, "DE ");
        source->SetActiveLanguage(0);
        source->SetActiveLanguage(-1);
        std::function<QString()> value;
        {
            TXoLanguageFile file(german);
            value = c.Apply(win, file);
        }
        const auto original = win.Texts();
        source->SetActiveLanguage(0);
        EXPECT_EQ(value(), c.Expected);
        source->SetActiveLanguage(-1);
        EXPECT_EQ(win.Texts(), original);
        localizer.reset();
    }
}

// A restore cut short by a handler leaves the originals it did not reach in the buffer: they are
// the only copies, and a later language and the original language after it give them back.
TEST_F(XoQtLocalTest, OriginalsARestoreDidNotReachSurviveTheNextLanguage) {
    const auto original = w.Texts();
    SaveAndTranslate(0, "DE ");
    source->SetActiveLanguage(0);
    bool raise = true;
    localizer->OnPropertyLocalized = [&](TObject*, QObject* obj, const String& prop,
                                         const String&) {
        if (raise && obj == w.title && prop == "text") {
            throw Exception("stop");
        }
    };
    EXPECT_ANY_THROW(source->SetActiveLanguage(-1));
    EXPECT_GT(localizer->Originals()->Count(), 0);
    raise = false;
    source->SetActiveLanguage(0);
    EXPECT_EQ(w.title->text(), "DE Contacts");
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.Texts(), original);
}

TEST_F(XoQtLocalTest, APathNamedTwiceKeepsItsOriginalOnce) {
    // Names compare ignoring case: the second line is the first one's path and takes its value.
    std::ofstream(german, std::ios::binary | std::ios::trunc)
        << "[MainWindow]\ncentralwidget.titleLabel.text=Kontakte\n"
           "CENTRALWIDGET.titleLabel.text=Leute\n";
    source->SetActiveLanguage(0);
    EXPECT_EQ(w.title->text(), "Kontakte");
    EXPECT_EQ(localizer->Originals()->Count(), 1);
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.title->text(), "Contacts");
}

TEST_F(XoQtLocalTest, OriginalsGoBackToTheObjectsTheLanguageWasWrittenInto) {
    const auto original = w.Texts();
    SaveAndTranslate(0, "DE ");
    source->SetActiveLanguage(0);
    ASSERT_EQ(w.title->text(), "DE Contacts");
    ASSERT_EQ(w.pageLabel->text(), "DE Born on");
    // Renamed while the language is shown, and its old name taken by a new label.
    w.title->setObjectName("headline");
    auto* newcomer = TWindow::Named(new QLabel("Newcomer", w.title->parentWidget()), "titleLabel");
    // Destroyed, and a new label takes its path.
    QWidget* page = w.pageLabel->parentWidget();
    delete w.pageLabel;
    auto* successor = TWindow::Named(new QLabel("DE Born on", page), "bornLabel");

    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.title->text(), "Contacts");
    EXPECT_EQ(newcomer->text(), "Newcomer");
    EXPECT_EQ(successor->text(), "Born on");
    EXPECT_EQ(w.ok->text(), original.at("ok"));
    EXPECT_EQ(localizer->Originals()->Count(), 0);
}

TEST_F(XoQtLocalTest, AHandlerMayUnbindTheWindowWhileItsTextsAreRestored) {
    const auto original = w.Texts();
    SaveAndTranslate(0, "DE ");
    source->SetActiveLanguage(0);
    bool unbound = false;
    localizer->OnPropertyLocalized = [&](TObject*, QObject*, const String&, const String&) {
        if (source->ActiveLanguage() == -1 && !unbound) {
            unbound = true;
            localizer->SetWindow(nullptr); // restores what is left, from within the restore
        }
    };
    source->SetActiveLanguage(-1);
    EXPECT_TRUE(unbound);
    EXPECT_EQ(localizer->Window(), nullptr);
    EXPECT_EQ(w.Texts(), original);
}

// A handler may delete the whole window in the middle of a switch either way: the switch ends
// with the window's values, and the localizer is unbound.
TEST_F(XoQtLocalTest, AHandlerMayDeleteTheWindowInTheMiddleOfASwitch) {
    for (const int deletedAt : {0, -1}) {
        auto* window = new QWidget;
        window->setObjectName("Small");
        for (const char* name : {"first", "second", "third"}) {
            TWindow::Named(new QLabel(name, window), name);
        }
        localizer->SetWindow(window);
        SaveAndTranslate(0, "DE ");
        if (deletedAt == -1) {
            source->SetActiveLanguage(0);
        }
        QPointer<QWidget> guard(window);
        localizer->OnPropertyLocalizing = [&](TObject*, QObject*, const String&, String&, bool&) {
            if (source->ActiveLanguage() == deletedAt) {
                delete guard.data();
            }
        };
        source->SetActiveLanguage(deletedAt == 0 ? 0 : -1);
        EXPECT_TRUE(guard.isNull()) << deletedAt;
        EXPECT_EQ(localizer->Window(), nullptr) << deletedAt;
        localizer->OnPropertyLocalizing = nullptr;
        source->SetActiveLanguage(-1);
    }
}

// Handlers that switch the language and unbind and bind the window again in the middle of passes:
// once the switching is over, the original language gives back every designed text.
TEST_F(XoQtLocalTest, SwitchesAndBindingsFromHandlersLoseNoOriginal) {
    const auto original = w.Texts();
    SaveAndTranslate(0, "DE ");
    int calls = 0;
    localizer->OnPropertyLocalizing = [&](TObject*, QObject*, const String&, String&, bool&) {
        if (++calls == 3) {
            source->SetActiveLanguage(-1);
        }
        if (calls == 6) {
            source->SetActiveLanguage(0);
        }
        if (calls == 9) {
            localizer->SetWindow(nullptr);
        }
        if (calls == 12) {
            localizer->SetWindow(&w.window);
        }
    };
    source->SetActiveLanguage(0);
    source->SetActiveLanguage(-1);
    localizer->OnPropertyLocalizing = nullptr;
    source->SetActiveLanguage(0);
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.Texts(), original);
}

TEST_F(XoQtLocalTest, ExcludedObjectsAreNotSavedAndExcludedValuesNotLocalized) {
    TOwned<TStringList> excluded = MakeOwned<TStringList>();
    excluded->Add("centralwidget.detailTabs");       // an object, with what lies below it
    excluded->Add("centralwidget.groupList.items");  // a value
    localizer->SetExcluded(excluded.get());
    source->SetActiveLanguage(0);
    localizer->Save();
    String text = ReadFile(german);
    EXPECT_EQ(text.find("detailTabs"), String::npos);
    EXPECT_EQ(text.find("bornLabel"), String::npos);

    TXoLanguageFile file(german);
    file.WriteString("MainWindow", "centralwidget.groupList.items", "Familie,Arbeit");
    file.WriteString("MainWindow", "centralwidget.kindCombo.items", "Person,Firma");
    source->SetActiveLanguage(-1);
    source->SetActiveLanguage(0);
    EXPECT_EQ(w.Texts().at("list"), "Family|Work");
    EXPECT_EQ(w.Texts().at("combo"), "Person|Firma");
}

TEST_F(XoQtLocalTest, PropertyEventsSeeTheQObjectAndMayChangeOrRefuse) {
    SaveAndTranslate(0, "DE ");
    std::vector<std::pair<QObject*, String>> localized;
    localizer->OnPropertyLocalizing = [&](TObject* sender, QObject* obj, const String& prop,
                                          String& value, bool& allow) {
        EXPECT_EQ(sender, localizer.get());
        if (obj == w.ok) {
            allow = false;
        } else if (obj == w.combo) {
            value = "Eins,Zwei";
        }
        (void)prop;
    };
    localizer->OnPropertyLocalized = [&](TObject*, QObject* obj, const String& prop,
                                         const String&) { localized.emplace_back(obj, prop); };
    source->SetActiveLanguage(0);
    EXPECT_EQ(w.ok->text(), "&OK");
    EXPECT_EQ(w.Texts().at("combo"), "Eins|Zwei");
    EXPECT_NE(std::find(localized.begin(), localized.end(), std::make_pair<QObject*, String>(w.title, "toolTip")),
              localized.end());
    EXPECT_EQ(std::count_if(localized.begin(), localized.end(),
                            [&](const auto& e) { return e.first == w.ok; }),
              0);

    // Saving: a refused value is not written, a changed one is written changed.
    source->SetActiveLanguage(1);
    localizer->OnPropertySaving = [&](TObject*, QObject* obj, const String& prop, String& value,
                                      bool& allow) {
        allow = !(obj == w.title && prop == "toolTip");
        if (obj == &w.window) {
            value = "Window";
        }
    };
    int saved = 0;
    localizer->OnPropertySaved = [&](TObject*, QObject*, const String&, const String&) { ++saved; };
    localizer->Save();
    TXoLanguageFile file(arabic);
    EXPECT_EQ(file.ReadString("MainWindow", "windowTitle", "-"), "Window");
    EXPECT_EQ(file.ReadString("MainWindow", "centralwidget.titleLabel.toolTip", "-"), "-");
    TStringList lines;
    file.ReadSectionValues("MainWindow", &lines);
    EXPECT_EQ(saved, lines.Count());
}

// A handler that deletes the object it is asked about ends that object's values; the rest of the
// window is localized and restored as usual.
// Slots connected to texts that raise while a pass without handlers sets its texts in one run
// (the window's title, two actions): the first error reaches the caller, every other text is set,
// and the program goes on: the original language still restores everything.
TEST_F(XoQtLocalTest, ASlotThatRaisesWhileTextsAreSetReachesTheCaller) {
    const TTexts original = w.Texts();
    SaveAndTranslate(0, "DE ");
    int raised = 0;
    const auto raise = [&] { throw Exception("slot " + std::to_string(++raised)); };
    std::vector<QMetaObject::Connection> connections{
        QObject::connect(&w.window, &QWidget::windowTitleChanged, raise),
        QObject::connect(w.open, &QAction::changed, raise),
        QObject::connect(w.quit, &QAction::changed, raise)};
    try {
        source->SetActiveLanguage(0);
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "slot 1");
    }
    EXPECT_GE(raised, 3);
    EXPECT_EQ(w.window.windowTitle(), "DE Address book");
    EXPECT_EQ(w.title->text(), "DE Contacts");
    EXPECT_EQ(w.quit->text(), "DE &Quit");
    EXPECT_EQ(w.group->title(), "DE Options");
    for (const auto& connection : connections) {
        QObject::disconnect(connection);
    }
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.Texts(), original);
}

TEST_F(XoQtLocalTest, AHandlerMayDeleteTheObjectItIsAskedAbout) {
    SaveAndTranslate(0, "DE ");
    localizer->OnPropertyLocalizing = [&](TObject*, QObject* obj, const String&, String&, bool&) {
        if (obj == w.title) {
            delete w.title;
            w.title = nullptr;
        }
    };
    source->SetActiveLanguage(0);
    EXPECT_EQ(w.window.findChild<QLabel*>("titleLabel"), nullptr);
    EXPECT_EQ(w.ok->text(), "DE &OK");
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.ok->text(), "&OK");
    EXPECT_EQ(localizer->Originals()->Count(), 0);
}

// Without event handlers the texts are written after every value was read; what the program does
// when a text changes may delete objects whose texts are still to come, in either direction.
TEST_F(XoQtLocalTest, TheProgramMayDeleteObjectsWhenATextChanges) {
    SaveAndTranslate(0, "DE ");
    const auto deleteTitle = [&] {
        delete w.title;
        w.title = nullptr;
    };
    auto connection = QObject::connect(&w.window, &QWidget::windowTitleChanged, deleteTitle);
    source->SetActiveLanguage(0);
    EXPECT_EQ(w.window.findChild<QLabel*>("titleLabel"), nullptr);
    EXPECT_EQ(w.window.windowTitle(), "DE Address book");
    EXPECT_EQ(w.ok->text(), "DE &OK");
    QObject::disconnect(connection);

    w.title = TWindow::Named(new QLabel("Contacts", w.window.centralWidget()), "titleLabel");
    source->SetActiveLanguage(-1);
    source->SetActiveLanguage(0);
    connection = QObject::connect(&w.window, &QWidget::windowTitleChanged, deleteTitle);
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.window.findChild<QLabel*>("titleLabel"), nullptr);
    EXPECT_EQ(w.window.windowTitle(), "Address book");
    EXPECT_EQ(w.ok->text(), "&OK");
    EXPECT_EQ(localizer->Originals()->Count(), 0);
}

// Saving: a handler that deletes the object it is asked about, and one the walk has still to
// reach, ends their values; the rest of the window is saved as usual.
TEST_F(XoQtLocalTest, ASavingHandlerMayDeleteObjects) {
    localizer->OnPropertySaving = [&](TObject*, QObject* obj, const String&, String&, bool&) {
        if (obj == w.title) {
            delete w.title;
            w.title = nullptr;
            delete w.ok;
            w.ok = nullptr;
        }
    };
    source->SetActiveLanguage(0);
    localizer->Save();
    TXoLanguageFile file(german);
    TStringList saved;
    file.ReadSectionValues("MainWindow", &saved);
    for (const char* gone : {"centralwidget.titleLabel.text", "centralwidget.titleLabel.toolTip",
                             "centralwidget.okButton.text"}) {
        EXPECT_EQ(saved.IndexOfName(gone), -1) << gone;
    }
    for (const char* kept : {"windowTitle", "centralwidget.nameEdit.placeholderText",
                             "centralwidget.kindCombo.items", "menubar.menuFile.title",
                             "actionQuit.toolTip", "mainToolBar.windowTitle"}) {
        EXPECT_NE(saved.IndexOfName(kept), -1) << kept;
    }
}

TEST_F(XoQtLocalTest, ARightToLeftLanguageMirrorsTheWindow) {
    SaveAndTranslate(1, "AR ");
    source->SetActiveLanguage(1);
    source->ActiveSettings()->SetBiDiMode(bdRightToLeft);
    source->SetActiveLanguage(-1);
    ASSERT_EQ(w.window.layoutDirection(), Qt::LeftToRight);

    source->SetActiveLanguage(1);
    EXPECT_EQ(w.window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.ok->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.title->text(), "AR Contacts");
    source->SetActiveLanguage(0); // a left-to-right language
    EXPECT_EQ(w.ok->layoutDirection(), Qt::LeftToRight);
    source->SetActiveLanguage(1);
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.window.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(w.ok->layoutDirection(), Qt::LeftToRight);
}

TEST_F(XoQtLocalTest, AWindowBuiltAfterTheSwitchIsLocalizedWhenShown) {
    SaveAndTranslate(0, "DE ");
    source->SetActiveLanguage(0);

    // A second window of the same design, bound before its widgets exist.
    auto later = std::make_unique<QMainWindow>();
    TOwned<TXoQtLocalizer> second(Create<TXoQtLocalizer>(nullptr));
    second->SetSource(source.get());
    later->setObjectName("MainWindow");
    second->SetWindow(later.get());
    auto* central = new QWidget(later.get());
    central->setObjectName("centralwidget");
    auto* label = TWindow::Named(new QLabel("Contacts", central), "titleLabel");
    later->setCentralWidget(central);
    EXPECT_EQ(label->text(), "Contacts");
    later->show();
    EXPECT_EQ(label->text(), "DE Contacts");

    source->SetActiveLanguage(-1);
    EXPECT_EQ(label->text(), "Contacts");
    // A window destroyed before its localizer just unbinds it.
    later.reset();
    EXPECT_EQ(second->Window(), nullptr);
    source->SetActiveLanguage(0);
}

// Qt's common texts are read and written through their own accessors, but a class that declares
// the property again is reached through its declaration, as QMetaProperty reaches it.
TEST_F(XoQtLocalTest, AClassDeclaringItsOwnTextPropertyIsWrittenThroughIt) {
    auto* shout = TWindow::Named(new TShoutingLabel(w.title->parentWidget()), "shoutLabel");
    shout->say("Hello");
    SaveAndTranslate(0, "DE ");
    source->SetActiveLanguage(0);
    EXPECT_EQ(shout->said(), "DE Hello");
    EXPECT_EQ(shout->QLabel::text(), "DE HELLO");
    source->SetActiveLanguage(-1);
    EXPECT_EQ(shout->said(), "Hello");
    EXPECT_EQ(shout->QLabel::text(), "HELLO");
}

// Languages A and B, each lacking other paths (plain texts, lists, an action's text and tool tip):
// after every sequence of three switches over the original language, A and B, with a handler
// watching and without, each switch shows what a switch from the original language shows, that
// language's texts where it has them and the designed ones where it has none.
TEST_F(XoQtLocalTest, WhatALanguageLacksShowsTheDesignedTextWhicheverLanguageCameBefore) {
    const TTexts original = w.Texts();
    SaveAndTranslate(0, "A ");
    SaveAndTranslate(1, "B ");
    RemoveLines(german, {"windowTitle", "centralwidget.titleLabel.text",
                         "centralwidget.kindCombo.items", "actionQuit.text"});
    RemoveLines(arabic, {"centralwidget.okButton.text", "centralwidget.titleLabel.toolTip",
                         "centralwidget.contactTree.headerLabels", "actionQuit.toolTip"});
    std::map<int, TTexts> expected{{-1, original}};
    for (int language : {0, 1}) {
        source->SetActiveLanguage(language);
        expected[language] = w.Texts();
        source->SetActiveLanguage(-1);
        ASSERT_EQ(w.Texts(), original);
    }
    // What each language lacks is designed; what the other lacks is its own.
    for (const char* key : {"windowTitle", "title", "combo", "quit"}) {
        EXPECT_EQ(expected[0][key], original.at(key)) << key;
        EXPECT_EQ(expected[1][key], Prefixed("B ", original.at(key))) << key;
    }
    for (const char* key : {"ok", "title.toolTip", "tree", "quit.toolTip"}) {
        EXPECT_EQ(expected[1][key], original.at(key)) << key;
        EXPECT_EQ(expected[0][key], Prefixed("A ", original.at(key))) << key;
    }

    int localized = 0;
    for (const bool watched : {false, true}) {
        if (watched) {
            localizer->OnPropertyLocalized = [&](TObject*, QObject*, const String&,
                                                 const String&) { ++localized; };
        }
        test::ForEachSwitchSequence(
            [&](int language) { source->SetActiveLanguage(language); },
            [&](int language, const std::string& trace) {
                EXPECT_EQ(w.Texts(), expected[language]) << "watched " << watched << ", "
                                                         << trace;
            });
        source->SetActiveLanguage(-1);
        EXPECT_EQ(localizer->Originals()->Count(), 0);
    }
    EXPECT_GT(localized, 0);
}

// A handler sees a designed text given back because the language lacks its path as it sees any
// other write, and may change it; one it refuses while the language is applied keeps its text.
TEST_F(XoQtLocalTest, HandlersSeeTheDesignedTextsALanguageFallsBackTo) {
    SaveAndTranslate(0, "A ");
    SaveAndTranslate(1, "B ");
    RemoveLines(arabic, {"centralwidget.okButton.text"});
    source->SetActiveLanguage(0);
    std::vector<String> seen;
    localizer->OnPropertyLocalizing = [&](TObject*, QObject* obj, const String& prop,
                                          String& value, bool& allow) {
        seen.push_back(obj->objectName().toStdString() + "." + prop + "=" + value);
        if (obj == w.title) {
            allow = false;
        } else if (obj == w.ok) {
            value += "!";
        }
    };
    source->SetActiveLanguage(1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "okButton.text=&OK"), seen.end());
    EXPECT_EQ(w.ok->text(), "&OK!");
    EXPECT_EQ(w.title->text(), "A Contacts"); // refused: B's value is not written
    localizer->OnPropertyLocalizing = nullptr;
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.ok->text(), "&OK");
    EXPECT_EQ(w.title->text(), "Contacts");
}

// Live reload: a line the translator removes while the language is shown gives its text the
// designed one back, also when another language was shown before; the rest stays translated and
// the original language still restores everything.
TEST_F(XoQtLocalTest, ALineRemovedDuringLiveReloadShowsTheDesignedTextAgain) {
    const TTexts original = w.Texts();
    SaveAndTranslate(0, "A ");
    SaveAndTranslate(1, "B ");
    TOwned<TXoLanguageWatcher> watcher(Create<TXoLanguageWatcher>(nullptr));
    watcher->SetDebounce(20);
    watcher->SetSource(source.get());
    gui::WatchLanguageFiles(watcher.get());
    source->SetActiveLanguage(1);
    source->SetActiveLanguage(0);
    ASSERT_EQ(w.ok->text(), "A &OK");

    RemoveLines(german, {"centralwidget.okButton.text", "centralwidget.kindCombo.items"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.ok->text() == "&OK"; }, 5000))
        << w.ok->text().toStdString();
    TTexts expected = original;
    for (auto& [key, text] : expected) {
        if (key != "ok" && key != "combo" && key != "unnamed" && key != "open.toolTip") {
            text = Prefixed("A ", text);
        }
    }
    expected["open.toolTip"] = "A Open";
    EXPECT_EQ(w.Texts(), expected);

    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.Texts(), original);
}

TEST_F(XoQtLocalTest, PropNamesDecideWhatIsHandled) {
    SaveAndTranslate(0, "DE ");
    source->SetActiveLanguage(0);
    TOwned<TStringList> names = MakeOwned<TStringList>();
    names->Add("text");
    localizer->SetPropNames(names.get());
    // The names that left the list have their originals back at once; "text" stays translated.
    EXPECT_EQ(w.title->text(), "DE Contacts");
    EXPECT_EQ(w.title->toolTip(), "All your contacts");
    EXPECT_EQ(w.Texts().at("combo"), "Person|Company, Inc.");
    names->Add("items");
    localizer->SetPropNames(names.get());
    localizer->Localize();
    EXPECT_EQ(w.Texts().at("combo"), "DE Person|DE Company, Inc.");
    source->SetActiveLanguage(-1);
    EXPECT_EQ(w.Texts().at("combo"), "Person|Company, Inc.");
    EXPECT_EQ(w.title->text(), "Contacts");
}

} // namespace
} // namespace xo

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "XoQtLocal_test.moc"
