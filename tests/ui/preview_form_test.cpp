// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window and the logo page's moving thumbnail, rendered
// offscreen and compared pixel by pixel with the rotation worked out here
// from the logo's own entries; what closes the preview; refused and vanished
// logos; the animation exported through the scripted dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "fixtures/logo_views.h"
#include "gui_fixture.h"
#include "preview/gif_export.h"
#include "preview/rgb32.h"
#include "preview/sharp_scale.h"
#include "ui/ImportForm.h"
#include "ui/LogoThumbnail.h"
#include "ui/PreviewForm.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::ReadBytes;

// The colour a stored index shows after `tick` ticks, from the closed
// formula over the logo's own colour table.
QRgb ColourAt(const test::BitmapLayout& spec, int firstCycled, std::uint8_t index, std::uint64_t tick)
{
    // Entries below firstCycled never move; the others rotate among themselves. With 200 first
    // there are 56 of them: at tick 3, index 254 shows entry 200 + (54 + 3) % 56 = 201, and after
    // 56 ticks each is back at its own colour.
    int source = index;
    if (index >= firstCycled) {
        const int cycled = 256 - firstCycled;
        source = firstCycled + static_cast<int>((static_cast<std::uint64_t>(index - firstCycled) + tick) %
                                                static_cast<std::uint64_t>(cycled));
    }
    const RgbQuad q = spec.color(source);
    return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The stored pixel that shows at (x, y) of the 640x400 picture.
std::uint8_t StoredIndexAt(const test::BitmapLayout& spec, int x, int y)
{
    // Two pixels of the picture share one stored pixel across, hence x / 2. BMP rows are stored
    // from the bottom up, so the top line, y = 0, is stored row 399.
    return spec.pixel(x / 2, kShownHeight - 1 - y);
}

// Moves DISPLAY to a server nobody runs while it lives, so that no test
// here changes the mode of a real screen.
struct NoDisplay {
    // Empty when DISPLAY was not set at all, which the destructor needs to know to remove the
    // variable again instead of leaving it blank.
    std::optional<std::string> saved;
    NoDisplay()
    {
        // The value is copied into a string at once, as the pointer from getenv() may no longer
        // hold good after setenv().
        if (const char* old = std::getenv("DISPLAY"))
            saved = old;
        setenv("DISPLAY", ":4711", 1);
    }
    ~NoDisplay()
    {
        if (saved)
            setenv("DISPLAY", saved->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
};

// The screen size is handed in, so the expected positions do not depend on the machine the test
// runs on. The picture is checked at each of its pixels, the black surround at points around it.
TEST(PreviewForm, ShowsTheColoursOfItsTickDoubledInWidthInTheMiddleOfTheScreen)
{
    test::TempDir dir;
    const test::BitmapLayout spec = test::LogoLayout(200);
    test::WriteBmp(dir.file("logo.SYS"), spec);
    TPreviewForm form(nullptr, QSize(800, 600));
    form.FullScreen = false;
    ASSERT_TRUE(form.LoadLogo(dir.file("logo.SYS")).empty());
    // The 640x400 picture is centred: (800 - 640) / 2 = 80 and (600 - 400) / 2 = 100.
    EXPECT_EQ(form.XOffset, 80);
    EXPECT_EQ(form.YOffset, 100);
    EXPECT_TRUE(form.tmrCycle->isActive());
    EXPECT_EQ(form.tmrCycle->interval(), 100);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);

    // The timer's handler is called directly. No event loop runs in between, so the running timer
    // cannot add ticks of its own and the picture is exactly at tick 3.
    for (int i = 0; i < 3; ++i)
        form.tmrCycleTimer();
    const QImage shot = form.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(800, 600));
    for (int y = 0; y < kShownHeight; ++y)
        for (int x = 0; x < kShownWidth; ++x)
            ASSERT_EQ(shot.pixel(80 + x, 100 + y), ColourAt(spec, 200, StoredIndexAt(spec, x, y), 3))
                << "at " << x << "," << y;
    // The picture covers x 80 to 719 and y 100 to 499. Four of the points lie one pixel outside an
    // edge, the other two in corners of the screen.
    for (const QPoint outside :
         {QPoint(0, 0), QPoint(79, 100), QPoint(80, 99), QPoint(720, 100), QPoint(80, 500), QPoint(799, 599)})
        EXPECT_EQ(shot.pixel(outside), qRgb(0, 0, 0)) << outside.x() << "," << outside.y();
}

// A screen with room for a whole multiple of 640x400 shows the picture that
// many times larger, each pixel repeated; a smaller one keeps 640x400.
TEST(PreviewForm, ALargerScreenShowsTheLargestWholeMultipleOf640x400)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(200));
    const struct {
        QSize screen;
        QRect picture;
    } cases[] = {
        {{1279, 800}, {319, 200, 640, 400}},    // one pixel short of twice across
        {{1280, 799}, {320, 199, 640, 400}},    // one pixel short of twice down
        {{1280, 800}, {0, 0, 1280, 800}},       // twice, exactly
        {{1920, 1080}, {320, 140, 1280, 800}},  // twice: three times is too tall
        {{2560, 1600}, {0, 0, 2560, 1600}},     // four times
    };
    // The rectangle is checked for all screens, but the pixels only for 1920x1080, where the
    // picture is both enlarged and surrounded by black.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height()));
        TPreviewForm form(nullptr, c.screen);
        form.FullScreen = false;
        ASSERT_TRUE(form.LoadLogo(dir.file("logo.SYS")).empty());
        EXPECT_EQ(form.pictureRect(), c.picture);
        if (c.screen != QSize(1920, 1080))
            continue;
        form.tmrCycleTimer();
        const QImage shot = form.grab().toImage();
        // One tick has passed, so the colours are those of the palette at tick 1.
        const Rgb32Table colours = ToRgb32(picture.paletteAt(1));
        // At twice the size each pixel covers a 2x2 block, so half the coordinates lead back to
        // the 640x400 picture. The top byte is set on both sides, leaving only red, green and blue
        // to compare.
        for (int y = 0; y < c.picture.height(); ++y)
            for (int x = 0; x < c.picture.width(); ++x)
                ASSERT_EQ(shot.pixel(c.picture.left() + x, c.picture.top() + y) | 0xFF000000u,
                          colours[picture.indexAt(x / 2, y / 2)] | 0xFF000000u)
                    << "at " << x << "," << y;
        // The picture covers x 320 to 1599 and y 140 to 939; each point lies one pixel beyond one
        // of its edges.
        for (const QPoint outside : {QPoint(319, 540), QPoint(960, 139), QPoint(1600, 540), QPoint(960, 940)})
            EXPECT_EQ(shot.pixel(outside), qRgb(0, 0, 0)) << outside.x() << "," << outside.y();
    }
}

TEST(PreviewForm, AsOnAFourByThreeMonitorTheLargestRectangleShowsTheCoresScaledPicture)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(200));
    TPreviewForm form(nullptr, QSize(1920, 1080));
    form.FullScreen = false;
    form.Shape = ScreenShape::Monitor4x3;
    ASSERT_TRUE(form.LoadLogo(dir.file("logo.SYS")).empty());
    // The full height of 1080 allows a width of 1080 * 4 / 3 = 1440, which leaves (1920 - 1440) /
    // 2 = 240 black columns on either side.
    EXPECT_EQ(form.pictureRect(), QRect(240, 0, 1440, 1080));
    // The same scaler is run here at the same size, so the window is held to its output exactly
    // instead of to a second formula for the scaling.
    const SharpScaler scaler(1440, 1080);
    std::vector<std::uint32_t> expected(1440u * 1080u);
    // Tick 0 is the picture as loaded, so the handler is called only before the later two. This
    // keeps window and expected picture on the same tick.
    for (const std::uint64_t tick : {0u, 1u, 2u}) {
        if (tick > 0)
            form.tmrCycleTimer();
        scaler.paint(picture, ToRgb32(picture.paletteAt(tick)), expected);
        const QImage shot = form.grab().toImage();
        ASSERT_EQ(shot.size(), QSize(1920, 1080));
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1440; ++x)
                ASSERT_EQ(shot.pixel(240 + x, y),
                          expected[static_cast<std::size_t>(y) * 1440 + static_cast<std::size_t>(x)])
                    << "tick " << tick << " at " << x << "," << y;
        // Columns 239 and 1680 are the last black one on the left and the first on the right; the
        // other two points are corners of the screen.
        for (const QPoint outside : {QPoint(0, 0), QPoint(239, 540), QPoint(1680, 540), QPoint(1919, 1079)})
            EXPECT_EQ(shot.pixel(outside), qRgb(0, 0, 0)) << outside.x() << "," << outside.y();
    }
}

TEST(PreviewForm, AFirstCycledEntryOf255ShowsNoChange)
{
    test::TempDir dir;
    // From 255 on there is only 256 - 255 = 1 entry to rotate. It always follows itself, so a tick
    // must leave the picture the same to the last pixel.
    const test::BitmapLayout spec = test::LogoLayout(255);
    test::WriteBmp(dir.file("logo.SYS"), spec);
    TPreviewForm form(nullptr, QSize(640, 400));
    form.FullScreen = false;
    ASSERT_TRUE(form.LoadLogo(dir.file("logo.SYS")).empty());
    const QImage before = form.grab().toImage();
    form.tmrCycleTimer();
    EXPECT_EQ(form.grab().toImage(), before);
}

// One case for the preview: the events sent to it in this order, and whether it should be closed
// after the last of them.
struct Ending {
    const char* name;
    std::vector<QEvent::Type> events;
    bool closes;
};

// GoogleTest finds this overload by the argument's type and prints the case by name instead of
// dumping its bytes.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class PreviewEndings : public ::testing::TestWithParam<Ending> {};

// A release ends the preview only when its press also came to this window. A press alone, or a key
// release left over from before, keeps it open.
TEST_P(PreviewEndings, OnlyAReleaseEndsThePreview)
{
    test::TempDir dir;
    test::WriteBmp(dir.file("logo.SYS"), test::LogoLayout(200));
    TPreviewForm form(nullptr, QSize(800, 600));
    form.FullScreen = false;
    ASSERT_TRUE(form.LoadLogo(dir.file("logo.SYS")).empty());
    // Shown without exec(), so no event loop has to be left and the events can be sent one after
    // another.
    form.show();
    ASSERT_TRUE(form.isVisible());
    for (const QEvent::Type type : GetParam().events) {
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(&form, &key);
        } else {
            // The held buttons must match the kind of event: a press counts its own button among
            // them, a release no longer does.
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton;
            QMouseEvent mouse(type, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, held, Qt::NoModifier);
            // sendEvent() delivers at once, so the window's state can be read straight after the
            // loop.
            QApplication::sendEvent(&form, &mouse);
        }
    }
    EXPECT_EQ(!form.isVisible(), GetParam().closes);
    // The timer has to stop along with the window, or the colours would go on turning behind a
    // closed preview.
    EXPECT_EQ(form.tmrCycle->isActive(), !GetParam().closes);
    if (GetParam().closes) {
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

// The lambda makes each case's name part of the test's name, so the names must be unique and
// consist of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Table, PreviewEndings,
    ::testing::Values(Ending{"KeyPressAlone", {QEvent::KeyPress}, false},
                      Ending{"KeyPressAndRelease", {QEvent::KeyPress, QEvent::KeyRelease}, true},
                      // The release of the key that opened the preview (Return on the button).
                      Ending{"ReleaseOfAKeyPressedBefore", {QEvent::KeyRelease}, false},
                      Ending{"MouseButtonPressAlone", {QEvent::MouseButtonPress}, false},
                      Ending{"MouseButtonRelease", {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PreviewClick, ShowsTheLoadedLogoModallyAtTheBoxsSetting)
{
    // Declared first and therefore destroyed last: DISPLAY is not restored until the form and the
    // rig are gone.
    const NoDisplay noDisplay;
    FormRig rig;
    auto form = rig.makeForm();
    test::WriteBmp(rig.dir.file("logo.SYS"), test::LogoLayout(247));
    form->LoadLogoFile(rig.dir.file("logo.SYS"));
    ASSERT_TRUE(Find<QPushButton>(*form, "btnPreview")->isEnabled());

    // Collects the mode of each preview as it opens, since the window itself is no longer there to
    // ask when the clicks have returned.
    std::vector<bool> fullScreen;
    rig.onModal = [&](QDialog& d) {
        auto& preview = dynamic_cast<TPreviewForm&>(d);
        fullScreen.push_back(preview.FullScreen);
        EXPECT_TRUE(preview.tmrCycle->isActive());
        EXPECT_FALSE(preview.modeChanged());  // no display here can change
    };
    Find<QPushButton>(*form, "btnPreview")->click();
    // The box is read when Preview is pressed: the first window opened without full screen, the
    // second with it, from the same form.
    Find<QCheckBox>(*form, "cbFullScreen")->setChecked(true);
    Find<QPushButton>(*form, "btnPreview")->click();
    EXPECT_EQ(rig.modalShown, (std::vector<std::string>{"PreviewForm", "PreviewForm"}));
    EXPECT_EQ(fullScreen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_TRUE(rig.messages.reports.empty());
}

// Overwrites four bytes with v, lowest byte first as BMP fields are stored: 129079 is written as
// 37 F8 01 00 in hex. The position must leave four bytes before the end of the file, as nothing
// here makes it longer.
void Patch32(const std::string& path, std::size_t at, std::uint32_t v)
{
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    test::WriteBytes(path, bytes);
}

// A way to spoil a loaded logo and the message it must lead to. The box and the report are
// separate channels, and each case uses one of them; the other must stay empty.
struct Refusal {
    const char* name;
    std::function<void(const std::string&)> spoil;  // done to the logo after it was loaded
    std::string errorBox;                           // after the path; "" for none
    std::string report;                             // the general error report; "" for none
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PreviewRefusals : public ::testing::TestWithParam<Refusal> {};

// The logo is in order when it is loaded, so the button is enabled, and it is spoilt only
// afterwards. The preview must therefore read the file again on the click rather than trust what
// was known from loading.
TEST_P(PreviewRefusals, NoWindowOpensAndTheReasonIsShown)
{
    const Refusal& r = GetParam();
    FormRig rig;
    auto form = rig.makeForm();
    const std::string path = rig.dir.file("logo.SYS");
    test::WriteBmp(path, test::LogoLayout(200));
    form->LoadLogoFile(path);
    ASSERT_TRUE(Find<QPushButton>(*form, "btnPreview")->isEnabled());
    r.spoil(path);
    Find<QPushButton>(*form, "btnPreview")->click();
    EXPECT_TRUE(rig.modalShown.empty());
    // The expected box is put together here, because the path in it is not known until the
    // temporary folder exists. Comparing the whole list also rules out a second message.
    EXPECT_EQ(rig.messages.errorBoxes, r.errorBox.empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"Sorry, " + path + r.errorBox});
    EXPECT_EQ(rig.messages.reports, r.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.report});
}

// The expected sizes follow from the format: 14 + 40 header bytes and 256 * 4 of colours make
// 1078, and 320 * 400 pixels bring the file to 129078. "Shrank" takes away one row of 320 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, PreviewRefusals,
    ::testing::Values(Refusal{"FileSizeField", [](const std::string& p) { Patch32(p, 2, 129079); },
                              " cannot be previewed: its file size field is 129079, not 129078", ""},
                      Refusal{"PixelDataOffset", [](const std::string& p) { Patch32(p, 10, 1079); },
                              " cannot be previewed: its pixel data offset is 1079, not 1078", ""},
                      Refusal{"ColorsUsedField", [](const std::string& p) { Patch32(p, 46, 16); },
                              " is not a Win95 animated logo bitmap", ""},
                      Refusal{"Vanished", [](const std::string& p) { std::filesystem::remove(p); }, "",
                              "Could not read logo.SYS: File not found"},
                      Refusal{"Shrank", [](const std::string& p) { std::filesystem::resize_file(p, 129078 - 320); }, "",
                              "Could not read logo.SYS: Read beyond end of file"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PreviewClick, AnImageSizeFieldOfZeroIsPreviewed)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string path = rig.dir.file("logo.SYS");
    test::WriteBmp(path, test::LogoLayout(200));
    // Byte 34 is the image size field, which an uncompressed BMP may leave at 0. Here it is
    // patched before loading, so both loading and previewing have to accept it.
    Patch32(path, 34, 0);
    form->LoadLogoFile(path);
    Find<QPushButton>(*form, "btnPreview")->click();
    EXPECT_EQ(rig.modalShown, std::vector<std::string>{"PreviewForm"});
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
}

// The thumbnail's colour at (x, y) of its 160x100 pixels.
QRgb ThumbnailPixel(const TMainForm& form, int x, int y)
{
    // Converts the whole pixmap on each call, which makes it costly in a loop over many pixels.
    // The coordinates must lie inside the pixmap.
    return Find<QLabel>(form, "imgLogo")->pixmap().toImage().pixel(x, y);
}

// The thumbnail's timer should run only while the thumbnail can be seen. The test hides it in
// three ways, by another page, by minimising and by hiding the window, and expects the motion to
// resume after the first two.
TEST(LogoThumbnail, MovesWhileTheLogoPageIsShownAndRestsOtherwise)
{
    FormRig rig;
    auto form = rig.makeForm();
    form->show();
    const test::BitmapLayout spec = test::LogoLayout(200);
    test::WriteBmp(rig.dir.file("logo.SYS"), spec);
    form->LoadLogoFile(rig.dir.file("logo.SYS"));
    TLogoThumbnail& motion = *form->findChild<TLogoThumbnail*>();
    EXPECT_FALSE(motion.running()) << "the animation page is in front";

    ShowPage(*form, "tsLogo");
    // Lets the pending show and hide events be delivered before the timer is asked about; the same
    // is done after each change below.
    QApplication::processEvents();
    ASSERT_TRUE(motion.running());
    EXPECT_EQ(motion.timer()->interval(), 100);
    ASSERT_EQ(Find<QLabel>(*form, "imgLogo")->pixmap().size(), QSize(160, 100));
    // Each thumbnail pixel is every fourth of the 640x400 picture.
    auto expectTick = [&](std::uint64_t tick) {
        // Looks at every third pixel in both directions. A pixel x of the thumbnail comes from 4 *
        // x in the picture, so the last one checked, 159, is taken from column 636.
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 160; x += 3)
                ASSERT_EQ(ThumbnailPixel(*form, x, y), ColourAt(spec, 200, StoredIndexAt(spec, 4 * x, 4 * y), tick))
                    << "tick " << tick << " at " << x << "," << y;
    };
    expectTick(0);
    // Calling the handler moves the picture on by one tick without waiting the 100 ms.
    motion.tmrCycleTimer();
    expectTick(1);

    ShowPage(*form, "tsAnimation");
    QApplication::processEvents();
    EXPECT_FALSE(motion.running());
    ShowPage(*form, "tsLogo");
    QApplication::processEvents();
    EXPECT_TRUE(motion.running());
    form->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(motion.running());
    form->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(motion.running());
    form->hide();
    QApplication::processEvents();
    EXPECT_FALSE(motion.running());
}

// Takes the bytes over unchanged, so text searched for in the result is compared exactly as it
// stands in the file.
std::string TextOf(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(FourByThree, TheSettingSurvivesARestartAndShapesThumbnailPreviewAndExport)
{
    const NoDisplay noDisplay;
    FormRig rig;
    const std::string logo = rig.dir.file("logo.SYS");
    const test::BitmapLayout spec = test::LogoLayout(200);
    // The logo as the 4:3 shape shows it, addressed in 1600x1200 coordinates. It is the reference
    // for the thumbnail here and for the exported file further down.
    const LogoPicture tall = test::WriteAndLoad(logo, spec, ScreenShape::Monitor4x3);
    {
        // The block ends the first form's life, which stands in for quitting the program. The
        // second form is made by the same rig and can know the setting only from the ini file.
        auto form = rig.makeForm();
        EXPECT_FALSE(Find<QCheckBox>(*form, "cbFourByThree")->isChecked());
        EXPECT_EQ(Find<QCheckBox>(*form, "cbFourByThree")->text().toStdString(), "As on a &4:3 monitor");
        form->LoadLogoFile(logo);
        EXPECT_EQ(Find<QLabel>(*form, "imgLogo")->geometry(), QRect(1, 1, 160, 100));
        Find<QCheckBox>(*form, "cbFourByThree")->click();
        // The thumbnail keeps its height and narrows to 4:3 in the middle.
        EXPECT_EQ(Find<QLabel>(*form, "imgLogo")->geometry(), QRect(14, 1, 133, 100));
        EXPECT_EQ(Find<QLabel>(*form, "imgLogo")->pixmap().size(), QSize(133, 100));
        // Maps a thumbnail pixel to the 1600x1200 picture with whole number division: x = 7 is
        // taken from column 7 * 1600 / 133 = 84, and y = 7 from row 84.
        for (int y = 0; y < 100; y += 7)
            for (int x = 0; x < 133; x += 7)
                ASSERT_EQ(ThumbnailPixel(*form, x, y),
                          ColourAt(spec, 200, tall.indexAt(x * 1600 / 133, y * 1200 / 100), 0))
                    << x << "," << y;
    }
    EXPECT_NE(TextOf(rig.iniFileName).find("ScreenShape=4:3"), std::string::npos);

    auto form = rig.makeForm();
    // The restored box has to take effect as well as look checked, so the thumbnail's rectangle is
    // looked at again after loading, without another click.
    EXPECT_TRUE(Find<QCheckBox>(*form, "cbFourByThree")->isChecked());
    form->LoadLogoFile(logo);
    EXPECT_EQ(Find<QLabel>(*form, "imgLogo")->geometry(), QRect(14, 1, 133, 100));
    std::vector<ScreenShape> shapes;
    rig.onModal = [&](QDialog& d) { shapes.push_back(dynamic_cast<TPreviewForm&>(d).Shape); };
    Find<QPushButton>(*form, "btnPreview")->click();
    EXPECT_EQ(shapes, std::vector<ScreenShape>{ScreenShape::Monitor4x3});
    rig.dialogs.answers.push_back(rig.dir.file("tall.gif"));
    Find<QPushButton>(*form, "btnExport")->click();
    // The export is compared byte for byte with the encoder's output for the 4:3 picture.
    EXPECT_EQ(ReadBytes(rig.dir.file("tall.gif")), EncodeAnimationGif(tall));

    Find<QCheckBox>(*form, "cbFourByThree")->click();
    EXPECT_EQ(Find<QLabel>(*form, "imgLogo")->geometry(), QRect(1, 1, 160, 100));
    // The second form is still open here, so the setting must reach the file when the box is
    // clicked and not only when the window closes.
    EXPECT_NE(TextOf(rig.iniFileName).find("ScreenShape=640x400"), std::string::npos);
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_TRUE(rig.messages.reports.empty());
}

TEST(FourByThree, TheImportDialogSaysWhichShapeFitIsFor)
{
    const TFormServices services("", nullptr, nullptr, nullptr);
    TImportForm dialog(nullptr, services);
    TImportRequest request{"/pictures/photo.png", 800, 600, {}};
    request.proposed.fit = true;
    dialog.ShowRequest(request);
    EXPECT_EQ(dialog.lblFitShape->text().toStdString(), "(640x400)");
    EXPECT_EQ(dialog.Options().shape, ScreenShape::Wide640x400);
    // The same dialog is filled a second time, so the text and shape of the first request must
    // both be replaced.
    request.proposed.shape = ScreenShape::Monitor4x3;
    dialog.ShowRequest(request);
    EXPECT_EQ(dialog.lblFitShape->text().toStdString(), "(4:3 monitor)");
    // The longer of the two texts is measured against the label's width; the next line keeps the
    // label clear of the dialog's right edge.
    EXPECT_LE(dialog.lblFitShape->sizeHint().width(), dialog.lblFitShape->width()) << "the text is cut off";
    EXPECT_LE(dialog.lblFitShape->geometry().right(), dialog.width() - 4);
    EXPECT_EQ(dialog.Options().shape, ScreenShape::Monitor4x3);
    EXPECT_TRUE(dialog.Options().fit);
}

TEST(ExportAnimation, TheButtonAndTheMenuWriteWhatTheCoreEncodes)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string logo = rig.dir.file("logo.SYS");
    // The picture is read from the file directly, not through the form, and so serves as an
    // independent source for the reference file.
    const LogoPicture picture = test::WriteAndLoad(logo, test::LogoLayout(247));
    EXPECT_FALSE(Find<QPushButton>(*form, "btnExport")->isEnabled());
    EXPECT_FALSE(Find<QAction>(*form, "actExportAnimation")->isEnabled());
    form->LoadLogoFile(logo);
    ASSERT_TRUE(Find<QPushButton>(*form, "btnExport")->isEnabled());
    ASSERT_TRUE(Find<QAction>(*form, "actExportAnimation")->isEnabled());
    EXPECT_EQ(Find<QMenu>(*form, "mnuLogo")->actions().front()->text().toStdString(), "Export GIF...")
        << "named as the button";
    WriteAnimationGif(picture, rig.dir.file("ref.gif"));

    rig.dialogs.answers.push_back(rig.dir.file("button.gif"));
    Find<QPushButton>(*form, "btnExport")->click();
    // A reference into the list of recorded dialogs, so it is read before the next export adds
    // another one.
    const TFileDialog& shown = rig.dialogs.shown.back();
    EXPECT_EQ(shown.Title, "Export Animation as GIF");
    EXPECT_EQ(shown.Filter, "Animated GIF|*.GIF");
    EXPECT_EQ(shown.DefaultExt, "GIF");
    EXPECT_EQ(shown.kind, TFileDialog::Save);
    EXPECT_TRUE(shown.overwritePrompt);
    EXPECT_EQ(ReadBytes(rig.dir.file("button.gif")), ReadBytes(rig.dir.file("ref.gif")));
    // Rounds up to whole units of 1024 bytes, as the notice does: 2049 bytes would count as 3.
    const auto kib = (std::filesystem::file_size(rig.dir.file("ref.gif")) + 1023) / 1024;
    EXPECT_EQ(rig.messages.notices,
              std::vector<std::string>{"button.gif written: " + std::to_string(picture.cycleLength()) +
                                       " frames of 640x400, " + std::to_string(kib) + " KB."});

    rig.dialogs.answers.push_back(rig.dir.file("menu"));  // the default extension is added
    Find<QAction>(*form, "actExportAnimation")->trigger();
    EXPECT_EQ(ReadBytes(rig.dir.file("menu.GIF")), ReadBytes(rig.dir.file("ref.gif")));

    // A different extension is refused with a message and is not replaced or extended, unlike a
    // name with none.
    rig.dialogs.answers.push_back(rig.dir.file("wrong.png"));
    Find<QPushButton>(*form, "btnExport")->click();
    EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{"Extension must be .GIF"});
    EXPECT_FALSE(std::filesystem::exists(rig.dir.file("wrong.png")));

    // A cancelled dialog must end the export without a report, so the list is still empty after
    // all that went before.
    rig.dialogs.answers.push_back(std::nullopt);
    Find<QPushButton>(*form, "btnExport")->click();
    EXPECT_TRUE(rig.messages.reports.empty());

    // On a 4:3 monitor the frames are 1600x1200, and the notice says so.
    Find<QCheckBox>(*form, "cbFourByThree")->click();
    rig.messages.notices.clear();
    rig.dialogs.answers.push_back(rig.dir.file("monitor.gif"));
    Find<QPushButton>(*form, "btnExport")->click();
    ASSERT_EQ(rig.messages.notices.size(), 1u);
    EXPECT_NE(rig.messages.notices[0].find(" frames of 1600x1200, "), std::string::npos) << rig.messages.notices[0];
}

TEST(ExportAnimation, ALogoCutShortSinceItWasLoadedIsReportedNamingIt)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string logo = rig.dir.file("logo.SYS");
    test::WriteBmp(logo, test::LogoLayout(200));
    form->LoadLogoFile(logo);
    // Keeps the 1078 bytes of headers and colours and the first 1000 of the 128000 pixel bytes.
    // The headers still read well, and the error comes only when the pixels run out.
    std::filesystem::resize_file(logo, 1078 + 1000);
    Find<QPushButton>(*form, "btnPreview")->click();
    rig.dialogs.answers.push_back(rig.dir.file("cut.gif"));
    Find<QPushButton>(*form, "btnExport")->click();
    // One report from the preview and one from the export, both with the same words. The message
    // names the logo that could not be read, not the GIF that was to be written.
    EXPECT_EQ(rig.messages.reports, (std::vector<std::string>{"Could not read logo.SYS: Read beyond end of file",
                                                              "Could not read logo.SYS: Read beyond end of file"}));
    EXPECT_FALSE(std::filesystem::exists(rig.dir.file("cut.gif")));
    EXPECT_TRUE(rig.modalShown.empty()) << "no preview";
}

TEST(ExportAnimation, ALogoThePreviewRefusesIsNotExportedAndTheOldFileStays)
{
    FormRig rig;
    auto form = rig.makeForm();
    const std::string logo = rig.dir.file("logo.SYS");
    test::WriteBmp(logo, test::LogoLayout(200));
    form->LoadLogoFile(logo);
    // Sets the file size field to 1 after loading, so the refusal can come only from reading the
    // logo again at export time.
    Patch32(logo, 2, 1);
    test::WriteBytes(rig.dir.file("old.gif"), {'o', 'l', 'd'});
    rig.dialogs.answers.push_back(rig.dir.file("old.gif"));
    Find<QPushButton>(*form, "btnExport")->click();
    EXPECT_EQ(
        rig.messages.errorBoxes,
        std::vector<std::string>{"Sorry, " + logo + " cannot be previewed: its file size field is 1, not 129078"});
    // The logo must be checked before the chosen file is opened for writing; otherwise the refusal
    // would come too late and the old contents would already be lost.
    EXPECT_EQ(ReadBytes(rig.dir.file("old.gif")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(rig.messages.notices.empty());
}

}  // namespace
}  // namespace glimmerly
