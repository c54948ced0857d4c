// xolocal's translator formats at 10,000 and 100,000 strings: writing and reading a language as a PO
// file and as XLIFF 1.2 and 2.0, the way convert does (WriteCatalog, ReadCatalog). Each should
// take time in proportion to the strings (items_per_second about the same at both sizes), XLIFF
// within twice PO's. Beside them, extracting a Qt Designer window of N unnamed labels, each named
// as uic names it.
#include "tools/xolocal/Catalog.h"
#include "tools/xolocal/UiExtract.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace xo;
using namespace xo::xolocal;

constexpr int kPerSection = 100;

// N translated strings in sections of a hundred, one in ten still fuzzy.
TCatalog CatalogOf(int strings) {
    TCatalog catalog;
    for (int i = 0; i < strings; ++i) {
        TEntry& e = catalog.Set(Format("fmForm%d", i / kPerSection),
                                Format("Component%d.Caption", i % kPerSection),
                                Format("Beschriftung Nummer %d & mehr", i));
        e.Source = Format("Caption number %d & more", i);
        e.Fuzzy = i % 10 == 0;
    }
    return catalog;
}

// In memory where the system has a memory file system: the figures are the formats' own, not
// those of the disk's flushes (every writer syncs its file).
String TempPath(const char* name, int strings) {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm", ignored)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
    return (folder / Format("xo_formats_bench_%d_%d.%s", static_cast<int>(getpid()), strings, name))
        .string();
}

TFormat FormatAt(int64_t index) {
    static const TFormat kFormats[] = {TFormat::Po, TFormat::Xliff12, TFormat::Xliff20};
    return kFormats[index];
}

const char* ExtensionOf(TFormat format) {
    return format == TFormat::Po ? "po" : format == TFormat::Xliff12 ? "xlf" : "xliff2";
}

void BM_Write(benchmark::State& state) {
    const TFormat format = FormatAt(state.range(0));
    const int strings = static_cast<int>(state.range(1));
    const TCatalog catalog = CatalogOf(strings);
    const String path = TempPath(ExtensionOf(format), strings);
    for (auto _ : state) {
        WriteCatalog(catalog, path, format);
    }
    std::filesystem::remove(path);
    state.SetLabel(FormatName(format));
    state.SetItemsProcessed(state.iterations() * strings);
}

void BM_Read(benchmark::State& state) {
    const TFormat format = FormatAt(state.range(0));
    const int strings = static_cast<int>(state.range(1));
    const String path = TempPath(ExtensionOf(format), strings);
    WriteCatalog(CatalogOf(strings), path, format);
    for (auto _ : state) {
        TCatalog catalog = ReadCatalog(path, format);
        benchmark::DoNotOptimize(&catalog);
    }
    std::filesystem::remove(path);
    state.SetLabel(FormatName(format));
    state.SetItemsProcessed(state.iterations() * strings);
}

void BM_ExtractUnnamedLabels(benchmark::State& state) {
    const int labels = static_cast<int>(state.range(0));
    String ui = "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"Form\">";
    for (int i = 0; i < labels; ++i) {
        ui += "<widget class=\"QLabel\"><property name=\"text\"><string>Text</string></property>"
              "</widget>";
    }
    ui += "</widget></ui>";
    for (auto _ : state) {
        TCatalog catalog;
        ExtractUiText("bench.ui", ui, {}, catalog);
        benchmark::DoNotOptimize(&catalog);
    }
    state.SetItemsProcessed(state.iterations() * labels);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t format = 0; format < 3; ++format) {
        for (int64_t strings : {10000, 100000}) {
            b->Args({format, strings});
        }
    }
}

BENCHMARK(BM_Write)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractUnnamedLabels)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
