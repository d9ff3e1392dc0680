// SPDX-License-Identifier: GPL-3.0-or-later
// Time of each file operation on 320x400 bitmaps, sync and rename included:
// tile/chop and centre from their typical sources, the colour reduction, the
// merge, and the reader with its colour count.
#include <benchmark/benchmark.h>

#include "fixtures/bmp_builder.h"
#include "logo/center.h"
#include "logo/make_logo.h"
#include "logo/tile_chop.h"
#include "reduce/reduce_colors.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

// Times the slot operations on synthetic bitmaps, each benchmark working in a temporary folder of
// its own. Sources are written, read and counted before the timed loop, so that the operation
// dominates the time; only in the reader's benchmark are reading and counting the work itself. The
// merge and the reader are registered by macro, the table's rows by main. A source that the reader
// refuses aborts the program, since no time taken from it would mean anything.
TBitmapStuff Prepared(const test::TempDir& dir, const std::string& name, test::BitmapLayout spec)
{
    test::WriteBmp(dir.file(name), spec);
    TBitmapStuff slot;
    if (ReadBitmap(dir.file(name), slot))
        std::abort();
    if (slot.Status >= stFullSize)
        CountColors(slot);
    return slot;
}

test::BitmapLayout Sized(int w, int h, int colors)
{
    test::BitmapLayout s;
    s.width = w;
    s.height = h;
    // The entry rises by 1 every 3 columns and by 7 every row, wrapped at `colors`: with 200, x =
    // 10 and y = 30 give (3 + 210) % 200 = 13. `colors` must lie in 1 to 256, or the modulo
    // divides by zero or the entry no longer fits a byte.
    s.pixel = [colors](int x, int y) { return static_cast<std::uint8_t>((x / 3 + y * 7) % colors); };
    return s;
}

// One operation that turns a prepared slot into a new 320x400 file.
struct SlotOperation {
    const char* name;
    int width, height, colors;
    void (*run)(TBitmapStuff& slot, const std::string& target);
};

const SlotOperation kOperations[] = {
    {"TileFrom640x480", 640, 480, 200, [](TBitmapStuff& s, const std::string& t) { TileChopBitmap(s, t); }},
    {"TileFrom160x100", 160, 100, 200, [](TBitmapStuff& s, const std::string& t) { TileChopBitmap(s, t); }},
    {"CenterFrom600x300", 600, 300, 200, [](TBitmapStuff& s, const std::string& t) { CenterBitmap(s, t); }},
    {"ReduceTo56", 320, 400, 120, [](TBitmapStuff& s, const std::string& t) { ReduceColors(s, t, 56, true); }},
};

void RunSlotOperation(benchmark::State& state, const SlotOperation& op)
{
    test::TempDir dir;
    const TBitmapStuff source = Prepared(dir, "src.bmp", Sized(op.width, op.height, op.colors));
    for (auto _ : state) {
        // The operation takes its slot by non-const reference, so every iteration starts from a
        // fresh copy; the copying is part of the measured time.
        TBitmapStuff slot = source;
        op.run(slot, dir.file("out.bmp"));
    }
}

void BM_MergeAnimationAndStatic(benchmark::State& state)
{
    test::TempDir dir;
    const TBitmapStuff anim = Prepared(dir, "anim.bmp", Sized(320, 400, 200));
    // 200 and 56 entries add up to 256, as many as an 8-bit pixel can tell apart.
    const TBitmapStuff stat = Prepared(dir, "stat.bmp", Sized(320, 400, 56));
    for (auto _ : state) {
        TBitmapStuff logo;
        MakeLogo(anim, stat, true, dir.file("logo.sys"), logo);
    }
}
BENCHMARK(BM_MergeAnimationAndStatic)->Unit(benchmark::kMillisecond);

void BM_ReadAndCount(benchmark::State& state)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("a.bmp"), Sized(320, 400, 200));
    for (auto _ : state) {
        TBitmapStuff slot;
        ReadBitmap(dir.file("a.bmp"), slot);
        CountColors(slot);
        benchmark::DoNotOptimize(slot.ColorsPresent);
    }
}
BENCHMARK(BM_ReadAndCount)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimmerly

int main(int argc, char** argv)
{
    // Registration has to precede the run; the names built here, such as BM_TileFrom160x100, are
    // what a benchmark filter matches.
    for (const auto& op : glimmerly::kOperations)
        benchmark::RegisterBenchmark((std::string("BM_") + op.name).c_str(), glimmerly::RunSlotOperation, op)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
