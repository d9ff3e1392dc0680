// SPDX-License-Identifier: GPL-3.0-or-later
// The shape formulas. X and Y are measured in display pixels from the centre
// (the picture is shown twice as wide as it is stored), except where a
// shape says otherwise.
#include "generator/pixel_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "generator/gen_settings.h"
#include "generator/random_below.h"
#include "generator/shape_math.h"

namespace glimmerly {
namespace {

using shape_math::Distance;
using shape_math::kInvPi;
using shape_math::kPi;
using shape_math::Round;
using shape_math::TurnAngle;

// Computes a pixel's colour number in two stages: RawValue reduces the shape's formula to a band
// number 0..N-1, and PixelValue turns that into 1..N according to the direction. Most shapes
// divide a distance or sum by W to set the band width, then take it modulo N; the Mandelbrot
// shapes count iterations in MandelValue instead. The random shapes advance RandomState once per
// pixel, so their result depends on the order of calls.
std::int32_t RawValue(std::int32_t R, std::int32_t C, int Shape, std::int32_t N, std::int32_t W)
{
    const std::int32_t X = 2 * C - 320;
    const std::int32_t Y = R - 200;
    const auto NW = static_cast<long double>(N * W);
    switch (Shape) {
    case shBrocade:
        // The product peaks at 399 * 399 * 638 = 101570238, which still fits in 32 bits.
        return R * R * (2 * C) / W % N;
    case shCircle:
        return Round(Distance(X, Y)) / W % N;
    case shDiagStripes:
        return (2 * C + R) / W % N;
    case shDiamond:
        return (std::abs(X) + std::abs(Y)) / W % N;
    case shEllipse:
        return Round(Distance(C - 160, Y)) / W % N;
    case shFuzzyCircle: {
        // The jitter is 0..W*W-1. With W = 1 it is always 0, yet a number is still drawn, keeping
        // one draw per pixel.
        const auto jitter = static_cast<long double>(RandomBelow(static_cast<std::uint32_t>(W * W)));
        return Round(jitter + Distance(X, Y)) / W % N;
    }
    case shHalfCircle:
        return Round(Distance(X, R - 400)) / W % N;
    case shHorzStripes:
        return R / W % N;
    case shHorzWaves:
        return (R * R + 2 * C) / W % N;
    case shMandelbrot:
        return MandelValue(0.00875L * C - 0.8L, 0.00625L * R - 1.25L, N);
    case shMandelII:
        return MandelValue(0.0009375L * C + 1.0L, 0.00075L * R - 0.5L, N);
    case shMoire:
        return Round(std::sqrt(static_cast<long double>(R)) * (2 * C)) / W % N;
    case shRandom:
        return static_cast<std::int32_t>(RandomBelow(static_cast<std::uint32_t>(N)));
    case shRectangle:
        // Scaling by 5/8 brings the half width 320 to the half height 200, so the bands keep the
        // picture's proportions.
        return std::max(std::abs(Y), 5 * std::abs(X) / 8) / W % N;
    case shSine:
        // The sine term can be as low as -200; adding 400 keeps the sum positive, so % cannot give
        // a negative band.
        return (Round(200 * std::sin(X * 0.003125L * kPi)) + R + 400) / W % N;
    case shSpinner:
        // No division by W: the colours repeat 2W times around the centre.
        return Round(TurnAngle(X, Y) * NW * kInvPi) % N;
    case shSpiral:
        // One full turn adds 2NW, which is 2N bands after the division, so the colours meet where
        // the angle wraps.
        return Round(Distance(X, Y) + TurnAngle(X, Y) * NW * kInvPi) / W % N;
    case shSquare:
        return std::max(std::abs(X), std::abs(Y)) / W % N;
    case shVertStripes:
        return C / W % N;
    case shVertWaves:
        return (2 * C * C + R) / W % N;
    default:
        return 0;
    }
}

}  // namespace

std::int32_t MandelValue(long double cx, long double cy, std::int32_t N)
{
    long double zr = 0;
    long double zi = 0;
    std::int32_t n = 0;
    for (;;) {
        // The new real part is held back because the next line still needs the old zr.
        const long double newZr = zr * zr - zi * zi - cx;
        zi = 2 * zr * zi - cy;
        zr = newZr;
        ++n;
        if (n == N || zr * zr + zi * zi >= 4)
            break;
    }
    return N - n;
}

std::int32_t PixelValue(std::int32_t R, std::int32_t C, int Shape, int Direction, std::int32_t N,
                        std::int32_t W)
{
    const std::int32_t v = RawValue(R, C, Shape, N, W);
    // With N = 36, raw values 0 and 35 become 36 and 1 for direction 0, and 1 and 36 otherwise.
    return Direction == 0 ? N - v : v + 1;
}

}  // namespace glimmerly
