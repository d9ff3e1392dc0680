// SPDX-License-Identifier: GPL-3.0-or-later
// Installs into the image formats of emulators, made by qemu-img from a
// partitioned FAT16 disk: afterwards qemu-img finds the image clean, its
// raw disk holds the logo and the old files, and what the format keeps of
// its own (UUIDs, snapshots, backing files) is as it was. An image another
// QEMU holds, a format QEMU only reads and a machine without FUSE are
// refused, the image untouched. After every case nothing is left mounted
// and no server or FUSE driver runs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "diskimage/change_shadow.h"
#include "diskimage/disk_image_error.h"
#include "diskimage/emulator_image.h"
#include "diskimage/fat_volume.h"
#include "diskimage/held_image.h"
#include "diskimage/image_container.h"
#include "diskimage/install_journal.h"
#include "diskimage/install_logo.h"
#include "diskimage/install_question.h"
#include "diskimage/mtools.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/disk_images.h"
#include "fixtures/emulator_probe.h"
#include "fixtures/run_command.h"
#include "platform/supervised_process.h"

extern char** environ;

namespace glimmerly::test {
namespace {

std::string ToolsMissing()
{
    for (const char* tool : {"/usr/bin/qemu-img", "/usr/bin/qemu-nbd"})
        if (!HaveProgram(tool))
            return std::string(tool) + " is missing";
    return EmulatorMountProblem();
}

// Every case runs with TMPDIR in a folder of its own, so that what it
// leaves mounted or running can be told from what other tests do.
class EmulatorImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = ToolsMissing(); !missing.empty())
            GTEST_SKIP() << "cannot mount emulator images here: " << missing;
        std::filesystem::create_directory(scratch_);
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", scratch_.c_str(), 1);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            EXPECT_EQ(LeftOver(scratch_), std::vector<std::string>{});
            if (oldTmp_)
                ::setenv("TMPDIR", oldTmp_->c_str(), 1);
            else
                ::unsetenv("TMPDIR");
        }
    }

    // A 32 MiB disk with one FAT16 partition and two files, raw.
    TestVolume RawDisk(const std::string& name)
    {
        TestVolume raw = MakePartitionedFat(dir_.file(name), 32, 16, "6");
        PutFile(raw, "README.TXT", readme_);
        PutFile(raw, "SUB/INNER.DAT", inner_);
        return raw;
    }

    // The image's disk as a raw file, for mtools and fsck.fat to look at.
    TestVolume RawOf(const std::string& image, const std::string& name)
    {
        MustRun({"qemu-img", "convert", "-O", "raw", image, dir_.file(name)});
        return TestVolume{dir_.file(name), kPartitionStart, 31 * kMiB};
    }

    void ExpectInstalled(const std::string& image, const std::string& logo, const std::string& label)
    {
        const CommandResult check = RunCommand({"qemu-img", "check", image});
        // 63: a format qemu-img has no check for (VHD); its disk is checked below.
        const bool noCheck = check.exitCode == 63 && check.err.find("does not support checks") != std::string::npos;
        EXPECT_TRUE(check.exitCode == 0 || noCheck) << label << ": " << check.out << check.err;
        const TestVolume after = RawOf(image, "after-" + label + ".img");
        EXPECT_EQ(GetFile(after, "LOGO.SYS"), ReadBytes(logo)) << label;
        EXPECT_EQ(GetFile(after, "README.TXT"), readme_) << label;
        EXPECT_EQ(GetFile(after, "SUB/INNER.DAT"), inner_) << label;
        EXPECT_EQ(FsckProblems(after), "") << label;
        EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image))) << label;
    }

    TempDir dir_;
    std::string scratch_ = dir_.file("tmp");
    std::optional<std::string> oldTmp_;
    std::vector<std::uint8_t> readme_ = SomeBytes(5000, 1);
    std::vector<std::uint8_t> inner_ = SomeBytes(70000, 2);
};

std::vector<std::uint8_t> Bytes(const std::string& path, std::size_t at, std::size_t count)
{
    const auto all = ReadBytes(path);
    return {all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

struct FormatCase {
    const char* label;
    // Makes the image from the raw disk; returns what must stay as it was
    // (checked after the install), as a function to call then.
    std::function<std::function<void()>(const std::string& raw, const std::string& image, const TempDir& dir)> make;
    const char* extension;
    const char* shown;  // the format as the question names it
};

std::function<void()> Nothing()
{
    return [] {};
}

const FormatCase kFormats[] = {
    {"qcow2",
     [](const std::string& raw, const std::string& image, const TempDir&) {
         MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw, image});
         return Nothing();
     },
     "qcow2", "qcow2"},
    {"qcow2 with an internal snapshot",
     [](const std::string& raw, const std::string& image, const TempDir& dir) {
         MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw, image});
         MustRun({"qemu-img", "snapshot", "-c", "before", image});
         return std::function<void()>([image, &dir] {
             const CommandResult list = RunCommand({"qemu-img", "snapshot", "-l", image});
             EXPECT_NE(list.out.find("before"), std::string::npos) << list.out;
             MustRun({"qemu-img", "snapshot", "-a", "before", image});
             MustRun({"qemu-img", "convert", "-O", "raw", image, dir.file("restored.img")});
             const TestVolume restored{dir.file("restored.img"), kPartitionStart, 31 * kMiB};
             const auto names = RootNames(restored);
             EXPECT_EQ(std::find(names.begin(), names.end(), "LOGO.SYS"), names.end());
             EXPECT_NE(std::find(names.begin(), names.end(), "README.TXT"), names.end());
         });
     },
     "qcow2", "qcow2"},
    {"qcow2 over a backing file",
     [](const std::string& raw, const std::string& image, const TempDir& dir) {
         const std::string base = dir.file("base.qcow2");
         MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw, base});
         // A relative backing name, as qemu-img writes it: found beside the image.
         MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-b", "base.qcow2", "-F", "qcow2", image});
         const auto before = ReadBytes(base);
         return std::function<void()>([base, before] { EXPECT_EQ(ReadBytes(base), before); });
     },
     "qcow2", "qcow2"},
    {"vdi",
     [](const std::string& raw, const std::string& image, const TempDir&) {
         MustRun({"qemu-img", "convert", "-f", "raw", "-O", "vdi", raw, image});
         const auto uuid = Bytes(image, 392, 16);
         return std::function<void()>([image, uuid] { EXPECT_EQ(Bytes(image, 392, 16), uuid); });
     },
     "vdi", "VDI (VirtualBox)"},
    {"vmdk monolithicSparse",
     [](const std::string& raw, const std::string& image, const TempDir&) {
         MustRun({"qemu-img", "convert", "-f", "raw", "-O", "vmdk", "-o", "subformat=monolithicSparse", raw, image});
         return Nothing();
     },
     "vmdk", "VMDK"},
    {"dynamic vhd",
     [](const std::string& raw, const std::string& image, const TempDir&) {
         MustRun({"qemu-img", "convert", "-f", "raw", "-O", "vpc", "-o", "subformat=dynamic", raw, image});
         // The unique id, in the copy of the footer the image starts with.
         const auto id = Bytes(image, 68, 16);
         return std::function<void()>([image, id] { EXPECT_EQ(Bytes(image, 68, 16), id); });
     },
     "vhd", "dynamic VHD"},
    {"vhdx",
     [](const std::string& raw, const std::string& image, const TempDir&) {
         MustRun({"qemu-img", "convert", "-f", "raw", "-O", "vhdx", raw, image});
         return Nothing();
     },
     "vhdx", "VHDX"},
};

TEST_F(EmulatorImage, InstallKeepsEachFormatsOwnBookkeeping)
{
    const TestVolume raw = RawDisk("raw.img");
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    for (const FormatCase& format : kFormats) {
        SCOPED_TRACE(format.label);
        const std::string image =
            dir_.file(std::string("disk-") + std::to_string(&format - kFormats) + "." + format.extension);
        const std::function<void()> unchanged = format.make(raw.image, image, dir_);

        const LogoInstallPlan asked = PlanLogoInstall(image, {});
        EXPECT_EQ(asked.volume.partition, 1);
        EXPECT_EQ(asked.volume.imageFormat, format.shown);
        EXPECT_EQ(asked.backupName, "");
        EXPECT_EQ(InstallQuestion(asked.volume, "LOGO.SYS"), "Write LOGO.SYS to partition 1 (FAT16) of " +
                                                                 std::filesystem::path(image).filename().string() +
                                                                 " (a " + format.shown + " image)?");
        const LogoInstallResult result = InstallLogo(logo, image, {});
        EXPECT_EQ(result.volume.where(), "partition 1 (FAT16)");
        EXPECT_NE(result.message().find(std::filesystem::path(image).filename().string()), std::string::npos)
            << result.message();
        EXPECT_EQ(LeftOver(scratch_), std::vector<std::string>{});
        ExpectInstalled(image, logo, format.label);
        // A second install's question, read through QEMU too, names the backup to come.
        EXPECT_EQ(PlanLogoInstall(image, {}).backupName, "LOGO.BAK");
        unchanged();
    }
}

TEST_F(EmulatorImage, UninstallPutsTheBackupBackInAQcow2)
{
    const TestVolume raw = RawDisk("raw.img");
    PutFile(raw, "LOGO.SYS", SomeBytes(129078, 9));
    const std::string image = dir_.file("disk.qcow2");
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw.image, image});
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    EXPECT_EQ(InstallLogo(logo, image, {}).backupName, "LOGO.BAK");
    const LogoUninstallResult back = UninstallLogo(image, {});
    EXPECT_EQ(back.restoredFrom, "LOGO.BAK");
    EXPECT_EQ(GetFile(RawOf(image, "back.img"), "LOGO.SYS"), SomeBytes(129078, 9));
}

TEST_F(EmulatorImage, AnImageAnotherQemuServesIsRefusedUntouched)
{
    const TestVolume raw = RawDisk("raw.img");
    const std::string image = dir_.file("held.qcow2");
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw.image, image});
    const auto before = ReadBytes(image);
    const std::string socket = scratch_ + "/emulator.sock";
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        SupervisedProcess emulator({"qemu-nbd", "-f", "qcow2", "--socket=" + socket, "--persistent", image}, env);
        ASSERT_TRUE(emulator.started());
        for (int i = 0; i < 2000 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(std::filesystem::exists(socket)) << emulator.output();

        const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
        // The look through QEMU, the question before an install, the install.
        for (const int way : {0, 1, 2}) {
            try {
                if (way == 0)
                    FindFatVolume(image, 0);
                else if (way == 1)
                    PlanLogoInstall(image, {});
                else
                    InstallLogo(logo, image, {});
                ADD_FAILURE() << "a held image was taken (way " << way
                              << "); the other server runs: " << emulator.running() << " " << emulator.output();
            } catch (const DiskImageError& e) {
                EXPECT_NE(
                    std::string(e.what()).find("held by another program, most likely an emulator: shut it down first"),
                    std::string::npos)
                    << e.what();
            }
        }
        EXPECT_EQ(LeftOver(scratch_ + "/glimmerly-image-"), std::vector<std::string>{});
        emulator.end();
    }
    EXPECT_EQ(ReadBytes(image), before);
    EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image)));
}

TEST_F(EmulatorImage, FormatsQemuOnlyReadsAreRefusedWithTheirReason)
{
    const TestVolume raw = RawDisk("raw.img");
    struct ReadOnlyCase {
        const char* label;
        std::vector<std::string> convert;  // the image's path follows
        const char* reason;
    };
    const ReadOnlyCase cases[] = {
        {"stream-optimised vmdk",
         {"qemu-img", "convert", "-f", "raw", "-O", "vmdk", "-o", "subformat=streamOptimized", raw.image},
         "stream-optimised VMDK"},
        {"compressed qcow2", {"qemu-img", "convert", "-c", "-f", "raw", "-O", "qcow2", raw.image}, "compressed qcow2"},
        {"encrypted qcow2",
         {"qemu-img", "convert", "--object", "secret,id=sec0,data=secret", "-f", "raw", "-O", "qcow2", "-o",
          "encrypt.format=luks,encrypt.key-secret=sec0,encrypt.iter-time=10", raw.image},
         "encrypted qcow2"},
    };
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string image = dir_.file(std::string("ro-") + std::to_string(&c - cases) + ".img");
        std::vector<std::string> argv = c.convert;
        argv.push_back(image);
        // LUKS times its key derivation by the thread's CPU time, and on a
        // busy machine qemu-img now and then fails with "Unable to get
        // accurate CPU usage": making the fixture again is enough.
        for (int attempt = 1;; ++attempt) {
            try {
                MustRun(argv);
                break;
            } catch (const std::exception&) {
                if (attempt == 5)
                    throw;
            }
        }
        const auto before = ReadBytes(image);
        try {
            InstallLogo(logo, image, {});
            ADD_FAILURE() << "written";
        } catch (const DiskImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadBytes(image), before);
        EXPECT_EQ(LeftOver(scratch_), std::vector<std::string>{});
    }
}

TEST_F(EmulatorImage, ADifferencingVhdIsRefusedWithItsReason)
{
    // qemu-img makes no differencing VHD; a dynamic one with its disk type
    // (in both copies of the footer) set to differencing stands for one.
    const TestVolume raw = RawDisk("raw.img");
    const std::string image = dir_.file("child.vhd");
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "vpc", "-o", "subformat=dynamic", raw.image, image});
    auto bytes = ReadBytes(image);
    bytes[63] = 4;
    bytes[bytes.size() - 512 + 63] = 4;
    std::ofstream(image, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    try {
        InstallLogo(WriteSeededLogo(dir_, "logo.sys", 3), image, {});
        ADD_FAILURE() << "written";
    } catch (const DiskImageError& e) {
        EXPECT_NE(std::string(e.what()).find("differencing VHD"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("merge it into its parent"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(image), bytes);
}

TEST_F(EmulatorImage, WithoutTheMountToolsTodaysRefusalSaysWhatIsMissing)
{
    const TestVolume raw = RawDisk("raw.img");
    const std::string image = dir_.file("disk.qcow2");
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw.image, image});
    const auto before = ReadBytes(image);
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", dir_.file("nowhere").c_str(), 1);
    std::string message;
    try {
        InstallLogo(logo, image, {});
    } catch (const DiskImageError& e) {
        message = e.what();
    }
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_NE(message.find("is a qcow2 image; only raw disk images and fixed VHDs can be written"), std::string::npos)
        << message;
    EXPECT_NE(message.find("qemu-img convert -O raw"), std::string::npos) << message;
    EXPECT_NE(message.find("qemu-utils libnbd-bin fuse3"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(image), before);
}

// qemu-nbd's socket file is there from its bind, a moment before it listens;
// an nbdfuse that connects in that moment is refused. Here the first nbdfuse
// is refused every time, as on a machine busy enough to hit the moment.
TEST_F(EmulatorImage, AConnectionRefusedBeforeQemuListensIsTriedAgain)
{
    const TestVolume raw = RawDisk("raw.img");
    const std::string image = dir_.file("disk.qcow2");
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw.image, image});
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    const std::string early = dir_.file("early-nbdfuse");
    const std::string starts = dir_.file("starts");
    std::filesystem::create_directories(early);
    {
        std::ofstream script(early + "/nbdfuse");
        script << "#!/bin/sh\necho start >> '" << starts << "'\n"
               << "if [ $(wc -l < '" << starts << "') -eq 1 ]; then\n"
               << "  echo 'nbdfuse: connect: Connection refused' >&2; exit 1\nfi\n"
               << "exec /usr/bin/nbdfuse \"$@\"\n";
    }
    std::filesystem::permissions(early + "/nbdfuse", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (early + ":" + path).c_str(), 1);
    std::string failure;
    try {
        InstallLogo(logo, image, {});
    } catch (const DiskImageError& e) {
        failure = e.what();
    }
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadBytes(starts).size(), std::string("start\nstart\n").size());
    ExpectInstalled(image, logo, "qcow2");
    EXPECT_EQ(LeftOver(scratch_), std::vector<std::string>{});
}

// Starts glimmerly-cli install in a process group of its own, with an mcopy
// on its PATH that first leaves the file `marker` and waits a while: the
// image is held and mounted, and the change is being made on its shadow.
// Sends `signal` once the marker is there and returns the wait status.
int InstallSignalledMidChange(const TempDir& dir, const std::string& logo, const std::string& image, int signal)
{
    const std::string slow = dir.file("slow-mtools");
    const std::string marker = dir.file("renaming");
    std::filesystem::create_directories(slow);
    std::filesystem::remove(marker);
    {
        std::ofstream script(slow + "/mcopy");
        script << "#!/bin/sh\n: > '" << marker << "'\nsleep 1\nexec /usr/bin/mcopy \"$@\"\n";
    }
    std::filesystem::permissions(slow + "/mcopy", std::filesystem::perms::owner_all);
    const std::string path = slow + ":" + std::getenv("PATH");
    const std::string cli = CliPath();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::setenv("PATH", path.c_str(), 1);
        ::execlp(cli.c_str(), cli.c_str(), "install", logo.c_str(), image.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    bool sent = false;
    for (;;) {
        if (!sent && std::filesystem::exists(marker)) {
            ::kill(pid, signal);
            sent = true;
        }
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(sent) << "the install never reached its copy";
    return status;
}

// glimmerly-cli install killed by SIGKILL in the middle of the change, which
// is then being made on the shadow: the image is untouched, no journal is
// left, and the next install goes through.
TEST_F(EmulatorImage, SigkillMidInstallIntoQcow2LeavesItForTheNextInstall)
{
    const TestVolume raw = RawDisk("raw.img");
    const std::string image = dir_.file("killed.qcow2");
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw.image, image});
    const int status = InstallSignalledMidChange(dir_, logo, image, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image)));

    // The helpers end once their parent is gone; a mount they had no time
    // to take down is the next install's to clear away.
    const auto running = [&] {
        const auto left = LeftOver(scratch_);
        return std::any_of(left.begin(), left.end(), [](const std::string& l) { return l.rfind("running", 0) == 0; });
    };
    for (int i = 0; i < 1000 && running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(running());

    const LogoInstallResult result = InstallLogo(logo, image, {});
    EXPECT_EQ(result.message().find("was undone"), std::string::npos) << result.message();
    EXPECT_EQ(LeftOver(scratch_), std::vector<std::string>{});
    ExpectInstalled(image, logo, "killed");
    const auto names = RootNames(RawOf(image, "names.img"));
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("LOGO.", 0) == 0; }),
              1)
        << "only the one LOGO.SYS, no half-made file beside it";
}

// A journal left by a change cut short while it was written into a qcow2
// image (through qemu-nbd and nbdfuse) is played back by the next install.
TEST_F(EmulatorImage, AJournalLeftOnQcow2IsUndoneByTheNextInstall)
{
    const TestVolume raw = RawDisk("raw.img");
    const std::string image = dir_.file("left.qcow2");
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw.image, image});
    {
        HeldImage held(image);
        const FatVolume found = FindFatVolume(HeldImageBytes(held.image(), image), 0);
        const ChangeShadow shadow(held.image(), found);
        FatRootFolder(found, shadow.fd()).copyIn(SomeBytes(20000, 4), "HALF.NEW", "HALF.NEW");
        InstallJournal journal(held.image(), image, held.identity(), "install of LOGO.SYS", shadow);
        journal.apply();
    }
    ASSERT_TRUE(std::filesystem::exists(JournalPathFor(image)));
    const LogoInstallResult result = InstallLogo(logo, image, {});
    EXPECT_NE(result.message().find("An interrupted install of LOGO.SYS on " + image + " was undone"),
              std::string::npos)
        << result.message();
    ExpectInstalled(image, logo, "left");
    const auto names = RootNames(RawOf(image, "names.img"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "HALF.NEW"), 0) << "the half-made file is gone";
}

// SIGTERM, SIGINT or SIGHUP in the middle of an install: the change is
// finished, the disk unmounted and the server ended, and only then does the
// program end as the signal asks.
TEST_F(EmulatorImage, EndSignalsMidInstallLeaveNothingMountedOrRunning)
{
    const TestVolume raw = RawDisk("raw.img");
    const std::string image = dir_.file("signalled.qcow2");
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw.image, image});
        const int status = InstallSignalledMidChange(dir_, logo, image, signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(LeftOver(scratch_), std::vector<std::string>{});
        ExpectInstalled(image, logo, "signalled");
    }
}

}  // namespace
}  // namespace glimmerly::test
