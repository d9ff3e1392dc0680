// SPDX-License-Identifier: GPL-3.0-or-later
// What a save that cannot finish leaves: on a full disk and under a file
// size limit the old settings file stays byte for byte as it was and the
// save says "Unable to write to" once; and what reading the largest
// settings file costs in memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "settings/ini_file.h"

namespace glimmerly {
namespace {

const std::string kSettings = "[MainForm]\nLeft=120\nTop=140\n\n[Settings]\nCanDo640x400=2\n";

std::string readText(const std::string& path)
{
    const auto b = test::ReadBytes(path);
    return {b.begin(), b.end()};
}

void writeText(const std::string& path, const std::string& text) { test::WriteBytes(path, {text.begin(), text.end()}); }

// Saves a change that makes the file larger; "" when the save failed once
// with the settings file's own message and left the file as it was.
std::string saveMustFailAndKeepTheFile(const std::string& path)
{
    IniFile ini(path);
    ini.setString("GenForm", "Shape", std::string(8192, 'x'));
    int failures = 0;
    try {
        ini.save();
    } catch (const IniWriteError& e) {
        ++failures;
        if (e.what() != "Unable to write to " + path)
            return std::string("the message was: ") + e.what();
    }
    if (failures != 1)
        return "the save did not fail";
    if (readText(path) != kSettings)
        return "the old file was changed: " + std::to_string(readText(path).size()) + " bytes now";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path() != path && entry.path().filename() != "filler")
            return "left behind: " + entry.path().string();
    return "";
}

TEST(IniFileFailedSave, AFullDiskLeavesTheOldFile)
{
    test::TempDir dir;
    const std::string mountPoint = dir.file("small");
    std::filesystem::create_directory(mountPoint);
    const std::string path = mountPoint + "/g.INI";
    // A 64 KiB tmpfs, mounted in a mount namespace of the child's own so
    // that it goes with the child.
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
                return "skip";
            writeText(path, kSettings);
            // Fill what is left of the disk.
            const int fd = ::open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
            const std::string block(4096, 'f');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            const int err = errno;
            ::close(fd);
            if (err != ENOSPC)
                return "the filler stopped with errno " + std::to_string(err);
            return saveMustFailAndKeepTheFile(path);
        },
        false);
    if (result == "skip")
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    EXPECT_EQ(result, "");
}

TEST(IniFileFailedSave, AFileSizeLimitLeavesTheOldFile)
{
    test::TempDir dir;
    const std::string path = dir.file("g.INI");
    writeText(path, kSettings);
    EXPECT_EQ(test::RunInChild([&] { return saveMustFailAndKeepTheFile(path); }, false, 4096), "");
    EXPECT_TRUE(readText(path) == kSettings);
}

TEST(IniFileMemory, TheLargestFileOfEmptyLinesIsReadWithinASmallMultipleOfItsSize)
{
    test::TempDir dir;
    const std::string path = dir.file("empty-lines.INI");
    writeText(path, std::string(static_cast<std::size_t>(kMaxSettingsFileBytes), '\n'));
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            IniFile ini(path);
            if (ini.problem())
                return "left alone: " + *ini.problem();
            if (ini.readString("Settings", "CanDo640x400"))
                return "found a value in empty lines";
            ini.setInteger("Settings", "CanDo640x400", 2);
            if (ini.readInteger("Settings", "CanDo640x400", 0) != 2)
                return "the value set is not read back";
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            constexpr long kLimitKiB = 64 * 1024;
            if (usage.ru_maxrss >= kLimitKiB)
                return "peak resident size " + std::to_string(usage.ru_maxrss / 1024) + " MB";
            return "";
        },
        false);
    EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace glimmerly
