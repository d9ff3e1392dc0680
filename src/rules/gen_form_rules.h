// SPDX-License-Identifier: GPL-3.0-or-later
// What the generator dialog decides without its widgets: the eight choices it
// keeps in the "GenForm" section, how a stored value is brought back into its
// group, what OK hands to GenerateFile, and the colour boxes' text colour.
#pragma once

#include <cstdint>

#include "generator/gen_settings.h"
#include "generator/render_picture.h"
#include "settings/ini_file.h"

namespace glimmerly {

// The dialog lists the colour counts and widths as groups of items; the
// settings file keeps the item numbers, 0 for the first.
constexpr int kColorsItemCount = (kMaxColors - kMinColors) / kColorsStep + 1;  // "4" .. "64"
constexpr int kWidthItemCount = kMaxWidth - kMinWidth + 1;                     // "1" .. "8"
constexpr int ColorsOfItem(int item) { return kMinColors + item * kColorsStep; }
constexpr int ColorsItemOf(int colors) { return (colors - kMinColors) / kColorsStep; }
constexpr int WidthOfItem(int item) { return kMinWidth + item; }
constexpr int WidthItemOf(int width) { return width - kMinWidth; }

// The groups' item numbers (not the numbers they show) and the boxes' colour
// words, as the settings file keeps them.
struct GenFormChoices {
    int shape = kDefaultShape;
    int direction = kDefaultDirection;
    int gradient = kDefaultGradient;
    int colors = ColorsItemOf(kDefaultColors);
    int width = WidthItemOf(kDefaultWidth);
    std::uint32_t color1 = kDefaultColor1;
    std::uint32_t color2 = kDefaultColor2;
    std::uint32_t color3 = kDefaultColor3;
    bool operator==(const GenFormChoices&) const = default;
};

// A stored item number as its group takes it: below -1 becomes -1 (no
// item), beyond the last item the last item; a group left with no item
// shows its default, so OK always has a shape, a gradient, a colour count
// and a width to pass on.
int GroupItem(std::int32_t stored, int itemCount, int defaultItem);

// The section's eight keys; missing or unreadable ones take the defaults.
GenFormChoices ReadGenFormChoices(const IniFile& ini);

// Sets all eight keys in memory, for a save together with other settings.
void SetGenFormChoices(IniFile& ini, const GenFormChoices& choices);
// Writes all eight keys in one save; throws IniWriteError when the file
// cannot be written.
void WriteGenFormChoices(IniFile& ini, const GenFormChoices& choices);

// Whether the dialog shows its sample ("Sample": 1 or 0; off when missing).
// It is set with the choices, in the same save.
bool ReadGenFormSample(const IniFile& ini);
void SetGenFormSample(IniFile& ini, bool shown);

// What OK hands to GenerateFile: the colour count and the width of the chosen items.
GenSettings SettingsOf(const GenFormChoices& choices);

// The access-key digit of a colour box is black or white, whichever stands
// out more from the box's colour; one of the two always reaches 4.5:1,
// the contrast that text needs to be read with ease. (An average of the
// channels would put black on pure blue, at 2.4:1.)
bool BlackTextOn(std::uint32_t color);

// The sample as the logo made from this background will cycle it: merging
// moves the colours the whole picture uses (not always all N of the
// gradient: a wide band may leave some out), in their order, into the
// palette's top band ending at 255, by the merge's own band placement, and
// that band is what turns. `picture` is the whole picture (RenderPicture)
// the sample was taken from; `pixels` are remapped into the band;
// `firstCycled` is where the band starts, for PaletteAtTick.
struct LogoBandSample {
    std::vector<std::uint8_t> pixels;  // kSampleWidth per row, bottom row first
    ColorTable palette;
    int firstCycled = 0;
};
LogoBandSample SampleAsLogo(const GenSample& sample, const std::vector<std::uint8_t>& picture);

}  // namespace glimmerly
