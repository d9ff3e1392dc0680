// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a picture file into RGBA pixels, the same for the window and the
// command-line tool: PNG through libpng, JPEG through libjpeg-turbo (its
// EXIF orientation applied), GIF through giflib (the first frame), WebP
// through libwebp (still pictures), bitmaps of every kind through the
// slots' own bitmap reader (slots/bmp_reader.h), and TGA, PSD and PNM
// through stb_image. The format is told from the file's first bytes, never
// from its name.
//
// Memory stays bounded: a picture to be fitted to the logo is decoded at a
// reduced size where the library can (libjpeg-turbo's scaled decoding,
// libwebp's scaling) and its rows are reduced as they come, so only the
// reduced picture is ever held whole; one not to be fitted must stay within
// kMaxUnfittedPixels.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "import/rgba_picture.h"

namespace glimmerly {

// Pictures of more pixels than this are taken only when fitted to the logo:
// unfitted, one of 50 million pixels already needs some 600 MB on its way
// through the quantizer.
constexpr std::int64_t kMaxUnfittedPixels = 50'000'000;

// The file extensions of what DecodePicture reads, upper case, with the dot.
// (The decoder itself goes by content; these name the files offered for import.)
extern const char* const kDecodableExtensions[];
extern const int kDecodableExtensionCount;

// A picture's size as it will be shown (after its EXIF orientation).
struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Reads just enough of `path` to know its kind and size. Throws
// ImportRefused, naming the file, for an empty file, one no reader
// recognises, and one of more than kMaxPictureSide pixels a side; IoError
// when the file cannot be read.
PictureSize ProbePicture(const std::string& path);

// A decoded picture: `pixels` at the full size when it was not to be
// fitted, else possibly reduced (never below twice the fitted size, see
// FitToLogo); `full` is the size the picture has as shown.
struct DecodedPicture {
    RgbaPicture pixels;
    PictureSize full;
    bool forFit = false;  // decoded as DecodePicture(path, true) decodes
};

// True when `picture` is what DecodePicture gives for `fit`: it was decoded
// for that, or decoded for fitting at its full size after all (nothing was
// reduced, so it holds the very pixels an unfitted decode gives). The window
// decodes once before it asks anything, and again only when this is false.
bool DecodedFor(const DecodedPicture& picture, bool fit);

// The refusal of a picture too large to be imported unfitted (see
// kMaxUnfittedPixels). Its text tells that fitting brings it in without
// naming how: the window names its check box, the command line its option.
class UnfittedPictureRefused : public ImportRefused {
public:
    UnfittedPictureRefused(const std::string& path, PictureSize size);
    const std::string& path() const { return path_; }
    PictureSize size() const { return size_; }

private:
    std::string path_;
    PictureSize size_;
};

// Decodes `path`, reduced as it comes when `forFit`. Throws ImportRefused,
// naming the file, for everything ProbePicture refuses, for a picture of
// more than kMaxUnfittedPixels when not `forFit` (UnfittedPictureRefused), for one truncated or damaged (data
// that inflates beyond what the picture's size needs included, found as
// soon as it is read) and for an animated WebP; ImportCancelled when
// `cancel` becomes true (checked every few rows). IoError when the file
// cannot be read.
DecodedPicture DecodePicture(const std::string& path, bool forFit, const std::atomic<bool>* cancel = nullptr);

}  // namespace glimmerly
