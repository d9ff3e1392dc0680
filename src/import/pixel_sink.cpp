// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/pixel_sink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "import/fit_to_logo.h"
#include "platform/text.h"

namespace glimmerly::decoding {
namespace {

// Gathers decoded RGBA pixels, in whatever row order they arrive, into one picture, either byte
// for byte or reduced by averaging square boxes. The constructor allocates just one of two
// buffers, put() fills it, and finish() turns it into the picture and gives the buffer up, so
// finish() comes last and once. The sRGB conversions let the averaging happen in linear light.
float SrgbToLinear(int v)
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table[static_cast<std::size_t>(v)];
}

std::uint8_t LinearToSrgb(double l)
{
    // Float sums can land slightly above 1, and a result of 256 would wrap to 0 in the byte.
    l = std::clamp(l, 0.0, 1.0);
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(c * 255.0));
}

}  // namespace

PixelSink::PixelSink(std::int32_t w, std::int32_t h, std::int32_t factor) : w_(w), h_(h), k_(std::max(1, factor))
{
    // Rounds up so that leftover pixels at the right and bottom get a box of their own: width 10
    // with factor 4 gives 3 columns, the last covering 2 pixels.
    ow_ = (w_ + k_ - 1) / k_;
    oh_ = (h_ + k_ - 1) / k_;
    const std::size_t n = static_cast<std::size_t>(ow_) * static_cast<std::size_t>(oh_);
    if (k_ == 1)
        full_.assign(n * 4, 0);
    else
        sums_.assign(n * 5, 0.0F);
}

void PixelSink::put(std::int32_t y, std::int32_t x0, std::int32_t dx, const std::uint8_t* rgba, std::int32_t count)
{
    // The caller keeps y below h_ and every x0 + i * dx within 0 to w_ - 1, as the offsets are
    // used as given.
    if (k_ == 1) {
        std::uint8_t* row = &full_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) * 4];
        if (dx == 1) {
            std::memcpy(row + static_cast<std::size_t>(x0) * 4, rgba, static_cast<std::size_t>(count) * 4);
            return;
        }
        for (std::int32_t i = 0; i < count; ++i)
            std::memcpy(row + static_cast<std::size_t>(x0 + i * dx) * 4, rgba + static_cast<std::size_t>(i) * 4, 4);
        return;
    }
    float* row = &sums_[static_cast<std::size_t>(y / k_) * static_cast<std::size_t>(ow_) * 5];
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = rgba + static_cast<std::size_t>(i) * 4;
        float* s = row + static_cast<std::size_t>((x0 + i * dx) / k_) * 5;
        const float a = p[3] / 255.0F;
        s[0] += SrgbToLinear(p[0]) * a;
        s[1] += SrgbToLinear(p[1]) * a;
        s[2] += SrgbToLinear(p[2]) * a;
        s[3] += a;
        // Counted per pixel rather than taken as k_ * k_, because edge boxes may hold fewer.
        s[4] += 1.0F;
    }
}

RgbaPicture PixelSink::finish()
{
    RgbaPicture out;
    out.width = ow_;
    out.height = oh_;
    if (k_ == 1) {
        out.rgba = std::move(full_);
        return out;
    }
    out.rgba.resize(static_cast<std::size_t>(ow_) * static_cast<std::size_t>(oh_) * 4);
    for (std::size_t i = 0; i < out.rgba.size() / 4; ++i) {
        const float* s = &sums_[i * 5];
        std::uint8_t* p = &out.rgba[i * 4];
        // No alpha in the box means no colour to recover, and dividing by s[3] would divide by
        // zero.
        if (s[3] <= 0.0F || s[4] <= 0.0F) {
            p[0] = p[1] = p[2] = p[3] = 0;
            continue;
        }
        // Dividing by the alpha sum undoes the weighting: one opaque red and one clear pixel give
        // full red at alpha 128, not a darkened red.
        p[0] = LinearToSrgb(s[0] / s[3]);
        p[1] = LinearToSrgb(s[1] / s[3]);
        p[2] = LinearToSrgb(s[2] / s[3]);
        p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(s[3] / s[4], 0.0F, 1.0F) * 255.0F));
    }
    sums_.clear();
    sums_.shrink_to_fit();
    return out;
}

std::int32_t BoxFactor(PictureSize shown, bool forFit)
{
    if (!forFit)
        return 1;
    const LogoFit fit = FitToLogo(shown.width, shown.height);
    // If 4000x3000 fits to 400x300, both quotients are 5 and the boxes leave 800x600. A picture
    // under twice its fitted size gives 0, raised to 1.
    return std::max(1, std::min(shown.width / (2 * fit.width), shown.height / (2 * fit.height)));
}

void RefuseUnfittedSize(const std::string& path, PictureSize shown, bool forFit)
{
    // Widened before multiplying, so large sides cannot overflow 32 bits.
    if (!forFit && std::int64_t{shown.width} * shown.height > kMaxUnfittedPixels)
        throw UnfittedPictureRefused(path, shown);
}

void RefuseNoPixels(const std::string& path, std::int64_t w, std::int64_t h)
{
    if (w < 1 || h < 1)
        throw ImportRefused(ShownName(path) + " has no pixels (" + std::to_string(w) + "x" + std::to_string(h) + ").");
}

}  // namespace glimmerly::decoding
