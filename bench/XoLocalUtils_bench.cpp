// Encoding and decoding of values from 10 bytes to 1 MB, and writing list values back into string
// lists. The time per byte (per line) should stay flat as the size grows: the complexity fit
// reports O(N).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "suite/XoLocalUtils.h"

namespace {

// Memo-like text: words, quotes and a line break every few dozen bytes, some tabs, some UTF-8.
xo::String MakeValue(size_t size) {
    static const char* const kPieces[] = {"Hello ", "world ", "\"quoted\" ", "\r\n", "\t",
                                          "Grüße ", "#13 ",  "déjà vu ", "x"};
    std::mt19937 engine(42);
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    xo::String value;
    value.reserve(size + 16);
    while (value.size() < size) {
        value += kPieces[pick(engine)];
    }
    value.resize(size);
    return value;
}

void BM_Encode(benchmark::State& state) {
    const xo::String value = MakeValue(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(xo::GetEncodedString(value, '"', '#'));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_Decode(benchmark::State& state) {
    const xo::String encoded =
        xo::GetEncodedString(MakeValue(static_cast<size_t>(state.range(0))), '"', '#');
    for (auto _ : state) {
        benchmark::DoNotOptimize(xo::GetDecodedString(encoded, '"', '#'));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// The worst case for the run structure: only control characters, one escape code per byte.
void BM_DecodeControlOnly(benchmark::State& state) {
    const xo::String encoded =
        xo::GetEncodedString(xo::String(static_cast<size_t>(state.range(0)), '\n'), '"', '#');
    for (auto _ : state) {
        benchmark::DoNotOptimize(xo::GetDecodedString(encoded, '"', '#'));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_Encode)->RangeMultiplier(10)->Range(10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_Decode)->RangeMultiplier(10)->Range(10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_DecodeControlOnly)->RangeMultiplier(10)->Range(10, 1 << 20)->Complexity(benchmark::oN);

namespace {

// Writing a list value into a list twice its length: half the lines are rewritten in place, the
// other half deleted. Linear in the number of lines.
void BM_SetStringsShrinking(benchmark::State& state) {
    const auto lines = static_cast<int>(state.range(0));
    xo::TStringList source;
    for (int i = 0; i < lines; ++i) {
        source.Add("Item number " + std::to_string(i));
    }
    const xo::String value = source.CommaText();
    xo::TStringList target;
    for (auto _ : state) {
        state.PauseTiming();
        target.Clear();
        for (int i = 0; i < 2 * lines; ++i) {
            target.Add("old line");
        }
        state.ResumeTiming();
        xo::SetStrings(&target, value);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetComplexityN(lines);
}

} // namespace

BENCHMARK(BM_SetStringsShrinking)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oN);
