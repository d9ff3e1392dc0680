// SPDX-License-Identifier: GPL-3.0-or-later
// The reference renderer: each pixel on its own, straight through the
// shape's formula, rounding in long double.
#include "generator/pixel_value.h"

#include "generator/gen_settings.h"
#include "generator/random_below.h"
#include "generator/shape_formulas.h"

namespace glimmerly {
namespace {

using Exact = shape::ExactRounding;

// Gives the band number 0..N-1 before direction is applied. Terms that depend on the row or column
// alone, such as MoireRowRoot and SineColumnTerm, are worked out again for each pixel here.
std::int32_t RawValue(std::int32_t R, std::int32_t C, int Shape, std::int32_t N, std::int32_t W)
{
    // RandomBelow is overloaded, so its bare name could not be deduced as the Draw parameter; the
    // lambda picks the overload that advances RandomState. The pixel values therefore depend on
    // the order of the calls.
    const auto draw = [](std::uint32_t n) { return RandomBelow(n); };
    switch (Shape) {
    case shBrocade:
        return shape::Brocade(R, C, N, W);
    case shCircle:
        return shape::Circle<Exact>(R, C, N, W);
    case shDiagStripes:
        return shape::DiagStripes(R, C, N, W);
    case shDiamond:
        return shape::Diamond(R, C, N, W);
    case shEllipse:
        return shape::Ellipse<Exact>(R, C, N, W);
    case shFuzzyCircle:
        return shape::FuzzyCircle<Exact>(R, C, N, W, draw);
    case shHalfCircle:
        return shape::HalfCircle<Exact>(R, C, N, W);
    case shHorzStripes:
        return shape::HorzStripes(R, N, W);
    case shHorzWaves:
        return shape::HorzWaves(R, C, N, W);
    case shMandelbrot:
        // N serves as the iteration limit as well as the number of colours, so changing it moves
        // the band edges.
        return MandelValue(shape::kMandelbrotView.real(C), shape::kMandelbrotView.imag(R), N);
    case shMandelII:
        return MandelValue(shape::kMandelIIView.real(C), shape::kMandelIIView.imag(R), N);
    case shMoire:
        return shape::Moire<Exact>(shape::MoireRowRoot(R), C, N, W);
    case shRandom:
        return shape::Random(N, draw);
    case shRectangle:
        return shape::Rectangle(R, C, N, W);
    case shSine:
        return shape::Sine(shape::SineColumnTerm(C), R, N, W);
    case shSpinner:
        return shape::Spinner<Exact>(R, C, N, W);
    case shSpiral:
        return shape::Spiral<Exact>(R, C, N, W);
    case shSquare:
        return shape::Square(R, C, N, W);
    case shVertStripes:
        return shape::VertStripes(C, N, W);
    case shVertWaves:
        return shape::VertWaves(R, C, N, W);
    default:
        return 0;  // one band everywhere
    }
}

}  // namespace

// N must be at least 1: the limit is tested for equality after the increment, so with 0 a point
// that stays inside would not stop there. With N = 36, c = (2, 0) gives z = -2 on the first step,
// which counts as escaped, and returns 35; c = (0, 0) stays at 0 and returns 0.
std::int32_t MandelValue(long double cx, long double cy, std::int32_t N)
{
    long double zr = 0;
    long double zi = 0;
    std::int32_t n = 0;
    for (;;) {
        shape::MandelStep(zr, zi, cx, cy);
        ++n;
        // A point that escapes exactly on step N gets the same value, 0, as one that never does.
        if (n == N || shape::Escaped(zr, zi))
            break;
    }
    return N - n;
}

std::int32_t PixelValue(std::int32_t R, std::int32_t C, int Shape, int Direction, std::int32_t N, std::int32_t W)
{
    // With N = 36, raw 0 becomes 36 for direction 0 and 1 otherwise; raw 35 becomes 1 or 36.
    return shape::ColorNumber(RawValue(R, C, Shape, N, W), Direction, N);
}

}  // namespace glimmerly
