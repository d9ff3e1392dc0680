// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/import_reasons.h"

#include "import/picture_decoder.h"
#include "platform/text.h"

namespace glimmerly {

// `other` is the bitmap already in the opposite slot, and its colours come off the 256 that both
// share. Below stFullSize it sets no limit, so there is nothing to explain.
std::optional<std::string> ImportColorsReason(SlotRole otherRole, const TBitmapStuff& other)
{
    if (other.Status < stFullSize)
        return std::nullopt;
    const bool anim = otherRole == SlotRole::Animation;
    const std::string bitmap = anim ? "The animation bitmap" : "The static bitmap";
    // A bitmap with 200 colours leaves 56.
    const int room = 256 - other.ColorsPresent;
    const std::string wayOut = anim ? "choose or generate an animation bitmap with fewer colors first"
                                    : "reduce the static bitmap with Fewer Colors first";
    // A single free entry counts as no room: 255 colours leave 1 and get this text, while 254
    // leave 2 and get the one below.
    if (room < 2)
        return bitmap + " uses " + std::to_string(other.ColorsPresent) +
               " colors, which leaves no room for this picture; to make a logo of both, " + wayOut;
    return bitmap + " uses " + std::to_string(other.ColorsPresent) + " colors, which leaves " + std::to_string(room) +
           "; to keep more, " + wayOut;
}

std::optional<std::string> UnfittedSizeReason(const std::string& source, std::int32_t width, std::int32_t height)
{
    // Widened before multiplying, since 50000 x 50000 is 2,500,000,000 and overflows 32 bits. A
    // picture of exactly the limit is still accepted.
    if (std::int64_t{width} * height <= kMaxUnfittedPixels)
        return std::nullopt;
    // The limit is shown in whole millions, with any remainder cut off by the integer division.
    return ShownName(source) + " is " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels, more than the " + std::to_string(kMaxUnfittedPixels / 1'000'000) +
           " million a picture may have as it is; \"Fit to the logo\" brings it in";
}

}  // namespace glimmerly
