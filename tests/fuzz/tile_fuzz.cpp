// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bitmap the reader lets through to Tile/Chop is
// tiled or refused with an IoError, never read or written out of bounds.
#include <cstdint>

#include "fuzz_folder.h"
#include "logo/tile_chop.h"
#include "platform/io_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = glimmerly::fuzz::WriteInput("source.bmp", {data, size});
    glimmerly::TBitmapStuff slot;
    if (!glimmerly::ReadBitmap(source, slot) && slot.Status == glimmerly::stMustResize) {
        try {
            glimmerly::TileChopBitmap(slot, glimmerly::fuzz::PathOf("tiled.bmp"));
        } catch (const glimmerly::IoError&) {
            // Pixel data shorter than the header says: reported, fine.
        }
    }
    glimmerly::fuzz::EmptyFolder();
    return 0;
}
