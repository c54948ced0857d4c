// Whole forms, headless:
// - Switch: a form of N buttons (Caption and Hint each; 1,000 and 10,000) switched between two
//   language files, the form localizer bound to a TXoLanguageSource; one iteration is two
//   switches. The "per_string" counter is the time per string written (2N per switch). The same
//   with the section handed over by an in-memory source (TXoUserLanguageSource) shows what the
//   file costs.
// - Build: creating a form of N named buttons and freeing it. "per_component" is the time per
//   button; "over_1k" the per-button time over that at 1,000 buttons (linear when about 1).
#include "suite/XoFormLocal.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>

#include "bench/FileFloor.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUserSource.h"

namespace {

using namespace xo;
using namespace xo::bench;

String SectionOf(int components, const char* caption, const char* hint) {
    String text = "[Form1]\r\n";
    for (int i = 0; i < components; ++i) {
        text += Format("Button%d.Caption=\"%s %d\"\r\n", i, caption, i);
        text += Format("Button%d.Hint=\"%s %d\"\r\n", i, hint, i);
    }
    return text + "\r\n";
}

TOwned<TForm> ButtonForm(int n) {
    auto form = MakeOwned<TForm>(nullptr);
    form->SetName("Form1");
    for (int i = 0; i < n; ++i) {
        auto* button = Create<TButton>(form.get());
        button->SetName(Format("Button%d", i));
        button->SetCaption(Format("Caption %d", i));
        button->SetHint(Format("Hint %d", i));
    }
    return form;
}

// One iteration: to French and back to German, both switches between two languages. Not inlined,
// so that callgrind can count its instructions alone (timings on a busy host swing too much to
// tell a change of a few percent):
//   valgrind --tool=callgrind --toggle-collect='*SwitchBetween*' build/bench/FormSwitch_bench
//       --benchmark_filter=BM_Switch_LanguageFiles/10000 --benchmark_min_time=0
// (one command line) runs one iteration.
__attribute__((noinline)) void SwitchBetween(TXoCustomLanguageSource& source) {
    source.SetActiveLanguage(1);
    source.SetActiveLanguage(0);
}

void PerString(benchmark::State& state) {
    state.counters["per_string"] = benchmark::Counter(
        2.0 * 2.0 * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Switch_LanguageFiles(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    auto form = ButtonForm(components);
    auto* localizer = Create<TXoFormLocalizer>(form.get());
    auto source = MakeOwned<TXoLanguageSource>(nullptr);
    source->Languages()->Add("German=" + BenchFile("xo_switch_de_", components, [](int n) {
                                 return SectionOf(n, "Beschriftung", "Hinweis");
                             }));
    source->Languages()->Add("French=" + BenchFile("xo_switch_fr_", components, [](int n) {
                                 return SectionOf(n, "Libelle", "Astuce");
                             }));
    source->SetActiveLanguage(-1); // arms the notifications
    localizer->SetSource(source.get());
    source->SetActiveLanguage(0);
    for (auto _ : state) {
        SwitchBetween(*source);
    }
    if (static_cast<TButton*>(form->FindComponent("Button7"))->Caption() != "Beschriftung 7") {
        state.SkipWithError("the form was not localized");
    }
    PerString(state);
}

void BM_Switch_InMemory(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    auto form = ButtonForm(components);
    auto* localizer = Create<TXoFormLocalizer>(form.get());
    TStringList german;
    TStringList french;
    for (int i = 0; i < components; ++i) {
        german.Add(Format("Button%d.Caption=Beschriftung %d", i, i));
        german.Add(Format("Button%d.Hint=Hinweis %d", i, i));
        french.Add(Format("Button%d.Caption=Libelle %d", i, i));
        french.Add(Format("Button%d.Hint=Astuce %d", i, i));
    }
    auto source = MakeOwned<TXoUserLanguageSource>(nullptr);
    source->Languages()->Add("German=de");
    source->Languages()->Add("French=fr");
    source->OnLoadStrings = [&](TObject*, TStrings* strings) {
        strings->AddStrings(source->ActiveLanguage() == 0 ? german : french);
    };
    source->SetActiveLanguage(-1);
    localizer->SetSource(source.get());
    source->SetActiveLanguage(0);
    for (auto _ : state) {
        SwitchBetween(*source);
    }
    PerString(state);
}

std::map<int, double>& BuildNs() {
    static std::map<int, double> ns;
    return ns;
}

void BM_Build(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto form = ButtonForm(n);
        benchmark::DoNotOptimize(form.get());
    }
    const double perComponent = NsPerIteration(state, start) / n;
    BuildNs()[n] = perComponent;
    state.counters["per_component_ns"] = perComponent;
    if (auto base = BuildNs().find(1000); base != BuildNs().end()) {
        state.counters["over_1k"] = perComponent / base->second;
    }
}

BENCHMARK(BM_Switch_LanguageFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch_InMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
