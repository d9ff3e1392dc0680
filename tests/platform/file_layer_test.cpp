// SPDX-License-Identifier: GPL-3.0-or-later
// What the file layer must do the same on every system: bytes come back as
// written (a 0x1A byte is no end of file), offsets past 4 GiB's 32-bit half
// work, a UTF-8 name is the name on disk, a replaced target takes the new
// bytes with nothing left beside it, and two files are told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fixtures/bmp_builder.h"
#include "platform/binary_file.h"
#include "platform/file_status.h"
#include "platform/folder_list.h"
#include "platform/replace_file.h"

namespace glimmerly {
namespace {

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    OutputFile out(path, false);
    out.write(bytes);
    out.syncAndClose();
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    InputFile in(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.size()));
    in.readAt(0, bytes);
    return bytes;
}

TEST(FileLayer, EveryByteValueComesBackAsWrittenAndNoLineEndChanges)
{
    test::TempDir dir;
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<std::uint8_t>(b));
    bytes.insert(bytes.begin(), {0x1A, '\n', '\r', 0x1A});
    const std::string path = dir.file("bytes.BMP");
    writeFile(path, bytes);
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(test::ReadBytes(path), bytes);
}

TEST(FileLayer, OffsetsBeyondFourGibibytesReachTheEndOfASparseFile)
{
    test::TempDir dir;
    const std::string path = dir.file("sparse.bin");
    constexpr std::int64_t kEnd = 3LL * 1024 * 1024 * 1024 + 7;  // past 2^31 and 2^32's half
    const std::vector<std::uint8_t> tail = {0x1A, 0xFF, 0x00, 0x42};
    {
        OutputFile out(path, false);
        out.writeAt(kEnd - static_cast<std::int64_t>(tail.size()), tail);
        out.close();
    }
    InputFile in(path);
    EXPECT_EQ(in.size(), kEnd);
    std::vector<std::uint8_t> back(tail.size());
    in.readAt(kEnd - static_cast<std::int64_t>(tail.size()), back);
    EXPECT_EQ(back, tail);
    std::vector<std::uint8_t> past(1);
    EXPECT_EQ(in.readSomeAt(kEnd, past), 0u);
}

TEST(FileLayer, AUtf8NameIsTheNameOnDiskAndAReplacedTargetLeavesNothingBeside)
{
    test::TempDir dir;
    const std::string name = "logo-\xC3\xA4\xC3\xB6\xE6\x97\xA5\xE6\x9C\xAC.BMP";  // logo-äö日本.BMP
    const std::string target = dir.file(name);
    const std::vector<std::uint8_t> first = {1, 2, 3};
    const std::vector<std::uint8_t> second = {9, 8, 7, 6, 5};
    for (const auto* bytes : {&first, &second}) {
        ReplaceFile(TempFileName(target), target, [&](OutputFile& out) { out.write(*bytes); });
        EXPECT_TRUE(FileExists(target));
        EXPECT_EQ(readFile(target), *bytes);
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{name});
    }
}

TEST(FileLayer, TwoFilesAreToldApartAndOneFileIsItself)
{
    test::TempDir dir;
    const std::string a = dir.file("a.BMP");
    const std::string b = dir.file("b.BMP");
    writeFile(a, {1});
    writeFile(b, {1});
    EXPECT_FALSE(SameFileIdentity(a, b));
    EXPECT_TRUE(SameFileIdentity(a, a));
    EXPECT_TRUE(SameFileIdentity(a, dir.path() + "/./a.BMP"));
    EXPECT_FALSE(SameFileIdentity(a, dir.file("missing.BMP")));
}

}  // namespace
}  // namespace glimmerly
