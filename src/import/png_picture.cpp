// SPDX-License-Identifier: GPL-3.0-or-later
// PNG through libpng.
//
// libpng reports errors by longjmp: the functions that call it keep every
// object with a destructor outside, in a context struct that outlives the jump.
#include "import/decoder_parts.h"

#include <csetjmp>
#include <memory>

#include <png.h>

#include "import/pixel_sink.h"
#include "platform/text.h"

namespace glimmerly::decoding {

namespace {

// Ancillary PNG chunks (profiles, compressed text) are not inflated past this.
constexpr png_alloc_size_t kPngChunkMax = 8U << 20;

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

}  // namespace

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

}  // namespace glimmerly::decoding
