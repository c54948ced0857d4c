// Opening an INI file of N entries and loading a section of a tenth of them (names, then each
// value, into a Name=Value list as a language file does), against the floor of reading the same
// bytes and splitting them into lines. The "floor_ratio" counter of each Open benchmark is its time
// per iteration over the floor's for the same file.
#include "platform/IniFiles.h"

#include <benchmark/benchmark.h>
#include <chrono>

#include "bench/FileFloor.h"

namespace {

using namespace xo;
using namespace xo::bench;

constexpr int kSections = 10;

// Ten sections of N/10 entries each, in the shape of a language file.
String FileOf(int entries) {
    return BenchFile("xo_ini_bench_", entries, [](int n) {
        String text;
        for (int s = 0; s < kSections; ++s) {
            text += Format("[fmForm%d]\r\n", s);
            for (int e = 0; e < n / kSections; ++e) {
                text += Format("Component%d.Caption=\"Caption number %d of form %d\"\r\n", e, e, s);
            }
            text += "\r\n";
        }
        return text;
    });
}

void BM_Floor_ReadAndSplitLines(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    MeasureFloor(state, entries, FileOf(entries));
}

void BM_Open(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    String path = FileOf(entries);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TMemIniFile ini(path);
        benchmark::DoNotOptimize(&ini);
    }
    SetFloorRatio(state, entries, start);
    state.SetItemsProcessed(state.iterations() * entries);
}

// The section is loaded as a language file loads it: its names first, then each value by name
// into a Name=Value list.
void LoadSection(const TMemIniFile& ini, const String& section, TStringList& values) {
    TStringList names;
    ini.ReadSection(section, &names);
    values.Clear();
    for (int i = 0; i < names.Count(); ++i) {
        values.SetValues(names.Strings(i), ini.ReadString(section, names.Strings(i), ""));
    }
}

void BM_OpenAndLoadSection(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    String path = FileOf(entries);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TMemIniFile ini(path);
        TStringList values;
        LoadSection(ini, "FMFORM5", values);
        benchmark::DoNotOptimize(values.Count());
    }
    SetFloorRatio(state, entries, start);
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_LoadSection(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    TMemIniFile ini(FileOf(entries));
    TStringList values;
    for (auto _ : state) {
        LoadSection(ini, "FMFORM5", values);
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
        benchmark::RegisterBenchmark("LoadSection", BM_LoadSection)->Arg(entries);
    }
    return true;
}();

} // namespace
