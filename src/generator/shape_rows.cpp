// SPDX-License-Identifier: GPL-3.0-or-later
// The row renderers. Every shape gives exactly PixelValue's bytes; the
// shortcuts below are all of one of three kinds: a term that depends on the
// column alone is computed once per column; a rounded square root of a whole
// number is found in integers; an angle or product is estimated in double
// and only recomputed in extended precision when the estimate lies so close
// to a half-way point that the estimate cannot tell which way it rounds.
#include "generator/shape_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "generator/pixel_value.h"
#include "generator/random_below.h"
#include "generator/shape_math.h"
#include "slots/bitmap_file.h"

namespace glimmerly {
namespace {

using shape_math::Distance;
using shape_math::kInvPi;
using shape_math::kPi;
using shape_math::Round;
using shape_math::TurnAngle;

constexpr double kPiD = 3.141592653589793;
constexpr double kInvPiD = 1.0 / kPiD;

// The double estimates below are off from their extended-precision values
// by a few roundings of numbers under 13000, so by less than 1e-11; a
// fraction this far from one half rounds the same way in both.
constexpr double kTieMargin = 1e-6;

// Round(exact()) for a value of at least 0 that `estimate` lies within
// 1e-11 of.
template <class Exact>
std::int32_t RoundNear(double estimate, Exact exact)
{
    const auto whole = static_cast<std::int32_t>(estimate);
    const double fraction = estimate - whole;
    if (std::abs(fraction - 0.5) > kTieMargin)
        return fraction > 0.5 ? whole + 1 : whole;
    return Round(exact());
}

// True when c lies well inside the main cardioid or the disc of period two
// of the Mandelbrot set (of z -> z^2 - c, so the usual picture's -c), where
// no orbit ever escapes: such a point takes all N steps and raw value 0.
// The margin keeps the floating-point orbits of points near the edges on
// the full path; the tests run every pixel of both Mandelbrot views at every
// N through MandelValue too.
bool NeverEscapes(long double cx, long double cy)
{
    constexpr double kInside = 0.98;
    const double x = -static_cast<double>(cx);
    const double y = static_cast<double>(cy);
    const double q = (x - 0.25) * (x - 0.25) + y * y;
    if (q * (q + (x - 0.25)) < kInside * 0.25 * y * y)
        return true;
    return (x + 1) * (x + 1) + y * y < kInside * 0.0625;
}

// MandelValue for two points at once: two independent orbits keep the FPU
// busy while either waits for a result. Each point takes exactly
// MandelValue's steps.
void MandelPair(long double cxA, long double cxB, long double cy, std::int32_t N, std::int32_t& vA, std::int32_t& vB)
{
    long double ar = 0, ai = 0, br = 0, bi = 0;
    std::int32_t nA = 0, nB = 0;
    bool runningA = true, runningB = true;
    while (runningA || runningB) {
        if (runningA) {
            const long double newZr = ar * ar - ai * ai - cxA;
            ai = 2 * ar * ai - cy;
            ar = newZr;
            ++nA;
            runningA = nA != N && !(ar * ar + ai * ai >= 4);
        }
        if (runningB) {
            const long double newZr = br * br - bi * bi - cxB;
            bi = 2 * br * bi - cy;
            br = newZr;
            ++nB;
            runningB = nB != N && !(br * br + bi * bi >= 4);
        }
    }
    vA = N - nA;
    vB = N - nB;
}

void MandelRow(const long double* cx, long double cy, std::int32_t N, std::size_t count, std::int32_t* v)
{
    std::array<std::size_t, kFullWidth> outside{};
    std::size_t left = 0;
    for (std::size_t i = 0; i < count; ++i) {
        v[i] = 0;
        if (!NeverEscapes(cx[i], cy))
            outside[left++] = i;
    }
    std::size_t k = 0;
    for (; k + 2 <= left; k += 2)
        MandelPair(cx[outside[k]], cx[outside[k + 1]], cy, N, v[outside[k]], v[outside[k + 1]]);
    if (k < left)
        v[outside[k]] = MandelValue(cx[outside[k]], cy, N);
}

}  // namespace

std::int32_t RoundedRoot(std::int32_t d2)
{
    // The root of a whole number is never half-way between two whole
    // numbers, so the nearest one is k or k + 1 for k = floor(root), and
    // k + 1 exactly when d2 > k^2 + k, (k + 1/2)^2 lying between.
    const auto k = static_cast<std::int32_t>(std::sqrt(static_cast<double>(d2)));
    return d2 - k * k > k ? k + 1 : k;
}

ShapeRows::ShapeRows(const GenSettings& settings, std::int32_t firstColumn, std::int32_t columnStep,
                     std::int32_t count)
    : shape_(settings.shape),
      direction_(settings.direction),
      N_(settings.colors),
      W_(settings.width),
      columnStep_(columnStep)
{
    RequireRenderable(settings);
    const std::int32_t lastColumn = firstColumn + (count - 1) * columnStep;
    if (count < 1 || count > kFullWidth || columnStep < 1 || firstColumn < 0 || lastColumn >= kFullWidth)
        throw std::invalid_argument("the columns must lie in the picture");
    for (std::int32_t i = 0; i < count; ++i)
        columns_.push_back(firstColumn + i * columnStep);
    if (shape_ == shSine) {
        for (const std::int32_t C : columns_) {
            const std::int32_t X = 2 * C - 320;
            sineTerms_.push_back(Round(200 * std::sin(X * 0.003125L * kPi)));
        }
    }
    if (shape_ == shMandelbrot || shape_ == shMandelII) {
        for (const std::int32_t C : columns_)
            mandelReals_.push_back(shape_ == shMandelbrot ? 0.00875L * C - 0.8L : 0.0009375L * C + 1.0L);
    }
}

bool ShapeRows::drawsRandom() const { return shape_ == shRandom || shape_ == shFuzzyCircle; }

bool ShapeRows::costly() const
{
    return shape_ == shMandelbrot || shape_ == shMandelII || shape_ == shSpinner || shape_ == shSpiral;
}

void ShapeRows::render(std::int32_t R, std::uint32_t state, std::uint8_t* out) const
{
    const std::int32_t N = N_;
    const std::int32_t W = W_;
    const std::int32_t Y = R - 200;
    const std::size_t count = columns_.size();
    const auto NW = static_cast<long double>(N * W);
    const auto NWd = static_cast<double>(N * W);
    const RandomLeap toNextColumn = RandomLeapOf(static_cast<std::uint64_t>(columnStep_));

    // Raw values first, one tight loop per shape, then the direction.
    std::array<std::int32_t, kFullWidth> raw{};
    const auto each = [&](auto value) {
        for (std::size_t i = 0; i < count; ++i)
            raw[i] = value(i, columns_[i]);
    };
    const auto drawBelow = [&](std::uint32_t n) {
        std::uint32_t drawn = state;
        state = toNextColumn(state);
        return static_cast<std::int32_t>(RandomBelow(drawn, n));
    };

    switch (shape_) {
    case shBrocade:
        each([&](std::size_t, std::int32_t C) { return R * R * (2 * C) / W % N; });
        break;
    case shCircle:
        each([&](std::size_t, std::int32_t C) {
            const std::int32_t X = 2 * C - 320;
            return RoundedRoot(X * X + Y * Y) / W % N;
        });
        break;
    case shDiagStripes:
        each([&](std::size_t, std::int32_t C) { return (2 * C + R) / W % N; });
        break;
    case shDiamond:
        each([&](std::size_t, std::int32_t C) { return (std::abs(2 * C - 320) + std::abs(Y)) / W % N; });
        break;
    case shEllipse:
        each([&](std::size_t, std::int32_t C) { return RoundedRoot((C - 160) * (C - 160) + Y * Y) / W % N; });
        break;
    case shFuzzyCircle: {
        // The jitter is a whole number, and the root is never near a half, so
        // the sum rounds to the jitter plus the rounded root.
        const auto jitterBelow = static_cast<std::uint32_t>(W * W);
        each([&](std::size_t, std::int32_t C) {
            const std::int32_t X = 2 * C - 320;
            const std::int32_t jitter = drawBelow(jitterBelow);
            return (jitter + RoundedRoot(X * X + Y * Y)) / W % N;
        });
        break;
    }
    case shHalfCircle:
        each([&](std::size_t, std::int32_t C) {
            const std::int32_t X = 2 * C - 320;
            return RoundedRoot(X * X + (R - 400) * (R - 400)) / W % N;
        });
        break;
    case shHorzStripes:
        each([&](std::size_t, std::int32_t) { return R / W % N; });
        break;
    case shHorzWaves:
        each([&](std::size_t, std::int32_t C) { return (R * R + 2 * C) / W % N; });
        break;
    case shMandelbrot:
        MandelRow(mandelReals_.data(), 0.00625L * R - 1.25L, N, count, raw.data());
        break;
    case shMandelII:
        MandelRow(mandelReals_.data(), 0.00075L * R - 0.5L, N, count, raw.data());
        break;
    case shMoire: {
        const long double rootR = std::sqrt(static_cast<long double>(R));
        const double rootRd = std::sqrt(static_cast<double>(R));
        each([&](std::size_t, std::int32_t C) {
            return RoundNear(rootRd * (2 * C), [&] { return rootR * (2 * C); }) / W % N;
        });
        break;
    }
    case shRandom:
        each([&](std::size_t, std::int32_t) { return drawBelow(static_cast<std::uint32_t>(N)); });
        break;
    case shRectangle:
        each([&](std::size_t, std::int32_t C) { return std::max(std::abs(Y), 5 * std::abs(2 * C - 320) / 8) / W % N; });
        break;
    case shSine:
        each([&](std::size_t i, std::int32_t) { return (sineTerms_[i] + R + 400) / W % N; });
        break;
    case shSpinner:
        each([&](std::size_t, std::int32_t C) {
            const std::int32_t X = 2 * C - 320;
            const double estimate = (std::atan2(static_cast<double>(Y), static_cast<double>(X)) + kPiD) * NWd * kInvPiD;
            return RoundNear(estimate, [&] { return TurnAngle(X, Y) * NW * kInvPi; }) % N;
        });
        break;
    case shSpiral:
        each([&](std::size_t, std::int32_t C) {
            const std::int32_t X = 2 * C - 320;
            const double estimate = std::sqrt(static_cast<double>(X * X + Y * Y)) +
                                    (std::atan2(static_cast<double>(Y), static_cast<double>(X)) + kPiD) * NWd * kInvPiD;
            return RoundNear(estimate, [&] { return Distance(X, Y) + TurnAngle(X, Y) * NW * kInvPi; }) / W % N;
        });
        break;
    case shSquare:
        each([&](std::size_t, std::int32_t C) { return std::max(std::abs(2 * C - 320), std::abs(Y)) / W % N; });
        break;
    case shVertStripes:
        each([&](std::size_t, std::int32_t C) { return C / W % N; });
        break;
    case shVertWaves:
        each([&](std::size_t, std::int32_t C) { return (2 * C * C + R) / W % N; });
        break;
    default:
        break;  // one band everywhere
    }

    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t colorNumber = direction_ == 0 ? N - raw[i] : raw[i] + 1;
        out[i] = static_cast<std::uint8_t>(9 + colorNumber);
    }
}

}  // namespace glimmerly
