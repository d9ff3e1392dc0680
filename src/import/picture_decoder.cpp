// SPDX-License-Identifier: GPL-3.0-or-later
// DecodePicture and ProbePicture: the format told from the file's first
// bytes, then its own decoder (one source file a format, see
// decoder_parts.h), whose rows go to a PixelSink.
#include "import/picture_decoder.h"

#include "import/decoder_parts.h"
#include "import/pixel_sink.h"
#include "platform/text.h"

namespace glimmerly {

// The header's extern declaration, seen first, gives this const array external linkage; without
// that include it would stay private to this file.
const char* const kDecodableExtensions[] = {".PNG", ".JPG", ".JPEG", ".GIF", ".WEBP", ".BMP",
                                            ".TGA", ".PSD", ".PNM",  ".PPM", ".PGM"};
// The header declares the array without a bound, so the count has to be taken here, where the
// initializer is visible; it follows when an extension is added.
const int kDecodableExtensionCount = static_cast<int>(std::size(kDecodableExtensions));

namespace decoding {

constexpr const char* kKinds = "PNG, JPEG, GIF, WebP, BMP, TGA, PSD, PNM";

// Ends in a throw every time, and callers lean on that: JpegSize would otherwise go on to return a
// size it never read. An empty reason leaves out the parentheses.
void Damaged(const std::string& path, const std::string& reason)
{
    throw ImportRefused(ShownName(path) + " is truncated or damaged: its pixels cannot be decoded" +
                        (reason.empty() ? std::string(".") : " (" + reason + ")."));
}

void Unreadable(const std::string& path)
{
    throw ImportRefused(ShownName(path) + " is not a picture that can be imported (" + kKinds + ").");
}

// A null `cancel` means the work cannot be cancelled. Relaxed order is enough, since the flag is
// the only thing read here.
void CheckCancel(const std::atomic<bool>* cancel)
{
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
        throw ImportCancelled();
}

// The length test comes first and keeps memcmp inside `head`: "WEBP" at 8 needs 12 bytes, and a
// shorter file simply does not match.
bool Starts(const std::vector<std::uint8_t>& head, std::size_t at, const char* text, std::size_t n)
{
    return head.size() >= at + n && std::memcmp(head.data() + at, text, n) == 0;
}

// Each byte is widened before its shift, because a promoted int would overflow for a first byte of
// 0x80 or more. `p` must have four readable bytes; 00 00 01 02 gives 258.
std::uint32_t Be32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

namespace {

enum class Kind { Png, Jpeg, Gif, Webp, Bmp, Stb };

// The signatures exclude one another, so the order of the tests does not matter. Kind::Stb is what
// remains, not something recognised.
Kind KindOf(const std::vector<std::uint8_t>& head)
{
    if (Starts(head, 0, "\x89PNG\r\n\x1a\n", 8))
        return Kind::Png;
    if (Starts(head, 0, "\xff\xd8\xff", 3))
        return Kind::Jpeg;
    if (Starts(head, 0, "GIF87a", 6) || Starts(head, 0, "GIF89a", 6))
        return Kind::Gif;
    // Bytes 4 to 7 hold the RIFF length, which varies, so they are skipped; another RIFF file,
    // such as a WAV, falls through to Stb.
    if (Starts(head, 0, "RIFF", 4) && Starts(head, 8, "WEBP", 4))
        return Kind::Webp;
    if (Starts(head, 0, "BM", 2))
        return Kind::Bmp;
    return Kind::Stb;
}

// The bitmap's layout travels with the size, so that DecodePicture can hand it to DecodeBmp
// without working it out again.
struct Probed {
    Kind kind = Kind::Stb;
    PictureSize shown;
    BmpLayout bmp;  // of a bitmap
};

Probed Probe(const std::string& path, FileStream& in)
{
    if (in.size() == 0)
        throw ImportRefused(ShownName(path) + " is empty.");
    const std::vector<std::uint8_t> head = in.head(64);
    Probed p;
    p.kind = KindOf(head);
    switch (p.kind) {
    case Kind::Png:
        p.shown = PngSize(path, head);
        break;
    case Kind::Jpeg:
        p.shown = JpegSize(path, in);
        break;
    case Kind::Gif:
        p.shown = GifSize(path, in);
        break;
    case Kind::Webp:
        p.shown = WebpSize(path, in);
        break;
    case Kind::Bmp:
        p.bmp = BmpLayoutOf(path, in);
        p.shown = {p.bmp.width, p.bmp.height};
        break;
    case Kind::Stb:
        p.shown = StbSize(path, in, head);
        break;
    }
    // Both checks come before any decoder is called, so DecodePicture works only with sizes that
    // passed them.
    RefuseOversizedPicture(path, p.shown.width, p.shown.height);
    RefuseNoPixels(path, p.shown.width, p.shown.height);
    // Reading the size may have moved the stream, and DecodeJpeg starts at the current position
    // without seeking.
    in.seek(0);
    return p;
}

}  // namespace
}  // namespace decoding

UnfittedPictureRefused::UnfittedPictureRefused(const std::string& path, PictureSize size)
    : ImportRefused(ShownName(path) + " is " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                    " pixels, more than the " + std::to_string(kMaxUnfittedPixels / 1'000'000) +
                    " million pixels a picture may have unfitted; fitting it to the logo brings it in."),
      path_(path), size_(size)
{
}

bool DecodedFor(const DecodedPicture& picture, bool fit)
{
    if (picture.forFit == fit)
        return true;
    // Reached only when the two modes differ. Pixels decoded unfitted never stand in for a fitted
    // decode; a 3000x2000 picture decoded for fitting passes if its pixels are still 3000x2000,
    // but not at 1500x1000.
    return picture.forFit && picture.pixels.width == picture.full.width && picture.pixels.height == picture.full.height;
}

PictureSize ProbePicture(const std::string& path)
{
    decoding::FileStream in(path);
    return decoding::Probe(path, in).shown;
}

DecodedPicture DecodePicture(const std::string& path, bool forFit, const std::atomic<bool>* cancel)
{
    using namespace decoding;
    FileStream in(path);
    const Probed p = Probe(path, in);
    // Needs only the probed size, so a refusal costs no decoding.
    RefuseUnfittedSize(path, p.shown, forFit);
    DecodedPicture out;
    out.full = p.shown;
    out.forFit = forFit;
    switch (p.kind) {
    case Kind::Png:
        // The factor comes from the full size here, while DecodeJpeg works out its own after
        // libjpeg's scaling.
        out.pixels = DecodePng(path, in, BoxFactor(p.shown, forFit), cancel);
        break;
    case Kind::Jpeg:
        out.pixels = DecodeJpeg(path, in, forFit, cancel);
        break;
    case Kind::Gif:
        out.pixels = DecodeGif(path, in, forFit, cancel);
        break;
    case Kind::Webp:
        out.pixels = DecodeWebp(path, in, forFit);
        break;
    case Kind::Bmp:
        out.pixels = DecodeBmp(path, in, p.bmp, forFit, cancel);
        break;
    case Kind::Stb:
        // stb decodes the whole picture at once, so the unfitted budget holds here too.
        if (std::int64_t{p.shown.width} * p.shown.height > kMaxUnfittedPixels)
            throw ImportRefused(ShownName(path) + " is " + std::to_string(p.shown.width) + "x" +
                                std::to_string(p.shown.height) + " pixels, more than the " +
                                std::to_string(kMaxUnfittedPixels / 1'000'000) +
                                " million pixels a picture of this kind may have; save it as PNG or JPEG first.");
        out.pixels = DecodeStb(path, in);
        break;
    }
    // DecodeWebp and DecodeStb are not given `cancel`, so a cancel during either is noticed only
    // here, and the finished pixels are dropped.
    CheckCancel(cancel);
    return out;
}

}  // namespace glimmerly
