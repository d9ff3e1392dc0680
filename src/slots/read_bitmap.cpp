// SPDX-License-Identifier: GPL-3.0-or-later
// ReadBitmap, CountColors and FirstPixelIndex: the only readers of bitmap
// headers and pixels for the slots. All reads are positioned and bounded by
// the buffer they fill, whatever the headers claim.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "platform/binary_file.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "slots/bitmap_stuff.h"
#include "slots/bmp_reader.h"

namespace glimmerly {
namespace {

// Information headers of today's editors (108: version 4, 124: version 5)
// begin with the 40 bytes we use; their colour table follows the longer header.
bool isLongWindowsHeader(std::uint32_t biSize) { return biSize == 108 || biSize == 124; }

// The bit counts reaching here are those of the bitmap reader (1 to 32).
std::string colorCountText(std::uint16_t bitCount) { return std::to_string(std::uint64_t{1} << bitCount) + "-color"; }

// The header sizes the bitmap reader knows but the slots do not take: the
// 52- and 56-byte Windows ones, and OS/2's (12, 16 to 64).
std::string headerSizeMessage(std::uint32_t biSize)
{
    if (biSize == 52 || biSize == 56)
        return "has a " + std::to_string(biSize) +
               "-byte Windows information header. Only bitmaps with a 40-, 108- or 124-byte header can be used.";
    return " may be an OS/2-style bitmap file. Only Windows-style bitmaps can be used.";
}

// What a failed open or read says. A missing or unopenable file and a
// colour table cut short keep the words users have always seen; any other
// failure says what happened.
std::string unreadableMessage(const std::string& path, const IoError& e)
{
    const std::string fileName = ShownName(path);
    switch (e.kind()) {
    case IoError::Kind::OpenFailed:
    case IoError::Kind::EndOfFile:
        return "Unable to open file " + fileName;
    case IoError::Kind::NotRegular:
        return fileName + " " + e.what() + ".";
    case IoError::Kind::Failed:
        break;
    }
    return "Unable to read file " + fileName + ": " + e.what();
}

TBitmapStatus fullSizeStatus(const std::string& fileName, const BitmapInfoHeader& ih)
{
    const bool logoColorCount = ih.biClrUsed == 0 || ih.biClrUsed == 256;
    if (UpperExtension(fileName) != ".SYS" || !logoColorCount)
        return stFullSize;
    return ih.biClrImportant > 0 ? stAnimatedLogo : stStillLogo;
}

}  // namespace

const char* StatusName(TBitmapStatus status)
{
    switch (status) {
    case stEmpty:
        return "stEmpty";
    case stMustResize:
        return "stMustResize";
    case stFullSize:
        return "stFullSize";
    case stStillLogo:
        return "stStillLogo";
    case stAnimatedLogo:
        return "stAnimatedLogo";
    }
    return "?";
}

std::string UsesColorsText(std::int32_t colors) { return "Uses " + std::to_string(colors) + " colors"; }

std::string SizeText(const TBitmapStuff& slot)
{
    std::string text = std::to_string(slot.InfoHeader.biWidth) + "x" + std::to_string(slot.InfoHeader.biHeight);
    // A 320x400 bitmap can still need resizing: say why.
    if (slot.InfoHeader.biPlanes != 1)
        text += " with " + std::to_string(slot.InfoHeader.biPlanes) + " planes";
    return text;
}

namespace {

// ReadBitmap; without `checkRefused` a bitmap of a kind the slots do not
// take is refused for its kind alone, its pixels unread.
std::optional<std::string> ReadBitmapInto(const std::string& fileName, TBitmapStuff& slot, bool* importable,
                                          bool checkRefused)
{
    slot.Status = stEmpty;
    if (importable != nullptr)
        *importable = false;
    try {
        InputFile file(fileName);
        BmpLayout layout;
        const std::string shown = ShownName(fileName);
        const std::optional<std::string> damaged = ReadBmpLayout(file, shown, layout);
        // What the slots do not take, of a file the reader reads: the reason,
        // unless its pixels turn out to be damaged after all.
        auto refuse = [&](const std::string& message) -> std::optional<std::string> {
            if (!checkRefused)
                return shown + " " + message;
            if (auto broken = CheckBmpReadable(file, shown, layout))
                return broken;
            if (importable != nullptr)
                *importable = true;
            return shown + " " + message;
        };

        slot.FileHeader = layout.fileHeader;
        std::array<std::uint8_t, BitmapInfoHeader::kSize> infoBytes{};
        file.readSomeAt(BitmapFileHeader::kSize, infoBytes);
        slot.InfoHeader = BitmapInfoHeader::decode(infoBytes);
        if (damaged)
            return damaged;
        BitmapInfoHeader& ih = slot.InfoHeader;

        const std::uint32_t storedHeaderSize = ih.biSize;
        if (storedHeaderSize != 40 && !isLongWindowsHeader(storedHeaderSize))
            return refuse(headerSizeMessage(storedHeaderSize));
        if (ih.biBitCount != 8)
            return refuse("is a " + colorCountText(ih.biBitCount) + " bitmap. Only 256-color bitmaps can be used.");
        if (ih.biCompression != 0)
            return refuse("is a compressed bitmap. Only uncompressed bitmaps can be used");
        if (ih.biWidth <= 0 || ih.biHeight <= 0)
            return refuse("is " + std::to_string(ih.biWidth) + "x" + std::to_string(ih.biHeight) +
                          " pixels. Only bitmaps with a positive width and height can be used.");

        // The slot always describes a plain 40-byte header; the colour table
        // stays where the file keeps it.
        ih.biSize = 40;
        slot.ColorTableOffset = static_cast<std::int64_t>(BitmapFileHeader::kSize + storedHeaderSize);

        // A table longer than 256 entries is read as its first 256.
        const std::size_t entries = ColorTableEntries(ih);
        std::vector<std::uint8_t> table(entries * 4);
        file.readAt(slot.ColorTableOffset, table);
        slot.Palette = DecodePalette(table);

        slot.Status = stMustResize;
        if (ih.biWidth == kFullWidth && ih.biHeight == kFullHeight && ih.biPlanes == 1 && ih.biBitCount == 8)
            slot.Status = fullSizeStatus(fileName, ih);

        slot.FileName = fileName;
        file.close();
        return std::nullopt;
    } catch (const IoError& e) {
        slot.Status = stEmpty;
        return unreadableMessage(fileName, e);
    }
}

}  // namespace

std::optional<std::string> ReadBitmap(const std::string& fileName, TBitmapStuff& slot, bool* importable)
{
    return ReadBitmapInto(fileName, slot, importable, true);
}

bool SlotsTakeBitmap(const std::string& fileName)
{
    TBitmapStuff slot;
    return !ReadBitmapInto(fileName, slot, nullptr, false);
}

void CountColors(TBitmapStuff& slot)
{
    InputFile file(slot.FileName);
    std::array<std::int32_t, 256> counts{};
    std::array<std::uint8_t, kFullWidth> row{};
    std::int64_t offset = slot.FileHeader.bfOffBits;
    for (int y = 0; y < kFullHeight; ++y, offset += kFullWidth) {
        file.readAt(offset, row);
        for (const std::uint8_t index : row)
            ++counts[index];
    }
    file.close();
    slot.PixelCounts = counts;
    slot.ColorsPresent =
        static_cast<std::int32_t>(std::count_if(counts.begin(), counts.end(), [](std::int32_t c) { return c != 0; }));
}

std::uint8_t FirstPixelIndex(const std::string& fileName)
{
    InputFile file(fileName);
    std::array<std::uint8_t, BitmapFileHeader::kSize> fileBytes{};
    file.readAt(0, fileBytes);
    const BitmapFileHeader header = BitmapFileHeader::decode(fileBytes);
    std::array<std::uint8_t, 1> pixel{};
    file.readAt(header.bfOffBits, pixel);
    file.close();
    return pixel[0];
}

}  // namespace glimmerly
