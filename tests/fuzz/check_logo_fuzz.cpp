// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the logo page's Load check and the preview's check on
// any file; a logo the preview accepts must also be one that Load accepts.
#include <cstdint>
#include <cstdlib>

#include "fuzz_folder.h"
#include "logo/logo_format.h"
#include "platform/io_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses whether the rest is taken as it is or grown
    // to a full logo's size, so both short files and whole logos are seen.
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    const std::string path = (data[0] & 1) != 0
                                 ? glimmerly::fuzz::WriteInput("logo.SYS", glimmerly::fuzz::PaddedToFullSize(body))
                                 : glimmerly::fuzz::WriteInput("logo.SYS", body);
    try {
        const bool loads = glimmerly::CheckLogo(path, glimmerly::LogoCheckLevel::Load).accepted();
        const bool previews = glimmerly::CheckLogo(path, glimmerly::LogoCheckLevel::Preview).accepted();
        if (previews && !loads)
            std::abort();
    } catch (const glimmerly::IoError&) {
        // A file shorter than its headers promise: reported, fine.
    }
    glimmerly::fuzz::EmptyFolder();
    return 0;
}
