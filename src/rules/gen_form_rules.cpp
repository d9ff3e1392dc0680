// SPDX-License-Identifier: GPL-3.0-or-later
// The generator dialog's settings, range fixes and colour-box text rule.
#include "rules/gen_form_rules.h"

#include <string>

#include "logo/make_logo.h"
#include "rules/contrast.h"

namespace glimmerly {
namespace {

const std::string kSection = "GenForm";

// Colour words carry red, green and blue in the low three bytes; anything
// above them in a hand-edited file is dropped.
std::uint32_t ColorOf(const IniFile& ini, const char* key, std::uint32_t fallback)
{
    // The settings file holds signed 32-bit numbers, so the word is cast to signed for the
    // fallback and back again before masking. A stored -1 becomes 0xFFFFFF.
    const std::int32_t stored = ini.readInteger(kSection, key, static_cast<std::int32_t>(fallback));
    return static_cast<std::uint32_t>(stored) & 0xFFFFFFu;
}

}  // namespace

int GroupItem(std::int32_t stored, int itemCount, int defaultItem)
{
    // Limits the number to -1 .. itemCount - 1, and only then swaps -1 for the default. With 8
    // items and default 2, a stored -5 gives 2, 12 gives 7 and 3 stays 3.
    int item = stored < -1 ? -1 : stored > itemCount - 1 ? itemCount - 1 : static_cast<int>(stored);
    return item == -1 ? defaultItem : item;
}

GenFormChoices ReadGenFormChoices(const IniFile& ini)
{
    // d stays untouched as the source of defaults. Each group uses it twice: for a key that is
    // missing or unreadable, and for a stored number that means no item.
    const GenFormChoices d;
    GenFormChoices c;
    c.shape = GroupItem(ini.readInteger(kSection, "Shape", d.shape), kShapeCount, d.shape);
    c.direction = GroupItem(ini.readInteger(kSection, "Direction", d.direction),
                            static_cast<int>(kDirectionNames.size()), d.direction);
    c.gradient = GroupItem(ini.readInteger(kSection, "Gradient", d.gradient), static_cast<int>(kGradientNames.size()),
                           d.gradient);
    c.colors = GroupItem(ini.readInteger(kSection, "Colors", d.colors), kColorsItemCount, d.colors);
    c.width = GroupItem(ini.readInteger(kSection, "Width", d.width), kWidthItemCount, d.width);
    // Colours have no item range to be fitted into; ColorOf masks them instead.
    c.color1 = ColorOf(ini, "Color1", d.color1);
    c.color2 = ColorOf(ini, "Color2", d.color2);
    c.color3 = ColorOf(ini, "Color3", d.color3);
    return c;
}

// The key names must stay the same as in ReadGenFormChoices, or a saved choice comes back as its
// default. Nothing reaches the file until the caller saves.
void SetGenFormChoices(IniFile& ini, const GenFormChoices& c)
{
    ini.setInteger(kSection, "Shape", c.shape);
    ini.setInteger(kSection, "Direction", c.direction);
    ini.setInteger(kSection, "Gradient", c.gradient);
    ini.setInteger(kSection, "Colors", c.colors);
    ini.setInteger(kSection, "Width", c.width);
    ini.setInteger(kSection, "Color1", static_cast<std::int32_t>(c.color1));
    ini.setInteger(kSection, "Color2", static_cast<std::int32_t>(c.color2));
    ini.setInteger(kSection, "Color3", static_cast<std::int32_t>(c.color3));
}

void WriteGenFormChoices(IniFile& ini, const GenFormChoices& c)
{
    SetGenFormChoices(ini, c);
    ini.save();
}

bool ReadGenFormSample(const IniFile& ini) { return ini.readInteger(kSection, "Sample", 0) != 0; }

void SetGenFormSample(IniFile& ini, bool shown) { ini.setInteger(kSection, "Sample", shown ? 1 : 0); }

// Shape, direction and gradient are passed on as item numbers. Colours and width are turned into
// the real values: width item 0 is width 1, and item 7 is width 8.
GenSettings SettingsOf(const GenFormChoices& c)
{
    GenSettings s;
    s.shape = c.shape;
    s.direction = c.direction;
    s.gradient = c.gradient;
    s.colors = ColorsOfItem(c.colors);
    s.width = WidthOfItem(c.width);
    s.color1 = c.color1;
    s.color2 = c.color2;
    s.color3 = c.color3;
    return s;
}

// Compares the box's colour with black and with white; on a tie black is taken.
bool BlackTextOn(std::uint32_t color)
{
    return ContrastRatio(color, ColorWord(0, 0, 0)) >= ContrastRatio(color, ColorWord(255, 255, 255));
}

// Works out the band from the whole picture, then applies it to the sample's palette and pixels
// alike, so that each pixel keeps its colour under its new number.
LogoBandSample SampleAsLogo(const GenSample& sample, const std::vector<std::uint8_t>& picture)
{
    // The merge places the entries the picture has pixels of; the
    // animation lies behind the static bitmap, so none is transparent.
    std::array<std::int32_t, 256> used{};
    // Counts the whole picture, not the sample, since a colour absent from the sample still takes
    // a place in the band and shifts the others. A byte cannot index past the 256 counters.
    for (const std::uint8_t p : picture)
        ++used[p];
    const AnimationBand band = PlaceAnimationBand(used, -1, -1);
    LogoBandSample logo;
    logo.firstCycled = band.firstCycled;
    // Starts as a full copy so that entries outside the band keep their colours. The loop below
    // reads from sample.palette, because a place in the band may be the old place of a colour
    // still to be moved.
    logo.palette = sample.palette;
    for (std::size_t e = 0; e < used.size(); ++e)
        if (band.placed[e])
            logo.palette[band.map[e]] = sample.palette[e];
    logo.pixels.reserve(sample.pixels.size());
    // Relies on the sample's pixels being taken from `picture`: only entries counted there were
    // given a place.
    for (const std::uint8_t p : sample.pixels)
        logo.pixels.push_back(band.map[p]);
    return logo;
}

}  // namespace glimmerly
