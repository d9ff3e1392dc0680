// SPDX-License-Identifier: GPL-3.0-or-later
// The classic start-up look in one step: a still picture above a thin band
// of colour that glides along the bottom edge. The picture is imported and
// fitted above the band, whose rows it leaves in its transparent (lower-
// left) colour; the band is the generator's Vert. Stripes; the two are
// merged with the picture in front. The colour budget is split so that the
// merge always takes the pair.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "generator/gen_settings.h"
#include "import/picture_decoder.h"
#include "import/quantize_picture.h"
#include "logo/make_logo.h"
#include "slots/bitmap_stuff.h"
#include "slots/screen_shape.h"

namespace glimmerly {

// The band's height in logo rows (of the 400).
constexpr int kMinBandRows = 1;
constexpr int kMaxBandRows = 200;
constexpr int kDefaultBandRows = 20;

constexpr bool BandRowsInRange(int rows) { return rows >= kMinBandRows && rows <= kMaxBandRows; }
// "1 to 200": the range as messages and help say it.
std::string BandRowsRangeText();

struct ClassicOptions {
    int bandRows = kDefaultBandRows;
    // The generator's settings but its shape, which is always Vert. Stripes;
    // band.colors is the band's share of the palette.
    GenSettings band{};
    ScreenShape shape = ScreenShape::Wide640x400;
    bool dither = true;
};

// The colours the picture is imported to beside a band of `bandColors`:
// 256 - bandColors - 1, its border entry among them. The still bitmap has
// one entry more, the transparent one under the band, and the merge drops
// exactly that one again.
constexpr int ClassicPictureColors(int bandColors) { return 256 - bandColors - 1; }

// Why these options make no logo (band rows, colours or width out of
// range), or nothing.
std::optional<std::string> ClassicOptionsRefusal(const ClassicOptions& options);

// The generator's settings of the band: options.band as Vert. Stripes.
GenSettings ClassicBandSettings(const ClassicOptions& options);

// The still part: the picture fitted into the rows above the band with
// ClassicPictureColors colours (its transparent pixels and the border in
// the border's entry, black), and the band rows in one more entry of their
// own, the transparent one, which no picture pixel has. Throws
// ImportRefused (naming `source` for the file form), ImportCancelled.
IndexedPicture ClassicStillPicture(const DecodedPicture& picture, const ClassicOptions& options,
                                   const std::atomic<bool>* cancel = nullptr);
IndexedPicture ClassicStillPictureFile(const std::string& source, const ClassicOptions& options,
                                       const std::atomic<bool>* cancel = nullptr);

// Where the three files go. With kept bitmaps they lie beside the logo as
// NAME_band.BMP and NAME_picture.BMP (NAME: the logo's name without its
// extension).
struct ClassicFiles {
    std::string picture;
    std::string band;
    std::string logo;
};
ClassicFiles KeptClassicFiles(const std::string& logo);

// The three slots as the pages hold them afterwards, and the merge's result.
struct ClassicLogo {
    TBitmapStuff animStuff;  // the band
    TBitmapStuff statStuff;  // the picture
    TBitmapStuff logoStuff;
    MakeLogoResult merge;
};

// Writes `still` to files.picture, the band to files.band (each replacing
// its file only once complete) and merges them, the picture in front, into
// files.logo (replaced atomically). Throws IoError, std::invalid_argument
// for options ClassicOptionsRefusal refuses.
ClassicLogo WriteClassicLogo(const IndexedPicture& still, const ClassicOptions& options, const ClassicFiles& files);

// The whole way from a picture file to `logo`. With `keep` the two bitmaps
// stay beside it (KeptClassicFiles); without, they are made in files of
// our own beside it that are gone afterwards, whatever happens, and only
// the logo is written. Nothing is written when the import refuses.
ClassicLogo MakeClassicLogo(const std::string& source, const ClassicOptions& options, const std::string& logo,
                            bool keep);

}  // namespace glimmerly
