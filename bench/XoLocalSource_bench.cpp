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
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace {

using namespace xo;
namespace fs = std::filesystem;

constexpr int kSections = 10;
const String kSection = "fmForm5";

// The files of this run, removed when the program ends.
struct TBenchFiles {
    std::map<int, String> Paths;
    ~TBenchFiles() {
        for (const auto& [entries, path] : Paths) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }
};

// Ten form sections of N/10 entries each, values encoded as the source writes them; every tenth
// value holds a line break.
String FileOf(int entries) {
    static TBenchFiles files;
    auto [it, created] = files.Paths.try_emplace(entries);
    if (created) {
        fs::path path = fs::temp_directory_path() / ("xo_lng_bench_" + std::to_string(getpid()) +
                                                     "_" + std::to_string(entries) + ".lng");
        it->second = path.string();
        String text;
        for (int s = 0; s < kSections; ++s) {
            text += Format("[fmForm%d]\r\n", s);
            for (int e = 0; e < entries / kSections; ++e) {
                text +=
                    e % 10 == 0
                        ? Format("Component%d.Hint=\"Hint %d\"#13#10\"of form %d\"\r\n", e, e, s)
                        : Format("Component%d.Caption=\"Caption %d of form %d\"\r\n", e, e, s);
            }
            text += "\r\n";
        }
        std::ofstream(path, std::ios::binary) << text;
    }
    return it->second;
}

TOwned<TXoLanguageSource> SourceOf(int entries) {
    auto source = MakeOwned<TXoLanguageSource>(nullptr);
    source->Languages()->Add("Bench=" + FileOf(entries));
    source->SetFormSection(kSection);
    return source;
}

std::map<int, double>& FloorNs() {
    static std::map<int, double> floor;
    return floor;
}

double NsPerIteration(std::chrono::steady_clock::duration total, benchmark::IterationCount n) {
    return std::chrono::duration<double, std::nano>(total).count() / static_cast<double>(n);
}

void SetFloorRatio(benchmark::State& state, int entries, double ns) {
    auto floor = FloorNs().find(entries);
    if (floor != FloorNs().end() && floor->second > 0) {
        state.counters["floor_ratio"] = ns / floor->second;
    }
}

void BM_Floor_ReadAndSplitLines(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    String path = FileOf(entries);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        String bytes = ReadFileBytes(path);
        std::vector<String> lines;
        const size_t size = bytes.size();
        size_t pos = 0;
        while (pos < size) {
            size_t end = pos;
            while (end < size && bytes[end] != '\r' && bytes[end] != '\n') {
                ++end;
            }
            lines.emplace_back(bytes, pos, end - pos);
            pos = end + ((end + 1 < size && bytes[end] == '\r' && bytes[end + 1] == '\n') ? 2 : 1);
        }
        benchmark::DoNotOptimize(lines.data());
    }
    FloorNs()[entries] =
        NsPerIteration(std::chrono::steady_clock::now() - start, state.iterations());
    state.SetItemsProcessed(state.iterations() * entries);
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
    SetFloorRatio(state, entries,
                  NsPerIteration(std::chrono::steady_clock::now() - start, state.iterations()));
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
    SetFloorRatio(state, entries,
                  NsPerIteration(std::chrono::steady_clock::now() - start, state.iterations()));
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
