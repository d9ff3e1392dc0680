// SPDX-License-Identifier: GPL-3.0-or-later
// Images that must be refused, each with its own message and each left byte
// for byte as it was: other formats, other file systems, a locked image, a
// full file system, a read-only image.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "diskimage/disk_image_error.h"
#include "fixtures/disk_images.h"
#include "fixtures/emulator_probe.h"
#include "diskimage/install_journal.h"
#include "diskimage/install_logo.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "fixtures/run_command.h"

namespace glimmerly::test {
namespace {

// Builds disk images that InstallLogo has to refuse, then checks the wording of the refusal and,
// in most tests, that the image still holds the same bytes. The usual path is to make the image,
// take a snapshot with ReadBytes, call RefusalOf and compare the bytes again; the snapshot must
// come after the last deliberate change to the image. Parameterised suites cover foreign formats,
// damaged boot-sector fields and mtools' own messages, while single tests cover locks, a full
// volume, modes, partitions and backup numbers. A few tests also let an install or uninstall go
// through, to show that the refusal came from the condition under test.
std::string WriteLogo(const TempDir& dir)
{
    BitmapLayout spec;
    // This value is what sets the logo apart from a default BitmapLayout, which InstallLogo
    // refuses as not animated (see still.sys below). Without it the tests would meet the refusal
    // of the logo instead of that of the image.
    spec.clrImportant = 100;
    const std::string path = dir.file("logo.sys");
    WriteBmp(path, spec);
    return path;
}

// The message InstallLogo refuses the image with; "" when it did not.
std::string RefusalOf(const std::string& logo, const std::string& image, const LogoInstallOptions& options = {})
{
    // Only DiskImageError counts as a refusal. An exception of another type leaves this function
    // and fails the test that called it.
    try {
        InstallLogo(logo, image, options);
    } catch (const DiskImageError& e) {
        return e.what();
    }
    return "";
}

// One image to refuse. The label becomes part of the gtest name, so it must be unique in the suite
// and hold only letters, digits and underscores.
struct RefusedCase {
    const char* label;
    // Must leave a file at `image`, as the test reads it before the install is tried.
    std::function<void(const TempDir&, const std::string& image)> make;
    std::vector<const char*> wanted;  // each must be in the message
};

// gtest finds this by argument-dependent lookup and prints the label; otherwise it would dump the
// bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class RefusedImage : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedImage, NamesWhatItIsAndLeavesItAlone)
{
    TempDir dir;
    const std::string image = dir.file("disk.img");
    GetParam().make(dir, image);
    // Taken after make() has finished, so the comparison at the end sees only what the install
    // did.
    const auto before = ReadBytes(image);
    const std::string message = RefusalOf(WriteLogo(dir), image);
    // Stops here on an accepted image, since every search in an empty message would fail as well
    // and bury the real cause.
    ASSERT_FALSE(message.empty()) << "the image was accepted";
    EXPECT_NE(message.find(image), std::string::npos) << message;
    for (const char* w : GetParam().wanted)
        EXPECT_NE(message.find(w), std::string::npos) << "no \"" << w << "\" in: " << message;
    EXPECT_EQ(ReadBytes(image), before);
}

// Makes an empty image whose guest sees an 8 MiB disk. `options` goes to qemu-img's -o, as
// subformat=dynamic does for the vpc format, and is left out when empty.
void QemuImage(const std::string& image, const std::string& format, const std::string& options = "")
{
    std::vector<std::string> args = {"qemu-img", "create", "-q", "-f", format};
    if (!options.empty())
        args.insert(args.end(), {"-o", options});
    args.insert(args.end(), {image, "8M"});
    MustRun(args);
}

// An emulator's image of an empty disk is read through QEMU and refused for
// holding no FAT; where the tools to mount it are missing, it is refused
// with the raw copy to make and what to install.
std::vector<const char*> EmptyEmulatorImage(const char* format)
{
    // Runs while gtest registers the suite's parameters, before any test body, so the expected
    // words are settled once for the whole run.
    if (EmulatorMountProblem().empty())
        return {"no FAT file system", "all zeros"};
    return {format, "qemu-img convert -O raw"};
}

// A partition table with one NTFS partition whose boot sector says so.
void NtfsDisk(const std::string& image)
{
    MakeSparseFile(image, 4 * kMiB);
    // The partition starts at sector 2048, that is 2048 * 512 = 1048576 bytes. kPartitionStart has
    // to be the same place, or the boot sector written below lands outside the partition. With no
    // size given, sfdisk lets the partition take the rest of the disk.
    MustRun({"sfdisk", "--quiet", image}, "label: dos\nstart=2048, type=7\n");
    std::vector<std::uint8_t> bytes = ReadBytes(image);
    // Three bytes of jump code and the eight-byte OEM name, padded with spaces. Apart from these
    // eleven bytes and the signature the boot sector stays zero, so this is no NTFS volume that
    // could be mounted.
    const std::string oem = "\xEB\x52\x90NTFS    ";
    std::copy(oem.begin(), oem.end(), bytes.begin() + kPartitionStart);
    // The boot signature 55 AA fills the last two bytes of the 512-byte sector.
    bytes[static_cast<std::size_t>(kPartitionStart) + 510] = 0x55;
    bytes[static_cast<std::size_t>(kPartitionStart) + 511] = 0xAA;
    WriteBytes(image, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RefusedImage,
    ::testing::Values(RefusedCase{"Qcow2", [](const TempDir&, const std::string& i) { QemuImage(i, "qcow2"); },
                                  EmptyEmulatorImage("qcow2")},
                      RefusedCase{"Vdi", [](const TempDir&, const std::string& i) { QemuImage(i, "vdi"); },
                                  EmptyEmulatorImage("VDI")},
                      RefusedCase{"Vmdk", [](const TempDir&, const std::string& i) { QemuImage(i, "vmdk"); },
                                  EmptyEmulatorImage("VMDK")},
                      RefusedCase{
                          "DynamicVhd",
                          [](const TempDir&, const std::string& i) { QemuImage(i, "vpc", "subformat=dynamic"); },
                          EmptyEmulatorImage("dynamic VHD")},
                      RefusedCase{"Zeros",
                                  [](const TempDir&, const std::string& i) { MakeSparseFile(i, kMiB); },
                                  {"no FAT file system", "all zeros"}},
                      RefusedCase{"Ext4",
                                  [](const TempDir&, const std::string& i) {
                                      MakeSparseFile(i, 8 * kMiB);
                                      // -F makes mkfs.ext4 accept a plain file where it expects a
                                      // block device.
                                      MustRun({"mkfs.ext4", "-q", "-F", i});
                                  },
                                  {"no FAT file system", "ext4"}},
                      RefusedCase{"Ext4Partition",
                                  [](const TempDir&, const std::string& i) {
                                      MakeSparseFile(i, 8 * kMiB);
                                      MustRun({"sfdisk", "--quiet", i}, "label: dos\nstart=2048, type=83\n");
                                      // The offset is the partition's start in bytes, 2048 * 512.
                                      // The size is in KiB: 8192 for the file less the 1024 ahead
                                      // of the partition gives 7168, so the file system ends with
                                      // the file.
                                      MustRun({"mkfs.ext4", "-q", "-F", "-E", "offset=1048576", i, "7168"});
                                  },
                                  {"no FAT file system", "partition 1 is Linux (ext4)"}},
                      RefusedCase{"NtfsPartition",
                                  [](const TempDir&, const std::string& i) { NtfsDisk(i); },
                                  {"no FAT file system", "partition 1 is NTFS"}},
                      RefusedCase{"Gpt",
                                  [](const TempDir&, const std::string& i) {
                                      MakeSparseFile(i, 4 * kMiB);
                                      // The partition ends at sector 2048 + 4096 = 6144 of 8192,
                                      // which leaves room for the backup table that GPT keeps at
                                      // the end of the disk.
                                      MustRun({"sfdisk", "--quiet", i}, "label: gpt\nstart=2048, size=4096\n");
                                  },
                                  {"GUID partition table"}},
                      RefusedCase{"Tiny",
                                  [](const TempDir&, const std::string& i) { WriteBytes(i, SomeBytes(100, 4)); },
                                  {"not a disk image"}}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.label); });

// A lock as a running QEMU holds it (an open-file-description lock on a few
// bytes), and a classic record lock over the whole file from another process.
TEST(RefusedInstall, LockedImageAsksToShutTheEmulatorDown)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    const std::string logo = WriteLogo(dir);
    const auto before = ReadBytes(volume.image);
    // A shared lock must stop the install just as an exclusive one does, since a reader would see
    // the image change under it.
    for (const int type : {F_RDLCK, F_WRLCK}) {
        // Opened for writing because the kernel refuses an F_WRLCK lock on a descriptor that is
        // open only for reading.
        const int fd = ::open(volume.image.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        // The zeroed struct matters: the OFD commands fail with EINVAL unless l_pid is 0.
        struct flock lock {};
        lock.l_type = static_cast<short>(type);
        lock.l_whence = SEEK_SET;
        lock.l_start = 100;
        lock.l_len = 1;
        // An OFD lock belongs to the open file, not to the process, so it conflicts with the
        // install even though both run in this process. A classic record lock taken here would
        // not. The close at the end of the round drops it again.
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        const std::string message = RefusalOf(logo, volume.image);
        EXPECT_NE(message.find("Shut the emulator down first"), std::string::npos) << message;
        ::close(fd);
    }
    EXPECT_EQ(ReadBytes(volume.image), before);
    // Once the emulator has let go, the same install goes through.
    EXPECT_EQ(RefusalOf(logo, volume.image), "");
}

// QEMU's own block layer: qemu-nbd opens the image as qemu-system does and
// takes the same locks.
TEST(RefusedInstall, ImageServedByQemuIsRefused)
{
    if (!HaveProgram("/usr/bin/qemu-nbd"))
        GTEST_SKIP() << "qemu-nbd (Debian's qemu-utils) is not installed";
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    const std::string logo = WriteLogo(dir);
    const std::string socket = dir.file("nbd.sock");
    const pid_t qemu = ::fork();
    // The child must not return into the test: if exec fails, _exit ends it without running the
    // destructors, which belong to the parent's TempDir too.
    if (qemu == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execl("/usr/bin/qemu-nbd", "qemu-nbd", "-f", "raw", "-k", socket.c_str(), volume.image.c_str(), nullptr);
        ::_exit(127);
    }
    ASSERT_GT(qemu, 0);
    // qemu-nbd makes its socket before it opens the image: what is waited
    // for is QEMU's lock on the image, which on a busy machine can take
    // seconds to come.
    const auto qemuHoldsALock = [&] {
        const int fd = ::open(volume.image.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock probe {};
        // Asks whether a write lock could be had, because that conflicts with shared and exclusive
        // locks alike. The zero l_len reaches to the end of the file, so a lock on any byte is
        // found.
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        // F_OFD_GETLK takes no lock itself. It sets l_type to F_UNLCK when nothing is in the way
        // and otherwise describes the lock that is.
        const bool held = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        if (fd >= 0)
            ::close(fd);
        return held;
    };
    // Waits up to about 30 seconds, 3000 rounds of 10 ms, and goes on as soon as the lock is seen.
    for (int i = 0; i < 3000 && !qemuHoldsALock(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(qemuHoldsALock()) << "qemu-nbd did not open the image";
    const auto before = ReadBytes(volume.image);
    // The server is ended and reaped before this message is judged, so a failed check below leaves
    // no qemu-nbd behind.
    const std::string message = RefusalOf(logo, volume.image);
    ::kill(qemu, SIGTERM);
    ::waitpid(qemu, nullptr, 0);
    EXPECT_NE(message.find("Shut the emulator down first"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(volume.image), before);
}

TEST(RefusedInstall, FullFileSystemKeepsEverythingAsItWas)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    const std::string logo = WriteLogo(dir);
    PutFile(volume, "LOGO.SYS", SomeBytes(2000, 5));  // a logo already there, so the backup rename is undone too
    // Takes up so much of the floppy that the logo no longer fits.
    PutFile(volume, "BIG.DAT", SomeBytes(1400000, 6));
    const auto before = ReadBytes(volume.image);
    const std::string message = RefusalOf(logo, volume.image);
    EXPECT_NE(message.find("the FAT file system of " + volume.image + " is full"), std::string::npos) << message;
    EXPECT_NE(message.find("The image is as it was"), std::string::npos) << message;
    // Comparing the whole image is stricter than comparing its files: a changed FAT entry, folder
    // entry or time stamp left over from the undone steps would show too.
    EXPECT_EQ(ReadBytes(volume.image), before);
}

TEST(RefusedInstall, ReadOnlyImageIsNotTouched)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    const std::string logo = WriteLogo(dir);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(volume.image.c_str(), 0444);
    const auto before = ReadBytes(volume.image);
    // A failed gtest check in a child process would not reach this one, so the lambda returns its
    // verdict as text: empty when the refusal speaks of read-only, otherwise the message it got.
    const std::string result = RunInChild(
        [&] {
            const std::string message = RefusalOf(logo, volume.image);
            return message.find("read-only") != std::string::npos ? "" : "message: " + message;
        },
        true);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(volume.image), before);
}

TEST(RefusedInstall, WrongPartitionAndWrongLogoAreRefusedBeforeAnyWrite)
{
    TempDir dir;
    const TestVolume volume = MakePartitionedFat(dir.file("disk.img"), 20, 16, "6");
    const auto before = ReadBytes(volume.image);
    const std::string logo = WriteLogo(dir);
    // The options are the partition number and the name to write in the image.
    EXPECT_NE(RefusalOf(logo, volume.image, {3, "LOGO.SYS"}).find("has no partition 3"), std::string::npos);

    // The default layout, without the clrImportant value that WriteLogo sets.
    BitmapLayout still;
    WriteBmp(dir.file("still.sys"), still);
    EXPECT_NE(RefusalOf(dir.file("still.sys"), volume.image).find("is not a Win95 animated logo bitmap"),
              std::string::npos);
    const TestVolume floppy = MakeFloppy(dir.file("floppy.img"));
    // A floppy image has no partition table, so asking for partition 1 by number is refused as
    // well.
    EXPECT_NE(RefusalOf(logo, floppy.image, {1, "LOGO.SYS"}).find("has no partition table"), std::string::npos);
    EXPECT_EQ(ReadBytes(volume.image), before);
}

// Writes `value` little-endian into `width` bytes at `at` of the image.
void Patch(const std::string& image, std::int64_t at, int width, std::uint64_t value)
{
    // The whole file is read, changed and written back. `at` counts from the start of the image,
    // and at + width must lie inside it, as the index is not checked. For example, 4096 (0x1000)
    // with width 2 is stored as 00 10.
    std::vector<std::uint8_t> bytes = ReadBytes(image);
    for (int i = 0; i < width; ++i)
        bytes[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(value >> (8 * i));
    WriteBytes(image, bytes);
}

struct DamagedCase {
    const char* label;
    std::function<TestVolume(const TempDir&)> make;
    // Counted from the start of the volume; the test adds volume.offset, so one offset serves both
    // a bare volume and one inside a partition.
    int at;  // in the boot sector
    int width;
    // Also looked for in the message, written in decimal.
    std::uint64_t value;
    const char* field;  // as the message names it
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }

class DamagedBootSector : public ::testing::TestWithParam<DamagedCase> {};

TestVolume Floppy(const TempDir& d) { return MakeFloppy(d.file("disk.img")); }
TestVolume Fat16Disk(const TempDir& d) { return MakePartitionedFat(d.file("disk.img"), 20, 16, "6"); }
TestVolume Fat32(const TempDir& d) { return MakeBareFat(d.file("disk.img"), 34, 32); }

// fsck.fat -n finds the untouched copies clean; what mtools would do with
// them is another matter: every such field is refused before any write.
TEST_P(DamagedBootSector, IsRefusedNamingTheFieldAndNothingIsWritten)
{
    TempDir dir;
    const TestVolume volume = GetParam().make(dir);
    // Has to come before the patch, while the volume can still be written to. It also gives
    // uninstall a logo to work on.
    PutFile(volume, "LOGO.SYS", SomeBytes(3000, 7));
    Patch(volume.image, volume.offset + GetParam().at, GetParam().width, GetParam().value);
    const auto before = ReadBytes(volume.image);
    const std::string logo = WriteLogo(dir);

    const std::string installRefused = RefusalOf(logo, volume.image);
    // Stays empty if the uninstall is not refused, and then the searches below fail.
    std::string uninstallRefused;
    try {
        UninstallLogo(volume.image, {});
    } catch (const DiskImageError& e) {
        uninstallRefused = e.what();
    }
    for (const std::string& message : {installRefused, uninstallRefused}) {
        EXPECT_NE(message.find(volume.image + " is damaged: "), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().field), std::string::npos) << message;
        EXPECT_NE(message.find(std::to_string(GetParam().value)), std::string::npos) << message;
        EXPECT_NE(message.find("fsck.fat"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadBytes(volume.image), before);
    // Neither refused call may leave a journal behind for this image.
    EXPECT_FALSE(std::filesystem::exists(JournalPathFor(volume.image)));
}

// Each row gives offset, width and value. Offsets 36, 44 and 48 have these meanings only in a
// FAT32 boot sector, so those rows use Fat32. The values break a limit: 60000 sectors of 512 bytes
// are 30720000 bytes, more than the floppy's file holds, and 3 sectors per cluster is no power of
// two.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedBootSector,
    ::testing::Values(DamagedCase{"Fat12With255Fats", Floppy, 16, 1, 255, "number of FATs"},
                      DamagedCase{"Fat16With255Fats", Fat16Disk, 16, 1, 255, "number of FATs"},
                      DamagedCase{"NoFats", Floppy, 16, 1, 0, "number of FATs"},
                      DamagedCase{"Sectors4096Bytes", Floppy, 11, 2, 4096, "bytes per sector"},
                      DamagedCase{"Fat32Sectors4096Bytes", Fat32, 11, 2, 4096, "bytes per sector"},
                      DamagedCase{"SectorsOf0Bytes", Floppy, 11, 2, 0, "bytes per sector"},
                      DamagedCase{"NoReservedSectors", Floppy, 14, 2, 0, "reserved sectors"},
                      DamagedCase{"AllReservedSectors", Fat16Disk, 14, 2, 65535, "reserved sectors"},
                      DamagedCase{"FsInfoPastReserved", Fat32, 48, 2, 40, "FSInfo sector"},
                      DamagedCase{"FsInfoAt65535", Fat32, 48, 2, 65535, "FSInfo sector"},
                      DamagedCase{"RootCluster0", Fat32, 44, 4, 0, "root folder's first cluster"},
                      DamagedCase{"RootClusterPastTheEnd", Fat32, 44, 4, 10000000, "root folder's first cluster"},
                      DamagedCase{"TotalSectorsBeyondThePartition", Fat16Disk, 19, 2, 65000, "total sectors"},
                      DamagedCase{"TotalSectorsBeyondTheFile", Floppy, 19, 2, 60000, "total sectors"},
                      DamagedCase{"Fat16FatSize0", Fat16Disk, 22, 2, 0, "sectors per FAT"},
                      DamagedCase{"Fat32FatSize0", Fat32, 36, 4, 0, "sectors per FAT"},
                      DamagedCase{"ClusterSize3", Floppy, 13, 1, 3, "sectors per cluster"}),
    [](const ::testing::TestParamInfo<DamagedCase>& p) { return std::string(p.param.label); });

// A holder of a flock(2) lock (flock -x, as scripts and many tools take it)
// is seen as well as one of a record or OFD lock.
TEST(RefusedInstall, ImageHeldWithFlockIsRefused)
{
    if (!HaveProgram("/usr/bin/flock"))
        GTEST_SKIP() << "flock (Debian's util-linux) is not installed";
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    const std::string logo = WriteLogo(dir);
    // flock starts the shell only once it holds the lock, so this file appearing means the image
    // is locked. The shell gets the path as $0, which spares quoting it inside the script.
    const std::string ready = dir.file("ready");
    const pid_t holder = ::fork();
    if (holder == 0) {
        // A group of its own, so that the sleep under flock ends with it.
        ::setpgid(0, 0);
        ::execl("/usr/bin/flock", "flock", "-x", volume.image.c_str(), "sh", "-c", "touch \"$0\"; sleep 30",
                ready.c_str(), nullptr);
        ::_exit(127);
    }
    ASSERT_GT(holder, 0);
    // Waits up to about 5 seconds, well inside the 30 for which the shell keeps the lock.
    for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto before = ReadBytes(volume.image);
    // On a local Linux file system flock locks and fcntl locks do not see each other, so a check
    // through fcntl alone would let this install pass.
    const std::string message = RefusalOf(logo, volume.image);
    ::kill(-holder, SIGTERM);
    ::waitpid(holder, nullptr, 0);
    EXPECT_NE(message.find(volume.image + " is locked by another program"), std::string::npos) << message;
    EXPECT_NE(message.find("Shut the emulator down first"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(volume.image), before);
}

// A new backup takes the number after the newest one there, so that
// uninstall, which puts back the newest, puts back the one just made.
TEST(Backups, NumberAfterTheNewestAndStopAtB99)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    const std::string logo = WriteLogo(dir);
    const auto current = SomeBytes(3000, 1);
    PutFile(volume, "LOGO.SYS", current);
    PutFile(volume, "LOGO.BAK", SomeBytes(1000, 2));
    PutFile(volume, "LOGO.B02", SomeBytes(1000, 3));
    // LOGO.BAK counts as the oldest backup and LOGO.B02 as the next, so the logo now in place
    // moves to LOGO.B03.
    EXPECT_EQ(InstallLogo(logo, volume.image, {}).backupName, "LOGO.B03");
    EXPECT_EQ(GetFile(volume, "LOGO.B03"), current);
    EXPECT_EQ(UninstallLogo(volume.image, {}).restoredFrom, "LOGO.B03");
    EXPECT_EQ(GetFile(volume, "LOGO.SYS"), current);
    // The first uninstall used up LOGO.B03 by putting it back, so the next newest is LOGO.B02.
    EXPECT_EQ(UninstallLogo(volume.image, {}).restoredFrom, "LOGO.B02");

    // The number after 99 would need a four-character extension, which an 8.3 name cannot hold.
    // The free numbers below 99 are not used, since a backup there would no longer be the newest.
    PutFile(volume, "LOGO.B99", SomeBytes(1000, 4));
    const auto before = ReadBytes(volume.image);
    const std::string message = RefusalOf(logo, volume.image);
    EXPECT_NE(message.find("already keeps LOGO.B99"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(volume.image), before);
}

// Each of these once reached the user as mtools' words alone; now ours come
// first, mtools' only after them as a detail, or the install goes through.
struct MtoolsWordsCase {
    // Also steers the test: the case labelled SyntaxError is the one that gets no restored image.
    const char* label;
    // Makes the image; returns its name.
    std::function<std::string(const TempDir&)> make;
    const char* mtoolsSaid;  // what mtools says when handed this image as it used to be
    // Part of the refusal, or of the success message where the install is expected to go through.
    const char* ours;
};

void PrintTo(const MtoolsWordsCase& c, std::ostream* os) { *os << c.label; }

class MtoolsWords : public ::testing::TestWithParam<MtoolsWordsCase> {};

TEST_P(MtoolsWords, AreReplacedByOurs)
{
    TempDir dir;
    const std::string image = GetParam().make(dir);
    // mtools handed the image by name, as it used to be, says its own words.
    WriteBytes(dir.file("x"), {1});
    // Only the words are checked, not the exit status. This shows that the installed mtools still
    // says them for this image, so that the check on their order below means something.
    const CommandResult raw = RunCommand({"mcopy", "-i", image, dir.file("x"), "::/X"});
    EXPECT_NE((raw.out + raw.err).find(GetParam().mtoolsSaid), std::string::npos) << raw.err;
    // Restores the copy made by Kept. The SyntaxError case makes none, so a new case must return
    // its image through Kept or be excepted here too.
    if (std::string(GetParam().label) != "SyntaxError")
        MustRun({"cp", "--sparse=always", image + ".orig", image});  // undo whatever that mcopy did

    std::string message;
    try {
        // The message of a finished install and that of a refusal go through the same checks.
        message = InstallLogo(WriteLogo(dir), image, {}).message();
    } catch (const DiskImageError& e) {
        message = e.what();
    }
    const auto ours = message.find(GetParam().ours);
    const auto theirs = message.find(GetParam().mtoolsSaid);
    EXPECT_NE(ours, std::string::npos) << message;
    // A position of npos is the largest value, so if our words are missing while mtools' are
    // there, this fails too.
    EXPECT_TRUE(theirs == std::string::npos || ours < theirs) << message;
}

std::string Kept(const std::string& image)
{
    // Call this last in a case, after the patches and files, or the restored image would lack the
    // damage the case is about.
    MustRun({"cp", "--sparse=always", image, image + ".orig"});
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MtoolsWords,
    ::testing::Values(MtoolsWordsCase{"StreamcacheAllocation",
                                      [](const TempDir& d) {
                                          const TestVolume v = MakeBareFat(d.file("disk.img"), 34, 32);
                                          Patch(v.image, 11, 2, 4096);
                                          return Kept(v.image);
                                      },
                                      "Streamcache allocation problem",
                                      "is damaged: its boot sector gives 4096 as the bytes per sector"},
                      MtoolsWordsCase{"SyntaxError",
                                      [](const TempDir& d) {
                                          // The bar at the start of the file name is what mtools
                                          // trips over. The install has to cope with such a name
                                          // and succeed.
                                          const TestVolume v = MakeFloppy(d.file("|a.img"));
                                          return v.image;
                                      },
                                      "Syntax error at line 0", "LOGO.SYS is written to the FAT12 file system"},
                      MtoolsWordsCase{"NoDirectorySlots",
                                      [](const TempDir& d) {
                                          // The root folder gets just 16 entries. The size is in
                                          // KiB, which matches the 1440 * 1024 bytes given to
                                          // TestVolume below.
                                          MustRun({"mkfs.fat", "-C", "-r", "16", d.file("disk.img"), "1440"});
                                          const TestVolume v{d.file("disk.img"), 0, 1440 * 1024};
                                          // F0.TXT to F15.TXT are upper-case 8.3 names that take
                                          // one entry each, so the folder is full and LOGO.SYS
                                          // would need a seventeenth.
                                          for (int i = 0; i < 16; ++i)
                                              PutFile(v, "F" + std::to_string(i) + ".TXT", {1});
                                          return Kept(v.image);
                                      },
                                      "No directory slots", "has no free entry"},
                      MtoolsWordsCase{"CannotInitialize",
                                      [](const TempDir& d) {
                                          const TestVolume v = MakeFloppy(d.file("disk.img"));
                                          Patch(v.image, 11, 2, 0);
                                          return Kept(v.image);
                                      },
                                      "Cannot initialize",
                                      "is damaged: its boot sector gives 0 as the bytes per sector"}),
    [](const ::testing::TestParamInfo<MtoolsWordsCase>& p) { return std::string(p.param.label); });

TEST(ConvertCommand, NamesARawCopyBesideTheImage)
{
    EXPECT_EQ(ConvertCommand("/vm/win95.qcow2"), "qemu-img convert -O raw /vm/win95.qcow2 /vm/win95.img");
    // Swapping the extension for .img would name the source itself here, so -raw is added to keep
    // the copy apart from it.
    EXPECT_EQ(ConvertCommand("win95.img"), "qemu-img convert -O raw win95.img win95-raw.img");
    // Paths with a space are quoted so that the command can be pasted into a shell.
    EXPECT_EQ(ConvertCommand("/vm/My Win95.vdi"), "qemu-img convert -O raw '/vm/My Win95.vdi' '/vm/My Win95.img'");
    // The dot in the folder name is not taken for an extension, so .img is simply added.
    EXPECT_EQ(ConvertCommand("/v.d/disk"), "qemu-img convert -O raw /v.d/disk /v.d/disk.img");
}

}  // namespace
}  // namespace glimmerly::test
