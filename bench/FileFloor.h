// Shared by the benchmarks that open files of N entries: the files themselves, and the floor they
// are measured against: read the file into one buffer and find its line ends, allocating nothing
// per line. A benchmark's "floor_ratio" counter is its time per iteration over the floor's for
// the same file.
#pragma once

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "platform/SysUtils.h"

namespace xo::bench {

// The path of a file of `entries` entries in the temporary folder, written with text(entries) the
// first time it is asked for and removed when the program ends.
inline String BenchFile(const std::string& prefix, int entries,
                        const std::function<String(int entries)>& text) {
    struct TFiles {
        std::set<std::filesystem::path> Paths;
        ~TFiles() {
            for (const auto& path : Paths) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
    };
    static TFiles files;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        (prefix + std::to_string(getpid()) + "_" + std::to_string(entries) + ".lng");
    if (files.Paths.insert(path).second) {
        std::ofstream(path, std::ios::binary) << text(entries);
    }
    return path.string();
}

inline std::map<int, double>& FloorNs() {
    static std::map<int, double> floor;
    return floor;
}

inline double NsPerIteration(const benchmark::State& state,
                             std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
               .count() /
           static_cast<double>(state.iterations());
}

// The floor for a file of `entries` entries: read it into one buffer and find every line end.
inline void MeasureFloor(benchmark::State& state, int entries, const String& path) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        String bytes = ReadFileBytes(path);
        size_t lines = 0;
        const char* pos = bytes.data();
        const char* const end = pos + bytes.size();
        while (pos < end) {
            const void* eol = std::memchr(pos, '\n', static_cast<size_t>(end - pos));
            if (eol == nullptr) {
                ++lines;
                break;
            }
            ++lines;
            pos = static_cast<const char*>(eol) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    FloorNs()[entries] = NsPerIteration(state, start);
    state.SetItemsProcessed(state.iterations() * entries);
}

// Sets the "floor_ratio" counter of a benchmark whose timed loop began at `start`, once the floor
// for the same number of entries has run.
inline void SetFloorRatio(benchmark::State& state, int entries,
                          std::chrono::steady_clock::time_point start) {
    const double ns = NsPerIteration(state, start);
    auto floor = FloorNs().find(entries);
    if (floor != FloorNs().end() && floor->second > 0) {
        state.counters["floor_ratio"] = ns / floor->second;
    }
}

} // namespace xo::bench
