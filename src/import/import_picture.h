// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a picture: from decoded RGBA pixels to an uncompressed 8-bit
// bitmap of at most N colours that Choose accepts, optionally fitted to the
// 320x400 logo. The window and glimmerly-cli both end here.
#pragma once

#include <cstdint>
#include <string>

#include "import/quantize_picture.h"
#include "import/rgba_picture.h"

namespace glimmerly {

struct ImportOptions {
    int colors = kMaxImportColors;  // kMinImportColors to kMaxImportColors
    bool dither = true;
    // Fitted into the logo as it is seen (see FitToLogo), with a border of
    // the darkest colour, or of the transparent one when the picture has
    // transparent pixels, so that the lower-left corner is transparent too.
    bool fit = false;
};

// The picture to write: quantized, and fitted into 320x400 when asked.
IndexedPicture ImportedPicture(const RgbaView& picture, const ImportOptions& options);

struct ImportSummary {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int colorsUsed = 0;
};

// ImportedPicture written to `target` (the caller checks its ".BMP"
// extension and that it is not the source). Throws ImportRefused for a
// picture or option it will not take, before anything is written, and
// IoError when writing fails (the old target is then left as it was).
ImportSummary ImportPicture(const RgbaView& picture, const std::string& target, const ImportOptions& options);

}  // namespace glimmerly
