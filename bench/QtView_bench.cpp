// A language switch of a form of N buttons (a Caption and a Hint each) side by side: headless,
// with the Qt view attached and the form shown offscreen, and the floor, Qt's own setText and
// setToolTip over the same widgets with the same texts. One iteration switches to the language
// and back, so every text changes twice. Nothing is painted: the event loop never runs, but the
// layout requests that Qt posts are delivered after every iteration (Qt would, before painting),
// with the view and in the floor alike, so that they do not pile up.
//
// The floor runs Qt's calls back to back, with Qt's data warm. In a switch they run after the
// model's own work, which has evicted that data: a second floor measures the headless switch
// followed, after each of its two halves, by the floor's loop over the changed texts. It is the
// sum the bound names, measured as one run, and the view's switch is also given as a multiple of it.
//
// More switches, run after the floors so that they leave their conditions alone, show where the
// view's cost goes, with the same widgets shown: one next to a view that ignores every notice (what
// the widgets' presence costs the model); one next to a bare binding that only converts each
// text and sets it, its widgets in a flat table (no binding can do less and keep the widgets equal
// to the model); and one next to a binding that does the same only when each half of the switch
// has ended (what leaving the widgets behind the model during a switch would gain). Each prints
// its excess over the headless switch in floors and its multiple of the second floor. Every form
// made and freed leaves the heap more scattered, which slows the switches that follow: compare
// them each run alone (--benchmark_filter).
//
// Run it with QT_QPA_PLATFORM=offscreen (the program sets it when unset).
#include "gui/QtView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "bench/ButtonForm.h"

namespace {

using namespace xo;

gui::TQtView* View = nullptr;

// The localizer benchmarks' form, its buttons placed on a grid with their hints shown, past its
// start-up assignment; one switch goes to the language and back.
struct TShownForm : xo::bench::TBenchForm {
    explicit TShownForm(int n) : TBenchForm(n) {
        Form->SetBounds(0, 0, 800, 600);
        for (int i = 0; i < n; ++i) {
            auto* button = static_cast<TButton*>(Form->Components(i));
            button->SetBounds((i % 10) * 80, (i / 10) % 30 * 20, 75, 20);
            button->SetShowHint(true);
            button->SetParent(Form.get());
        }
        Source->SetActiveLanguage(-1);
    }

    // The switch, with afterEach(half) called when each half has ended (0: the language, 1: the
    // original texts again).
    template <class F>
    void Switch(F afterEach) {
        Source->SetActiveLanguage(0);
        afterEach(0);
        Source->SetActiveLanguage(-1);
        afterEach(1);
    }
    void Switch() {
        Switch([](int) {});
    }
};

// CPU milliseconds per iteration of the headless and the view benchmarks by size, for the
// floor's ratio counter.
std::map<int64_t, double> HeadlessMs;
std::map<int64_t, double> ViewMs;
std::map<int64_t, double> FloorMs;
std::map<int64_t, double> SwitchThenFloorMs;

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times the benchmark's loop as the library does (this thread's CPU time), per iteration.
class TCpuTimer {
public:
    TCpuTimer(benchmark::State& state, std::map<int64_t, double>& into)
        : FState(state), FInto(into), FStart(CpuMs()) {}
    ~TCpuTimer() {
        if (FState.iterations() > 0) {
            FInto[FState.range(0)] =
                (CpuMs() - FStart) / static_cast<double>(FState.iterations());
        }
    }

private:
    benchmark::State& FState;
    std::map<int64_t, double>& FInto;
    double FStart;
};

void DeliverLayoutRequests() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void PerComponent(benchmark::State& state) {
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate |
                               benchmark::Counter::kInvert);
}

void BM_Switch_Headless(benchmark::State& state) {
    AttachView(nullptr);
    TShownForm bench(static_cast<int>(state.range(0)));
    {
        TCpuTimer timer(state, HeadlessMs);
        for (auto _ : state) {
            bench.Switch();
        }
    }
    AttachView(View);
    PerComponent(state);
}

// A view that stands in for the Qt view during the measured switches.
class TStandIn : public TView {
public:
    // The form is shown, its widgets made by the Qt view.
    virtual void Shown(TCustomForm& form) { (void)form; }
    // A half of the switch has ended.
    virtual void HalfEnded() {}
};

// Shows the form through the Qt view, then attaches `view` (the Qt view itself when null) for the
// measured switches.
void SwitchShown(benchmark::State& state, std::map<int64_t, double>& into, TStandIn* view) {
    AttachView(View);
    TShownForm bench(static_cast<int>(state.range(0)));
    bench.Form->Show();
    QApplication::processEvents(); // the first showing, painted once before measuring
    if (view != nullptr) {
        view->Shown(*bench.Form);
        AttachView(view);
    }
    {
        TCpuTimer timer(state, into);
        for (auto _ : state) {
            bench.Switch([view](int) {
                if (view != nullptr) {
                    view->HalfEnded();
                }
            });
            DeliverLayoutRequests();
        }
    }
    AttachView(View);
    PerComponent(state);
}

void BM_Switch_QtView(benchmark::State& state) {
    SwitchShown(state, ViewMs, nullptr);
}

class TIgnoringView : public TStandIn {
public:
    void Changed(const TViewChange&) override {}
};

// Converts a changed Caption or Hint and sets it, nothing else; the widgets are found by the
// slots the Qt view gave their controls.
class TBareView : public TStandIn {
public:
    void Shown(TCustomForm& form) override {
        for (int i = 0; i < form.ControlCount(); ++i) {
            TControl* control = form.Controls(i);
            FWidgets.resize(std::max<size_t>(FWidgets.size(), control->ViewSlot() + 1));
            FWidgets[control->ViewSlot()] = View->Widget(control);
        }
    }

    void Changed(const TViewChange& change) override {
        if (change.Property == "Caption") {
            Set(change.Sender, change.ViewSlot, true);
        } else if (change.Property == "Hint") {
            Set(change.Sender, change.ViewSlot, false);
        }
    }

protected:
    // Sets the Caption (else the Hint) of the control a notice was about.
    void Set(TObject* sender, std::uint32_t slot, bool caption) {
        if (slot == 0 || slot >= FWidgets.size()) {
            return;
        }
        auto* control = static_cast<TControl*>(sender); // only controls have slots
        auto* button = static_cast<QPushButton*>(FWidgets[slot]);
        const String& text = caption ? control->Caption() : control->Hint();
        const QString converted = QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (caption) {
            button->setText(converted);
        } else {
            button->setToolTip(converted);
        }
    }

private:
    std::vector<QWidget*> FWidgets;
};

// The bare binding, setting the changed texts only when each half of the switch has ended. The
// widgets lag behind the model during a switch, which a view may not let them do: this shows what
// that would gain.
class TDeferringView : public TBareView {
public:
    void Changed(const TViewChange& change) override {
        const bool caption = change.Property == "Caption";
        if (caption || change.Property == "Hint") {
            FPending.push_back(TPending{change.Sender, change.ViewSlot, caption});
        }
    }

    void HalfEnded() override {
        for (const TPending& pending : FPending) {
            Set(pending.Sender, pending.Slot, pending.Caption);
        }
        FPending.clear();
    }

private:
    struct TPending {
        TObject* Sender;
        std::uint32_t Slot;
        bool Caption;
    };
    std::vector<TPending> FPending;
};

// Sets the counter `name` to what a switch of this size (`ms`) costs beyond the headless one, in
// floors, when the headless switch and the floor of this size ran before in this run.
void SetExcessInFloors(benchmark::State& state, const char* name,
                       const std::map<int64_t, double>& ms) {
    const auto headless = HeadlessMs.find(state.range(0));
    const auto floor = FloorMs.find(state.range(0));
    const auto switched = ms.find(state.range(0));
    if (headless != HeadlessMs.end() && floor != FloorMs.end() && switched != ms.end() &&
        floor->second > 0) {
        state.counters[name] = (switched->second - headless->second) / floor->second;
    }
}

// Sets the counter `name` to a switch of this size (`ms`) as a multiple of the second floor, when
// both ran before in this run.
void SetInSecondFloors(benchmark::State& state, const char* name,
                       const std::map<int64_t, double>& ms) {
    const auto floor = SwitchThenFloorMs.find(state.range(0));
    const auto switched = ms.find(state.range(0));
    if (floor != SwitchThenFloorMs.end() && switched != ms.end() && floor->second > 0) {
        state.counters[name] = switched->second / floor->second;
    }
}

// A measured switch next to the stand-in view TStandInView instead of the Qt view.
template <class TStandInView>
void BM_Switch_StandIn(benchmark::State& state) {
    std::map<int64_t, double> ms;
    TStandInView view;
    SwitchShown(state, ms, &view);
    SetExcessInFloors(state, "excess_in_floors", ms);
    SetInSecondFloors(state, "in_second_floors", ms);
}

// The floors' widgets and texts: the buttons of a form the Qt view shows, with the texts of each
// half of the switch (as UTF-8, converted as the view must).
class TFloorTexts {
public:
    // Shows the form through the Qt view, painted once, and takes its buttons and their texts.
    explicit TFloorTexts(TShownForm& bench) {
        TForm& form = *bench.Form;
        form.Show();
        for (int i = 0; i < form.ControlCount(); ++i) {
            TControl* control = form.Controls(i);
            FButtons.push_back(static_cast<QPushButton*>(View->Widget(control)));
            FTexts[0].push_back(Format("Beschriftung %d", i));
            FTexts[0].push_back(Format("Hinweis %d", i));
            FTexts[1].push_back(control->Caption());
            FTexts[1].push_back(control->Hint());
        }
        QApplication::processEvents();
    }

    // Sets the texts of one half (0: the language, 1: the original texts) with Qt's own calls and
    // nothing else.
    void Set(int half) {
        const std::vector<String>& texts = FTexts[half];
        for (size_t i = 0; i < FButtons.size(); ++i) {
            const String& caption = texts[2 * i];
            const String& hint = texts[2 * i + 1];
            FButtons[i]->setText(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
            FButtons[i]->setToolTip(QString::fromUtf8(hint.data(), qsizetype(hint.size())));
        }
    }

private:
    std::vector<QPushButton*> FButtons;
    std::vector<String> FTexts[2];
};

// The floor: the same widgets, the same texts, set with Qt's own calls and nothing else.
void BM_Floor_QtSetText(benchmark::State& state) {
    AttachView(View);
    TShownForm bench(static_cast<int>(state.range(0)));
    TFloorTexts floor(bench);
    const double start = CpuMs();
    for (auto _ : state) {
        floor.Set(0);
        floor.Set(1);
        DeliverLayoutRequests();
    }
    PerComponent(state);
    // What the view adds to the headless switch, in floors (the goal is at most 1), when the
    // headless and the view benchmarks of this size ran before in this run.
    FloorMs[state.range(0)] = (CpuMs() - start) / static_cast<double>(state.iterations());
    SetExcessInFloors(state, "view_excess_in_floors", ViewMs);
}

// The second floor: the headless switch (no view attached), each half followed by the floor's
// calls for the texts it changed.
void BM_Floor_SwitchThenQtSetText(benchmark::State& state) {
    AttachView(View);
    TShownForm bench(static_cast<int>(state.range(0)));
    TFloorTexts floor(bench);
    AttachView(nullptr);
    {
        TCpuTimer timer(state, SwitchThenFloorMs);
        for (auto _ : state) {
            bench.Switch([&floor](int half) { floor.Set(half); });
            DeliverLayoutRequests();
        }
    }
    AttachView(View);
    PerComponent(state);
    SetInSecondFloors(state, "view_in_second_floors", ViewMs);
}

BENCHMARK(BM_Switch_Headless)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch_QtView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_QtSetText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_SwitchThenQtSetText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Switch_StandIn, TIgnoringView)
    ->Name("BM_Switch_IgnoringView")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Switch_StandIn, TBareView)
    ->Name("BM_Switch_BareView")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Switch_StandIn, TDeferringView)
    ->Name("BM_Switch_DeferringView")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    benchmark::Initialize(&argc, argv);
    Application()->Initialize();
    gui::TQtView view(argc, argv);
    View = &view;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
