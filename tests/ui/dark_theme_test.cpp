// SPDX-License-Identifier: GPL-3.0-or-later
// A dark desktop theme: disabled controls keep text that can be read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPalette>

#include "rules/contrast.h"
#include "ui/readable_palette.h"

namespace glimmerly {
namespace {

std::uint32_t Word(QRgb c)
{
    return static_cast<std::uint32_t>(qRed(c)) | static_cast<std::uint32_t>(qGreen(c)) << 8 |
           static_cast<std::uint32_t>(qBlue(c)) << 16;
}

// A dark theme as desktops ship them, whose disabled text is a grey little
// lighter than its background.
QPalette DarkTheme()
{
    QPalette p;
    const QColor window(53, 53, 53), text(240, 240, 240), faint(80, 80, 80);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::Base, QColor(42, 42, 42));
        const QColor fg = group == QPalette::Disabled ? faint : text;
        p.setColor(group, QPalette::WindowText, fg);
        p.setColor(group, QPalette::ButtonText, fg);
        p.setColor(group, QPalette::Text, fg);
    }
    return p;
}

// The strongest contrast any pixel of a disabled check box's caption has
// with the box's background, as painted.
double CaptionContrast()
{
    QCheckBox box(QStringLiteral("Preview at 640x400"));
    box.setEnabled(false);
    box.resize(200, 20);
    const QImage shot = box.grab().toImage();
    const std::uint32_t background = Word(shot.pixel(shot.width() - 1, shot.height() / 2));
    double best = 1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 24; x < shot.width(); ++x)
            best = std::max(best, ContrastRatio(Word(shot.pixel(x, y)), background));
    return best;
}

TEST(DarkTheme, DisabledTextReadsOnItsBackground)
{
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(DarkTheme());
    ASSERT_LT(CaptionContrast(), 2.0) << "the theme as shipped";

    KeepDisabledTextReadable(*qApp);
    const QPalette mended = QApplication::palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        EXPECT_GE(ContrastRatio(Word(mended.color(QPalette::Disabled, role).rgb()),
                                Word(mended
                                         .color(QPalette::Disabled, role == QPalette::Text         ? QPalette::Base
                                                                    : role == QPalette::ButtonText ? QPalette::Button
                                                                                                   : QPalette::Window)
                                         .rgb())),
                  kDisabledTextContrast);
    // Still dimmed: a disabled control looks disabled.
    EXPECT_NE(mended.color(QPalette::Disabled, QPalette::WindowText),
              mended.color(QPalette::Active, QPalette::WindowText));
    EXPECT_GE(CaptionContrast(), 2.9);

    // A theme switched while the program runs is mended too.
    QApplication::setPalette(DarkTheme());
    EXPECT_GE(CaptionContrast(), 2.9);
    QApplication::setPalette(saved);
}

}  // namespace
}  // namespace glimmerly
