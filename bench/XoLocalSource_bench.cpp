// Opening a language file of N entries through TXoLanguageSource and loading a section of a tenth
// of them (LoadStrings, decoded values), against the floor of reading the same bytes and splitting
// them into lines. The "floor_ratio" counter of each Open benchmark is its time per iteration over
// the floor's for the same file.
//
// The LoadSection benchmarks load the section of an open language alone, into a plain and into a
// sorted list; LoadSectionByName does the same by writing each name into the sorted list, the way
// the section used to be loaded, to show what a sorted list costs that way.
#include "suite/XoLocalSource.h"

#include <benchmark/benchmark.h>
#include <chrono>

#include "bench/FileFloor.h"

namespace {

using namespace xo;
using namespace xo::bench;

constexpr int kSections = 10;
const String kSection = "fmForm5";

// Ten form sections of N/10 entries each, values encoded as the source writes them; every tenth
// value holds a line break.
String FileOf(int entries) {
    return BenchFile("xo_lng_bench_", entries, [](int n) {
        String text;
        for (int s = 0; s < kSections; ++s) {
            text += Format("[fmForm%d]\r\n", s);
            for (int e = 0; e < n / kSections; ++e) {
                text +=
                    e % 10 == 0
                        ? Format("Component%d.Hint=\"Hint %d\"#13#10\"of form %d\"\r\n", e, e, s)
                        : Format("Component%d.Caption=\"Caption %d of form %d\"\r\n", e, e, s);
            }
            text += "\r\n";
        }
        return text;
    });
}

TOwned<TXoLanguageSource> SourceOf(int entries) {
    auto source = MakeOwned<TXoLanguageSource>(nullptr);
    source->Languages()->Add("Bench=" + FileOf(entries));
    source->SetFormSection(kSection);
    return source;
}

void BM_Floor_ReadAndSplitLines(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    MeasureFloor(state, entries, FileOf(entries));
}

// Switching to the language and back: the file is read at every opening.
void BM_Open(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    auto source = SourceOf(entries);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        source->SetActiveLanguage(0);
        benchmark::DoNotOptimize(source->ActiveFile());
        source->SetActiveLanguage(-1);
    }
    SetFloorRatio(state, entries, start);
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_OpenAndLoadSection(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    auto source = SourceOf(entries);
    TStringList values;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        source->SetActiveLanguage(0);
        source->LoadStrings(&values);
        benchmark::DoNotOptimize(values.Count());
        source->SetActiveLanguage(-1);
    }
    SetFloorRatio(state, entries, start);
    state.SetItemsProcessed(state.iterations() * entries);
    if (values.Count() != entries / kSections) {
        state.SkipWithError("the section did not load whole");
    }
}

void BM_LoadSection(benchmark::State& state, bool sorted) {
    const int entries = static_cast<int>(state.range(0));
    auto source = SourceOf(entries);
    source->SetActiveLanguage(0);
    TStringList values;
    values.SetSorted(sorted);
    for (auto _ : state) {
        source->LoadStrings(&values);
        benchmark::DoNotOptimize(values.Count());
    }
    state.SetItemsProcessed(state.iterations() * entries / kSections);
}

void BM_LoadSectionByName(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    TXoLanguageFile file(FileOf(entries));
    TStringList values;
    values.SetSorted(true);
    for (auto _ : state) {
        values.Clear();
        TStringList names;
        file.ReadSection(kSection, &names);
        for (int i = 0; i < names.Count(); ++i) {
            values.SetValues(names.Strings(i), file.ReadString(kSection, names.Strings(i), ""));
        }
        benchmark::DoNotOptimize(values.Count());
    }
    state.SetItemsProcessed(state.iterations() * entries / kSections);
}

// Each size runs its floor first and the others right after it, so that the ratios compare runs
// made under the same conditions.
const bool kRegistered = [] {
    for (int entries : {1000, 10000, 100000}) {
        benchmark::RegisterBenchmark("Floor_ReadAndSplitLines", BM_Floor_ReadAndSplitLines)
            ->Arg(entries);
        benchmark::RegisterBenchmark("Open", BM_Open)->Arg(entries);
        benchmark::RegisterBenchmark("OpenAndLoadSection", BM_OpenAndLoadSection)->Arg(entries);
        benchmark::RegisterBenchmark("LoadSection", BM_LoadSection, false)->Arg(entries);
        benchmark::RegisterBenchmark("LoadSection_Sorted", BM_LoadSection, true)->Arg(entries);
        if (entries <= 10000) {
            benchmark::RegisterBenchmark("LoadSectionByName_Sorted", BM_LoadSectionByName)
                ->Arg(entries);
        }
    }
    return true;
}();

} // namespace
