// SPDX-License-Identifier: GPL-3.0-or-later
// One tick of the preview window as Qt paints it: the rotated colour table
// set on the indexed 640x400 picture, then drawn with QPainter into a
// 640x400 32-bit image; beside it the same from the 320x400 stored rows
// stretched to twice their width by the painter; and a tick as on a 4:3
// monitor on a 1920x1080 screen: the core's sharp scaling into the 1440x1080
// rectangle, drawn with QPainter into the 1920x1080 screen; and a tick of
// the picture four times enlarged on a 2560x1600 screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include <QImage>
#include <QPainter>

#include "fixtures/bmp_builder.h"
#include "preview/logo_picture.h"
#include "preview/rgb32.h"
#include "preview/sharp_scale.h"

namespace glimmerly {
namespace {

LogoPicture RingsLogo(const test::TempDir& dir)
{
    test::BitmapLayout spec;
    spec.clrImportant = 10;
    spec.color = [](int i) {
        return RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>((i * 5) % 256), 0};
    };
    spec.pixel = [](int x, int y) {
        return static_cast<std::uint8_t>(10 + static_cast<int>(std::hypot(2.0 * (x - 160), y - 200) / 2) % 246);
    };
    test::WriteBmp(dir.file("logo.SYS"), spec);
    LogoPictureLoad load = LoadLogoPicture(dir.file("logo.SYS"));
    if (!load.accepted())
        std::abort();
    return std::move(*load.picture);
}

QList<QRgb> TableAt(const LogoPicture& picture, std::uint64_t tick)
{
    const Rgb32Table table = ToRgb32(picture.paletteAt(tick));
    return QList<QRgb>(table.begin(), table.end());
}

void PaintTicks(benchmark::State& state, const LogoPicture& picture, QImage& indexed, bool stretch)
{
    QImage screen(kShownWidth, kShownHeight, QImage::Format_ARGB32_Premultiplied);
    std::uint64_t tick = 0;
    for (auto _ : state) {
        indexed.setColorTable(TableAt(picture, ++tick));
        QPainter painter(&screen);
        if (stretch)
            painter.drawImage(QRect(0, 0, kShownWidth, kShownHeight), indexed);
        else
            painter.drawImage(0, 0, indexed);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
        benchmark::ClobberMemory();
    }
}

// What TPreviewForm does each tick: the doubled picture drawn one to one.
void BM_PreviewTickQtPainted(benchmark::State& state)
{
    test::TempDir dir;
    LogoPicture picture = RingsLogo(dir);
    QImage indexed(picture.pixels.data(), kShownWidth, kShownHeight, kShownWidth, QImage::Format_Indexed8);
    PaintTicks(state, picture, indexed, false);
}
BENCHMARK(BM_PreviewTickQtPainted)->Unit(benchmark::kMicrosecond);

// The stored 320 columns, doubled by the painter instead.
void BM_PreviewTickQtStretched(benchmark::State& state)
{
    test::TempDir dir;
    const LogoPicture picture = RingsLogo(dir);
    QImage indexed(kShownWidth / 2, kShownHeight, QImage::Format_Indexed8);
    for (int y = 0; y < kShownHeight; ++y)
        for (int x = 0; x < kShownWidth / 2; ++x)
            indexed.scanLine(y)[x] = picture.indexAt(2 * x, y);
    PaintTicks(state, picture, indexed, true);
}
BENCHMARK(BM_PreviewTickQtStretched)->Unit(benchmark::kMicrosecond);

// What TPreviewForm does each tick as on a 4:3 monitor of a 1920x1080 screen.
void BM_PreviewTickFourByThreeOn1920x1080(benchmark::State& state)
{
    test::TempDir dir;
    const LogoPicture picture = RingsLogo(dir);
    const ScreenRect rect = LargestFourByThree(1920, 1080);
    const SharpScaler scaler(rect.width, rect.height);
    QImage scaled(rect.width, rect.height, QImage::Format_RGB32);
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::uint64_t tick = 0;
    for (auto _ : state) {
        auto* bits = reinterpret_cast<std::uint32_t*>(scaled.bits());
        scaler.paint(picture, ToRgb32(picture.paletteAt(++tick)),
                     {bits, static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height)});
        QPainter painter(&screen);
        painter.drawImage(rect.left, rect.top, scaled);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PreviewTickFourByThreeOn1920x1080)->Unit(benchmark::kMicrosecond);

// What TPreviewForm does each tick on a 2560x1600 screen, which holds the
// picture four times over: the picture enlarged once (each pixel repeated
// 4x4), its colour table turned, drawn one to one into the whole screen.
void BM_PreviewTickFourTimesOn2560x1600(benchmark::State& state)
{
    test::TempDir dir;
    const LogoPicture picture = RingsLogo(dir);
    constexpr int kTimes = 4;
    QImage enlarged(kShownWidth * kTimes, kShownHeight * kTimes, QImage::Format_Indexed8);
    for (int y = 0; y < enlarged.height(); ++y)
        for (int x = 0; x < enlarged.width(); ++x)
            enlarged.scanLine(y)[x] = picture.indexAt(x / kTimes, y / kTimes);
    QImage screen(enlarged.size(), QImage::Format_ARGB32_Premultiplied);
    std::uint64_t tick = 0;
    for (auto _ : state) {
        enlarged.setColorTable(TableAt(picture, ++tick));
        QPainter painter(&screen);
        painter.drawImage(0, 0, enlarged);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PreviewTickFourTimesOn2560x1600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimmerly

BENCHMARK_MAIN();
