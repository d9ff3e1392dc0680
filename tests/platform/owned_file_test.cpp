// SPDX-License-Identifier: GPL-3.0-or-later
// A file judged and read through one descriptor: what is read is the file
// that was looked at, whatever its name is given to meanwhile.
#include "platform/owned_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "platform/io_error.h"

namespace glimmerly {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ExaminedFile, ReadsTheFileItOpenedAfterItsNameLeadsElsewhere)
{
    test::TempDir dir;
    const std::string path = dir.file("journal");
    test::WriteBytes(path, {1, 2, 3, 4, 5, 6});
    std::optional<ExaminedFile> file = ExamineFile(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->identity().size, 6);
    EXPECT_TRUE(file->identity().regular);
    EXPECT_EQ(file->identity().owner, CurrentUserId());

    // Another file takes its name once the checks are made.
    test::WriteBytes(dir.file("other"), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_EQ(std::rename(dir.file("other").c_str(), path.c_str()), 0);
    EXPECT_EQ(file->readAt(0, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(file->readAt(4, 100), (Bytes{5, 6}));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(file->readAt(2, 2), (Bytes{3, 4}));
}

TEST(ExaminedFile, ReadsNoMoreThanItsSizeWhenOpened)
{
    test::TempDir dir;
    const std::string path = dir.file("growing");
    test::WriteBytes(path, {1, 2, 3});
    const std::optional<ExaminedFile> file = ExamineFile(path);
    ASSERT_TRUE(file);
    test::WriteBytes(path, {7, 7, 7, 7, 7, 7, 7, 7});  // the same file, rewritten longer
    EXPECT_EQ(file->readAt(0, 100), (Bytes{7, 7, 7}));
    EXPECT_EQ(file->readAt(3, 100), Bytes{});
    EXPECT_EQ(file->readAt(-1, 100), Bytes{});
    EXPECT_EQ(file->readAt(1, 0), Bytes{});
}

TEST(ExaminedFile, NothingThereALinkAndAFifo)
{
    test::TempDir dir;
    EXPECT_FALSE(ExamineFile(dir.file("missing")));

    test::WriteBytes(dir.file("target"), {1});
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
    EXPECT_THROW(ExamineFile(dir.file("link")), IoError);

    // Opened without waiting for a writer, and nothing read from it.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::optional<ExaminedFile> fifo = ExamineFile(dir.file("fifo"));
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->identity().regular);
    EXPECT_EQ(fifo->readAt(0, 10), Bytes{});
}

}  // namespace
}  // namespace glimmerly
