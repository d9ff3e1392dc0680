// SPDX-License-Identifier: GPL-3.0-or-later
// Install from the logo page into disk images made by Debian's own tools:
// the image dialog, the question naming partition and file, the logo read
// back with mcopy byte for byte, the backup named on a second install, and
// images left byte for byte as they were when cancelled or refused; a
// qcow2 image served and mounted once for the question and once for the
// install.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

#include <QAction>
#include <QPushButton>

#include "diskimage/image_container.h"
#include "diskimage/install_journal.h"
#include "diskimage/mtools.h"
#include "fixtures/emulator_probe.h"
#include "fixtures/disk_images.h"
#include "gui_fixture.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::ReadBytes;
using test::TestVolume;

// The first tool the test needs that this machine lacks, or "".
std::string MissingTool()
{
    for (const char* tool : {"/usr/bin/mcopy", "/usr/bin/mdir", "/usr/sbin/mkfs.fat", "/usr/sbin/sfdisk"})
        if (!test::HaveProgram(tool))
            return tool;
    return "";
}

#define SKIP_WITHOUT_DISK_TOOLS()                                    \
    if (const std::string missing = MissingTool(); !missing.empty()) \
    GTEST_SKIP() << missing << " is not installed; disk images cannot be made or read"

void LoadLogo(FormRig& rig, TMainForm& form, const std::string& path)
{
    rig.dialogs.answers.push_back(path);
    Find<QPushButton>(form, "btnLoad")->click();
    ASSERT_EQ(form.LogoStuff.FileName, path);
}

// Install on the page: the image chosen in the dialog, the question answered.
void Install(FormRig& rig, TMainForm& form, const std::string& image, bool ok)
{
    rig.dialogs.answers.push_back(image);
    rig.messages.confirmAnswers.push_back(ok);
    Find<QPushButton>(form, "btnInstall")->click();
}

TEST(InstallForm, AStillStaticBitmapBecomesTheWaitOrShutdownScreen)
{
    SKIP_WITHOUT_DISK_TOOLS();
    FormRig rig;
    auto form = rig.makeForm();
    QAction* wait = Find<QAction>(*form, "actStatInstallWait");
    QAction* shutdown = Find<QAction>(*form, "actStatInstallShutdown");
    EXPECT_FALSE(wait->isEnabled()) << "no still bitmap yet";
    const TestVolume volume = test::MakePartitionedFat(rig.dir.file("win95.img"), 20, 16, "6");
    const std::string first = rig.dir.file("first.bmp");
    const std::string second = rig.dir.file("second.bmp");
    test::WriteBmp(first, test::FullSizeWithColors(40));
    test::WriteBmp(second, test::FullSizeWithColors(90));

    rig.choose(*form, form->StatStuff, first);
    ASSERT_TRUE(wait->isEnabled());
    ASSERT_TRUE(shutdown->isEnabled());
    rig.dialogs.answers.push_back(volume.image);
    rig.messages.confirmAnswers.push_back(true);
    wait->trigger();
    EXPECT_EQ(rig.messages.questions, std::vector<std::string>{"Write LOGOW.SYS to partition 1 (FAT16) of win95.img?"});
    const std::vector<std::uint8_t> written = test::GetFile(volume, "LOGOW.SYS");
    EXPECT_EQ(written.size(), 129078u);
    EXPECT_EQ(written, ReadBytes(first));
    EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});

    // A second install keeps the first as its backup.
    rig.choose(*form, form->StatStuff, second);
    rig.dialogs.answers.push_back(volume.image);
    rig.messages.confirmAnswers.push_back(true);
    wait->trigger();
    ASSERT_EQ(rig.messages.questions.size(), 2u);
    EXPECT_EQ(rig.messages.questions[1], "Write LOGOW.SYS to partition 1 (FAT16) of win95.img?\n\n"
                                         "The LOGOW.SYS already there will be kept as LOGOW.BAK.");
    EXPECT_EQ(test::GetFile(volume, "LOGOW.SYS"), ReadBytes(second));
    EXPECT_EQ(test::GetFile(volume, "LOGOW.BAK"), ReadBytes(first));

    rig.dialogs.answers.push_back(volume.image);
    rig.messages.confirmAnswers.push_back(true);
    shutdown->trigger();
    EXPECT_EQ(test::GetFile(volume, "LOGOS.SYS"), ReadBytes(second));
    EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});
    EXPECT_EQ(rig.messages.reports, std::vector<std::string>{});
}

// Install on the logo page offers the static page's still bitmap too: it
// asks which screen to write, then goes the logo's way (image dialog,
// question, backup); the logo alone is written without asking.
TEST(InstallForm, InstallAsksWhichScreenWhenThereIsAStillBitmap)
{
    SKIP_WITHOUT_DISK_TOOLS();
    FormRig rig;
    auto form = rig.makeForm();
    QPushButton* install = Find<QPushButton>(*form, "btnInstall");
    EXPECT_FALSE(install->isEnabled()) << "nothing to install";
    const TestVolume volume = test::MakePartitionedFat(rig.dir.file("win95.img"), 20, 16, "6");
    const std::string still = rig.dir.file("still.bmp");
    const std::string other = rig.dir.file("other.bmp");
    test::WriteBmp(still, test::FullSizeWithColors(40));
    test::WriteBmp(other, test::FullSizeWithColors(70));
    test::WriteBmp(rig.dir.file("wide.bmp"), [] {
        test::BitmapLayout s = test::FullSizeWithColors(10);
        s.width = 640;
        return s;
    }());
    rig.choose(*form, form->StatStuff, rig.dir.file("wide.bmp"));
    EXPECT_FALSE(install->isEnabled()) << "a bitmap still to be resized is no still screen";

    rig.choose(*form, form->StatStuff, still);
    ASSERT_TRUE(install->isEnabled()) << "a still bitmap alone can be installed";
    const std::vector<std::string> stillButtons = {"&Wait screen (LOGOW.SYS)", "Shut-&down screen (LOGOS.SYS)"};

    // Cancelled at the choice: no image dialog, nothing written.
    const std::size_t dialogsBefore = rig.dialogs.shown.size();
    const auto before = ReadBytes(volume.image);
    rig.messages.choiceAnswers.push_back(std::nullopt);
    install->click();
    ASSERT_EQ(rig.messages.choiceButtons.size(), 1u);
    EXPECT_EQ(rig.messages.choiceButtons[0], stillButtons);
    EXPECT_EQ(rig.dialogs.shown.size(), dialogsBefore);
    EXPECT_EQ(ReadBytes(volume.image), before);

    // The wait screen: the very bitmap, 129,078 bytes.
    rig.messages.choiceAnswers.push_back(0);
    Install(rig, *form, volume.image, true);
    EXPECT_EQ(rig.messages.choiceQuestions.back(),
              "Which screen should be written into the disk image?\n"
              "\nLOGOW.SYS: the screen while Windows shuts down (\"please wait\"), from still.bmp"
              "\nLOGOS.SYS: the screen once it is safe to turn off, from still.bmp");
    EXPECT_EQ(rig.dialogs.shown.back().Title, "Install Logo into Disk Image");
    EXPECT_EQ(rig.messages.questions, std::vector<std::string>{"Write LOGOW.SYS to partition 1 (FAT16) of win95.img?"});
    const std::vector<std::uint8_t> written = test::GetFile(volume, "LOGOW.SYS");
    EXPECT_EQ(written.size(), 129078u);
    EXPECT_EQ(written, ReadBytes(still));

    // Beside a loaded logo there are three answers; a second wait screen
    // keeps the first as its backup, as a second logo does.
    LoadLogo(rig, *form, test::WriteSeededLogo(rig.dir, "logo.sys", 3));
    rig.choose(*form, form->StatStuff, other);
    rig.messages.choiceAnswers.push_back(1);
    Install(rig, *form, volume.image, true);
    ASSERT_EQ(rig.messages.choiceButtons.size(), 3u);
    EXPECT_EQ(rig.messages.choiceButtons[2],
              (std::vector<std::string>{"&Start-up logo (LOGO.SYS)", stillButtons[0], stillButtons[1]}));
    ASSERT_EQ(rig.messages.questions.size(), 2u);
    EXPECT_EQ(rig.messages.questions[1], "Write LOGOW.SYS to partition 1 (FAT16) of win95.img?\n\n"
                                         "The LOGOW.SYS already there will be kept as LOGOW.BAK.");
    EXPECT_EQ(test::GetFile(volume, "LOGOW.SYS"), ReadBytes(other));
    EXPECT_EQ(test::GetFile(volume, "LOGOW.BAK"), ReadBytes(still));

    rig.messages.choiceAnswers.push_back(2);
    Install(rig, *form, volume.image, true);
    EXPECT_EQ(test::GetFile(volume, "LOGOS.SYS"), ReadBytes(other));

    // With the static slot emptied, the logo goes without a question.
    Find<QAction>(*form, "actStatEmpty")->trigger();
    EXPECT_TRUE(install->isEnabled());
    Install(rig, *form, volume.image, true);
    EXPECT_EQ(rig.messages.choiceQuestions.size(), 4u) << "no choice asked";
    EXPECT_EQ(test::GetFile(volume, "LOGO.SYS"), ReadBytes(form->LogoStuff.FileName));
    EXPECT_EQ(test::FsckProblems(volume), "");
    EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});
    EXPECT_EQ(rig.messages.reports, std::vector<std::string>{});
}

TEST(InstallForm, WritesTheLogoAndNamesTheBackupOnASecondInstall)
{
    SKIP_WITHOUT_DISK_TOOLS();
    FormRig rig;
    auto form = rig.makeForm();
    EXPECT_FALSE(Find<QAction>(*form, "actInstall")->isEnabled());
    const TestVolume volume = test::MakePartitionedFat(rig.dir.file("win95.img"), 20, 16, "6");
    const std::string first = test::WriteSeededLogo(rig.dir, "first.sys", 3);
    const std::string second = test::WriteSeededLogo(rig.dir, "second.sys", 5);

    LoadLogo(rig, *form, first);
    ASSERT_TRUE(Find<QPushButton>(*form, "btnInstall")->isEnabled());
    EXPECT_TRUE(Find<QAction>(*form, "actInstall")->isEnabled());
    Install(rig, *form, volume.image, true);

    const TFileDialog& shown = rig.dialogs.shown.back();
    EXPECT_EQ(shown.Title, "Install Logo into Disk Image");
    EXPECT_EQ(shown.kind, TFileDialog::Open);
    EXPECT_TRUE(shown.fileMustExist);
    EXPECT_EQ(rig.messages.questions, std::vector<std::string>{"Write LOGO.SYS to partition 1 (FAT16) of win95.img?"});
    EXPECT_EQ(test::GetFile(volume, "LOGO.SYS"), ReadBytes(first));
    EXPECT_EQ(rig.messages.notices,
              std::vector<std::string>{"LOGO.SYS is written to partition 1 (FAT16) of " + volume.image + "."});
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_TRUE(rig.messages.reports.empty());

    // The thumbnail's menu does the same; the dialog opens on the last image.
    LoadLogo(rig, *form, second);
    rig.dialogs.answers.push_back(volume.image);
    rig.messages.confirmAnswers.push_back(true);
    Find<QAction>(*form, "actInstall")->trigger();
    EXPECT_EQ(rig.dialogs.shown.back().FileName, volume.image);
    ASSERT_EQ(rig.messages.questions.size(), 2u);
    // The second install says what becomes of the first one's file, and
    // the button says what it does.
    EXPECT_EQ(rig.messages.questions[1], "Write LOGO.SYS to partition 1 (FAT16) of win95.img?\n\n"
                                         "The LOGO.SYS already there will be kept as LOGO.BAK.");
    EXPECT_EQ(rig.messages.actions, (std::vector<std::string>{"Install", "Install"}));
    EXPECT_EQ(test::GetFile(volume, "LOGO.SYS"), ReadBytes(second));
    EXPECT_EQ(test::GetFile(volume, "LOGO.BAK"), ReadBytes(first));
    ASSERT_EQ(rig.messages.notices.size(), 2u);
    EXPECT_EQ(rig.messages.notices.back(), "LOGO.SYS is written to partition 1 (FAT16) of " + volume.image +
                                               ". The LOGO.SYS that was there is kept as LOGO.BAK.");
    EXPECT_EQ(test::FsckProblems(volume), "");

    // A third names the next backup.
    rig.dialogs.answers.push_back(volume.image);
    rig.messages.confirmAnswers.push_back(false);
    Find<QPushButton>(*form, "btnInstall")->click();
    ASSERT_EQ(rig.messages.questions.size(), 3u);
    EXPECT_NE(rig.messages.questions[2].find("will be kept as LOGO.B01."), std::string::npos)
        << rig.messages.questions[2];
    EXPECT_EQ(test::GetFile(volume, "LOGO.SYS"), ReadBytes(second));
}

TEST(InstallForm, CancellingTheDialogOrTheQuestionWritesNothing)
{
    SKIP_WITHOUT_DISK_TOOLS();
    FormRig rig;
    auto form = rig.makeForm();
    const TestVolume volume = test::MakeFloppy(rig.dir.file("boot.ima"));
    LoadLogo(rig, *form, test::WriteSeededLogo(rig.dir, "logo.sys", 3));
    const auto before = ReadBytes(volume.image);

    rig.dialogs.answers.push_back(std::nullopt);
    Find<QPushButton>(*form, "btnInstall")->click();
    EXPECT_TRUE(rig.messages.questions.empty());

    Install(rig, *form, volume.image, false);
    EXPECT_EQ(rig.messages.questions, std::vector<std::string>{"Write LOGO.SYS to the FAT12 file system of boot.ima?"});
    EXPECT_EQ(ReadBytes(volume.image), before);
    EXPECT_TRUE(rig.messages.notices.empty());
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_TRUE(rig.messages.reports.empty());
}

TEST(InstallForm, TellsOnceThatAnInterruptedInstallWasUndone)
{
    SKIP_WITHOUT_DISK_TOOLS();
    FormRig rig;
    auto form = rig.makeForm();
    const TestVolume volume = test::MakeFloppy(rig.dir.file("win95.img"));
    const auto old = test::SomeBytes(4000, 9);
    test::PutFile(volume, "LOGO.SYS", old);
    // What a run killed half way leaves: the journal kept, the root folder changed.
    {
        ImageWriteLock image(volume.image);
        ASSERT_EQ(image.state(), ImageWriteLock::State::Held);
        const FatVolume found = FindFatVolume(HeldImageBytes(image), 0);
        const ChangeShadow shadow(image, found);
        FatRootFolder(found, shadow.fd()).remove("LOGO.SYS");
        InstallJournal journal(image, volume.image, IdentityOfOpenFile(image.fd(), volume.image), "install of LOGO.SYS",
                               shadow);
        journal.apply();
    }
    const std::string logo = test::WriteSeededLogo(rig.dir, "new.sys", 3);
    LoadLogo(rig, *form, logo);

    Install(rig, *form, volume.image, true);
    ASSERT_EQ(rig.messages.notices.size(), 2u);
    EXPECT_EQ(rig.messages.notices[0], "An interrupted install of LOGO.SYS on " + volume.image +
                                           " was undone: the image is as it was before it.");
    EXPECT_EQ(rig.messages.notices[1], "LOGO.SYS is written to the FAT12 file system of " + volume.image +
                                           ". The LOGO.SYS that was there is kept as LOGO.BAK.");
    EXPECT_EQ(test::GetFile(volume, "LOGO.BAK"), old);
    EXPECT_EQ(test::GetFile(volume, "LOGO.SYS"), ReadBytes(logo));
    EXPECT_EQ(test::FsckProblems(volume), "");
    EXPECT_TRUE(rig.messages.errorBoxes.empty());

    Install(rig, *form, volume.image, true);
    EXPECT_EQ(rig.messages.notices.size(), 3u);  // no second note
}

// QEMU's and FUSE's programs for as long as it lives, behind ones of the
// same name first on PATH that note each start in a log. qemu-nbd may open
// no file for writing (the kernel confines it to the image), so the shims
// write to the log through a descriptor they inherit, open before they start
// (bash scripts: sh takes no descriptor above 9).
class CountedStarts {
public:
    static constexpr int kLogFd = 213;

    explicit CountedStarts(const test::TempDir& dir) : folder_(dir.file("counted")), log_(dir.file("starts.log"))
    {
        std::filesystem::create_directory(folder_);
        const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        EXPECT_GE(log, 0);
        EXPECT_EQ(::dup2(log, kLogFd), kLogFd);
        ::close(log);
        for (const char* tool : {"qemu-img", "qemu-nbd", "nbdfuse"}) {
            const std::string shim = folder_ + "/" + tool;
            std::ofstream(shim) << "#!/bin/bash\necho " << tool << " >&" << kLogFd << "\nexec /usr/bin/" << tool
                                << " \"$@\"\n";
            std::filesystem::permissions(shim, std::filesystem::perms::owner_all);
        }
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        ::setenv("PATH", (folder_ + ":" + oldPath_).c_str(), 1);
    }
    ~CountedStarts()
    {
        ::setenv("PATH", oldPath_.c_str(), 1);
        ::close(kLogFd);
    }
    CountedStarts(const CountedStarts&) = delete;
    CountedStarts& operator=(const CountedStarts&) = delete;

    // How many times `tool` has started since the last call.
    int take(const std::string& tool)
    {
        std::ifstream in(log_);
        int count = 0;
        int line = 0;
        for (std::string name; std::getline(in, name); ++line)
            count += line >= taken_[tool] && name == tool ? 1 : 0;
        taken_[tool] = line;
        return count;
    }

private:
    std::string folder_;
    std::string log_;
    std::string oldPath_;
    std::map<std::string, int> taken_;
};

// The disk inside an emulator image, as a raw copy the disk tools read.
TestVolume RawDiskOf(const std::string& image, const TestVolume& layout, const std::string& raw)
{
    test::MustRun({"qemu-img", "convert", "-O", "raw", image, raw});
    return TestVolume{raw, layout.offset, layout.size};
}

TEST(InstallForm, IntoAQcow2ServesItOnceForTheQuestionAndOnceForTheInstall)
{
    SKIP_WITHOUT_DISK_TOOLS();
    if (const std::string problem = test::EmulatorMountProblem(); !problem.empty())
        GTEST_SKIP() << "cannot mount emulator images here: " << problem;
    FormRig rig;
    auto form = rig.makeForm();
    const TestVolume layout = test::MakePartitionedFat(rig.dir.file("raw.img"), 20, 16, "6");
    const std::string image = rig.dir.file("disk.qcow2");
    test::MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", layout.image, image});
    const std::string logo = test::WriteSeededLogo(rig.dir, "logo.sys", 3);
    LoadLogo(rig, *form, logo);
    CountedStarts starts(rig.dir);

    Install(rig, *form, image, true);
    EXPECT_EQ(rig.messages.questions,
              std::vector<std::string>{"Write LOGO.SYS to partition 1 (FAT16) of disk.qcow2 (a qcow2 image)?"});
    EXPECT_EQ(rig.messages.notices,
              std::vector<std::string>{"LOGO.SYS is written to partition 1 (FAT16) of " + image + "."});
    EXPECT_TRUE(rig.messages.errorBoxes.empty()) << rig.messages.errorBoxes.front();
    // One look for the question, one install: each serves and mounts the
    // image once (qemu-img tells its layers and checks it each time).
    EXPECT_EQ(starts.take("qemu-nbd"), 2);
    EXPECT_EQ(starts.take("nbdfuse"), 2);
    EXPECT_EQ(starts.take("qemu-img"), 4);
    EXPECT_EQ(test::GetFile(RawDiskOf(image, layout, rig.dir.file("after.img")), "LOGO.SYS"), ReadBytes(logo));

    // Cancelled at the question: the look alone, and nothing written.
    Install(rig, *form, image, false);
    ASSERT_EQ(rig.messages.questions.size(), 2u);
    EXPECT_EQ(rig.messages.questions[1], "Write LOGO.SYS to partition 1 (FAT16) of disk.qcow2 (a qcow2 image)?\n\n"
                                         "The LOGO.SYS already there will be kept as LOGO.BAK.");
    EXPECT_EQ(starts.take("qemu-nbd"), 1);
    EXPECT_EQ(starts.take("nbdfuse"), 1);
    EXPECT_EQ(ReadBytes(RawDiskOf(image, layout, rig.dir.file("cancelled.img")).image),
              ReadBytes(rig.dir.file("after.img")));
    EXPECT_EQ(rig.messages.notices.size(), 1u);
}

struct RefusedCase {
    const char* label;
    // Makes the image at the path; what it returns is undone after the install.
    std::function<std::function<void()>(const std::string& image)> make;
    const char* wanted;  // in the error box's text
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class InstallFormRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(InstallFormRefuses, ShowsTheMessageAndLeavesTheImageAlone)
{
    SKIP_WITHOUT_DISK_TOOLS();
    if (!test::HaveProgram("/usr/bin/qemu-img"))
        GTEST_SKIP() << "/usr/bin/qemu-img is not installed; a qcow2 image cannot be made";
    FormRig rig;
    auto form = rig.makeForm();
    const std::string image = rig.dir.file("disk.img");
    const std::function<void()> undo = GetParam().make(image);
    LoadLogo(rig, *form, test::WriteSeededLogo(rig.dir, "logo.sys", 3));
    const auto before = ReadBytes(image);

    Install(rig, *form, image, true);
    if (undo)
        undo();

    EXPECT_TRUE(rig.messages.questions.empty());
    ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
    EXPECT_NE(rig.messages.errorBoxes[0].find(GetParam().wanted), std::string::npos) << rig.messages.errorBoxes[0];
    EXPECT_TRUE(rig.messages.notices.empty());
    EXPECT_TRUE(rig.messages.reports.empty());
    EXPECT_EQ(ReadBytes(image), before);
}

INSTANTIATE_TEST_SUITE_P(
    Images, InstallFormRefuses,
    ::testing::Values(RefusedCase{"Qcow2",
                                  [](const std::string& image) {
                                      test::MustRun({"qemu-img", "create", "-q", "-f", "qcow2", image, "8M"});
                                      return std::function<void()>{};
                                  },
                                  // Read through QEMU where it can be mounted, an empty disk.
                                  test::EmulatorMountProblem().empty() ? "holds no FAT file system"
                                                                       : "qemu-img convert -O raw"},
                      // A running QEMU holds an open-file-description lock on a few bytes.
                      RefusedCase{"Locked",
                                  [](const std::string& image) {
                                      test::MakePartitionedFat(image, 20, 16, "6");
                                      const int fd = ::open(image.c_str(), O_RDWR);
                                      struct flock lock {};
                                      lock.l_type = F_WRLCK;
                                      lock.l_whence = SEEK_SET;
                                      lock.l_start = 100;
                                      lock.l_len = 1;
                                      if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0)
                                          throw std::runtime_error("cannot lock " + image);
                                      return std::function<void()>{[fd] { ::close(fd); }};
                                  },
                                  "Shut the emulator down first"}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace glimmerly
