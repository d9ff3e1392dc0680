// SPDX-License-Identifier: GPL-3.0-or-later
// MakeLogo against a whole-picture reference for every combination of
// front and static bitmap, the palette-band examples, the two 256-colour
// cases that give up one colour, and a read-back by Pillow and ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "fixtures/bmp_builder.h"
#include "logo/logo_format.h"
#include "fixtures/whole_picture.h"
#include "logo/make_logo.h"

namespace glimmerly {
namespace {

using test::Canvas;
using test::StoredPicture;

// Creates small-palette and full-palette pictures, runs MakeLogo on them and compares the written
// file byte for byte with one that is worked out separately. PictureOf and FullPaletteAnimation
// describe the inputs, ReadInputs loads them into slots and counts their colours, and
// MergeReference derives the expected palette, canvas and header values from the stored bytes on
// disk, not from the slots. The parameterised tests then check the rebuilt logo slot, feed the
// file back through CheckLogo and let the outside readers look at it. Later tests cover refused
// inputs and prove that the outside comparison notices a difference.
struct Reference {
    ColorTable palette{};
    Canvas canvas;
    int clrImportant = 0;
    int colors = 0;
};

// The logo as the palette bands describe it: the animation's used colours
// from entry 255 down in their own order, the static's from entry 0 up, the
// transparent colour of the front bitmap left out of its band (or at entry 1
// for an animation alone in front). `givenUp` is shown as `givenTo`.
Reference MergeReference(const StoredPicture& anim, const StoredPicture* stat, bool animFront, int givenUp = -1,
                         int givenTo = -1)
{
    // The transparent colour is the front picture's first stored byte, its bottom-left pixel. With
    // the animation behind and no static there is none, and -1 matches no index.
    const int t = animFront ? anim.bytes[0] : stat != nullptr ? stat->bytes[0] : -1;
    // Taking all stored bytes as pixels is correct because rows of 320 bytes carry no filler.
    const std::set<int> usedA(anim.bytes.begin(), anim.bytes.end());
    std::set<int> usedS;
    if (stat != nullptr)
        usedS.insert(stat->bytes.begin(), stat->bytes.end());
    // The reserved byte is dropped to 0, whatever the source palette holds there.
    auto color = [](const RgbQuad& q) { return RgbQuad{q.rgbBlue, q.rgbGreen, q.rgbRed, 0}; };

    Reference ref;
    std::array<int, 256> mapA{}, mapS{};
    int entry = 255;
    // Walking the sorted set backwards while entries count down keeps ascending order in the
    // result: 3, 7 and 200 land on 253, 254 and 255.
    for (auto it = usedA.rbegin(); it != usedA.rend(); ++it) {
        if ((animFront && *it == t) || *it == givenUp)
            continue;
        ref.palette[static_cast<std::size_t>(entry)] = color(anim.palette[static_cast<std::size_t>(*it)]);
        mapA[static_cast<std::size_t>(*it)] = entry--;
    }
    // `entry` is now the next free place, so this is the number of entries handed out from the
    // top.
    const int cycled = 255 - entry;
    // Has to follow the loop, because only then does mapA hold the entry of `givenTo`. Pixels of
    // the lost colour share that entry.
    if (givenUp >= 0)
        mapA[static_cast<std::size_t>(givenUp)] = mapA[static_cast<std::size_t>(givenTo)];
    // Without a static nothing can show through, so the transparent colour needs an entry of its
    // own, below the animation's band.
    if (animFront && stat == nullptr) {
        ref.palette[1] = color(anim.palette[static_cast<std::size_t>(t)]);
        mapA[static_cast<std::size_t>(t)] = 1;
    }
    // `k` advances only for colours that are kept, so leaving one out makes no gap. For indices 0
    // to 39 with 5 transparent, 4 stays at 4, 6 moves to 5 and 39 to 38.
    int k = 0;
    for (const int j : usedS) {
        if (!animFront && j == t)
            continue;
        ref.palette[static_cast<std::size_t>(k)] = color(stat->palette[static_cast<std::size_t>(j)]);
        mapS[static_cast<std::size_t>(j)] = k++;
    }
    // The first entry of the animation's band. Fifty colours with one transparent leave 49, giving
    // 256 - 49 = 207. If the only colour is the transparent one, the formula would give 256, and
    // 255 is expected instead.
    ref.clrImportant = cycled == 0 && animFront ? 255 : 256 - cycled;
    // The extra one is the transparent colour kept at entry 1. For 50 animation colours alone in
    // front that is 49 + 0 + 1 = 50.
    ref.colors = cycled + k + (animFront && stat == nullptr ? 1 : 0);

    ref.canvas = test::BlankCanvas();
    for (std::int64_t y = 0; y < 400; ++y)
        for (std::int64_t x = 0; x < 320; ++x) {
            const int a = anim.at(x, y);
            const int s = stat != nullptr ? stat->at(x, y) : -1;
            int v;
            // With a static, the front picture decides each pixel: where it holds `t`, the picture
            // behind is shown, otherwise its own colour.
            if (stat == nullptr)
                v = mapA[static_cast<std::size_t>(a)];
            else if (animFront)
                v = a == t ? mapS[static_cast<std::size_t>(s)] : mapA[static_cast<std::size_t>(a)];
            else
                v = s != t ? mapS[static_cast<std::size_t>(s)] : mapA[static_cast<std::size_t>(a)];
            ref.canvas[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(v);
        }
    return ref;
}

// A 320x400 picture using `indices`, its first stored pixel `corner`.
test::BitmapLayout PictureOf(std::vector<std::uint8_t> indices, std::uint8_t corner)
{
    test::BitmapLayout spec;
    spec.pixel = [indices, corner](int x, int y) {
        // This pixel becomes the first stored byte and so fixes the transparent colour. `corner`
        // should be one of `indices`, or it adds a colour and upsets the expected counts.
        if (x == 0 && y == 0)
            return corner;
        // 5 and 3 share no factor, so across 320x400 pixels each position in these short lists is
        // reached.
        return indices[static_cast<std::size_t>(x * 5 + y * 3) % indices.size()];
    };
    return spec;
}

// Both ends are included. The counter is an int so that a range up to 255 ends; an 8-bit counter
// would wrap to 0.
std::vector<std::uint8_t> Range(int from, int to)
{
    std::vector<std::uint8_t> v;
    for (int i = from; i <= to; ++i)
        v.push_back(static_cast<std::uint8_t>(i));
    return v;
}

struct Inputs {
    TBitmapStuff anim, stat;
};

// Without a static path `in.stat` stays as constructed, and that is how MakeLogo is given no
// static. EXPECT is used because the ASSERT macros need a function that returns void.
Inputs ReadInputs(const std::string& animPath, const std::string* statPath)
{
    Inputs in;
    EXPECT_FALSE(ReadBitmap(animPath, in.anim));
    CountColors(in.anim);
    if (statPath != nullptr) {
        EXPECT_FALSE(ReadBitmap(*statPath, in.stat));
        CountColors(in.stat);
    }
    return in;
}

// Readers that are not installed do not fail this check; the OutsideReaders test reports them.
void ExpectOutsideReadersAgree(const std::string& path, const Reference& ref)
{
    const test::OutsideCheck outside = test::CheckWithOutsideReaders(path, ref.palette, ref.canvas);
    EXPECT_EQ(outside.problems, "") << path;
}

struct MergeCase {
    const char* name;
    std::vector<std::uint8_t> animIndices;
    std::uint8_t animCorner;
    bool withStatic;
    std::vector<std::uint8_t> statIndices;
    std::uint8_t statCorner;
    bool animFront;
    // These two results are written by hand, so they check MergeReference as well as MakeLogo.
    int clrImportant;
    int colors;
    std::int32_t animClrUsed = 0;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeCases, WritesTheReferenceLogoAndRebuildsTheLogoSlot)
{
    const MergeCase c = GetParam();
    test::TempDir dir;
    const std::string animPath = dir.file("anim.bmp");
    const std::string statPath = dir.file("static.bmp");
    test::BitmapLayout animLayout = PictureOf(c.animIndices, c.animCorner);
    animLayout.clrUsed = c.animClrUsed;
    // The two reserved fields must reach the logo unchanged, while the resolution and the
    // important-colours value set below must not: the expected header keeps its default xPels of
    // 3790 and a computed clrImportant.
    animLayout.reserved1 = 0x0102;
    animLayout.reserved2 = 0x0304;
    animLayout.xPels = 1;
    animLayout.clrImportant = 3;
    test::WriteBmp(animPath, animLayout);
    test::BitmapLayout statLayout = PictureOf(c.statIndices, c.statCorner);
    // The reserved byte of 9 would show up in the file comparison if it were copied into the
    // logo's palette.
    statLayout.color = [](int i) {
        return RgbQuad{static_cast<std::uint8_t>(255 - i), 40, static_cast<std::uint8_t>(i), 9};
    };
    // A case without a static has an empty index list. Its layout must not be written, as the
    // pixel function would take a remainder by zero.
    if (c.withStatic)
        test::WriteBmp(statPath, statLayout);
    const Inputs in = ReadInputs(animPath, c.withStatic ? &statPath : nullptr);

    const std::string target = dir.file("logo.SYS");
    TBitmapStuff logo;
    const MakeLogoResult result = MakeLogo(in.anim, in.stat, c.animFront, target, logo);

    const StoredPicture anim = test::LoadStoredPicture(animPath);
    const StoredPicture stat = c.withStatic ? test::LoadStoredPicture(statPath) : StoredPicture{};
    const Reference ref = MergeReference(anim, c.withStatic ? &stat : nullptr, c.animFront);
    // Stops here if the reference is wrong, so that a byte difference further down points at
    // MakeLogo.
    ASSERT_EQ(ref.clrImportant, c.clrImportant) << "the reference itself disagrees with the case";
    test::FinishedHeader header;
    header.reserved1 = 0x0102;
    header.reserved2 = 0x0304;
    header.sizeImage = 128000;
    header.clrImportant = c.clrImportant;
    EXPECT_EQ(test::FirstDifference(test::ReadBytes(target), test::FinishedFile(header, ref.palette, ref.canvas)), "");

    EXPECT_EQ(result.colorsPresent, c.colors);
    EXPECT_EQ(ref.colors, c.colors);
    EXPECT_FALSE(result.notice);
    EXPECT_EQ(logo.FileName, target);
    EXPECT_EQ(logo.Status, stAnimatedLogo);
    EXPECT_EQ(logo.ColorsPresent, c.colors);
    EXPECT_EQ(logo.Palette, ref.palette);
    EXPECT_EQ(logo.InfoHeader.biClrImportant, c.clrImportant);
    EXPECT_EQ(logo.FileHeader.bfOffBits, 1078u);
    // The rebuilt slot carries the number of colours but no counts per index.
    EXPECT_TRUE(std::all_of(logo.PixelCounts.begin(), logo.PixelCounts.end(), [](int n) { return n == 0; }));

    const LogoCheck load = CheckLogo(target, LogoCheckLevel::Load);
    ASSERT_TRUE(load.accepted());
    // The slot that MakeLogo fills in must match what a fresh read of its file gives, header and
    // palette alike.
    EXPECT_EQ(load.slot->InfoHeader, logo.InfoHeader);
    EXPECT_EQ(load.slot->Palette, logo.Palette);
    EXPECT_TRUE(CheckLogo(target, LogoCheckLevel::Preview).accepted());
    ExpectOutsideReadersAgree(target, ref);
}

// Two rows sit at the limits. A one-colour static in front is transparent throughout, so all 255
// animation colours cycle and the band starts at 256 - 255 = 1. With 200 and 56 colours, 199 cycle
// from entry 57 and the static fills 0 to 55, which leaves only entry 56 free.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeCases,
    ::testing::Values(MergeCase{"AnimationInFrontOfStatic", Range(10, 59), 20, true, Range(0, 39), 5, true, 207, 89},
                      MergeCase{"StaticInFront", Range(10, 59), 20, true, Range(0, 39), 5, false, 206, 89},
                      MergeCase{"AnimationAloneInFront", Range(10, 59), 20, false, {}, 0, true, 207, 50},
                      MergeCase{"AnimationAloneNothingTransparent", Range(10, 59), 20, false, {}, 0, false, 206, 50},
                      MergeCase{"ThreeColorsBehindStatic", {3, 7, 200}, 7, true, Range(0, 99), 0, false, 253, 102},
                      MergeCase{"SingleColorInFrontOfStatic", {9}, 9, true, Range(0, 19), 3, true, 255, 20},
                      MergeCase{"SingleColorAlone", {9}, 9, false, {}, 0, true, 255, 1},
                      MergeCase{
                          "255AnimationColorsBehindOneStaticColor", Range(0, 254), 0, true, {42}, 42, false, 1, 255},
                      MergeCase{"200And56InFront", Range(56, 255), 100, true, Range(0, 55), 3, true, 57, 255},
                      MergeCase{"AnimationWithShortPalette", Range(0, 15), 4, false, {}, 0, true, 241, 16, 16}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(MakeLogo, PutsUsedAnimationEntriesAtTheTopInTheirOwnOrder)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("a.bmp"), PictureOf({3, 7, 200}, 7));
    test::WriteBmp(dir.file("s.bmp"), PictureOf(Range(0, 99), 0));
    const std::string statPath = dir.file("s.bmp");
    const Inputs in = ReadInputs(dir.file("a.bmp"), &statPath);
    TBitmapStuff logo;
    MakeLogo(in.anim, in.stat, false, dir.file("l.sys"), logo);
    EXPECT_EQ(logo.InfoHeader.biClrImportant, 253);
    for (const auto& [entry, index] : {std::pair{253, 3}, std::pair{254, 7}, std::pair{255, 200}}) {
        const RgbQuad& q = in.anim.Palette[static_cast<std::size_t>(index)];
        EXPECT_EQ(logo.Palette[static_cast<std::size_t>(entry)], (RgbQuad{q.rgbBlue, q.rgbGreen, q.rgbRed, 0}));
    }
    // The entries between the bands are black and unused.
    EXPECT_EQ(logo.Palette[200], RgbQuad{});
    // The last entry under the band, which starts at 253. The static's 99 remaining colours end at
    // entry 98.
    EXPECT_EQ(logo.Palette[252], RgbQuad{});
}

// An animation of all 256 colours alone: every index once per 256 pixels,
// except that index 77 is left with one pixel (the rest went to 78). Its
// colour is nearest to 78's.
test::BitmapLayout FullPaletteAnimation(std::uint8_t corner)
{
    test::BitmapLayout spec;
    spec.color = [](int i) {
        // Index 77 differs from 78 by one step of blue, and from the other greys by more.
        const auto g = static_cast<std::uint8_t>(i);
        return i == 77 ? RgbQuad{79, 78, 78, 0} : RgbQuad{g, g, g, 0};
    };
    spec.pixel = [corner](int x, int y) {
        if (x == 0 && y == 0)
            return corner;
        // Numbers the pixels in stored order. 128000 / 256 gives each index 500 pixels; 77 then
        // keeps the one at column 77 of the first row, and 78 gets 999. A corner of 77 takes one
        // pixel from index 0, leaving it 499.
        const int i = (x + y * 320) % 256;
        return static_cast<std::uint8_t>(i == 77 && !(x == 77 && y == 0) ? 78 : i);
    };
    return spec;
}

struct GiveUpCase {
    const char* name;
    std::uint8_t corner;
    bool animFront;
    int givenUp, givenTo;
    int clrImportant;
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

class FullPaletteAlone : public ::testing::TestWithParam<GiveUpCase> {};

TEST_P(FullPaletteAlone, GivesUpTheLeastUsedCycledColorAndSaysSo)
{
    const GiveUpCase c = GetParam();
    test::TempDir dir;
    test::WriteBmp(dir.file("anim.bmp"), FullPaletteAnimation(c.corner));
    const Inputs in = ReadInputs(dir.file("anim.bmp"), nullptr);
    // The case depends on a full palette; with fewer colours nothing would have to be given up.
    ASSERT_EQ(in.anim.ColorsPresent, 256);

    const std::string target = dir.file("logo.sys");
    TBitmapStuff logo;
    const MakeLogoResult result = MakeLogo(in.anim, in.stat, c.animFront, target, logo);

    const Reference ref =
        MergeReference(test::LoadStoredPicture(dir.file("anim.bmp")), nullptr, c.animFront, c.givenUp, c.givenTo);
    test::FinishedHeader header;
    header.sizeImage = 128000;
    header.clrImportant = c.clrImportant;
    EXPECT_EQ(test::FirstDifference(test::ReadBytes(target), test::FinishedFile(header, ref.palette, ref.canvas)), "");
    EXPECT_EQ(result.colorsPresent, 255);
    // Must stop the test when there is no notice, since the next lines dereference it.
    ASSERT_TRUE(result.notice);
    EXPECT_NE(result.notice->find("index " + std::to_string(c.givenUp)), std::string::npos) << *result.notice;
    EXPECT_NE(result.notice->find("index " + std::to_string(c.givenTo)), std::string::npos) << *result.notice;

    // Still an animated logo, and the still colour (if any) outside the band.
    EXPECT_GE(logo.InfoHeader.biClrImportant, 1);
    EXPECT_TRUE(CheckLogo(target, LogoCheckLevel::Load).accepted());
    if (c.animFront) {
        const StoredPicture out = test::LoadStoredPicture(target);
        // The corner pixel is the transparent colour, so it must be stored as entry 1. The band
        // starts at 2 in these cases, which keeps that entry still.
        EXPECT_EQ(out.bytes[0], 1);
        EXPECT_LT(1, logo.InfoHeader.biClrImportant);
    }
    ExpectOutsideReadersAgree(target, ref);
}

// The band's start follows from what cycles: in front, 256 colours less the transparent and the
// given-up one leave 254, so 2; with nothing transparent 255 cycle, so 1.
INSTANTIATE_TEST_SUITE_P(Cases, FullPaletteAlone,
                         ::testing::Values(
                             // In front: the transparent colour 0 goes to entry 1, 77 gives way.
                             GiveUpCase{"InFront", 0, true, 77, 78, 2},
                             // The transparent colour itself is the least used: it stays; of
                             // the rest, index 0 (one pixel short) is the least used.
                             GiveUpCase{"InFrontTransparentLeastUsed", 77, true, 0, 1, 2},
                             // Nothing transparent: all but one colour cycle, entry 0 stays black.
                             GiveUpCase{"NothingTransparent", 0, false, 77, 78, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(MakeLogo, RefusesBitmapsTheCreateButtonWouldNotTake)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("a.bmp"), PictureOf(Range(0, 199), 0));
    test::WriteBmp(dir.file("s.bmp"), PictureOf(Range(0, 99), 0));
    const std::string statPath = dir.file("s.bmp");
    Inputs in = ReadInputs(dir.file("a.bmp"), &statPath);
    TBitmapStuff logo;
    // Too many colours: 199 from the animation and 100 from the static cannot share 256 entries.
    EXPECT_THROW(MakeLogo(in.anim, in.stat, true, dir.file("l.sys"), logo), std::invalid_argument);
    in.anim.Status = stMustResize;
    // Emptying the static removes the colour overflow, so the second refusal can come only from
    // the animation's status.
    in.stat = TBitmapStuff{};
    EXPECT_THROW(MakeLogo(in.anim, in.stat, true, dir.file("l.sys"), logo), std::invalid_argument);
    // Checked after both calls: a refusal must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("l.sys")));
}

TEST(OutsideReaders, AreInstalled)
{
    std::string missing;
    if (!test::HavePillow())
        missing += " Pillow (/usr/bin/python3)";
    if (!test::HaveMagick())
        missing += " ImageMagick (/usr/bin/convert, /usr/bin/identify)";
    // GTEST_SKIP leaves the test at once, so the checks below run only when both readers are
    // present.
    if (!missing.empty())
        GTEST_SKIP() << "written files are not read back by:" << missing;

    // The comparison is not vacuous: one wrong palette entry or pixel is seen.
    test::TempDir dir;
    test::WriteBmp(dir.file("a.bmp"), PictureOf(Range(10, 59), 20));
    const Inputs in = ReadInputs(dir.file("a.bmp"), nullptr);
    TBitmapStuff logo;
    MakeLogo(in.anim, in.stat, true, dir.file("l.sys"), logo);
    Reference ref = MergeReference(test::LoadStoredPicture(dir.file("a.bmp")), nullptr, true);
    // Entry 255 holds the colour of index 59, which the picture uses, so the change affects
    // visible pixels as well as the table.
    ref.palette[255].rgbRed ^= 1;
    auto check = test::CheckWithOutsideReaders(dir.file("l.sys"), ref.palette, ref.canvas);
    EXPECT_NE(check.problems.find("Pillow"), std::string::npos) << check.problems;
    EXPECT_NE(check.problems.find("ImageMagick"), std::string::npos) << check.problems;
    // The same XOR again restores the palette, so the next comparison differs in one pixel only:
    // canvas position 1000, which is row 3 from the top, column 40.
    ref.palette[255].rgbRed ^= 1;
    ref.canvas[1000] ^= 1;
    check = test::CheckWithOutsideReaders(dir.file("l.sys"), ref.palette, ref.canvas);
    EXPECT_NE(check.problems.find("Pillow"), std::string::npos) << check.problems;
    EXPECT_NE(check.problems.find("ImageMagick"), std::string::npos) << check.problems;
}

}  // namespace
}  // namespace glimmerly
