// SPDX-License-Identifier: GPL-3.0-or-later
// Sharp scaling, an axis at a time: where the whole-number enlargement and
// the smooth step meet, a screen pixel either lies within one stored pixel
// or straddles the edge of two, so a tick is one pass that looks colours up
// for each stored row scaled across, then whole rows copied or, on an edge,
// two of them mixed.
#include "preview/sharp_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace glimmerly {
namespace {

// `a` and `b` mixed, `weight` 256ths of `b`; each channel rounded down.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
    const std::uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
    return 0xFF000000u | redBlue | green;
}

}  // namespace

ScreenRect LargestFourByThree(int width, int height)
{
    ScreenRect r;
    r.width = std::min(width, height * 4 / 3);
    r.height = r.width * 3 / 4;
    r.left = (width - r.width) / 2;
    r.top = (height - r.height) / 2;
    return r;
}

std::vector<SharpScaler::Tap> SharpScaler::taps(int stored, int shown)
{
    const int whole = std::max(1, shown / stored);
    const int enlarged = stored * whole;
    std::vector<Tap> taps(static_cast<std::size_t>(shown));
    for (int i = 0; i < shown; ++i) {
        // The centre of screen pixel i on the enlarged picture, whose pixel
        // centres stand at 0.5, 1.5...: between pixels a and a + 1.
        const double at = std::clamp((i + 0.5) * enlarged / shown - 0.5, 0.0, enlarged - 1.0);
        const int a = static_cast<int>(at);
        const int b = std::min(a + 1, enlarged - 1);
        auto weight = static_cast<std::uint32_t>(std::lround((at - a) * 256));
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = a / whole;
        if (b / whole == tap.first || weight == 0) {
            tap.weight = 0;
        } else if (weight >= 256) {
            tap.first = b / whole;
            tap.weight = 0;
        } else {
            tap.weight = weight;
        }
    }
    return taps;
}

SharpScaler::SharpScaler(int width, int height)
    : across_(taps(kFullWidth, std::max(1, width))), down_(taps(kFullHeight, std::max(1, height)))
{
    rows_.resize(across_.size() * kFullHeight);
}

void SharpScaler::paint(const LogoPicture& picture, const Rgb32Table& table, std::span<std::uint32_t> out) const
{
    const std::size_t w = across_.size();
    if (out.size() != w * down_.size())
        throw std::invalid_argument("the RGB32 buffer must hold the scaled picture");
    std::array<std::uint32_t, kFullWidth> colors{};
    for (std::size_t y = 0; y < kFullHeight; ++y) {
        const std::uint8_t* row = picture.stored.data() + y * kFullWidth;
        for (std::size_t x = 0; x < kFullWidth; ++x)
            colors[x] = table[row[x]];
        std::uint32_t* scaled = rows_.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            const Tap& t = across_[x];
            const auto first = static_cast<std::size_t>(t.first);
            scaled[x] = t.weight == 0 ? colors[first] : mix(colors[first], colors[first + 1], t.weight);
        }
    }
    for (std::size_t y = 0; y < down_.size(); ++y) {
        const Tap& t = down_[y];
        const std::uint32_t* upper = rows_.data() + static_cast<std::size_t>(t.first) * w;
        std::uint32_t* line = out.data() + y * w;
        if (t.weight == 0) {
            std::copy(upper, upper + w, line);
            continue;
        }
        // Channel by channel, as mix() does, in a loop the compiler turns
        // into vector code: the alpha bytes, both 255, stay 255.
        const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
        const auto* b = reinterpret_cast<const std::uint8_t*>(upper + w);
        auto* o = reinterpret_cast<std::uint8_t*>(line);
        const auto weight = static_cast<std::uint16_t>(t.weight);
        const auto keep = static_cast<std::uint16_t>(256 - t.weight);
        for (std::size_t i = 0; i < 4 * w; ++i)
            o[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * weight) >> 8);
    }
}

}  // namespace glimmerly
