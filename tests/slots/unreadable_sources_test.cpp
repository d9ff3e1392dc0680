// SPDX-License-Identifier: GPL-3.0-or-later
// Sources that are no plain readable bitmap file: a FIFO, a device that
// never ends, a folder, a file whose read fails. Each gets a message that
// names it and says what happened, at once: every case runs in a child
// under an alarm, so a reader that blocks fails the test instead of hanging.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "platform/io_error.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

// ReadBitmap's message for `path`, from a child that has 5 seconds.
std::string MessageWithin5Seconds(const std::string& path)
{
    return test::RunInChild(
        [&]() -> std::string {
            ::alarm(5);
            TBitmapStuff slot;
            const auto message = ReadBitmap(path, slot);
            if (!message)
                return "accepted";
            if (slot.Status != stEmpty)
                return "refused but not emptied";
            return *message;
        },
        false);
}

TEST(ReadBitmap, OddFilesAreRefusedAtOnceWithWhatTheyAre)
{
    test::TempDir dir;
    const std::string fifo = dir.file("f.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(dir.file("folder.bmp"));
    std::filesystem::create_directory(dir.file("red\x1b[31m.bmp"));

    const struct {
        const char* what;
        std::string path;
        std::string message;
    } cases[] = {
        {"a FIFO nobody writes", fifo, fifo + " is a FIFO, not a regular file."},
        {"a device that never ends", "/dev/zero", "/dev/zero is a device, not a regular file."},
        {"a folder", dir.file("folder.bmp"), dir.file("folder.bmp") + " is a folder, not a regular file."},
        {"a missing file", dir.file("gone.bmp"), "Unable to open file " + dir.file("gone.bmp")},
        // A name can neither break the message's line nor steer a terminal.
        {"a missing file named with a line break", dir.file("two\nlines.bmp"),
         "Unable to open file " + dir.file("two\\nlines.bmp")},
        {"a folder named with Escape", dir.file("red\x1b[31m.bmp"),
         dir.file("red\\x1B[31m.bmp") + " is a folder, not a regular file."},
        // A regular file whose every read fails with EIO: not "Unable to open".
        {"a failing read", "/proc/self/mem", "Unable to read file /proc/self/mem: Input/output error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageWithin5Seconds(c.path), c.message) << c.what;
}

TEST(InputFile, RefusesWhatIsNoRegularFileWithoutBlocking)
{
    test::TempDir dir;
    const std::string fifo = dir.file("f.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            ::alarm(5);
            try {
                InputFile in(fifo);
                return "opened";
            } catch (const IoError& e) {
                if (e.kind() != IoError::Kind::NotRegular || e.path() != fifo)
                    return std::string("wrong error: ") + e.what();
                return e.what();
            }
        },
        false);
    EXPECT_EQ(result, "is a FIFO, not a regular file");
}

}  // namespace
}  // namespace glimmerly
