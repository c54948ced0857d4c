// One demonstration program's windows, shown offscreen and driven as a user drives them: the
// Language menu and the tool-bar drop-down, the title, the About box, the combo selection, and a
// language whose storage is gone. Built once per program (XO_DEMO_FOLDER names its data folder);
// each test runs in a fresh copy of the program's data folder as the working directory.
#include "demos/common/MainF.h"
#include "gui/QtView.h"
#include "tests/gui/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/FormFiles.h"
#include "platform/TypInfo.h"

#if XO_DEMO_DB
#include "platform/db/SQLiteTable.h"
#endif

namespace xo {
namespace {

namespace fs = std::filesystem;

// The Qt view for the whole test run. RunTestsWithView points it at the view it creates and clears
// it afterwards, so every widget, menu and action lookup below depends on being inside that run.
gui::TQtView* View = nullptr;

// Takes the String's bytes as UTF-8 with their explicit size, so model texts such as the Cyrillic
// captions compare with what the widgets show.
QString Q(const String& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The language entries in Languages order, with what each language shows.
struct TLanguage {
    // Caption expected in both menus at position index + 1, after the "Original" entry at position
    // 0.
    const char* Name;
    // File name stem that RemoveStorage turns into "german.lst" or "german.lng".
    const char* Stem;
    // Application title expected while this language is active.
    const char* Title;
    const char* ComboLabel;
    // Caption of the About box while this language is active.
    const char* AboutCaption;
};
// Entry i is menu position i + 1 and ActiveLanguage index i. German, for example, is
// kLanguages[2], position 3 and index 2.
constexpr std::array<TLanguage, 5> kLanguages{{
    {"English", "english", "Vardel Xomira Demo", "Sample combo box", "About Vardel Xomira"},
    {"Dutch", "dutch", "Vardel Xomira-demonstratie", "Voorbeeldkeuzelijst", "Over Vardel Xomira"},
    {"German", "german", "Vardel Xomira Vorführung", "Beispiel-Kombinationsfeld",
     "Über Vardel Xomira"},
    {"Italian", "italian", "Dimostrazione Vardel Xomira", "Casella combinata di esempio",
     "Informazioni su Vardel Xomira"},
    {"Russian", "russian", "Демонстрация Vardel Xomira", "Пример поля со списком",
     "О программе Vardel Xomira"},
}};
// The About box's URL label must show this text, and a click on the label must hand exactly this
// address to OpenURL.
constexpr const char* kAddress = "http://www.vardel-xomira.example/";

// Takes the storage of one language away, as a user's deleted file or emptied table would.
void RemoveStorage(const TLanguage& language) {
#if XO_DEMO_DB
    (void)language;
    // In the database variant every language lives in this one file, so the language argument is
    // unused. Removing the file and creating an empty table takes away the texts of all languages,
    // not only the one given.
    fs::remove("LangDatabase/languages.db");
    TOwned<TSQLiteTable> table = MakeOwned<TSQLiteTable>(nullptr);
    table->SetDatabaseName("LangDatabase\\");
    table->SetTableName("languages.db");
    table->CreateTable();
#elif XO_DEMO_USER
    // fs::remove returns false when the file is absent, so a wrong stem or folder fails the test
    // here instead of passing unnoticed.
    ASSERT_TRUE(fs::remove(fs::path("UserFiles") / (String(language.Stem) + ".lst")));
#else
    ASSERT_TRUE(fs::remove(fs::path("Languages") / (String(language.Stem) + ".lng")));
#endif
}

// Every text the localizers exchange, by component and property: what "the designed texts"
// means for a form.
std::map<String, String> Texts(TComponent& form) {
    // Keys are "Component.Property", for example "tvSample.Items", so two maps compare all of a
    // form's localized texts at once.
    std::map<String, String> texts;
    auto collect = [&](TComponent& component) {
        // A component without one of these properties is skipped for that name only.
        for (const char* name : {"Caption", "Hint", "Items", "Lines", "Columns"}) {
            const TPropInfo* prop = GetPropInfo(component, name);
            if (prop == nullptr) {
                continue;
            }
            String value;
            // A string property is read as it is. A class property holding TStrings gives its
            // CommaText. Tree-view Items and list-view Columns are neither, so they fall through
            // to the branches below.
            if (IsStringKind(prop->Kind)) {
                value = GetStrProp(component, *prop);
            } else if (auto* lines = prop->Kind == tkClass ? dynamic_cast<TStrings*>(
                                                                 GetObjectProp(component, *prop))
                                                           : nullptr) {
                value = lines->CommaText();
            } else if (auto* tree = dynamic_cast<TTreeView*>(&component);
                       tree != nullptr && String(name) == "Items") {
                // Each node's text gets a trailing "\n": nodes "A" and "B" give "A\nB\n". That is
                // why a later test compares the first 10 characters with "Element 1\n".
                for (int i = 0; i < tree->Items()->Count(); ++i) {
                    value += tree->Items()->Item(i)->Text() + "\n";
                }
            } else if (auto* view = dynamic_cast<TListView*>(&component);
                       view != nullptr && String(name) == "Columns") {
                for (int i = 0; i < view->Columns()->Count(); ++i) {
                    value += view->Columns()->Items(i)->Caption() + "\n";
                }
            }
            // An entry is written even when no branch matched, leaving an empty value, so the key
            // set depends only on which properties exist.
            texts[component.Name() + "." + name] = value;
        }
    };
    // The form is collected under its own name. Unnamed owned components are skipped because their
    // keys would all start with "." and overwrite one another.
    collect(form);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        if (!form.Components(i)->Name().empty()) {
            collect(*form.Components(i));
        }
    }
    return texts;
}

class DemoWindowTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the application is initialized and the demo
    // classes registered before any Start creates a form.
    static void SetUpTestSuite() {
        Application()->Initialize();
        RegisterDemoClasses();
    }

    void SetUp() override {
        Home = fs::current_path();
        // The process id and test name keep the folders of concurrent runs and of different tests
        // apart. remove_all clears leftovers so the copy starts fresh, with none of the files an
        // earlier run removed.
        Folder = fs::temp_directory_path() /
                 ("xo_demo_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Folder);
        fs::copy(XO_DEMO_DATA_DIR, Folder, fs::copy_options::recursive);
        // Relative paths such as Languages/, UserFiles/ and LangDatabase/ now resolve inside the
        // copy, both for RemoveStorage and for the program.
        fs::current_path(Folder);
        Opened.clear();
        // The About box's link click is recorded in Opened instead of being opened. Opened is
        // emptied first so each test sees only its own clicks.
        OpenURL = [this](const String& address) { Opened.push_back(address); };
    }

    void TearDown() override {
        // Form is still null when a test ends before Start, for instance when RemoveStorage's
        // assertion fails.
        if (Form != nullptr) {
            Form->Free();
        }
        QApplication::processEvents();
        // The original working directory is restored before the copy is deleted, so the folder
        // being removed is no longer the current one.
        fs::current_path(Home);
        fs::remove_all(Folder);
    }

    void Start() {
        // The title is set before the form exists, so sDemoTitle is the title expected while the
        // original language is active.
        Application()->SetTitle(sDemoTitle);
        Form = Create<TfmMain>(nullptr);
        Form->Show();
        // Lets the shown window be laid out before the tests read widget texts and geometry.
        QApplication::processEvents();
    }

    template <class T>
    T* Find(const char* name) {
        return gui::Owned<T>(Form, name);
    }
    TMenuItem* LanguageMenu() { return Find<TMenuItem>("miLanguage"); }
    // Returns the popup menu's root item. Its children are the drop-down entries, expected to
    // match the Language menu's entries one for one.
    TMenuItem* DropDown() { return Find<TPopupMenu>("pmLanguages")->Items(); }

    // Opens the tool button's drop-down by its arrow and clicks the entry at position.
    void ChooseFromDropDown(int position) {
        // The arrow is clicked rather than the button face, because a click on the face is an
        // ordinary click and opens no drop-down.
        auto* button = static_cast<QToolButton*>(View->Widget(Find<TControl>("tbuLanguage")));
        gui::ClickDropDownArrow(button);
        QMenu* menu = View->Menu(Find<TPopupMenu>("pmLanguages"));
        // Clicking at an action's geometry only means something once the menu is on screen.
        ASSERT_TRUE(menu != nullptr && menu->isVisible());
        // Position 0 is "Original", so language index i is position i + 1.
        QAction* entry = View->Action(DropDown()->Items(position));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // Clicks the entry at position of the Language menu in the menu bar.
    void ChooseFromMenu(int position) {
        QMenu* menu = View->Menu(LanguageMenu());
        // The menu is opened at a fixed point so that actionGeometry gives the rectangle the mouse
        // click lands in.
        menu->popup(QPoint(10, 10));
        QAction* entry = View->Action(LanguageMenu()->Items(position));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // Returns the drawn text of a label or push button, and an empty string for any other widget
    // kind.
    QString Shown(const char* name) {
        QWidget* widget = View->Widget(Find<TControl>(name));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            return label->text();
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            return button->text();
        }
        return {};
    }

    // Shows the About box by Help > About... and runs check while it is shown.
    void WithAboutBox(const std::function<void(TfmAbout&)>& check) {
        bool ran = false;
        // The About item's click shows the box modally and returns only after it closes, so this
        // zero-delay timer fires inside that modal loop while the box is shown. Pressing Return
        // ends it.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(fmAbout, nullptr);
            ran = true;
            check(*fmAbout);
            QTest::keyClick(View->Widget(fmAbout), Qt::Key_Return);
        });
        Find<TMenuItem>("miAbout")->Click();
        // ran proves the check ran while the box was shown. A null fmAbout afterwards shows the
        // box does not outlive its closing, so every showing is a new box.
        EXPECT_TRUE(ran);
        EXPECT_EQ(fmAbout, nullptr);
    }

    fs::path Home;
    fs::path Folder;
    TfmMain* Form = nullptr;
    std::vector<String> Opened;
};

TEST_F(DemoWindowTest, BothMenusHoldTheOriginalAndEveryLanguageInOrder) {
    Start();
    for (TMenuItem* menu : {LanguageMenu(), DropDown()}) {
        // Six entries: "Original" followed by the five languages.
        ASSERT_EQ(menu->Count(), 6);
        for (int i = 0; i < 6; ++i) {
            TMenuItem* entry = menu->Items(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(entry->Caption(), i == 0 ? "Original" : kLanguages[i - 1].Name);
            // Tags run from 1, so "Original" has tag 1 and Russian tag 6.
            EXPECT_EQ(entry->Tag(), i + 1);
            EXPECT_TRUE(entry->RadioItem());
            EXPECT_EQ(entry->Checked(), i == 0);
            EXPECT_EQ(entry->Owner(), Form);
        }
    }
    QMenu* shown = View->Menu(LanguageMenu());
    ASSERT_EQ(shown->actions().size(), 6);
    EXPECT_EQ(shown->actions()[5]->text(), "Russian");
    EXPECT_TRUE(shown->actions()[0]->isChecked());
    // -1 is the source's index for the designed texts, which the "Original" entry stands for.
    EXPECT_EQ(Form->LangSource()->ActiveLanguage(), -1);
    EXPECT_EQ(Application()->Title(), sDemoTitle);
}

TEST_F(DemoWindowTest, DropDownChoiceChecksBothMenusAndOriginalRestoresBothForms) {
    Start();
    // The designed texts of both forms are captured before any switch so later states can be
    // compared with them.
    const std::map<String, String> designed = Texts(*Form);
    std::map<String, String> designedAbout;
    WithAboutBox([&](TfmAbout& about) { designedAbout = Texts(about); });

    // Position 2 is Dutch, kLanguages[1], hence active index 1.
    ChooseFromDropDown(2);
    EXPECT_EQ(Form->LangSource()->ActiveLanguage(), 1);
    for (TMenuItem* menu : {LanguageMenu(), DropDown()}) {
        EXPECT_TRUE(menu->Items(2)->Checked());
        EXPECT_FALSE(menu->Items(0)->Checked());
        EXPECT_TRUE(View->Action(menu->Items(2))->isChecked());
    }
    EXPECT_EQ(Shown("laSampleCombo"), "Voorbeeldkeuzelijst");
    EXPECT_EQ(View->Action(Find<TMenuItem>("miFile"))->text(), "&Bestand");
    EXPECT_NE(Texts(*Form), designed);
    EXPECT_EQ(Texts(*Form)["tvSample.Items"].substr(0, 10), "Element 1\n");

    // The About box, localized at its creation, is switched back with the main window.
    WithAboutBox([&](TfmAbout& about) {
        EXPECT_NE(Texts(about), designedAbout);
        // Switching the source while the box is open must rewrite the open box too. Switching back
        // to 1 leaves Dutch active for the steps that follow.
        Form->LangSource()->SetActiveLanguage(-1);
        EXPECT_EQ(Texts(about), designedAbout);
        Form->LangSource()->SetActiveLanguage(1);
    });

    // Choosing through the other menu checks that the two menus stay in step in both directions.
    ChooseFromMenu(0);
    EXPECT_EQ(Form->LangSource()->ActiveLanguage(), -1);
    EXPECT_TRUE(DropDown()->Items(0)->Checked());
    EXPECT_FALSE(DropDown()->Items(2)->Checked());
    EXPECT_EQ(Texts(*Form), designed);
    EXPECT_EQ(Shown("laSampleCombo"), "Sample combo box");
    WithAboutBox([&](TfmAbout& about) { EXPECT_EQ(Texts(about), designedAbout); });
}

TEST_F(DemoWindowTest, TitleFollowsEachLanguageAndComesBack) {
    Start();
    for (int i = 0; i < static_cast<int>(kLanguages.size()); ++i) {
        SCOPED_TRACE(kLanguages[i].Name);
        // Position i + 1 selects kLanguages[i]: i = 4 gives position 5, Russian.
        ChooseFromMenu(i + 1);
        EXPECT_EQ(Application()->Title(), kLanguages[i].Title);
        // Each name once: the window's caption, without the application's title after it.
        EXPECT_EQ(gui::TitleBar(*View->Widget(Form)), Q(Form->Caption()));
        EXPECT_EQ(Shown("laSampleCombo"), Q(kLanguages[i].ComboLabel));
    }
    // The drop-down's position 0 returns to the original, and the title to sDemoTitle.
    ChooseFromDropDown(0);
    EXPECT_EQ(Application()->Title(), sDemoTitle);
}

TEST_F(DemoWindowTest, AboutBoxShowsTheActiveLanguageAndKeepsItsAddress) {
    Start();
    ChooseFromMenu(5); // Russian
    WithAboutBox([&](TfmAbout& about) {
        EXPECT_EQ(about.Caption(), kLanguages[4].AboutCaption);
        EXPECT_EQ(gui::TitleBar(*View->Widget(&about)), Q(kLanguages[4].AboutCaption));
        // qobject_cast gives null for a widget of another kind, which ASSERT_NE reports.
        auto* title = qobject_cast<QLabel*>(View->Widget(about.FindComponent("laTitle")));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->text().startsWith(QString::fromUtf8("Набор компонентов")));
        EXPECT_TRUE(QFontMetrics(title->font()).inFontUcs4(U'Ж')) << "no font draws Cyrillic";
        auto* url = qobject_cast<QLabel*>(View->Widget(about.FindComponent("laURL")));
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(url->text(), kAddress);
        auto* logo = qobject_cast<QLabel*>(View->Widget(about.FindComponent("imLogo")));
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->pixmap().size(), QSize(32, 32));
        // The click happens while the box is shown, and Opened is checked after it closes: exactly
        // one address is recorded.
        QTest::mouseClick(url, Qt::LeftButton);
    });
    EXPECT_EQ(Opened, std::vector<String>{kAddress});
}

TEST_F(DemoWindowTest, ComboSelectionAtStartAndAcrossASwitch) {
    Start();
    auto* combo = Find<TComboBox>("cbSample");
    auto* shown = qobject_cast<QComboBox*>(View->Widget(combo));
    ASSERT_NE(shown, nullptr);
    // With SelectFirstComboItem the combo starts at item 0 and one Down reaches 1. Otherwise it
    // starts at -1, the first Down selects 0 and the second selects 1.
    EXPECT_EQ(combo->ItemIndex(), DemoVariant.SelectFirstComboItem ? 0 : -1);
    QTest::keyClick(shown, Qt::Key_Down);
    if (!DemoVariant.SelectFirstComboItem) {
        QTest::keyClick(shown, Qt::Key_Down);
    }
    ASSERT_EQ(combo->ItemIndex(), 1);
    // Position 3 is German, whose texts replace the combo's items.
    ChooseFromDropDown(3); // German
    EXPECT_EQ(shown->itemText(1), "Zeichenfolge 2");
    // Only the variant that selects at start must keep index 1 across the switch. In both variants
    // the widget and the model must agree.
    if (DemoVariant.SelectFirstComboItem) {
        EXPECT_EQ(combo->ItemIndex(), 1) << "the user demo keeps the selection";
    }
    EXPECT_EQ(shown->currentIndex(), combo->ItemIndex());
    EXPECT_EQ(Find<TMemo>("meSample")->ReadOnly(), DemoVariant.ReadOnlyMemo);
}

TEST_F(DemoWindowTest, LanguageWithoutStorageShowsTheDesignedTextsAndTheProgramGoesOn) {
    // Storage is removed before Start, so the program starts without German's texts.
    RemoveStorage(kLanguages[2]);
    Start();
    const std::map<String, String> designed = Texts(*Form);
    ChooseFromMenu(3); // German, whose storage is gone
    // The language still becomes active at index 2 even though nothing could be loaded for it.
    EXPECT_EQ(Form->LangSource()->ActiveLanguage(), 2);
    EXPECT_EQ(Texts(*Form), designed);
    EXPECT_EQ(Shown("laSampleCombo"), "Sample combo box");
    EXPECT_EQ(Application()->Title(), sDemoTitle);
    WithAboutBox([&](TfmAbout& about) { EXPECT_EQ(about.Caption(), "About Vardel Xomira"); });
#if !XO_DEMO_DB
    // The other languages are still there.
    ChooseFromMenu(2);
    // Dutch, at position 2, still localizes. This is checked only outside the database variant,
    // where RemoveStorage emptied the one table all languages share.
    EXPECT_EQ(Shown("laSampleCombo"), "Voorbeeldkeuzelijst");
#endif
    ChooseFromMenu(0);
    // Returning to the original after a failed language still gives the designed texts.
    EXPECT_EQ(Texts(*Form), designed);
}

} // namespace
} // namespace xo

int main(int argc, char** argv) {
    // RunTestsWithView attaches the Qt view and points View at it for the whole run, and only then
    // runs the tests.
    return xo::gui::RunTestsWithView(argc, argv, xo::View);
}
