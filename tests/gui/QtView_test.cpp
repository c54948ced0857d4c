// The Qt binding, read back from the real widgets: the demonstration main window and About box
// from their form files, shown offscreen; language switches through a form localizer and language
// files; what the user does in the widgets reaching the model's events.
#include "gui/QtView.h"
#include "tests/gui/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QBuffer>

#include <functional>
#include <ostream>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"
#include "platform/ExtCtrls.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace xo {

// Stand-ins for the demonstration forms: they read their embedded form files and record what
// their handlers see.
class TfmMain : public TForm {
    XO_CLASS(TfmMain, TForm)
    explicit TfmMain(TComponent* owner) : TForm(owner) { ReadComponentResource(this); }

    // Names of the handlers in the order they ran, which the tests compare.
    std::vector<String> Calls;
    std::function<void()> OnLanguages; // what pmLanguagesPopup does besides recording

    void FormCreate(TObject*) {}
    void miAboutClick(TObject*) { Calls.push_back("miAboutClick"); }
    // Closing the form is the whole handler.
    void miExitClick(TObject*) { Close(); }
    void pmLanguagesPopup(TObject*) {
        Calls.push_back("pmLanguagesPopup");
        if (OnLanguages) {
            OnLanguages();
        }
    }
};
// Registers each handler under its name as a method that takes the sender.
XO_PUBLISH(TfmMain) {
    p.Method<void(TObject*)>("FormCreate", &TfmMain::FormCreate);
    p.Method<void(TObject*)>("miAboutClick", &TfmMain::miAboutClick);
    p.Method<void(TObject*)>("miExitClick", &TfmMain::miExitClick);
    p.Method<void(TObject*)>("pmLanguagesPopup", &TfmMain::pmLanguagesPopup);
}

class TfmAbout : public TForm {
    XO_CLASS(TfmAbout, TForm)
    explicit TfmAbout(TComponent* owner) : TForm(owner) { ReadComponentResource(this); }
    void FormCreate(TObject*) {}
    // An empty click handler, so a click on the URL label does nothing in these tests.
    void laURLClick(TObject*) {}
};
XO_PUBLISH(TfmAbout) {
    p.Method<void(TObject*)>("FormCreate", &TfmAbout::FormCreate);
    p.Method<void(TObject*)>("laURLClick", &TfmAbout::laURLClick);
}

namespace {

// The Qt view, set by RunTestsWithView for the length of the run.
gui::TQtView* View = nullptr;

QString Q(const String& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each string as a QString, in order, so item lists compare directly with what a widget shows.
QStringList Lines(const TStrings& strings) {
    QStringList lines;
    for (int i = 0; i < strings.Count(); ++i) {
        lines << Q(strings.Strings(i));
    }
    return lines;
}

// The control's widget cast to T. If there is none, or it is of another kind, a failure is
// recorded and null is returned.
template <class T>
T* W(const TObject* control) {
    auto* widget = qobject_cast<T*>(View->Widget(control));
    EXPECT_NE(widget, nullptr) << "no widget of the expected type";
    return widget;
}

// A PNG of one colour with a mark, as an image list holds it.
String Png(QColor color) {
    // A 16 by 16 transparent image with a filled circle inset by one pixel, in the given colour.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(color);
    painter.drawEllipse(1, 1, 14, 14);
    // Painting is ended before the image is encoded, so the circle is in the saved PNG.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return String(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Every widget of the form against its control: text, items, columns, check state, geometry.
void ExpectWidgetsEqualModel(TCustomForm& form) {
    QWidget* top = View->Widget(&form);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->windowTitle(), Q(form.Caption()));
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TComponent* component = form.Components(i);
        SCOPED_TRACE(component->Name());
        if (auto* item = dynamic_cast<TMenuItem*>(component)) {
            if (QAction* action = View->Action(item)) {
                EXPECT_EQ(action->text(), Q(item->Caption()));
                EXPECT_EQ(action->isChecked(), item->Checked());
            }
            continue;
        }
        auto* control = dynamic_cast<TControl*>(component);
        if (control == nullptr) {
            continue;
        }
        QWidget* widget = View->Widget(control);
        ASSERT_NE(widget, nullptr);
        // Tab sheets are skipped for geometry and visibility, because their widget is a page whose
        // size and showing the QTabWidget sets.
        if (dynamic_cast<TTabSheet*>(control) == nullptr) {
            int x = control->Left();
            if (control->Parent()->BiDiMode() == bdRightToLeft) {
                // Under a right-to-left parent the x position is mirrored. A control at Left 0 and
                // Width 185 in a 566-wide client lands at 566 - 0 - 185 = 381.
                x = control->Parent()->ClientWidth() - control->Left() - control->Width();
            }
            EXPECT_EQ(widget->geometry(),
                      QRect(x, control->Top(), control->Width(), control->Height()));
            EXPECT_EQ(widget->isHidden(), !control->Visible());
        }
        EXPECT_EQ(widget->layoutDirection() == Qt::RightToLeft,
                  control->BiDiMode() == bdRightToLeft);
        // Images are shown in a QLabel too, but as a picture, so they are left out of the text
        // check. Line breaks "\r\n" and a lone "\r" become "\n".
        if (auto* label = qobject_cast<QLabel*>(widget);
            label != nullptr && dynamic_cast<TImage*>(control) == nullptr) {
            EXPECT_EQ(label->text(),
                      Q(control->Caption()).replace("\r\n", "\n").replace('\r', '\n'));
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), Q(control->Caption()));
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            EXPECT_EQ(check->text(), Q(control->Caption()));
            EXPECT_EQ(check->isChecked(), dynamic_cast<TCheckBox*>(control)->Checked());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            auto* model = dynamic_cast<TComboBox*>(control);
            QStringList shown;
            for (int k = 0; k < combo->count(); ++k) {
                shown << combo->itemText(k);
            }
            EXPECT_EQ(shown, Lines(*model->Items()));
            EXPECT_EQ(combo->currentIndex(), model->ItemIndex());
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            auto* model = dynamic_cast<TListBox*>(control);
            QStringList shown;
            for (int k = 0; k < list->count(); ++k) {
                shown << list->item(k)->text();
            }
            EXPECT_EQ(shown, Lines(*model->Items()));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            EXPECT_EQ(memo->toPlainText(),
                      Lines(*dynamic_cast<TMemo*>(control)->Lines()).join('\n'));
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            if (auto* view = dynamic_cast<TListView*>(control)) {
                ASSERT_EQ(tree->columnCount(), view->Columns()->Count());
                for (int k = 0; k < view->Columns()->Count(); ++k) {
                    EXPECT_EQ(tree->headerItem()->text(k), Q(view->Columns()->Items(k)->Caption()));
                    EXPECT_EQ(tree->columnWidth(k), view->Columns()->Items(k)->Width());
                }
                EXPECT_FALSE(tree->isHeaderHidden());
            } else {
                auto* model = dynamic_cast<TTreeView*>(control);
                QStringList shown;
                // The iterator visits items at every depth in turn, so its list is compared with
                // all of the model's nodes in order.
                for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                    shown << (*it)->text(0);
                }
                QStringList nodes;
                for (int k = 0; k < model->Items()->Count(); ++k) {
                    nodes << Q(model->Items()->Item(k)->Text());
                }
                EXPECT_EQ(shown, nodes);
                EXPECT_EQ(tree->indentation(), model->Indent());
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(group->title(), Q(control->Caption()));
            if (auto* radio = dynamic_cast<TRadioGroup*>(control)) {
                // Radio buttons are matched to the items by the order findChildren returns them,
                // and only the button at ItemIndex may be checked.
                const auto buttons = group->findChildren<QRadioButton*>();
                ASSERT_EQ(buttons.size(), radio->Items()->Count());
                for (int k = 0; k < radio->Items()->Count(); ++k) {
                    EXPECT_EQ(buttons[k]->text(), Q(radio->Items()->Strings(k)));
                    EXPECT_EQ(buttons[k]->isChecked(), k == radio->ItemIndex());
                }
            }
        } else if (auto* tool = qobject_cast<QToolButton*>(widget)) {
            EXPECT_EQ(tool->text(), Q(control->Caption()));
            EXPECT_EQ(tool->toolTip(), Q(control->Hint()));
        }
        // A sheet is also checked as a tab: its caption is the tab text, and its widget is the
        // page at its PageIndex.
        if (auto* sheet = dynamic_cast<TTabSheet*>(control)) {
            auto* tabs = W<QTabWidget>(sheet->PageControl());
            EXPECT_EQ(tabs->tabText(sheet->PageIndex()), Q(sheet->Caption()));
            EXPECT_EQ(tabs->widget(sheet->PageIndex()), widget);
        }
    }
}

class QtViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Application()->Initialize();
        RegisterXoLocalClasses();
        RegisterClasses({&TfmMain::StaticClass(), &TfmAbout::StaticClass()});
    }

    void SetUp() override {
        Form = Create<TfmMain>(nullptr);
        auto* images = dynamic_cast<TImageList*>(Form->FindComponent("Images"));
        // Two images are added to the list before Show, which gives the language tool button its
        // icon.
        images->Add(Png(Qt::darkCyan));
        images->Add(Png(Qt::darkYellow));
        Source = Create<TXoLanguageSource>(Form);
        Source->SetName("LangSource");
        const String dir = String(XO_TEST_DATA_DIR) + "/gui/";
        // Each entry is "name=file". The order sets the indexes: German 0, Russian 1, Arabic 2.
        Source->Languages()->Add("Deutsch=" + dir + "german.lng");
        Source->Languages()->Add("Русский=" + dir + "russian.lng");
        Source->Languages()->Add("العربية=" + dir + "arabic.lng");
        Localizer = Create<TXoFormLocalizer>(Form);
        // The localizer exchanges only these properties, the same five that DemoWindow_test's
        // Texts reads.
        Localizer->PropNames()->SetCommaText("Caption,Hint,Items,Lines,Columns");
        Localizer->SetSource(Source);
        Source->SetActiveLanguage(-1); // the start-up assignment, which notifies nobody
        // After each switch the handler reads sAppTitle from the "Additional Strings" section and
        // makes it the application title. The default given is used when the language has no such
        // entry.
        Source->OnLanguageChanged = [this](TObject*) {
            Source->SetFormSection("Additional Strings");
            Application()->SetTitle(Source->LoadString("sAppTitle", "Vardel Xomira demo"));
        };
        Application()->SetTitle("Vardel Xomira demo");
        Form->Show();
        QApplication::processEvents();
    }

    void TearDown() override {
        Form->Free();
        // Lets the widgets of the freed form be deleted before the next test creates its own.
        QApplication::processEvents();
    }

    template <class T>
    T* Find(const char* name) {
        return gui::Owned<T>(Form, name);
    }

    // Saves the window as a PNG in the build folder; the image it saved.
    QImage Screenshot(const char* name) {
        // Pending layout and paint events run first, so the grab shows the current texts.
        QApplication::processEvents();
        const QImage image = View->Widget(Form)->grab().toImage();
        EXPECT_TRUE(image.save(QDir::current().filePath(QString("MainWindow_%1.png").arg(name))));
        return image;
    }

    TfmMain* Form = nullptr;
    TXoLanguageSource* Source = nullptr;
    TXoFormLocalizer* Localizer = nullptr;
};

TEST_F(QtViewTest, MainWindowShowsTheModel) {
    ExpectWidgetsEqualModel(*Form);
    QMenuBar* bar = View->MenuBar(Form);
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction* action : bar->actions()) {
        menus << action->text();
    }
    EXPECT_EQ(menus, (QStringList{"&File", "&Language", "&Help"}));
    EXPECT_EQ(View->Menu(Find<TMenuItem>("miHelp"))->actions().front()->text(), "About...");
    // The designed layout: aligned panels fill the client area, which the menu bar sits above.
    auto* client = View->Widget(Find<TControl>("paClient"));
    // The tree panel is 185 wide, and the client panel starts 3 pixels after it at 188. Its width
    // is 566 - 188 = 378.
    EXPECT_EQ(client->geometry(), QRect(188, 26, 378, 289));
    EXPECT_EQ(client->parentWidget()->size(), QSize(566, 334));
    EXPECT_FALSE(W<QToolButton>(Find<TControl>("tbuLanguage"))->icon().isNull());
    EXPECT_EQ(W<QToolButton>(Find<TControl>("tbuLanguage"))->popupMode(),
              QToolButton::MenuButtonPopup);
    // The caption alone: it names the program already, so the application's title stays out.
    EXPECT_EQ(Application()->Title(), "Vardel Xomira demo");
    // The title bar shows the form's caption, which differs from the application title set in
    // SetUp.
    EXPECT_EQ(gui::TitleBar(*View->Widget(Form)), QString("Vardel Xomira demo application"));
}

TEST_F(QtViewTest, LanguageSwitchRewritesTheWidgetsAndTheOriginalComesBack) {
    // Kept to compare pixel for pixel with the window after the original language is restored.
    const QImage original = Screenshot("original");
    EXPECT_FALSE(original.isNull());

    // Index 0 is German. The language-changed handler sets the title from that language's
    // sAppTitle.
    Source->SetActiveLanguage(0);
    ExpectWidgetsEqualModel(*Form);
    EXPECT_EQ(W<QPushButton>(Find<TControl>("buSample1"))->text(), "Schaltfläche 1");
    EXPECT_EQ(W<QToolButton>(Find<TControl>("tbuLanguage"))->toolTip(), "Sprache wählen");
    EXPECT_EQ(View->Action(Find<TMenuItem>("miFile"))->text(), "&Datei");
    EXPECT_EQ(W<QTreeWidget>(Find<TControl>("lvSample"))->headerItem()->text(1), "Spalte 2");
    EXPECT_EQ(Application()->Title(), "Vardel Xomira Vorführung");
    EXPECT_EQ(gui::TitleBar(*View->Widget(Form)),
              QString::fromUtf8("Vardel Xomira Vorführprogramm"));
    Screenshot("german");

    Source->SetActiveLanguage(1);
    ExpectWidgetsEqualModel(*Form);
    auto* label = W<QLabel>(Find<TControl>("laSampleCombo"));
    EXPECT_EQ(label->text(), "Пример списка выбора");
    EXPECT_TRUE(QFontMetrics(label->font()).inFontUcs4(U'Ж')) << "no font draws Cyrillic";
    Screenshot("russian");

    Source->SetActiveLanguage(-1);
    ExpectWidgetsEqualModel(*Form);
    EXPECT_EQ(W<QPushButton>(Find<TControl>("buSample1"))->text(), "Sample button 1");
    EXPECT_EQ(W<QComboBox>(Find<TControl>("cbSample"))->itemText(2), "String 3");
    EXPECT_EQ(View->Widget(Form)->windowTitle(), "Vardel Xomira demo application");
    // Equal images show that restoring the original returns every pixel, not only the texts.
    EXPECT_EQ(Screenshot("restored"), original);
}

TEST_F(QtViewTest, RightToLeftLanguageMirrorsTheWindowAndTheOriginalUnmirrorsIt) {
    QWidget* tree = View->Widget(Find<TControl>("paTreeView"));
    // Index 2 is Arabic, which mirrors the form and its menu bar.
    Source->SetActiveLanguage(2);
    EXPECT_EQ(View->Widget(Form)->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(View->MenuBar(Form)->layoutDirection(), Qt::RightToLeft);
    // The tree panel, aligned left, now lies at the right edge.
    EXPECT_EQ(tree->geometry(), QRect(566 - 185, 26, 185, 289));
    ExpectWidgetsEqualModel(*Form);
    EXPECT_TRUE(QFontMetrics(W<QLabel>(Find<TControl>("laSampleCombo"))->font())
                    .inFontUcs4(U'\u0639'))
        << "no font draws Arabic";
    Screenshot("arabic");

    Source->SetActiveLanguage(-1);
    EXPECT_EQ(View->Widget(Form)->layoutDirection(), Qt::LeftToRight);
    // Restoring the original moves the panel back to x 0.
    EXPECT_EQ(tree->geometry(), QRect(0, 26, 185, 289));
    ExpectWidgetsEqualModel(*Form);
}

TEST_F(QtViewTest, MenuClicksReachTheModel) {
    // Help > About... through the menu bar, as a user clicks it.
    QMenuBar* bar = View->MenuBar(Form);
    QAction* help = View->Action(Find<TMenuItem>("miHelp"));
    // The click on the menu bar opens the Help menu, which must be visible before its entry can be
    // clicked.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
    QMenu* menu = View->Menu(Find<TMenuItem>("miHelp"));
    ASSERT_TRUE(menu->isVisible());
    QAction* about = View->Action(Find<TMenuItem>("miAbout"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(about).center());
    EXPECT_EQ(Form->Calls, std::vector<String>{"miAboutClick"});

    // Radio items that a program adds: a click checks one and unchecks the rest of its group.
    auto* languages = Find<TMenuItem>("miLanguage");
    std::vector<TMenuItem*> items;
    for (const char* caption : {"Original", "Deutsch", "Русский"}) {
        auto* item = Create<TMenuItem>(Form);
        item->SetCaption(caption);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        // Each handler checks only its own item. Unchecking the rest of group 1 is left to the
        // radio-item rules, which the checks below test.
        item->OnClick = [item](TObject*) { item->SetChecked(true); };
        languages->Add(item);
        items.push_back(item);
    }
    items[0]->SetChecked(true);
    QMenu* submenu = View->Menu(languages);
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(submenu->actions().size(), 3);
    EXPECT_EQ(submenu->actions()[2]->text(), "Русский");
    submenu->popup(QPoint(10, 10));
    QTest::mouseClick(submenu, Qt::LeftButton, {},
                      submenu->actionGeometry(View->Action(items[2])).center());
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[2]->Checked());
    EXPECT_FALSE(View->Action(items[0])->isChecked());
    EXPECT_TRUE(View->Action(items[2])->isChecked());
    EXPECT_TRUE(View->Action(items[2])->actionGroup() != nullptr);
    // A second click on the checked item keeps it checked: the model decides, not Qt.
    submenu->popup(QPoint(10, 10));
    QTest::mouseClick(submenu, Qt::LeftButton, {},
                      submenu->actionGeometry(View->Action(items[2])).center());
    EXPECT_TRUE(View->Action(items[2])->isChecked());
    // Removed from the model, gone from the menu.
    items[1]->Free();
    // Freeing the middle item removes its action, leaving two of the three.
    EXPECT_EQ(submenu->actions().size(), 2);
}

TEST_F(QtViewTest, ToolButtonArrowRunsOnPopupBeforeTheMenuOpens) {
    auto* popup = Find<TPopupMenu>("pmLanguages");
    // Starts as true, so the check below passes only if the handler ran and found the menu not yet
    // visible.
    bool shownDuringPopup = true;
    Form->OnLanguages = [&] {
        QMenu* menu = View->Menu(popup);
        shownDuringPopup = menu != nullptr && menu->isVisible();
        // The handler replaces the entries. The menu that then opens shows the two new ones, so it
        // is built after OnPopup returns.
        popup->Items()->Clear();
        for (const char* caption : {"Original", "Deutsch"}) {
            auto* item = Create<TMenuItem>(Form);
            item->SetCaption(caption);
            popup->Items()->Add(item);
        }
    };
    auto* button = static_cast<QToolButton*>(View->Widget(Find<TControl>("tbuLanguage")));
    gui::ClickDropDownArrow(button);
    EXPECT_EQ(Form->Calls, std::vector<String>{"pmLanguagesPopup"});
    EXPECT_FALSE(shownDuringPopup);
    QMenu* menu = View->Menu(popup);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Deutsch");
    menu->hide();
    // A click on the button itself is a click, not a drop-down.
    auto* about = Find<TControl>("tbuAbout");
    // The tool button is pressed on its face, not its arrow, and the last recorded call shows that
    // it ran miAboutClick.
    QTest::mouseClick(View->Widget(about), Qt::LeftButton);
    EXPECT_EQ(Form->Calls.back(), "miAboutClick");
}

TEST_F(QtViewTest, ControlsTakeTheUsersInput) {
    auto* combo = Find<TComboBox>("cbSample");
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    // The combo starts at -1, so the first Down selects item 0 and the second item 1. Each
    // selection fires OnChange once, hence 2.
    QTest::keyClick(View->Widget(combo), Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 0);
    QTest::keyClick(View->Widget(combo), Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "String 2");
    EXPECT_EQ(changes, 2);

    auto* check = Find<TCheckBox>("chSample2");
    int clicks = 0;
    check->OnClick = [&](TObject*) { ++clicks; };
    QTest::mouseClick(View->Widget(check), Qt::LeftButton);
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(clicks, 1);

    auto* radio = Find<TRadioGroup>("rgSample");
    int radioClicks = 0;
    radio->OnClick = [&](TObject*) { ++radioClicks; };
    auto buttons = View->Widget(radio)->findChildren<QRadioButton*>();
    // The third button is item index 2. A click fires the group's OnClick once and unchecks the
    // others.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(radio->ItemIndex(), 2);
    EXPECT_EQ(radioClicks, 1);
    EXPECT_FALSE(buttons[0]->isChecked());
    QTest::mouseClick(buttons[2], Qt::LeftButton); // clicking the checked one keeps it
    EXPECT_TRUE(buttons[2]->isChecked());

    auto* list = Find<TListBox>("lbSample");
    auto* listWidget = W<QListWidget>(list);
    // The click lands on the centre of row 1 inside the list's viewport, which is where the list
    // takes mouse input.
    QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {},
                      listWidget->visualItemRect(listWidget->item(1)).center());
    EXPECT_EQ(list->ItemIndex(), 1);

    auto* pages = Find<TPageControl>("pcSample");
    QTabBar* tabs = W<QTabWidget>(pages)->tabBar();
    // The third tab, index 2, activates tsPage3.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(pages->ActivePage(), Find<TTabSheet>("tsPage3"));

    pages->SetActivePageIndex(0);
    auto* memo = Find<TMemo>("meSample");
    // The cursor moves to the end, so the typed "!" is appended to the last line, Strings(1).
    W<QPlainTextEdit>(memo)->moveCursor(QTextCursor::End);
    QTest::keyClicks(View->Widget(memo), "!");
    EXPECT_EQ(memo->Lines()->Strings(1), "This is another sample text!");

    // Dragging the splitter resizes the panel aligned before it, through the model.
    auto* panel = Find<TControl>("paTreeView");
    QWidget* splitter = View->Widget(Find<TControl>("spVertical"));
    // The drag starts at x 1 and ends at x 41, moving 40 pixels. The panel grows from 185 to 225,
    // and the client panel after the 3-pixel splitter starts at 228.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 50));
    QTest::mouseMove(splitter, QPoint(41, 50));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(41, 50));
    EXPECT_EQ(panel->Width(), 225);
    EXPECT_EQ(View->Widget(panel)->width(), 225);
    EXPECT_EQ(Find<TControl>("paClient")->Left(), 228);
    EXPECT_EQ(View->Widget(Find<TControl>("paClient"))->geometry().left(), 228);
}

TEST_F(QtViewTest, ModelChangesReachTheWidgets) {
    auto* list = Find<TListBox>("lbSample");
    auto* widget = W<QListWidget>(list);
    QListWidgetItem* first = widget->item(0);
    list->Items()->Strings(1); // reading changes nothing
    list->Items()->Delete(2);
    list->Items()->Add("String 4");
    list->SetItemIndex(2);
    // The first row's item is the same object, which shows that the list was changed in place and
    // not rebuilt.
    EXPECT_EQ(widget->item(0), first) << "a list change rebuilt the unchanged lines";
    EXPECT_EQ(widget->item(2)->text(), "String 4");
    EXPECT_EQ(widget->currentRow(), 2);

    auto* button = Find<TButton>("buSample2");
    button->SetEnabled(false);
    button->SetHint("Not now");
    button->SetShowHint(true);
    EXPECT_FALSE(View->Widget(button)->isEnabled());
    EXPECT_EQ(View->Widget(button)->toolTip(), "Not now");
    button->SetVisible(false);
    EXPECT_FALSE(View->Widget(button)->isVisibleTo(View->Widget(Form)));

    auto* panel = Find<TControl>("paTreeViewCaption");
    TFont font;
    font.Assign(panel->Font());
    font.SetStyle(FontStyleSet({fsBold}));
    // A negative height is taken as a pixel size, so -14 shows as a 14-pixel font.
    font.SetHeight(-14);
    panel->SetFont(&font);
    EXPECT_TRUE(View->Widget(panel)->font().bold());
    EXPECT_EQ(View->Widget(panel)->font().pixelSize(), 14);

    // A control that joins a shown form gets its widget; one that goes loses it.
    auto* edit = Create<TEdit>(Form);
    edit->SetName("edNew");
    edit->SetBounds(200, 250, 100, 21);
    edit->SetText("typed");
    // The widget appears once the control gets a parent on the shown form, at the bounds and with
    // the text set before.
    edit->SetParent(Find<TWinControl>("paClient"));
    auto* line = W<QLineEdit>(edit);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "typed");
    EXPECT_EQ(line->geometry(), QRect(200, 250, 100, 21));
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    QTest::keyClicks(line, "!");
    EXPECT_EQ(edit->Text(), "typed!");
    EXPECT_EQ(changes, 1);
    QPointer<QWidget> gone(line);
    edit->Free();
    // QPointer turns null once its widget is deleted, so this shows that Free removed the widget
    // at once.
    EXPECT_TRUE(gone.isNull());

    // The form's own size: the aligned children follow.
    Form->SetClientWidth(666);
    // The aligned client panel follows the new width: 666 - 188 = 478. The status bar spans the
    // full 666.
    EXPECT_EQ(View->Widget(Find<TControl>("paClient"))->width(), 478);
    EXPECT_EQ(Find<TControl>("sbSample")->Width(), 666);
}

// A control's notices find its widget through the slot the view keeps on it; a slot that is not
// the control's own (left by another view, or taken over since) must not lead elsewhere.
TEST_F(QtViewTest, NoticesReachTheirOwnWidgetWhateverSlotTheControlHolds) {
    auto* button = Find<TButton>("buSample1");
    auto* other = Find<TButton>("buSample2");
    ASSERT_NE(button->ViewSlot(), 0u);
    ASSERT_NE(button->ViewSlot(), other->ViewSlot());
    button->SetShowHint(true);
    const QString otherText = W<QPushButton>(other)->text();
    const std::uint32_t own = button->ViewSlot();
    // Tried in turn: its own slot, zero, another control's slot, an unused slot and the largest
    // value. Each caption "Slot N" must reach only this button's widget.
    const std::uint32_t tried[] = {own, 0, other->ViewSlot(), own + 1000, 0xFFFFFFFFu};
    for (std::uint32_t slot : tried) {
        SCOPED_TRACE(slot);
        button->SetViewSlot(slot);
        const String caption = Format("Slot %u", slot);
        button->SetCaption(caption);
        button->SetHint(caption);
        EXPECT_EQ(W<QPushButton>(button)->text(), Q(caption));
        EXPECT_EQ(W<QPushButton>(button)->toolTip(), Q(caption));
        EXPECT_EQ(W<QPushButton>(other)->text(), otherText);
    }

    // A control that goes frees its slot for the next one, which then shows its own texts.
    auto* panel = Find<TWinControl>("paClient");
    auto* first = Create<TEdit>(Form);
    first->SetParent(panel);
    const std::uint32_t freed = first->ViewSlot();
    first->Free();
    auto* second = Create<TEdit>(Form);
    second->SetParent(panel);
    // The slot freed by the first edit is handed to the next control that gets a widget.
    EXPECT_EQ(second->ViewSlot(), freed);
    second->SetText("second");
    EXPECT_EQ(W<QLineEdit>(second)->text(), "second");
    // Moved to another parent, a control gets a new widget, which its notices reach.
    second->SetParent(Find<TWinControl>("paTreeView"));
    second->SetText("moved");
    EXPECT_EQ(W<QLineEdit>(second)->text(), "moved");
    EXPECT_EQ(W<QLineEdit>(second)->parentWidget(), View->Widget(Find<TControl>("paTreeView")));
}

TEST_F(QtViewTest, GridTitlesAndStatusPanelsFollowTheirCollections) {
    auto* grid = Create<TDBGrid>(Form);
    grid->SetBounds(200, 250, 160, 40);
    for (const char* field : {"NAME", "CITY", "HIDDEN"}) {
        grid->Columns()->Add()->SetFieldName(field);
    }
    grid->Columns()->Items(1)->Title()->SetCaption("Town");
    grid->Columns()->Items(2)->SetVisible(false);
    grid->SetParent(Find<TWinControl>("paClient"));
    auto* table = W<QTableWidget>(grid);
    // Of three grid columns the invisible one gets no table column, leaving two. A title caption,
    // if set, replaces the field name.
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "NAME");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Town");
    grid->Columns()->Items(0)->Title()->SetCaption("Name");
    // Changing a title caption after the table exists updates its header.
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Name");

    auto* status = Find<TStatusBar>("sbSample");
    status->Panels()->Items(0)->SetText("Ready");
    const auto panels = View->Widget(status)->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0]->text(), "Ready");
    EXPECT_EQ(panels[0]->width(), 200);
    status->SetSimpleText("Working");
    // With SimplePanel on, the simple text is shown as the status bar's message and the panel
    // labels are hidden.
    status->SetSimplePanel(true);
    EXPECT_EQ(W<QStatusBar>(status)->currentMessage(), "Working");
    EXPECT_TRUE(panels[0]->isHidden());
}

TEST_F(QtViewTest, HandlerThatRaisesShowsAMessageBoxAndTheProgramGoesOn) {
    auto* button = Find<TButton>("buSample1");
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        if (++clicks == 1) {
            throw Exception("The sample failed");
        }
    };
    QString shown;
    QString title;
    // The exception from the click handler leads to a modal message box. This timer fires inside
    // that box's loop, reads the box and accepts it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            title = box->windowTitle();
            box->accept();
        }
    });
    QTest::mouseClick(View->Widget(button), Qt::LeftButton);
    EXPECT_EQ(shown, "The sample failed");
    // The box's title is the application title set in SetUp.
    EXPECT_EQ(title, "Vardel Xomira demo");
    QTest::mouseClick(View->Widget(button), Qt::LeftButton);
    // The second click still reaches the handler, so the program keeps running after the
    // exception.
    EXPECT_EQ(clicks, 2);
}

TEST_F(QtViewTest, ModalAboutBoxClosesByItsDefaultButton) {
    TOwned<TfmAbout> about(Create<TfmAbout>(nullptr));
    bool shownModal = false;
    // ShowModal blocks, so this check runs from a timer inside the modal loop. Return presses the
    // default OK button, which gives mrOk.
    QTimer::singleShot(0, [&] {
        QWidget* window = View->Widget(about.get());
        ASSERT_NE(window, nullptr);
        shownModal = window->isVisible() && window->isModal();
        ExpectWidgetsEqualModel(*about);
        EXPECT_EQ(W<QPushButton>(about->FindComponent("buOK"))->text(), "&OK");
        EXPECT_TRUE(W<QPushButton>(about->FindComponent("buOK"))->isDefault());
        QTest::keyClick(window, Qt::Key_Return);
    });
    EXPECT_EQ(about->ShowModal(), mrOk);
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(View->Widget(about.get())->isVisible());

    // Closing the window is the form's Close: a modal form answers mrCancel.
    QTimer::singleShot(0, [&] { View->Widget(about.get())->close(); });
    // Closing the window instead of pressing a button ends ShowModal with mrCancel.
    EXPECT_EQ(about->ShowModal(), mrCancel);
}

TEST_F(QtViewTest, RunUsesQtsLoopUntilTheMainFormCloses) {
    TfmMain* main = Application()->CreateForm<TfmMain>();
    int posted = 0;
    bool closed = false;
    main->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    QTimer::singleShot(0, [&] {
        // The posted call is queued from inside Run's loop, and the main window is closed on the
        // following timer, after which Run returns.
        Application()->Post([&] { ++posted; });
        QTimer::singleShot(0, [&] { View->Widget(main)->close(); });
    });
    Application()->Run();
    EXPECT_TRUE(closed);
    EXPECT_EQ(posted, 1);
    // Closing the main form runs its OnClose, ends the loop and leaves the application terminated.
    EXPECT_TRUE(Application()->Terminated());
    main->Free();
}

} // namespace
} // namespace xo

int main(int argc, char** argv) {
    // Attaches the Qt view for the run and points View at it; only listing the tests runs without
    // a view.
    return xo::gui::RunTestsWithView(argc, argv, xo::View);
}
