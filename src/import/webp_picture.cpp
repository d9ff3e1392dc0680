// SPDX-License-Identifier: GPL-3.0-or-later
// Still WebP pictures through libwebp, decoded from memory.
#include "import/decoder_parts.h"

#include <webp/decode.h>

#include "import/pixel_sink.h"
#include "platform/text.h"

namespace glimmerly::decoding {

namespace {

// A WebP is decoded from memory; larger files are no picture we take.
constexpr std::int64_t kMaxWebpFile = 256LL << 20;

// Returns the stream's full contents. The limit is tested before the buffer is allocated, so a
// file over 256 MiB is refused without taking that memory; one of exactly 256 MiB still passes.
std::vector<std::uint8_t> WholeFile(const std::string& path, FileStream& in)
{
    if (in.size() > kMaxWebpFile)
        throw ImportRefused(ShownName(path) + " is too large to import.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.size()));
    in.seek(0);
    // The vector starts out zeroed, so a short read accepted here would hand libwebp made-up zero
    // bytes as the tail of the picture.
    if (in.read(bytes.data(), bytes.size()) != bytes.size())
        Damaged(path, "the file ends early");
    return bytes;
}

}  // namespace

PictureSize WebpSize(const std::string& path, FileStream& in)
{
    // The features sit at the front of a WebP, so the size comes from the header bytes and no
    // pixels are decoded.
    const std::vector<std::uint8_t> head = in.head(64 * 1024);
    WebPBitstreamFeatures f{};
    if (WebPGetFeatures(head.data(), head.size(), &f) != VP8_STATUS_OK)
        Damaged(path, "no WebP header");
    return {f.width, f.height};
}

RgbaPicture DecodeWebp(const std::string& path, FileStream& in, bool forFit)
{
    const std::vector<std::uint8_t> bytes = WholeFile(path, in);
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0)
        throw ImportRefused(ShownName(path) + " could not be decoded: libwebp did not start.");
    // Fills config.input, which the animation test and the size below read.
    if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
        Damaged(path, "no WebP header");
    // WebPDecode handles still pictures; animations need libwebp's separate demux interface.
    if (config.input.has_animation != 0)
        throw ImportRefused(ShownName(path) +
                            " is an animated WebP, which cannot be imported. Save one frame as a picture first.");
    const PictureSize size{config.input.width, config.input.height};
    const std::int32_t factor = BoxFactor(size, forFit);
    // Rounding up keeps a partial last box and stops a small side from becoming 0: with factor 4,
    // 1001 becomes 251 and 3 becomes 1.
    if (factor > 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = (size.width + factor - 1) / factor;
        config.options.scaled_height = (size.height + factor - 1) / factor;
    }
    config.output.colorspace = MODE_RGBA;
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    if (status != VP8_STATUS_OK) {
        // Freed before Damaged reports the failure, as the call at the end serves the path that
        // decoded.
        WebPFreeDecBuffer(&config.output);
        Damaged(path, "libwebp status " + std::to_string(static_cast<int>(status)));
    }
    RgbaPicture out;
    // Taken from the output, not from config.input, because scaling may have made the picture
    // smaller.
    out.width = config.output.width;
    out.height = config.output.height;
    const WebPRGBABuffer& b = config.output.u.RGBA;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    // Copied row by row because libwebp's stride may be larger than 4 * width, while RgbaPicture
    // keeps its rows packed.
    for (std::int32_t y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4],
                    b.rgba + static_cast<std::ptrdiff_t>(y) * b.stride, static_cast<std::size_t>(out.width) * 4);
    WebPFreeDecBuffer(&config.output);
    return out;
}

}  // namespace glimmerly::decoding
