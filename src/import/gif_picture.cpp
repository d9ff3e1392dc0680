// SPDX-License-Identifier: GPL-3.0-or-later
// GIF through giflib: the first frame on its logical screen, transparent around it.
#include "import/decoder_parts.h"

#include <memory>

#include <gif_lib.h>

#include "import/pixel_sink.h"
#include "platform/text.h"

namespace glimmerly::decoding {

namespace {

// Decodes the first image of a GIF, with giflib pulling its bytes from a FileStream through a
// callback. GifRead turns exceptions into -1, since none may pass through giflib's C frames.
// Opening reads the header at the stream's current position, so the stream must stand at the
// file's start. DecodeGif then walks the records, remembering the transparent index from
// extensions, until the first image, whose rows it clips to the logical screen and hands to the
// sink.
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
    // Runs on every way out, including a throw from Damaged; the close error is dropped because
    // nothing can be done with it here.
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

std::string GifReason(int code)
{
    // giflib gives null for codes it has no text for, hence the number as a fallback.
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "giflib error " + std::to_string(code);
}

std::unique_ptr<GifFileType, GifCloser> GifOpen(const std::string& path, FileStream& in)
{
    int err = 0;
    // giflib keeps the address of `in` for its reads, so the stream must outlive the handle. On
    // failure there is no handle to ask, and the reason is in `err`.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&in, &GifRead, &err));
    if (!gif)
        Damaged(path, GifReason(err));
    return gif;
}

}  // namespace

RgbaPicture DecodeGif(const std::string& path, FileStream& in, bool forFit, const std::atomic<bool>* cancel)
{
    const auto gif = GifOpen(path, in);
    const std::int32_t sw = gif->SWidth;
    const std::int32_t sh = gif->SHeight;
    RefuseNoPixels(path, sw, sh);
    SinkMaker maker;
    maker.factor = BoxFactor({sw, sh}, forFit);
    // Sized for the logical screen and not for the frame, so the rows and columns put below are
    // screen coordinates.
    SinkMaker::make(&maker, sw, sh);
    // No pixel index is negative, so -1 makes nothing transparent until an extension says
    // otherwise.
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
                // ext[0] holds the block's length and the data follows it.
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks must be read to the end, where `ext` becomes null, before
            // the next record can be asked for.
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
        // The frame's own colour table goes before the screen's.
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
            // A frame of 10 rows is stored as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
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
            // Lines can only be decoded in sequence, so one that falls outside the screen is still
            // read before it is skipped.
            if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR)
                Damaged(path, GifReason(gif->Error));
            const std::int32_t y = d.Top + order[i];
            if (y < 0 || y >= sh)
                continue;
            const std::int32_t x0 = std::max(0, d.Left);
            // On a screen 100 wide, a frame at 90 that is 20 wide keeps columns 90 to 99, the
            // first 10 of its line.
            const std::int32_t x1 = std::min(sw, d.Left + d.Width);
            if (x1 <= x0)
                continue;
            rgba.assign(static_cast<std::size_t>(x1 - x0) * 4, 0);
            for (std::int32_t x = x0; x < x1; ++x) {
                const int index = line[static_cast<std::size_t>(x - d.Left)];
                std::uint8_t* p = &rgba[static_cast<std::size_t>(x - x0) * 4];
                // The second test also keeps an index beyond the colour table from reading past
                // its end; the pixel stays at the zeros assigned above.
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

PictureSize GifSize(const std::string& path, FileStream& in)
{
    in.seek(0);
    const auto gif = GifOpen(path, in);
    return {gif->SWidth, gif->SHeight};
}

}  // namespace glimmerly::decoding
