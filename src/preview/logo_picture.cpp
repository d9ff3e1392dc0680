// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a logo for showing: the preview's header checks, then the stored
// rows, bottom row first in the file, turned over and doubled in width.
#include "preview/logo_picture.h"

#include "logo/logo_format.h"
#include "platform/binary_file.h"
#include "preview/palette_cycle.h"

namespace glimmerly {

ColorTable LogoPicture::paletteAt(std::uint64_t tick) const { return PaletteAtTick(palette, firstCycled, tick); }

int LogoPicture::cycleLength() const { return CycleLength(firstCycled); }

LogoPictureLoad LoadLogoPicture(const std::string& path)
{
    LogoPictureLoad load;
    LogoCheck check = CheckLogo(path, LogoCheckLevel::Preview);
    if (!check.accepted()) {
        load.messages = std::move(check.messages);
        return load;
    }
    const TBitmapStuff& slot = *check.slot;
    LogoPicture picture;
    picture.fileName = path;
    picture.palette = slot.Palette;
    picture.firstCycled = FirstCycledEntry(slot.InfoHeader.biClrImportant);

    // The pixel rows are read in one go: the headers were checked, so the
    // 128000 bytes stand at the pixel data offset, and a file that shrank
    // since then ends in "Read beyond end of file".
    std::vector<std::uint8_t> stored(kFinishedImageSize);
    InputFile in(path);
    in.readAt(slot.FileHeader.bfOffBits, stored);
    in.close();

    constexpr std::size_t width = kFullWidth;
    constexpr std::size_t height = kFullHeight;
    picture.pixels.resize(2 * width * height);
    for (std::size_t fromTop = 0; fromTop < height; ++fromTop) {
        const std::uint8_t* row = stored.data() + (height - 1 - fromTop) * width;
        std::uint8_t* shown = picture.pixels.data() + fromTop * 2 * width;
        for (std::size_t x = 0; x < width; ++x) {
            shown[2 * x] = row[x];
            shown[2 * x + 1] = row[x];
        }
    }
    load.picture = std::move(picture);
    return load;
}

}  // namespace glimmerly
