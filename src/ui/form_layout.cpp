// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form_layout.h"

#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace glimmerly {

namespace {

constexpr double kDrawnPixels = 12;           // the forms' text as drawn
constexpr double kLargestDefaultPoints = 11;  // GNOME's default; KDE's and Qt's are smaller
constexpr double kGrownRoom = 1.1;

}  // namespace

double FormTextScale()
{
    const QFont font = QApplication::font();
    double pixels = font.pixelSize();
    if (font.pointSizeF() > 0) {
        // Points become pixels at the screen's logical dots per inch, as
        // Qt lays text out; a desktop may raise those to enlarge text.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96;
        pixels = font.pointSizeF() * dpi / 72;
    }
    if (pixels <= kLargestDefaultPoints * 96 / 72 + 1e-9)
        return 1;
    // Whole pixels: the font the forms use is exactly this many times larger.
    return std::round(pixels) / kDrawnPixels;
}

double FormScale()
{
    const double text = FormTextScale();
    // Some texts only just fit, or are shortened, at the drawn size (a
    // bitmap's "8000x6000 (must resize)"); a user who needs larger text
    // should not lose its end, so a grown layout has a tenth more room.
    return text > 1 ? text * kGrownRoom : 1;
}

int FormUnits(int length) { return static_cast<int>(std::lround(length * FormScale())); }

QRect FormRect(int x, int y, int w, int h) { return QRect(FormUnits(x), FormUnits(y), FormUnits(w), FormUnits(h)); }

QFont FormFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(std::lround(kDrawnPixels * FormTextScale())));
    return font;
}

void MakeFixedDialog(QDialog& dialog, const char* name, const char* title, int width, int height, THelpContext context)
{
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(QString::fromUtf8(title));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFont(FormFont());
    dialog.setFixedSize(FormUnits(width), FormUnits(height));
    SetHelpContext(&dialog, context);
}

}  // namespace glimmerly
