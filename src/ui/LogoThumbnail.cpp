// SPDX-License-Identifier: GPL-3.0-or-later
// The moving thumbnail: the shown picture sampled once to the thumbnail's
// size as palette indices; a tick sets a new colour table and repaints.
#include "ui/LogoThumbnail.h"
#include "ui/device_pixels.h"
#include "ui/form_layout.h"
#include "ui/qt_colors.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "platform/paths.h"
#include "preview/palette_cycle.h"
#include "preview/rgb32.h"

namespace glimmerly {

TLogoThumbnail::TLogoThumbnail(QLabel* image) : QObject(image), image_(image), timer_(new QTimer(this))
{
    timer_->setInterval(kTickMilliseconds);
    connect(timer_, &QTimer::timeout, this, &TLogoThumbnail::tmrCycleTimer);
    // Every widget from the thumbnail up to its window: a page hidden by the
    // tabs, a window hidden or minimised all stop the cycling.
    for (QWidget* w = image; w != nullptr; w = w->parentWidget())
        w->installEventFilter(this);
}

void TLogoThumbnail::show(LogoPicture picture, int width, int height, int left)
{
    picture_ = std::move(picture);
    tick_ = 0;
    image_->setGeometry(FormRect(left, 1, width, height));
    image_->setAccessibleName(QString::fromStdString(BaseNameOf(picture_->fileName)));
    // Sampled at the screen's pixels, which a scaled desktop has more of.
    ratio_ = DeviceRatio(image_);
    const QSize shown = DeviceSize(image_->size(), ratio_);
    small_ = QImage(shown, QImage::Format_Indexed8);
    for (int y = 0; y < shown.height(); ++y) {
        uchar* line = small_.scanLine(y);
        const int sy = y * picture_->height / shown.height();
        for (int x = 0; x < shown.width(); ++x)
            line[x] = picture_->indexAt(x * picture_->width / shown.width(), sy);
    }
    paint();
    updateRunning();
}

void TLogoThumbnail::clear()
{
    picture_.reset();
    timer_->stop();
}

bool TLogoThumbnail::running() const { return timer_->isActive(); }

void TLogoThumbnail::updateRunning()
{
    const bool seen = picture_ && picture_->cycleLength() > 1 && image_->isVisible() &&
                      !image_->window()->isMinimized();
    if (seen && !timer_->isActive())
        timer_->start();
    else if (!seen)
        timer_->stop();
}

void TLogoThumbnail::tmrCycleTimer()
{
    if (!picture_)
        return;
    ++tick_;
    paint();
}

void TLogoThumbnail::paint()
{
    small_.setColorTable(QtColorTable(picture_->paletteAt(tick_)));
    image_->setPixmap(DevicePixmap(small_, ratio_));
}

bool TLogoThumbnail::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        updateRunning();
        // A window's state can settle after its event; look again once it has.
        QTimer::singleShot(0, this, &TLogoThumbnail::updateRunning);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace glimmerly
