// SPDX-License-Identifier: GPL-3.0-or-later
// Time to compute one generated background (128000 pixels) for each shape at
// the heaviest settings, 64 colours and band width 8, and one whole file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "generator/generate_file.h"
#include "generator/pixel_value.h"
#include "generator/random_below.h"

namespace {

using namespace glimmerly;

void BM_Shape(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    state.SetLabel(std::string(kShapeNames[static_cast<std::size_t>(shape)]));
    RandomState = 1;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int32_t R = 0; R < 400; ++R)
            for (std::int32_t C = 0; C < 320; ++C)
                sum += PixelValue(R, C, shape, 0, 64, 8);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 128000);
}
BENCHMARK(BM_Shape)->DenseRange(0, kShapeCount - 1)->Unit(benchmark::kMillisecond);

// The whole GenerateFile, with its writes, sync and rename, for the slowest shape.
void BM_GenerateFile(benchmark::State& state)
{
    char folder[] = "/tmp/glimmerly-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/gen.bmp";
    GenSettings s;
    s.shape = static_cast<int>(state.range(0));
    s.colors = 64;
    s.width = 8;
    state.SetLabel(std::string(kShapeNames[static_cast<std::size_t>(s.shape)]));
    for (auto _ : state)
        GenerateFile(path, s);
    ::unlink(path.c_str());
    ::rmdir(folder);
}
BENCHMARK(BM_GenerateFile)->Arg(shMandelII)->Arg(shVertStripes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
