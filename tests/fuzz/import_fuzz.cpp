// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any picture file through the import the CLI and the
// window use, fitted into the logo or not, quantized to a fuzzed number of
// colours, with the JPEG block arrays in the backing file or in memory.
// The first byte picks the options; the rest is the file. Pictures larger
// than a few megapixels are left out so each run stays quick.
#include <cstdint>
#include <cstdlib>

#include "fuzz_folder.h"
#include "import/import_picture.h"
#include "import/jpeg_backing_store.h"
#include "import/test_seams.h"
#include "platform/io_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    const std::string source = glimmerly::fuzz::WriteInput("picture", {data + 1, size - 1});
    glimmerly::SetJpegBackingStoreUseForTests((options & 0x40) != 0 ? glimmerly::JpegBackingStoreUse::Always
                                                                    : glimmerly::JpegBackingStoreUse::WhenLarge);
    try {
        const glimmerly::PictureSize probed = glimmerly::ProbePicture(source);
        if (std::int64_t{probed.width} * probed.height <= 4'000'000) {
            glimmerly::ImportOptions o;
            o.fit = (options & 0x80) != 0;
            o.dither = (options & 0x20) != 0;
            o.colors = glimmerly::kMinImportColors + (options & 0x1F) % 15;
            const glimmerly::IndexedPicture p = glimmerly::ImportPictureFile(source, o);
            if (p.width <= 0 || p.height <= 0 ||
                p.indices.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
                std::abort();
            if (o.fit && (p.width != 320 || p.height != 400))
                std::abort();
            for (const std::uint8_t i : p.indices)
                if (i >= p.paletteSize && i != p.borderIndex)
                    std::abort();
            if (p.colorsUsed() > o.colors)
                std::abort();
        }
    } catch (const glimmerly::ImportRefused&) {
        // A file that is no picture, or a damaged one: refused, fine.
    } catch (const glimmerly::IoError&) {
        // The file could not be read whole: reported, fine.
    }
    glimmerly::SetJpegBackingStoreUseForTests(glimmerly::JpegBackingStoreUse::WhenLarge);
    glimmerly::fuzz::EmptyFolder();
    return 0;
}
