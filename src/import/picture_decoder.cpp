// SPDX-License-Identifier: GPL-3.0-or-later
// DecodePicture through Debian's stb_image. The file is read whole and fed
// to stb through its callbacks, so we can tell when the decoder wanted bytes
// past the end: stb pads a short GIF or BMP with zeros and would otherwise
// hand back a picture whose lower part is made up.
#include "import/picture_decoder.h"

#include <cstring>
#include <memory>
#include <string_view>

#include <stb/stb_image.h>

#include "platform/binary_file.h"
#include "slots/le_fields.h"

namespace glimmerly {
namespace {

struct MemorySource {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    bool wantedMore = false;  // a read found nothing left

    stbi_io_callbacks callbacks() const { return {&read, &skip, &eof}; }

    static int read(void* user, char* data, int size)
    {
        auto& s = *static_cast<MemorySource*>(user);
        const std::size_t left = s.bytes.size() - s.pos;
        const std::size_t n = std::min(left, static_cast<std::size_t>(size));
        if (n == 0)
            s.wantedMore = true;
        std::memcpy(data, s.bytes.data() + s.pos, n);
        s.pos += n;
        return static_cast<int>(n);
    }
    // A skip past the end is left to the next read to notice: a bitmap whose
    // last row lacks its filler bytes is complete all the same.
    static void skip(void* user, int n)
    {
        auto& s = *static_cast<MemorySource*>(user);
        if (n < 0)
            s.pos -= std::min(s.pos, static_cast<std::size_t>(-static_cast<long>(n)));
        else
            s.pos = std::min(s.bytes.size(), s.pos + static_cast<std::size_t>(n));
    }
    static int eof(void* user)
    {
        const auto& s = *static_cast<MemorySource*>(user);
        return s.pos >= s.bytes.size() ? 1 : 0;
    }
};

std::string Reason()
{
    const char* r = stbi_failure_reason();
    return r != nullptr ? r : "";
}

// stb_image's info call reports only "unknown image type" for a bitmap it
// cannot read; a run-length compressed one deserves its own message, so its
// compression field (1 RLE8, 2 RLE4) is looked at here.
bool IsRunLengthBitmap(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kCompressionAt = 30;
    if (bytes.size() < kCompressionAt + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    LeReader r(bytes.subspan(kCompressionAt, 4));
    const std::uint32_t compression = r.u32();
    return compression == 1 || compression == 2;
}

[[noreturn]] void RefuseUnreadable(const std::string& path, std::span<const std::uint8_t> bytes,
                                   const std::string& reason)
{
    if (IsRunLengthBitmap(bytes))
        throw ImportRefused(path + " is a run-length compressed bitmap, which cannot be imported. "
                                   "Save it uncompressed first.");
    if (reason == "too large")
        throw ImportRefused(path + " is too large to import (more than " + std::to_string(kMaxPictureSide) +
                            " pixels a side).");
    throw ImportRefused(path + " is not a picture that can be imported (PNG, JPEG, GIF, BMP, TGA, PSD, PNM).");
}

}  // namespace

RgbaPicture DecodePicture(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    {
        InputFile in(path);
        const std::int64_t size = in.size();
        if (size == 0)
            throw ImportRefused(path + " is empty.");
        // stb counts in int; a picture file beyond that is no picture we can take.
        if (size > std::int64_t{0x7fffffff})
            throw ImportRefused(path + " is too large to import.");
        bytes.resize(static_cast<std::size_t>(size));
        in.readAt(0, bytes);
        in.close();
    }

    int width = 0;
    int height = 0;
    int channels = 0;
    {
        MemorySource header{bytes};
        const stbi_io_callbacks cb = header.callbacks();
        if (stbi_info_from_callbacks(&cb, &header, &width, &height, &channels) == 0)
            RefuseUnreadable(path, bytes, Reason());
    }
    // stb's info gives a bitmap stored top row first its negative height.
    height = height < 0 ? -height : height;
    RefuseOversizedPicture(path, width, height);
    if (width < 1 || height < 1)
        throw ImportRefused(path + " has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ").");

    MemorySource source{bytes};
    const stbi_io_callbacks cb = source.callbacks();
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_callbacks(&cb, &source, &width, &height, &channels, 4), &stbi_image_free);
    if (!pixels) {
        const std::string reason = Reason();
        throw ImportRefused(path + " is truncated or damaged: its pixels cannot be decoded" +
                            (reason.empty() ? std::string(".") : " (" + reason + ")."));
    }
    if (source.wantedMore)
        throw ImportRefused(path + " is truncated: the file ends before its pixels do.");

    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    const auto* first = pixels.get();
    picture.rgba.assign(first, first + std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return picture;
}

}  // namespace glimmerly
