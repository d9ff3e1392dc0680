// SPDX-License-Identifier: GPL-3.0-or-later
// QuantizePicture through Debian's libimagequant. Alpha is made two-valued
// first, so the quantizer spends exactly one entry on the transparent pixels
// and none on shades of transparency a bitmap cannot show.
#include "import/quantize_picture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

#include <libimagequant.h>
#include <omp.h>

namespace glimmerly {
namespace {

// libimagequant's speed 1 (slowest, best) to 10 for the palette. Measured
// on natural photos against pngquant's default (speed 4 over every pixel):
// - A picture under kSampleFrom pixels gives its every pixel to speed 4,
//   pngquant's own search: undithered it makes pngquant's palette and
//   pixels, dithered it is ahead by the dithering level below; speed 3 was
//   ahead by a few hundredths of a dB more for a tenth to a quarter more
//   CPU time, on pictures where the palette search is most of the work.
// - A larger picture's palette is made from a sample of it, every second
//   pixel of every row (a sample keeps the picture's grain, where a reduced
//   picture would blur it away, and taking every row keeps the thin lines
//   and the few-pixel highlights, such as the stars of a sky, that skipping
//   rows as well loses), searched at speed 2. Every fourth pixel of every
//   fourth row was cheaper but fell up to a third of a dB behind pngquant
//   at 256 colours; every second of every second still lost on a starfield.
// Remapping then takes every pixel. Pictures of few colours are never
// sampled, so that each keeps its colour exactly.
constexpr int kSpeed = 2;
constexpr int kSmallSpeed = 4;
constexpr std::int64_t kSampleFrom = 256 * 1024;
constexpr std::size_t kSampleStep = 2;
// libimagequant squares the distance of the dithering level from 1, so 0.8
// diffuses 96% of each pixel's error: the banding goes as at 1.0, and the
// noise that full diffusion adds to near-flat areas (where the error is
// mostly rounding) stays out, a tenth of a dB of PSNR.
constexpr float kDitherLevel = 0.8f;

// libimagequant spreads its palette search and its remapping over OpenMP
// threads. libgomp reads OMP_WAIT_POLICY once, in a constructor of its own;
// left unset, a thread out of work spins for some milliseconds before it
// sleeps, and between libimagequant's many short parallel loops that spinning
// was most of the CPU time. This library links libgomp's archive into the
// program (see CMakeLists.txt), so a constructor with a priority runs before
// libgomp's, which has none: it asks for the passive policy, under which a
// waiting thread sleeps at once. A policy the user set is kept.
#ifdef GLIMMERLY_OPENMP_STARTS_AFTER_US
[[gnu::constructor(101)]] void AskIdleThreadsToSleep() { setenv("OMP_WAIT_POLICY", "PASSIVE", 0); }
// With waiting threads asleep, a thread for every 192 Ki pixels costs
// little more CPU time than one and shortens the wall time; never more than
// the cores this process may run on, nor than the loops can keep busy.
constexpr std::int64_t kPixelsPerThread = 192 * 1024;
constexpr int kMostThreads = 8;
#else
// Where libgomp starts first (a shared libgomp) its threads spin: more than
// one only for pictures large enough to keep them busy.
constexpr std::int64_t kPixelsPerThread = 4'000'000;
constexpr int kMostThreads = 64;
#endif

int ThreadsFor(std::int64_t pixels)
{
    const std::int64_t wanted = std::clamp<std::int64_t>(pixels / kPixelsPerThread, 1, kMostThreads);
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
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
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

LiqPtr<liq_attr> NewAttr()
{
    LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr)
        throw ImportRefused("the picture could not be reduced: libimagequant did not start");
    return attr;
}

LiqPtr<liq_histogram> NewHistogram(liq_attr* attr)
{
    LiqPtr<liq_histogram> histogram(liq_histogram_create(attr));
    if (!histogram)
        throw ImportRefused("the picture could not be reduced: out of memory (histogram)");
    return histogram;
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

// The picture with two-valued alpha: each pixel opaque in its own colour,
// or transparent black.
struct TwoValuedPicture {
    std::vector<std::uint8_t> rgba;
    std::vector<bool> transparent;
    bool anyTransparent = false;
};

TwoValuedPicture TwoValued(const RgbaView& picture)
{
    const auto w = static_cast<std::size_t>(picture.width);
    const auto h = static_cast<std::size_t>(picture.height);
    TwoValuedPicture out{std::vector<std::uint8_t>(w * h * 4), std::vector<bool>(w * h), false};
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t* src = picture.pixel(x, y);
            const std::size_t at = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
            std::uint8_t* dst = &out.rgba[at * 4];
            if (src[3] < kOpaqueAlpha) {
                out.transparent[at] = true;
                out.anyTransparent = true;
                dst[0] = dst[1] = dst[2] = dst[3] = 0;
            } else {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
    }
    return out;
}

// Every kSampleStep-th pixel of every row, or nothing when
// those are all transparent: a sample of transparent pixels alone would give
// a palette without one opaque entry (the picture's opaque pixels all lie
// between the sampled ones).
struct Sample {
    std::vector<std::uint8_t> rgba;  // empty: no sample
    std::size_t width = 0;
    std::size_t height = 0;
};

Sample SampleOf(const std::vector<std::uint8_t>& rgba, std::size_t w, std::size_t h)
{
    Sample sample;
    sample.width = (w + kSampleStep - 1) / kSampleStep;
    sample.height = h;
    sample.rgba.resize(sample.width * sample.height * 4);
    bool hasOpaque = false;
    std::size_t at = 0;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; x += kSampleStep, at += 4) {
            std::memcpy(&sample.rgba[at], &rgba[(y * w + x) * 4], 4);
            hasOpaque = hasOpaque || sample.rgba[at + 3] != 0;
        }
    if (!hasOpaque)
        sample.rgba.clear();
    return sample;
}

// The palette: from the sample when there is one, else from every pixel of
// `image`; with the one entry all transparent pixels share when there are
// any. Left to itself, the quantizer may spend no entry on transparency at
// all when the colours are few.
LiqPtr<liq_result> QuantizeColors(liq_attr* attr, liq_image* image, const Sample& sample, bool anyTransparent)
{
    const liq_color clearEntry{0, 0, 0, 0};
    liq_result* rawResult = nullptr;
    if (!sample.rgba.empty()) {
        const LiqPtr<liq_image> sampled(liq_image_create_rgba(attr, sample.rgba.data(), static_cast<int>(sample.width),
                                                              static_cast<int>(sample.height), 0));
        if (!sampled)
            throw ImportRefused("the picture could not be reduced: libimagequant refused its size");
        const LiqPtr<liq_histogram> histogram = NewHistogram(attr);
        Check(liq_histogram_add_image(histogram.get(), attr, sampled.get()), "histogram");
        if (anyTransparent)
            Check(liq_histogram_add_fixed_color(histogram.get(), clearEntry, 0), "transparent entry");
        Check(liq_histogram_quantize(histogram.get(), attr, &rawResult), "quantize");
    } else {
        if (anyTransparent)
            Check(liq_image_add_fixed_color(image, clearEntry), "transparent entry");
        Check(liq_image_quantize(image, attr, &rawResult), "quantize");
    }
    return LiqPtr<liq_result>(rawResult);
}

// Speeds 2 and 3 leave the result set to build a map of where to dither,
// from an edge map of the whole picture and an undithered pass: worth most
// of a dB dithered, and wasted work undithered, where libimagequant builds
// the edge map all the same. Undithered, the palette goes to a second result made at
// speed 10 from its colours alone (few enough to be kept as they are, in
// the same order), which remaps without it; the palette and the pixels come
// out as the first result gives them.
struct PlainRemapper {
    LiqPtr<liq_attr> attr;
    LiqPtr<liq_result> result;
};

PlainRemapper PlainRemapperOf(liq_result* made, int colors)
{
    PlainRemapper plain;
    plain.attr = NewAttr();
    Check(liq_set_max_colors(plain.attr.get(), colors), "colors");
    Check(liq_set_speed(plain.attr.get(), 10), "speed");
    // The second result sorts its entries by their counts, with qsort,
    // whose order for equal keys differs between C libraries: counts
    // falling from first to last keep the first result's order.
    const liq_palette* palette = liq_get_palette(made);
    std::vector<liq_histogram_entry> entries;
    for (unsigned i = 0; i < palette->count; ++i)
        entries.push_back(liq_histogram_entry{palette->entries[i], palette->count - i});
    const LiqPtr<liq_histogram> histogram = NewHistogram(plain.attr.get());
    Check(liq_histogram_add_colors(histogram.get(), plain.attr.get(), entries.data(), static_cast<int>(entries.size()),
                                   0),
          "palette");
    liq_result* rawPlain = nullptr;
    Check(liq_histogram_quantize(histogram.get(), plain.attr.get(), &rawPlain), "palette");
    plain.result.reset(rawPlain);
    return plain;
}

// Copies the remapped palette into `out` (clear entries black) and returns
// which entries are clear; the first clear one is the transparent entry.
std::array<bool, 256> TakePalette(const liq_palette* palette, IndexedPicture& out)
{
    out.paletteSize = static_cast<int>(palette->count);
    std::array<bool, 256> clear{};
    for (int i = 0; i < out.paletteSize; ++i) {
        const liq_color c = palette->entries[i];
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
    return clear;
}

// Every transparent pixel takes the one transparent entry, and no opaque
// pixel keeps a clear entry that dithering may have pushed it into: it
// takes the nearest opaque entry to its colour instead.
void SettleClearEntries(IndexedPicture& out, const std::array<bool, 256>& clear, const TwoValuedPicture& work)
{
    for (std::size_t at = 0; at < out.indices.size(); ++at) {
        std::uint8_t& index = out.indices[at];
        if (work.transparent[at]) {
            index = static_cast<std::uint8_t>(out.transparentIndex);
        } else if (clear[index]) {
            int best = -1;
            int bestDistance = 0;
            for (int i = 0; i < out.paletteSize; ++i) {
                if (clear[static_cast<std::size_t>(i)])
                    continue;
                const int d = SquaredDistance(out.palette[static_cast<std::size_t>(i)], &work.rgba[at * 4]);
                if (best < 0 || d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            index = static_cast<std::uint8_t>(best);
        }
    }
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
    const std::int64_t pixels = std::int64_t{picture.width} * picture.height;
    const TwoValuedPicture work = TwoValued(picture);

    const LiqPtr<liq_attr> attr = NewAttr();
    Check(liq_set_max_colors(attr.get(), colors), "colors");
    if (cancel != nullptr)
        liq_attr_set_progress_callback(attr.get(), &GoOn, const_cast<std::atomic<bool>*>(cancel));
    const int opaqueColors = work.anyTransparent ? colors - 1 : colors;
    const bool fewColors = HasAtMost(work.rgba, opaqueColors);
    omp_set_num_threads(ThreadsFor(pixels));
    Check(liq_set_speed(attr.get(), pixels >= kSampleFrom ? kSpeed : kSmallSpeed), "speed");
    const LiqPtr<liq_image> image(
        liq_image_create_rgba(attr.get(), work.rgba.data(), picture.width, picture.height, 0));
    if (!image)
        throw ImportRefused("the picture could not be reduced: libimagequant refused its size");
    const Sample sample = !fewColors && pixels >= kSampleFrom ? SampleOf(work.rgba, w, h) : Sample{};
    const LiqPtr<liq_result> result = QuantizeColors(attr.get(), image.get(), sample, work.anyTransparent);
    const PlainRemapper plain = dither ? PlainRemapper{} : PlainRemapperOf(result.get(), colors);
    liq_result* const remapper = plain.result ? plain.result.get() : result.get();
    Check(liq_set_dithering_level(remapper, dither ? kDitherLevel : 0.0f), "dithering");
    if (cancel != nullptr)
        liq_result_set_progress_callback(remapper, &GoOn, const_cast<std::atomic<bool>*>(cancel));

    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.indices.resize(w * h);
    Check(liq_write_remapped_image(remapper, image.get(), out.indices.data(), out.indices.size()), "remap");
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
        throw ImportCancelled();
    // The palette is final only after remapping.
    const std::array<bool, 256> clear = TakePalette(liq_get_palette(remapper), out);
    if (work.anyTransparent && out.transparentIndex < 0)
        throw ImportRefused("the picture could not be reduced: libimagequant kept no entry for its transparent pixels");
    SettleClearEntries(out, clear, work);
    return out;
}

}  // namespace glimmerly
