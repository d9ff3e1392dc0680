// SPDX-License-Identifier: GPL-3.0-or-later
// Every operation that writes a bitmap: the source chosen as its own target,
// a target named like the temporary file, a user's file that happens to bear
// the temporary name, and a failure or a signal half way, which must leave
// the old target, the slot and the folder as they were.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "logo/center.h"
#include "logo/make_logo.h"
#include "logo/tile_chop.h"
#include "platform/io_error.h"
#include "platform/replace_file.h"
#include "platform/test_seams.h"
#include "reduce/reduce_colors.h"

namespace glimmerly {
namespace {

struct Operation {
    const char* name;
    std::int32_t width, height;
    // Runs the operation on `source`; `changed` is the slot it updates
    // (the source's own slot, or the logo slot for the merge).
    std::function<void(TBitmapStuff& source, const std::string& target, TBitmapStuff*& changed, TBitmapStuff& logo)>
        run;
};

const Operation kOperations[] = {
    {"Tile", 160, 100,
     [](TBitmapStuff& s, const std::string& t, TBitmapStuff*& changed, TBitmapStuff&) {
         changed = &s;
         TileChopBitmap(s, t);
     }},
    {"Center", 160, 100,
     [](TBitmapStuff& s, const std::string& t, TBitmapStuff*& changed, TBitmapStuff&) {
         changed = &s;
         CenterBitmap(s, t);
     }},
    {"Reduce", 320, 400,
     [](TBitmapStuff& s, const std::string& t, TBitmapStuff*& changed, TBitmapStuff&) {
         changed = &s;
         ReduceColors(s, t, 20, true);
     }},
    {"Merge", 320, 400,
     [](TBitmapStuff& s, const std::string& t, TBitmapStuff*& changed, TBitmapStuff& logo) {
         changed = &logo;
         MakeLogo(s, TBitmapStuff{}, true, t, logo);
     }},
};

std::set<std::string> FolderContent(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

void ExpectSameSlot(const TBitmapStuff& a, const TBitmapStuff& b)
{
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.FileHeader, b.FileHeader);
    EXPECT_EQ(a.InfoHeader, b.InfoHeader);
    EXPECT_EQ(a.Palette, b.Palette);
    EXPECT_EQ(a.PixelCounts, b.PixelCounts);
    EXPECT_EQ(a.ColorsPresent, b.ColorsPresent);
    EXPECT_EQ(a.Status, b.Status);
    EXPECT_EQ(a.ColorTableOffset, b.ColorTableOffset);
}

void PrintTo(const Operation& c, std::ostream* os) { *os << c.name; }

class NoLostFiles : public ::testing::TestWithParam<Operation> {
protected:
    // Writes the source bitmap and reads it into a counted slot.
    TBitmapStuff Source(const std::string& path)
    {
        const Operation& op = GetParam();
        test::BitmapLayout spec;
        spec.width = op.width;
        spec.height = op.height;
        spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x / 8 + y / 5) % 60); };
        test::WriteBmp(path, spec);
        TBitmapStuff slot;
        EXPECT_FALSE(ReadBitmap(path, slot));
        if (slot.Status >= stFullSize)
            CountColors(slot);
        return slot;
    }

    // The bytes the operation writes to an ordinary, fresh target.
    std::vector<std::uint8_t> PlainResult()
    {
        test::TempDir dir;
        TBitmapStuff slot = Source(dir.file("source.bmp"));
        TBitmapStuff logo;
        TBitmapStuff* changed = nullptr;
        GetParam().run(slot, dir.file("result.bmp"), changed, logo);
        return test::ReadBytes(dir.file("result.bmp"));
    }
};

TEST_P(NoLostFiles, TheSourceAsItsOwnTargetIsReplacedByTheResult)
{
    test::TempDir dir;
    const std::string source = dir.file("source.bmp");
    TBitmapStuff slot = Source(source);
    TBitmapStuff logo;
    TBitmapStuff* changed = nullptr;
    GetParam().run(slot, source, changed, logo);
    EXPECT_EQ(test::ReadBytes(source), PlainResult());
    EXPECT_EQ(changed->FileName, source);
    EXPECT_EQ(FolderContent(dir.path()), std::set<std::string>{"source.bmp"});
}

TEST_P(NoLostFiles, ATargetNamedLikeTheTemporaryFileKeepsTheResult)
{
    test::TempDir dir;
    const std::string source = dir.file("source.bmp");
    TBitmapStuff slot = Source(source);
    const std::string target = TempFileName(source);
    TBitmapStuff logo;
    TBitmapStuff* changed = nullptr;
    GetParam().run(slot, target, changed, logo);
    EXPECT_EQ(test::ReadBytes(target), PlainResult());
    EXPECT_EQ(changed->FileName, target);
    EXPECT_EQ(FolderContent(dir.path()), (std::set<std::string>{"source.bmp", "source_temp.BMP"}));
}

TEST_P(NoLostFiles, AFileThatBearsTheTemporaryNameIsLeftAlone)
{
    test::TempDir dir;
    const std::string source = dir.file("source.bmp");
    TBitmapStuff slot = Source(source);
    const std::vector<std::uint8_t> precious = {'m', 'i', 'n', 'e'};
    test::WriteBytes(TempFileName(source), precious);
    TBitmapStuff logo;
    TBitmapStuff* changed = nullptr;
    GetParam().run(slot, dir.file("out.bmp"), changed, logo);
    EXPECT_EQ(test::ReadBytes(TempFileName(source)), precious);
    EXPECT_EQ(test::ReadBytes(dir.file("out.bmp")), PlainResult());
    EXPECT_EQ(FolderContent(dir.path()), (std::set<std::string>{"source.bmp", "source_temp.BMP", "out.bmp"}));
}

TEST_P(NoLostFiles, AFailureLeavesTargetSlotAndFolderAsTheyWere)
{
    test::TempDir dir;
    const std::string source = dir.file("source.bmp");
    TBitmapStuff slot = Source(source);
    const std::string target = dir.file("out.bmp");
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    test::WriteBytes(target, old);
    // The source loses most of its pixels after it was chosen.
    auto bytes = test::ReadBytes(source);
    bytes.resize(1078 + 1000);
    test::WriteBytes(source, bytes);

    TBitmapStuff logo;
    logo.FileName = dir.file("earlier.SYS");
    logo.Status = stAnimatedLogo;
    logo.ColorsPresent = 33;
    const TBitmapStuff slotBefore = slot;
    const TBitmapStuff logoBefore = logo;
    TBitmapStuff* changed = nullptr;
    try {
        GetParam().run(slot, target, changed, logo);
        FAIL() << "the short source went unnoticed";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
    EXPECT_EQ(test::ReadBytes(target), old);
    ExpectSameSlot(slot, slotBefore);
    ExpectSameSlot(logo, logoBefore);
    EXPECT_EQ(FolderContent(dir.path()), (std::set<std::string>{"source.bmp", "out.bmp"}));
}

int signalToRaise = 0;
void RaiseSignal() { ::raise(signalToRaise); }

// Stopped by a signal once the whole result is written but before it is
// synced and named: SIGTERM and SIGINT, with the unnamed temporary file
// and with the named one that file systems without unnamed files get.
TEST_P(NoLostFiles, ASignalHalfWayLeavesTargetAndFolderAsTheyWere)
{
    for (const bool unnamed : {true, false})
        for (const int sig : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed, " : "named, ") + sigabbrev_np(sig));
            test::TempDir dir;
            const std::string source = dir.file("source.bmp");
            TBitmapStuff slot = Source(source);
            const std::string target = dir.file("out.bmp");
            const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
            test::WriteBytes(target, old);
            const auto sourceBytes = test::ReadBytes(source);
            const test::ChildEnd end = test::RunChildToEnd([&]() -> std::string {
                AllowUnnamedTemporaryFiles(unnamed);
                signalToRaise = sig;
                SetAfterWriteHookForTests(RaiseSignal);
                TBitmapStuff logo;
                TBitmapStuff* changed = nullptr;
                GetParam().run(slot, target, changed, logo);
                return "the signal did not end the operation";
            });
            EXPECT_EQ(end.signal, sig) << end.said;
            EXPECT_EQ(test::ReadBytes(target), old);
            EXPECT_EQ(test::ReadBytes(source), sourceBytes);
            EXPECT_EQ(FolderContent(dir.path()), (std::set<std::string>{"source.bmp", "out.bmp"}));
        }
}

INSTANTIATE_TEST_SUITE_P(Operations, NoLostFiles, ::testing::ValuesIn(kOperations),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace glimmerly
