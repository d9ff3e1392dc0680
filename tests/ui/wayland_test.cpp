// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a Wayland compositor (weston, headless): the main window,
// every dialog, the help's topic and contents windows and the preview are
// shown there; the preview is full-screen with the logo in its middle and
// cycles, as the compositor's own screenshots show; "Preview at 640x400"
// is off and says why; and no remembered place is overwritten, since the
// system cannot say where a window is.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "fixtures/logo_views.h"
#include "gui_fixture.h"
#include "settings/ini_file.h"
#include "ui/GenForm.h"
#include "ui/HelpViewer.h"
#include "ui/PreviewForm.h"
#include "ui/display_server.h"
#include "wayland_fixture.h"

namespace glimmerly {
namespace {

using test::theCompositor;

// Drives the forms and the built program against the compositor that main() started, and skips
// where it is not running. The first two tests work inside this process: they replace the form's
// showModal hook, so each dialog is shown, examined and rejected without a user. What is really on
// the screen is judged from the compositor's screenshots, cut to a rectangle by Shot(). The last
// test starts the program as a separate process through Program and follows it by its log and by
// those screenshots.
class OnWayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!theCompositor || !theCompositor->running())
            GTEST_SKIP() << theCompositor->skipReason();
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "wayland");
    }
};

// The numbers all differ, so a place stored under the wrong section or key shows. HelpWindow is
// left out, so a Left found there later must have been written during the test.
const char* const kRemembered = "[MainForm]\nLeft=333\nTop=222\n[BitmapInfoForm]\nLeft=11\nTop=22\n"
                                "[PalForm]\nLeft=44\nTop=55\n[GenForm]\nLeft=66\nTop=77\n";

TEST_F(OnWayland, TheWindowEveryDialogAndTheHelpAreShownAndNoPlaceIsOverwritten)
{
    EXPECT_EQ(CurrentDisplayServerKind(), DisplayServerKind::Wayland);
    EXPECT_FALSE(WindowPositionsKnown());
    test::FormRig rig;
    test::WriteBytes(rig.iniFileName, {kRemembered, kRemembered + std::char_traits<char>::length(kRemembered)});
    rig.displayServer = CurrentDisplayServerKind();
    auto form = rig.makeForm();
    TGenForm gen(form.get(), form->services());
    form->setGenForm(&gen);
    form->deps().genFileName = [&rig] { return rig.dir.file("Glimmerly_gen.bmp"); };
    std::map<std::string, bool> exposed;
    // Takes the place of a modal loop: the dialog is rejected as soon as the wait for its exposure
    // ends, so click() returns. Results are kept by object name, and the comparison below also
    // fails on a dialog that was not expected.
    form->deps().showModal = [&](QDialog& d) {
        d.show();
        exposed[d.objectName().toStdString()] = QTest::qWaitForWindowExposed(&d);
        d.reject();
    };
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    const QCheckBox* box = Find<QCheckBox>(*form, "cbFullScreen");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_NE(box->toolTip().toStdString().find("Wayland"), std::string::npos) << box->toolTip().toStdString();

    test::WriteBmp(rig.dir.file("anim.bmp"), test::FullSizeWithColors(40));
    rig.choose(*form, form->AnimStuff, rig.dir.file("anim.bmp"));
    for (const char* button : {"btnAnimDetails", "btnPalette", "btnGenerate"}) {
        // click() does nothing on a disabled button; this names the button instead of leaving a
        // gap in the map.
        ASSERT_TRUE(Find<QPushButton>(*form, button)->isEnabled()) << button;
        Find<QPushButton>(*form, button)->click();
    }
    EXPECT_EQ(exposed, (std::map<std::string, bool>{{"BitmapInfoForm", true}, {"PalForm", true}, {"GenForm", true}}));

    TQtHelpViewer viewer(GLIMMERLY_HELP_SOURCE, rig.messages);
    viewer.setPlacement(rig.iniFileName, form.get());
    ASSERT_TRUE(viewer.showTopic(THelpContext::AnimationPage));
    ASSERT_NE(viewer.topicWindow(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.topicWindow()));
    ASSERT_TRUE(viewer.showFinder());
    ASSERT_NE(viewer.finderWindow(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.finderWindow()));
    viewer.quit();
    form->close();

    // Read after quit() and close(), so whatever the windows store on ending is included.
    const IniFile ini(rig.iniFileName);
    const std::map<std::string, std::pair<int, int>> remembered{
        {"MainForm", {333, 222}}, {"BitmapInfoForm", {11, 22}}, {"PalForm", {44, 55}}, {"GenForm", {66, 77}}};
    // The default of -1 matches none of the places, so a lost key fails as well.
    for (const auto& [section, place] : remembered)
        EXPECT_EQ(std::make_pair(ini.readInteger(section, "Left", -1), ini.readInteger(section, "Top", -1)), place)
            << section;
    EXPECT_FALSE(ini.readString("HelpWindow", "Left")) << "a guessed place was stored";
    // Shows that the help window did store its section, so the missing Left above is not just a
    // save that did not happen.
    EXPECT_TRUE(ini.readString("HelpWindow", "Width")) << "the help window's size is its own to keep";
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_TRUE(rig.messages.reports.empty());
}

// The pixels of `rect` in a screenshot the compositor took.
QImage Shot(const QRect& rect)
{
    const std::string file = theCompositor->Screenshot();
    if (file.empty())
        return {};
    // One fixed format makes shots comparable pixel by pixel and with qRgb values. A file that
    // does not load gives a null image, which callers see as one without rows.
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32).copy(rect);
}

TEST_F(OnWayland, ThePreviewFillsTheScreenWithTheLogoInItsMiddleAndCycles)
{
    test::FormRig rig;
    rig.displayServer = CurrentDisplayServerKind();
    test::WriteBmp(rig.dir.file("logo.SYS"), test::LogoLayout(200));
    auto form = rig.makeForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->LoadLogoFile(rig.dir.file("logo.SYS"));
    bool cycled = false;
    QRect picture;
    QImage first;
    int shots = 0;
    form->deps().showModal = [&](QDialog& d) {
        auto& preview = dynamic_cast<TPreviewForm&>(d);
        d.show();
        // A failed ASSERT leaves just this lambda; the checks after click() still run, with cycled
        // still false.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        picture = preview.pictureRect();
        // Once the compositor shows the window full-screen, the picture is
        // where the preview put it.
        const QRect screen(QPoint(0, 0), preview.screenSize());
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.geometry() == screen; }, 10000)) << "not full-screen";
        // Each look waits for the preview's next ticks, then asks the
        // compositor what it shows; bounded.
        for (std::uint64_t seen = preview.tick(); shots < 20 && !cycled; ++shots) {
            if (!QTest::qWaitFor([&] { return preview.tick() >= seen + 2; }, 5000))
                break;
            seen = preview.tick();
            const QImage shot = Shot(picture);
            ASSERT_FALSE(shot.isNull()) << "the compositor took no screenshot";
            if (first.isNull())
                first = shot;
            else
                cycled = shot != first;
        }
        // Black all round the picture.
        const QImage whole = Shot(screen);
        EXPECT_EQ(whole.pixel(2, 2), qRgb(0, 0, 0));
        // The picture covers x 192 to 831 and y 184 to 583, so both (2, 2) and (1021, 765) lie
        // outside it.
        EXPECT_EQ(whole.pixel(screen.width() - 3, screen.height() - 3), qRgb(0, 0, 0));
        // Sampling every 7th pixel of a 640x400 picture gives 92 by 58 points. A plain background
        // or a black area would yield far fewer than the colours asked for, and a null first shot
        // yields none.
        std::set<QRgb> colours;
        for (int y = 0; y < first.height(); y += 7)
            for (int x = 0; x < first.width(); x += 7)
                colours.insert(first.pixel(x, y));
        EXPECT_GT(colours.size(), 10u) << "the logo is not in the picture's place";
        d.reject();
    };
    Find<QPushButton>(*form, "btnPreview")->click();
    EXPECT_EQ(picture.topLeft(), QPoint((1024 - 640) / 2, (768 - 400) / 2));
    EXPECT_TRUE(cycled) << "the screenshots of " << shots << " looks show no change";
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
}

// The program itself, started as a desktop starts it (no QT_QPA_PLATFORM),
// with the environment given; ended by its own process id.
class Program {
public:
    Program(const test::TempDir& dir, std::vector<std::string> env) : log_(dir.file("glimmerly.log"))
    {
        // Its settings go to HOME's .config, in the test's folder.
        exe_ = dir.file("glimmerly");
        std::filesystem::copy_file(GLIMMERLY_PROGRAM, exe_);
        // The strings given plus PATH and HOME are the whole environment, so what main() set for
        // this process, such as QT_QPA_PLATFORM, does not reach the program.
        env.push_back("PATH=/usr/bin:/bin");
        env.push_back("HOME=" + dir.path());
        // These pointers refer to the strings inside env, so they are collected after the last
        // push_back, which could move them. execve needs the closing null.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {exe_.data(), nullptr};
        // The copies made by dup2 do not inherit close-on-exec, so the program keeps its output
        // and error streams while this descriptor closes.
        const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        ::close(out);
    }
    ~Program()
    {
        // running() has already reaped a program that ended by itself; otherwise it is asked to
        // stop and waited for, while its folder still exists.
        if (running()) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same process a second time.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool running()
    {
        if (pid_ <= 0)
            return false;
        if (::waitpid(pid_, &status_, WNOHANG) == 0)
            return true;
        // The wait above has reaped the child, and its number may be reused; -1 keeps it from
        // being signalled or waited for again.
        pid_ = -1;
        return false;
    }
    std::string said() const
    {
        // The log is a plain file read afresh on each call, so it can be looked at while the
        // program is still writing.
        std::ifstream in(log_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string exe_;
    std::string log_;
    pid_t pid_ = -1;
    int status_ = 0;
};

// True once a screenshot shows something besides the compositor's plain
// background (it has no panel): a window is there, wherever it was put.
bool AWindowIsShown(Program& program)
{
    const QRect screen(0, 0, 1024, 768);
    return QTest::qWaitFor(
               [&] {
                   // Ends the wait early when the program has died; the running() after the wait
                   // then turns that into false.
                   if (!program.running())
                       return true;
                   const QImage shot = Shot(screen);
                   // A failed screenshot has no rows and counts as nothing shown yet. With steps
                   // of 4, any changed area of at least 4x4 pixels is hit.
                   for (int y = 0; y < shot.height(); y += 4)
                       for (int x = 0; x < shot.width(); x += 4)
                           if (shot.pixel(x, y) != qRgb(0x20, 0x40, 0x60))
                               return true;
                   return false;
               },
               30000) &&
           program.running();
}

TEST_F(OnWayland, TheProgramStartsOnTheCompositorAndPassesADeadOneOverForX11)
{
    test::TempDir dir;
    const std::string runtime = "XDG_RUNTIME_DIR=" + theCompositor->runtimeDir();
    {
        Program program(dir, {runtime, "WAYLAND_DISPLAY=" + theCompositor->socketName()});
        EXPECT_TRUE(AWindowIsShown(program)) << "no window; it said: " << program.said();
        EXPECT_EQ(program.said().find("Glimmerly"), std::string::npos) << program.said();
    }
    // The Wayland socket dead, XWayland answering: it says so and starts there.
    const std::string xwayland = theCompositor->StartXWayland();
    // The first half has run by now, and a failure recorded there still fails the test despite the
    // skip.
    if (xwayland.empty())
        GTEST_SKIP() << theCompositor->skipReason();
    // A second folder is needed because copy_file refuses to overwrite the program already copied
    // into the first.
    test::TempDir other;
    Program program(other, {runtime, "WAYLAND_DISPLAY=glimmerly-gone", "DISPLAY=" + xwayland});
    // Also stops when the program exits, so that case is reported at once with its output.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !program.running() || program.said().find("instead") != std::string::npos; }, 30000));
    EXPECT_TRUE(program.running()) << program.said();
    EXPECT_NE(program.said().find("\"glimmerly-gone\" does not answer"), std::string::npos) << program.said();
    EXPECT_NE(program.said().find("the X display \"" + xwayland + "\" instead"), std::string::npos) << program.said();
}

}  // namespace
}  // namespace glimmerly
