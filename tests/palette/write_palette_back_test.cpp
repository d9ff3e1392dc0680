// SPDX-License-Identifier: GPL-3.0-or-later
// The write-back of the palette dialog: exactly the colour table's red,
// green and blue bytes change in the file, at the offset and for the
// entries the file has; a file that cannot be written changes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "palette/write_palette_back.h"
#include "platform/io_error.h"

namespace glimmerly {
namespace {

using test::BitmapLayout;
using test::ReadBytes;
using test::TempDir;

// Reserved bytes that are not 0, so a test sees whether they are kept.
RgbQuad FileColor(int i)
{
    // The fields are blue, green, red, reserved, and the casts wrap modulo 256: entry 100 gets
    // blue 100, green 300 - 256 = 44, red 155 and reserved 0xE4.
    return RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(255 - i),
                   static_cast<std::uint8_t>(0x80 | i)};
}

TBitmapStuff Load(const std::string& path)
{
    TBitmapStuff slot;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_EQ(ReadBitmap(path, slot), std::nullopt);
    CountColors(slot);
    return slot;
}

// Every colour different from the file's, and reserved bytes the file does not have.
ColorTable Confirmed(const ColorTable& from)
{
    ColorTable out = from;
    // An XOR with a non-zero constant, or adding 77 modulo 256, can't give back the same byte, so
    // each of the three components differs from its source whatever that was.
    for (RgbQuad& q : out) {
        q.rgbRed = static_cast<std::uint8_t>(q.rgbRed ^ 0xFF);
        q.rgbGreen = static_cast<std::uint8_t>(q.rgbGreen + 77);
        q.rgbBlue = static_cast<std::uint8_t>(q.rgbBlue ^ 0x33);
        // FileColor sets the top bit of its reserved bytes and 0x11 has it clear, so this value
        // can't be mistaken for one from such a file.
        q.rgbReserved = 0x11;
    }
    return out;
}

TEST(WritePalette, RewritesExactlyTheColourTable)
{
    const struct {
        const char* name;
        std::uint32_t infoSize;
        std::int32_t clrUsed;
        std::int64_t offset;
        std::size_t entries;
    } cases[] = {
        {"256 entries", 40, 0, 54, 256},
        {"16 entries", 40, 16, 54, 16},
        {"124-byte header", 124, 0, 138, 256},
        {"108-byte header, 16 entries", 108, 16, 122, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("anim.bmp");
        BitmapLayout spec;
        spec.infoSize = c.infoSize;
        spec.clrUsed = c.clrUsed;
        spec.color = FileColor;
        const int used = static_cast<int>(c.entries);
        // The remainder keeps each pixel value below the number of entries, so no pixel refers to
        // a colour the file lacks.
        spec.pixel = [used](int x, int y) { return static_cast<std::uint8_t>((x * 7 + y) % used); };
        test::WriteBmp(path, spec);
        const std::vector<std::uint8_t> before = ReadBytes(path);

        TBitmapStuff slot = Load(path);
        ASSERT_EQ(slot.ColorTableOffset, c.offset);
        // Taken before the write, because WritePaletteBack also updates the slot it is given.
        const TBitmapStuff original = slot;
        const ColorTable confirmed = Confirmed(slot.Palette);
        WritePaletteBack(slot, confirmed);

        const std::vector<std::uint8_t> after = ReadBytes(path);
        ASSERT_EQ(after.size(), before.size());
        const auto tableStart = static_cast<std::size_t>(c.offset);
        // Four bytes per entry: 16 entries at offset 54 end before byte 118, and 256 entries
        // before byte 1078.
        const std::size_t tableEnd = tableStart + 4 * c.entries;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i < tableStart || i >= tableEnd) {
                ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside the table changed";
                continue;
            }
            const std::size_t entry = (i - tableStart) / 4;
            // On disk an entry is blue, green, red, reserved. The last index steps back to the
            // start of the entry and then on to its reserved byte: with the table at 54, byte 60
            // is in entry 1, starts from 60 - 2 = 58 and gives 61. That byte is expected from the
            // old file and not from the confirmed 0x11.
            const std::uint8_t expected[] = {confirmed[entry].rgbBlue, confirmed[entry].rgbGreen,
                                             confirmed[entry].rgbRed, before[i - (i - tableStart) % 4 + 3]};
            ASSERT_EQ(after[i], expected[(i - tableStart) % 4]) << "byte " << i << " of entry " << entry;
        }

        // The slot holds what the file holds, reserved bytes included, and
        // keeps what the file has no room for.
        for (std::size_t i = 0; i < 256; ++i) {
            // With 16 entries in the file, slot entries 16 to 255 must stay as loaded although the
            // confirmed table has other colours for them.
            if (i < c.entries) {
                EXPECT_EQ(slot.Palette[i], (RgbQuad{confirmed[i].rgbBlue, confirmed[i].rgbGreen, confirmed[i].rgbRed,
                                                    FileColor(static_cast<int>(i)).rgbReserved}))
                    << "entry " << i;
            } else {
                EXPECT_EQ(slot.Palette[i], original.Palette[i]) << "entry " << i;
            }
        }
        EXPECT_EQ(slot.PixelCounts, original.PixelCounts);
        EXPECT_EQ(slot.ColorsPresent, original.ColorsPresent);
        EXPECT_EQ(slot.InfoHeader, original.InfoHeader);
        EXPECT_EQ(slot.FileHeader, original.FileHeader);

        // Load reads from disk into a new slot, so a slot and file that had drifted apart would
        // show here.
        TBitmapStuff reread = Load(path);
        EXPECT_EQ(reread.Palette, slot.Palette) << "reading the file again gives the slot's palette";
    }
}

// The write is tried in a child process, which reports by string: empty means that the error had
// the right text and the slot kept its palette. The parent then compares the file's bytes itself.
TEST(WritePalette, ReadOnlyFileIsAccessDeniedAndChangesNothing)
{
    TempDir dir;
    const std::string path = dir.file("anim.bmp");
    BitmapLayout spec;
    spec.color = FileColor;
    test::WriteBmp(path, spec);
    const std::vector<std::uint8_t> before = ReadBytes(path);
    const TBitmapStuff slot = Load(path);
    // The other user needs to pass through the folder to reach the file, so that the refusal comes
    // from the file's own mode, 0444.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    // As root the file would be written all the same: an ordinary user tries.
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            // A copy to write from, so the loaded slot remains as the reference for the comparison
            // at the end.
            TBitmapStuff mine = slot;
            try {
                WritePaletteBack(mine, Confirmed(mine.Palette));
                return "no error";
            } catch (const IoError& e) {
                if (std::string(e.what()) != "File access denied")
                    return std::string("wrong text: ") + e.what();
            }
            return mine.Palette == slot.Palette ? "" : "the slot took colours the file does not hold";
        },
        true);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(WritePalette, MissingFileIsReportedAndTheSlotKeepsItsPalette)
{
    TempDir dir;
    const std::string path = dir.file("anim.bmp");
    test::WriteBmp(path, BitmapLayout{});
    TBitmapStuff slot = Load(path);
    const ColorTable old = slot.Palette;
    // Removed after loading, so the slot is complete and the write is the first step to miss the
    // file.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    try {
        WritePaletteBack(slot, Confirmed(old));
        // FAIL records the failure and returns from the test, so the palette check below runs just
        // when the error was thrown.
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    // The new colours may enter the slot only once the file has them.
    EXPECT_EQ(slot.Palette, old);
}

}  // namespace
}  // namespace glimmerly
