// SPDX-License-Identifier: GPL-3.0-or-later
// Where decoded pixels go: kept as they are (factor 1), or summed into boxes
// of k x k pixels (in linear light, weighted by alpha, as the resampler
// later works), so a large picture to be fitted is never held at its full
// size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/picture_decoder.h"
#include "import/rgba_picture.h"

namespace glimmerly::decoding {

class PixelSink {
public:
    // A stored picture of w x h, reduced by `factor` (1: kept whole).
    PixelSink(std::int32_t w, std::int32_t h, std::int32_t factor);
    // `count` RGBA pixels of row y, at x0, x0 + dx, x0 + 2 dx...
    void put(std::int32_t y, std::int32_t x0, std::int32_t dx, const std::uint8_t* rgba, std::int32_t count);
    RgbaPicture finish();

private:
    std::int32_t w_, h_, k_;
    std::int32_t ow_ = 0, oh_ = 0;
    std::vector<std::uint8_t> full_;
    std::vector<float> sums_;  // per box: linear r, g, b times alpha, alpha, pixels
};

// The box size that still leaves at least twice the fitted size (shown
// orientation; a box is square, so it serves the stored one as well).
std::int32_t BoxFactor(PictureSize shown, bool forFit);

// A picture of more than kMaxUnfittedPixels, not to be fitted.
void RefuseUnfittedSize(const std::string& path, PictureSize shown, bool forFit);
void RefuseNoPixels(const std::string& path, std::int64_t w, std::int64_t h);

// A sink made once the decoder knows the size.
struct SinkMaker {
    std::optional<PixelSink> sink;
    std::int32_t factor = 1;
    static PixelSink* make(void* user, std::int32_t w, std::int32_t h)
    {
        auto* m = static_cast<SinkMaker*>(user);
        m->sink.emplace(w, h, m->factor);
        return &*m->sink;
    }
};

}  // namespace glimmerly::decoding
