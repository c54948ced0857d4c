// Switching a Qt window of N named labels (a text and a tool tip each) to a language and back,
// side by side: through the Qt window localizer and a language file, and Qt's own way, a
// QTranslator loaded from a .qm file that lrelease made, installed so that every widget receives
// LanguageChange, and a retranslateUi that sets every text through QCoreApplication::translate.
// Both windows are real widgets, shown offscreen; both switches read their file anew each time.
// As in the Qt view's benchmark, the layout requests Qt posts are delivered after every iteration.
// A third benchmark switches the localizer's window between two languages (German and French
// files), never through the original language.
//
// Run it with QT_QPA_PLATFORM=offscreen (the program sets it when unset).
//
// The host's timings swing by a factor of two from minute to minute, too much to tell a change of a
// few percent. With --switches=N (and --qt for Qt's way) the program instead switches a window of
// 10,000 labels N times and ends, for counting the instructions of the switches, which do not
// swing:
//   valgrind --tool=callgrind --toggle-collect='*SwitchOnce*' build/bench/XoQtLocal_bench --switches=3
// and with --between the switches go from German to French and back instead.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTranslator>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gui/XoQtLocal.h"
#include "suite/XoLocalSource.h"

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

    const QLabel* Label(int i) const { return FLabels[static_cast<size_t>(i)]; }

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

// The language in both forms: a language file for the localizer, a .ts file compiled by lrelease
// into a .qm file for Qt's way.
class TLanguageFiles {
public:
    explicit TLanguageFiles(int n) {
        Lng = (FFolder.path() + "/german.lng").toStdString();
        OtherLng = (FFolder.path() + "/french.lng").toStdString();
        Qm = FFolder.path() + "/german.qm";
        QFile lng(QString::fromStdString(Lng));
        QFile other(QString::fromStdString(OtherLng));
        QFile ts(FFolder.path() + "/german.ts");
        if (!lng.open(QIODevice::WriteOnly) || !other.open(QIODevice::WriteOnly) ||
            !ts.open(QIODevice::WriteOnly)) {
            std::abort();
        }
        QTextStream l(&lng);
        QTextStream o(&other);
        QTextStream t(&ts);
        l << "[BenchWindow]\n";
        o << "[BenchWindow]\n";
        t << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
             "<TS version=\"2.1\" language=\"de_DE\">\n<context>\n<name>BenchWindow</name>\n";
        for (int i = 0; i < n; ++i) {
            l << "label" << i << ".text=\"Beschriftung " << i << "\"\n";
            l << "label" << i << ".toolTip=\"Hinweis zu Beschriftung " << i << "\"\n";
            o << "label" << i << ".text=\"Etiquette " << i << "\"\n";
            o << "label" << i << ".toolTip=\"Astuce pour etiquette " << i << "\"\n";
            t << "<message><source>" << TextOf(i) << "</source><translation>Beschriftung " << i
              << "</translation></message>\n";
            t << "<message><source>" << TipOf(i) << "</source><translation>Hinweis zu Beschriftung "
              << i << "</translation></message>\n";
        }
        t << "</context>\n</TS>\n";
        l.flush();
        o.flush();
        t.flush();
        lng.close();
        other.close();
        ts.close();
        QProcess lrelease;
        lrelease.start(XO_LRELEASE, {"-silent", ts.fileName(), "-qm", Qm});
        if (!lrelease.waitForFinished(120000) || lrelease.exitCode() != 0 || !QFile::exists(Qm)) {
            std::fprintf(stderr, "lrelease failed: %s\n", lrelease.readAllStandardError().data());
            std::abort();
        }
    }

    String Lng;
    String OtherLng; // French, for the localizer only
    QString Qm;

private:
    QTemporaryDir FFolder;
};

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

bool ShowsLanguage(const TBenchWindow& window, int n) {
    return window.Label(n - 1)->toolTip() ==
           QStringLiteral("Hinweis zu Beschriftung %1").arg(n - 1);
}

bool ShowsOriginal(const TBenchWindow& window, int n) {
    return window.Label(n - 1)->text() == TextOf(n - 1);
}

bool ShowsFrench(const TBenchWindow& window, int n) {
    return window.Label(n - 1)->toolTip() == QStringLiteral("Astuce pour etiquette %1").arg(n - 1);
}

// The localizer's way: the window bound to a localizer whose source knows the language file.
class TLocalizerWay {
public:
    TLocalizerWay(const TLanguageFiles& files, int n)
        : FWindow(n, false), FSource(Create<TXoLanguageSource>(nullptr)),
          FLocalizer(Create<TXoQtLocalizer>(nullptr)) {
        FSource->Languages()->Add("Deutsch=" + files.Lng);
        FLocalizer->SetWindow(&FWindow);
        FLocalizer->SetSource(FSource.get());
        FSource->SetActiveLanguage(0);
        Expect(ShowsLanguage(FWindow, n), "the localizer did not switch");
        FSource->SetActiveLanguage(-1);
        Expect(ShowsOriginal(FWindow, n), "the localizer did not restore");
    }

    // To the language and back.
    __attribute__((noinline)) void SwitchOnce() {
        FSource->SetActiveLanguage(0);
        FSource->SetActiveLanguage(-1);
        DeliverLayoutRequests();
    }

    const TBenchWindow& Window() const { return FWindow; }

protected:
    TBenchWindow FWindow;
    TOwned<TXoLanguageSource> FSource;
    TOwned<TXoQtLocalizer> FLocalizer;
};

// The localizer's window switched between two languages: German, then French, once each per
// iteration. Ends in German.
class TBetweenLanguagesWay : public TLocalizerWay {
public:
    TBetweenLanguagesWay(const TLanguageFiles& files, int n) : TLocalizerWay(files, n) {
        FSource->Languages()->Add("Francais=" + files.OtherLng);
        FSource->SetActiveLanguage(1);
        Expect(ShowsFrench(FWindow, n), "the localizer did not switch to the second language");
        FSource->SetActiveLanguage(0);
        Expect(ShowsLanguage(FWindow, n), "the localizer did not switch back");
    }

    __attribute__((noinline)) void SwitchOnce() {
        FSource->SetActiveLanguage(1);
        FSource->SetActiveLanguage(0);
        DeliverLayoutRequests();
    }

    bool Shows(int n) const { return ShowsLanguage(FWindow, n); }
};

// Qt's way: the window retranslates itself when a translator of the .qm file comes or goes.
class TQtWay {
public:
    TQtWay(const TLanguageFiles& files, int n) : FQm(files.Qm), FWindow(n, true) {
        QTranslator translator;
        Expect(translator.load(FQm), "the .qm file did not load");
        QCoreApplication::installTranslator(&translator);
        DeliverLanguageChange();
        Expect(ShowsLanguage(FWindow, n), "the translator did not switch");
        QCoreApplication::removeTranslator(&translator);
        DeliverLanguageChange();
        Expect(ShowsOriginal(FWindow, n), "the translator did not restore");
    }

    // To the language and back.
    __attribute__((noinline)) void SwitchOnce() {
        auto translator = std::make_unique<QTranslator>();
        Expect(translator->load(FQm), "the .qm file did not load");
        QCoreApplication::installTranslator(translator.get());
        DeliverLanguageChange();
        QCoreApplication::removeTranslator(translator.get());
        DeliverLanguageChange();
        DeliverLayoutRequests();
    }

    const TBenchWindow& Window() const { return FWindow; }

private:
    QString FQm;
    TBenchWindow FWindow;
};

template <class Way>
void BM_Switch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TLanguageFiles files(n);
    Way way(files, n);
    for (auto _ : state) {
        way.SwitchOnce();
    }
    if constexpr (std::is_same_v<Way, TBetweenLanguagesWay>) {
        Expect(way.Shows(n), "a switch did not show the language");
    } else {
        Expect(ShowsOriginal(way.Window(), n), "a switch did not restore");
    }
    state.counters["per_widget"] = benchmark::Counter(
        static_cast<double>(n),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Switch_XoQtLocalizer(benchmark::State& state) {
    BM_Switch<TLocalizerWay>(state);
}
void BM_Switch_QtTranslator(benchmark::State& state) {
    BM_Switch<TQtWay>(state);
}
void BM_SwitchBetweenLanguages_XoQtLocalizer(benchmark::State& state) {
    BM_Switch<TBetweenLanguagesWay>(state);
}

BENCHMARK(BM_Switch_XoQtLocalizer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch_QtTranslator)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchBetweenLanguages_XoQtLocalizer)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// --switches=N [--labels=L] [--qt | --between]: N switches of L labels (10,000 unless given) one
// way, nothing else timed or run.
template <class Way>
void SwitchTimes(int times, int labels) {
    TLanguageFiles files(labels);
    Way way(files, labels);
    for (int i = 0; i < times; ++i) {
        way.SwitchOnce();
    }
}

// The number of switches asked for on the command line, or -1 (then the benchmarks run).
int SwitchesAsked(int argc, char** argv, bool& qt, bool& between, int& labels) {
    int times = -1;
    labels = 10000;
    qt = false;
    between = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.rfind("--switches=", 0) == 0) {
            times = std::atoi(argv[i] + std::strlen("--switches="));
        } else if (arg == "--qt") {
            qt = true;
        } else if (arg.rfind("--labels=", 0) == 0) {
            labels = std::atoi(argv[i] + std::strlen("--labels="));
        } else if (arg == "--between") {
            between = true;
        }
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    bool qt = false;
    bool between = false;
    int labels = 0;
    if (const int times = SwitchesAsked(argc, argv, qt, between, labels); times >= 0) {
        QApplication app(argc, argv);
        if (qt) {
            SwitchTimes<TQtWay>(times, labels);
        } else if (between) {
            SwitchTimes<TBetweenLanguagesWay>(times, labels);
        } else {
            SwitchTimes<TLocalizerWay>(times, labels);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
