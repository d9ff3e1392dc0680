// SPDX-License-Identifier: GPL-3.0-or-later
// Time to compute one generated background (128000 pixels) for each shape at
// the heaviest settings, 64 colours and band width 8: pixel by pixel, as the
// renderer on 1, 2 and all cores, the dialog's 64x80 sample, and whole files.
// Goals: every shape's picture under 10 ms, the sample under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "generator/generate_file.h"
#include "generator/pixel_value.h"
#include "generator/random_below.h"
#include "generator/render_picture.h"

namespace {

using namespace glimmerly;

GenSettings Heaviest(int shape)
{
    GenSettings s;
    s.shape = shape;
    s.colors = 64;
    s.width = 8;
    return s;
}

std::string ShapeLabel(int shape) { return std::string(kShapeNames[static_cast<std::size_t>(shape)]); }

// The formula alone, one pixel at a time on one core: what generating cost
// before the rows were rendered together.
void BM_Shape(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    state.SetLabel(ShapeLabel(shape));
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

// RenderPicture; the second argument is the number of threads, 0 for every core.
void BM_RenderPicture(benchmark::State& state)
{
    const GenSettings s = Heaviest(static_cast<int>(state.range(0)));
    const auto threads = static_cast<unsigned>(state.range(1));
    const std::string count = threads == 0 ? std::to_string(std::thread::hardware_concurrency()) + " (all)"
                                           : std::to_string(threads);
    state.SetLabel(ShapeLabel(s.shape) + ", " + count + " threads");
    std::uint32_t randomState = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderPicture(s, randomState, threads));
    state.SetItemsProcessed(state.iterations() * 128000);
}
BENCHMARK(BM_RenderPicture)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kShapeCount - 1, 1), {1, 2, 0}})
    ->Unit(benchmark::kMillisecond);

// The dialog's live sample: 64x80 pixels and the colour table.
void BM_RenderSample(benchmark::State& state)
{
    const GenSettings s = Heaviest(static_cast<int>(state.range(0)));
    state.SetLabel(ShapeLabel(s.shape));
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderSample(s, 1));
}
BENCHMARK(BM_RenderSample)->DenseRange(0, kShapeCount - 1)->Unit(benchmark::kMicrosecond);

// The whole GenerateFile, with its writes, sync and rename.
void BM_GenerateFile(benchmark::State& state)
{
    char folder[] = "/tmp/glimmerly-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/gen.bmp";
    const GenSettings s = Heaviest(static_cast<int>(state.range(0)));
    state.SetLabel(ShapeLabel(s.shape));
    for (auto _ : state)
        GenerateFile(path, s);
    ::unlink(path.c_str());
    ::rmdir(folder);
}
BENCHMARK(BM_GenerateFile)
    ->Arg(shSine)
    ->Arg(shMandelbrot)
    ->Arg(shMandelII)
    ->Arg(shVertStripes)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
