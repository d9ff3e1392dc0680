// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF encoding itself is giflib's: we hand it the frames of
// animation_frames.h, each with its graphic control block (100 ms, drawn
// over the frames before, its transparent index), after a NETSCAPE2.0 block
// that asks for endless looping.
//
// What makes the file small is where each frame finds its colours. Every
// colour the animation shows is in the file's global table, in the order of
// how many frames show it, so that a frame uses the low entries of that
// table, with no table of its own and a code size that counts only the
// entries it uses (a GIF's code size may be smaller than its table). A
// frame that would need longer codes there brings its own, smaller table.
//
// Frames are coded apart, several at a time, each by a giflib encoder of its
// own writing to memory; the file's encoder then writes each frame's coded
// blocks through giflib's EGifPutCode, made for piping coded images through
// unchanged. Frames with the same pixels and code size are coded once.
// giflib calls back for every block of output; an error there is carried
// past giflib's C code and raised again once giflib has returned.
#include "preview/gif_export.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <thread>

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
    bool abandoned = false;                          // the file failed: giflib's last words go nowhere
};

int passOn(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<Output*>(gif->UserData);
    if (out->abandoned)
        return length;
    try {
        (*out->sink)(bytes, static_cast<std::size_t>(length));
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

// Bits per pixel for `entries` entries: what a table of them holds.
int bitsFor(int entries)
{
    int bits = 1;
    while ((1 << bits) < entries)
        ++bits;
    return bits;
}

ColorMap blackMap(int bits)
{
    return makeMap(std::vector<RgbQuad>(std::size_t{1} << bits));
}

[[noreturn]] void failWith(const Output& output, int error, const std::string& target)
{
    if (output.failure)
        std::rethrow_exception(output.failure);
    throw IoError(std::string("GIF encoder: ") + GifErrorString(error), target);
}

// A frame ready for the file: where it lies, its table when it has one
// (else the global table's first 2^codeBits entries serve), the code size
// and giflib's coded blocks of its pixels, end block included.
struct CodedFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::optional<std::uint8_t> transparent;
    std::vector<RgbQuad> localColors;  // empty: the global table
    int codeBits = 8;
    std::shared_ptr<const std::vector<std::uint8_t>> code;
};

// giflib's coded blocks of `pixels` at `bits` bits a pixel, from an encoder
// of its own that writes to memory; giflib's own error, should it fail,
// names `target`. giflib masks the pixels to `bits` in place, which leaves
// them as they are: each is below 2^bits.
std::vector<std::uint8_t> codeBlocks(std::vector<std::uint8_t>& pixels, int width, int height, int bits,
                                     const std::string& target)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels.size() / 2 + 1024);
    const Sink sink = [&](const std::uint8_t* data, std::size_t length) { bytes.insert(bytes.end(), data, data + length); };
    Output output{&sink, nullptr};
    int error = 0;
    GifFileType* gif = EGifOpen(&output, passOn, &error);
    if (gif == nullptr)
        failWith(output, error, target);
    const ColorMap map = blackMap(bits);
    std::size_t start = 0;
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map.get()) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    start = bytes.size();  // the code size byte is the last one written
    ok = ok && EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size())) == GIF_OK;
    error = ok ? 0 : gif->Error;
    const std::size_t end = bytes.size();
    EGifCloseFile(gif, nullptr);
    if (!ok)
        failWith(output, error, target);
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(end));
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
        putBackGlobalMap();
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

    void frame(const CodedFrame& f)
    {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = kTickMilliseconds / 10;  // in hundredths of a second
        control.TransparentColor = f.transparent ? *f.transparent : NO_TRANSPARENT_COLOR;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof block, block));
        if (!f.localColors.empty()) {
            const ColorMap local = makeMap(f.localColors);
            check(EGifPutImageDesc(gif_, f.left, f.top, f.width, f.height, false, local.get()));
        } else {
            // giflib writes the code size from the global table's depth; for
            // the moment of the descriptor it sees a table of the frame's
            // code size instead, which the file never holds.
            ColorMap shorter = blackMap(f.codeBits);
            global_ = gif_->SColorMap;
            gif_->SColorMap = shorter.get();
            const int result = EGifPutImageDesc(gif_, f.left, f.top, f.width, f.height, false, nullptr);
            putBackGlobalMap();
            check(result);
        }
        const std::uint8_t* at = f.code->data();
        check(EGifPutCode(gif_, f.codeBits, at));
        for (at += *at + 1; *at != 0; at += *at + 1)
            check(EGifPutCodeNext(gif_, at));
        check(EGifPutCodeNext(gif_, nullptr));
    }

    void close()
    {
        int error = 0;
        GifFileType* gif = gif_;
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) != GIF_OK)
            failWith(output_, error, target_);
    }

private:
    void putBackGlobalMap()
    {
        if (global_ != nullptr)
            gif_->SColorMap = global_;
        global_ = nullptr;
    }

    void check(int result) const
    {
        if (result != GIF_OK)
            failWith(output_, gif_->Error, target_);
    }

    Output output_;
    GifFileType* gif_ = nullptr;
    ColorMapObject* global_ = nullptr;  // the file's global table while giflib sees another
    std::string target_;
};

// The file's global table: every colour the animation shows (never more
// than 256: they are all the logo's palette entries at some tick), those
// that more frames show first, so that such frames need few bits.
struct GlobalTable {
    std::vector<RgbQuad> colors;  // padded to a power of two
    int used = 0;                 // entries that hold a colour shown
    int find(const RgbQuad& c) const
    {
        for (int i = 0; i < used; ++i) {
            const RgbQuad& g = colors[static_cast<std::size_t>(i)];
            if (g.rgbRed == c.rgbRed && g.rgbGreen == c.rgbGreen && g.rgbBlue == c.rgbBlue)
                return i;
        }
        return -1;
    }
};

GlobalTable orderGlobalTable(const AnimationFrames& frames, const AnimationFrame& first)
{
    GlobalTable seen;  // in the order they first show
    seen.colors.reserve(256);
    std::vector<int> shows;
    const auto count = [&](const RgbQuad& c) {
        int at = seen.find(c);
        if (at < 0) {
            seen.colors.push_back(c);
            shows.push_back(0);
            at = seen.used++;
        }
        ++shows[static_cast<std::size_t>(at)];
    };
    for (int e = 0; e < first.entries; ++e)
        count(first.colors[static_cast<std::size_t>(e)]);
    for (std::uint64_t tick = 1; tick < static_cast<std::uint64_t>(frames.count()); ++tick)
        for (const RgbQuad& c : frames.changedColors(tick))
            count(c);
    std::vector<int> order(shows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return shows[static_cast<std::size_t>(a)] > shows[static_cast<std::size_t>(b)];
    });
    GlobalTable table;
    table.used = seen.used;
    for (const int i : order)
        table.colors.push_back(seen.colors[static_cast<std::size_t>(i)]);
    table.colors.resize(std::max<std::size_t>(2, std::bit_ceil(table.colors.size())));
    return table;
}

// Frame `tick` as the file will hold it: on the global table or its own,
// its pixels in that table's entries, ready to be coded.
class FrameCoder {
public:
    FrameCoder(const AnimationFrames& frames, const GlobalTable& global) : frames_(frames), global_(global) {}

    CodedFrame code(std::uint64_t tick, std::vector<std::uint8_t>& pixels) const
    {
        AnimationFrame f = frames_.frame(tick);
        CodedFrame out{f.left, f.top, f.width, f.height, f.transparent, {}, 8, nullptr};
        // Each entry of the frame's table in the global one, the
        // transparent entry on the lowest global entry no colour takes.
        const int colorsShown = f.entries - (f.transparent ? 1 : 0);
        std::array<std::uint8_t, 256> toGlobal{};
        std::array<bool, 256> taken{};
        bool inGlobal = true;
        int highest = 0;
        for (int e = 0; e < colorsShown && inGlobal; ++e) {
            const int at = global_.find(f.colors[static_cast<std::size_t>(e)]);
            inGlobal = at >= 0;
            if (!inGlobal)
                break;
            toGlobal[static_cast<std::size_t>(e)] = static_cast<std::uint8_t>(at);
            taken[static_cast<std::size_t>(at)] = true;
            highest = std::max(highest, at);
        }
        if (inGlobal && f.transparent) {
            const auto free = std::find(taken.begin(), taken.end(), false);
            inGlobal = free != taken.end();
            if (inGlobal) {
                const auto at = static_cast<int>(free - taken.begin());
                toGlobal[*f.transparent] = static_cast<std::uint8_t>(at);
                out.transparent = static_cast<std::uint8_t>(at);
                highest = std::max(highest, at);
            }
        }
        const int localBits = std::max(2, bitsFor(f.entries));
        const int globalBits = std::max(2, bitsFor(highest + 1));
        if (inGlobal && globalBits <= localBits) {
            out.codeBits = globalBits;
            for (std::uint8_t& p : f.pixels)
                p = toGlobal[p];
        } else {
            out.localColors = std::move(f.colors);
            out.codeBits = localBits;
        }
        pixels = std::move(f.pixels);
        return out;
    }

private:
    const AnimationFrames& frames_;
    const GlobalTable& global_;
};

void encode(const LogoPicture& picture, const Sink& sink, const std::string& target)
{
    GifWriter gif(sink, target);
    const AnimationFrames frames(picture);
    const AnimationFrame first = frames.frame(0);
    const GlobalTable global = orderGlobalTable(frames, first);
    const ColorMap globalMap = makeMap(global.colors);
    gif.screen(picture.width, picture.height, globalMap.get());
    gif.loopForever();

    const FrameCoder coder(frames, global);
    const auto count = static_cast<std::uint64_t>(frames.count());
    const std::uint64_t workers = std::clamp<std::uint64_t>(std::thread::hardware_concurrency(), 1, 8);
    // A frame whose pixels a frame before it had at the same code size gets
    // that frame's code; only the last such pixels are kept to compare.
    std::vector<std::uint8_t> lastPixels;
    CodedFrame lastCoded;
    for (std::uint64_t batchStart = 0; batchStart < count; batchStart += 2 * workers) {
        const std::uint64_t batch = std::min(2 * workers, count - batchStart);
        std::vector<CodedFrame> coded(batch);
        std::vector<std::vector<std::uint8_t>> pixels(batch);
        std::vector<std::exception_ptr> failures(batch);
        // Made one after another (cheap), coded side by side (the cost).
        for (std::uint64_t i = 0; i < batch; ++i)
            coded[i] = coder.code(batchStart + i, pixels[i]);
        std::vector<bool> repeat(batch, false);
        for (std::uint64_t i = 0; i < batch; ++i) {
            const std::vector<std::uint8_t>& before = i == 0 ? lastPixels : pixels[i - 1];
            const CodedFrame& beforeCoded = i == 0 ? lastCoded : coded[i - 1];
            repeat[i] = (i > 0 || beforeCoded.code != nullptr) && coded[i].codeBits == beforeCoded.codeBits &&
                        pixels[i] == before;
        }
        // A thread is worth starting for a whole screen of pixels to code,
        // not for a band.
        std::size_t toCode = 0;
        for (std::uint64_t i = 0; i < batch; ++i)
            toCode += repeat[i] ? 0 : pixels[i].size();
        const std::uint64_t stride = std::max<std::uint64_t>(
            1, std::min<std::uint64_t>({workers, batch, toCode / (kShownWidth * kShownHeight)}));
        const auto work = [&](std::uint64_t from) {
            for (std::uint64_t i = from; i < batch; i += stride) {
                if (repeat[i])
                    continue;
                try {
                    coded[i].code = std::make_shared<const std::vector<std::uint8_t>>(
                        codeBlocks(pixels[i], coded[i].width, coded[i].height, coded[i].codeBits, target));
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            }
        };
        {
            std::vector<std::jthread> threads;
            for (std::uint64_t w = 1; w < stride; ++w)
                threads.emplace_back(work, w);
            work(0);
        }
        for (std::uint64_t i = 0; i < batch; ++i) {
            if (failures[i])
                std::rethrow_exception(failures[i]);
            if (repeat[i])
                coded[i].code = i == 0 ? lastCoded.code : coded[i - 1].code;
            gif.frame(coded[i]);
        }
        lastPixels = std::move(pixels[batch - 1]);
        lastCoded = coded[batch - 1];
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
