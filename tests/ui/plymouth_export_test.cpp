// SPDX-License-Identifier: GPL-3.0-or-later
// The Logo page's "Export Plymouth theme...": a folder asked for, the theme
// written there, the commands that install it shown; nothing installed.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QCheckBox>

#include "fixtures/logo_views.h"
#include "gui_fixture.h"

namespace glimmerly {
namespace {

using test::Find;
using test::FormRig;

// The theme's name is made from the logo's file name: "Boot Logo.SYS" becomes "boot-logo", lower
// case, with a hyphen for the space and without the extension. The same name is used for the
// folder, the files in it and the command shown.
TEST(ExportPlymouth, TheMenuWritesTheThemeAndShowsHowToInstallIt)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string logo = rig.dir.file("Boot Logo.SYS");
    test::WriteAndLoad(logo, test::LogoLayout(247));
    EXPECT_FALSE(Find<QAction>(*form, "actExportPlymouth")->isEnabled()) << "no logo yet";
    form->LoadLogoFile(logo);
    ASSERT_TRUE(Find<QAction>(*form, "actExportPlymouth")->isEnabled());

    const std::string themes = rig.dir.file("themes");
    std::filesystem::create_directory(themes);
    // The answer has to be queued before the action is triggered, because the scripted dialog
    // takes it during that call.
    rig.dialogs.answers.push_back(themes);
    Find<QAction>(*form, "actExportPlymouth")->trigger();
    ASSERT_FALSE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.dialogs.shown.back().kind, TFileDialog::Folder);
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(rig.messages.errorBoxes.empty()) << rig.messages.errorBoxes.front();
    EXPECT_TRUE(std::filesystem::exists(themes + "/boot-logo/boot-logo.plymouth"));
    EXPECT_TRUE(std::filesystem::exists(themes + "/boot-logo/boot-logo.script"));
    ASSERT_EQ(rig.messages.notices.size(), 1u);
    const std::string& notice = rig.messages.notices[0];
    // The logo's path contains a space and must stand in quotes, or the shell would split it into
    // two arguments.
    EXPECT_NE(notice.find("sudo glimmerly-cli plymouth '" + logo + "' " + themes + " --name boot-logo --install"),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("sudo update-initramfs -u"), std::string::npos) << notice;

    // As on a 4:3 monitor, the command carries the shape along.
    Find<QCheckBox>(*form, "cbFourByThree")->click();
    // Emptied so that the count of one below is about the second export alone, which goes to the
    // same folder as the first.
    rig.messages.notices.clear();
    rig.dialogs.answers.push_back(themes);
    Find<QAction>(*form, "actExportPlymouth")->trigger();
    ASSERT_EQ(rig.messages.notices.size(), 1u);
    EXPECT_NE(rig.messages.notices[0].find("--shape 4:3 --install"), std::string::npos) << rig.messages.notices[0];

    // Cancelled: nothing written, nothing said.
    rig.messages.notices.clear();
    rig.dialogs.answers.push_back(std::nullopt);
    Find<QAction>(*form, "actExportPlymouth")->trigger();
    EXPECT_TRUE(rig.messages.notices.empty());
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
}

TEST(ExportPlymouth, AFolderOfThatNameThatIsNoThemeIsLeftAndSaidSo)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string logo = rig.dir.file("logo.SYS");
    test::WriteAndLoad(logo, test::LogoLayout(247));
    form->LoadLogoFile(logo);
    // The theme for logo.SYS would go into a folder called "logo". That folder already exists here
    // and holds a stranger's file, which must survive the refusal unchanged.
    std::filesystem::create_directories(rig.dir.file("logo"));
    test::WriteBytes(rig.dir.file("logo/notes.txt"), {'h', 'i'});
    rig.dialogs.answers.push_back(rig.dir.path());
    Find<QAction>(*form, "actExportPlymouth")->trigger();
    ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
    EXPECT_NE(rig.messages.errorBoxes[0].find("is no theme made by Glimmerly"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(rig.dir.file("logo/notes.txt")), (std::vector<std::uint8_t>{'h', 'i'}));
    EXPECT_TRUE(rig.messages.notices.empty());
}

}  // namespace
}  // namespace glimmerly
