// Opening an INI file of N entries and loading a section of a tenth of them (names, then each
// value, into a Name=Value list as a language file does), against the floor of reading the same
// bytes and splitting them into lines. The "floor_ratio" counter of each Open benchmark is its time
// per iteration over the floor's for the same file.
#include "platform/IniFiles.h"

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

// Ten sections of N/10 entries each, in the shape of a language file.
String FileOf(int entries) {
    static TBenchFiles files;
    auto [it, created] = files.Paths.try_emplace(entries);
    if (created) {
        fs::path path = fs::temp_directory_path() / ("xo_ini_bench_" + std::to_string(getpid()) +
                                                     "_" + std::to_string(entries) + ".lng");
        it->second = path.string();
        String text;
        for (int s = 0; s < kSections; ++s) {
            text += Format("[fmForm%d]\r\n", s);
            for (int e = 0; e < entries / kSections; ++e) {
                text += Format("Component%d.Caption=\"Caption number %d of form %d\"\r\n", e, e, s);
            }
            text += "\r\n";
        }
        std::ofstream(path, std::ios::binary) << text;
    }
    return it->second;
}

std::map<int, double>& FloorNs() {
    static std::map<int, double> floor;
    return floor;
}

double NsPerIteration(std::chrono::steady_clock::duration total, benchmark::IterationCount n) {
    return std::chrono::duration<double, std::nano>(total).count() / static_cast<double>(n);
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

void SetFloorRatio(benchmark::State& state, int entries, double ns) {
    auto floor = FloorNs().find(entries);
    if (floor != FloorNs().end() && floor->second > 0) {
        state.counters["floor_ratio"] = ns / floor->second;
    }
}

void BM_Open(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    String path = FileOf(entries);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TMemIniFile ini(path);
        benchmark::DoNotOptimize(&ini);
    }
    SetFloorRatio(state, entries,
                  NsPerIteration(std::chrono::steady_clock::now() - start, state.iterations()));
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
    SetFloorRatio(state, entries,
                  NsPerIteration(std::chrono::steady_clock::now() - start, state.iterations()));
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
