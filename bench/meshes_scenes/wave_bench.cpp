// The cube's wave heights for one frame: 6 x 24 x 24 = 3456 values, once by
// the per-vertex formula and once with the frame's sines and cosines shared.
#include "effects/platform_scene.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FaceBulgePerVertex(benchmark::State& state) {
    float p = 0.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int f = 1; f <= 6; ++f)
            for (int j = 0; j < 24; ++j)
                for (int i = 0; i < 24; ++i) sum += effects::FaceBulge(f, i, j, p);
        benchmark::DoNotOptimize(sum);
        p += 0.37f;
    }
    state.SetItemsProcessed(state.iterations() * 3456);
}
BENCHMARK(BM_FaceBulgePerVertex);

void BM_FaceBulgeField(benchmark::State& state) {
    effects::detail::BulgeField field;
    float p = 0.0f;
    for (auto _ : state) {
        effects::detail::ComputeBulgeField(p, field);
        benchmark::DoNotOptimize(field);
        p += 0.37f;
    }
    state.SetItemsProcessed(state.iterations() * 3456);
}
BENCHMARK(BM_FaceBulgeField);

}  // namespace

BENCHMARK_MAIN();
