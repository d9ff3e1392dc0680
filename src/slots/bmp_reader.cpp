// SPDX-License-Identifier: GPL-3.0-or-later
// ReadBmpLayout and DecodeBmpRows. Every read is positioned and bounded by
// the buffer it fills, whatever the headers claim; a file that ends early
// is a refusal, never a picture made up from zeros.
#include "slots/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

#include "platform/io_error.h"
#include "slots/le_fields.h"

namespace glimmerly {
namespace {

// Turns a bitmap's stored headers into a BmpLayout, then finds and decodes the pixels by that
// layout. ReadBmpLayout fills it, CheckBmpExtent holds it against the side limit and the file
// size, and DecodeBmpRows picks the run-length or the uncompressed decoder. Both decoders pass
// finished rows to a RowWriter, which turns the stored row number into one counted from the top
// and calls the sink. Refusals travel back as text, with nothing meaning success. Keep the order
// of the three calls: the uncompressed decoder ignores how many bytes a read returned, relying on
// CheckBmpExtent.
bool IsOs2Version2Size(std::uint32_t size)
{
    return size >= 16 && size <= 64 && size % 4 == 0 && size != 40 && size != 52 && size != 56;
}

// The largest size let through, 124, is also the length of the buffer ReadBmpLayout reads the
// header into; a larger size added here needs a larger buffer there.
bool KnownHeaderSize(std::uint32_t size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124 ||
           IsOs2Version2Size(size);
}

// Zero is refused, so DecodeUncompressed can divide by the bit count. The counts up to 8 all
// divide 8, so a palette index never straddles two bytes.
bool ValidBitCount(std::uint16_t bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// JPEG and PNG would land in the default too, but ReadBmpLayout answers those two earlier with a
// message of their own.
bool CompressionFits(std::uint32_t compression, std::uint16_t bits)
{
    switch (compression) {
    case kBmpRgb:
        return true;
    case kBmpRle8:
        return bits == 8;
    case kBmpRle4:
        return bits == 4;
    case kBmpBitFields:
    case kBmpAlphaBitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// A mask is one run of set bits within the pixel (or none at all).
bool ValidMask(std::uint32_t mask, std::uint16_t bits)
{
    // Returning here also keeps zero out of the shift below: countr_zero(0) is 32, and shifting a
    // 32-bit value by 32 is undefined.
    if (mask == 0)
        return true;
    // Bits above the pixel's width are refused. The test on `bits` comes first because a shift by
    // 32 is undefined.
    if (bits < 32 && (mask >> bits) != 0)
        return false;
    // With its trailing zeros gone, a single run is one less than a power of two. 0x03E0 becomes
    // 0x1F, and 0x1F & 0x20 is 0: accepted. 0x0500 becomes 5, and 5 & 6 is 4: refused. For a full
    // 32-bit mask the addition wraps to 0, which passes as well.
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

std::string Truncated(const std::string& shownName)
{
    return shownName + " is truncated: the file ends before its pixels do.";
}

// One channel of a direct pixel through its mask, scaled to 0..255 (value
// times 255 over the mask's largest value, rounded down, as Pillow scales).
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    // A zero mask leaves shift and max at 0; the call operator returns before it would divide by
    // that max.
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    // `none` is the result for a channel without a mask: the decoder passes 0 for colours and 255
    // for alpha, so a bitmap without an alpha mask comes out opaque.
    std::uint8_t operator()(std::uint32_t pixel, std::uint8_t none) const
    {
        if (mask == 0)
            return none;
        const std::uint32_t v = (pixel & mask) >> shift;
        if (max == 255)
            return static_cast<std::uint8_t>(v);
        // With mask 0x03E0 max is 31, so a stored 16 gives 16 * 255 / 31 = 131. The product is
        // taken in 64 bits because a wide mask can hold values whose 255-fold overflows 32 bits.
        return static_cast<std::uint8_t>(std::uint64_t{v} * 255 / max);
    }
};

// Reads a run-length stream forwards in blocks.
class ByteStream {
public:
    ByteStream(const InputFile& file, std::int64_t at) : file_(file), pos_(at), end_(file.size()) {}
    // Nothing at the end of the file.
    std::optional<std::uint8_t> next()
    {
        // Both counters start at 0, so the first call fills the buffer. Later calls refill it once
        // each byte of the last block has been handed out.
        if (at_ == got_) {
            if (pos_ >= end_)
                return std::nullopt;
            got_ = file_.readSomeAt(pos_, buffer_);
            pos_ += static_cast<std::int64_t>(got_);
            at_ = 0;
            // The size was taken at construction; a read that still yields nothing counts as the
            // end too, so callers see one kind of ending.
            if (got_ == 0)
                return std::nullopt;
        }
        ++read_;
        return buffer_[at_++];
    }
    std::int64_t count() const { return read_; }

private:
    const InputFile& file_;
    std::int64_t pos_;
    std::int64_t end_;
    std::array<std::uint8_t, 65536> buffer_{};
    std::size_t got_ = 0;
    std::size_t at_ = 0;
    std::int64_t read_ = 0;
};

// Passes finished rows to the sink, or drops them when there is none. It keeps a reference to the
// layout and the sink's pointer, so both must outlive it. One RGBA buffer serves all rows: a sink
// that wants to keep a row must copy it.
class RowWriter {
public:
    RowWriter(const BmpLayout& layout, const BmpRowSink* sink)
        : layout_(layout), sink_(sink), rgba_(sink != nullptr ? static_cast<std::size_t>(layout.width) * 4 : 0)
    {
    }
    // An index is one byte and the palette has 256 entries, so no lookup can leave the table.
    void indices(std::int32_t storedRow, const std::uint8_t* index)
    {
        if (sink_ == nullptr)
            return;
        for (std::int32_t x = 0; x < layout_.width; ++x)
            std::copy_n(layout_.palette[index[x]].data(), 4, &rgba_[static_cast<std::size_t>(x) * 4]);
        emit(storedRow);
    }
    // Without a sink the buffer is empty, so check wanted() before writing through this pointer.
    std::uint8_t* rgba() { return rgba_.data(); }
    void emit(std::int32_t storedRow)
    {
        // In a bottom-up bitmap of height 400, stored row 0 is reported as row 399 and stored row
        // 399 as row 0.
        if (sink_ != nullptr)
            (*sink_)(layout_.topDown ? storedRow : layout_.height - 1 - storedRow, rgba_.data());
    }
    bool wanted() const { return sink_ != nullptr; }

private:
    const BmpLayout& layout_;
    const BmpRowSink* sink_;
    std::vector<std::uint8_t> rgba_;
};

// Returns nothing in either case: the refusal for a file too short comes from CheckBmpExtent.
// Without a sink there is no stream to walk, so no pixel is read.
std::optional<std::string> DecodeUncompressed(const InputFile& file, const BmpLayout& layout, RowWriter& out)
{
    if (!out.wanted())
        return std::nullopt;
    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 groups, so 16 bytes.
    const std::int64_t stride = layout.stride();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    std::vector<std::uint8_t> index(static_cast<std::size_t>(layout.width));
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]), alpha(layout.masks[3]);
    const int bits = layout.bitCount;
    for (std::int32_t y = 0; y < layout.height; ++y) {
        // The last row may lack its filler bytes: ReadBmpLayout saw that the rest is there.
        file.readSomeAt(layout.pixelsAt + stride * y, row);
        const std::uint8_t* p = row.data();
        if (bits <= 8) {
            const int perByte = 8 / bits;
            const unsigned mask = (1U << bits) - 1;
            for (std::int32_t x = 0; x < layout.width; ++x) {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 1 bit, x = 10 is in byte 1 and shifts by 8 - 3 = 5.
                const int shift = 8 - bits * (x % perByte + 1);
                index[static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>((static_cast<unsigned>(p[x / perByte]) >> shift) & mask);
            }
            out.indices(y, index.data());
            continue;
        }
        std::uint8_t* d = out.rgba();
        for (std::int32_t x = 0; x < layout.width; ++x, d += 4) {
            // 24-bit pixels are stored blue, green, red and use no masks; ReadBmpLayout leaves the
            // masks at zero for them.
            if (bits == 24) {
                const std::uint8_t* q = p + static_cast<std::ptrdiff_t>(x) * 3;
                d[0] = q[2];
                d[1] = q[1];
                d[2] = q[0];
                d[3] = 255;
                continue;
            }
            std::uint32_t v = 0;
            if (bits == 16) {
                const std::uint8_t* q = p + static_cast<std::ptrdiff_t>(x) * 2;
                v = std::uint32_t{q[0]} | std::uint32_t{q[1]} << 8;
            } else {
                const std::uint8_t* q = p + static_cast<std::ptrdiff_t>(x) * 4;
                v = std::uint32_t{q[0]} | std::uint32_t{q[1]} << 8 | std::uint32_t{q[2]} << 16 |
                    std::uint32_t{q[3]} << 24;
            }
            d[0] = red(v, 0);
            d[1] = green(v, 0);
            d[2] = blue(v, 0);
            d[3] = alpha(v, 255);
        }
        out.emit(y);
    }
    return std::nullopt;
}

// RLE8 and RLE4: runs, absolute runs (padded to 16 bits), end of line,
// delta and end of bitmap. Pixels no code sets are entry 0. A run longer
// than its row is cut at the row's end. The stream may end without its
// end-of-bitmap code once every row is done; before, it is cut short.
std::optional<std::string> DecodeRunLength(const InputFile& file, const std::string& shownName, const BmpLayout& layout,
                                           RowWriter& out)
{
    const bool rle4 = layout.compression == kBmpRle4;
    const std::int32_t w = layout.width;
    const std::int32_t h = layout.height;
    // Stays empty without a sink; put() then skips the store and RowWriter::indices returns before
    // it looks at the data.
    std::vector<std::uint8_t> row(out.wanted() ? static_cast<std::size_t>(w) : 0, 0);
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Moves x on even past the right edge, where nothing is stored, so the position still follows
    // the stream.
    auto put = [&](std::uint8_t index) {
        if (x < w && out.wanted())
            row[static_cast<std::size_t>(x)] = index;
        ++x;
    };
    // Finishes rows up to (not including) `untilRow`.
    auto finishRowsUntil = [&](std::int32_t untilRow) {
        // A delta may point above the last row; the clamp keeps row numbers within the height and
        // lets the main loop end.
        untilRow = std::min(untilRow, h);
        while (y < untilRow) {
            out.indices(y, row.data());
            // Clearing the row makes the pixels that no code sets in the next one come out as
            // entry 0.
            std::fill(row.begin(), row.end(), 0);
            ++y;
        }
    };
    ByteStream in(file, layout.pixelsAt);
    while (y < h) {
        const auto count = in.next();
        const auto code = in.next();
        if (!count || !code)
            return Truncated(shownName);
        if (*count > 0) {
            // With w = 10, x = 8 and a run of 5, n is 2: two pixels are put, and the rest is added
            // to x below, giving 13. Once x is past the edge, n is 0.
            const int n = std::min<int>(*count, std::max(0, w - x));
            for (int i = 0; i < n; ++i)
                put(rle4 ? static_cast<std::uint8_t>(i % 2 == 0 ? *code >> 4 : *code & 0x0F) : *code);
            x += *count - n;
            continue;
        }
        switch (*code) {
        case 0:  // end of line
            finishRowsUntil(y + 1);
            x = 0;
            break;
        case 1:  // end of bitmap
            finishRowsUntil(h);
            return std::nullopt;
        case 2: {  // delta: right, then up
            const auto dx = in.next();
            const auto dy = in.next();
            if (!dx || !dy)
                return Truncated(shownName);
            const std::int32_t keepX = x + *dx;
            // Emits the current row as far as it was set, then the skipped ones as entry 0: from y
            // = 3 a dy of 2 finishes rows 3 and 4. With dy 0 the row stays open and keeps its
            // pixels.
            if (*dy > 0)
                finishRowsUntil(y + *dy);
            x = keepX;
            break;
        }
        default: {  // absolute run of *code pixels
            const int n = *code;
            const int bytes = rle4 ? (n + 1) / 2 : n;
            std::uint8_t pair = 0;
            // Each pixel goes through put() even beyond the edge, because its bytes must be
            // consumed for the next code to be read from the right place.
            for (int i = 0; i < n; ++i) {
                if (!rle4 || i % 2 == 0) {
                    const auto b = in.next();
                    if (!b)
                        return Truncated(shownName);
                    pair = *b;
                }
                put(rle4 ? static_cast<std::uint8_t>(i % 2 == 0 ? pair >> 4 : pair & 0x0F) : pair);
            }
            // Five RLE4 pixels take 3 bytes, so one filler byte follows; six take 3 as well, while
            // seven take 4 and need none.
            if (bytes % 2 != 0 && !in.next())
                return Truncated(shownName);
            break;
        }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadBmpLayout(const InputFile& file, const std::string& shownName, BmpLayout& layout)
{
    // Starts from defaults so nothing from an earlier file survives. After a refusal the layout
    // holds what was read up to that point; ReadBitmapInto copies its file header even then.
    layout = BmpLayout{};
    const std::string notBitmap = shownName + " is not a bitmap file.";
    std::array<std::uint8_t, BitmapFileHeader::kSize + 4> head{};
    if (file.readSomeAt(0, head) < head.size())
        return notBitmap;
    layout.fileHeader = BitmapFileHeader::decode(
        std::span<const std::uint8_t, BitmapFileHeader::kSize>(head.data(), BitmapFileHeader::kSize));
    if (layout.fileHeader.bfType != kBitmapSignature)
        return notBitmap;
    const std::uint32_t size = LeReader(std::span<const std::uint8_t>(head).subspan(BitmapFileHeader::kSize)).u32();
    layout.headerSize = size;
    // Must come before the header is read, since the size from the file sets the length of the
    // span over the 124-byte buffer.
    if (!KnownHeaderSize(size))
        return shownName + " has an information header of " + std::to_string(size) +
               " bytes, which no bitmap format has.";
    layout.os2 = size == 12 || IsOs2Version2Size(size);

    std::array<std::uint8_t, 124> info{};
    const std::span<std::uint8_t> infoBytes(info.data(), size);
    if (file.readSomeAt(BitmapFileHeader::kSize, infoBytes) < size)
        return notBitmap;
    LeReader r(std::span<const std::uint8_t>(info).subspan(4));
    std::int64_t height = 0;
    // The 12-byte header stores width and height as unsigned 16-bit values, so such a bitmap
    // cannot be top-down.
    if (size == 12) {
        layout.width = r.u16();
        height = r.u16();
        r.u16();
        layout.bitCount = r.u16();
    } else {
        layout.width = r.i32();
        height = r.i32();
        r.u16();
        layout.bitCount = r.u16();
        // A 16-byte header ends after the bit count. Fields that a short header lacks keep their
        // defaults: uncompressed, and no colour count.
        if (size >= 20)
            layout.compression = r.u32();
        if (size >= 36) {
            r.u32();
            r.u32();
            r.u32();
            layout.clrUsed = r.i32();
        }
    }

    // Must precede the checks below: in an OS/2 header 3 and 4 mean other methods than the bit
    // fields and JPEG they stand for in a Windows one.
    if (layout.os2 && (layout.compression == 3 || layout.compression == 4))
        return shownName + " is an OS/2 bitmap compressed with Huffman coding or RLE24, which cannot be read.";
    if (layout.compression == kBmpJpeg || layout.compression == kBmpPng)
        return shownName + " is a compressed bitmap. Only uncompressed bitmaps can be used";
    if (!ValidBitCount(layout.bitCount))
        return shownName + " has " + std::to_string(layout.bitCount) + " bits a pixel, which no bitmap format has.";
    if (!CompressionFits(layout.compression, layout.bitCount))
        return shownName + " is " + std::to_string(layout.bitCount) + "-bit with compression " +
               std::to_string(layout.compression) + ", which no bitmap format has.";
    if (layout.width <= 0 || height == 0)
        return shownName + " is " + std::to_string(layout.width) + "x" + std::to_string(height) +
               " pixels. Only bitmaps with a positive width and height can be used.";
    layout.topDown = height < 0;
    // Done in 64 bits because the lowest 32-bit value has no positive counterpart. It becomes
    // 2147483648, is cut to INT32_MAX below, and CheckBmpExtent then refuses it as too high.
    height = height < 0 ? -height : height;
    layout.height = static_cast<std::int32_t>(std::min<std::int64_t>(height, INT32_MAX));
    if (layout.topDown && layout.runLength())
        return shownName + " is run-length compressed and stored top row first, which no bitmap can be.";

    // Masks: in the longer headers, else right after the 40-byte one.
    std::int64_t headersEnd = BitmapFileHeader::kSize + std::int64_t{size};
    // Defaults for files that bring no masks: 5 bits a channel at 16 bits, 8 bits a channel at 32.
    // Alpha stays 0, so the spare bits are not taken for transparency.
    if (layout.bitCount == 16)
        layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
    else if (layout.bitCount == 32)
        layout.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    if (layout.compression == kBmpBitFields || layout.compression == kBmpAlphaBitFields) {
        const int count = layout.compression == kBmpAlphaBitFields || size >= 56 ? 4 : 3;
        std::array<std::uint8_t, 16> maskBytes{};
        if (size >= 52) {
            std::copy_n(info.begin() + 40, count * 4, maskBytes.begin());
        } else {
            const std::span<std::uint8_t> extra(maskBytes.data(), static_cast<std::size_t>(count) * 4);
            if (file.readSomeAt(headersEnd, extra) < extra.size())
                return notBitmap;
            headersEnd += count * 4;
        }
        LeReader m(maskBytes);
        // Braces evaluate their items left to right, so the four reads take the masks in stored
        // order.
        layout.masks = {m.u32(), m.u32(), m.u32(), count == 4 ? m.u32() : 0};
        for (const std::uint32_t mask : layout.masks)
            if (!ValidMask(mask, layout.bitCount))
                return shownName + " has colour masks that no bitmap can have.";
        // A single missing colour is accepted and decodes as 0; only a bitmap with no colour mask
        // at all is refused.
        if ((layout.masks[0] | layout.masks[1] | layout.masks[2]) == 0)
            return shownName + " has colour masks that no bitmap can have.";
    }
    layout.paletteAt = headersEnd;

    const std::uint32_t offBits = layout.fileHeader.bfOffBits;
    if (layout.paletted()) {
        const std::uint32_t full = 1U << layout.bitCount;
        const std::uint32_t entrySize = size == 12 ? 3 : 4;
        // For OS/2 version 1, pixels at byte 62 after headers ending at 26 leave (62 - 26) / 3 =
        // 12 entries. Without any room the full count is assumed.
        std::uint32_t entries = full;
        if (size == 12) {
            // OS/2 version 1 has no colour count: the table fills the room
            // before the pixels.
            if (offBits > headersEnd)
                entries = std::min<std::uint32_t>(full, static_cast<std::uint32_t>((offBits - headersEnd) / 3));
        } else if (layout.clrUsed != 0) {
            // A negative stored count turns into a huge unsigned one and is cut to the full table
            // like any other that is too large.
            entries = std::min(full, static_cast<std::uint32_t>(layout.clrUsed));
        }
        std::vector<std::uint8_t> table(std::size_t{entries} * entrySize);
        if (file.readSomeAt(headersEnd, table) < table.size())
            return "Unable to open file " + shownName;
        // All 256 entries are set, whatever the bit count, so an index past the supplied ones
        // still has a colour.
        for (std::uint32_t i = 0; i < 256; ++i)
            layout.palette[i] = {0, 0, 0, 255};
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t* q = &table[std::size_t{i} * entrySize];
            // Entries are stored blue first. The fourth byte of the longer entries is not used as
            // alpha.
            layout.palette[i] = {q[2], q[1], q[0], 255};
        }
        layout.paletteEntries = entries;
        headersEnd += std::int64_t{entries} * entrySize;
    }

    // The bound is the end of the header and of any masks read after it; an offset equal to it is
    // accepted.
    if (offBits < layout.paletteAt)
        return shownName + " says its pixels begin at byte " + std::to_string(offBits) + ", inside its headers.";
    layout.pixelsAt = offBits;
    return std::nullopt;
}

std::optional<std::string> CheckBmpExtent(const InputFile& file, const std::string& shownName, const BmpLayout& layout)
{
    // Comes before the arithmetic below: with both sides at most 2^20, a stride is at most 2^22
    // bytes and the whole extent fits easily in 64 bits.
    if (layout.width > kMaxBmpSide || layout.height > kMaxBmpSide)
        return shownName + " is " + std::to_string(layout.width) + "x" + std::to_string(layout.height) +
               " pixels, more than a bitmap may have here (" + std::to_string(kMaxBmpSide) + " a side).";
    const std::int64_t fileSize = file.size();
    if (layout.runLength()) {
        if (layout.pixelsAt >= fileSize)
            return Truncated(shownName);
    } else {
        // The last row counts without its filler. At 8 bits, 5 pixels wide and 3 rows high, the
        // stride is 8 and the file needs 8 * 2 + 5 = 21 bytes from pixelsAt.
        const std::int64_t lastRow = (std::int64_t{layout.width} * layout.bitCount + 7) / 8;
        if (layout.pixelsAt + layout.stride() * (layout.height - 1) + lastRow > fileSize)
            return Truncated(shownName);
    }
    return std::nullopt;
}

std::optional<std::string> DecodeBmpRows(const InputFile& file, const std::string& shownName, const BmpLayout& layout,
                                         const BmpRowSink* sink)
{
    RowWriter out(layout, sink);
    if (layout.runLength())
        return DecodeRunLength(file, shownName, layout, out);
    return DecodeUncompressed(file, layout, out);
}

std::optional<std::string> CheckBmpReadable(const InputFile& file, const std::string& shownName,
                                            const BmpLayout& layout)
{
    if (auto refused = CheckBmpExtent(file, shownName, layout))
        return refused;
    // For an uncompressed bitmap this adds nothing to the extent check; for a run-length one it
    // walks the stream, the one way to learn whether it is cut short.
    return DecodeBmpRows(file, shownName, layout, nullptr);
}

}  // namespace glimmerly
