// SPDX-License-Identifier: GPL-3.0-or-later
// DecodePicture and ProbePicture over Debian's libpng, libjpeg-turbo,
// giflib, libwebp and stb_image. Each decoder hands its rows to a
// PixelSink, which either keeps them or sums them into boxes of k x k
// pixels (in linear light, weighted by alpha, as the resampler later
// works), so a large picture to be fitted is never held at its full size.
//
// libpng and libjpeg report errors by longjmp: the functions that call them
// keep every object with a destructor outside, in a context struct that
// outlives the jump.
#include "import/picture_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <stb/stb_image.h>
#include <webp/decode.h>

#include "import/fit_to_logo.h"
#include "import/jpeg_backing_store.h"
#include "platform/binary_file.h"
#include "platform/text.h"
#include "slots/le_fields.h"

namespace glimmerly {

const char* const kDecodableExtensions[] = {".PNG", ".JPG", ".JPEG", ".GIF", ".WEBP", ".BMP",
                                            ".TGA", ".PSD", ".PNM", ".PPM", ".PGM"};
const int kDecodableExtensionCount = static_cast<int>(std::size(kDecodableExtensions));

namespace {

constexpr const char* kKinds = "PNG, JPEG, GIF, WebP, BMP, TGA, PSD, PNM";

// libjpeg may hold at most this much while it decodes.
constexpr long kJpegMemoryFitted = 192L << 20;
constexpr long kJpegMemoryUnfitted = 512L << 20;
// A JPEG of several scans (progressive ones among them) has all its
// coefficients kept while it decodes, two bytes a sample, whatever the
// scale: up to this much in memory, more in a temporary file.
constexpr std::int64_t kJpegCoefficientsInMemoryFitted = 128LL << 20;
constexpr std::int64_t kJpegCoefficientsInMemoryUnfitted = 384LL << 20;
// Each scan of a JPEG of several scans goes over all of that again, however
// few bytes it has: more than this many is damage (libjpeg's own
// progression has 10; one scan a coefficient and component, two passes
// each, would still be 128 for grey).
constexpr int kMaxJpegScans = 150;
// Ancillary PNG chunks (profiles, compressed text) are not inflated past this.
constexpr png_alloc_size_t kPngChunkMax = 8U << 20;
// A WebP is decoded from memory; larger files are no picture we take.
constexpr std::int64_t kMaxWebpFile = 256LL << 20;

enum class Kind { Png, Jpeg, Gif, Webp, Stb };

[[noreturn]] void Damaged(const std::string& path, const std::string& reason)
{
    throw ImportRefused(ShownName(path) + " is truncated or damaged: its pixels cannot be decoded" +
                        (reason.empty() ? std::string(".") : " (" + reason + ")."));
}

[[noreturn]] void Unreadable(const std::string& path)
{
    throw ImportRefused(ShownName(path) + " is not a picture that can be imported (" + kKinds + ").");
}

void CheckCancel(const std::atomic<bool>* cancel)
{
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
        throw ImportCancelled();
}

// ---------------------------------------------------------------------------
// Reading the file in order, a block at a time.

class FileStream {
public:
    explicit FileStream(const std::string& path) : file_(path), size_(file_.size()) {}
    std::int64_t size() const { return size_; }
    std::int64_t pos() const { return pos_; }
    void seek(std::int64_t pos) { pos_ = std::clamp<std::int64_t>(pos, 0, size_); }
    // Up to `n` bytes; fewer only at the end.
    std::size_t read(std::uint8_t* data, std::size_t n)
    {
        const std::size_t got = file_.readSomeAt(pos_, std::span<std::uint8_t>(data, n));
        pos_ += static_cast<std::int64_t>(got);
        return got;
    }
    std::vector<std::uint8_t> head(std::size_t n)
    {
        std::vector<std::uint8_t> bytes(std::min<std::size_t>(n, static_cast<std::size_t>(size_)));
        if (!bytes.empty())
            file_.readAt(0, bytes);
        return bytes;
    }

private:
    InputFile file_;
    std::int64_t size_ = 0;
    std::int64_t pos_ = 0;
};

bool Starts(const std::vector<std::uint8_t>& head, std::size_t at, const char* text, std::size_t n)
{
    return head.size() >= at + n && std::memcmp(head.data() + at, text, n) == 0;
}

Kind KindOf(const std::vector<std::uint8_t>& head)
{
    if (Starts(head, 0, "\x89PNG\r\n\x1a\n", 8))
        return Kind::Png;
    if (Starts(head, 0, "\xff\xd8\xff", 3))
        return Kind::Jpeg;
    if (Starts(head, 0, "GIF87a", 6) || Starts(head, 0, "GIF89a", 6))
        return Kind::Gif;
    if (Starts(head, 0, "RIFF", 4) && Starts(head, 8, "WEBP", 4))
        return Kind::Webp;
    return Kind::Stb;
}

std::uint32_t Be32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// ---------------------------------------------------------------------------
// The picture's orientation, as EXIF numbers it (1 as stored; 5 to 8 swap
// width and height).

struct Orientation {
    int value = 1;
    bool swaps() const { return value >= 5 && value <= 8; }
    PictureSize shown(std::int32_t w, std::int32_t h) const
    {
        return swaps() ? PictureSize{h, w} : PictureSize{w, h};
    }
};

// The stored picture turned as `o` says.
RgbaPicture Oriented(RgbaPicture stored, Orientation o)
{
    if (o.value <= 1 || o.value > 8)
        return stored;
    const std::int32_t w = stored.width;
    const std::int32_t h = stored.height;
    const PictureSize shown = o.shown(w, h);
    RgbaPicture out;
    out.width = shown.width;
    out.height = shown.height;
    out.rgba.resize(stored.rgba.size());
    for (std::int32_t y = 0; y < shown.height; ++y) {
        for (std::int32_t x = 0; x < shown.width; ++x) {
            std::int32_t sx = x;
            std::int32_t sy = y;
            switch (o.value) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            default: break;
            }
            std::memcpy(&out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width) +
                                   static_cast<std::size_t>(x)) * 4],
                        &stored.rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(sx)) * 4],
                        4);
        }
    }
    return out;
}

// The orientation tag (0x0112) of IFD0 in an "Exif" APP1 segment.
Orientation ExifOrientation(const std::uint8_t* data, std::size_t size)
{
    Orientation o;
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return o;
    const std::uint8_t* tiff = data + 6;
    const std::size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return o;
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? std::uint32_t{tiff[at]} | std::uint32_t{tiff[at + 1]} << 8
                      : std::uint32_t{tiff[at]} << 8 | std::uint32_t{tiff[at + 1]};
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? (u16(at) | u16(at + 2) << 16) : (u16(at) << 16 | u16(at + 2));
    };
    const std::size_t ifd = u32(4);
    if (ifd + 2 > n)
        return o;
    const std::uint32_t count = u16(ifd);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t{i} * 12;
        if (entry + 12 > n)
            break;
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
            const std::uint32_t v = u16(entry + 8);
            if (v >= 1 && v <= 8)
                o.value = static_cast<int>(v);
            break;
        }
    }
    return o;
}

// ---------------------------------------------------------------------------
// Where decoded pixels go: kept as they are (factor 1), or summed into boxes.

float SrgbToLinear(int v)
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table[static_cast<std::size_t>(v)];
}

std::uint8_t LinearToSrgb(double l)
{
    l = std::clamp(l, 0.0, 1.0);
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(c * 255.0));
}

class PixelSink {
public:
    // A stored picture of w x h, reduced by `factor` (1: kept whole).
    PixelSink(std::int32_t w, std::int32_t h, std::int32_t factor)
        : w_(w), h_(h), k_(std::max(1, factor))
    {
        ow_ = (w_ + k_ - 1) / k_;
        oh_ = (h_ + k_ - 1) / k_;
        const std::size_t n = static_cast<std::size_t>(ow_) * static_cast<std::size_t>(oh_);
        if (k_ == 1)
            full_.assign(n * 4, 0);
        else
            sums_.assign(n * 5, 0.0F);
    }

    // `count` RGBA pixels of row y, at x0, x0 + dx, x0 + 2 dx...
    void put(std::int32_t y, std::int32_t x0, std::int32_t dx, const std::uint8_t* rgba, std::int32_t count)
    {
        if (k_ == 1) {
            std::uint8_t* row = &full_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) * 4];
            if (dx == 1) {
                std::memcpy(row + static_cast<std::size_t>(x0) * 4, rgba, static_cast<std::size_t>(count) * 4);
                return;
            }
            for (std::int32_t i = 0; i < count; ++i)
                std::memcpy(row + static_cast<std::size_t>(x0 + i * dx) * 4, rgba + static_cast<std::size_t>(i) * 4, 4);
            return;
        }
        float* row = &sums_[static_cast<std::size_t>(y / k_) * static_cast<std::size_t>(ow_) * 5];
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t* p = rgba + static_cast<std::size_t>(i) * 4;
            float* s = row + static_cast<std::size_t>((x0 + i * dx) / k_) * 5;
            const float a = p[3] / 255.0F;
            s[0] += SrgbToLinear(p[0]) * a;
            s[1] += SrgbToLinear(p[1]) * a;
            s[2] += SrgbToLinear(p[2]) * a;
            s[3] += a;
            s[4] += 1.0F;
        }
    }

    RgbaPicture finish()
    {
        RgbaPicture out;
        out.width = ow_;
        out.height = oh_;
        if (k_ == 1) {
            out.rgba = std::move(full_);
            return out;
        }
        out.rgba.resize(static_cast<std::size_t>(ow_) * static_cast<std::size_t>(oh_) * 4);
        for (std::size_t i = 0; i < out.rgba.size() / 4; ++i) {
            const float* s = &sums_[i * 5];
            std::uint8_t* p = &out.rgba[i * 4];
            if (s[3] <= 0.0F || s[4] <= 0.0F) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            p[0] = LinearToSrgb(s[0] / s[3]);
            p[1] = LinearToSrgb(s[1] / s[3]);
            p[2] = LinearToSrgb(s[2] / s[3]);
            p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(s[3] / s[4], 0.0F, 1.0F) * 255.0F));
        }
        sums_.clear();
        sums_.shrink_to_fit();
        return out;
    }

private:
    std::int32_t w_, h_, k_;
    std::int32_t ow_ = 0, oh_ = 0;
    std::vector<std::uint8_t> full_;
    std::vector<float> sums_;  // per box: linear r, g, b times alpha, alpha, pixels
};

// The box size that still leaves at least twice the fitted size (shown
// orientation; a box is square, so it serves the stored one as well).
std::int32_t BoxFactor(PictureSize shown, bool forFit)
{
    if (!forFit)
        return 1;
    const LogoFit fit = FitToLogo(shown.width, shown.height);
    return std::max(1, std::min(shown.width / (2 * fit.width), shown.height / (2 * fit.height)));
}

void RefuseUnfittedSize(const std::string& path, PictureSize shown, bool forFit)
{
    if (forFit)
        return;
    if (std::int64_t{shown.width} * shown.height > kMaxUnfittedPixels)
        throw ImportRefused(ShownName(path) + " is " + std::to_string(shown.width) + "x" + std::to_string(shown.height) +
                            " pixels, more than the " + std::to_string(kMaxUnfittedPixels / 1'000'000) +
                            " million pixels a picture may have unfitted; \"Fit to the logo\" (--fit) brings it in.");
}

void RefuseNoPixels(const std::string& path, std::int64_t w, std::int64_t h)
{
    if (w < 1 || h < 1)
        throw ImportRefused(ShownName(path) + " has no pixels (" + std::to_string(w) + "x" + std::to_string(h) + ").");
}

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

// ---------------------------------------------------------------------------
// PNG

// libpng's progressive reader: we feed the file a block at a time, and it
// hands back rows. Fed so, it stops inflating once the last row is complete
// and says so when the image data goes on ("Extra compression data"): such
// a file is refused at once, where the reader that pulls data itself would
// first inflate all that is left, however much that is.
struct PngContext {
    std::string message;
    bool extraData = false;
    bool ended = false;
    std::int32_t factor = 1;
    bool interlaced = false;
    std::optional<PixelSink> sink;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::array<std::uint8_t, 65536> buffer{};
    ~PngContext() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

PngContext& ContextOf(png_structp png) { return *static_cast<PngContext*>(png_get_progressive_ptr(png)); }

void PngError(png_structp png, png_const_charp message)
{
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    ctx->message = message != nullptr ? message : "";
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    if (message != nullptr && std::strncmp(message, "Extra compress", 14) == 0) {
        ctx->extraData = true;
        ctx->message = "its image data goes on past its last row";
    }
}

void PngInfo(png_structp png, png_infop info)
{
    PngContext& ctx = ContextOf(png);
    const auto w = static_cast<std::int32_t>(png_get_image_width(png, info));
    const auto h = static_cast<std::int32_t>(png_get_image_height(png, info));
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, grey of 1 to 4 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    ctx.interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4)
        png_error(png, "unexpected row layout");
    ctx.sink.emplace(w, h, ctx.factor);
}

// Without libpng's interlace handling, an interlaced picture comes as its
// seven passes, each a small picture of its own: their pixels are put where
// they belong.
void PngRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass)
{
    PngContext& ctx = ContextOf(png);
    if (row == nullptr)
        return;
    const auto w = static_cast<std::int32_t>(png_get_image_width(png, ctx.info));
    if (!ctx.interlaced) {
        ctx.sink->put(static_cast<std::int32_t>(rowNumber), 0, 1, row, w);
        return;
    }
    const std::int32_t start = PNG_PASS_START_COL(pass);
    const std::int32_t step = 1 << PNG_PASS_COL_SHIFT(pass);
    const std::int32_t cols = w > start ? (w - start + step - 1) / step : 0;
    ctx.sink->put(static_cast<std::int32_t>(PNG_ROW_FROM_PASS_ROW(rowNumber, pass)), start, step, row, cols);
}

void PngEnd(png_structp png, png_infop) { ContextOf(png).ended = true; }

bool PngStart(PngContext& ctx)
{
    if (setjmp(png_jmpbuf(ctx.png)) != 0)
        return false;
    png_set_user_limits(ctx.png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(ctx.png, kPngChunkMax);
    png_set_chunk_cache_max(ctx.png, 1000);
    png_set_progressive_read_fn(ctx.png, &ctx, &PngInfo, &PngRow, &PngEnd);
    return true;
}

// Feeds `n` bytes of the buffer; false after a libpng error.
bool PngFeed(PngContext& ctx, std::size_t n)
{
    if (setjmp(png_jmpbuf(ctx.png)) != 0)
        return false;
    png_process_data(ctx.png, ctx.info, ctx.buffer.data(), n);
    return true;
}

PictureSize PngSize(const std::string& path, const std::vector<std::uint8_t>& head)
{
    if (head.size() < 24 || !Starts(head, 12, "IHDR", 4))
        Damaged(path, "no IHDR chunk");
    return {static_cast<std::int32_t>(std::min<std::uint32_t>(Be32(&head[16]), 0x7fffffff)),
            static_cast<std::int32_t>(std::min<std::uint32_t>(Be32(&head[20]), 0x7fffffff))};
}

RgbaPicture DecodePng(const std::string& path, FileStream& in, std::int32_t factor, const std::atomic<bool>* cancel)
{
    const auto ctx = std::make_unique<PngContext>();
    ctx->factor = factor;
    ctx->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ctx.get(), &PngError, &PngWarning);
    if (ctx->png == nullptr)
        throw ImportRefused(ShownName(path) + " could not be decoded: libpng did not start.");
    ctx->info = png_create_info_struct(ctx->png);
    if (ctx->info == nullptr || !PngStart(*ctx))
        throw ImportRefused(ShownName(path) + " could not be decoded: libpng did not start.");
    while (!ctx->ended) {
        CheckCancel(cancel);
        const std::size_t n = in.read(ctx->buffer.data(), ctx->buffer.size());
        if (n == 0)
            Damaged(path, "the file ends early");
        if (!PngFeed(*ctx, n) || ctx->extraData)
            Damaged(path, ctx->message);
    }
    return ctx->sink->finish();
}

// ---------------------------------------------------------------------------
// JPEG

// The backing store comes first, so that it outlives the decompressor.
struct JpegContext {
    JpegBackingStore store;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    jpeg_source_mgr src{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    FileStream* in = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool cancelled = false;
    std::exception_ptr readError;
    std::array<std::uint8_t, 65536> buffer{};
    std::string message;
    int messageCode = 0;
    bool created = false;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> rgba;
    ~JpegContext()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

JpegContext& ContextOf(j_common_ptr cinfo)
{
    return *reinterpret_cast<JpegContext*>(reinterpret_cast<char*>(cinfo) - offsetof(JpegContext, cinfo));
}

void JpegErrorExit(j_common_ptr cinfo)
{
    JpegContext& ctx = ContextOf(cinfo);
    std::array<char, JMSG_LENGTH_MAX> text{};
    cinfo->err->format_message(cinfo, text.data());
    ctx.message = text.data();
    ctx.messageCode = cinfo->err->msg_code;
    std::longjmp(ctx.jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

// A warning (corrupt data that libjpeg would paper over) is damage too.
void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        JpegErrorExit(cinfo);
}

void JpegProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor == FALSE ||
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans)
        return;
    JpegContext& ctx = ContextOf(cinfo);
    ctx.message = "it has more than " + std::to_string(kMaxJpegScans) + " scans";
    std::longjmp(ctx.jump, 1);
}

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// A JPEG of several scans is read whole before its first row comes out,
// so Cancel is looked at here too.
boolean JpegFill(j_decompress_ptr cinfo)
{
    JpegContext& ctx = ContextOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (ctx.cancel != nullptr && ctx.cancel->load(std::memory_order_relaxed)) {
        ctx.cancelled = true;
        std::longjmp(ctx.jump, 1);
    }
    std::size_t got = 0;
    try {
        got = ctx.in->read(ctx.buffer.data(), ctx.buffer.size());
    } catch (...) {
        ctx.readError = std::current_exception();
        ctx.message = "read failed";
        std::longjmp(ctx.jump, 1);
    }
    if (got == 0) {
        ctx.message = "the file ends early";
        std::longjmp(ctx.jump, 1);
    }
    ctx.src.next_input_byte = ctx.buffer.data();
    ctx.src.bytes_in_buffer = got;
    return TRUE;
}

void JpegSkip(j_decompress_ptr cinfo, long n)
{
    JpegContext& ctx = ContextOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (n <= 0)
        return;
    auto left = static_cast<std::size_t>(n);
    if (left <= ctx.src.bytes_in_buffer) {
        ctx.src.next_input_byte += left;
        ctx.src.bytes_in_buffer -= left;
        return;
    }
    left -= ctx.src.bytes_in_buffer;
    ctx.src.bytes_in_buffer = 0;
    ctx.in->seek(ctx.in->pos() + static_cast<std::int64_t>(left));
}

void JpegStart(JpegContext& ctx, long memoryLimit)
{
    ctx.cinfo.err = jpeg_std_error(&ctx.err);
    ctx.err.error_exit = &JpegErrorExit;
    ctx.err.output_message = &JpegOutputMessage;
    ctx.err.emit_message = &JpegEmitMessage;
    jpeg_create_decompress(&ctx.cinfo);
    ctx.created = true;
    ctx.cinfo.mem->max_memory_to_use = memoryLimit;
    ctx.src.init_source = &JpegInitSource;
    ctx.src.fill_input_buffer = &JpegFill;
    ctx.src.skip_input_data = &JpegSkip;
    ctx.src.resync_to_restart = &jpeg_resync_to_restart;
    ctx.src.term_source = &JpegTermSource;
    ctx.cinfo.src = &ctx.src;
    ctx.progress.progress_monitor = &JpegProgress;
    ctx.cinfo.progress = &ctx.progress;
    jpeg_save_markers(&ctx.cinfo, JPEG_APP0 + 1, 0xffff);
}

Orientation JpegOrientation(JpegContext& ctx)
{
    for (jpeg_saved_marker_ptr m = ctx.cinfo.marker_list; m != nullptr; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            const Orientation o = ExifOrientation(m->data, m->data_length);
            if (o.value != 1)
                return o;
        }
    return {};
}

// The header only: size and orientation. False after a libjpeg error.
bool JpegHeader(JpegContext& ctx, long memoryLimit, PictureSize* stored, Orientation* o)
{
    if (setjmp(ctx.jump) != 0)
        return false;
    JpegStart(ctx, memoryLimit);
    jpeg_read_header(&ctx.cinfo, TRUE);
    *stored = {static_cast<std::int32_t>(ctx.cinfo.image_width), static_cast<std::int32_t>(ctx.cinfo.image_height)};
    *o = JpegOrientation(ctx);
    return true;
}

// The eighths libjpeg-turbo scales to: the fewest that still leave twice
// the fitted size.
unsigned JpegScale(PictureSize shown, bool forFit)
{
    if (!forFit)
        return 8;
    const LogoFit fit = FitToLogo(shown.width, shown.height);
    for (unsigned s = 1; s < 8; ++s) {
        const std::int64_t sw = (std::int64_t{shown.width} * s + 7) / 8;
        const std::int64_t sh = (std::int64_t{shown.height} * s + 7) / 8;
        if (sw >= 2 * fit.width && sh >= 2 * fit.height)
            return s;
    }
    return 8;
}

struct JpegPlan {
    unsigned scale = 8;
    bool forFit = false;
    Orientation orientation;
};

bool JpegDecode(JpegContext& ctx, const JpegPlan& plan, SinkMaker& maker, const std::atomic<bool>* cancel,
                bool* cancelled)
{
    if (setjmp(ctx.jump) != 0)
        return false;
    jpeg_decompress_struct& c = ctx.cinfo;
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    c.scale_num = plan.scale;
    c.scale_denom = 8;
    c.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&c);
    const auto w = static_cast<std::int32_t>(c.output_width);
    const auto h = static_cast<std::int32_t>(c.output_height);
    maker.factor = BoxFactor(plan.orientation.shown(w, h), plan.forFit);
    SinkMaker::make(&maker, w, h);
    ctx.store.install(&c, plan.forFit ? kJpegCoefficientsInMemoryFitted : kJpegCoefficientsInMemoryUnfitted);
    jpeg_start_decompress(&c);
    ctx.row.resize(static_cast<std::size_t>(w) * 4);
    ctx.rgba.resize(static_cast<std::size_t>(w) * 4);
    // Adobe's CMYK is stored inverted (0 is full ink), as Photoshop writes it.
    const bool inverted = c.saw_Adobe_marker != 0;
    while (c.output_scanline < c.output_height) {
        if ((c.output_scanline & 63) == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            *cancelled = true;
            return true;
        }
        const auto y = static_cast<std::int32_t>(c.output_scanline);
        JSAMPROW rows[1] = {ctx.row.data()};
        jpeg_read_scanlines(&c, rows, 1);
        const std::uint8_t* px = ctx.row.data();
        if (cmyk) {
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint8_t* s = &ctx.row[static_cast<std::size_t>(x) * 4];
                std::uint8_t* d = &ctx.rgba[static_cast<std::size_t>(x) * 4];
                const int k = inverted ? s[3] : 255 - s[3];
                for (int i = 0; i < 3; ++i) {
                    const int ink = inverted ? s[i] : 255 - s[i];
                    d[i] = static_cast<std::uint8_t>((ink * k + 127) / 255);
                }
                d[3] = 255;
            }
            px = ctx.rgba.data();
        }
        maker.sink->put(y, 0, 1, px, w);
    }
    jpeg_finish_decompress(&c);
    return true;
}

RgbaPicture DecodeJpeg(const std::string& path, FileStream& in, bool forFit, const std::atomic<bool>* cancel)
{
    JpegContext ctx;
    ctx.in = &in;
    ctx.cancel = cancel;
    PictureSize stored;
    Orientation o;
    const long limit = forFit ? kJpegMemoryFitted : kJpegMemoryUnfitted;
    if (!JpegHeader(ctx, limit, &stored, &o)) {
        if (ctx.readError)
            std::rethrow_exception(ctx.readError);
        if (ctx.cancelled)
            throw ImportCancelled();
        Damaged(path, ctx.message);
    }
    JpegPlan plan;
    plan.forFit = forFit;
    plan.orientation = o;
    plan.scale = JpegScale(o.shown(stored.width, stored.height), forFit);
    SinkMaker maker;
    bool cancelled = false;
    const bool ok = JpegDecode(ctx, plan, maker, cancel, &cancelled);
    if (ctx.readError)
        std::rethrow_exception(ctx.readError);
    if (cancelled || ctx.cancelled)
        throw ImportCancelled();
    if (!ok) {
        if (const auto& failure = ctx.store.failure())
            throw ImportRefused(ShownName(path) + " could not be decoded: this JPEG of several scans (" +
                                std::to_string(stored.width) + "x" + std::to_string(stored.height) + ") keeps " +
                                std::to_string((ctx.store.arrayBytes() + (1 << 20) - 1) >> 20) +
                                " MB of its data in a temporary file in " + failure->path() +
                                " while it is decoded, and that failed (" + failure->what() +
                                "). Nothing was written.");
        if (ctx.messageCode == JERR_NO_BACKING_STORE || ctx.messageCode == JERR_OUT_OF_MEMORY)
            throw ImportRefused(ShownName(path) + " is a " + std::to_string(stored.width) + "x" + std::to_string(stored.height) +
                                " JPEG that needs more than " + std::to_string(limit >> 20) +
                                " MB to decode (a progressive JPEG keeps all of its data at once).");
        Damaged(path, ctx.message);
    }
    return Oriented(maker.sink->finish(), o);
}

// ---------------------------------------------------------------------------
// GIF: the first frame on its logical screen, transparent around it.

int GifRead(GifFileType* gif, GifByteType* data, int n)
{
    auto* in = static_cast<FileStream*>(gif->UserData);
    try {
        return static_cast<int>(in->read(data, static_cast<std::size_t>(n)));
    } catch (...) {
        return -1;
    }
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

std::string GifReason(int code)
{
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "giflib error " + std::to_string(code);
}

std::unique_ptr<GifFileType, GifCloser> GifOpen(const std::string& path, FileStream& in)
{
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&in, &GifRead, &err));
    if (!gif)
        Damaged(path, GifReason(err));
    return gif;
}

RgbaPicture DecodeGif(const std::string& path, FileStream& in, bool forFit, const std::atomic<bool>* cancel)
{
    const auto gif = GifOpen(path, in);
    const std::int32_t sw = gif->SWidth;
    const std::int32_t sh = gif->SHeight;
    RefuseNoPixels(path, sw, sh);
    SinkMaker maker;
    maker.factor = BoxFactor({sw, sh}, forFit);
    SinkMaker::make(&maker, sw, sh);
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            Damaged(path, GifReason(gif->Error));
        if (type == TERMINATE_RECORD_TYPE)
            Damaged(path, "no frame");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                Damaged(path, GifReason(gif->Error));
            if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            while (ext != nullptr)
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    Damaged(path, GifReason(gif->Error));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            Damaged(path, GifReason(gif->Error));
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        if (map == nullptr)
            Damaged(path, "no colour table");
        if (d.Width < 1 || d.Height < 1)
            Damaged(path, "an empty frame");
        std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
        std::vector<std::uint8_t> rgba;
        // The frame's rows in the order they are stored (interlaced: four passes).
        std::vector<std::int32_t> order;
        order.reserve(static_cast<std::size_t>(d.Height));
        if (d.Interlace) {
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (std::int32_t y = start; y < d.Height; y += step)
                    order.push_back(y);
        } else {
            for (std::int32_t y = 0; y < d.Height; ++y)
                order.push_back(y);
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            if ((i & 63) == 0)
                CheckCancel(cancel);
            if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR)
                Damaged(path, GifReason(gif->Error));
            const std::int32_t y = d.Top + order[i];
            if (y < 0 || y >= sh)
                continue;
            const std::int32_t x0 = std::max(0, d.Left);
            const std::int32_t x1 = std::min(sw, d.Left + d.Width);
            if (x1 <= x0)
                continue;
            rgba.assign(static_cast<std::size_t>(x1 - x0) * 4, 0);
            for (std::int32_t x = x0; x < x1; ++x) {
                const int index = line[static_cast<std::size_t>(x - d.Left)];
                std::uint8_t* p = &rgba[static_cast<std::size_t>(x - x0) * 4];
                if (index == transparent || index >= map->ColorCount)
                    continue;  // clear
                const GifColorType& c = map->Colors[index];
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
                p[3] = 255;
            }
            maker.sink->put(y, x0, 1, rgba.data(), x1 - x0);
        }
        return maker.sink->finish();
    }
}

// ---------------------------------------------------------------------------
// WebP (still pictures)

std::vector<std::uint8_t> WholeFile(const std::string& path, FileStream& in)
{
    if (in.size() > kMaxWebpFile)
        throw ImportRefused(ShownName(path) + " is too large to import.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.size()));
    in.seek(0);
    if (in.read(bytes.data(), bytes.size()) != bytes.size())
        Damaged(path, "the file ends early");
    return bytes;
}

PictureSize WebpSize(const std::string& path, FileStream& in)
{
    const std::vector<std::uint8_t> head = in.head(64 * 1024);
    WebPBitstreamFeatures f{};
    if (WebPGetFeatures(head.data(), head.size(), &f) != VP8_STATUS_OK)
        Damaged(path, "no WebP header");
    return {f.width, f.height};
}

RgbaPicture DecodeWebp(const std::string& path, FileStream& in, bool forFit)
{
    const std::vector<std::uint8_t> bytes = WholeFile(path, in);
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0)
        throw ImportRefused(ShownName(path) + " could not be decoded: libwebp did not start.");
    if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
        Damaged(path, "no WebP header");
    if (config.input.has_animation != 0)
        throw ImportRefused(ShownName(path) + " is an animated WebP, which cannot be imported. Save one frame as a picture first.");
    const PictureSize size{config.input.width, config.input.height};
    const std::int32_t factor = BoxFactor(size, forFit);
    if (factor > 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = (size.width + factor - 1) / factor;
        config.options.scaled_height = (size.height + factor - 1) / factor;
    }
    config.output.colorspace = MODE_RGBA;
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    if (status != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        Damaged(path, "libwebp status " + std::to_string(static_cast<int>(status)));
    }
    RgbaPicture out;
    out.width = config.output.width;
    out.height = config.output.height;
    const WebPRGBABuffer& b = config.output.u.RGBA;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    for (std::int32_t y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4],
                    b.rgba + static_cast<std::ptrdiff_t>(y) * b.stride, static_cast<std::size_t>(out.width) * 4);
    WebPFreeDecBuffer(&config.output);
    return out;
}

// ---------------------------------------------------------------------------
// Bitmaps, TGA, PSD, PNM through stb_image, fed from the file through its
// callbacks, so we can tell when it wanted bytes past the end: stb pads a
// short bitmap with zeros and would otherwise hand back a picture whose lower
// part is made up.

struct StbSource {
    FileStream* in = nullptr;
    bool wantedMore = false;
    std::exception_ptr readError;
    // A bitmap of 16 bits or more may carry a colour table it does not use,
    // which stb takes for a bad pixel offset; stb is then shown the headers
    // (pixel offset mended) followed directly by the pixels.
    std::vector<std::uint8_t> header;  // empty: the file as it is
    std::int64_t pixelsAt = 0;
    std::int64_t pos = 0;              // in what stb is shown

    std::int64_t shownSize() const
    {
        return header.empty() ? in->size() : static_cast<std::int64_t>(header.size()) + in->size() - pixelsAt;
    }
    stbi_io_callbacks callbacks() const { return {&read, &skip, &eof}; }
    static int read(void* user, char* data, int size)
    {
        auto& s = *static_cast<StbSource*>(user);
        std::size_t n = 0;
        try {
            auto* out = reinterpret_cast<std::uint8_t*>(data);
            const auto want = static_cast<std::size_t>(size);
            while (n < want && s.pos < static_cast<std::int64_t>(s.header.size())) {
                out[n++] = s.header[static_cast<std::size_t>(s.pos)];
                ++s.pos;
            }
            if (n < want) {
                const std::int64_t real = s.header.empty() ? s.pos : s.pos - static_cast<std::int64_t>(s.header.size()) + s.pixelsAt;
                s.in->seek(real);
                const std::size_t got = s.in->read(out + n, want - n);
                n += got;
                s.pos += static_cast<std::int64_t>(got);
            }
        } catch (...) {
            s.readError = std::current_exception();
        }
        if (n == 0)
            s.wantedMore = true;
        return static_cast<int>(n);
    }
    // A skip past the end is left to the next read to notice: a bitmap whose
    // last row lacks its filler bytes is complete all the same.
    static void skip(void* user, int n)
    {
        auto& s = *static_cast<StbSource*>(user);
        s.pos = std::clamp<std::int64_t>(s.pos + n, 0, s.shownSize());
    }
    static int eof(void* user)
    {
        const auto& s = *static_cast<StbSource*>(user);
        return s.pos >= s.shownSize() ? 1 : 0;
    }
};

// The mended headers of a bitmap of 16 bits or more whose pixels do not
// follow its headers (and bit masks) directly, or nothing.
StbSource StbSourceFor(FileStream& in, const std::vector<std::uint8_t>& head)
{
    StbSource s;
    s.in = &in;
    if (head.size() < 30 || head[0] != 'B' || head[1] != 'M')
        return s;
    LeReader r(std::span<const std::uint8_t>(head).subspan(10, 20));
    const std::uint32_t offBits = r.u32();
    const std::uint32_t infoSize = r.u32();
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) {
        r.u16();
        r.u16();
        r.u16();
        bitCount = r.u16();
    } else {
        if (head.size() < 34)
            return s;
        r.u32();
        r.u32();
        r.u16();
        bitCount = r.u16();
        LeReader c(std::span<const std::uint8_t>(head).subspan(30, 4));
        compression = c.u32();
    }
    std::uint32_t headersEnd = 14 + infoSize;
    if (infoSize == 40 && compression == 3)
        headersEnd += 12;  // the three masks follow the short header
    else if (infoSize == 40 && compression == 6)
        headersEnd += 16;
    const bool direct = infoSize == 12 ? bitCount >= 24 : bitCount >= 16;
    if (!direct || offBits <= headersEnd || headersEnd > in.size() || offBits > in.size())
        return s;
    s.header.resize(headersEnd);
    in.seek(0);
    if (in.read(s.header.data(), headersEnd) != headersEnd) {
        s.header.clear();
        return s;
    }
    for (int i = 0; i < 4; ++i)
        s.header[10 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(headersEnd >> (8 * i));
    s.pixelsAt = offBits;
    return s;
}

// stb_image's info call reports only "unknown image type" for a bitmap it
// cannot read; a run-length compressed one deserves its own message, so its
// compression field (1 RLE8, 2 RLE4) is looked at here.
bool IsRunLengthBitmap(const std::vector<std::uint8_t>& head)
{
    constexpr std::size_t kCompressionAt = 30;
    if (head.size() < kCompressionAt + 4 || head[0] != 'B' || head[1] != 'M')
        return false;
    LeReader r(std::span<const std::uint8_t>(head).subspan(kCompressionAt, 4));
    const std::uint32_t compression = r.u32();
    return compression == 1 || compression == 2;
}

// What stb reads besides the formats asked of it (Radiance HDR, Softimage
// PIC) is refused: only bitmaps, TGA, PSD and PNM go its way.
bool StbKindWanted(const std::vector<std::uint8_t>& head)
{
    if (Starts(head, 0, "#?", 2))
        return false;  // HDR
    if (Starts(head, 0, "\x53\x80\xf6\x34", 4))
        return false;  // PIC
    return true;
}

std::string StbReason()
{
    const char* r = stbi_failure_reason();
    return r != nullptr ? r : "";
}

PictureSize StbSize(const std::string& path, FileStream& in, const std::vector<std::uint8_t>& head)
{
    if (IsRunLengthBitmap(head))
        throw ImportRefused(ShownName(path) + " is a run-length compressed bitmap, which cannot be imported. "
                                   "Save it uncompressed first.");
    if (!StbKindWanted(head))
        Unreadable(path);
    // A bitmap that stb's header check takes too strictly (a colour table
    // where its layout needs none) is still sized from its header.
    StbSource source = StbSourceFor(in, head);
    const stbi_io_callbacks cb = source.callbacks();
    int w = 0;
    int h = 0;
    int channels = 0;
    if (stbi_info_from_callbacks(&cb, &source, &w, &h, &channels) == 0) {
        if (source.readError)
            std::rethrow_exception(source.readError);
        if (StbReason() == "too large")
            throw ImportRefused(ShownName(path) + " is too large to import (more than " + std::to_string(kMaxPictureSide) +
                                " pixels a side).");
        Unreadable(path);
    }
    // stb's info gives a bitmap stored top row first its negative height.
    return {w, h < 0 ? -h : h};
}

RgbaPicture DecodeStb(const std::string& path, FileStream& in)
{
    StbSource source = StbSourceFor(in, in.head(64));
    const stbi_io_callbacks cb = source.callbacks();
    int w = 0;
    int h = 0;
    int channels = 0;
    // Asked for its own channels: stb's conversion to four channels goes
    // wrong on a 16-bit PNM, so the expansion to RGBA is done here.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_callbacks(&cb, &source, &w, &h, &channels, 0),
                                                           &stbi_image_free);
    if (source.readError)
        std::rethrow_exception(source.readError);
    if (!pixels)
        Damaged(path, StbReason());
    if (source.wantedMore)
        throw ImportRefused(ShownName(path) + " is truncated: the file ends before its pixels do.");
    if (channels < 1 || channels > 4)
        Damaged(path, std::to_string(channels) + " channels");
    RgbaPicture picture;
    picture.width = w;
    picture.height = h;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    picture.rgba.resize(n * 4);
    const stbi_uc* src = pixels.get();
    const auto c = static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < n; ++i) {
        const stbi_uc* p = src + i * c;
        std::uint8_t* d = &picture.rgba[i * 4];
        if (channels <= 2) {
            d[0] = d[1] = d[2] = p[0];
            d[3] = channels == 2 ? p[1] : 255;
        } else {
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            d[3] = channels == 4 ? p[3] : 255;
        }
    }
    return picture;
}

// ---------------------------------------------------------------------------

struct Probed {
    Kind kind = Kind::Stb;
    PictureSize shown;
};

Probed Probe(const std::string& path, FileStream& in)
{
    if (in.size() == 0)
        throw ImportRefused(ShownName(path) + " is empty.");
    const std::vector<std::uint8_t> head = in.head(64);
    Probed p;
    p.kind = KindOf(head);
    switch (p.kind) {
    case Kind::Png:
        p.shown = PngSize(path, head);
        break;
    case Kind::Jpeg: {
        JpegContext ctx;
        ctx.in = &in;
        PictureSize stored;
        Orientation o;
        in.seek(0);
        if (!JpegHeader(ctx, kJpegMemoryFitted, &stored, &o)) {
            if (ctx.readError)
                std::rethrow_exception(ctx.readError);
            Damaged(path, ctx.message);
        }
        p.shown = o.shown(stored.width, stored.height);
        break;
    }
    case Kind::Gif: {
        in.seek(0);
        const auto gif = GifOpen(path, in);
        p.shown = {gif->SWidth, gif->SHeight};
        break;
    }
    case Kind::Webp:
        p.shown = WebpSize(path, in);
        break;
    case Kind::Stb:
        p.shown = StbSize(path, in, head);
        break;
    }
    RefuseOversizedPicture(path, p.shown.width, p.shown.height);
    RefuseNoPixels(path, p.shown.width, p.shown.height);
    in.seek(0);
    return p;
}

}  // namespace

PictureSize ProbePicture(const std::string& path)
{
    FileStream in(path);
    return Probe(path, in).shown;
}

DecodedPicture DecodePicture(const std::string& path, bool forFit, const std::atomic<bool>* cancel)
{
    FileStream in(path);
    const Probed p = Probe(path, in);
    RefuseUnfittedSize(path, p.shown, forFit);
    DecodedPicture out;
    out.full = p.shown;
    switch (p.kind) {
    case Kind::Png:
        out.pixels = DecodePng(path, in, BoxFactor(p.shown, forFit), cancel);
        break;
    case Kind::Jpeg:
        out.pixels = DecodeJpeg(path, in, forFit, cancel);
        break;
    case Kind::Gif:
        out.pixels = DecodeGif(path, in, forFit, cancel);
        break;
    case Kind::Webp:
        out.pixels = DecodeWebp(path, in, forFit);
        break;
    case Kind::Stb:
        // stb decodes the whole picture at once, so the unfitted budget holds here too.
        if (std::int64_t{p.shown.width} * p.shown.height > kMaxUnfittedPixels)
            throw ImportRefused(ShownName(path) + " is " + std::to_string(p.shown.width) + "x" + std::to_string(p.shown.height) +
                                " pixels, more than the " + std::to_string(kMaxUnfittedPixels / 1'000'000) +
                                " million pixels a picture of this kind may have; save it as PNG or JPEG first.");
        out.pixels = DecodeStb(path, in);
        break;
    }
    CheckCancel(cancel);
    return out;
}

}  // namespace glimmerly
