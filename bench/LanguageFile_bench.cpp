// A language file of N entries, 50 per section, side by side with the INI readers a user would
// pick instead (GLib's GKeyFile, SimpleIni; each only when installed) and with the floor of
// reading the bytes and finding the line ends:
// - Open: load the file; counter "floor_ratio", the time over the floor's. A language file indexes
//   a section's entries at its first look-up: "Open/XoLocalEverySection" also looks up one entry
//   in every section, which is all the indexing a file can need.
// - Lookup: one entry by section and name at 100,000 entries, keys in shuffled order; counter
//   "gkeyfile_ratio", the time over GKeyFile's in the same run.
// - LoadSection: one 50-entry section into a Name=Value list, values decoded, as the form
//   localizer asks for it (TXoLanguageSource::LoadStrings).
// - Memory: the live heap of an open file (every section of ours indexed); counter "file_ratio",
//   its bytes over the file's.
#include "suite/XoLocalSource.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/FileFloor.h"

#ifdef XO_HAVE_GKEYFILE
#include <glib.h>
#endif
#ifdef XO_HAVE_SIMPLEINI
#define SI_NO_CONVERSION // 8-bit text as it stands, as the language file reads it
#include <SimpleIni.h>
#endif

namespace {

using namespace xo;
using namespace xo::bench;

constexpr int kPerSection = 50;

String SectionName(int s) {
    return Format("fmForm%d", s);
}
String EntryName(int e) {
    return e % 10 == 0 ? Format("Component%d.Hint", e) : Format("Component%d.Caption", e);
}

// Form sections of 50 entries, values encoded as the source writes them; every tenth value holds
// a line break.
String FileOf(int entries) {
    return BenchFile("xo_langfile_bench_", entries, [](int n) {
        String text;
        for (int s = 0; s < n / kPerSection; ++s) {
            text += "[" + SectionName(s) + "]\r\n";
            for (int e = 0; e < kPerSection; ++e) {
                text += EntryName(e) + "=" +
                        (e % 10 == 0 ? Format("\"Hint %d\"#13#10\"of form %d\"", e, s)
                                     : Format("\"Caption %d of form %d\"", e, s)) +
                        "\r\n";
            }
            text += "\r\n";
        }
        return text;
    });
}

// Every key of the file, shuffled the same way in every run.
std::vector<std::pair<String, String>> ShuffledKeys(int entries) {
    std::vector<std::pair<String, String>> keys;
    for (int s = 0; s < entries / kPerSection; ++s) {
        for (int e = 0; e < kPerSection; ++e) {
            keys.emplace_back(SectionName(s), EntryName(e));
        }
    }
    std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    return keys;
}

size_t LiveHeap() {
    return mallinfo2().uordblks;
}

void SetFileRatio(benchmark::State& state, const String& path, size_t heap) {
    state.counters["heap_bytes"] = static_cast<double>(heap);
    state.counters["file_ratio"] =
        static_cast<double>(heap) / static_cast<double>(std::filesystem::file_size(path));
}

double& GKeyFileLookupNs() {
    static double ns = 0;
    return ns;
}

// Opens the file of state.range(0) entries with open(path) and releases it with close(handle).
template <class Open, class Close>
void TimeOpen(benchmark::State& state, Open open, Close close) {
    const int entries = static_cast<int>(state.range(0));
    const String path = FileOf(entries);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto handle = open(path);
        benchmark::DoNotOptimize(handle);
        close(handle);
    }
    SetFloorRatio(state, entries, start);
    state.SetItemsProcessed(state.iterations() * entries);
}

// The live heap that open(path) leaves behind, until close(handle).
template <class Open, class Close>
void MeasureHeap(benchmark::State& state, Open open, Close close) {
    const String path = FileOf(static_cast<int>(state.range(0)));
    size_t heap = 0;
    for (auto _ : state) {
        const size_t before = LiveHeap();
        auto handle = open(path);
        heap = LiveHeap() - before;
        close(handle);
    }
    SetFileRatio(state, path, heap);
}

// Looks the shuffled keys up one per iteration with read(section, name); returns ns per look-up.
template <class Read>
double TimeLookup(benchmark::State& state, Read read) {
    const auto keys = ShuffledKeys(static_cast<int>(state.range(0)));
    size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto& [section, name] = keys[i++ % keys.size()];
        read(section, name);
    }
    const double ns = NsPerIteration(state, start);
    if (GKeyFileLookupNs() > 0) {
        state.counters["gkeyfile_ratio"] = ns / GKeyFileLookupNs();
    }
    return ns;
}

// --- the floor and XoLocal ------------------------------------------------------------------------

void BM_Floor(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    MeasureFloor(state, entries, FileOf(entries));
}

void BM_Open_XoLocal(benchmark::State& state) {
    TimeOpen(
        state, [](const String& path) { return new TXoLanguageFile(path); },
        [](TXoLanguageFile* file) { delete file; });
}

// Opens the file of `entries` entries and looks up one entry in every section.
auto OpenEverySection(int entries) {
    std::vector<String> sections;
    for (int s = 0; s < entries / kPerSection; ++s) {
        sections.push_back(SectionName(s));
    }
    return [sections, name = EntryName(0)](const String& path) {
        auto* file = new TXoLanguageFile(path);
        for (const String& section : sections) {
            benchmark::DoNotOptimize(file->ValueExists(section, name));
        }
        return file;
    };
}

void BM_OpenEverySection_XoLocal(benchmark::State& state) {
    TimeOpen(state, OpenEverySection(static_cast<int>(state.range(0))),
             [](TXoLanguageFile* file) { delete file; });
}

void BM_Lookup_XoLocal(benchmark::State& state) {
    TXoLanguageFile file(FileOf(static_cast<int>(state.range(0))));
    TimeLookup(state, [&](const String& section, const String& name) {
        String value = file.ReadString(section, name, String());
        benchmark::DoNotOptimize(value.data());
    });
}

void BM_LoadSection_XoLocal(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    auto source = MakeOwned<TXoLanguageSource>(nullptr);
    source->Languages()->Add("Bench=" + FileOf(entries));
    source->SetActiveLanguage(0);
    source->SetFormSection(SectionName(entries / kPerSection / 2));
    TStringList values;
    for (auto _ : state) {
        source->LoadStrings(&values);
        benchmark::DoNotOptimize(values.Count());
    }
    if (values.Count() != kPerSection) {
        state.SkipWithError("the section did not load whole");
    }
    state.SetItemsProcessed(state.iterations() * kPerSection);
}

void BM_Memory_XoLocal(benchmark::State& state) {
    MeasureHeap(state, OpenEverySection(static_cast<int>(state.range(0))),
                [](TXoLanguageFile* file) { delete file; });
}

// --- GKeyFile -------------------------------------------------------------------------------------

#ifdef XO_HAVE_GKEYFILE
GKeyFile* LoadGKeyFile(const String& path) {
    GKeyFile* file = g_key_file_new();
    if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        g_key_file_free(file);
        return nullptr;
    }
    return file;
}

void BM_Open_GKeyFile(benchmark::State& state) {
    TimeOpen(state, LoadGKeyFile, g_key_file_free);
}

void BM_Lookup_GKeyFile(benchmark::State& state) {
    GKeyFile* file = LoadGKeyFile(FileOf(static_cast<int>(state.range(0))));
    GKeyFileLookupNs() = 0; // the reference itself
    GKeyFileLookupNs() = TimeLookup(state, [&](const String& section, const String& name) {
        gchar* value = g_key_file_get_value(file, section.c_str(), name.c_str(), nullptr);
        benchmark::DoNotOptimize(value);
        g_free(value);
    });
    g_key_file_free(file);
}

// The section's keys, then each value, into a Name=Value list.
void BM_LoadSection_GKeyFile(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    GKeyFile* file = LoadGKeyFile(FileOf(entries));
    const String section = SectionName(entries / kPerSection / 2);
    TStringList values;
    for (auto _ : state) {
        values.Clear();
        gsize count = 0;
        gchar** keys = g_key_file_get_keys(file, section.c_str(), &count, nullptr);
        for (gsize k = 0; k < count; ++k) {
            gchar* value = g_key_file_get_value(file, section.c_str(), keys[k], nullptr);
            values.Add(String(keys[k]) + "=" + value);
            g_free(value);
        }
        g_strfreev(keys);
        benchmark::DoNotOptimize(values.Count());
    }
    g_key_file_free(file);
    state.SetItemsProcessed(state.iterations() * kPerSection);
}

void BM_Memory_GKeyFile(benchmark::State& state) {
    MeasureHeap(state, LoadGKeyFile, g_key_file_free);
}
#endif

// --- SimpleIni ------------------------------------------------------------------------------------

#ifdef XO_HAVE_SIMPLEINI
CSimpleIniA* LoadSimpleIni(const String& path) {
    auto* ini = new CSimpleIniA;
    ini->LoadFile(path.c_str());
    return ini;
}

void BM_Open_SimpleIni(benchmark::State& state) {
    TimeOpen(state, LoadSimpleIni, [](CSimpleIniA* ini) { delete ini; });
}

void BM_Lookup_SimpleIni(benchmark::State& state) {
    std::unique_ptr<CSimpleIniA> ini(LoadSimpleIni(FileOf(static_cast<int>(state.range(0)))));
    TimeLookup(state, [&](const String& section, const String& name) {
        String value = ini->GetValue(section.c_str(), name.c_str(), "");
        benchmark::DoNotOptimize(value.data());
    });
}

// The section's entries, in file order, into a Name=Value list.
void BM_LoadSection_SimpleIni(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    std::unique_ptr<CSimpleIniA> loaded(LoadSimpleIni(FileOf(entries)));
    CSimpleIniA& ini = *loaded;
    const String section = SectionName(entries / kPerSection / 2);
    TStringList values;
    for (auto _ : state) {
        values.Clear();
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.c_str(), keys);
        keys.sort(CSimpleIniA::Entry::LoadOrder());
        for (const auto& key : keys) {
            values.Add(String(key.pItem) + "=" + ini.GetValue(section.c_str(), key.pItem, ""));
        }
        benchmark::DoNotOptimize(values.Count());
    }
    state.SetItemsProcessed(state.iterations() * kPerSection);
}

void BM_Memory_SimpleIni(benchmark::State& state) {
    MeasureHeap(state, LoadSimpleIni, [](CSimpleIniA* ini) { delete ini; });
}
#endif

// Each row group runs its reference first (the floor, GKeyFile's look-up), so that the ratios
// compare runs made under the same conditions.
const bool kRegistered = [] {
    constexpr int kSizes[] = {1000, 10000, 100000};
    for (int entries : kSizes) {
        benchmark::RegisterBenchmark("Open/Floor", BM_Floor)->Arg(entries);
        benchmark::RegisterBenchmark("Open/XoLocal", BM_Open_XoLocal)->Arg(entries);
        benchmark::RegisterBenchmark("Open/XoLocalEverySection", BM_OpenEverySection_XoLocal)
            ->Arg(entries);
#ifdef XO_HAVE_GKEYFILE
        benchmark::RegisterBenchmark("Open/GKeyFile", BM_Open_GKeyFile)->Arg(entries);
#endif
#ifdef XO_HAVE_SIMPLEINI
        benchmark::RegisterBenchmark("Open/SimpleIni", BM_Open_SimpleIni)->Arg(entries);
#endif
    }
#ifdef XO_HAVE_GKEYFILE
    benchmark::RegisterBenchmark("Lookup/GKeyFile", BM_Lookup_GKeyFile)->Arg(100000);
#endif
    benchmark::RegisterBenchmark("Lookup/XoLocal", BM_Lookup_XoLocal)->Arg(100000);
#ifdef XO_HAVE_SIMPLEINI
    benchmark::RegisterBenchmark("Lookup/SimpleIni", BM_Lookup_SimpleIni)->Arg(100000);
#endif
    for (int entries : kSizes) {
        benchmark::RegisterBenchmark("LoadSection/XoLocal", BM_LoadSection_XoLocal)->Arg(entries);
#ifdef XO_HAVE_GKEYFILE
        benchmark::RegisterBenchmark("LoadSection/GKeyFile", BM_LoadSection_GKeyFile)
            ->Arg(entries);
#endif
#ifdef XO_HAVE_SIMPLEINI
        benchmark::RegisterBenchmark("LoadSection/SimpleIni", BM_LoadSection_SimpleIni)
            ->Arg(entries);
#endif
    }
    for (int entries : kSizes) {
        benchmark::RegisterBenchmark("Memory/XoLocal", BM_Memory_XoLocal)
            ->Arg(entries)
            ->Iterations(3);
#ifdef XO_HAVE_GKEYFILE
        benchmark::RegisterBenchmark("Memory/GKeyFile", BM_Memory_GKeyFile)
            ->Arg(entries)
            ->Iterations(3);
#endif
#ifdef XO_HAVE_SIMPLEINI
        benchmark::RegisterBenchmark("Memory/SimpleIni", BM_Memory_SimpleIni)
            ->Arg(entries)
            ->Iterations(3);
#endif
    }
    return true;
}();

} // namespace
