// SPDX-License-Identifier: GPL-3.0-or-later
// An unavailable command says why on its page and in its tooltip, in the
// words glimmerly-cli uses for the same files.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "fixtures/run_command.h"
#include "gui_fixture.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::FullSizeWithColors;

// The expected wording comes from running the command-line merge on the same two files, so the
// window and the tool are compared directly instead of each against its own copy of the text.
TEST(DisabledReasons, CreateStoppedByAColourClashSaysWhatTheCommandLineSays)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string anim = rig.dir.file("anim.bmp");
    const std::string still = rig.dir.file("still.bmp");
    test::WriteBmp(anim, FullSizeWithColors(200));
    test::WriteBmp(still, FullSizeWithColors(120));
    const auto cli = test::RunCommand({GLIMMERLY_CLI_PATH, "merge", anim, rig.dir.file("cli.sys"), "--static", still});
    // Only a refused merge prints a reason, so a merge that succeeds ends the test here.
    ASSERT_NE(cli.exitCode, 0);
    const std::string prefix = "glimmerly-cli: ";
    ASSERT_EQ(cli.err.rfind(prefix, 0), 0u) << cli.err;
    // Keeps the first line of the error without the program's prefix; if there is no newline, the
    // count is merely too large and substr stops at the end.
    const std::string refusal = cli.err.substr(prefix.size(), cli.err.find('\n') - prefix.size());

    QPushButton* create = Find<QPushButton>(*form, "btnCreate");
    QLabel* line = Find<QLabel>(*form, "lblLogoStatus");
    EXPECT_EQ(line->toolTip().toStdString(), "There is no animation bitmap to merge") << "at start";
    rig.choose(*form, form->AnimStuff, anim);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(line->text(), "") << "nothing to explain";
    EXPECT_EQ(create->toolTip(), "");

    rig.choose(*form, form->StatStuff, still);
    ASSERT_FALSE(create->isEnabled());
    // 200 animation colors plus 120 static ones make 320; a palette of 256 leaves 256 - 200 = 56
    // for the static bitmap.
    EXPECT_EQ(refusal, "The two bitmaps use 320 colors together; reduce the static bitmap to 56 colors first");
    EXPECT_EQ(create->toolTip().toStdString(), refusal);
    EXPECT_EQ(line->toolTip().toStdString(), refusal);
    const QString shown = line->text();
    ASSERT_FALSE(shown.isEmpty());
    // The last character may be an ellipsis, so it is dropped before the rest is matched against
    // the start of the reason. An empty label would pass this check, hence the assertion before
    // it.
    EXPECT_TRUE(QString::fromStdString(refusal).startsWith(shown.left(shown.size() - 1)))
        << "the line shows it, cut to fit";
}

TEST(DisabledReasons, BitmapPagesSayWhyCenterAndFewerColorsWait)
{
    FormRig rig;
    auto form = rig.makeForm();
    test::BitmapLayout big;
    big.width = 640;
    big.height = 480;
    test::WriteBmp(rig.dir.file("anim.bmp"), FullSizeWithColors(200));
    test::WriteBmp(rig.dir.file("big.bmp"), big);
    rig.choose(*form, form->AnimStuff, rig.dir.file("anim.bmp"));
    EXPECT_EQ(Find<QLabel>(*form, "lblAnimStatus")->text(), "") << "a 320x400 bitmap waits for nothing";
    rig.choose(*form, form->StatStuff, rig.dir.file("big.bmp"));
    const std::string bigPath = rig.dir.file("big.bmp");
    // Both limits are exclusive and both are missed here: 640 is not below 640, and 480 is not
    // below 400.
    const std::string center = bigPath + " is 640x480; only bitmaps narrower than 640 and lower than 400 pixels can be "
                                         "centered (tile or chop it instead)";
    EXPECT_EQ(Find<QPushButton>(*form, "btnStatCenter")->toolTip().toStdString(), center);
    // Two buttons are off for different reasons, and the page's one status line carries the reason
    // for Center.
    EXPECT_EQ(Find<QLabel>(*form, "lblStatStatus")->toolTip().toStdString(), center);
    EXPECT_EQ(Find<QPushButton>(*form, "btnFewerColors")->toolTip().toStdString(),
              bigPath + " is 640x480; only 320x400 256-color bitmaps can be reduced (tile, chop or center it first)");
    EXPECT_EQ(Find<QPushButton>(*form, "btnStatResize")->toolTip(), "") << "Tile/Chop is there to use";
}

}  // namespace
}  // namespace glimmerly
