// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of every Windows and OS/2 bitmap: its headers, bit masks
// and colour table (ReadBmpLayout), then its pixels as RGBA rows
// (DecodeBmpRows). The slots take only its 256-colour uncompressed kind;
// the import takes all it reads. Both go through these two calls, so a file
// gets the same reason from each.
//
// Read: 1, 2, 4 and 8 bits with a colour table (short, full or longer than
// the bit count needs; an index past the table is opaque black, as an entry
// the file does not supply), RLE8 and RLE4 (pixels a delta or an early end
// skips are entry 0, as most viewers show them), 16 and 32 bits with or
// without bit masks (alpha only where the header declares an alpha mask),
// 24 bits, OS/2 version 1 and 2 headers, rows stored top first, and the
// 40-, 52-, 56-, 108- and 124-byte Windows headers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/binary_file.h"
#include "slots/bitmap_file.h"

namespace glimmerly {

// Bitmaps wider or higher than this are no bitmap we read.
constexpr std::int32_t kMaxBmpSide = 1 << 20;

enum BmpCompression : std::uint32_t {
    kBmpRgb = 0,
    kBmpRle8 = 1,
    kBmpRle4 = 2,
    kBmpBitFields = 3,
    kBmpJpeg = 4,
    kBmpPng = 5,
    kBmpAlphaBitFields = 6,
};

struct BmpLayout {
    BitmapFileHeader fileHeader;
    std::uint32_t headerSize = 0;  // as stored: 12, 16 to 64, 108, 124
    bool os2 = false;              // an OS/2 header (12, or 16 to 64 but 40, 52 and 56)
    std::int32_t width = 0;
    std::int32_t height = 0;  // always positive
    bool topDown = false;     // the stored height was negative
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kBmpRgb;
    std::int32_t clrUsed = 0;  // as stored (0 for OS/2 version 1)
    // Palette kinds: the colours as RGBA; entries the file does not supply
    // are opaque black.
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    std::uint32_t paletteEntries = 0;  // entries the file supplies (at most 256)
    std::int64_t paletteAt = 0;
    // Direct kinds: red, green, blue and alpha masks (alpha 0: opaque).
    std::array<std::uint32_t, 4> masks{};
    std::int64_t pixelsAt = 0;

    bool paletted() const { return bitCount <= 8; }
    bool runLength() const { return compression == kBmpRle8 || compression == kBmpRle4; }
    // Bytes of one stored row of an uncompressed bitmap.
    std::int64_t stride() const { return (std::int64_t{width} * bitCount + 31) / 32 * 4; }
};

// Reads and checks the headers, masks and colour table of `file`. Returns
// the refusal, beginning with `shownName` ("NAME is not a bitmap file."),
// or nothing when `layout` describes a bitmap whose kind DecodeBmpRows
// reads. IoError only when reading fails for another reason than the
// file's end. Each caller reads the headers once and keeps the layout.
std::optional<std::string> ReadBmpLayout(const InputFile& file, const std::string& shownName, BmpLayout& layout);

// Of a layout ReadBmpLayout accepted: that its size is one we read and that
// an uncompressed bitmap holds all its rows (a run-length stream only that
// it begins). Returns the refusal as ReadBmpLayout does. (The slots read the
// pixels of the bitmaps they take themselves, and a file too short for them
// is their read error.)
std::optional<std::string> CheckBmpExtent(const InputFile& file, const std::string& shownName, const BmpLayout& layout);

// Receives the rows as RGBA, `width` pixels each; `row` counts from the top.
// Rows come in the order they are stored (bottom first unless top-down).
using BmpRowSink = std::function<void(std::int32_t row, const std::uint8_t* rgba)>;

// Reads the pixels of a bitmap ReadBmpLayout and CheckBmpExtent accepted. Without a sink only
// checks that they can be read (a run-length stream is walked to its end).
// Returns the refusal as ReadBmpLayout does: a run-length stream that the
// file cuts short.
std::optional<std::string> DecodeBmpRows(const InputFile& file, const std::string& shownName, const BmpLayout& layout,
                                         const BmpRowSink* sink);

// CheckBmpExtent and DecodeBmpRows without a sink: nothing when the whole
// file can be read.
std::optional<std::string> CheckBmpReadable(const InputFile& file, const std::string& shownName,
                                            const BmpLayout& layout);

}  // namespace glimmerly
