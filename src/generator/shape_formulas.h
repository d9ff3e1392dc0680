// SPDX-License-Identifier: GPL-3.0-or-later
// The twenty shapes, each written once: the raw value 0..N-1 of a pixel of a
// generated background. PixelValue evaluates them pixel by pixel; the row
// renderer (ShapeRows) calls the very same functions, handing them the terms
// that depend on the row or the column alone worked out once, and its own
// way of rounding. All floating-point work that decides a pixel is done in
// long double (the x87's 64-bit mantissa on x86-64) and rounded half to
// even, so the band edges fall where they always have.
//
// A shape that rounds a real number takes a Rounding: a type with
//   static std::int32_t RoundedRoot(std::int32_t d2);   // Round(sqrt(d2)), d2 >= 0 whole
//   template <class Term> static std::int32_t Rounded(const Term& term);
// where `term(std::type_identity<Real>{})` is the real number written in
// the floating-point type Real; the result must be Round(term in long double).
// ExactRounding below is the plain way; the row renderer's way estimates in
// double first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "slots/bitmap_file.h"

namespace glimmerly::shape {

template <class Real>
constexpr Real kPiIn = static_cast<Real>(3.141592653589793238462643383279502884L);
template <class Real>
constexpr Real kInvPiIn = Real(1) / kPiIn<Real>;

// Round to nearest, ties to even (the FPU's default mode), as a 32-bit
// integer: every value rounded here lies well inside that range.
inline std::int32_t Round(long double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

struct ExactRounding {
    static std::int32_t RoundedRoot(std::int32_t d2) { return Round(std::sqrt(static_cast<long double>(d2))); }
    template <class Term>
    static std::int32_t Rounded(const Term& term)
    {
        return Round(term(std::type_identity<long double>{}));
    }
};

// A term that depends on the row or the column alone, in both precisions a
// Rounding may evaluate a formula in.
struct SharedTerm {
    double estimate;
    long double exact;
    template <class Real>
    Real in() const
    {
        if constexpr (std::is_same_v<Real, double>)
            return estimate;
        else
            return exact;
    }
};

// X and Y are measured in display pixels from the centre (the picture is
// shown twice as wide as it is stored), except where a shape says otherwise.
constexpr std::int32_t DisplayX(std::int32_t C) { return 2 * C - kFullWidth; }
constexpr std::int32_t DisplayY(std::int32_t R) { return R - kFullHeight / 2; }

// The band of width W, among N that repeat, that a whole-number distance
// across the bands falls in.
constexpr std::int32_t Band(std::int32_t across, std::int32_t W, std::int32_t N) { return across / W % N; }

// The colour number 1..N of a raw value: direction 0 makes the bands move
// outward, right and up when the palette turns one entry down per tick; any
// other value reverses them.
constexpr std::int32_t ColorNumber(std::int32_t raw, int direction, std::int32_t N)
{
    return direction == 0 ? N - raw : raw + 1;
}

// The angle of (X, Y) shifted into 0..2pi.
template <class Real>
Real TurnAngle(std::int32_t X, std::int32_t Y)
{
    return std::atan2(static_cast<Real>(Y), static_cast<Real>(X)) + kPiIn<Real>;
}

constexpr std::int32_t Brocade(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    return Band(R * R * (2 * C), W, N);
}

template <class Rounding>
std::int32_t Circle(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    const std::int32_t X = DisplayX(C);
    const std::int32_t Y = DisplayY(R);
    return Band(Rounding::RoundedRoot(X * X + Y * Y), W, N);
}

constexpr std::int32_t DiagStripes(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    return Band(2 * C + R, W, N);
}

constexpr std::int32_t Diamond(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    return Band(std::abs(DisplayX(C)) + std::abs(DisplayY(R)), W, N);
}

// X in stored pixels: the circle drawn in stored pixels, shown as an ellipse.
template <class Rounding>
std::int32_t Ellipse(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    const std::int32_t x = C - kFullWidth / 2;
    const std::int32_t Y = DisplayY(R);
    return Band(Rounding::RoundedRoot(x * x + Y * Y), W, N);
}

// A circle whose distances are pushed out by a random whole number below
// W^2, drawn by `drawBelow(n)` (0..n-1) once per pixel. The jitter being
// whole and a root of a whole number never lying near a half, rounding the
// sum is adding the jitter to the rounded root.
template <class Rounding, class Draw>
std::int32_t FuzzyCircle(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W, Draw&& drawBelow)
{
    const auto jitter = static_cast<std::int32_t>(drawBelow(static_cast<std::uint32_t>(W * W)));
    return Band(jitter + Rounding::RoundedRoot(DisplayX(C) * DisplayX(C) + DisplayY(R) * DisplayY(R)), W, N);
}

// Centred on the middle of the top edge.
template <class Rounding>
std::int32_t HalfCircle(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    const std::int32_t X = DisplayX(C);
    const std::int32_t y = R - kFullHeight;
    return Band(Rounding::RoundedRoot(X * X + y * y), W, N);
}

constexpr std::int32_t HorzStripes(std::int32_t R, std::int32_t N, std::int32_t W) { return Band(R, W, N); }

constexpr std::int32_t HorzWaves(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    return Band(R * R + 2 * C, W, N);
}

// The Mandelbrot shapes: one iteration z -> z^2 - c, and when it has left
// the circle of radius 2.
inline void MandelStep(long double& zr, long double& zi, long double cx, long double cy)
{
    const long double newZr = zr * zr - zi * zi - cx;
    zi = 2 * zr * zi - cy;
    zr = newZr;
}
inline bool Escaped(long double zr, long double zi) { return zr * zr + zi * zi >= 4; }

// The part of the plane each Mandelbrot shape shows: c = (cx, cy) for
// column C and stored row R. W plays no part in them.
struct MandelView {
    long double realStep, realStart, imagStep, imagStart;
    long double real(std::int32_t C) const { return realStep * C + realStart; }
    long double imag(std::int32_t R) const { return imagStep * R + imagStart; }
};
constexpr MandelView kMandelbrotView{0.00875L, -0.8L, 0.00625L, -1.25L};
constexpr MandelView kMandelIIView{0.0009375L, 1.0L, 0.00075L, -0.5L};

// Sqrt(R) for Moire, once per row.
inline SharedTerm MoireRowRoot(std::int32_t R)
{
    return {std::sqrt(static_cast<double>(R)), std::sqrt(static_cast<long double>(R))};
}

template <class Rounding>
std::int32_t Moire(const SharedTerm& rowRoot, std::int32_t C, std::int32_t N, std::int32_t W)
{
    return Band(Rounding::Rounded([&]<class Real>(std::type_identity<Real>) { return rowRoot.in<Real>() * (2 * C); }),
                W, N);
}

// A number drawn by `drawBelow(n)` (0..n-1) for each pixel.
template <class Draw>
std::int32_t Random(std::int32_t N, Draw&& drawBelow)
{
    return static_cast<std::int32_t>(drawBelow(static_cast<std::uint32_t>(N)));
}

constexpr std::int32_t Rectangle(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    return Band(std::max(std::abs(DisplayY(R)), 5 * std::abs(DisplayX(C)) / 8), W, N);
}

// One period of a sine 200 display pixels high across the width, once per
// column.
inline std::int32_t SineColumnTerm(std::int32_t C)
{
    return Round(200 * std::sin(DisplayX(C) * 0.003125L * kPiIn<long double>));
}

// The lift keeps the sum above 0; it also fixes where the bands fall.
constexpr std::int32_t kSineLift = 400;
constexpr std::int32_t Sine(std::int32_t sineColumnTerm, std::int32_t R, std::int32_t N, std::int32_t W)
{
    return Band(sineColumnTerm + R + kSineLift, W, N);
}

// No division by W: the colours repeat 2W times around the centre.
template <class Rounding>
std::int32_t Spinner(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    const std::int32_t X = DisplayX(C);
    const std::int32_t Y = DisplayY(R);
    return Rounding::Rounded([&]<class Real>(std::type_identity<Real>) {
               return TurnAngle<Real>(X, Y) * static_cast<Real>(N * W) * kInvPiIn<Real>;
           }) %
           N;
}

template <class Rounding>
std::int32_t Spiral(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    const std::int32_t X = DisplayX(C);
    const std::int32_t Y = DisplayY(R);
    return Band(Rounding::Rounded([&]<class Real>(std::type_identity<Real>) {
                    return std::sqrt(static_cast<Real>(X * X + Y * Y)) +
                           TurnAngle<Real>(X, Y) * static_cast<Real>(N * W) * kInvPiIn<Real>;
                }),
                W, N);
}

constexpr std::int32_t Square(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    return Band(std::max(std::abs(DisplayX(C)), std::abs(DisplayY(R))), W, N);
}

constexpr std::int32_t VertStripes(std::int32_t C, std::int32_t N, std::int32_t W) { return Band(C, W, N); }

constexpr std::int32_t VertWaves(std::int32_t R, std::int32_t C, std::int32_t N, std::int32_t W)
{
    return Band(2 * C * C + R, W, N);
}

}  // namespace glimmerly::shape
