// SPDX-License-Identifier: GPL-3.0-or-later
// The block buffering of InputFile and OutputFile must be invisible: any
// order of positioned writes and reads gives what unbuffered I/O would.
// A ScratchFile reads back what was written where, zeros elsewhere, and
// leaves nothing in its folder.
#include <gtest/gtest.h>
#include <filesystem>
#include <random>

#include "fixtures/bmp_builder.h"
#include "platform/binary_file.h"
#include "platform/io_error.h"

namespace glimmerly {
namespace {

// Runs the buffered file classes against plain byte vectors that model what the disk should hold.
// Pattern makes lists of offset and size; the main test writes one list through OutputFile and
// into the vector, closes the file, compares the two, and then reads a further list through
// InputFile. The other tests cover the write position and ScratchFile, whose gaps and space past
// the end must read as zeros. The generators have fixed seeds, so a failure can be repeated with
// the same library.
struct Access {
    std::int64_t offset;
    std::size_t size;
};

// The random kinds draw from the caller's generator and advance it, so a second call with the same
// kind gives other accesses. An unknown kind gives an empty list, with which the test would check
// next to nothing.
std::vector<Access> pattern(const std::string& kind, std::mt19937& rng)
{
    std::vector<Access> out;
    const std::size_t row = 320;
    if (kind == "forward")
        for (std::int64_t r = 0; r < 400; ++r)
            out.push_back({1078 + r * 320, row});
    if (kind == "backward")
        for (std::int64_t r = 399; r >= 0; --r)
            out.push_back({1078 + r * 320, row});
    if (kind == "pairs backward")  // two rows at a time, top first, as doubling writes them
        for (std::int64_t r = 399; r >= 1; r -= 2) {
            out.push_back({1078 + r * 320, row});
            out.push_back({1078 + (r - 1) * 320, row});
        }
    if (kind == "random") {
        std::uniform_int_distribution<std::int64_t> off(0, 300000);
        std::uniform_int_distribution<std::size_t> len(1, 70000);
        for (int i = 0; i < 300; ++i)
            out.push_back({off(rng), len(rng)});
    }
    if (kind == "scattered rows") {
        std::uniform_int_distribution<std::int64_t> r(0, 399);
        // Rows may repeat and others may be left out, so this kind has both overwrites and holes.
        for (int i = 0; i < 1000; ++i)
            out.push_back({1078 + r(rng) * 320, row});
    }
    return out;
}

TEST(BufferedFiles, AnyOrderOfWritesAndReadsMatchesAPlainCopy)
{
    test::TempDir dir;
    std::mt19937 rng(1234);
    for (const std::string kind : {"forward", "backward", "pairs backward", "random", "scattered rows"}) {
        SCOPED_TRACE(kind);
        const std::vector<Access> accesses = pattern(kind, rng);
        std::vector<std::uint8_t> expected;
        {
            OutputFile out(dir.file("w.bin"), false);
            // Runs on across the accesses and wraps at 256. Neighbouring rows of 320 bytes
            // therefore start 64 apart, at 1, 65, 129 and so on, and a row put in its neighbour's
            // place is noticed.
            std::uint8_t value = 0;
            for (const Access& a : accesses) {
                std::vector<std::uint8_t> bytes(a.size);
                for (auto& b : bytes)
                    b = ++value;
                out.writeAt(a.offset, bytes);
                const auto end = static_cast<std::size_t>(a.offset) + a.size;
                // Growing the vector fills it with zeros, which is what the file must hold where
                // nothing was written, such as before offset 1078. Later writes copy over earlier
                // ones, so the newest bytes win.
                if (expected.size() < end)
                    expected.resize(end);
                std::copy(bytes.begin(), bytes.end(), expected.begin() + a.offset);
            }
            // Buffered blocks have to reach the file before ReadBytes opens it separately.
            out.syncAndClose();
        }
        ASSERT_EQ(test::ReadBytes(dir.file("w.bin")), expected);

        const InputFile in(dir.file("w.bin"));
        // For the random kinds these are new places, unrelated to the write order, and some can
        // reach past the end.
        for (const Access& a : pattern(kind, rng)) {
            std::vector<std::uint8_t> got(a.size);
            // An offset past the end is cut back to the file's size, which makes the available
            // count 0 and keeps the subtraction below from wrapping.
            const auto start =
                static_cast<std::size_t>(std::min<std::int64_t>(a.offset, static_cast<std::int64_t>(expected.size())));
            const std::size_t available = std::min(a.size, expected.size() - start);
            ASSERT_EQ(in.readSomeAt(a.offset, got), available) << a.offset;
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(available),
                                   expected.begin() + static_cast<std::ptrdiff_t>(start)))
                << a.offset;
            if (available < a.size) {
                // Where readSomeAt returns a short count, readAt must throw.
                EXPECT_THROW(in.readAt(a.offset, got), IoError);
            }
        }
    }
}

TEST(BufferedFiles, SequentialWriteFollowsThePosition)
{
    test::TempDir dir;
    OutputFile out(dir.file("s.bin"), false);
    out.write(std::vector<std::uint8_t>{1, 2, 3});
    // writeAt replaces the 2 but leaves the sequential position at 3, so the 4 is appended. Had
    // the position moved to 2, the file would be 1, 9, 4.
    out.writeAt(1, std::vector<std::uint8_t>{9});
    out.write(std::vector<std::uint8_t>{4});
    out.close();
    EXPECT_EQ(test::ReadBytes(dir.file("s.bin")), (std::vector<std::uint8_t>{1, 9, 3, 4}));
}

bool FolderEmpty(const std::string& folder) { return std::filesystem::is_empty(folder); }

TEST(ScratchFiles, ReadBackWhatWasWrittenZerosElsewhereAndLeaveNothing)
{
    test::TempDir dir;
    std::mt19937 rng(7);
    std::vector<std::uint8_t> model;
    {
        ScratchFile f(dir.path());
        // Blocks far apart leave a hole between them; reads reach past the end.
        std::uniform_int_distribution<std::int64_t> off(0, 3'000'000);
        std::uniform_int_distribution<std::size_t> len(1, 300'000);
        for (int i = 0; i < 40; ++i) {
            const std::int64_t at = off(rng);
            std::vector<std::uint8_t> bytes(len(rng));
            // Setting the lowest bit makes each written byte odd and thus non-zero, so data can't
            // pass for a hole.
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(rng() | 1);
            f.writeAt(at, bytes);
            if (model.size() < static_cast<std::size_t>(at) + bytes.size())
                model.resize(static_cast<std::size_t>(at) + bytes.size());
            std::copy(bytes.begin(), bytes.end(), model.begin() + at);
        }
        // The size is the furthest end of any write, holes included.
        EXPECT_EQ(f.size(), static_cast<std::int64_t>(model.size()));
        for (int i = 0; i < 60; ++i) {
            // Every third read is moved on by 1,000,000 and can start as far as 4,000,000, while
            // the file can't be longer than 3,300,000.
            const std::int64_t at = off(rng) + (i % 3 == 0 ? 1'000'000 : 0);
            // 0xAA is neither odd nor zero, so a byte that readAt leaves unfilled matches no
            // expected value.
            std::vector<std::uint8_t> got(len(rng), 0xAA);
            f.readAt(at, got);
            for (std::size_t k = 0; k < got.size(); ++k) {
                const std::size_t m = static_cast<std::size_t>(at) + k;
                // Past the end zeros are expected and no error, unlike InputFile's readAt.
                ASSERT_EQ(got[k], m < model.size() ? model[m] : 0) << "at " << m;
            }
        }
#ifndef _WIN32  // Windows gives it a name until it is closed
        // Checked while the file is still open: it has no name in the folder even then.
        EXPECT_TRUE(FolderEmpty(dir.path()));
#endif
    }
    EXPECT_TRUE(FolderEmpty(dir.path()));
    try {
        ScratchFile missing(dir.file("missing"));
        ADD_FAILURE() << "made in a folder that is not there";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoError::Kind::OpenFailed);
        // The error names the folder that was asked for.
        EXPECT_EQ(e.path(), dir.file("missing"));
    }
}

}  // namespace
}  // namespace glimmerly
