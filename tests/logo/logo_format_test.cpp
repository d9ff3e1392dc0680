// SPDX-License-Identifier: GPL-3.0-or-later
// CheckLogo: what Load accepts, with the reader's own messages first, and
// the stricter header test the preview asks for.
#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "logo/logo_format.h"

namespace glimmerly {
namespace {

// Builds bitmap files in a temporary folder, damages one property at a time, and checks the
// verdicts and messages that CheckLogo gives for them at its two levels. Each row of a table
// supplies a file name, a function that makes the bytes and the expected answers, and one
// parameterised test writes the file and checks it first at Load, then at Preview. Fields the
// layout does not set are changed by patching the finished bytes. The last test skips files
// altogether and hands header structures straight to PreviewHeaderProblem to pin its exact
// wording.
test::BitmapLayout LogoLayout()
{
    test::BitmapLayout spec;
    spec.clrImportant = 200;
    return spec;
}

// Overwrites four bytes with `v`, lowest byte first as BMP headers store numbers. 127999 is
// 0x0001F3FF, so at offset 34 it becomes FF F3 01 00. The bytes must already exist, because
// nothing is appended.
void Patch32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct LoadCase {
    const char* name;
    const char* fileName;
    // A function rather than ready bytes, so a row's file is built only when its test runs.
    std::function<std::vector<std::uint8_t>()> bytes;  // empty result: no file at all
    bool loadAccepts;
    bool previewAccepts;
    int messages;  // boxes shown when Load refuses
};

std::vector<std::uint8_t> Logo(std::function<void(test::BitmapLayout&)> change = {})
{
    test::BitmapLayout spec = LogoLayout();
    // An empty std::function tests as false; calling it would throw, so the plain logo skips this
    // step.
    if (change)
        change(spec);
    return test::BuildBmp(spec);
}

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadCases : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadCases, AcceptOrRefuseWithTheMessagesOfThePage)
{
    const LoadCase c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file(c.fileName);
    // The folder is new for each test, so writing nothing leaves a path that does not exist, which
    // is what the Missing row needs.
    if (const auto bytes = c.bytes(); !bytes.empty())
        test::WriteBytes(path, bytes);

    const LogoCheck load = CheckLogo(path, LogoCheckLevel::Load);
    EXPECT_EQ(load.accepted(), c.loadAccepts);
    if (c.loadAccepts) {
        EXPECT_EQ(load.slot->Status, stAnimatedLogo);
        EXPECT_EQ(load.slot->FileName, path);
        EXPECT_TRUE(load.messages.empty());
    } else {
        // This must stop the test on a mismatch, since back() on an empty list is undefined.
        ASSERT_EQ(static_cast<int>(load.messages.size()), c.messages);
        EXPECT_EQ(load.messages.back(), "Sorry, " + path + " is not a Win95 animated logo bitmap");
    }
    const LogoCheck preview = CheckLogo(path, LogoCheckLevel::Preview);
    EXPECT_EQ(preview.accepted(), c.previewAccepts);
    if (c.loadAccepts && !c.previewAccepts) {
        ASSERT_EQ(preview.messages.size(), 1u);
        // rfind with position 0 looks only at the start of the text, so this is a starts-with
        // test; the field named after the prefix is left open.
        EXPECT_EQ(preview.messages[0].rfind("Sorry, " + path + " cannot be previewed: its ", 0), 0u)
            << preview.messages[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadCases,
    ::testing::Values(
        LoadCase{"AnimatedLogo", "logo.SYS", [] { return Logo(); }, true, true, 0},
        LoadCase{"LowerCaseExtension", "logo.sys", [] { return Logo(); }, true, true, 0},
        LoadCase{"ClrUsed256", "logo.SYS", [] { return Logo([](auto& s) { s.clrUsed = 256; }); }, true, true, 0},
        LoadCase{"StillLogo", "still.SYS", [] { return Logo([](auto& s) { s.clrImportant = 0; }); }, false, false, 1},
        LoadCase{"SixteenEntryTable", "few.SYS", [] { return Logo([](auto& s) { s.clrUsed = 16; }); }, false, false, 1},
        LoadCase{"BmpExtension", "logo.BMP", [] { return Logo(); }, false, false, 1},
        LoadCase{"OtherSize", "small.SYS", [] { return Logo([](auto& s) { s.width = 160; }); }, false, false, 1},
        LoadCase{"NotABitmap", "text.SYS", [] { return std::vector<std::uint8_t>(200, 'x'); }, false, false, 2},
        LoadCase{"Missing", "gone.SYS", [] { return std::vector<std::uint8_t>{}; }, false, false, 2},
        LoadCase{"TwentyFourBit", "deep.SYS", [] { return Logo([](auto& s) { s.bitCount = 24; }); }, false, false, 2},
        // Load does not look at these fields; the preview needs them.
        LoadCase{"ImageSizeZero", "zero.SYS",
                 [] {
                     auto b = Logo();
                     // Offset 34 is the 14-byte file header plus 20 bytes into the info header,
                     // which is biSizeImage.
                     Patch32(b, 34, 0);
                     return b;
                 },
                 true, true, 0},
        LoadCase{"ImageSizeOther", "odd.SYS",
                 [] {
                     auto b = Logo();
                     Patch32(b, 34, 127999);
                     return b;
                 },
                 true, false, 0},
        LoadCase{"FileSizeField", "size.SYS",
                 [] {
                     auto b = Logo();
                     // Offset 2 is bfSize, straight after the two signature bytes.
                     Patch32(b, 2, 1000);
                     return b;
                 },
                 true, false, 0},
        LoadCase{"LongInfoHeader", "gimp.SYS", [] { return Logo([](auto& s) { s.infoSize = 124; }); }, true, false, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// One pair of headers is changed step by step, so each check inherits the earlier edits. An empty
// result means the preview can use the header.
TEST(CheckLogo, NamesTheFieldThePreviewCannotUse)
{
    BitmapFileHeader fh{kBitmapSignature, kFinishedFileSize, 0, 0, kFinishedOffBits};
    BitmapInfoHeader ih{40, 320, 400, 1, 8, 0, 128000, 0, 0, 0, 5};
    EXPECT_FALSE(PreviewHeaderProblem(fh, ih));
    ih.biSizeImage = 0;
    EXPECT_FALSE(PreviewHeaderProblem(fh, ih));
    ih.biClrUsed = 255;
    EXPECT_EQ(PreviewHeaderProblem(fh, ih), "its colors-used field is 255, not 256 or 0");
    // Back to an accepted value, so that the offset set next is the only field left to complain
    // about. 1162 is 14 + 124 + 1024, the offset behind a 124-byte info header.
    ih.biClrUsed = 0;
    fh.bfOffBits = 1162;
    EXPECT_EQ(PreviewHeaderProblem(fh, ih), "its pixel data offset is 1162, not 1078");
    // The type field plays no part in showing the picture.
    fh = BitmapFileHeader{0, kFinishedFileSize, 0, 0, kFinishedOffBits};
    EXPECT_FALSE(PreviewHeaderProblem(fh, ih));
}

}  // namespace
}  // namespace glimmerly
