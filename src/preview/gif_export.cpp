// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF encoding itself is giflib's: we hand it the frames of
// animation_frames.h, each with its graphic control block (100 ms, drawn
// over the frames before, its transparent index), after a NETSCAPE2.0 block
// that asks for endless looping. The first frame's table is the file's
// global one; every later frame brings its own, which is smaller. Frames
// whose pixels are the picture's in rank order get the coded blocks of the
// first such frame again through giflib's EGifPutCode, made for piping coded
// images through unchanged: giflib wrote the code size with the descriptor. giflib calls
// back for every block of output; an error there is carried past giflib's C
// code and raised again once giflib has returned.
#include "preview/gif_export.h"

#include <gif_lib.h>

#include <exception>
#include <functional>
#include <memory>
#include <new>

#include "platform/io_error.h"
#include "platform/replace_file.h"
#include "preview/animation_frames.h"
#include "preview/palette_cycle.h"

namespace glimmerly {
namespace {

using Sink = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

struct Output {
    const Sink* sink;
    std::exception_ptr failure;
    std::vector<std::uint8_t>* recording = nullptr;  // also keeps what is written, when set
    bool abandoned = false;                          // the file failed: giflib's last words go nowhere
};

int passOn(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<Output*>(gif->UserData);
    if (out->abandoned)
        return length;
    try {
        (*out->sink)(bytes, static_cast<std::size_t>(length));
        if (out->recording != nullptr)
            out->recording->insert(out->recording->end(), bytes, bytes + length);
    } catch (...) {
        // Not swallowed: giflib now reports a failed write, and the writer
        // raises this instead of giflib's message.
        out->failure = std::current_exception();
        return 0;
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
    GifWriter(const Sink& sink, std::string target) : output_{&sink, nullptr}, target_(std::move(target))
    {
        int error = 0;
        gif_ = EGifOpen(&output_, passOn, &error);
        if (gif_ == nullptr)
            throw IoError(std::string("GIF encoder: ") + GifErrorString(error), target_);
        EGifSetGifVersion(gif_, true);
    }
    // Reached with the file still open only when an error ends the export.
    ~GifWriter()
    {
        if (gif_ == nullptr)
            return;
        output_.abandoned = true;
        EGifCloseFile(gif_, nullptr);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void screen(int width, int height, const ColorMapObject* globalMap)
    {
        check(EGifPutScreenDesc(gif_, width, height, 8, 0, globalMap));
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

    // giflib masks the pixels to the table's bit depth in place, so it gets
    // the frame's own copy.
    void frame(AnimationFrame& f, const ColorMapObject* localMap)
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
        if (f.rankedPixels && !pictureCode_.empty()) {
            putPictureCode();
            return;
        }
        // The coded blocks of the picture's pixels are what EGifPutLine
        // writes of them: the minimum code size went out with the descriptor.
        std::vector<std::uint8_t> code;
        output_.recording = f.rankedPixels ? &code : nullptr;
        const int result = EGifPutLine(gif_, f.pixels.data(), static_cast<int>(f.pixels.size()));
        output_.recording = nullptr;
        check(result);
        if (f.rankedPixels && wholeBlocks(code))
            pictureCode_ = std::move(code);
    }

    void close()
    {
        int error = 0;
        GifFileType* gif = gif_;
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) != GIF_OK)
            fail(error);
    }

private:
    // True when `code` is one or more sub-blocks (a length byte, then that
    // many bytes) ending in the empty block, as giflib wrote them.
    static bool wholeBlocks(const std::vector<std::uint8_t>& code)
    {
        if (code.empty() || code[0] == 0)
            return false;
        std::size_t at = 0;
        while (at < code.size() && code[at] != 0)
            at += std::size_t{code[at]} + 1;
        return at + 1 == code.size();
    }

    void putPictureCode()
    {
        const std::uint8_t* block = pictureCode_.data();
        check(EGifPutCode(gif_, 8, block));
        for (block += *block + 1; *block != 0; block += *block + 1)
            check(EGifPutCodeNext(gif_, block));
        check(EGifPutCodeNext(gif_, nullptr));
    }

    void check(int result) const
    {
        if (result != GIF_OK)
            fail(gif_->Error);
    }
    [[noreturn]] void fail(int error) const
    {
        if (output_.failure)
            std::rethrow_exception(output_.failure);
        throw IoError(std::string("GIF encoder: ") + GifErrorString(error), target_);
    }

    Output output_;
    GifFileType* gif_ = nullptr;
    std::vector<std::uint8_t> pictureCode_;  // the ranked picture's coded blocks, end block included
    std::string target_;
};

void encode(const LogoPicture& picture, const Sink& sink, const std::string& target)
{
    GifWriter gif(sink, target);
    const AnimationFrames frames(picture);
    AnimationFrame first = frames.frame(0);
    const ColorMap global = makeMap(first.colors);
    gif.screen(picture.width, picture.height, global.get());
    gif.loopForever();
    gif.frame(first, nullptr);
    const auto count = static_cast<std::uint64_t>(frames.count());
    for (std::uint64_t tick = 1; tick < count; ++tick) {
        AnimationFrame next = frames.frame(tick);
        const ColorMap local = makeMap(next.colors);
        gif.frame(next, local.get());
    }
    gif.close();
}

}  // namespace

std::vector<std::uint8_t> EncodeAnimationGif(const LogoPicture& picture, const std::string& target)
{
    std::vector<std::uint8_t> bytes;
    encode(picture, [&](const std::uint8_t* data, std::size_t length) { bytes.insert(bytes.end(), data, data + length); },
           target);
    return bytes;
}

void WriteAnimationGif(const LogoPicture& picture, const std::string& target)
{
    ReplaceFile(TempFileName(picture.fileName), target, [&](OutputFile& out) {
        encode(picture, [&](const std::uint8_t* data, std::size_t length) { out.write({data, length}); }, target);
    });
}

}  // namespace glimmerly
