// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmaps of every kind through the slots' own reader, the one that Choose,
// Tile and the others use: a file gets the same reason from all of them.
// Rows go to the pixel sink as they are read, so a bitmap to be fitted is
// never held at its full size.
#include "import/decoder_parts.h"

#include "import/pixel_sink.h"
#include "platform/text.h"
#include "slots/bmp_reader.h"

namespace glimmerly::decoding {

BmpLayout BmpLayoutOf(const std::string& path, FileStream& in)
{
    BmpLayout layout;
    if (const auto refused = ReadBmpLayout(in.file(), ShownName(path), layout))
        throw ImportRefused(*refused);
    // A picture too large for the import says so before the reader's own
    // limit or a missing row does.
    RefuseOversizedPicture(path, layout.width, layout.height);
    if (const auto refused = CheckBmpExtent(in.file(), ShownName(path), layout))
        throw ImportRefused(*refused);
    return layout;
}

RgbaPicture DecodeBmp(const std::string& path, FileStream& in, const BmpLayout& layout, bool forFit,
                      const std::atomic<bool>* cancel)
{
    PixelSink sink(layout.width, layout.height, BoxFactor({layout.width, layout.height}, forFit));
    std::int32_t rows = 0;
    const BmpRowSink put = [&](std::int32_t row, const std::uint8_t* rgba) {
        if ((++rows & 63) == 0)
            CheckCancel(cancel);
        sink.put(row, 0, 1, rgba, layout.width);
    };
    if (const auto refused = DecodeBmpRows(in.file(), ShownName(path), layout, &put))
        throw ImportRefused(*refused);
    return sink.finish();
}

}  // namespace glimmerly::decoding
