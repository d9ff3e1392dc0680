// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: two 320x400 bitmaps made from one input (split at a
// fuzzed point) merged into a logo, which must then pass the preview's check.
#include <cstdint>
#include <cstdlib>

#include "fuzz_folder.h"
#include "logo/logo_format.h"
#include "logo/make_logo.h"
#include "platform/io_error.h"

namespace {

bool readFull(const std::string& path, glimmerly::TBitmapStuff& slot)
{
    if (glimmerly::ReadBitmap(path, slot) || slot.Status < glimmerly::stFullSize)
        return false;
    glimmerly::CountColors(slot);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool animFront = (data[0] & 1) != 0;
    const bool withStatic = (data[0] & 2) != 0;
    const std::size_t rest = size - 2;
    const std::size_t split = rest == 0 ? 0 : data[1] * rest / 255;
    const std::uint8_t* body = data + 2;
    const std::string anim = glimmerly::fuzz::WriteInput("anim.bmp", glimmerly::fuzz::PaddedToFullSize({body, split}));
    const std::string stat =
        glimmerly::fuzz::WriteInput("stat.bmp", glimmerly::fuzz::PaddedToFullSize({body + split, rest - split}));
    try {
        glimmerly::TBitmapStuff animStuff, statStuff, logoStuff;
        if (readFull(anim, animStuff) && (!withStatic || readFull(stat, statStuff))) {
            if (animStuff.ColorsPresent + statStuff.ColorsPresent <= 256) {
                const std::string logo = glimmerly::fuzz::PathOf("logo.SYS");
                glimmerly::MakeLogo(animStuff, statStuff, animFront, logo, logoStuff);
                if (!glimmerly::CheckLogo(logo, glimmerly::LogoCheckLevel::Preview).accepted())
                    std::abort();  // a merged logo must always load and preview
            }
        }
    } catch (const glimmerly::IoError&) {
        // Pixel data shorter than a header says: reported, fine.
    }
    glimmerly::fuzz::EmptyFolder();
    return 0;
}
