// SPDX-License-Identifier: GPL-3.0-or-later
#include "slots/bitmap_file.h"

#include <algorithm>

#include "slots/le_fields.h"

namespace glimmerly {

// Converts the headers and colour table of a bitmap file between bytes and structs, one field at a
// time, so padding in the structs never reaches the file. The order of the reader and writer calls
// is the file layout, and each encode must mirror its decode. For a finished file,
// FinishedHeadersFrom adjusts the headers and WriteBitmapHeaders puts them out ahead of the
// pixels.
BitmapFileHeader BitmapFileHeader::decode(std::span<const std::uint8_t, kSize> bytes)
{
    LeReader r(bytes);
    BitmapFileHeader h;
    h.bfType = r.u16();
    h.bfSize = r.u32();
    h.bfReserved1 = r.u16();
    h.bfReserved2 = r.u16();
    h.bfOffBits = r.u32();
    return h;
}

std::array<std::uint8_t, BitmapFileHeader::kSize> BitmapFileHeader::encode() const
{
    std::array<std::uint8_t, kSize> bytes{};
    LeWriter w(bytes);
    w.u16(bfType);
    w.u32(bfSize);
    w.u16(bfReserved1);
    w.u16(bfReserved2);
    w.u32(bfOffBits);
    return bytes;
}

// Nine 4-byte fields and two 2-byte ones fill the 40 bytes of kSize.
BitmapInfoHeader BitmapInfoHeader::decode(std::span<const std::uint8_t, kSize> bytes)
{
    LeReader r(bytes);
    BitmapInfoHeader h;
    h.biSize = r.u32();
    h.biWidth = r.i32();
    h.biHeight = r.i32();
    h.biPlanes = r.u16();
    h.biBitCount = r.u16();
    h.biCompression = r.u32();
    h.biSizeImage = r.u32();
    h.biXPelsPerMeter = r.i32();
    h.biYPelsPerMeter = r.i32();
    h.biClrUsed = r.i32();
    h.biClrImportant = r.i32();
    return h;
}

std::array<std::uint8_t, BitmapInfoHeader::kSize> BitmapInfoHeader::encode() const
{
    std::array<std::uint8_t, kSize> bytes{};
    LeWriter w(bytes);
    w.u32(biSize);
    w.i32(biWidth);
    w.i32(biHeight);
    w.u16(biPlanes);
    w.u16(biBitCount);
    w.u32(biCompression);
    w.u32(biSizeImage);
    w.i32(biXPelsPerMeter);
    w.i32(biYPelsPerMeter);
    w.i32(biClrUsed);
    w.i32(biClrImportant);
    return bytes;
}

ColorTable DecodePalette(std::span<const std::uint8_t> bytes)
{
    ColorTable palette{};
    LeReader r(bytes);
    // Only whole entries are read: 10 bytes fill two, and the rest of the palette stays zero.
    for (std::size_t i = 0; i < palette.size() && (i + 1) * 4 <= bytes.size(); ++i) {
        palette[i].rgbBlue = r.u8();
        palette[i].rgbGreen = r.u8();
        palette[i].rgbRed = r.u8();
        palette[i].rgbReserved = r.u8();
    }
    return palette;
}

std::array<std::uint8_t, kColorTableSize> EncodePalette(const ColorTable& palette)
{
    std::array<std::uint8_t, kColorTableSize> bytes{};
    LeWriter w(bytes);
    for (const RgbQuad& q : palette) {
        w.u8(q.rgbBlue);
        w.u8(q.rgbGreen);
        w.u8(q.rgbRed);
        w.u8(q.rgbReserved);
    }
    return bytes;
}

std::size_t ColorTableEntries(const BitmapInfoHeader& infoHeader)
{
    // The field is signed, so a count with its top bit set is negative here and falls through to
    // the bit count; 300 is cut to 256.
    if (infoHeader.biClrUsed > 0)
        return std::min<std::size_t>(static_cast<std::size_t>(infoHeader.biClrUsed), 256);
    // 4 bits give 16 entries; 8 or more give 256 below.
    if (infoHeader.biBitCount < 8)
        return std::size_t{1} << infoHeader.biBitCount;
    return 256;
}

FinishedHeaders FinishedHeadersFrom(const BitmapFileHeader& fileHeader, const BitmapInfoHeader& infoHeader)
{
    FinishedHeaders h{fileHeader, infoHeader};
    h.file.bfSize = kFinishedFileSize;
    h.file.bfOffBits = kFinishedOffBits;
    h.info.biWidth = kFullWidth;
    h.info.biHeight = kFullHeight;
    // With 0 here, ColorTableEntries gives 256 for an 8-bit image, matching the full table
    // EncodePalette produces.
    h.info.biClrUsed = 0;
    h.info.biXPelsPerMeter = kLogoXPelsPerMeter;
    h.info.biYPelsPerMeter = kLogoYPelsPerMeter;
    return h;
}

void WriteBitmapHeaders(OutputFile& out, const BitmapFileHeader& fileHeader, const BitmapInfoHeader& infoHeader,
                        const ColorTable& palette)
{
    // These three writes come to 1078 bytes, the kFinishedOffBits where the pixels must start.
    out.write(fileHeader.encode());
    out.write(infoHeader.encode());
    out.write(EncodePalette(palette));
}

// Widened before the addition so that a width near the 32-bit limit cannot overflow; 321 becomes
// 324, while 320 stays 320.
std::int64_t StoredRowSize(std::int32_t width) { return (static_cast<std::int64_t>(width) + 3) / 4 * 4; }

}  // namespace glimmerly
