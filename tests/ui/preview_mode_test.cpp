// SPDX-License-Identifier: GPL-3.0-or-later
// "Preview at 640x400" on a server whose modes really change (Xorg with the
// dummy driver): the mode is 640x400 while the preview is open and the
// screen's own size comes back on close, after an error and after a
// termination signal to the program; unchecked, the mode never changes.
// Skipped, with the reason, where Xorg or its dummy driver is missing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "fixtures/dummy_xorg.h"
#include "fixtures/logo_views.h"
#include "gui_fixture.h"
#include "platform/io_error.h"
#include "ui/PreviewForm.h"

namespace glimmerly {
namespace {

using test::DummyXorg;

// Asks a private X server which mode it is in before, during and after a preview. The fixture
// starts that server, points DISPLAY at it and writes a logo file; the tests then open the preview
// through the main form's button or build TPreviewForm directly, and compare what the server
// reports with these two strings. The signal test spans two processes: it runs this same binary
// again with the child test selected, waits on a pipe until the child says the preview is open,
// then sends it the signal and looks at the mode left behind.
const std::string kLarge = "1024x768 1024x768+0+0";
const std::string kSmall = "640x400 640x400+0+0";

// One server for all the tests here; DISPLAY points at it while they run.
class PreviewMode : public ::testing::Test {
protected:
    // Googletest calls this pair once per suite, and PreviewModeSignals inherits it, so that suite
    // gets a server of its own through the same static pointer.
    static void SetUpTestSuite() { server = new DummyXorg; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->running())
            GTEST_SKIP() << server->skipReason();
        if (const char* old = std::getenv("DISPLAY"))
            savedDisplay = old;
        setenv("DISPLAY", server->display().c_str(), 1);
        // The server outlives each test, so a mode left changed by an earlier one stops the next
        // here, before its own checks can mislead.
        ASSERT_EQ(server->Modes(), kLarge);
        test::WriteBmp(dir.file("logo.SYS"), test::LogoLayout(200));
    }
    void TearDown() override
    {
        if (savedDisplay)
            setenv("DISPLAY", savedDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    static DummyXorg* server;
    std::optional<std::string> savedDisplay;
    test::TempDir dir;
};

DummyXorg* PreviewMode::server = nullptr;

TEST_F(PreviewMode, TheWindowsPreviewChangesTheModeOnlyWhenTheBoxIsChecked)
{
    test::FormRig rig;
    auto form = rig.makeForm();
    ASSERT_TRUE(Find<QCheckBox>(*form, "cbFullScreen")->isEnabled());
    form->LoadLogoFile(dir.file("logo.SYS"));
    std::vector<std::string> seen;
    std::vector<std::pair<int, int>> offsets;
    // Runs while the preview is open. Once click() returns the mode is back at 1024x768, so asking
    // the server then could not tell the checked case from the unchecked one.
    rig.onModal = [&](QDialog& d) {
        seen.push_back(server->Modes());
        const auto& preview = dynamic_cast<TPreviewForm&>(d);
        offsets.emplace_back(preview.XOffset, preview.YOffset);
    };
    Find<QPushButton>(*form, "btnPreview")->click();
    EXPECT_EQ(server->Modes(), kLarge);
    Find<QCheckBox>(*form, "cbFullScreen")->setChecked(true);
    Find<QPushButton>(*form, "btnPreview")->click();
    EXPECT_EQ(server->Modes(), kLarge);
    EXPECT_EQ(seen, (std::vector<std::string>{kLarge, kSmall}));
    // The picture sits in the middle of the screen given, and at 0,0 at 640x400.
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[1], std::make_pair(0, 0));
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_TRUE(rig.messages.reports.empty());
}

TEST_F(PreviewMode, ClosingByAReleaseRestoresTheMode)
{
    TPreviewForm form(nullptr, QSize(1024, 768));
    ASSERT_TRUE(form.LoadLogo(dir.file("logo.SYS")).empty());
    // The mode has already changed when LoadLogo returns, before the form is shown.
    EXPECT_TRUE(form.modeChanged());
    EXPECT_EQ(server->Modes(), kSmall);
    form.show();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the checks can follow without running an
    // event loop.
    QApplication::sendEvent(&form, &release);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(server->Modes(), kLarge);
}

TEST_F(PreviewMode, AtARealFourHundredLinesTheMonitorStretchesAndThePictureStaysAt640x400)
{
    TPreviewForm form(nullptr, QSize(1024, 768));
    form.Shape = ScreenShape::Monitor4x3;
    ASSERT_TRUE(form.LoadLogo(dir.file("logo.SYS")).empty());
    ASSERT_TRUE(form.modeChanged());
    // At 4:3 a picture 640 wide would need 480 lines, and this mode has 400; the rectangle must
    // keep the logo's own height.
    EXPECT_EQ(form.pictureRect(), QRect(0, 0, 640, 400));
    // The form was not shown here, so done() has to restore the mode without a visible window.
    form.done(QDialog::Rejected);
    EXPECT_EQ(server->Modes(), kLarge);
}

TEST_F(PreviewMode, AnErrorWhileLoadingLeavesTheModeAsItWas)
{
    test::FormRig rig;
    auto form = rig.makeForm();
    form->LoadLogoFile(dir.file("logo.SYS"));
    Find<QCheckBox>(*form, "cbFullScreen")->setChecked(true);
    // Cut after LoadLogoFile has read the whole file, so the failure comes when the click reads it
    // again.
    std::filesystem::resize_file(dir.file("logo.SYS"), 129078 - 320);
    Find<QPushButton>(*form, "btnPreview")->click();
    EXPECT_EQ(rig.messages.reports, std::vector<std::string>{"Could not read logo.SYS: Read beyond end of file"});
    EXPECT_TRUE(rig.modalShown.empty());
    EXPECT_EQ(server->Modes(), kLarge);
}

// Run only by the signal test below, as a program of its own: opens the
// preview at 640x400 modally, says so, and waits for the signal.
TEST(PreviewModeChild, HoldsThePreviewOpen)
{
    const char* logo = std::getenv("GLIMMERLY_PREVIEW_CHILD_LOGO");
    if (logo == nullptr)
        GTEST_SKIP() << "run by PreviewMode.ASignalWhileOpenRestoresTheMode";
    TPreviewForm form(nullptr, QSize(1024, 768));
    ASSERT_TRUE(form.LoadLogo(logo).empty());
    ASSERT_TRUE(form.modeChanged());
    // A zero timer fires once exec() runs its event loop, so the parent hears "open" when the
    // preview is already waiting modally.
    QTimer::singleShot(0, [] {
        const char open[] = "open\n";
        ASSERT_EQ(::write(1, open, sizeof open - 1), static_cast<ssize_t>(sizeof open - 1));
    });
    form.exec();
    FAIL() << "the preview ended without a signal";
}

class PreviewModeSignals : public PreviewMode, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewModeSignals, ASignalWhileOpenRestoresTheModeAndEndsTheProgramByIt)
{
    const int signal = GetParam();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string logo = dir.file("logo.SYS");
    // The child sets the logo variable after the fork, which leaves the parent's environment
    // alone, and inherits the DISPLAY that SetUp set.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        setenv("GLIMMERLY_PREVIEW_CHILD_LOGO", logo.c_str(), 1);
        ::execl("/proc/self/exe", "ui_tests", "--gtest_filter=PreviewModeChild.HoldsThePreviewOpen",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ASSERT_GT(pid, 0);
    std::string said;
    pollfd ready{out[0], POLLIN, 0};
    // Googletest's own output comes down the same pipe, possibly in pieces, so the text is
    // gathered and searched. The loop also ends at end of file or after 20 seconds of silence.
    while (said.find("open\n") == std::string::npos && ::poll(&ready, 1, 20000) == 1) {
        char buf[256];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        said.append(buf, static_cast<std::size_t>(n));
    }
    const bool open = said.find("open\n") != std::string::npos;
    const std::string whileOpen = server->Modes();
    ::kill(pid, open ? signal : SIGKILL);
    // A child that did not report in gets SIGKILL instead, so this wait cannot hang on it.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    // Checked after the child is reaped, so a failure here leaves no process behind.
    ASSERT_TRUE(open) << "the child did not open the preview; it said:\n" << said;
    EXPECT_EQ(whileOpen, kSmall);
    // An ordinary exit, even with an error code, does not pass: the signal itself must have ended
    // the child.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(server->Modes(), kLarge);
}

INSTANTIATE_TEST_SUITE_P(Table, PreviewModeSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& testCase) { return std::string(sigabbrev_np(testCase.param)); });

}  // namespace
}  // namespace glimmerly
