// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG through libjpeg-turbo, its EXIF orientation applied; the coefficients
// of a large JPEG of several scans kept in a JpegBackingStore.
//
// libjpeg reports errors by longjmp: the functions that call it keep every
// object with a destructor outside, in a context struct that outlives the jump.
#include "import/decoder_parts.h"

#include <csetjmp>
#include <cstdio>
#include <exception>

#include <jerror.h>
#include <jpeglib.h>

#include "import/exif_orientation.h"
#include "import/fit_to_logo.h"
#include "import/jpeg_backing_store.h"
#include "import/pixel_sink.h"
#include "platform/text.h"

namespace glimmerly::decoding {

namespace {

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

}  // namespace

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
            throw ImportRefused(ShownName(path) + " is a " + std::to_string(stored.width) + "x" +
                                std::to_string(stored.height) + " JPEG that needs more than " +
                                std::to_string(limit >> 20) +
                                " MB to decode (a progressive JPEG keeps all of its data at once).");
        Damaged(path, ctx.message);
    }
    return Oriented(maker.sink->finish(), o);
}

PictureSize JpegSize(const std::string& path, FileStream& in)
{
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
    return o.shown(stored.width, stored.height);
}

}  // namespace glimmerly::decoding
