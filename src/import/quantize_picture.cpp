// SPDX-License-Identifier: GPL-3.0-or-later
// QuantizePicture through Debian's libimagequant. Alpha is made two-valued
// first, so the quantizer spends exactly one entry on the transparent pixels
// and none on shades of transparency a bitmap cannot show.
#include "import/quantize_picture.h"

#include <array>
#include <memory>
#include <unordered_set>

#include <libimagequant.h>

namespace glimmerly {
namespace {

// libimagequant's speed 1 (slowest, best) to 10. Its default of 4 took
// three times as long as ImageMagick on a 1024x768 photograph; at 8 it is
// faster and still ahead on PSNR at 56, 128 and 256 colours
// (bench/import_vs_convert.sh). From 8 on it drops the lowest bit of the
// input, though, so a drawing that already has few enough colours is
// quantized at the default speed, which keeps them exactly (and is quick
// on so few).
constexpr int kPhotoSpeed = 8;
constexpr int kFewColorsSpeed = 4;

// True when the opaque pixels of `rgba` (two-valued alpha) use at most `limit` colours.
bool HasAtMost(const std::vector<std::uint8_t>& rgba, int limit)
{
    std::unordered_set<std::uint32_t> seen;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i + 3] == 0)
            continue;
        seen.insert(std::uint32_t{rgba[i]} << 16 | std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
        if (static_cast<int>(seen.size()) > limit)
            return false;
    }
    return true;
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <class T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

void Check(liq_error err, const char* what)
{
    if (err == LIQ_OK)
        return;
    if (err == LIQ_ABORTED)
        throw ImportCancelled();
    if (err == LIQ_OUT_OF_MEMORY)
        throw ImportRefused(std::string("the picture could not be reduced: out of memory (") + what + ")");
    throw ImportRefused(std::string("the picture could not be reduced (") + what + ", libimagequant error " +
                        std::to_string(static_cast<int>(err)) + ")");
}

// libimagequant's progress callback: 0 stops it.
int GoOn(float, void* user)
{
    return static_cast<const std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 0 : 1;
}

int SquaredDistance(const RgbQuad& q, const std::uint8_t* rgba)
{
    const int dr = q.rgbRed - rgba[0];
    const int dg = q.rgbGreen - rgba[1];
    const int db = q.rgbBlue - rgba[2];
    return dr * dr + dg * dg + db * db;
}

}  // namespace

int IndexedPicture::colorsUsed() const
{
    std::array<bool, 256> used{};
    for (const std::uint8_t i : indices)
        used[i] = true;
    int n = 0;
    for (const bool u : used)
        n += u ? 1 : 0;
    return n;
}

IndexedPicture QuantizePicture(const RgbaView& picture, int colors, bool dither, const std::atomic<bool>* cancel)
{
    CheckRgbaView(picture);
    if (colors < kMinImportColors || colors > kMaxImportColors)
        throw ImportRefused("the number of colors must be " + std::to_string(kMinImportColors) + " to " +
                            std::to_string(kMaxImportColors) + ", not " + std::to_string(colors));

    const auto w = static_cast<std::size_t>(picture.width);
    const auto h = static_cast<std::size_t>(picture.height);
    std::vector<std::uint8_t> work(w * h * 4);
    std::vector<bool> transparent(w * h);
    bool anyTransparent = false;
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t* src = picture.pixel(x, y);
            const std::size_t at = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
            std::uint8_t* dst = &work[at * 4];
            if (src[3] < kOpaqueAlpha) {
                transparent[at] = true;
                anyTransparent = true;
                dst[0] = dst[1] = dst[2] = dst[3] = 0;
            } else {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
    }

    const LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr)
        throw ImportRefused("the picture could not be reduced: libimagequant did not start");
    Check(liq_set_max_colors(attr.get(), colors), "colors");
    if (cancel != nullptr)
        liq_attr_set_progress_callback(attr.get(), &GoOn, const_cast<std::atomic<bool>*>(cancel));
    const int opaqueColors = anyTransparent ? colors - 1 : colors;
    Check(liq_set_speed(attr.get(), HasAtMost(work, opaqueColors) ? kFewColorsSpeed : kPhotoSpeed), "speed");
    const LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), work.data(), picture.width, picture.height, 0));
    if (!image)
        throw ImportRefused("the picture could not be reduced: libimagequant refused its size");
    // Left to itself, the quantizer may spend no entry on transparency at
    // all when the colours are few; this entry is the one they all share.
    if (anyTransparent)
        Check(liq_image_add_fixed_color(image.get(), liq_color{0, 0, 0, 0}), "transparent entry");
    liq_result* rawResult = nullptr;
    Check(liq_image_quantize(image.get(), attr.get(), &rawResult), "quantize");
    const LiqPtr<liq_result> result(rawResult);
    Check(liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f), "dithering");
    if (cancel != nullptr)
        liq_result_set_progress_callback(result.get(), &GoOn, const_cast<std::atomic<bool>*>(cancel));

    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.indices.resize(w * h);
    Check(liq_write_remapped_image(result.get(), image.get(), out.indices.data(), out.indices.size()), "remap");
    // The palette is final only after remapping.
    const liq_palette* pal = liq_get_palette(result.get());
    out.paletteSize = static_cast<int>(pal->count);

    std::array<bool, 256> clear{};
    for (int i = 0; i < out.paletteSize; ++i) {
        const liq_color c = pal->entries[i];
        auto& q = out.palette[static_cast<std::size_t>(i)];
        clear[static_cast<std::size_t>(i)] = c.a < kOpaqueAlpha;
        if (clear[static_cast<std::size_t>(i)]) {
            if (out.transparentIndex < 0)
                out.transparentIndex = i;
            continue;  // black: left zero
        }
        q.rgbRed = c.r;
        q.rgbGreen = c.g;
        q.rgbBlue = c.b;
    }
    if (anyTransparent && out.transparentIndex < 0)
        throw ImportRefused("the picture could not be reduced: libimagequant kept no entry for its transparent pixels");

    // Every transparent pixel takes the one transparent entry, and no opaque
    // pixel keeps a clear entry that dithering may have pushed it into.
    for (std::size_t at = 0; at < out.indices.size(); ++at) {
        std::uint8_t& index = out.indices[at];
        if (transparent[at]) {
            index = static_cast<std::uint8_t>(out.transparentIndex);
        } else if (clear[index]) {
            int best = -1;
            int bestDistance = 0;
            for (int i = 0; i < out.paletteSize; ++i) {
                if (clear[static_cast<std::size_t>(i)])
                    continue;
                const int d = SquaredDistance(out.palette[static_cast<std::size_t>(i)], &work[at * 4]);
                if (best < 0 || d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            index = static_cast<std::uint8_t>(best);
        }
    }
    return out;
}

}  // namespace glimmerly
