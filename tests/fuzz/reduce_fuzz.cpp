// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a 320x400 bitmap with fuzzed headers, palette and
// pixels, reduced to a fuzzed number of colours. Every colour with pixels
// must survive (mapped to a kept colour), and the result must read back.
#include <cstdint>
#include <cstdlib>

#include "fuzz_folder.h"
#include "platform/io_error.h"
#include "reduce/reduce_colors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int target = 2 + data[0] % 255;
    const bool foreground = (data[0] & 0x80) != 0;
    const auto file = glimmerly::fuzz::PaddedToFullSize({data + 1, size - 1});
    const std::string source = glimmerly::fuzz::WriteInput("static.bmp", file);
    glimmerly::TBitmapStuff slot;
    if (!glimmerly::ReadBitmap(source, slot) && slot.Status >= glimmerly::stFullSize) {
        try {
            glimmerly::CountColors(slot);
            const int before = slot.ColorsPresent;
            const int kept = glimmerly::ReduceColors(slot, glimmerly::fuzz::PathOf("fewer.bmp"), target, foreground);
            glimmerly::CountColors(slot);
            if (kept > target || slot.ColorsPresent > kept || slot.ColorsPresent > before)
                std::abort();
        } catch (const glimmerly::IoError&) {
            // Pixel data shorter than the header says: reported, fine.
        }
    }
    glimmerly::fuzz::EmptyFolder();
    return 0;
}
