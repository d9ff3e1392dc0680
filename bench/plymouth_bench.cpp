// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a Plymouth theme: every step's band at every multiple the memory
// bound allows, encoded and written, then the folder switched in (each
// iteration replaces the theme the one before wrote). Counters: the files
// and bytes a boot image would carry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "fixtures/bmp_builder.h"
#include "plymouth/theme_writer.h"

namespace glimmerly {
namespace {

// The start-up logo's usual shape: a still picture and a band of 20 rows
// near the foot whose 255 cycled entries move at every step.
test::BitmapLayout FootBand()
{
    test::BitmapLayout spec;
    spec.clrImportant = 1;
    spec.pixel = [](int x, int y) -> std::uint8_t {
        if (y >= 20 && y < 40)
            return static_cast<std::uint8_t>(1 + (x + y) % 255);
        return 0;
    };
    return spec;
}

// Rings over the whole picture in 246 cycled entries: every row moves, so
// every band is the whole picture and only three multiples fit the bound.
test::BitmapLayout WholeRings()
{
    test::BitmapLayout spec;
    spec.clrImportant = 10;
    spec.pixel = [](int x, int y) {
        const double d = std::hypot(2.0 * (x - 160), y - 200);
        return static_cast<std::uint8_t>(10 + static_cast<int>(d / 2) % 246);
    };
    return spec;
}

void WriteTheme(benchmark::State& state, const test::BitmapLayout& spec)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("logo.sys"), spec);
    ThemeRequest request;
    request.logoPath = dir.file("logo.sys");
    request.name = "bench";
    ThemeWritten written;
    for (auto _ : state)
        written = WritePlymouthTheme(request, dir.path());
    std::uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(written.folder))
        bytes += e.file_size();
    state.counters["files"] = written.files;
    state.counters["theme_KiB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_PlymouthTheme255StepFootBand(benchmark::State& state) { WriteTheme(state, FootBand()); }
BENCHMARK(BM_PlymouthTheme255StepFootBand)->Unit(benchmark::kMillisecond);

void BM_PlymouthTheme246StepWholePicture(benchmark::State& state) { WriteTheme(state, WholeRings()); }
BENCHMARK(BM_PlymouthTheme246StepWholePicture)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimmerly

BENCHMARK_MAIN();
