// Parsing, reading and writing a form of N components (panels of lists with captions, fonts,
// string lists, handlers and references to one another), reported per component. Parsing and
// writing stay flat per component. Reading also builds the components, and the component model
// announces every insertion to each component the owner already has, which grows with N: compare
// BM_ReadForm with BM_ParseForm to see what the reader itself adds.
#include "platform/FormFiles.h"
#include "tests/platform/FormFilesFixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace xo;

// Ten panels, each holding N/10 controls; every control refers to the one before it.
String FormOf(int components) {
    String text = "object Form1: TTestForm\n  Caption = 'Benchmark'\n  OnCreate = FormCreate\n";
    const int perPanel = components / 10;
    for (int p = 0; p < 10; ++p) {
        text += Format("  object Panel%d: TTestControl\n    Align = alTop\n", p);
        for (int c = 0; c < perPanel; ++c) {
            const int n = p * perPanel + c;
            text += Format("    object List%d: TTestList\n"
                           "      Caption = 'Caption number %d'#13#10'second line'\n"
                           "      Left = %d\n"
                           "      Font.Style = [fsBold]\n"
                           "      OnClick = ButtonClick\n",
                           n, n, n);
            if (n > 0) {
                text += Format("      Buddy = List%d\n", n - 1);
            }
            text += "      Items.Strings = (\n        'one'\n        'two')\n    end\n";
        }
        text += "  end\n";
    }
    return text + "end\n";
}

void Setup() {
    static const bool registered = (fixture::RegisterFixtureClasses(), true);
    (void)registered;
}

void BM_ParseForm(benchmark::State& state) {
    const auto components = static_cast<int>(state.range(0));
    const String text = FormOf(components);
    for (auto _ : state) {
        TFormObject tree = ParseFormText(text, "bench.xfm");
        benchmark::DoNotOptimize(tree.Children.data());
    }
    state.SetItemsProcessed(state.iterations() * components);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseForm)->RangeMultiplier(10)->Range(100, 10000);

void BM_ReadForm(benchmark::State& state) {
    Setup();
    const auto components = static_cast<int>(state.range(0));
    const String text = FormOf(components);
    for (auto _ : state) {
        TOwned<TComponent> root(ReadComponentFromText(nullptr, text, "bench.xfm"));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetItemsProcessed(state.iterations() * components);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadForm)->RangeMultiplier(10)->Range(100, 10000);

void BM_WriteForm(benchmark::State& state) {
    Setup();
    const auto components = static_cast<int>(state.range(0));
    TOwned<TComponent> root(ReadComponentFromText(nullptr, FormOf(components), "bench.xfm"));
    for (auto _ : state) {
        String text = WriteComponentToText(root.get());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * components);
}
BENCHMARK(BM_WriteForm)->RangeMultiplier(10)->Range(100, 10000);

} // namespace
