// SPDX-License-Identifier: GPL-3.0-or-later
// QuantizePicture through Debian's libimagequant. Alpha is made two-valued
// first, so the quantizer spends exactly one entry on the transparent pixels
// and none on shades of transparency a bitmap cannot show.
#include "import/quantize_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_set>

#include <libimagequant.h>
#include <omp.h>

namespace glimmerly {
namespace {

// libimagequant's speed 1 (slowest, best) to 10: 4 is pngquant's own
// default, and gives its quality.
constexpr int kSpeed = 4;
// A large picture's palette is made from a sample of it, every third pixel
// of every third row: the histogram and the palette search over it cost a
// ninth, and on photographs the palette is as good (the sample keeps the
// picture's grain, where a reduced picture would blur it away). Remapping
// then takes every pixel. Pictures of few colours are never sampled, so
// that each keeps its colour exactly.
constexpr std::int64_t kSampleFrom = 256 * 1024;
constexpr std::size_t kSampleStep = 3;
// libimagequant spreads its work over OpenMP threads, which spin while they
// wait for more: on a photograph of a million pixels, one thread does the
// work in the same time with a tenth of the CPU. More threads only for
// pictures large enough to keep them busy, never more than the cores this
// process may run on.
constexpr std::int64_t kPixelsPerThread = 4'000'000;

int ThreadsFor(std::int64_t pixels)
{
    const std::int64_t wanted = std::max<std::int64_t>(1, pixels / kPixelsPerThread);
    return static_cast<int>(std::min<std::int64_t>(wanted, std::max(1, omp_get_num_procs())));
}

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
    const bool fewColors = HasAtMost(work, opaqueColors);
    omp_set_num_threads(ThreadsFor(std::int64_t{picture.width} * picture.height));
    Check(liq_set_speed(attr.get(), kSpeed), "speed");
    const LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), work.data(), picture.width, picture.height, 0));
    if (!image)
        throw ImportRefused("the picture could not be reduced: libimagequant refused its size");
    // Left to itself, the quantizer may spend no entry on transparency at
    // all when the colours are few; this entry is the one they all share.
    const liq_color clearEntry{0, 0, 0, 0};
    liq_result* rawResult = nullptr;
    if (!fewColors && std::int64_t{picture.width} * picture.height >= kSampleFrom) {
        const std::size_t sw = (w + kSampleStep - 1) / kSampleStep;
        const std::size_t sh = (h + kSampleStep - 1) / kSampleStep;
        std::vector<std::uint8_t> sample(sw * sh * 4);
        std::size_t at = 0;
        for (std::size_t y = 0; y < h; y += kSampleStep)
            for (std::size_t x = 0; x < w; x += kSampleStep, at += 4)
                std::memcpy(&sample[at], &work[(y * w + x) * 4], 4);
        const LiqPtr<liq_image> sampled(
            liq_image_create_rgba(attr.get(), sample.data(), static_cast<int>(sw), static_cast<int>(sh), 0));
        if (!sampled)
            throw ImportRefused("the picture could not be reduced: libimagequant refused its size");
        const std::unique_ptr<liq_histogram, void (*)(liq_histogram*)> histogram(liq_histogram_create(attr.get()),
                                                                                &liq_histogram_destroy);
        if (!histogram)
            throw ImportRefused("the picture could not be reduced: out of memory (histogram)");
        Check(liq_histogram_add_image(histogram.get(), attr.get(), sampled.get()), "histogram");
        if (anyTransparent)
            Check(liq_histogram_add_fixed_color(histogram.get(), clearEntry, 0), "transparent entry");
        Check(liq_histogram_quantize(histogram.get(), attr.get(), &rawResult), "quantize");
    } else {
        if (anyTransparent)
            Check(liq_image_add_fixed_color(image.get(), clearEntry), "transparent entry");
        Check(liq_image_quantize(image.get(), attr.get(), &rawResult), "quantize");
    }
    const LiqPtr<liq_result> result(rawResult);
    Check(liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f), "dithering");
    if (cancel != nullptr)
        liq_result_set_progress_callback(result.get(), &GoOn, const_cast<std::atomic<bool>*>(cancel));

    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.indices.resize(w * h);
    Check(liq_write_remapped_image(result.get(), image.get(), out.indices.data(), out.indices.size()), "remap");
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
        throw ImportCancelled();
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
