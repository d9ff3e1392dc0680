// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/private_folder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/io_error.h"

namespace glimmerly {
namespace {

namespace fs = std::filesystem;

// Runs PrivateStateFolder against a state home of each test's own: SetUp points XDG_STATE_HOME
// into a fresh temporary folder, and TearDown restores the variable and removes that folder. The
// tests compare the returned path and the modes on disk when the folders are absent, too open, or
// replaced by a link or a file.
class PrivateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("private-folder-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        const char* old = std::getenv("XDG_STATE_HOME");
        // Copied before setenv below, which may invalidate the pointer getenv gave.
        if (old != nullptr)
            saved_ = old;
        ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    }
    void TearDown() override
    {
        // An unset variable is unset again, not left as an empty string.
        if (saved_)
            ::setenv("XDG_STATE_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        fs::remove_all(root_);
    }
    static unsigned ModeOf(const fs::path& p)
    {
        struct stat st {};
        // lstat judges the entry itself, so a link would not pass with its target's mode.
        EXPECT_EQ(::lstat(p.c_str(), &st), 0);
        // Keeps the setuid, setgid and sticky bits too, so a match with 0700 means that none of
        // them is set.
        return st.st_mode & 07777;
    }
    fs::path root_;
    std::optional<std::string> saved_;
};

TEST_F(PrivateFolder, IsMadeUnderStateHomeWithOwnerOnlyAccess)
{
    const std::string folder = PrivateStateFolder("journals");
    EXPECT_EQ(folder, (root_ / "state" / "glimmerly" / "journals").string());
    EXPECT_EQ(ModeOf(root_ / "state" / "glimmerly"), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(PrivateStateFolder("journals"), folder) << "a second call finds the same folder";
}

TEST_F(PrivateFolder, AFolderOthersCanEnterIsMadePrivate)
{
    // Modes are set by chmod afterwards, since those of new folders depend on the umask.
    fs::create_directories(root_ / "state" / "glimmerly" / "journals");
    ::chmod((root_ / "state" / "glimmerly").c_str(), 0777);
    ::chmod((root_ / "state" / "glimmerly" / "journals").c_str(), 0755);
    const std::string folder = PrivateStateFolder("journals");
    EXPECT_EQ(ModeOf(root_ / "state" / "glimmerly"), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(PrivateFolder, ALinkOrAFileInItsPlaceIsRefused)
{
    fs::create_directories(root_ / "state" / "glimmerly");
    fs::create_directories(root_ / "elsewhere");
    // The link leads to a real folder, so following it would find nothing amiss.
    fs::create_directory_symlink(root_ / "elsewhere", root_ / "state" / "glimmerly" / "journals");
    EXPECT_THROW(PrivateStateFolder("journals"), IoError);
    {
        std::FILE* f = std::fopen((root_ / "state" / "glimmerly" / "servers").c_str(), "w");
        std::fclose(f);
    }
    EXPECT_THROW(PrivateStateFolder("servers"), IoError);
}

}  // namespace
}  // namespace glimmerly
