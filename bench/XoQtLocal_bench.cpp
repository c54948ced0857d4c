// Switching a Qt window to languages and back, side by side: through the Qt window localizer and
// language files, and Qt's own way, a QTranslator loaded from a .qm file that lrelease made,
// installed so that every widget receives LanguageChange, and a retranslateUi that sets every text
// through QCoreApplication::translate. Both windows are real widgets, shown offscreen; both switches
// read their files anew each time. As in the Qt view's benchmark, the layout requests Qt posts are
// delivered after every iteration. Two windows:
// - Labels: N named labels (a text and a tool tip each), ASCII texts, one language (German): every
//   pass of the localizer takes its fast path.
// - Mixed: a main window of N tab pages, each with a group box of labels, buttons, a line edit, a
//   combo box and a table, and a menu of actions in the menu bar; two languages, Russian and
//   Arabic, whose texts are non-ASCII; the localizer with and without a property event handler
//   (with one, every value is written between its two events).
//
// Run it with QT_QPA_PLATFORM=offscreen (the program sets it when unset).
//
// The host's timings swing by a factor of two from minute to minute, too much to tell a change of a
// few percent. With --switches=N (with --qt for Qt's way, --mixed for the mixed window, --handler
// for the localizer with a handler) the program instead switches a window of 10,000 labels (or 10
// mixed pages) N times and ends, for counting the instructions of the switches, which do not swing
// (--between: the labels from French to German, never through the original language):
//   valgrind --tool=callgrind --toggle-collect='*SwitchOnce*' build/bench/XoQtLocal_bench --switches=3
// A mixed window costs more per page the more pages it has, for both ways alike (Qt's way about
// 0.6 ms a page at 10 pages, 2.8 ms at 100): ten pages make a large dialog.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTranslator>
#include <QVBoxLayout>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <memory>
#include <vector>

#include "gui/XoQtLocal.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUtils.h"

namespace {

using namespace xo;

QString TextOf(int i) {
    return QStringLiteral("Label text %1").arg(i);
}
QString TipOf(int i) {
    return QStringLiteral("Tool tip of label %1").arg(i);
}

// The window both ways switch: N labels on a grid, named as Designer names them. Qt's way
// retranslates it when it receives LanguageChange, as uic-generated code does.
class TBenchWindow : public QWidget {
public:
    TBenchWindow(int n, bool retranslates) : FRetranslates(retranslates) {
        setObjectName("BenchWindow");
        resize(800, 600);
        FLabels.reserve(static_cast<size_t>(n));
        FSources.reserve(2 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            FSources.push_back(TextOf(i).toUtf8());
            FSources.push_back(TipOf(i).toUtf8());
            auto* label = new QLabel(this);
            label->setObjectName(QStringLiteral("label%1").arg(i));
            label->setGeometry((i % 10) * 80, (i / 10) % 30 * 20, 75, 20);
            FLabels.push_back(label);
        }
        RetranslateUi();
        show();
        QApplication::processEvents();
    }

    // What uic generates, one source literal per text (made once, as a literal would be).
    void RetranslateUi() {
        for (size_t i = 0; i < FLabels.size(); ++i) {
            FLabels[i]->setText(
                QCoreApplication::translate("BenchWindow", FSources[2 * i].constData(), nullptr));
            FLabels[i]->setToolTip(QCoreApplication::translate(
                "BenchWindow", FSources[2 * i + 1].constData(), nullptr));
        }
    }

    // Every text as the user sees it: the text and the tool tip of each label.
    QStringList Texts() const {
        QStringList texts;
        for (const QLabel* label : FLabels) {
            texts << label->text() << label->toolTip();
        }
        return texts;
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange && FRetranslates) {
            RetranslateUi();
        }
        QWidget::changeEvent(event);
    }

private:
    std::vector<QLabel*> FLabels;
    std::vector<QByteArray> FSources; // the text and the tool tip of each label, in UTF-8
    bool FRetranslates;
};

// One text of a window in a language: the value path a language file names it by, and for each of
// its items (one, or one per item of a list) the source text and the translation.
struct TTranslated {
    String Path;
    QStringList Sources;
    QStringList Translations;
};

// A language in both forms: a language file for the localizer, a .ts file compiled by lrelease into
// a .qm file for Qt's way. Context is the window's objectName, the section of the language file
// and the context of Qt's translations.
class TLanguageFiles {
public:
    TLanguageFiles(const QString& name, const QString& context,
                   const std::vector<TTranslated>& texts) {
        Lng = (FFolder.path() + "/" + name + ".lng").toStdString();
        Qm = FFolder.path() + "/" + name + ".qm";
        QFile lng(QString::fromStdString(Lng));
        QFile ts(FFolder.path() + "/" + name + ".ts");
        if (!lng.open(QIODevice::WriteOnly) || !ts.open(QIODevice::WriteOnly)) {
            std::abort();
        }
        QTextStream l(&lng);
        QTextStream t(&ts);
        l << "[" << context << "]\n";
        t << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
             "<TS version=\"2.1\">\n<context>\n<name>" << context << "</name>\n";
        for (const TTranslated& text : texts) {
            l << QString::fromStdString(text.Path + "=" + Encoded(text.Translations)) << "\n";
            for (qsizetype i = 0; i < text.Sources.size(); ++i) {
                t << "<message><source>" << text.Sources[i].toHtmlEscaped()
                  << "</source><translation>" << text.Translations[i].toHtmlEscaped()
                  << "</translation></message>\n";
            }
        }
        t << "</context>\n</TS>\n";
        l.flush();
        t.flush();
        lng.close();
        ts.close();
        QProcess lrelease;
        lrelease.start(XO_LRELEASE, {"-silent", ts.fileName(), "-qm", Qm});
        if (!lrelease.waitForFinished(120000) || lrelease.exitCode() != 0 || !QFile::exists(Qm)) {
            std::fprintf(stderr, "lrelease failed: %s\n", lrelease.readAllStandardError().data());
            std::abort();
        }
    }

    String Lng;
    QString Qm;

private:
    // A value as a language file holds it: a list as one comma text.
    static String Encoded(const QStringList& items) {
        if (items.size() == 1) {
            return GetEncodedString(items[0].toStdString(), '"', '#');
        }
        TStringList list;
        for (const QString& item : items) {
            list.Add(item.toStdString());
        }
        return GetEncodedString(list.CommaText(), '"', '#');
    }

    QTemporaryDir FFolder;
};

// The labels' texts in a language: label i reads text + i, its tool tip tip + i.
std::vector<TTranslated> LabelTexts(int n, const QString& text = QStringLiteral("Beschriftung"),
                                    const QString& tip = QStringLiteral("Hinweis zu Beschriftung")) {
    std::vector<TTranslated> texts;
    texts.reserve(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const String label = "label" + std::to_string(i);
        texts.push_back({label + ".text", {TextOf(i)}, {QStringLiteral("%1 %2").arg(text).arg(i)}});
        texts.push_back({label + ".toolTip", {TipOf(i)}, {QStringLiteral("%1 %2").arg(tip).arg(i)}});
    }
    return texts;
}

void DeliverLayoutRequests() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Installing or removing a translator posts LanguageChange to every window, which hands it on to
// every widget inside; the event loop would deliver it next.
void DeliverLanguageChange() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
        std::abort();
    }
}

// Every text of the texts, item by item, in their order: what a window shows in that language.
QStringList Shown(const std::vector<TTranslated>& texts, bool translated) {
    QStringList shown;
    for (const TTranslated& text : texts) {
        shown += translated ? text.Translations : text.Sources;
    }
    return shown;
}

// --- The mixed window ---

constexpr int kMixedLabels = 3;
constexpr int kMixedButtons = 2;
constexpr int kMixedItems = 5;
constexpr int kMixedColumns = 4;
constexpr int kMixedRows = 3;
constexpr int kMixedActions = 4;
// The texts of a page beside its tab text, in the order of TMixedWindow::Texts.
constexpr int kMixedPageTexts = 1 + 2 * kMixedLabels + kMixedButtons + 1 + kMixedItems +
                                kMixedColumns + kMixedRows + 1 + 2 * kMixedActions;

// The texts of a window of that many pages: the source text of text k is "Text k" (English as a
// program's source has it), its translations are Cyrillic or Arabic with the number.
int MixedTextCount(int pages) {
    return 1 + pages * (1 + kMixedPageTexts);
}
QString MixedSource(int k) {
    return QStringLiteral("Text %1").arg(k);
}

// A main window as Designer builds one: a tab widget whose pages each hold a group box of labels
// (a text and a tool tip), buttons, a line edit with a placeholder, a combo box with items and a
// table with column and row headers; a menu for each page in the menu bar, with actions (a text
// and a tool tip). Text k of Texts is made from source text k; Qt's way retranslates the window on
// LanguageChange as uic-generated code does.
class TMixedWindow : public QMainWindow {
public:
    TMixedWindow(int pages, bool retranslates) : FRetranslates(retranslates) {
        setObjectName("MixedWindow");
        resize(1000, 700);
        for (int k = 0; k < MixedTextCount(pages); ++k) {
            FSources.push_back(MixedSource(k).toUtf8());
        }
        auto* central = Named(new QWidget(this), "centralwidget");
        auto* layout = Named(new QVBoxLayout(central), "verticalLayout");
        FTabs = Named(new QTabWidget(central), "tabs");
        layout->addWidget(FTabs);
        setCentralWidget(central);
        auto* menubar = Named(new QMenuBar(this), "menubar");
        setMenuBar(menubar);
        for (int b = 0; b < pages; ++b) {
            FPages.push_back(MakePage(b, menubar));
        }
        RetranslateUi();
        show();
        QApplication::processEvents();
    }

    // What uic generates: every text through QCoreApplication::translate, one source literal each
    // (made once, as a literal would be).
    void RetranslateUi() {
        int k = 0;
        setWindowTitle(Tr(k++));
        for (const TPage& p : FPages) {
            FTabs->setTabText(FTabs->indexOf(p.Page), Tr(k++));
        }
        for (const TPage& p : FPages) {
            p.Group->setTitle(Tr(k++));
            for (QLabel* label : p.Labels) {
                label->setText(Tr(k++));
                label->setToolTip(Tr(k++));
            }
            for (QPushButton* button : p.Buttons) {
                button->setText(Tr(k++));
            }
            p.Edit->setPlaceholderText(Tr(k++));
            for (int i = 0; i < kMixedItems; ++i) {
                p.Combo->setItemText(i, Tr(k++));
            }
            for (int i = 0; i < kMixedColumns; ++i) {
                p.Table->horizontalHeaderItem(i)->setText(Tr(k++));
            }
            for (int i = 0; i < kMixedRows; ++i) {
                p.Table->verticalHeaderItem(i)->setText(Tr(k++));
            }
            p.Menu->setTitle(Tr(k++));
            for (QAction* action : p.Actions) {
                action->setText(Tr(k++));
                action->setToolTip(Tr(k++));
            }
        }
    }

    // Every text as the user sees it, read from the widgets, in the order of RetranslateUi.
    QStringList Texts() const {
        QStringList texts{windowTitle()};
        for (const TPage& p : FPages) {
            texts.append(FTabs->tabText(FTabs->indexOf(p.Page)));
        }
        for (const TPage& p : FPages) {
            texts.append(p.Group->title());
            for (const QLabel* label : p.Labels) {
                texts << label->text() << label->toolTip();
            }
            for (const QPushButton* button : p.Buttons) {
                texts.append(button->text());
            }
            texts.append(p.Edit->placeholderText());
            for (int i = 0; i < kMixedItems; ++i) {
                texts.append(p.Combo->itemText(i));
            }
            for (int i = 0; i < kMixedColumns; ++i) {
                texts.append(p.Table->horizontalHeaderItem(i)->text());
            }
            for (int i = 0; i < kMixedRows; ++i) {
                texts.append(p.Table->verticalHeaderItem(i)->text());
            }
            texts.append(p.Menu->title());
            for (const QAction* action : p.Actions) {
                texts << action->text() << action->toolTip();
            }
        }
        return texts;
    }

    // The texts in a language, under the value paths the localizer gives them, in the order of
    // Texts; translated(k) is the translation of text k.
    template <class Translate>
    static std::vector<TTranslated> Translations(int pages, Translate translated) {
        std::vector<TTranslated> texts;
        int k = 0;
        const auto add = [&](const String& path, int items) {
            TTranslated text{path, {}, {}};
            for (int i = 0; i < items; ++i, ++k) {
                text.Sources.append(MixedSource(k));
                text.Translations.append(translated(k));
            }
            texts.push_back(std::move(text));
        };
        add("windowTitle", 1);
        add("centralwidget.tabs.tabTexts", pages);
        for (int b = 0; b < pages; ++b) {
            const String n = std::to_string(b);
            const String group = "centralwidget.tabs.page" + n + ".group" + n + ".";
            add(group + "title", 1);
            for (int j = 0; j < kMixedLabels; ++j) {
                const String label = group + "label" + n + "_" + std::to_string(j);
                add(label + ".text", 1);
                add(label + ".toolTip", 1);
            }
            for (int j = 0; j < kMixedButtons; ++j) {
                add(group + "button" + n + "_" + std::to_string(j) + ".text", 1);
            }
            add(group + "edit" + n + ".placeholderText", 1);
            add(group + "combo" + n + ".items", kMixedItems);
            add(group + "table" + n + ".headerLabels", kMixedColumns);
            add(group + "table" + n + ".verticalHeaderLabels", kMixedRows);
            add("menubar.menu" + n + ".title", 1);
            for (int j = 0; j < kMixedActions; ++j) {
                const String action = "action" + n + "_" + std::to_string(j);
                add(action + ".text", 1);
                add(action + ".toolTip", 1);
            }
        }
        return texts;
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange && FRetranslates) {
            RetranslateUi();
        }
        QMainWindow::changeEvent(event);
    }

private:
    struct TPage {
        QWidget* Page;
        QGroupBox* Group;
        std::array<QLabel*, kMixedLabels> Labels;
        std::array<QPushButton*, kMixedButtons> Buttons;
        QLineEdit* Edit;
        QComboBox* Combo;
        QTableWidget* Table;
        QMenu* Menu;
        std::array<QAction*, kMixedActions> Actions;
    };

    template <class T>
    static T* Named(T* object, const QString& name) {
        object->setObjectName(name);
        return object;
    }

    // Page b as setupUi builds it: the widgets and their items, no texts yet.
    TPage MakePage(int b, QMenuBar* menubar) {
        const QString n = QString::number(b);
        TPage p{};
        p.Page = Named(new QWidget, "page" + n);
        auto* pageLayout = Named(new QVBoxLayout(p.Page), "pageLayout" + n);
        p.Group = Named(new QGroupBox(p.Page), "group" + n);
        pageLayout->addWidget(p.Group);
        auto* layout = Named(new QVBoxLayout(p.Group), "groupLayout" + n);
        for (int j = 0; j < kMixedLabels; ++j) {
            p.Labels[j] = Named(new QLabel(p.Group), QStringLiteral("label%1_%2").arg(b).arg(j));
            layout->addWidget(p.Labels[j]);
        }
        for (int j = 0; j < kMixedButtons; ++j) {
            p.Buttons[j] =
                Named(new QPushButton(p.Group), QStringLiteral("button%1_%2").arg(b).arg(j));
            layout->addWidget(p.Buttons[j]);
        }
        p.Edit = Named(new QLineEdit(p.Group), "edit" + n);
        p.Combo = Named(new QComboBox(p.Group), "combo" + n);
        for (int i = 0; i < kMixedItems; ++i) {
            p.Combo->addItem(QString());
        }
        p.Table = Named(new QTableWidget(kMixedRows, kMixedColumns, p.Group), "table" + n);
        for (int i = 0; i < kMixedColumns; ++i) {
            p.Table->setHorizontalHeaderItem(i, new QTableWidgetItem);
        }
        for (int i = 0; i < kMixedRows; ++i) {
            p.Table->setVerticalHeaderItem(i, new QTableWidgetItem);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{p.Edit, p.Combo, p.Table}) {
            layout->addWidget(w);
        }
        FTabs->addTab(p.Page, QString());
        p.Menu = Named(new QMenu(menubar), "menu" + n);
        menubar->addMenu(p.Menu);
        for (int j = 0; j < kMixedActions; ++j) {
            p.Actions[j] = Named(new QAction(this), QStringLiteral("action%1_%2").arg(b).arg(j));
            p.Menu->addAction(p.Actions[j]);
        }
        return p;
    }

    QString Tr(int k) const {
        return QCoreApplication::translate("MixedWindow", FSources[static_cast<size_t>(k)].constData(),
                                           nullptr);
    }

    QTabWidget* FTabs = nullptr;
    std::vector<TPage> FPages;
    std::vector<QByteArray> FSources; // by text, in UTF-8
    bool FRetranslates;
};

// --- What each window is switched to ---

// The labels: N labels, one language.
struct TLabelCase {
    using Window = TBenchWindow;
    static constexpr const char* kContext = "BenchWindow";
    static constexpr const char* kUnit = "per_widget";
    static constexpr int kSwitchSize = 10000;
    static std::vector<std::pair<QString, std::vector<TTranslated>>> Languages(int n) {
        return {{"german", LabelTexts(n)}};
    }
};

// The labels in two languages, German and French: for the switch from one language to another.
struct TTwoLanguagesCase : TLabelCase {
    static std::vector<std::pair<QString, std::vector<TTranslated>>> Languages(int n) {
        return {{"german", LabelTexts(n)},
                {"french", LabelTexts(n, QStringLiteral("Etiquette"),
                                      QStringLiteral("Astuce pour etiquette"))}};
    }
};

// The mixed window: N pages, Russian and Arabic.
struct TMixedCase {
    using Window = TMixedWindow;
    static constexpr const char* kContext = "MixedWindow";
    static constexpr const char* kUnit = "per_page";
    static constexpr int kSwitchSize = 10;
    static std::vector<std::pair<QString, std::vector<TTranslated>>> Languages(int n) {
        return {
            {"russian", TMixedWindow::Translations(
                            n, [](int k) { return QStringLiteral("Текст номер %1").arg(k); })},
            {"arabic", TMixedWindow::Translations(
                           n, [](int k) { return QStringLiteral("النص رقم %1").arg(k); })},
        };
    }
};

// A case's languages in both forms, and what the window shows in each.
template <class Case>
struct TCaseFiles {
    explicit TCaseFiles(int n) {
        for (const auto& [name, texts] : Case::Languages(n)) {
            Languages.push_back(std::make_unique<TLanguageFiles>(name, Case::kContext, texts));
            Shows.push_back(Shown(texts, true));
            Original = Shown(texts, false);
        }
    }

    std::vector<std::unique_ptr<TLanguageFiles>> Languages;
    std::vector<QStringList> Shows; // by language
    QStringList Original;
};

// The localizer's way: the window bound to a localizer whose source knows the language files, with
// or without a handler of OnPropertyLocalizing (which changes nothing).
template <class Case, bool Handler = false>
class TLocalizerWay {
public:
    TLocalizerWay(const TCaseFiles<Case>& files, int n)
        : FWindow(n, false), FSource(Create<TXoLanguageSource>(nullptr)),
          FLocalizer(Create<TXoQtLocalizer>(nullptr)), FLanguages(files.Languages.size()) {
        for (size_t i = 0; i < FLanguages; ++i) {
            FSource->Languages()->Add("L" + std::to_string(i) + "=" + files.Languages[i]->Lng);
        }
        if (Handler) {
            FLocalizer->OnPropertyLocalizing = [this](TObject*, QObject*, const String&, String&,
                                                      bool&) { ++FHandled; };
        }
        FLocalizer->SetWindow(&FWindow);
        FLocalizer->SetSource(FSource.get());
        for (size_t i = 0; i < FLanguages; ++i) {
            FSource->SetActiveLanguage(static_cast<int>(i));
            Expect(FWindow.Texts() == files.Shows[i], "the localizer did not switch");
        }
        FSource->SetActiveLanguage(-1);
        Expect(FWindow.Texts() == files.Original, "the localizer did not restore");
        Expect(Handler == (FHandled > 0), "the handler was not called");
    }

    // To each language in turn, and back.
    __attribute__((noinline)) void SwitchOnce() {
        for (size_t i = 0; i < FLanguages; ++i) {
            FSource->SetActiveLanguage(static_cast<int>(i));
        }
        FSource->SetActiveLanguage(-1);
        DeliverLayoutRequests();
    }

    const typename Case::Window& Window() const { return FWindow; }
    // What the window shows after SwitchOnce.
    static const QStringList& SwitchEnd(const TCaseFiles<Case>& files) { return files.Original; }

protected:
    typename Case::Window FWindow;
    TOwned<TXoLanguageSource> FSource;
    TOwned<TXoQtLocalizer> FLocalizer;
    size_t FLanguages;
    long FHandled = 0;
};

template <class Case>
using THandlerWay = TLocalizerWay<Case, true>;

// The localizer's way between languages: from the second language to the first, never through
// the original language.
template <class Case>
class TBetweenWay : public TLocalizerWay<Case> {
public:
    TBetweenWay(const TCaseFiles<Case>& files, int n) : TLocalizerWay<Case>(files, n) {
        this->FSource->SetActiveLanguage(0);
    }

    __attribute__((noinline)) void SwitchOnce() {
        this->FSource->SetActiveLanguage(1);
        this->FSource->SetActiveLanguage(0);
        DeliverLayoutRequests();
    }

    static const QStringList& SwitchEnd(const TCaseFiles<Case>& files) { return files.Shows[0]; }
};

// Qt's way: the window retranslates itself when a translator of a .qm file comes or goes; a switch
// from one language to the next replaces the translator, as a program does.
template <class Case>
class TQtWay {
public:
    TQtWay(const TCaseFiles<Case>& files, int n) : FWindow(n, true) {
        for (const auto& language : files.Languages) {
            FQms.push_back(language->Qm);
        }
        for (size_t i = 0; i < FQms.size(); ++i) {
            SwitchTo(FQms[i]);
            Expect(FWindow.Texts() == files.Shows[i], "the translator did not switch");
        }
        SwitchTo(QString());
        Expect(FWindow.Texts() == files.Original, "the translator did not restore");
    }

    // To each language in turn, and back.
    __attribute__((noinline)) void SwitchOnce() {
        for (const QString& qm : FQms) {
            SwitchTo(qm);
        }
        SwitchTo(QString());
        DeliverLayoutRequests();
    }

    const typename Case::Window& Window() const { return FWindow; }
    static const QStringList& SwitchEnd(const TCaseFiles<Case>& files) { return files.Original; }

private:
    // The translator of the .qm file in place of the one installed (none for an empty name).
    void SwitchTo(const QString& qm) {
        if (FTranslator != nullptr) {
            QCoreApplication::removeTranslator(FTranslator.get());
            FTranslator.reset();
        }
        if (!qm.isEmpty()) {
            FTranslator = std::make_unique<QTranslator>();
            Expect(FTranslator->load(qm), "the .qm file did not load");
            QCoreApplication::installTranslator(FTranslator.get());
        }
        DeliverLanguageChange();
    }

    std::vector<QString> FQms;
    std::unique_ptr<QTranslator> FTranslator;
    typename Case::Window FWindow;
};

template <template <class> class Way, class Case>
void BM_Switch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TCaseFiles<Case> files(n);
    Way<Case> way(files, n);
    for (auto _ : state) {
        way.SwitchOnce();
    }
    Expect(way.Window().Texts() == Way<Case>::SwitchEnd(files), "a switch did not end as meant");
    state.counters[Case::kUnit] = benchmark::Counter(
        static_cast<double>(n),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Case>
using TPlainWay = TLocalizerWay<Case>;

void BM_Switch_XoQtLocalizer(benchmark::State& state) {
    BM_Switch<TPlainWay, TLabelCase>(state);
}
void BM_Switch_QtTranslator(benchmark::State& state) {
    BM_Switch<TQtWay, TLabelCase>(state);
}
void BM_SwitchBetweenLanguages_XoQtLocalizer(benchmark::State& state) {
    BM_Switch<TBetweenWay, TTwoLanguagesCase>(state);
}
void BM_MixedSwitch_XoQtLocalizer(benchmark::State& state) {
    BM_Switch<TPlainWay, TMixedCase>(state);
}
void BM_MixedSwitch_XoQtLocalizerHandler(benchmark::State& state) {
    BM_Switch<THandlerWay, TMixedCase>(state);
}
void BM_MixedSwitch_QtTranslator(benchmark::State& state) {
    BM_Switch<TQtWay, TMixedCase>(state);
}

BENCHMARK(BM_Switch_XoQtLocalizer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch_QtTranslator)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchBetweenLanguages_XoQtLocalizer)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedSwitch_XoQtLocalizer)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedSwitch_XoQtLocalizerHandler)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedSwitch_QtTranslator)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// --switches=N: N switches of the case's window one way, nothing else timed or run.
template <template <class> class Way, class Case>
void SwitchTimes(int times) {
    TCaseFiles<Case> files(Case::kSwitchSize);
    Way<Case> way(files, Case::kSwitchSize);
    for (int i = 0; i < times; ++i) {
        way.SwitchOnce();
    }
}

template <class Case>
void SwitchTimes(int times, bool qt, bool handler) {
    if (qt) {
        SwitchTimes<TQtWay, Case>(times);
    } else if (handler) {
        SwitchTimes<THandlerWay, Case>(times);
    } else {
        SwitchTimes<TPlainWay, Case>(times);
    }
}

bool Flag(int argc, char** argv, std::string_view flag) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == flag) {
            return true;
        }
    }
    return false;
}

// The number of switches asked for on the command line, or -1 (then the benchmarks run).
int SwitchesAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).rfind("--switches=", 0) == 0) {
            return std::atoi(argv[i] + std::strlen("--switches="));
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (const int times = SwitchesAsked(argc, argv); times >= 0) {
        QApplication app(argc, argv);
        const bool qt = Flag(argc, argv, "--qt");
        const bool handler = Flag(argc, argv, "--handler");
        if (Flag(argc, argv, "--between")) {
            SwitchTimes<TBetweenWay, TTwoLanguagesCase>(times);
        } else if (Flag(argc, argv, "--mixed")) {
            SwitchTimes<TMixedCase>(times, qt, handler);
        } else {
            SwitchTimes<TLabelCase>(times, qt, handler);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
