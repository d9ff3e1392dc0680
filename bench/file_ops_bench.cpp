// Time of each file operation on 320x400 bitmaps, sync and rename included:
// tile/chop and centre from their typical sources, the colour reduction, the
// merge, and the reader with its colour count.
#include <benchmark/benchmark.h>

#include "fixtures/bmp_builder.h"
#include "logo/center.h"
#include "logo/merge.h"
#include "logo/resize.h"
#include "reduce/reduce_colors.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

TBitmapStuff Prepared(const test::TempDir& dir, const std::string& name, test::BmpSpec spec)
{
    test::WriteBmp(dir.file(name), spec);
    TBitmapStuff slot;
    if (ReadBitmap(dir.file(name), slot))
        std::abort();
    if (slot.Status >= stFullSize)
        CountColors(slot);
    return slot;
}

test::BmpSpec Sized(int w, int h, int colors)
{
    test::BmpSpec s;
    s.width = w;
    s.height = h;
    s.pixel = [colors](int x, int y) { return static_cast<std::uint8_t>((x / 3 + y * 7) % colors); };
    return s;
}

void BM_TileFrom640x480(benchmark::State& state)
{
    test::TempDir dir;
    const TBitmapStuff source = Prepared(dir, "src.bmp", Sized(640, 480, 200));
    for (auto _ : state) {
        TBitmapStuff slot = source;
        ResizeBitmap(slot, dir.file("out.bmp"));
    }
}
BENCHMARK(BM_TileFrom640x480)->Unit(benchmark::kMillisecond);

void BM_TileFrom160x100(benchmark::State& state)
{
    test::TempDir dir;
    const TBitmapStuff source = Prepared(dir, "src.bmp", Sized(160, 100, 200));
    for (auto _ : state) {
        TBitmapStuff slot = source;
        ResizeBitmap(slot, dir.file("out.bmp"));
    }
}
BENCHMARK(BM_TileFrom160x100)->Unit(benchmark::kMillisecond);

void BM_CenterFrom600x300(benchmark::State& state)
{
    test::TempDir dir;
    const TBitmapStuff source = Prepared(dir, "src.bmp", Sized(600, 300, 200));
    for (auto _ : state) {
        TBitmapStuff slot = source;
        CenterBitmap(slot, dir.file("out.bmp"));
    }
}
BENCHMARK(BM_CenterFrom600x300)->Unit(benchmark::kMillisecond);

void BM_ReduceTo56(benchmark::State& state)
{
    test::TempDir dir;
    const TBitmapStuff source = Prepared(dir, "stat.bmp", Sized(320, 400, 120));
    for (auto _ : state) {
        TBitmapStuff slot = source;
        ReduceColors(slot, dir.file("out.bmp"), 56, true);
    }
}
BENCHMARK(BM_ReduceTo56)->Unit(benchmark::kMillisecond);

void BM_MergeAnimationAndStatic(benchmark::State& state)
{
    test::TempDir dir;
    const TBitmapStuff anim = Prepared(dir, "anim.bmp", Sized(320, 400, 200));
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

BENCHMARK_MAIN();
