// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "rules/bitmap_info_text.h"

namespace glimmerly {
namespace {

// The sign is no part of the grouping, and 4294967295 does not fit in a signed 32-bit number. The
// separator is a string, so a no-break space of more than one byte works too.
TEST(FormatThousands, GroupsOfThree)
{
    const struct {
        std::int64_t v;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {129078, "129,078"},
                 {-1234567, "-1,234,567"},
                 {4294967295, "4,294,967,295"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatThousands(c.v, ","), c.text);
    EXPECT_EQ(FormatThousands(129078, "\u00a0"), "129\u00a0078");
}

TEST(DescribeBitmap, BoldMarksTheValuesOfAFinishedLogo)
{
    BitmapFileHeader fh{kBitmapSignature, kFinishedFileSize, 0, 0, kFinishedOffBits};
    BitmapInfoHeader ih{40, 320, 400, 1, 8, 0, kFinishedImageSize, 0, 0, 0, 37};
    BitmapInfoTexts t = DescribeBitmap(fh, ih, 12, ".");
    EXPECT_TRUE(t.boldBfSize && t.boldBfOffBits && t.boldBiWidth && t.boldBiHeight && t.boldBiSizeImage &&
                t.boldBiClrUsed);
    EXPECT_EQ(t.bfSize, "129.078");
    EXPECT_EQ(t.biClrImportant, "37");
    EXPECT_EQ(t.colorsPresent, "12");
    EXPECT_EQ(t.status, "Size is perfect and will not be changed by Glimmerly.");

    // Three values are spoiled while the height is left alone, which shows that each value is
    // judged by itself. A colour count of -1 stands for not counted and gives an empty text.
    ih.biSizeImage = 0;
    ih.biClrUsed = 256;
    ih.biWidth = 640;
    t = DescribeBitmap(fh, ih, -1, ",");
    EXPECT_FALSE(t.boldBiSizeImage);
    EXPECT_EQ(t.biSizeImage, "0");
    EXPECT_FALSE(t.boldBiClrUsed);
    EXPECT_FALSE(t.boldBiWidth);
    EXPECT_TRUE(t.boldBiHeight);
    EXPECT_EQ(t.colorsPresent, "") << "a bitmap that must be resized was not counted";
}

// Each step drops one more leading folder: 37 characters become 36, 31, 22 and 16, so a limit of
// 30 already gives the text of 22. Then the leading slash goes, at 15, and last the dots. The bare
// file name is 11 long and is not cut, even for a limit of 3.
TEST(ShortenPath, DropsLeadingDirectoriesThenTheFolder)
{
    // One unit per character keeps the steps easy to follow.
    auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
    const std::string path = "/home/user/pictures/logos/startup.bmp";  // 37 characters
    const struct {
        int max;
        std::string shown;
    } cases[] = {
        {100, path},
        {37, path},
        {36, "/.../user/pictures/logos/startup.bmp"},
        {31, "/.../pictures/logos/startup.bmp"},
        {30, "/.../logos/startup.bmp"},
        {22, "/.../logos/startup.bmp"},
        {16, "/.../startup.bmp"},
        {15, ".../startup.bmp"},
        {14, "startup.bmp"},
        {3, "startup.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenPath(path, c.max, width), c.shown) << c.max;
    EXPECT_EQ(ShortenPath("/startup.bmp", 5, width), "startup.bmp");
}

}  // namespace
}  // namespace glimmerly
