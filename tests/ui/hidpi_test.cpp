// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of bitmaps on a scaled desktop, as the screen shows them:
// run on a real X server (started by on_xvfb.sh) at the scale factor given
// in QT_SCALE_FACTOR, each picture is taken back from the server and every
// screen pixel must be one of the bitmap's own colours. A blurred or
// smoothed picture mixes neighbours into colours the bitmap does not have.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include "fixtures/logo_views.h"
#include "gui_fixture.h"
#include "preview/logo_picture.h"
#include "preview/rgb32.h"
#include "preview/sharp_scale.h"
#include "ui/GenForm.h"
#include "ui/artwork.h"
#include "ui/LogoThumbnail.h"
#include "ui/PreviewForm.h"

namespace glimmerly {
namespace {

// The corners of the colour cube: no mix of two of them is a third, so a
// single blended pixel shows.
constexpr std::array<RgbQuad, 8> kCorners{{{0, 0, 0, 0},
                                           {255, 255, 255, 0},
                                           {0, 0, 255, 0},
                                           {0, 255, 0, 0},
                                           {255, 0, 0, 0},
                                           {255, 255, 0, 0},
                                           {255, 0, 255, 0},
                                           {0, 255, 255, 0}}};

// Neighbouring pixels always differ, across and down.
void UseCorners(test::BitmapLayout& spec)
{
    spec.color = [](int i) { return kCorners[static_cast<std::size_t>(i) % kCorners.size()]; };
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 13) % 256); };
}

std::set<QRgb> CornerColours()
{
    std::set<QRgb> colours;
    for (const RgbQuad& q : kCorners)
        colours.insert(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    return colours;
}

qreal Ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

// The widget's area as the X server holds it, one pixel per screen pixel.
QImage Screenshot(const QWidget& widget)
{
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Paints `window` now and waits until the server has it.
void Settle(QWidget& window)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    QGuiApplication::sync();
    QApplication::processEvents();
}

// Describes the first pixel of `shot` outside `allowed`, or "". The edge
// pixel of a picture that starts within a screen pixel (at 150%) belongs
// half to the frame around it, so `inset` screen pixels are left out.
std::string FirstForeignPixel(const QImage& shot, const std::set<QRgb>& allowed, int inset)
{
    int foreign = 0;
    std::string first;
    for (int y = inset; y < shot.height() - inset; ++y)
        for (int x = inset; x < shot.width() - inset; ++x)
            if (allowed.count(shot.pixel(x, y) | 0xFF000000u) == 0 && foreign++ == 0)
                first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is #" +
                        QString::number(shot.pixel(x, y) & 0xFFFFFFu, 16).toStdString();
    return foreign == 0 ? std::string() : first + " (" + std::to_string(foreign) + " pixels not the bitmap's)";
}

// A picture covering `logical` logical pixels is `logical` x ratio screen
// pixels on the server, not fewer stretched up.
void ExpectScreenSized(const QImage& shot, const QWidget& widget)
{
    EXPECT_NEAR(shot.width(), widget.width() * Ratio(), 1.0);
    EXPECT_NEAR(shot.height(), widget.height() * Ratio(), 1.0);
}

TEST(ScaledDesktop, ThumbnailsShowOnlyTheBitmapsColours)
{
    ASSERT_GT(Ratio(), 1.0) << "run at a scale factor: on_xvfb.sh sets QT_SCALE_FACTOR";
    test::FormRig rig;
    auto form = rig.makeForm();
    form->move(0, 0);
    form->show();
    test::BitmapLayout spec = test::FullSizeWithColors(256);
    UseCorners(spec);
    test::WriteBmp(rig.dir.file("anim.bmp"), spec);
    test::WriteBmp(rig.dir.file("static.bmp"), spec);
    rig.choose(*form, form->AnimStuff, rig.dir.file("anim.bmp"));
    rig.choose(*form, form->StatStuff, rig.dir.file("static.bmp"));
    test::BitmapLayout logo = test::LogoLayout(200);
    UseCorners(logo);
    test::WriteBmp(rig.dir.file("logo.SYS"), logo);
    form->LoadLogoFile(rig.dir.file("logo.SYS"));
    ASSERT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});

    for (const auto& [page, image] :
         {std::pair{"tsAnimation", "imgAnim"}, {"tsStatic", "imgStat"}, {"tsLogo", "imgLogo"}}) {
        SCOPED_TRACE(image);
        ShowPage(*form, page);
        // The logo's thumbnail cycles; held still, its shot is one tick.
        if (auto* motion = form->findChild<TLogoThumbnail*>())
            motion->timer()->stop();
        Settle(*form);
        const QLabel& label = *Find<QLabel>(*form, image);
        const QImage shot = Screenshot(label);
        ExpectScreenSized(shot, label);
        EXPECT_EQ(FirstForeignPixel(shot, CornerColours(), 1), "");
    }
}

// The Help page's picture is drawn for the screen's pixels, not drawn at
// 64x64 and stretched.
TEST(ScaledDesktop, TheHelpPagesPictureIsDrawnAtTheScreensPixels)
{
    test::FormRig rig;
    auto form = rig.makeForm();
    form->move(0, 0);
    form->show();
    ShowPage(*form, "tsAbout");
    Settle(*form);
    const QLabel& label = *Find<QLabel>(*form, "imgAbout");
    const QImage shot = Screenshot(label);
    ExpectScreenSized(shot, label);
    // The picture as drawn for this many screen pixels, shown one to one.
    const QImage drawn = DrawAboutPicture(Ratio()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), shot.size());
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            differ += (shot.pixel(x, y) & 0xFFFFFFu) != (drawn.pixel(x, y) & 0xFFFFFFu) ? 1 : 0;
    EXPECT_EQ(differ, 0) << "of " << shot.width() * shot.height();
}

TEST(ScaledDesktop, TheGeneratorSampleIsItsPixelsRepeated)
{
    test::FormRig rig;
    auto form = rig.makeForm();
    TGenForm gen(form.get(), form->services());
    gen.actSample->trigger();
    gen.move(0, 0);
    gen.show();
    for (QTimer* t : gen.findChildren<QTimer*>())
        t->stop();
    Settle(gen);
    const QImage shot = Screenshot(*gen.imgSample);
    ExpectScreenSized(shot, *gen.imgSample);
    const QImage& sample = gen.sampleImage();
    std::set<QRgb> allowed;
    for (const QRgb c : sample.colorTable())
        allowed.insert(c | 0xFF000000u);
    EXPECT_EQ(FirstForeignPixel(shot, allowed, 1), "");
    // Each pixel is the sample's own, doubled in width as the logo is.
    int wrong = 0;
    for (int y = 1; y < shot.height() - 1; ++y)
        for (int x = 1; x < shot.width() - 1; ++x) {
            const QRgb want = sample.color(sample.pixelIndex(x * 64 / shot.width(), y * 80 / shot.height()));
            wrong += (shot.pixel(x, y) | 0xFF000000u) != (want | 0xFF000000u) ? 1 : 0;
        }
    // At 150% a row of screen pixels may straddle two sample rows; the
    // nearest one is taken, which the rounding above can miss by one row.
    EXPECT_LE(wrong, Ratio() == 2.0 ? 0 : shot.width() * 2 * 2);
}

TEST(ScaledDesktop, ThePreviewFillsTheScreenWithWholeMultiplesOfItsPixels)
{
    test::TempDir dir;
    test::BitmapLayout spec = test::LogoLayout(200);
    UseCorners(spec);
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), spec);
    TPreviewForm preview(nullptr);
    preview.FullScreen = false;
    ASSERT_TRUE(preview.LoadLogo(dir.file("logo.SYS")).empty());
    preview.tmrCycle->stop();
    preview.show();
    Settle(preview);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    // 2560x1600 screen pixels hold 640x400 four times over, whatever the scale.
    ASSERT_EQ(shot.size(), QSize(2560, 1600));
    EXPECT_EQ(preview.pictureRect().size(), (QSizeF(2560, 1600) / Ratio()).toSize());
    const ColorTable colours = picture.paletteAt(preview.tick());
    int wrong = 0;
    std::string first;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const RgbQuad q = colours[picture.indexAt(x / 4, y / 4)];
            if ((shot.pixel(x, y) & 0xFFFFFFu) != (qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue) & 0xFFFFFFu) && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(wrong, 0) << "first at " << first;
}

// As on a 4:3 monitor the sharp scaling is worked out for the screen's own
// pixels, not for the logical screen and then stretched by the scale.
TEST(ScaledDesktop, TheFourByThreePreviewIsScaledForTheScreensPixels)
{
    test::TempDir dir;
    const LogoPicture picture = test::WriteAndLoad(dir.file("logo.SYS"), test::LogoLayout(200));
    TPreviewForm preview(nullptr);
    preview.FullScreen = false;
    preview.Shape = ScreenShape::Monitor4x3;
    ASSERT_TRUE(preview.LoadLogo(dir.file("logo.SYS")).empty());
    preview.tmrCycle->stop();
    preview.show();
    Settle(preview);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(2560, 1600));
    // Qt gives the screen's size in whole logical pixels (1707x1067 at
    // 150%), which the preview turns back into screen pixels; a picture
    // one pixel larger than the screen loses that pixel at its edge.
    const QSize logical = QGuiApplication::primaryScreen()->geometry().size();
    const ScreenRect rect = LargestFourByThree(static_cast<int>(std::lround(logical.width() * Ratio())),
                                               static_cast<int>(std::lround(logical.height() * Ratio())));
    EXPECT_LE(std::abs(rect.width - 2133), 1);
    const SharpScaler scaler(rect.width, rect.height);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    scaler.paint(picture, ToRgb32(picture.paletteAt(preview.tick())), expected);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < std::min(rect.height, 1600 - rect.top); ++y)
        for (int x = 0; x < std::min(rect.width, 2560 - rect.left); ++x) {
            const std::uint32_t want = expected[static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width) +
                                                static_cast<std::size_t>(x)];
            if ((shot.pixel(rect.left + x, rect.top + y) & 0xFFFFFFu) != (want & 0xFFFFFFu) && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(wrong, 0) << "first at " << first;
    EXPECT_EQ(shot.pixel(rect.left - 1, 800) & 0xFFFFFFu, 0u) << "black beside the picture";
}

}  // namespace
}  // namespace glimmerly

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
