// SPDX-License-Identifier: GPL-3.0-or-later
// The help file's topics by name. Each value is the context number that
// topic's "== n | title" line carries in help/glimmerly.hlp, and the number
// F1, Shift+F1 and the help button ask the help file for: the numbers are
// the file's keys and never change; the names say which topic is meant.
#pragma once

#include <cstdint>

namespace glimmerly {

enum class THelpContext : std::uint32_t {
    None = 0,  // a widget without a topic of its own

    // The Animation bitmap page's controls.
    AnimChoose = 1,
    AnimDetails = 2,
    AnimTileChop = 3,
    Palette = 4,
    AnimForeground = 5,
    AnimThumbnail = 6,
    // The Static bitmap page's controls.
    StatChoose = 7,
    StatDetails = 8,
    StatTileChop = 9,
    FewerColors = 10,
    StatForeground = 11,
    ColorsToKeep = 12,
    ColorsUpDown = 13,
    StatThumbnail = 14,
    // The Logo bitmap page's and the Help page's controls.
    Create = 15,
    Load = 16,
    Preview = 17,
    PreviewAt640x400 = 18,
    LogoThumbnail = 19,
    HelpButton = 20,
    // The bitmap information dialog's groups.
    InfoHeader = 21,
    FileHeader = 22,
    SizeAdjustment = 23,
    // The palette dialog's controls.
    PaletteEntries = 24,
    Red = 25,
    Green = 26,
    Blue = 27,
    RedUpDown = 28,
    GreenUpDown = 29,
    BlueUpDown = 30,
    ChangeBitmapFile = 31,
    PaletteCancel = 32,

    // The windows' and pages' own topics.
    AnimationPage = 33,
    StaticPage = 34,
    LogoPage = 35,
    HelpPage = 36,
    BitmapInfoWindow = 37,
    PaletteWindow = 38,
    GeneratorWindow = 39,

    // The generator dialog's controls.
    GenShape = 40,
    GenDirection = 41,
    GenGradient = 42,
    GenColors = 43,
    GenWidth = 44,
    GenCancel = 45,
    GenOK = 46,

    // Controls of either bitmap page, and the later ones of the logo page.
    Center = 47,
    Generate = 48,
    CopyFromAbove = 49,
    LogoDetails = 50,
    ExportGif = 51,
    Install = 52,

    // The import dialog's controls, then its own topic.
    ImportColors = 53,
    ImportDither = 54,
    ImportFit = 55,
    ImportOK = 56,
    ImportCancel = 57,
    FourByThree = 59,
    ImportWindow = 60,
    // The classic look in one step: the logo page's "New from picture..."
    // and its dialog share their topic.
    ClassicWindow = 61,
};

// The number the help file keys the topic by.
constexpr std::uint32_t ContextNumber(THelpContext context) { return static_cast<std::uint32_t>(context); }

}  // namespace glimmerly
