// SPDX-License-Identifier: GPL-3.0-or-later
// What Install offers from the logo and static slots, and when it asks.
#include <gtest/gtest.h>

#include "rules/install_choice.h"

namespace glimmerly {
namespace {

// Checks which start-up and shutdown screens can be installed from the logo slot and the static
// slot, and when the user has to pick one. Slots are built by hand with just a name and a status,
// then passed to InstallChoices, whose list feeds both InstallAsksWhich and InstallWhichQuestion.
// No bitmap is read, so the status alone says whether a slot is ready.
TBitmapStuff Slot(const char* file, TBitmapStatus status)
{
    TBitmapStuff s;
    s.FileName = file;
    s.Status = status;
    return s;
}

TEST(InstallChoices, TheLogoAloneGoesStraightAStillBitmapIsAskedAbout)
{
    const TBitmapStuff none;
    const TBitmapStuff logo = Slot("/d/logo.sys", stAnimatedLogo);
    const TBitmapStuff still = Slot("/d/still.bmp", stFullSize);
    const TBitmapStuff wide = Slot("/d/wide.bmp", stMustResize);
    // The slot members are references, so the slots above must outlive the table. A ready still
    // bitmap yields two entries with the same file, one for each shutdown screen, and so it leads
    // to a question even without a logo. One entry or none asks nothing.
    const struct {
        const char* what;
        const TBitmapStuff& logo;
        const TBitmapStuff& stat;
        std::vector<std::string> screens;
        std::vector<std::string> files;
        bool asks;
    } cases[] = {
        {"nothing", none, none, {}, {}, false},
        {"a bitmap that must still be resized", none, wide, {}, {}, false},
        {"the logo alone", logo, wide, {"LOGO.SYS"}, {"/d/logo.sys"}, false},
        {"a still bitmap alone", none, still, {"LOGOW.SYS", "LOGOS.SYS"}, {"/d/still.bmp", "/d/still.bmp"}, true},
        {"both",
         logo,
         still,
         {"LOGO.SYS", "LOGOW.SYS", "LOGOS.SYS"},
         {"/d/logo.sys", "/d/still.bmp", "/d/still.bmp"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<InstallChoice> choices = InstallChoices(c.logo, c.stat);
        std::vector<std::string> screens, files, letters;
        for (const InstallChoice& choice : choices) {
            screens.push_back(choice.screenName);
            files.push_back(choice.file);
            const auto amp = choice.button.find('&');
            // Without this stop a missing ampersand would make the next line read the button's
            // first character, as npos + 1 wraps to 0.
            ASSERT_NE(amp, std::string::npos) << choice.button;
            // The character after the ampersand is the button's shortcut, put in lower case
            // because shortcuts ignore case.
            letters.push_back(std::string(1, static_cast<char>(std::tolower(choice.button[amp + 1]))));
            EXPECT_NE(choice.button.find(choice.screenName), std::string::npos) << choice.button;
        }
        EXPECT_EQ(screens, c.screens);
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(InstallAsksWhich(choices), c.asks);
        // Each answer has its own letter, and none is Cancel's C.
        for (std::size_t i = 0; i < letters.size(); ++i) {
            EXPECT_NE(letters[i], "c");
            for (std::size_t j = i + 1; j < letters.size(); ++j)
                EXPECT_NE(letters[i], letters[j]);
        }
    }
    // The question lists the entries in the order of the choices and shows file names without
    // their folders.
    EXPECT_EQ(InstallWhichQuestion(InstallChoices(logo, still)),
              "Which screen should be written into the disk image?\n"
              "\nLOGO.SYS: the start-up logo, from logo.sys"
              "\nLOGOW.SYS: the screen while Windows shuts down (\"please wait\"), from still.bmp"
              "\nLOGOS.SYS: the screen once it is safe to turn off, from still.bmp");
}

}  // namespace
}  // namespace glimmerly
