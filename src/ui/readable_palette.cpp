// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/readable_palette.h"

#include <QApplication>
#include <QEvent>

#include "rules/contrast.h"

namespace glimmerly {
namespace {

// Raises the contrast of disabled text in the application's palette, at start-up and again when
// the palette changes. An event filter on the application notices the change, a function without
// side effects works out the mended copy, and it is set only if it differs. Colours go to the
// contrast rule as words with red in the lowest byte: red 0x11, green 0x22, blue 0x33 make
// 0x332211.
std::uint32_t Word(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// The word carries no alpha, so the colour comes back opaque.
QColor FromWord(std::uint32_t w)
{
    return QColor(static_cast<int>(w & 0xFFu), static_cast<int>(w >> 8 & 0xFFu), static_cast<int>(w >> 16 & 0xFFu));
}

// Watches the application for a new palette (a theme switched while the
// program runs) and mends it once more.
class PaletteWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Setting the palette below raises this same event while the call is still running;
        // `mending_` keeps the filter from answering its own change.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !mending_) {
            mending_ = true;
            const QPalette mended = WithReadableDisabledText(QApplication::palette());
            if (mended != QApplication::palette())
                QApplication::setPalette(mended);
            mending_ = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool mending_ = false;
};

}  // namespace

QPalette WithReadableDisabledText(const QPalette& palette)
{
    QPalette out = palette;
    const struct {
        QPalette::ColorRole text, background;
    } pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
    };
    for (const auto& p : pairs) {
        const QColor dimmed = palette.color(QPalette::Disabled, p.text);
        const std::uint32_t made = ReadableDimmed(Word(dimmed), Word(palette.color(QPalette::Active, p.text)),
                                                  Word(palette.color(QPalette::Disabled, p.background)),
                                                  kDisabledTextContrast);
        // A colour the rule leaves alone is not written back, since the trip through a word would
        // lose its alpha.
        if (made != Word(dimmed))
            out.setColor(QPalette::Disabled, p.text, FromWord(made));
    }
    return out;
}

void KeepDisabledTextReadable(QApplication& app)
{
    const QPalette mended = WithReadableDisabledText(QApplication::palette());
    if (mended != QApplication::palette())
        QApplication::setPalette(mended);
    // Installed after the first mending, so that change does not pass through the filter. The
    // application owns the watch as its child.
    app.installEventFilter(new PaletteWatch(&app));
}

}  // namespace glimmerly
