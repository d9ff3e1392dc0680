// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a picture: from decoded RGBA pixels to an uncompressed 8-bit
// bitmap of at most N colours that a slot accepts, optionally fitted to the
// 320x400 logo. The window and glimmerly-cli both end here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "import/picture_decoder.h"
#include "import/quantize_picture.h"
#include "import/rgba_picture.h"
#include "slots/screen_shape.h"

namespace glimmerly {

struct ImportOptions {
    int colors = kMaxImportColors;  // kMinImportColors to kMaxImportColors
    bool dither = true;
    // Fitted into the logo as it is seen (see FitToLogo), with a border of
    // an entry of its own that no pixel of the picture uses (black), or the
    // transparent one when the picture has transparent pixels; the picture
    // then has the other colors - 1 entries. A page whose lower-left entry
    // is made transparent so loses the border and never part of the picture.
    bool fit = false;
    // The screen the fit is for (see FitToLogo).
    ScreenShape shape = ScreenShape::Wide640x400;
    // With `fit`: the picture goes into the top `fitRows` rows of the logo
    // (1 to 400); the rows below them are border too.
    std::int32_t fitRows = kFullHeight;
};

// The picture to write: quantized, and fitted into 320x400 when asked. A
// picture decoded reduced is fitted by its `full` size. Throws ImportRefused
// (ImportCancelled once `cancel` is true).
IndexedPicture ImportedPicture(const RgbaView& picture, const ImportOptions& options);
IndexedPicture ImportedPicture(const DecodedPicture& picture, const ImportOptions& options,
                               const std::atomic<bool>* cancel = nullptr);

// The whole way from a picture file, as the window and glimmerly-cli both
// take it: DecodePicture then ImportDecodedPicture. Every refusal names `source`.
IndexedPicture ImportPictureFile(const std::string& source, const ImportOptions& options,
                                 const std::atomic<bool>* cancel = nullptr);
// The second half of that way, for a picture decoded from `source` already
// (one that is DecodedFor options.fit): ImportedPicture, every refusal
// naming `source`.
IndexedPicture ImportDecodedPicture(const std::string& source, const DecodedPicture& decoded,
                                    const ImportOptions& options, const std::atomic<bool>* cancel = nullptr);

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
// An imported picture written to `target` the same way.
ImportSummary WriteImportedPicture(const IndexedPicture& picture, const std::string& target);

}  // namespace glimmerly
