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
// frame that would need longer codes there may bring its own, smaller
// table. Pixels that keep their colour may be transparent or keep it
// written; the frame's forms (FrameCoder) are all coded and the shortest,
// its own table counted, goes into the file.
//
// Frames are made and coded apart, several at a time, each form by a giflib
// encoder of its own writing to memory; the file's encoder then writes the
// chosen form's coded blocks through giflib's EGifPutCode, made for piping
// coded images through unchanged. Forms with the same pixels and code size
// are coded once. What is left between these files and the best optimiser's
// is the coder's own: on the same pixels, giflib's LZW starts its table
// afresh as soon as it is full, which costs most on large flat pictures.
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
#include <utility>

#include "platform/io_error.h"
#include "platform/parallel_for.h"
#include "platform/replace_file.h"
#include "preview/animation_frames.h"
#include "preview/palette_cycle.h"

namespace glimmerly {
namespace {

using Sink = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

struct Output {
    const Sink* sink;
    std::exception_ptr failure;
    bool abandoned = false;  // the file failed: giflib's last words go nowhere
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

ColorMap blackMap(int bits) { return makeMap(std::vector<RgbQuad>(std::size_t{1} << bits)); }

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
    const Sink sink = [&](const std::uint8_t* data, std::size_t length) {
        bytes.insert(bytes.end(), data, data + length);
    };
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

// One way of writing a frame: where its pixels find their colours and
// those pixels, ready to be coded.
struct FrameForm {
    CodedFrame frame;
    std::vector<std::uint8_t> pixels;
    std::size_t changes = 0;  // pixels unlike the one before them, in coding order
    bool worthCoding = true;
};

std::size_t changesIn(const std::vector<std::uint8_t>& pixels)
{
    std::size_t changes = 0;
    for (std::size_t at = 1; at < pixels.size(); ++at)
        changes += pixels[at] != pixels[at - 1];
    return changes;
}

// LZW's codes grow with the runs it must break off, so a form with clearly
// more changes from pixel to pixel (by more than a fiftieth) than another
// at the same or a shorter code size loses to it, and is not coded. Only
// such a form rules one out: fewer changes at longer codes may still lose.
bool clearlyFewer(std::size_t changes, std::size_t than) { return changes + changes / 50 < than; }

void markHopeless(std::vector<FrameForm>& forms)
{
    for (FrameForm& form : forms)
        for (const FrameForm& other : forms)
            if (other.frame.codeBits <= form.frame.codeBits && clearlyFewer(other.changes, form.changes))
                form.worthCoding = false;
}

// Frame `tick` as the file may hold it. A pixel that keeps its colour may be
// written transparent or in its colour where the frame's table has it, so a
// frame with such pixels has more than one form: every one of them
// transparent; each in its colour where that continues the run it sits in
// (the run of colour beside it goes on instead of being cut by a run of
// transparent pixels); each in its colour wherever the table has it, which
// may leave no pixel transparent and save the transparent entry. Each form
// may sit on the global table's low entries or bring a table of its own.
// Which is smallest only coding tells, so the writer codes them all (but
// those clearly worse, see markHopeless) and keeps the shortest.
class FrameCoder {
public:
    FrameCoder(const LogoPicture& picture, const AnimationFrames& frames, const GlobalTable& global)
        : picture_(picture), frames_(frames), global_(global)
    {
    }

    std::vector<FrameForm> forms(std::uint64_t tick) const
    {
        AnimationFrame f = frames_.frame(tick);
        std::vector<FrameForm> out;
        if (!f.transparent) {
            place(f, f.colors, f.entries, std::nullopt, std::move(f.pixels), out);
            return out;
        }
        const std::uint8_t clear = *f.transparent;
        const int colorsShown = f.entries - 1;
        // What each kept pixel may be written as besides transparent: the
        // entry of the frame's table with its colour (the one it had and
        // still has), or -1 where the table has no such colour.
        const ColorTable palette = picture_.paletteAt(tick);
        std::array<std::int16_t, 256> keepAs{};
        for (std::size_t i = 0; i < 256; ++i) {
            keepAs[i] = -1;
            for (int e = 0; e < colorsShown && keepAs[i] < 0; ++e)
                if (sameColor(f.colors[static_cast<std::size_t>(e)], palette[i]))
                    keepAs[i] = static_cast<std::int16_t>(e);
        }
        const auto width = static_cast<std::size_t>(f.width);
        std::vector<std::int16_t> kept(f.pixels.size(), -1);
        bool anyKept = false;
        for (std::size_t y = 0; y < static_cast<std::size_t>(f.height); ++y) {
            const std::uint8_t* shown =
                picture_.pixels.data() +
                (static_cast<std::size_t>(f.top) + y) * static_cast<std::size_t>(picture_.width) +
                static_cast<std::size_t>(f.left);
            const std::uint8_t* pixel = f.pixels.data() + y * width;
            std::int16_t* keep = kept.data() + y * width;
            for (std::size_t x = 0; x < width; ++x)
                if (pixel[x] == clear) {
                    keep[x] = keepAs[shown[x]];
                    anyKept |= keep[x] >= 0;
                }
        }
        if (!anyKept) {
            place(f, f.colors, f.entries, clear, std::move(f.pixels), out);
            return out;
        }
        std::vector<std::uint8_t> runs = f.pixels;
        continueRuns(runs, kept, clear);
        std::vector<std::uint8_t> everywhere = f.pixels;
        for (std::size_t at = 0; at < everywhere.size(); ++at)
            if (kept[at] >= 0)
                everywhere[at] = static_cast<std::uint8_t>(kept[at]);
        // A pixel kept somewhere, so `everywhere` differs from the frame;
        // `runs` may equal either. Each form uses no more entries than the
        // one before it (`everywhere` is transparent only where `runs` is,
        // and `runs` only where the frame is), so on either table its codes
        // are no longer than theirs: one with clearly fewer changes rules
        // out those before it before they are even made.
        const std::size_t frameChanges = changesIn(f.pixels);
        const std::size_t runsChanges = changesIn(runs);
        const std::size_t everywhereChanges = changesIn(everywhere);
        const bool runsNew = runs != f.pixels && runs != everywhere && !clearlyFewer(everywhereChanges, runsChanges);
        if (!clearlyFewer(runsChanges, frameChanges) && !clearlyFewer(everywhereChanges, frameChanges))
            place(f, f.colors, f.entries, clear, std::move(f.pixels), out, frameChanges);
        for (std::vector<std::uint8_t>* pixels : {&runs, &everywhere}) {
            if (pixels == &runs && !runsNew)
                continue;
            const std::size_t changes = pixels == &runs ? runsChanges : everywhereChanges;
            // With no pixel left transparent the frame needs no entry for it.
            if (std::find(pixels->begin(), pixels->end(), clear) != pixels->end()) {
                place(f, f.colors, f.entries, clear, std::move(*pixels), out, changes);
                continue;
            }
            std::vector<RgbQuad> colors(f.colors.begin(), f.colors.begin() + colorsShown);
            colors.resize(std::max<std::size_t>(2, std::bit_ceil(colors.size())));
            place(f, colors, colorsShown, std::nullopt, std::move(*pixels), out, changes);
        }
        return out;
    }

private:
    static bool sameColor(const RgbQuad& a, const RgbQuad& b)
    {
        return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
    }

    // Read as the coder reads them, one row after another, each stretch of
    // transparent pixels takes the colour of the pixel before it for as long
    // as its pixels keep that colour, and that of the pixel after it from
    // the other end; what lies between stays transparent.
    static void continueRuns(std::vector<std::uint8_t>& pixels, const std::vector<std::int16_t>& kept,
                             std::uint8_t clear)
    {
        const std::size_t count = pixels.size();
        std::size_t at = 0;
        while (at < count) {
            if (pixels[at] != clear) {
                ++at;
                continue;
            }
            const std::size_t from = at;
            while (at < count && pixels[at] == clear)
                ++at;
            std::size_t left = from;
            if (from > 0)
                while (left < at && kept[left] == pixels[from - 1])
                    pixels[left++] = pixels[from - 1];
            if (at < count)
                for (std::size_t right = at; right > left && kept[right - 1] == pixels[at]; --right)
                    pixels[right - 1] = pixels[at];
        }
    }

    // Adds the form of these pixels (entries of `colors`, the first
    // `entries` used, `clear` the transparent one; `changes` from pixel to
    // pixel) on the global table's entries when it holds them, and on the
    // frame's own table when that needs shorter codes.
    void place(const AnimationFrame& f, const std::vector<RgbQuad>& colors, int entries,
               std::optional<std::uint8_t> clear, std::vector<std::uint8_t> pixels, std::vector<FrameForm>& out,
               std::size_t changes = 0) const
    {
        // Each entry of the frame's table in the global one, the
        // transparent entry on the lowest global entry no colour takes.
        const int colorsShown = entries - (clear ? 1 : 0);
        std::array<std::uint8_t, 256> toGlobal{};
        std::array<bool, 256> taken{};
        bool inGlobal = true;
        int highest = 0;
        std::optional<std::uint8_t> globalClear;
        for (int e = 0; e < colorsShown && inGlobal; ++e) {
            const int at = global_.find(colors[static_cast<std::size_t>(e)]);
            inGlobal = at >= 0;
            if (!inGlobal)
                break;
            toGlobal[static_cast<std::size_t>(e)] = static_cast<std::uint8_t>(at);
            taken[static_cast<std::size_t>(at)] = true;
            highest = std::max(highest, at);
        }
        if (inGlobal && clear) {
            const auto free = std::find(taken.begin(), taken.end(), false);
            inGlobal = free != taken.end();
            if (inGlobal) {
                const auto at = static_cast<int>(free - taken.begin());
                toGlobal[*clear] = static_cast<std::uint8_t>(at);
                globalClear = static_cast<std::uint8_t>(at);
                highest = std::max(highest, at);
            }
        }
        const int localBits = std::max(2, bitsFor(entries));
        const int globalBits = std::max(2, bitsFor(highest + 1));
        // On the global table the pixels need codes of globalBits; a table
        // of their own costs its bytes but may code them in fewer bits.
        if (!inGlobal || globalBits > localBits) {
            CodedFrame local{f.left, f.top, f.width, f.height, clear, colors, localBits, nullptr};
            out.push_back({std::move(local), inGlobal ? pixels : std::move(pixels), changes});
        }
        if (inGlobal) {
            for (std::uint8_t& p : pixels)
                p = toGlobal[p];
            out.push_back({CodedFrame{f.left, f.top, f.width, f.height, globalClear, {}, globalBits, nullptr},
                           std::move(pixels), changes});
        }
    }

    const LogoPicture& picture_;
    const AnimationFrames& frames_;
    const GlobalTable& global_;
};

// What a coded form adds to the file beyond the blocks every frame has: its
// coded pixels and its own table.
std::size_t formBytes(const FrameForm& form) { return form.frame.code->size() + 3 * form.frame.localColors.size(); }

// The threads that code frames: at most 8.
std::uint64_t gifWorkers() { return std::min(8u, HardwareThreads()); }

// Work is spread over threads when there is a whole screen of pixels to go
// round, not for a band.
void inParallel(std::uint64_t tasks, std::uint64_t pixels, const std::function<void(std::size_t)>& task)
{
    const std::uint64_t workers = gifWorkers();
    const std::uint64_t screen = static_cast<std::uint64_t>(kShownWidth) * kShownHeight;
    const std::uint64_t threads =
        std::max<std::uint64_t>(1, std::min<std::uint64_t>({workers, tasks, pixels / screen}));
    ParallelFor(tasks, static_cast<unsigned>(threads), task);
}

// Frames are made and coded in batches of twice as many as there are
// threads to code them.
std::uint64_t batchSize() { return 2 * gifWorkers(); }

// The forms of frames first .. first + count - 1, those clearly worse than
// another of their frame marked. `pixelsBefore`, the pixels of the batch
// before, is what this one is likely to make.
std::vector<std::vector<FrameForm>> makeForms(const FrameCoder& coder, std::uint64_t first, std::uint64_t count,
                                              std::uint64_t pixelsBefore)
{
    std::vector<std::vector<FrameForm>> forms(count);
    inParallel(count, pixelsBefore, [&](std::size_t i) {
        forms[i] = coder.forms(first + i);
        if (forms[i].size() > 1)
            markHopeless(forms[i]);
    });
    return forms;
}

// Gives every form worth coding of the batch its code, and returns the
// pixels of all its forms. A form whose pixels another form of its batch,
// or of the frame just before the batch (`lastForms`), has at the same code
// size gets that form's code; the others are coded side by side.
std::uint64_t codeForms(std::vector<std::vector<FrameForm>>& forms, const std::vector<FrameForm>& lastForms,
                        const std::string& target)
{
    std::vector<FrameForm*> jobs;
    std::vector<std::pair<FrameForm*, const FrameForm*>> repeats;  // coded as the second one
    const auto sameCode = [](const FrameForm& a, const FrameForm& b) {
        return a.frame.codeBits == b.frame.codeBits && a.pixels == b.pixels;
    };
    std::uint64_t batchPixels = 0;
    std::uint64_t toCode = 0;
    std::vector<FrameForm*> known;  // forms of the batch that have their code or will be coded
    for (std::size_t i = 0; i < forms.size(); ++i)
        for (FrameForm& form : forms[i]) {
            batchPixels += form.pixels.size();
            if (!form.worthCoding)
                continue;
            if (i == 0) {
                const auto same = std::find_if(lastForms.begin(), lastForms.end(), [&](const FrameForm& b) {
                    return b.frame.code != nullptr && sameCode(b, form);
                });
                if (same != lastForms.end()) {
                    form.frame.code = same->frame.code;
                    known.push_back(&form);
                    continue;
                }
            }
            const auto same =
                std::find_if(known.begin(), known.end(), [&](const FrameForm* k) { return sameCode(*k, form); });
            if (same != known.end()) {
                if ((*same)->frame.code != nullptr)
                    form.frame.code = (*same)->frame.code;
                else
                    repeats.emplace_back(&form, *same);
                continue;
            }
            jobs.push_back(&form);
            known.push_back(&form);
            toCode += form.pixels.size();
        }
    inParallel(jobs.size(), toCode, [&](std::size_t j) {
        CodedFrame& f = jobs[j]->frame;
        f.code = std::make_shared<const std::vector<std::uint8_t>>(
            codeBlocks(jobs[j]->pixels, f.width, f.height, f.codeBits, target));
    });
    for (auto& [form, coded] : repeats)
        form->frame.code = coded->frame.code;
    return batchPixels;
}

// The shortest coded form of a frame, its own table counted.
const CodedFrame& shortestForm(const std::vector<FrameForm>& forms)
{
    const auto best = std::min_element(forms.begin(), forms.end(), [](const FrameForm& a, const FrameForm& b) {
        return a.worthCoding && (!b.worthCoding || formBytes(a) < formBytes(b));
    });
    return best->frame;
}

void encode(const LogoPicture& picture, const Sink& sink, const std::string& target)
{
    GifWriter gif(sink, target);
    const AnimationFrames frames(picture);
    const GlobalTable global = orderGlobalTable(frames, frames.frame(0));
    const ColorMap globalMap = makeMap(global.colors);
    gif.screen(picture.width, picture.height, globalMap.get());
    gif.loopForever();

    const FrameCoder coder(picture, frames, global);
    const auto count = static_cast<std::uint64_t>(frames.count());
    const std::uint64_t batchFrames = batchSize();
    // The last frame's forms are kept to compare with the next batch. The
    // first frame alone would not keep a second thread busy.
    std::vector<FrameForm> lastForms;
    std::uint64_t batchPixels = 0;
    for (std::uint64_t batchStart = 0; batchStart < count; batchStart += batchFrames) {
        const std::uint64_t batch = std::min(batchFrames, count - batchStart);
        std::vector<std::vector<FrameForm>> forms = makeForms(coder, batchStart, batch, batchPixels);
        batchPixels = codeForms(forms, lastForms, target);
        for (const std::vector<FrameForm>& frameForms : forms)
            gif.frame(shortestForm(frameForms));
        lastForms = std::move(forms.back());
    }
    gif.close();
}

}  // namespace

std::vector<std::uint8_t> EncodeAnimationGif(const LogoPicture& picture, const std::string& target)
{
    std::vector<std::uint8_t> bytes;
    encode(
        picture, [&](const std::uint8_t* data, std::size_t length) { bytes.insert(bytes.end(), data, data + length); },
        target);
    return bytes;
}

void WriteAnimationGif(const LogoPicture& picture, const std::string& target)
{
    ReplaceFile(TempFileName(picture.fileName), target, [&](OutputFile& out) {
        encode(
            picture,
            [&](const std::uint8_t* data, std::size_t length) {
                out.write({data, length});
            },
            target);
    });
}

}  // namespace glimmerly
