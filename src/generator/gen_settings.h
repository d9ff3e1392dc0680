// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's settings as GenerateFile takes them: their defaults, their
// ranges and the names of the shapes, directions and gradients, in the one
// place the window, its settings section and the command line (its options
// and its help) all read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glimmerly {

constexpr int kShapeCount = 20;
constexpr std::array<std::string_view, kShapeCount> kShapeNames = {
    "Brocade",      "Circle",     "Diag Stripes", "Diamond",   "Ellipse",       "Fuzzy Circle", "Half-Circle",
    "Horz Stripes", "Horz Waves", "Mandelbrot",   "Mandel II", "Moire",         "Random",       "Rectangle",
    "Sine",         "Spinner",    "Spiral",       "Square",    "Vert. Stripes", "Vert Waves",
};
constexpr std::array<std::string_view, 2> kDirectionNames = {"Out / Right / Up", "In / Left / Down"};
constexpr std::array<std::string_view, 4> kGradientNames = {"1 -> 2", "1 -> 2 -> 1", "1 -> 2 -> 3", "1 -> 2 -> 3 -> 1"};

// The shapes by number, in the order of kShapeNames.
enum GenShape : int {
    shBrocade,
    shCircle,
    shDiagStripes,
    shDiamond,
    shEllipse,
    shFuzzyCircle,
    shHalfCircle,
    shHorzStripes,
    shHorzWaves,
    shMandelbrot,
    shMandelII,
    shMoire,
    shRandom,
    shRectangle,
    shSine,
    shSpinner,
    shSpiral,
    shSquare,
    shVertStripes,
    shVertWaves,
};

// Colour words: red in the low byte, then green, then blue.
constexpr std::uint32_t ColorWord(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}
constexpr std::uint8_t RedOf(std::uint32_t color) { return static_cast<std::uint8_t>(color); }
constexpr std::uint8_t GreenOf(std::uint32_t color) { return static_cast<std::uint8_t>(color >> 8); }
constexpr std::uint8_t BlueOf(std::uint32_t color) { return static_cast<std::uint8_t>(color >> 16); }

// The ranges: N colours from 4 to 64 in steps of 4, a band width W of 1 to 8.
constexpr int kMinColors = 4;
constexpr int kMaxColors = 64;
constexpr int kColorsStep = 4;
constexpr int kMinWidth = 1;
constexpr int kMaxWidth = 8;

constexpr bool ColorsInRange(int n) { return n >= kMinColors && n <= kMaxColors && n % kColorsStep == 0; }
constexpr bool WidthInRange(int w) { return w >= kMinWidth && w <= kMaxWidth; }

// The palette entry of the gradient's first colour: the pixels of a
// generated picture use entries kFirstGradientEntry..kFirstGradientEntry+N-1,
// colour number n (1..N) entry kFirstGradientEntry + n - 1.
constexpr int kFirstGradientEntry = 10;

// The defaults.
constexpr int kDefaultShape = shBrocade;
constexpr int kDefaultDirection = 0;  // "Out / Right / Up"
constexpr int kDefaultGradient = 2;   // "1 -> 2 -> 3"
constexpr int kDefaultColors = 36;
constexpr int kDefaultWidth = 2;
constexpr std::uint32_t kDefaultColor1 = ColorWord(255, 0, 0);
constexpr std::uint32_t kDefaultColor2 = ColorWord(0, 0, 255);
constexpr std::uint32_t kDefaultColor3 = ColorWord(0, 255, 0);

// One generated background. shape, direction and gradient are numbers in
// the order of their names; a number outside them (-1 where a settings file
// names none) is legal: an unknown shape gives one band everywhere, any
// direction but 0 runs inward, an unknown gradient sets only entry
// kFirstGradientEntry. colors is the number of colours N, width the band
// width W.
struct GenSettings {
    int shape = kDefaultShape;
    int direction = kDefaultDirection;
    int gradient = kDefaultGradient;
    int colors = kDefaultColors;
    int width = kDefaultWidth;
    std::uint32_t color1 = kDefaultColor1;
    std::uint32_t color2 = kDefaultColor2;
    std::uint32_t color3 = kDefaultColor3;
};

// Throws std::invalid_argument unless colors and width are ones the
// renderers can take.
void RequireRenderable(const GenSettings& settings);

// "4 to 64 in steps of 4" and "1 to 8": the ranges as messages and help say them.
std::string ColorsRangeText();
std::string WidthRangeText();

// The shape whose item text is `name`, compared without regard to case.
std::optional<int> ShapeByName(std::string_view name);

}  // namespace glimmerly
