// SPDX-License-Identifier: GPL-3.0-or-later
// TGA, PSD and PNM through stb_image, fed from the file through its
// callbacks, so we can tell when it wanted bytes past the end: stb pads a
// short picture with zeros and would otherwise hand back one whose lower
// part is made up. Bitmaps never come here: they have a reader of our own.
#include "import/decoder_parts.h"

#include <exception>
#include <memory>

#include <stb/stb_image.h>

#include "platform/text.h"

namespace glimmerly::decoding {
namespace {

struct StbSource {
    FileStream* in = nullptr;
    bool wantedMore = false;
    std::exception_ptr readError;

    stbi_io_callbacks callbacks() const { return {&read, &skip, &eof}; }
    static int read(void* user, char* data, int size)
    {
        auto& s = *static_cast<StbSource*>(user);
        std::size_t n = 0;
        try {
            n = s.in->read(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(size));
        } catch (...) {
            s.readError = std::current_exception();
        }
        if (n == 0)
            s.wantedMore = true;
        return static_cast<int>(n);
    }
    static void skip(void* user, int n)
    {
        auto& s = *static_cast<StbSource*>(user);
        s.in->seek(s.in->pos() + n);
    }
    static int eof(void* user)
    {
        const auto& s = *static_cast<StbSource*>(user);
        return s.in->pos() >= s.in->size() ? 1 : 0;
    }
};

// What stb reads besides the formats asked of it (bitmaps, Radiance HDR,
// Softimage PIC, GIF, PNG, JPEG) is refused: only TGA, PSD and PNM go its way.
bool StbKindWanted(const std::vector<std::uint8_t>& head)
{
    if (Starts(head, 0, "BM", 2))
        return false;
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

}  // namespace

PictureSize StbSize(const std::string& path, FileStream& in, const std::vector<std::uint8_t>& head)
{
    if (!StbKindWanted(head))
        Unreadable(path);
    StbSource source;
    source.in = &in;
    in.seek(0);
    const stbi_io_callbacks cb = source.callbacks();
    int w = 0;
    int h = 0;
    int channels = 0;
    if (stbi_info_from_callbacks(&cb, &source, &w, &h, &channels) == 0) {
        if (source.readError)
            std::rethrow_exception(source.readError);
        if (StbReason() == "too large")
            throw ImportRefused(ShownName(path) + " is too large to import (more than " +
                                std::to_string(kMaxPictureSide) + " pixels a side).");
        Unreadable(path);
    }
    return {w, h < 0 ? -h : h};
}

RgbaPicture DecodeStb(const std::string& path, FileStream& in)
{
    StbSource source;
    source.in = &in;
    in.seek(0);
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

}  // namespace glimmerly::decoding
