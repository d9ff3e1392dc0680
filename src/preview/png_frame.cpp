// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG encoding is libpng's. libpng reports errors by jumping back to a
// setjmp point, so everything with a destructor is made before that point
// and the jump lands in a frame that holds only plain values.
#include "preview/png_frame.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/io_error.h"
#include "platform/replace_file.h"

namespace glimmerly {
namespace {

// Turns a picture's palette indices into an 8-bit palette PNG held in memory, for a whole frame, a
// band of rows or a reduced copy. Each public encoder picks the indices and the tick's colours and
// ends in encodeIndexed, which owns the buffers and calls encode for the libpng work. One
// PngOutput serves as both libpng's write and error pointer, so the callbacks append to the byte
// vector or leave a message there. A failure comes back from encode as false and is thrown as
// IoError only then.
struct PngOutput {
    std::vector<std::uint8_t>* bytes;
    char error[200];
};

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    try {
        out->bytes->insert(out->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// The output is a vector, so nothing needs flushing; libpng's default flush would treat the write
// pointer as a FILE.
void noFlush(png_structp) {}

// Must not return to libpng: it keeps the message, cut to 199 characters, then jumps to the setjmp
// in encode.
[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
    std::strncpy(out->error, message, sizeof out->error - 1);
    out->error[sizeof out->error - 1] = '\0';
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Returns false with the message in out.error when libpng gave up.
bool encode(PngOutput& out, png_uint_32 width, png_uint_32 height, const png_color* palette, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, onError, onWarning);
    if (png == nullptr) {
        std::strcpy(out.error, "cannot start libpng");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Checked only after setjmp, because png_error needs somewhere to jump; the cleanup there
    // accepts a null info.
    if (info == nullptr)
        png_error(png, "out of memory");
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

namespace {

std::vector<std::uint8_t> encodeIndexed(const ColorTable& colors, const std::uint8_t* indices, std::size_t width,
                                        std::size_t height, const std::string& target)
{
    std::vector<png_color> palette;
    for (const RgbQuad& c : colors)
        palette.push_back(png_color{c.rgbRed, c.rgbGreen, c.rgbBlue});
    // libpng wants row pointers to non-const bytes but only reads them.
    std::vector<png_bytep> rows;
    auto* pixels = const_cast<png_bytep>(indices);
    for (std::size_t y = 0; y < height; ++y)
        rows.push_back(pixels + y * width);
    std::vector<std::uint8_t> bytes;
    // Holds a pointer to bytes, so bytes must outlive the encode call; on failure the partial
    // output is dropped with it.
    PngOutput out{&bytes, {}};
    if (!encode(out, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), palette.data(), rows.data()))
        throw IoError(std::string("PNG encoder: ") + out.error, target);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeFramePng(const LogoPicture& picture, std::uint64_t tick, const std::string& target)
{
    return encodeIndexed(picture.paletteAt(tick), picture.pixels.data(), static_cast<std::size_t>(picture.width),
                         static_cast<std::size_t>(picture.height), target);
}

// The caller keeps top and top + rows within the picture's height. At width 640, top 100 starts at
// index 64000.
std::vector<std::uint8_t> EncodeFrameBandPng(const LogoPicture& picture, std::uint64_t tick, int top, int rows,
                                             const std::string& target)
{
    const auto width = static_cast<std::size_t>(picture.width);
    return encodeIndexed(picture.paletteAt(tick), picture.pixels.data() + static_cast<std::size_t>(top) * width, width,
                         static_cast<std::size_t>(rows), target);
}

std::vector<std::uint8_t> EncodeSmallFramePng(const LogoPicture& picture, std::uint64_t tick, int width,
                                              const std::string& target)
{
    // Never enlarges: a width at or above the picture's gives the full frame.
    if (width >= picture.width)
        return EncodeFramePng(picture, tick, target);
    const int w = width < 1 ? 1 : width;
    // Keeps the proportions, rounded to the nearest row: width 100 of 640x400 gives (40000 + 320)
    // / 640 = 63 rows.
    const int h = std::max(1, (w * picture.height + picture.width / 2) / picture.width);
    // Each pixel takes the index at the middle of the part of the picture it
    // stands for: the palette stays the logo's, so its colours stay exact.
    std::vector<std::uint8_t> small(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // The doubled terms find the middle in whole numbers and stay inside the picture: with 63
        // rows from 400, y = 0 reads row 3 and y = 62 reads row 396.
        const int sy = (2 * y + 1) * picture.height / (2 * h);
        for (int x = 0; x < w; ++x) {
            const int sx = (2 * x + 1) * picture.width / (2 * w);
            small[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                picture.indexAt(sx, sy);
        }
    }
    return encodeIndexed(picture.paletteAt(tick), small.data(), static_cast<std::size_t>(w),
                         static_cast<std::size_t>(h), target);
}

void WriteFramePng(const LogoPicture& picture, std::uint64_t tick, const std::string& target)
{
    // Encoded in full before ReplaceFile is called, so an encoder failure throws with the target
    // untouched.
    const std::vector<std::uint8_t> bytes = EncodeFramePng(picture, tick, target);
    ReplaceFile(TempFileName(picture.fileName), target, [&](OutputFile& out) { out.write(bytes); });
}

}  // namespace glimmerly
