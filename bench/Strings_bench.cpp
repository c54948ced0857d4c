// Filling a string list by name and reading it back by name must stay linear in the number of
// lines: the per-line time (seconds_per_line) should hardly move from 1,000 to 100,000 lines.
#include "platform/Strings.h"

#include <benchmark/benchmark.h>

using namespace xo;

namespace {

std::vector<String> Names(int count) {
    std::vector<String> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        names.push_back("Form1.Component" + IntToStr(i) + ".Caption");
    }
    return names;
}

void PerLine(benchmark::State& state, int lines) {
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["seconds_per_line"] =
        benchmark::Counter(static_cast<double>(lines),
                           benchmark::Counter::kIsIterationInvariantRate |
                               benchmark::Counter::kInvert);
}

// SetValues for N new names, then Values for each of them.
void BM_FillAndReadByName(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<String> names = Names(count);
    for (auto _ : state) {
        TStringList list;
        for (const String& name : names) {
            list.SetValues(name, "Value of " + name);
        }
        size_t total = 0;
        for (const String& name : names) {
            total += list.Values(name).size();
        }
        benchmark::DoNotOptimize(total);
    }
    PerLine(state, count);
}
BENCHMARK(BM_FillAndReadByName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Rewriting every value of a filled list: rewrites under the same name keep the index.
void BM_RewriteByName(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<String> names = Names(count);
    TStringList list;
    for (const String& name : names) {
        list.SetValues(name, "old");
    }
    for (auto _ : state) {
        for (const String& name : names) {
            list.SetValues(name, "new");
        }
    }
    PerLine(state, count);
}
BENCHMARK(BM_RewriteByName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Sorting, as a language file's lines are; ASCII names take the collator's fast path.
void BM_Sort(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<String> names = Names(count);
    for (size_t i = 0; i < names.size(); i += 2) {
        names[i] = "\xC3\x84" + names[i]; // every other line non-ASCII
    }
    for (auto _ : state) {
        state.PauseTiming();
        TStringList list;
        for (size_t i = 0; i < names.size(); ++i) {
            list.Add(names[(i * 7919) % names.size()]);
        }
        state.ResumeTiming();
        list.Sort();
        benchmark::DoNotOptimize(list.Count());
    }
    PerLine(state, count);
}
BENCHMARK(BM_Sort)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CommaTextRoundTrip(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TStringList list;
    for (int i = 0; i < count; ++i) {
        list.Add(i % 3 == 0 ? "item \"" + IntToStr(i) + "\"" : "item" + IntToStr(i));
    }
    for (auto _ : state) {
        TStringList back;
        back.SetCommaText(list.CommaText());
        benchmark::DoNotOptimize(back.Count());
    }
    PerLine(state, count);
}
BENCHMARK(BM_CommaTextRoundTrip)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
