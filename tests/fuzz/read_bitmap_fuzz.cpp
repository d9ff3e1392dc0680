// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes at all, read as a bitmap and counted, must give
// a status or a message and never a wild read or a crash.
#include <cstdint>

#include "fuzz_folder.h"
#include "platform/io_error.h"
#include "slots/bitmap_stuff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = glimmerly::fuzz::WriteInput("input.SYS", {data, size});
    glimmerly::TBitmapStuff slot;
    if (!glimmerly::ReadBitmap(path, slot) && slot.Status >= glimmerly::stFullSize) {
        try {
            glimmerly::CountColors(slot);
            glimmerly::FirstPixelIndex(path);
        } catch (const glimmerly::IoError&) {
            // Short pixel data is a reported error, which is fine.
        }
    }
    glimmerly::fuzz::EmptyFolder();
    return 0;
}
