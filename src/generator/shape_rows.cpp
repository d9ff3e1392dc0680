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
// by a few roundings of numbers under 1500, under 1e-12; a fraction this far
// from one half rounds the same way in both.
constexpr double kTieMargin = 1e-6;

// Round(exact()) for a value of at least 0 that `estimate` lies within
// 1e-12 of.
template <class Exact>
std::int32_t RoundNear(double estimate, Exact exact)
{
    const auto whole = static_cast<std::int32_t>(estimate);
    const double fraction = estimate - whole;
    if (std::abs(fraction - 0.5) > kTieMargin)
        return fraction > 0.5 ? whole + 1 : whole;
    return Round(exact());
}

// MandelValue for the points (cx[i], cy), several orbits in flight at once
// so the FPU works on one while another waits for a result. Each point takes
// exactly MandelValue's steps; the squares of the escape test are kept for
// the next step, which computes the same products.
void MandelRow(const long double* cx, long double cy, std::int32_t N, std::size_t count, std::int32_t* v)
{
    constexpr std::size_t kLanes = 4;
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        std::array<long double, kLanes> zr{}, zi{}, zr2{}, zi2{};
        std::array<std::int32_t, kLanes> n{};
        std::array<bool, kLanes> running{true, true, true, true};
        std::size_t left = kLanes;
        while (left > 0) {
            for (std::size_t l = 0; l < kLanes; ++l) {
                if (!running[l])
                    continue;
                const long double newZr = zr2[l] - zi2[l] - cx[i + l];
                zi[l] = 2 * zr[l] * zi[l] - cy;
                zr[l] = newZr;
                zr2[l] = zr[l] * zr[l];
                zi2[l] = zi[l] * zi[l];
                ++n[l];
                if (n[l] == N || zr2[l] + zi2[l] >= 4) {
                    running[l] = false;
                    --left;
                }
            }
        }
        for (std::size_t l = 0; l < kLanes; ++l)
            v[i + l] = N - n[l];
    }
    for (; i < count; ++i)
        v[i] = MandelValue(cx[i], cy, N);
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
