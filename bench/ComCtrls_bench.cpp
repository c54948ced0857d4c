// Walking a tree view's nodes by absolute index (as the caption routines do) must stay linear in
// the number of nodes: seconds_per_node should hardly move from 1,000 to 100,000 nodes.
#include "platform/ComCtrls.h"

#include <benchmark/benchmark.h>

using namespace xo;

namespace {

void PerNode(benchmark::State& state, int nodes) {
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["seconds_per_node"] = benchmark::Counter(
        static_cast<double>(nodes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A tree of roots with ten children each, each child with two grandchildren.
void Fill(TTreeNodes& nodes, int count) {
    nodes.BeginUpdate();
    while (nodes.Count() < count) {
        TTreeNode* root = nodes.Add(nullptr, "Root");
        for (int c = 0; c < 10 && nodes.Count() < count; ++c) {
            TTreeNode* child = nodes.AddChild(root, "Child");
            for (int g = 0; g < 2 && nodes.Count() < count; ++g) {
                nodes.AddChild(child, "Grandchild");
            }
        }
    }
    nodes.EndUpdate();
}

// Reads every node's text by absolute index, then rewrites it, in one update bracket.
void BM_WalkByAbsoluteIndex(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TOwned<TTreeView> tree(Create<TTreeView>(nullptr));
    Fill(*tree->Items(), count);
    for (auto _ : state) {
        TTreeNodes& nodes = *tree->Items();
        size_t total = 0;
        nodes.BeginUpdate();
        for (int i = 0; i < nodes.Count(); ++i) {
            TTreeNode* node = nodes.Item(i);
            total += node->Text().size() + static_cast<size_t>(node->AbsoluteIndex());
            node->SetText(node->Text());
        }
        nodes.EndUpdate();
        benchmark::DoNotOptimize(total);
    }
    PerNode(state, count);
}
BENCHMARK(BM_WalkByAbsoluteIndex)->Arg(1000)->Arg(10000)->Arg(100000);

// Building the tree, then the first walk that flattens it.
void BM_BuildAndFirstWalk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TOwned<TTreeView> tree(Create<TTreeView>(nullptr));
        Fill(*tree->Items(), count);
        benchmark::DoNotOptimize(tree->Items()->Item(count - 1));
    }
    PerNode(state, count);
}
BENCHMARK(BM_BuildAndFirstWalk)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace
