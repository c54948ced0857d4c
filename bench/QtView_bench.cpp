// A language switch of a form of N buttons (a Caption and a Hint each) side by side: headless,
// with the Qt view attached and the form shown offscreen, and the floor, Qt's own setText and
// setToolTip over the same widgets with the same texts. One iteration switches to the language
// and back, so every text changes twice. Nothing is painted: the event loop never runs, but the
// layout requests that Qt posts are delivered after every iteration (Qt would, before painting),
// with the view and in the floor alike, so that they do not pile up.
//
// Two more switches, run after the floor so that they leave its conditions alone, show where the
// view's cost goes, with the same widgets shown: one next to a view that ignores every notice (what
// the widgets' presence costs the model), and one next to a bare binding that only converts each
// text and sets it, its widgets in a flat table (no binding can do less and keep the widgets equal
// to the model). Each prints its excess over the headless switch in floors. Every form made and
// freed leaves the heap more scattered, which slows the switches that follow: compare the view and
// the bare binding each run alone after the headless switch (--benchmark_filter).
//
// Run it with QT_QPA_PLATFORM=offscreen (the program sets it when unset).
#include "gui/QtView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include <algorithm>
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

    void Switch() {
        Source->SetActiveLanguage(0);
        Source->SetActiveLanguage(-1);
    }
};

// CPU milliseconds per iteration of the headless and the view benchmarks by size, for the
// floor's ratio counter.
std::map<int64_t, double> HeadlessMs;
std::map<int64_t, double> ViewMs;
std::map<int64_t, double> FloorMs;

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
            bench.Switch();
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
        if (change.ViewSlot == 0 || change.ViewSlot >= FWidgets.size()) {
            return;
        }
        auto* control = static_cast<TControl*>(change.Sender); // only controls have slots
        auto* button = static_cast<QPushButton*>(FWidgets[change.ViewSlot]);
        if (change.Property == "Caption") {
            const String& caption = control->Caption();
            button->setText(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
        } else if (change.Property == "Hint") {
            const String& hint = control->Hint();
            button->setToolTip(QString::fromUtf8(hint.data(), qsizetype(hint.size())));
        }
    }

private:
    std::vector<QWidget*> FWidgets;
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

// A measured switch next to the stand-in view TStandInView instead of the Qt view.
template <class TStandInView>
void BM_Switch_StandIn(benchmark::State& state) {
    std::map<int64_t, double> ms;
    TStandInView view;
    SwitchShown(state, ms, &view);
    SetExcessInFloors(state, "excess_in_floors", ms);
}

// The floor: the same widgets, the same texts (as UTF-8, converted as the view must), set with
// Qt's own calls and nothing else.
void BM_Floor_QtSetText(benchmark::State& state) {
    AttachView(View);
    TShownForm bench(static_cast<int>(state.range(0)));
    bench.Form->Show();
    std::vector<QPushButton*> buttons;
    std::vector<String> texts[2];
    for (int i = 0; i < bench.Form->ControlCount(); ++i) {
        TControl* control = bench.Form->Controls(i);
        buttons.push_back(static_cast<QPushButton*>(View->Widget(control)));
        texts[0].push_back(Format("Beschriftung %d", i));
        texts[0].push_back(Format("Hinweis %d", i));
        texts[1].push_back(control->Caption());
        texts[1].push_back(control->Hint());
    }
    QApplication::processEvents();
    const double start = CpuMs();
    for (auto _ : state) {
        for (const auto& language : texts) {
            for (size_t i = 0; i < buttons.size(); ++i) {
                const String& caption = language[2 * i];
                const String& hint = language[2 * i + 1];
                buttons[i]->setText(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
                buttons[i]->setToolTip(QString::fromUtf8(hint.data(), qsizetype(hint.size())));
            }
        }
        DeliverLayoutRequests();
    }
    PerComponent(state);
    // What the view adds to the headless switch, in floors (the goal is at most 1), when the
    // headless and the view benchmarks of this size ran before in this run.
    FloorMs[state.range(0)] = (CpuMs() - start) / static_cast<double>(state.iterations());
    SetExcessInFloors(state, "view_excess_in_floors", ViewMs);
}

BENCHMARK(BM_Switch_Headless)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch_QtView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_QtSetText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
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
