// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's settings as the dialog hands them to GenerateFile, with the
// dialog's defaults, and the item texts of its shape, direction and gradient
// groups (the command line matches shape names against the same texts).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace glimmerly {

constexpr int kShapeCount = 20;
constexpr std::array<std::string_view, kShapeCount> kShapeNames = {
    "Brocade",       "Circle",        "Diag Stripes",  "Diamond",       "Ellipse",
    "Fuzzy Circle",  "Half-Circle",   "Horz Stripes",  "Horz Waves",    "Mandelbrot",
    "Mandel II",     "Moire",         "Random",        "Rectangle",     "Sine",
    "Spinner",       "Spiral",        "Square",        "Vert. Stripes", "Vert Waves",
};
constexpr std::array<std::string_view, 2> kDirectionNames = {"Out / Right / Up", "In / Left / Down"};
constexpr std::array<std::string_view, 4> kGradientNames = {"1 -> 2", "1 -> 2 -> 1", "1 -> 2 -> 3",
                                                            "1 -> 2 -> 3 -> 1"};

// The shapes by item number, in the order of kShapeNames.
enum GenShape : int {
    shBrocade, shCircle, shDiagStripes, shDiamond, shEllipse,
    shFuzzyCircle, shHalfCircle, shHorzStripes, shHorzWaves, shMandelbrot,
    shMandelII, shMoire, shRandom, shRectangle, shSine,
    shSpinner, shSpiral, shSquare, shVertStripes, shVertWaves,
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

// What the generator dialog fills in. shape, direction and gradient are the
// groups' item numbers; a value outside the items (the dialog's -1 for "none
// chosen") is legal: an unknown shape gives one band everywhere, any
// direction but 0 runs inward, an unknown gradient sets only entry 10.
// colors is the number of colours N (4..64 in steps of 4), width the band
// width W (1..8), not the item numbers the settings file keeps.
struct GenSettings {
    int shape = 0;      // "Brocade"
    int direction = 0;  // "Out / Right / Up"
    int gradient = 2;   // "1 -> 2 -> 3"
    int colors = 36;
    int width = 2;
    std::uint32_t color1 = ColorWord(255, 0, 0);
    std::uint32_t color2 = ColorWord(0, 0, 255);
    std::uint32_t color3 = ColorWord(0, 255, 0);
};

constexpr int kMinColors = 4;
constexpr int kMaxColors = 64;
constexpr int kColorsStep = 4;
constexpr int kMinWidth = 1;
constexpr int kMaxWidth = 8;

constexpr bool ColorsInRange(int n) { return n >= kMinColors && n <= kMaxColors && n % kColorsStep == 0; }
constexpr bool WidthInRange(int w) { return w >= kMinWidth && w <= kMaxWidth; }

// Throws std::invalid_argument unless colors and width are ones the
// renderers can take.
void RequireRenderable(const GenSettings& settings);

// The shape whose item text is `name`, compared without regard to case.
std::optional<int> ShapeByName(std::string_view name);

}  // namespace glimmerly
