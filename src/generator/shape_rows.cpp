// SPDX-License-Identifier: GPL-3.0-or-later
// The row renderers. Every shape is its formula in shape_formulas.h, so it
// gives exactly PixelValue's bytes; the shortcuts below are all of one of
// three kinds: a term that depends on the row or the column alone is
// computed once; a rounded square root of a whole number is found in
// integers; an angle or product is estimated in double and only recomputed
// in extended precision when the estimate lies so close to a half-way point
// that the estimate cannot tell which way it rounds.
#include "generator/shape_rows.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "generator/pixel_value.h"
#include "generator/random_below.h"
#include "generator/shape_formulas.h"
#include "slots/bitmap_file.h"

namespace glimmerly {
namespace {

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
    return shape::Round(exact());
}

// The renderer's way of rounding (see shape_formulas.h).
struct FastRounding {
    static std::int32_t RoundedRoot(std::int32_t d2) { return glimmerly::RoundedRoot(d2); }
    template <class Term>
    static std::int32_t Rounded(const Term& term)
    {
        return RoundNear(term(std::type_identity<double>{}), [&] { return term(std::type_identity<long double>{}); });
    }
};
using Fast = FastRounding;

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
            shape::MandelStep(ar, ai, cxA, cy);
            runningA = ++nA != N && !shape::Escaped(ar, ai);
        }
        if (runningB) {
            shape::MandelStep(br, bi, cxB, cy);
            runningB = ++nB != N && !shape::Escaped(br, bi);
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

ShapeRows::ShapeRows(const GenSettings& settings, std::int32_t firstColumn, std::int32_t columnStep, std::int32_t count)
    : shape_(settings.shape), direction_(settings.direction), N_(settings.colors), W_(settings.width),
      columnStep_(columnStep)
{
    RequireRenderable(settings);
    const std::int32_t lastColumn = firstColumn + (count - 1) * columnStep;
    if (count < 1 || count > kFullWidth || columnStep < 1 || firstColumn < 0 || lastColumn >= kFullWidth)
        throw std::invalid_argument("the columns must lie in the picture");
    for (std::int32_t i = 0; i < count; ++i)
        columns_.push_back(firstColumn + i * columnStep);
    if (shape_ == shSine) {
        for (const std::int32_t C : columns_)
            sineTerms_.push_back(shape::SineColumnTerm(C));
    }
    if (shape_ == shMandelbrot || shape_ == shMandelII) {
        const shape::MandelView& view = shape_ == shMandelbrot ? shape::kMandelbrotView : shape::kMandelIIView;
        for (const std::int32_t C : columns_)
            mandelReals_.push_back(view.real(C));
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
    const std::size_t count = columns_.size();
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
        return RandomBelow(drawn, n);
    };

    switch (shape_) {
    case shBrocade:
        each([&](std::size_t, std::int32_t C) { return shape::Brocade(R, C, N, W); });
        break;
    case shCircle:
        each([&](std::size_t, std::int32_t C) { return shape::Circle<Fast>(R, C, N, W); });
        break;
    case shDiagStripes:
        each([&](std::size_t, std::int32_t C) { return shape::DiagStripes(R, C, N, W); });
        break;
    case shDiamond:
        each([&](std::size_t, std::int32_t C) { return shape::Diamond(R, C, N, W); });
        break;
    case shEllipse:
        each([&](std::size_t, std::int32_t C) { return shape::Ellipse<Fast>(R, C, N, W); });
        break;
    case shFuzzyCircle:
        each([&](std::size_t, std::int32_t C) { return shape::FuzzyCircle<Fast>(R, C, N, W, drawBelow); });
        break;
    case shHalfCircle:
        each([&](std::size_t, std::int32_t C) { return shape::HalfCircle<Fast>(R, C, N, W); });
        break;
    case shHorzStripes:
        each([&](std::size_t, std::int32_t) { return shape::HorzStripes(R, N, W); });
        break;
    case shHorzWaves:
        each([&](std::size_t, std::int32_t C) { return shape::HorzWaves(R, C, N, W); });
        break;
    case shMandelbrot:
        MandelRow(mandelReals_.data(), shape::kMandelbrotView.imag(R), N, count, raw.data());
        break;
    case shMandelII:
        MandelRow(mandelReals_.data(), shape::kMandelIIView.imag(R), N, count, raw.data());
        break;
    case shMoire: {
        const shape::SharedTerm rowRoot = shape::MoireRowRoot(R);
        each([&](std::size_t, std::int32_t C) { return shape::Moire<Fast>(rowRoot, C, N, W); });
        break;
    }
    case shRandom:
        each([&](std::size_t, std::int32_t) { return shape::Random(N, drawBelow); });
        break;
    case shRectangle:
        each([&](std::size_t, std::int32_t C) { return shape::Rectangle(R, C, N, W); });
        break;
    case shSine:
        each([&](std::size_t i, std::int32_t) { return shape::Sine(sineTerms_[i], R, N, W); });
        break;
    case shSpinner:
        each([&](std::size_t, std::int32_t C) { return shape::Spinner<Fast>(R, C, N, W); });
        break;
    case shSpiral:
        each([&](std::size_t, std::int32_t C) { return shape::Spiral<Fast>(R, C, N, W); });
        break;
    case shSquare:
        each([&](std::size_t, std::int32_t C) { return shape::Square(R, C, N, W); });
        break;
    case shVertStripes:
        each([&](std::size_t, std::int32_t C) { return shape::VertStripes(C, N, W); });
        break;
    case shVertWaves:
        each([&](std::size_t, std::int32_t C) { return shape::VertWaves(R, C, N, W); });
        break;
    default:
        break;  // one band everywhere
    }

    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(kFirstGradientEntry - 1 + shape::ColorNumber(raw[i], direction_, N));
}

}  // namespace glimmerly
