// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF encoding itself is giflib's: we hand it the frames of
// animation_frames.h, each with its graphic control block (100 ms, drawn
// over the frames before, its transparent index), after a NETSCAPE2.0 block
// that asks for endless looping. The file is built in memory (a cycle is a
// few hundred kilobytes at most), so giflib never sees our file layer.
#include "preview/gif_export.h"

#include <gif_lib.h>

#include <memory>
#include <new>

#include "platform/io_error.h"
#include "platform/replace_file.h"
#include "preview/animation_frames.h"
#include "preview/palette_cycle.h"

namespace glimmerly {
namespace {

int appendBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    try {
        out->insert(out->end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return 0;  // giflib then reports a failed write
    }
    return length;
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColorMap makeMap(const std::vector<RgbQuad>& colors)
{
    std::vector<GifColorType> entries;
    entries.reserve(colors.size());
    for (const RgbQuad& c : colors)
        entries.push_back(GifColorType{c.rgbRed, c.rgbGreen, c.rgbBlue});
    ColorMap map(GifMakeMapObject(static_cast<int>(entries.size()), entries.data()));
    if (!map)
        throw std::bad_alloc();  // the frames' tables are powers of two, so only memory can run out
    return map;
}

class GifWriter {
public:
    GifWriter(std::vector<std::uint8_t>& out, std::string target) : target_(std::move(target))
    {
        int error = 0;
        gif_ = EGifOpen(&out, appendBytes, &error);
        if (gif_ == nullptr)
            throw IoError(std::string("GIF encoder: ") + GifErrorString(error), target_);
        EGifSetGifVersion(gif_, true);
    }
    ~GifWriter()
    {
        if (gif_ != nullptr)
            EGifCloseFile(gif_, nullptr);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void screen(const ColorMapObject* globalMap)
    {
        check(EGifPutScreenDesc(gif_, kShownWidth, kShownHeight, 8, 0, globalMap));
    }

    void loopForever()
    {
        static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loops[] = {1, 0, 0};  // sub-block 1: repeat count 0, for ever
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, sizeof netscape, netscape));
        check(EGifPutExtensionBlock(gif_, sizeof loops, loops));
        check(EGifPutExtensionTrailer(gif_));
    }

    void frame(const AnimationFrame& f, const ColorMapObject* localMap)
    {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = kTickMilliseconds / 10;  // in hundredths of a second
        control.TransparentColor = f.transparent ? *f.transparent : NO_TRANSPARENT_COLOR;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof block, block));
        check(EGifPutImageDesc(gif_, f.left, f.top, f.width, f.height, false, localMap));
        // giflib takes the rows as non-const but only reads them.
        auto* pixels = const_cast<GifPixelType*>(f.pixels.data());
        for (int y = 0; y < f.height; ++y)
            check(EGifPutLine(gif_, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width), f.width));
    }

    void close()
    {
        int error = 0;
        GifFileType* gif = gif_;
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) != GIF_OK)
            throw IoError(std::string("GIF encoder: ") + GifErrorString(error), target_);
    }

private:
    void check(int result) const
    {
        if (result != GIF_OK)
            throw IoError(std::string("GIF encoder: ") + GifErrorString(gif_->Error), target_);
    }

    GifFileType* gif_ = nullptr;
    std::string target_;
};

}  // namespace

std::vector<std::uint8_t> EncodeAnimationGif(const LogoPicture& picture, const std::string& target)
{
    std::vector<std::uint8_t> bytes;
    GifWriter gif(bytes, target);
    const AnimationFrame first = FrameOfAnimation(picture, 0);
    const ColorMap global = makeMap(first.colors);
    gif.screen(global.get());
    gif.loopForever();
    gif.frame(first, nullptr);
    const auto frames = static_cast<std::uint64_t>(picture.cycleLength());
    for (std::uint64_t tick = 1; tick < frames; ++tick) {
        const AnimationFrame next = FrameOfAnimation(picture, tick);
        const ColorMap local = makeMap(next.colors);
        gif.frame(next, local.get());
    }
    gif.close();
    return bytes;
}

void WriteAnimationGif(const LogoPicture& picture, const std::string& target)
{
    const std::vector<std::uint8_t> bytes = EncodeAnimationGif(picture, target);
    ReplaceFile(TempFileName(picture.fileName), target, [&](OutputFile& out) { out.write(bytes); });
}

}  // namespace glimmerly
