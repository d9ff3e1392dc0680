// SPDX-License-Identifier: GPL-3.0-or-later
// A decoded picture as the importer takes it: rows of RGBA bytes, top row
// first, and the one error an import raises when it refuses a picture.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace glimmerly {

// Wider or higher pictures are refused before their pixels are decoded: one
// of 16384x16384 already takes 1 GiB as RGBA.
constexpr std::int32_t kMaxPictureSide = 16384;

// A picture the importer will not take (or could not decode), with the
// message to show; it names the file when there is one.
class ImportRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An import stopped at the user's request: nothing is written.
class ImportCancelled : public ImportRefused {
public:
    ImportCancelled() : ImportRefused("the import was cancelled") {}
};

// Pixels owned by someone else: `height` rows of `width` RGBA8 pixels, top
// row first, each row `stride` bytes apart (0: exactly 4 * width). A QImage
// in QImage::Format_RGBA8888 is exactly this: constBits(), bytesPerLine().
struct RgbaView {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> rgba;
    std::int64_t stride = 0;

    std::int64_t rowStride() const { return stride != 0 ? stride : std::int64_t{width} * 4; }
    const std::uint8_t* pixel(std::int32_t x, std::int32_t y) const
    {
        return rgba.data() + y * rowStride() + std::int64_t{x} * 4;
    }
};

// Pixels of our own, in the same layout with rows packed.
struct RgbaPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;

    RgbaView view() const { return RgbaView{width, height, rgba, 0}; }
};

// Throws ImportRefused, naming `path`, when a picture file says it is
// larger than kMaxPictureSide a side; decoders ask before decoding pixels.
void RefuseOversizedPicture(const std::string& path, std::int64_t width, std::int64_t height);

// Throws ImportRefused unless the view has a size of 1 to kMaxPictureSide a
// side and holds all the bytes its size and stride promise.
void CheckRgbaView(const RgbaView& picture);

}  // namespace glimmerly
