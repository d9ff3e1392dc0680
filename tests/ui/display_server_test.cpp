// SPDX-License-Identifier: GPL-3.0-or-later
// "Preview at 640x400" by the kind of display server: only an X server of
// its own tests and stores CanDo640x400; XWayland, Wayland and no server
// leave the stored answer alone and say why the box is off. And on a real
// XWayland inside a headless compositor (a server that lists 640x400 and
// accepts the switch while the screen stays as it is): told apart, the
// switch put back, the logo shown as without it, said once, stored.
// The XWayland part is skipped, with the reason, where weston or XWayland
// is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <QCheckBox>
#include <QPushButton>

#include "display/display_modes.h"
#include "fixtures/headless_weston.h"
#include "fixtures/logo_views.h"
#include "fixtures/run_command.h"
#include "gui_fixture.h"
#include "rules/display_server.h"
#include "settings/ini_file.h"
#include "ui/PreviewForm.h"

namespace glimmerly {
namespace {

std::optional<std::string> Stored(const std::string& iniFileName)
{
    return IniFile(iniFileName).readString("Settings", "CanDo640x400");
}

TEST(DisplayServerKinds, OnlyX11TestsAndStoresTheSwitch)
{
    const struct {
        DisplayServerKind kind;
        const char* stored;  // "": no key
        bool enabled;
        int tests;
        const char* storedAfter;
        const char* tipHas;  // "": no tooltip
    } cases[] = {
        {DisplayServerKind::X11, "", true, 1, "2", ""},
        {DisplayServerKind::X11, "1", false, 0, "1", ""},
        {DisplayServerKind::X11, "2", true, 0, "2", ""},
        {DisplayServerKind::XWayland, "", false, 0, "", "XWayland"},
        {DisplayServerKind::XWayland, "2", false, 0, "2", "XWayland"},
        {DisplayServerKind::Wayland, "", false, 0, "", "Wayland"},
        {DisplayServerKind::Wayland, "1", false, 0, "1", "Wayland"},
        {DisplayServerKind::Other, "2", false, 0, "2", "X11"},
    };
    for (const auto& c : cases) {
        const std::string what = "kind " + std::to_string(static_cast<int>(c.kind)) + ", stored \"" + c.stored + "\"";
        test::FormRig rig;
        if (*c.stored)
            test::WriteBytes(rig.iniFileName, [&] {
                const std::string text = std::string("[Settings]\nCanDo640x400=") + c.stored + "\n";
                return std::vector<std::uint8_t>(text.begin(), text.end());
            }());
        rig.displayServer = c.kind;
        auto form = rig.makeForm();
        const QCheckBox* box = Find<QCheckBox>(*form, "cbFullScreen");
        EXPECT_EQ(box->isEnabled(), c.enabled) << what;
        EXPECT_EQ(rig.displayTests, c.tests) << what;
        EXPECT_EQ(Stored(rig.iniFileName).value_or(""), c.storedAfter) << what;
        if (*c.tipHas)
            EXPECT_NE(box->toolTip().toStdString().find(c.tipHas), std::string::npos)
                << what << ": " << box->toolTip().toStdString();
        else
            EXPECT_TRUE(box->toolTip().isEmpty()) << what;
    }
}

using test::HeadlessWeston;

// One compositor and one XWayland for the tests here; DISPLAY points at
// XWayland while they run (the window itself stays offscreen).
class XWayland : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        weston = new HeadlessWeston(1280, 1024);
        if (weston->running())
            display = new std::string(weston->StartXWayland());
    }
    static void TearDownTestSuite()
    {
        delete display;
        display = nullptr;
        delete weston;
        weston = nullptr;
    }
    void SetUp() override
    {
        if (!weston->running() || !display || display->empty())
            GTEST_SKIP() << weston->skipReason();
        if (const char* old = std::getenv("DISPLAY"))
            savedDisplay = old;
        setenv("DISPLAY", display->c_str(), 1);
        test::WriteBmp(dir.file("logo.SYS"), test::LogoLayout(200));
    }
    void TearDown() override
    {
        if (savedDisplay)
            setenv("DISPLAY", savedDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    // The screen's size as another client sees it ("1280x1024").
    static std::string ScreenSize()
    {
        const test::CommandResult r = test::RunCommand({"xdpyinfo", "-display", *display});
        const auto at = r.out.find("dimensions:");
        if (at == std::string::npos)
            return {};
        const auto start = r.out.find_first_not_of(' ', at + 11);
        return r.out.substr(start, r.out.find(' ', start) - start);
    }

    static HeadlessWeston* weston;
    static std::string* display;
    std::optional<std::string> savedDisplay;
    test::TempDir dir;
};

HeadlessWeston* XWayland::weston = nullptr;
std::string* XWayland::display = nullptr;

TEST_F(XWayland, IsToldApartThoughItListsTheMode)
{
    EXPECT_TRUE(DisplayIsXWayland());
    EXPECT_TRUE(DisplayCanSwitchTo640x400()) << "XWayland no longer lists 640x400: this test shows nothing";
}

TEST_F(XWayland, ASwitchItAcceptsButDoesNotMakeIsPutBack)
{
    ASSERT_EQ(ScreenSize(), "1280x1024");
    {
        DisplayModeChange change;
        EXPECT_EQ(change.outcome(), DisplayModeChange::DidNotTake);
        EXPECT_FALSE(change.active());
    }
    EXPECT_EQ(ScreenSize(), "1280x1024");
}

// As on a server not recognised as XWayland: the box is offered, the
// switch does not take, and the logo is shown as without it, centred.
TEST_F(XWayland, ThePreviewShowsTheLogoCentredAndTheWindowSaysSoOnce)
{
    test::FormRig rig;
    auto form = rig.makeForm();
    QCheckBox* box = Find<QCheckBox>(*form, "cbFullScreen");
    ASSERT_TRUE(box->isEnabled());
    form->LoadLogoFile(dir.file("logo.SYS"));
    box->setChecked(true);
    std::vector<QRect> shown;
    std::vector<QSize> screens;
    std::vector<bool> changed;
    rig.onModal = [&](QDialog& d) {
        const auto& preview = dynamic_cast<TPreviewForm&>(d);
        shown.push_back(preview.pictureRect());
        screens.push_back(preview.screenSize());
        changed.push_back(preview.modeChanged());
    };
    Find<QPushButton>(*form, "btnPreview")->click();
    Find<QPushButton>(*form, "btnPreview")->click();
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(changed[i]);
        EXPECT_EQ(shown[i].topLeft(), QPoint((screens[i].width() - 640) / 2, (screens[i].height() - 400) / 2))
            << "the logo is not where it is without the switch";
        EXPECT_NE(shown[i].topLeft(), QPoint(0, 0));
    }
    ASSERT_EQ(rig.messages.notices.size(), 1u) << "said more than once";
    EXPECT_NE(rig.messages.notices[0].find("stayed at"), std::string::npos) << rig.messages.notices[0];
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->toolTip().isEmpty());
    EXPECT_EQ(Stored(rig.iniFileName).value_or(""), "1");
    EXPECT_EQ(ScreenSize(), "1280x1024");
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
}

}  // namespace
}  // namespace glimmerly
