// SPDX-License-Identifier: GPL-3.0-or-later
// What the animation and static pages show after a slot changed: the core
// half of ShowStuff and CheckColors. The functions update the slots and
// return, control by control, what the form must show; the form only applies it.
#pragma once

#include <optional>
#include <string>

#include "logo/make_logo.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {

enum class SlotRole { Animation, Static };

// The controls of the slot's own page.
struct SlotPageView {
    std::string nameLabel = "(none)";
    std::string sizeLabel;
    std::string colorsLabel;
    bool detailsEnabled = false;
    bool resizeEnabled = false;   // "&Tile/Chop...": no TileChopRefusal
    bool centerEnabled = false;   // "Ce&nter...": no CenterRefusal
    bool paletteEnabled = false;  // btnPalette; the animation page only
    bool emptyEnabled = false;    // the menu's "Empty this slot" and Delete: a file is chosen
    // The static page's menu: its bitmap installed as a still screen
    // (LOGOW.SYS, LOGOS.SYS); the static page only.
    bool stillInstallEnabled = false;
    bool thumbnailShown = false;  // load the slot's file into the thumbnail
    int thumbnailWidth = 0;       // size of the thumbnail, top-left kept in its frame
    int thumbnailHeight = 0;
};

// What CheckColors decides for the static and logo pages.
struct ColorCheckView {
    bool createEnabled = false;        // no MakeLogoRefusal
    bool fewerColorsEnabled = false;   // btnFewerColors, edColors and udColors together
    std::string edColorsText;          // edColors' text
    int udMin = kFewestReducedColors;  // udColors' bounds and position
    int udMax = kFewestReducedColors;
    int udPosition = kFewestReducedColors;
    std::string statColorsLabel;  // what lblStatColors shows now
};

struct PageUpdate {
    SlotPageView page;
    ColorCheckView colors;
    // Set when counting the slot's colours failed: the slot has been emptied
    // and this input/output error text is to be shown.
    std::optional<std::string> error;
};

// Why a page's commands are unavailable while the user could change that:
// each is the operation's own refusal, as glimmerly-cli prints it, or
// nothing when the command is available or has nothing left to do (an
// empty slot, a bitmap already 320x400, colours that fit).
struct PageReasons {
    std::optional<std::string> tileChop;
    std::optional<std::string> center;
    std::optional<std::string> fewerColors;  // the static page only
    // The page's first reason, for its status line.
    std::optional<std::string> pageLine() const;
};
struct DisabledReasons {
    PageReasons animation;
    PageReasons statics;
    std::optional<std::string> create;  // the logo page
    const PageReasons& page(SlotRole role) const { return role == SlotRole::Animation ? animation : statics; }
};
// The reasons of both bitmap pages and Create's, Create's refusal found once.
DisabledReasons ReasonsDisabled(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff);

// Whether a slot holds a bitmap Windows can show as a still screen: a
// 320x400 256-colour one (all a slot's full-size bitmaps are).
bool IsStillScreen(const TBitmapStuff& slot);

// Brings the slot named by `role` up to date: empties it when it holds
// nothing usable, counts a full-size bitmap's colours, and returns what
// its page and the colour controls show.
PageUpdate ShowStuff(SlotRole role, TBitmapStuff& animStuff, TBitmapStuff& statStuff);

// Create, or the colour-reduction controls, from the two slots' colours.
ColorCheckView CheckColors(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff);

// Thumbnail size for a bitmap of this size inside the 160x100 frame.
constexpr int kThumbnailFrameWidth = 160;
constexpr int kThumbnailFrameHeight = 100;
struct ThumbnailSize {
    int width;
    int height;
    bool operator==(const ThumbnailSize&) const = default;
};
ThumbnailSize ThumbnailSizeFor(std::int32_t width, std::int32_t height);

// What the logo page shows once a logo is created or loaded. Preview works
// on every display (the colours are cycled in software).
struct LogoPageView {
    std::string nameLabel;
    std::string colorsLabel;  // "Uses %d colors"
    ThumbnailSize thumbnail{kThumbnailFrameWidth,
                            kThumbnailFrameHeight};  // the frame filled, as a logo is seen (320x400 at 640x400)
    bool detailsEnabled = true;
    bool previewEnabled = true;
    bool exportEnabled = true;  // btnExport: the animation as a GIF
    // btnInstall follows InstallChoices, which the static page's bitmap also feeds.
};
LogoPageView LogoPage(const TBitmapStuff& logo, int colorsShown);

// The name Choose's dialog opens with: the last one chosen, unless it is
// the other slot's file (which Choose would refuse); then only its folder,
// ending in "/", so that Enter cannot confirm the refused name.
std::string ChooseDialogStartName(const std::string& lastName, const std::string& otherSlotFile);

// Resets every data field of the slot to the empty state.
void EmptySlot(TBitmapStuff& slot);

}  // namespace glimmerly
