// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli install and uninstall: what they print and their exit codes
// (0 done, 1 refused, 2 a wrong command line), and the lock of another
// process, as a running emulator holds it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "fixtures/disk_images.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"

namespace glimmerly::test {
namespace {

// Every test gets a new fixture, and with it its own folder, floppy image and logo file, so what
// one test installs is not there for the next.
class InstallCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        volume_ = MakeFloppy(dir_.file("floppy.img"));
        BitmapLayout spec;
        spec.clrImportant = 10;
        WriteBmp(logo_, spec);
    }
    // Takes the arguments by value because it puts the tool's path in front of them; callers start
    // with the command name.
    CommandResult cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), CliPath());
        return RunCommand(args);
    }

    // Must stay the first member: logo_ is initialised from it, and members are built in the order
    // they are declared.
    TempDir dir_;
    TestVolume volume_;
    std::string logo_ = dir_.file("mine.sys");
};

// The steps build on each other: the first install finds no LOGO.SYS, the second finds the one
// just written and keeps it as LOGO.BAK, and uninstall needs that backup to put back.
TEST_F(InstallCli, InstallsThenUninstalls)
{
    const CommandResult installed = cli({"install", logo_, volume_.image});
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_EQ(installed.out, "LOGO.SYS is written to the FAT12 file system of " + volume_.image + ".\n");
    // Reads the file back out of the image, so the check does not rest on the printed message
    // alone.
    EXPECT_EQ(GetFile(volume_, "LOGO.SYS"), ReadBytes(logo_));

    const CommandResult again = cli({"install", logo_, volume_.image, "--name", "LOGO.SYS"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("kept as LOGO.BAK"), std::string::npos) << again.out;

    const CommandResult removed = cli({"uninstall", volume_.image});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_NE(removed.out.find("LOGO.BAK is put back as LOGO.SYS"), std::string::npos) << removed.out;
}

TEST_F(InstallCli, WrongCommandLinesExitWithTwo)
{
    const std::vector<std::vector<std::string>> wrong = {
        {"install", logo_},
        {"install", logo_, volume_.image, "extra"},
        {"install", logo_, volume_.image, "--partition", "5"},
        {"install", logo_, volume_.image, "--partition", "0"},
        {"install", logo_, volume_.image, "--partition", "one"},
        {"install", logo_, volume_.image, "--partition"},
        {"install", logo_, volume_.image, "--name", "WIN.COM"},
        {"install", logo_, volume_.image, "--force"},
        {"uninstall"},
        {"uninstall", volume_.image, "--name", "LOGO.BAK"},
    };
    // One comparison after the loop covers all the rows: a wrong command line must leave the image
    // byte for byte as it was.
    const auto before = ReadBytes(volume_.image);
    for (const auto& args : wrong) {
        const CommandResult r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args.back() << ": " << r.err;
        // The hint names the command that was typed, so each row has to begin with its command.
        EXPECT_NE(r.err.find("Try 'glimmerly-cli " + args[0] + " --help'"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(volume_.image), before);
    for (const char* command : {"install", "uninstall"}) {
        const CommandResult help = cli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find("--partition"), std::string::npos) << help.out;
    }
}

TEST_F(InstallCli, RefusalsExitWithOneAndNameTheImage)
{
    // The floppy is new here, so there is nothing to uninstall; this has to run before anything is
    // installed on it.
    const CommandResult nothing = cli({"uninstall", volume_.image});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.err.find("There is no LOGO.SYS"), std::string::npos) << nothing.err;

    const CommandResult missing = cli({"install", logo_, dir_.file("missing.img")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find(dir_.file("missing.img")), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("File not found"), std::string::npos) << missing.err;

    // The tool in another process meets our lock as it would meet QEMU's.
    // (The image is read before the lock is taken: closing any descriptor
    // of the file would drop this process's classic record lock.)
    const auto before = ReadBytes(volume_.image);
    // Open for writing as well, since fcntl grants a write lock only on a descriptor that can
    // write.
    const int fd = ::open(volume_.image.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // The braces zero l_start and l_len; counted from SEEK_SET, a length of 0 locks the whole file
    // however long it is.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLK does not wait: if the lock cannot be had, the test stops here instead of hanging.
    ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);
    // Has to run while fd is still open. Record locks belong to a process and are not inherited by
    // a child, so the tool meets this one as a stranger's.
    const CommandResult locked = cli({"install", logo_, volume_.image});
    ::close(fd);
    EXPECT_EQ(locked.exitCode, 1);
    // The holder is this test process, so its own process id is the one to be named.
    EXPECT_NE(locked.err.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos) << locked.err;
    EXPECT_NE(locked.err.find("Shut the emulator down first"), std::string::npos) << locked.err;
    EXPECT_EQ(ReadBytes(volume_.image), before);
}

}  // namespace
}  // namespace glimmerly::test
