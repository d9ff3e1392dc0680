// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/exif_orientation.h"

#include <cstring>

#if GLIMMERLY_HAVE_LIBEXIF
#include <libexif/exif-data.h>
#endif

namespace glimmerly::decoding {

// Reads the orientation number from a block of EXIF data and rebuilds a stored picture so that it
// appears upright. ExifOrientation starts from the default value 1 and replaces it only with a
// number from 1 to 8, so any early return means "as stored". Oriented takes that result and copies
// pixel by pixel, asking for each place in the shown picture which stored pixel belongs there.
Orientation ExifOrientation(const std::uint8_t* data, std::size_t size)
{
    Orientation o;
#if GLIMMERLY_HAVE_LIBEXIF
    if (data == nullptr || size < 6 || size > 0xFFFF)
        return o;
    ExifData* exif = exif_data_new();
    if (exif == nullptr)
        return o;
    // Read as the file has it: no entries made up where the standard wants them.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // This call returns no status; data without a usable orientation shows up below as a missing
    // or unsuitable entry.
    exif_data_load_data(exif, data, static_cast<unsigned int>(size));
    if (ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data != nullptr) {
        // The two bytes are in the order the EXIF data declares, which need not be the machine's.
        const int v = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        if (v >= 1 && v <= 8)
            o.value = v;
    }
    exif_data_unref(exif);
#else
    (void)data;
    (void)size;
#endif
    return o;
}

RgbaPicture Oriented(RgbaPicture stored, Orientation o)
{
    if (o.value <= 1 || o.value > 8)
        return stored;
    const std::int32_t w = stored.width;
    const std::int32_t h = stored.height;
    const PictureSize shown = o.shown(w, h);
    RgbaPicture out;
    out.width = shown.width;
    out.height = shown.height;
    // Swapping width and height leaves the number of pixels, and so the byte count, unchanged.
    out.rgba.resize(stored.rgba.size());
    for (std::int32_t y = 0; y < shown.height; ++y) {
        for (std::int32_t x = 0; x < shown.width; ++x) {
            std::int32_t sx = x;
            std::int32_t sy = y;
            switch (o.value) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            // A quarter turn clockwise: a stored 4x3 picture is shown 3x4, and its top left pixel
            // comes from stored (0, 2), the bottom left one.
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            std::memcpy(
                &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width) +
                           static_cast<std::size_t>(x)) *
                          4],
                &stored
                     .rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) *
                           4],
                4);
        }
    }
    return out;
}

}  // namespace glimmerly::decoding
