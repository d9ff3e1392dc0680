// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's costs: one tick (the rotated colour table looked up for all
// 640x400 pixels into 32-bit colour, what painting a tick asks of the core)
// and the export of whole cycles as GIF, with the size of the file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "fixtures/bmp_builder.h"
#include "fixtures/logo_views.h"
#include "preview/gif_export.h"
#include "preview/palette_cycle.h"
#include "preview/rgb32.h"

namespace glimmerly {
namespace {

// Rings round the middle of the picture in the cycled entries, each entry
// its own colour of a smooth ramp: every pixel moves at every tick, the
// most a GIF frame can have to carry.
test::BitmapLayout Rings(std::int32_t clrImportant)
{
    test::BitmapLayout spec;
    spec.clrImportant = clrImportant;
    spec.color = [](int i) {
        return RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>((i * 5) % 256), 0};
    };
    spec.pixel = [clrImportant](int x, int y) {
        const int first = FirstCycledEntry(clrImportant);
        const double d = std::hypot(2.0 * (x - 160), y - 200);
        return static_cast<std::uint8_t>(first + static_cast<int>(d / 2) % (256 - first));
    };
    return spec;
}

// The same rings inside a disc, on a still background in entries 0..9:
// every frame is coded afresh, the slowest case of the export.
test::BitmapLayout RingsInADisc()
{
    test::BitmapLayout spec = Rings(10);
    spec.pixel = [](int x, int y) {
        const double d = std::hypot(2.0 * (x - 160), y - 200);
        if (d >= 190)
            return static_cast<std::uint8_t>((x / 8 + y / 8) % 10);
        return static_cast<std::uint8_t>(10 + static_cast<int>(d / 2) % 246);
    };
    return spec;
}

// A still picture in entries 0..199 with a 50x20 band cycling 247..255.
test::BitmapLayout SmallBand()
{
    test::BitmapLayout spec = Rings(200);
    spec.clrImportant = 247;
    spec.pixel = [](int x, int y) -> std::uint8_t {
        if (x >= 50 && x < 100 && y >= 100 && y < 120)
            return static_cast<std::uint8_t>(247 + (x + y) % 9);
        return static_cast<std::uint8_t>(static_cast<int>(std::hypot(2.0 * (x - 160), y - 200) / 2) % 200);
    };
    return spec;
}

LogoPicture Loaded(const test::TempDir& dir, const test::BitmapLayout& spec)
{
    test::WriteBmp(dir.file("logo.SYS"), spec);
    LogoPictureLoad load = LoadLogoPicture(dir.file("logo.SYS"));
    if (!load.accepted())
        std::abort();
    return std::move(*load.picture);
}

void BM_PreviewTick(benchmark::State& state)
{
    test::TempDir dir;
    const LogoPicture picture = Loaded(dir, Rings(10));
    std::vector<std::uint32_t> screen(picture.pixels.size());
    std::uint64_t tick = 0;
    for (auto _ : state) {
        test::PaintRgb32(picture, ToRgb32(picture.paletteAt(++tick)), screen);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PreviewTick)->Unit(benchmark::kMicrosecond);

void ExportGif(benchmark::State& state, const test::BitmapLayout& spec)
{
    test::TempDir dir;
    const LogoPicture picture = Loaded(dir, spec);
    std::size_t bytes = 0;
    for (auto _ : state) {
        WriteAnimationGif(picture, dir.file("logo.gif"));
    }
    bytes = static_cast<std::size_t>(std::filesystem::file_size(dir.file("logo.gif")));
    state.counters["frames"] = picture.cycleLength();
    state.counters["file_KiB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_ExportGif246Frames(benchmark::State& state) { ExportGif(state, Rings(10)); }
BENCHMARK(BM_ExportGif246Frames)->Unit(benchmark::kMillisecond);

void BM_ExportGif246FramesInADisc(benchmark::State& state) { ExportGif(state, RingsInADisc()); }
BENCHMARK(BM_ExportGif246FramesInADisc)->Unit(benchmark::kMillisecond);

void BM_ExportGif9FrameBand(benchmark::State& state) { ExportGif(state, SmallBand()); }
BENCHMARK(BM_ExportGif9FrameBand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimmerly

BENCHMARK_MAIN();
