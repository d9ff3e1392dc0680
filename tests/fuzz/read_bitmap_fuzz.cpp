// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes at all, read as a bitmap and counted, must give
// a status or a message and never a wild read or a crash.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/io_error.h"
#include "slots/bitmap_stuff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/glimmerly-fuzz-" + std::to_string(::getpid()) + ".SYS";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    glimmerly::TBitmapStuff slot;
    if (!glimmerly::ReadBitmap(path, slot) && slot.Status >= glimmerly::stFullSize) {
        try {
            glimmerly::CountColors(slot);
            glimmerly::FirstPixelIndex(path);
        } catch (const glimmerly::IoError&) {
            // Short pixel data is a reported error, which is fine.
        }
    }
    return 0;
}
