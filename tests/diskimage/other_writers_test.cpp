// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli install beside a program that writes into the image without
// a lock: a process holding it open read-write (raw and qcow2), and an mcopy
// stopped in the middle of its copy (it has the image open and waits for its
// source, a FIFO). Install refuses, writing nothing; mcopy then finishes and
// fsck.fat finds the volume clean. A writer that appears while the change is
// made (an mren of ours waits for it) has the change undone. Once the other
// writer is gone, install works again.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "diskimage/fat_volume.h"
#include "diskimage/install_journal.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/disk_images.h"
#include "fixtures/emulator_probe.h"
#include "fixtures/run_command.h"

namespace glimmerly::test {
namespace {

// A process that holds `path` open read-write, doing nothing, until it is
// ended; a child of the test, so it descends from no install.
class Holder {
public:
    explicit Holder(const std::string& path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != ready[1])
                    ::close(fd);
            if (::open(path.c_str(), O_RDWR) < 0)
                ::_exit(2);
            (void)!::write(ready[1], "x", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        const bool opened = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (!opened)
            throw std::runtime_error("the holder could not open " + path);
    }
    ~Holder() { end(); }
    void end()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    int pid() const { return pid_; }

private:
    pid_t pid_ = 0;
};

bool HasOpen(pid_t pid, const std::string& path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return false;
    std::error_code ignored;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        struct stat st {};
        if (::stat(fd.path().c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
            return true;
    }
    return false;
}

template <typename Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class OtherWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(tmp_);
        std::filesystem::create_directories(state_);
        for (const char* name : {"TMPDIR", "XDG_STATE_HOME", "PATH"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("TMPDIR", tmp_.c_str(), 1);
        ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
        volume_ = MakeBareFat(dir_.file("raw.img"), 16, 16);
        PutFile(volume_, "README.TXT", readme_);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    CommandResult Install(const std::string& image) { return RunCommand({CliPath(), "install", logo_, image}); }

    // The volume installed into: LOGO.SYS and README.TXT, clean, no journal.
    void ExpectInstalled(const TestVolume& volume, const std::string& image)
    {
        EXPECT_EQ(GetFile(volume, "LOGO.SYS"), ReadBytes(logo_));
        EXPECT_EQ(GetFile(volume, "README.TXT"), readme_);
        EXPECT_EQ(FsckProblems(volume), "");
        EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image)));
    }

    TempDir dir_;
    std::string tmp_ = dir_.file("tmp");
    std::string state_ = dir_.file("state");
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    TestVolume volume_;
    std::vector<std::uint8_t> readme_ = SomeBytes(5000, 1);
    std::string logo_ = WriteSeededLogo(dir_, "logo.sys", 3);
};

struct HolderCase {
    const char* label;
    bool qcow2;
};

void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.label; }

class HeldOpen : public OtherWriter, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(HeldOpen, InstallIsRefusedAndWritesNothing)
{
    std::string image = volume_.image;
    if (GetParam().qcow2) {
        if (const std::string missing = EmulatorMountProblem(); !missing.empty())
            GTEST_SKIP() << "cannot mount emulator images here: " << missing;
        image = dir_.file("disk.qcow2");
        MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", volume_.image, image});
    }
    const auto before = ReadBytes(image);
    {
        const Holder holder(image);
        const CommandResult refused = Install(image);
        EXPECT_EQ(refused.exitCode, 1) << refused.out;
        EXPECT_NE(refused.err.find("is open for writing in another program (process " + std::to_string(holder.pid())),
                  std::string::npos)
            << refused.err;
        EXPECT_NE(refused.err.find("Nothing was written"), std::string::npos) << refused.err;
        EXPECT_EQ(ReadBytes(image), before) << "the image was written beside another writer";
        EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image)));
    }
    const CommandResult installed = Install(image);
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    if (GetParam().qcow2) {
        MustRun({"qemu-img", "convert", "-O", "raw", image, dir_.file("look.img")});
        ExpectInstalled(TestVolume{dir_.file("look.img"), 0, 16 * kMiB}, image);
    } else {
        ExpectInstalled(volume_, image);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, HeldOpen, ::testing::Values(HolderCase{"Raw", false}, HolderCase{"Qcow2", true}),
                         [](const ::testing::TestParamInfo<HolderCase>& p) { return std::string(p.param.label); });

// mcopy opens the image, then its source: a FIFO holds it there, image open,
// until the test writes the file's bytes.
TEST_F(OtherWriter, AnMcopyInTheMiddleOfItsCopyMakesInstallRefuseAndTheVolumeStaysClean)
{
    const std::string fifo = dir_.file("other.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::uint8_t> other = SomeBytes(300000, 7);
    const std::string image = volume_.image;
    const pid_t mcopy = ::fork();
    if (mcopy == 0) {
        ::execlp("mcopy", "mcopy", "-i", image.c_str(), fifo.c_str(), "::OTHER.DAT", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_TRUE(WaitFor([&] { return HasOpen(mcopy, image); })) << "mcopy never opened the image";
    const auto before = ReadBytes(image);

    const CommandResult refused = Install(image);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("process " + std::to_string(mcopy) + " (mcopy)"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadBytes(image), before);

    {
        std::ofstream feed(fifo, std::ios::binary);
        feed.write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(mcopy, &status, 0), mcopy);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(FsckProblems(volume_), "");
    EXPECT_EQ(GetFile(volume_, "OTHER.DAT"), other);

    const CommandResult installed = Install(image);
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ExpectInstalled(volume_, image);
    EXPECT_EQ(GetFile(volume_, "OTHER.DAT"), other);
}

// A writer that opens the image once the change is under way: an mren on
// PATH leaves a marker and waits for the test, which starts the writer and
// then lets mren go on. The change is undone and the image is as it was.
TEST_F(OtherWriter, AWriterThatAppearsDuringTheChangeHasTheChangeUndone)
{
    const std::string image = volume_.image;
    const std::string slow = dir_.file("slow-mtools");
    const std::string marker = dir_.file("copying"), go = dir_.file("go");
    std::filesystem::create_directories(slow);
    {
        std::ofstream script(slow + "/mcopy");
        script << "#!/bin/sh\n: > '" << marker << "'\nwhile [ ! -e '" << go
               << "' ]; do sleep 0.01; done\nexec /usr/bin/mcopy \"$@\"\n";
    }
    std::filesystem::permissions(slow + "/mcopy", std::filesystem::perms::owner_all);
    ::setenv("PATH", (slow + ":" + std::getenv("PATH")).c_str(), 1);
    const auto before = ReadBytes(image);

    std::optional<Holder> holder;
    std::thread starter([&] {
        if (WaitFor([&] { return std::filesystem::exists(marker); }))
            holder.emplace(image);
        std::ofstream(go) << "";
    });
    const CommandResult undone = Install(image);
    starter.join();
    ASSERT_TRUE(holder) << "the install never reached its copy";
    EXPECT_EQ(undone.exitCode, 1);
    EXPECT_NE(
        undone.err.find("another program opened " + image + " for writing (process " + std::to_string(holder->pid())),
        std::string::npos)
        << undone.err;
    EXPECT_NE(undone.err.find("the change is undone"), std::string::npos) << undone.err;
    // The bookkeeping is put back byte for byte; the clusters the copy took are free again.
    const auto bookkeeping = static_cast<std::ptrdiff_t>(FindFatVolume(image, 0).fat.firstDataSector * 512);
    const auto now = ReadBytes(image);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + bookkeeping, now.begin())) << "the change was not undone";
    const auto names = RootNames(volume_);
    EXPECT_EQ(names, std::vector<std::string>{"README.TXT"});
    EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image)));
    EXPECT_EQ(FsckProblems(volume_), "");

    holder->end();
    std::filesystem::remove(slow + "/mcopy");
    const CommandResult installed = Install(image);
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ExpectInstalled(volume_, image);
}

}  // namespace
}  // namespace glimmerly::test
