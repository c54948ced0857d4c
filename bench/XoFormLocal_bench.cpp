// The form localizer's three hot paths on forms of N buttons with a Caption and a Hint each:
// saving the form into the originals buffer, localizing it from a section of 2N lines, and
// restoring it from the buffer. The "per_component" counter is the time per component; it should
// stay flat from 1,000 to 10,000 components (at most twice as high), as each path is linear.
#include "suite/XoFormLocal.h"

#include <benchmark/benchmark.h>

#include "bench/ButtonForm.h"

namespace {

using namespace xo;
using xo::bench::TBenchForm;

void PerComponent(benchmark::State& state) {
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate |
                               benchmark::Counter::kInvert);
}

// The floor: what any localizer must do at least, split each of the section's 2N lines into name
// and value and write a text into a property of every button. Its time per component grows with
// the form too, as the lines outgrow the caches; the three paths are linear when they grow about
// as much as this.
void BM_Floor_SplitLinesAndWrite(benchmark::State& state) {
    TBenchForm bench(static_cast<int>(state.range(0)));
    const TStringList& lines = *bench.Section;
    int round = 0;
    for (auto _ : state) {
        const int offset = round++ % 2; // every write changes the text
        for (int i = 0; i < lines.Count(); ++i) {
            const String name = lines.Names(i);
            const String value = lines.ValueFromIndex(i);
            TComponent* button = bench.Form->Components((i + offset) % lines.Count() / 2);
            if (const TPropInfo* caption = GetPropInfo(*button, "Caption")) {
                SetStrProp(*button, *caption, value);
            }
            benchmark::DoNotOptimize(name.size());
        }
    }
    PerComponent(state);
}

void BM_SaveToBuffer(benchmark::State& state) {
    TBenchForm bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bench.Localizer->SaveAllToBuffer();
        benchmark::DoNotOptimize(bench.Localizer->Originals()->Count());
    }
    PerComponent(state);
}

void BM_Localize(benchmark::State& state) {
    TBenchForm bench(static_cast<int>(state.range(0)));
    bench.Source->SetActiveLanguage(0);
    for (auto _ : state) {
        bench.Localizer->Localize();
    }
    PerComponent(state);
}

void BM_RestoreFromBuffer(benchmark::State& state) {
    TBenchForm bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        bench.Localizer->SaveAllToBuffer();
        state.ResumeTiming();
        bench.Localizer->LoadAllFromBuffer();
    }
    if (bench.Localizer->Originals()->Count() != 0) {
        state.SkipWithError("the buffer was not emptied by the restore");
    }
    PerComponent(state);
}

BENCHMARK(BM_Floor_SplitLinesAndWrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToBuffer)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Localize)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreFromBuffer)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
