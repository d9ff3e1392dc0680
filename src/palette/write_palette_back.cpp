// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette/write_palette_back.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/binary_file.h"

namespace glimmerly {

void WritePaletteBack(TBitmapStuff& slot, const ColorTable& confirmed)
{
    const std::size_t entries = ColorTableEntries(slot.InfoHeader);
    std::vector<std::uint8_t> table(entries * 4);

    UpdateFile file(slot.FileName);
    // The reserved bytes stay what the file holds, whatever the slot thinks.
    file.readAt(slot.ColorTableOffset, table);
    for (std::size_t i = 0; i < entries; ++i) {
        table[4 * i] = confirmed[i].rgbBlue;
        table[4 * i + 1] = confirmed[i].rgbGreen;
        table[4 * i + 2] = confirmed[i].rgbRed;
    }
    file.writeAt(slot.ColorTableOffset, table);
    file.syncAndClose();

    // Entries past a short table are not in the file, so the slot keeps them.
    for (std::size_t i = 0; i < entries; ++i)
        slot.Palette[i] = RgbQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], table[4 * i + 3]};
}

}  // namespace glimmerly
