// SPDX-License-Identifier: GPL-3.0-or-later
// Images made to make an install write, or read into the image, files
// other than the image: data files, extents, backing files of another
// owner or more private than the image, protocol backing names. Each is
// made with qemu-img or a few lines here, installed into by glimmerly-cli,
// and refused with its reason named; afterwards every file in the test's
// folders is as it was (sha256), nothing runs or stays mounted, and the
// temporary folder is empty. A user's own backing file in another folder
// still serves, unchanged. Then qemu-nbd's own failures, each in its words.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "diskimage/install_journal.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/disk_images.h"
#include "fixtures/emulator_probe.h"
#include "fixtures/run_command.h"
#include "platform/supervised_process.h"

extern char** environ;

namespace glimmerly::test {
namespace {

namespace fs = std::filesystem;

// Every file below `folder` with its sha256, the folder `skip` left out.
std::map<std::string, std::string> Sums(const std::string& folder, const std::string& skip)
{
    std::map<std::string, std::string> sums;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (path.rfind(skip, 0) == 0 || !entry.is_regular_file())
            continue;
        const CommandResult sum = RunCommand({"sha256sum", path});
        sums[path] = sum.out.substr(0, 64);
    }
    return sums;
}

// A VMDK of one header sector whose capacity is 0 and whose embedded
// descriptor names `extents` (sectors, file name): QEMU then takes the
// descriptor's extents for the disk.
void WriteEmbeddedDescriptorVmdk(const std::string& path, const std::vector<std::pair<int, std::string>>& extents)
{
    std::string descriptor = "# Disk DescriptorFile\nversion=1\nCID=fffffffe\nparentCID=ffffffff\n"
                             "createType=\"monolithicFlat\"\n\n";
    for (const auto& [sectors, name] : extents)
        descriptor += "RW " + std::to_string(sectors) + " FLAT \"" + name + "\" 0\n";
    descriptor += "\nddb.virtualHWVersion = \"4\"\n";
    std::vector<std::uint8_t> bytes(512 + 20 * 512, 0);
    const auto put = [&](std::size_t at, std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, 0x564d444b, 4);  // "KDMV"
    put(4, 1, 4);           // version
    put(8, 3, 4);           // flags
    put(12, 0, 8);          // capacity: none of its own
    put(20, 128, 8);        // grain size
    put(28, 1, 8);          // descriptor at sector 1
    put(36, 20, 8);         // of 20 sectors
    put(44, 512, 4);        // grain table entries
    const char check[] = "\n \r\n";
    std::copy(check, check + 4, bytes.begin() + 73);
    std::copy(descriptor.begin(), descriptor.end(), bytes.begin() + 512);
    WriteBytes(path, bytes);
}

// No byte that would move, colour or command a terminal, line breaks aside.
bool HasControlCharacter(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// A 32 MiB disk with a FAT16 partition holding a file: what an install
// that was not refused would write into.
std::string FatDisk(const std::string& path)
{
    const TestVolume disk = MakePartitionedFat(path, 32, 16, "6");
    PutFile(disk, "README.TXT", SomeBytes(5000, 1));
    return path;
}

std::string Qcow2Of(const std::string& raw, const std::string& image)
{
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw, image});
    return image;
}

// A qcow2 in "images" over a FAT disk in "other", given by its full name.
std::string OverBacking(const TempDir& dir)
{
    const std::string base = Qcow2Of(FatDisk(dir.file("other/base.img")), dir.file("other/base.qcow2"));
    fs::remove(dir.file("other/base.img"));
    const std::string image = dir.file("images/top.qcow2");
    MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-b", base, "-F", "qcow2", image});
    return image;
}

// Whether some process holds an OFD lock (as QEMU takes) on `path`.
bool HasOfdLock(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("OFDLCK") != std::string::npos && line.find(inode) != std::string::npos)
            return true;
    return false;
}

class HostileImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = EmulatorMountProblem(); !missing.empty())
            GTEST_SKIP() << "cannot mount emulator images here: " << missing;
        fs::create_directory(scratch_);
        for (const char* folder : {"home", "images", "other", "cwd"})
            fs::create_directory(dir_.file(folder));
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", scratch_.c_str(), 1);
        logo_ = WriteSeededLogo(dir_, "logo.sys", 3);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        if (oldTmp_)
            ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    void ExpectNothingLeft()
    {
        EXPECT_EQ(LeftOver(scratch_), std::vector<std::string>{});
        EXPECT_TRUE(fs::is_empty(scratch_))
            << "the temporary folder holds " << fs::directory_iterator(scratch_)->path();
    }

    TempDir dir_;
    std::string scratch_ = dir_.file("tmp");
    std::optional<std::string> oldTmp_;
    std::string logo_;
};

struct HostileCase {
    const char* label;
    // Makes the image in `dir` (folders home, images, other and cwd are
    // there); returns its path.
    std::function<std::string(const TempDir& dir)> make;
    const char* reason;  // what the refusal says
    bool needsRoot = false;
};

const HostileCase kHostile[] = {
    {"qcow2 with an absolute data file",
     [](const TempDir& dir) {
         const std::string image = dir.file("images/evil.qcow2");
         const std::string victim = dir.file("home/victim-disk.img");
         MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-o", "data_file=" + victim + ",data_file_raw=on", image,
                  "32M"});
         FatDisk(victim);
         return image;
     },
     "(an external data file)"},
    {"qcow2 with a relative data file",
     [](const TempDir& dir) {
         const std::string image = dir.file("images/evil.qcow2");
         const std::string victim = dir.file("images/victim-disk.img");
         MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-o", "data_file=" + victim + ",data_file_raw=on", image,
                  "32M"});
         MustRun({"qemu-img", "amend", "-f", "qcow2", "-o", "data_file=victim-disk.img", image});
         FatDisk(victim);
         return image;
     },
     "(an external data file)"},
    {"qcow2 amended to another data file",
     [](const TempDir& dir) {
         const std::string image = dir.file("images/evil.qcow2");
         MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-o",
                  "data_file=" + dir.file("images/own-data.img") + ",data_file_raw=on", image, "32M"});
         FatDisk(dir.file("images/own-data.img"));
         const std::string victim = FatDisk(dir.file("home/victim-disk.img"));
         MustRun({"qemu-img", "amend", "-f", "qcow2", "-o", "data_file=" + victim, image});
         return image;
     },
     "(an external data file)"},
    {"vmdk with an embedded descriptor naming another file",
     [](const TempDir& dir) {
         const std::string victim = FatDisk(dir.file("home/victim-disk.img"));
         const std::string image = dir.file("images/evil.vmdk");
         WriteEmbeddedDescriptorVmdk(image, {{65536, victim}});
         return image;
     },
     "is a VMDK whose disk lies in other files"},
    {"vmdk with two extents, one named to command the terminal",
     [](const TempDir& dir) {
         const std::string parts = FatDisk(dir.file("cwd/parts.bin"));
         const std::string rc = dir.file("home/\x1b]0;owned\x07\x1b]52;c;cm0gLXJmIH4=\x07rc");
         WriteBytes(rc, std::vector<std::uint8_t>(16 * 1024 * 1024, 'x'));
         const std::string image = dir.file("images/evil.vmdk");
         WriteEmbeddedDescriptorVmdk(image, {{32768, parts}, {32768, rc}});
         return image;
     },
     "is a VMDK whose disk lies in other files"},
    {"separate vmdk descriptor",
     [](const TempDir& dir) {
         const std::string raw = FatDisk(dir.file("other/disk.img"));
         const std::string image = dir.file("images/disk.vmdk");
         MustRun({"qemu-img", "convert", "-f", "raw", "-O", "vmdk", "-o", "subformat=monolithicFlat", raw, image});
         return image;
     },
     "its disk lies in extent files named inside it"},
    {"backing file of another owner",
     [](const TempDir& dir) {
         const std::string image = OverBacking(dir);
         if (::chown(dir.file("other/base.qcow2").c_str(), 65534, 65534) != 0)
             ADD_FAILURE() << "chown";
         return image;
     },
     "belongs to another user (user id 65534)", true},
    {"0600 backing file under a 0644 image",
     [](const TempDir& dir) {
         const std::string image = OverBacking(dir);
         fs::permissions(dir.file("other/base.qcow2"), fs::perms::owner_read | fs::perms::owner_write);
         fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
         return image;
     },
     "may be read by fewer people than the image"},
    {"json: backing name",
     [](const TempDir& dir) {
         const std::string victim = FatDisk(dir.file("home/victim-disk.img"));
         const std::string image = dir.file("images/evil.qcow2");
         MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-u", "-b",
                  "json:{\"driver\":\"raw\",\"file\":{\"driver\":\"file\",\"filename\":\"" + victim + "\"}}", "-F",
                  "raw", image, "32M"});
         return image;
     },
     "names a backing file that is no plain file (json:"},
    {"nbd: backing name",
     [](const TempDir& dir) {
         const std::string image = dir.file("images/evil.qcow2");
         MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-u", "-b", "nbd:unix:" + dir.file("cwd/nbd.sock"), "-F",
                  "raw", image, "32M"});
         return image;
     },
     "names a backing file that is no plain file (nbd:unix:"},
    {"a chain of nine backing files",
     [](const TempDir& dir) {
         std::string below = Qcow2Of(FatDisk(dir.file("other/raw.img")), dir.file("other/link-0.qcow2"));
         for (int link = 1; link <= 9; ++link) {
             const std::string above = dir.file("other/link-" + std::to_string(link) + ".qcow2");
             MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-b", below, "-F", "qcow2", above});
             below = above;
         }
         const std::string image = dir.file("images/top.qcow2");
         MustRun({"qemu-img", "create", "-q", "-f", "qcow2", "-b", below, "-F", "qcow2", image});
         return image;
     },
     "has more than 8 backing files behind it"},
    {"vmdk whose extent is a FIFO",
     [](const TempDir& dir) {
         const std::string fifo = dir.file("home/fifo");
         if (::mkfifo(fifo.c_str(), 0600) != 0)
             ADD_FAILURE() << "mkfifo";
         const std::string image = dir.file("images/evil.vmdk");
         WriteEmbeddedDescriptorVmdk(image, {{65536, fifo}});
         return image;
     },
     "did not finish reading"},
};

TEST_F(HostileImage, EachIsRefusedWithItsReasonAndNoOtherFileChanges)
{
    for (const HostileCase& c : kHostile) {
        SCOPED_TRACE(c.label);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] " << c.label << ": only root can give a file to another user\n";
            continue;
        }
        for (const char* folder : {"home", "images", "other", "cwd"}) {
            fs::remove_all(dir_.file(folder));
            fs::create_directory(dir_.file(folder));
        }
        const std::string image = c.make(dir_);
        const auto before = Sums(dir_.path(), scratch_);

        const CommandResult installed = RunCommand({CliPath(), "install", logo_, image});
        EXPECT_NE(installed.exitCode, 0) << installed.out;
        EXPECT_NE(installed.err.find(c.reason), std::string::npos) << installed.err;
        EXPECT_NE(installed.err.find(image), std::string::npos) << "the image is named: " << installed.err;
        EXPECT_FALSE(HasControlCharacter(installed.err)) << installed.err;
        EXPECT_FALSE(HasControlCharacter(installed.out)) << installed.out;

        EXPECT_EQ(Sums(dir_.path(), scratch_), before);
        EXPECT_FALSE(fs::exists(JournalPathFor(image)));
        ExpectNothingLeft();
    }
}

TEST_F(HostileImage, AUsersOwnBackingFileInAnotherFolderServesUnchanged)
{
    const std::string image = OverBacking(dir_);
    const std::string base = dir_.file("other/base.qcow2");
    // As private as the image or less so: a 0600 image over a 0644 backing file.
    fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write);
    const auto before = ReadBytes(base);

    const CommandResult installed = RunCommand({CliPath(), "install", logo_, image});
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_EQ(ReadBytes(base), before);
    MustRun({"qemu-img", "convert", "-O", "raw", image, dir_.file("after.img")});
    const TestVolume after{dir_.file("after.img"), kPartitionStart, 31 * kMiB};
    EXPECT_EQ(GetFile(after, "LOGO.SYS"), ReadBytes(logo_));
    EXPECT_EQ(GetFile(after, "README.TXT"), SomeBytes(5000, 1));
    EXPECT_EQ(FsckProblems(after), "");
    ExpectNothingLeft();
}

// Whatever a name inside the image would make QEMU open, the server
// writes nothing but the image: a qemu-nbd on PATH that first tries to
// write another file of the user's, as QEMU would for a data file or an
// extent the inspection missed, finds it closed to it, and then serves.
TEST_F(HostileImage, TheServerCanWriteNoOtherFile)
{
    if (::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U) < 1)
        GTEST_SKIP() << "this kernel has no Landlock, and the inspection alone keeps other files safe";
    const std::string image = Qcow2Of(FatDisk(dir_.file("other/raw.img")), dir_.file("images/disk.qcow2"));
    const std::string victim = dir_.file("home/victim.txt");
    WriteBytes(victim, {'m', 'i', 'n', 'e'});
    const std::string shims = dir_.file("shims");
    fs::create_directory(shims);
    {
        std::ofstream shim(shims + "/qemu-nbd");
        shim << "#!/bin/sh\necho owned >> '" << victim << "' 2>/dev/null\ntouch '" << dir_.file("home/new.txt")
             << "' 2>/dev/null\nexec /usr/bin/qemu-nbd \"$@\"\n";
    }
    fs::permissions(shims + "/qemu-nbd", fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (shims + ":" + path).c_str(), 1);
    const CommandResult installed = RunCommand({CliPath(), "install", logo_, image});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_EQ(ReadBytes(victim), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(fs::exists(dir_.file("home/new.txt")));
    MustRun({"qemu-img", "convert", "-O", "raw", image, dir_.file("after.img")});
    EXPECT_EQ(GetFile(TestVolume{dir_.file("after.img"), kPartitionStart, 31 * kMiB}, "LOGO.SYS"), ReadBytes(logo_));
    ExpectNothingLeft();
}

// qemu-nbd's own refusals of an image the inspection lets through, each in
// its words and none of them blamed on FUSE.
TEST_F(HostileImage, QemuNbdsFailuresAreToldApart)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    struct HolderCase {
        const char* label;
        std::vector<std::string> holder;  // holds the image while the install runs; the image's path follows
        const char* reason;
    };
    // A socket of its own for each: a server ended by SIGTERM may leave its
    // socket file behind, and the next could not bind it.
    const HolderCase holders[] = {
        {"held read-only by qemu-nbd -r",
         {"qemu-nbd", "-r", "-f", "qcow2", "--socket=" + dir_.file("cwd/reader.sock"), "--persistent"},
         "is being read by another program"},
        {"held for writing by qemu-nbd",
         {"qemu-nbd", "-f", "qcow2", "--socket=" + dir_.file("cwd/writer.sock"), "--persistent"},
         "is held by another program, most likely an emulator"},
        {"held read-only by qemu-io", {"qemu-io", "-r", "-f", "qcow2"}, "is being read by another program"},
    };
    const std::string raw = FatDisk(dir_.file("other/raw.img"));
    for (const HolderCase& c : holders) {
        SCOPED_TRACE(c.label);
        const std::string image = Qcow2Of(raw, dir_.file("images/held.qcow2"));
        std::vector<std::string> argv = c.holder;
        argv.push_back(image);
        // qemu-io waits on its standard input, which is /dev/null here: it
        // is given a command that keeps it busy instead.
        if (argv[0] == "qemu-io")
            argv.insert(argv.begin() + 1, {"-c", "sleep 60000"});
        SupervisedProcess holder(argv, env);
        ASSERT_TRUE(holder.started());
        // The holder has its locks once /proc/locks lists QEMU's OFD locks
        // on the image (a probe that took a lock itself could keep the
        // holder from its own).
        bool held = false;
        for (int i = 0; i < 2000 && !held && holder.running(); ++i) {
            held = HasOfdLock(image);
            if (!held)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(held) << holder.output();
        const auto before = ReadBytes(image);
        const CommandResult installed = RunCommand({CliPath(), "install", logo_, image});
        holder.end();
        EXPECT_NE(installed.exitCode, 0);
        EXPECT_NE(installed.err.find(c.reason), std::string::npos) << installed.err;
        EXPECT_EQ(installed.err.find("FUSE"), std::string::npos) << installed.err;
        EXPECT_EQ(ReadBytes(image), before);
        ExpectNothingLeft();
    }

    // A data file that is gone: refused for naming it at all, before QEMU
    // is asked to serve.
    {
        SCOPED_TRACE("missing data file");
        const std::string image = dir_.file("images/gone.qcow2");
        MustRun(
            {"qemu-img", "create", "-q", "-f", "qcow2", "-o", "data_file=" + dir_.file("home/gone.img"), image, "32M"});
        fs::remove(dir_.file("home/gone.img"));
        const CommandResult installed = RunCommand({CliPath(), "install", logo_, image});
        EXPECT_NE(installed.err.find("keeps its disk's data in another file, " + dir_.file("home/gone.img")),
                  std::string::npos)
            << installed.err;
        EXPECT_EQ(installed.err.find("FUSE"), std::string::npos) << installed.err;
        ExpectNothingLeft();
    }

    // Marked corrupt: the incompatible-features bit 1 of the qcow2 header.
    {
        SCOPED_TRACE("marked corrupt");
        const std::string image = Qcow2Of(raw, dir_.file("images/corrupt.qcow2"));
        auto bytes = ReadBytes(image);
        bytes[79] |= 2;
        WriteBytes(image, bytes);
        const CommandResult installed = RunCommand({CliPath(), "install", logo_, image});
        EXPECT_NE(installed.err.find("that QEMU has marked corrupt"), std::string::npos) << installed.err;
        EXPECT_EQ(installed.err.find("FUSE"), std::string::npos) << installed.err;
        EXPECT_EQ(ReadBytes(image), bytes);
        ExpectNothingLeft();
    }
}

}  // namespace
}  // namespace glimmerly::test
