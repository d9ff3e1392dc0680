// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window: the core's 640x400 picture wrapped once in an indexed
// image (enlarged once, by whole screen pixels, where the screen holds a
// larger multiple) whose colour table the timer turns; painting is one
// drawImage. As on a 4:3 monitor the core scales the picture at each tick
// into a 32-bit image of the rectangle's size in screen pixels, drawn as it is.
#include "ui/PreviewForm.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QTransform>

#include "display/display_modes.h"
#include "platform/binary_file.h"
#include "platform/signal_relay.h"
#include "preview/palette_cycle.h"
#include "preview/rgb32.h"
#include "preview/sharp_scale.h"
#include "ui/device_pixels.h"
#include "ui/qt_colors.h"

namespace glimmerly {
namespace {

QList<QRgb> ColorTableAt(const LogoPicture& picture, std::uint64_t tick)
{
    return QtColorTable(picture.paletteAt(tick));
}

}  // namespace

TPreviewForm::TPreviewForm(QWidget* parent, std::optional<QSize> screen)
    : QDialog(parent), screen_(screen ? *screen : QGuiApplication::primaryScreen()->geometry().size())
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setGeometry(0, 0, screen_.width(), screen_.height());
    setWindowState(Qt::WindowFullScreen);

    tmrCycle = new QTimer(this);
    tmrCycle->setInterval(kTickMilliseconds);
    connect(tmrCycle, &QTimer::timeout, this, &TPreviewForm::tmrCycleTimer);

    XOffset = (screen_.width() - kShownWidth) / 2;
    YOffset = (screen_.height() - kShownHeight) / 2;
}

TPreviewForm::~TPreviewForm() { RestoreDisplayMode(); }

const QImage& TPreviewForm::shownImage() const
{
    if (scaler_)
        return scaled_;
    return enlarged_.isNull() ? image_ : enlarged_;
}

QRect TPreviewForm::pictureRect() const
{
    if (!picture_)
        return QRect(XOffset, YOffset, kShownWidth, kShownHeight);
    const QSize size = shownImage().size();
    return QRect(XOffset, YOffset, static_cast<int>(std::lround(size.width() / ratio_)),
                 static_cast<int>(std::lround(size.height() / ratio_)));
}

std::vector<std::string> TPreviewForm::LoadLogo(const std::string& fileName)
{
    // A logo that vanished since it was loaded is an input/output error
    // ("File not found"), not a refusal of what it holds.
    InputFile(fileName).close();
    LogoPictureLoad load = LoadLogoPicture(fileName);
    if (!load.accepted())
        return std::move(load.messages);
    picture_ = std::move(load.picture);
    tick_ = 0;
    image_ = QImage(picture_->pixels.data(), kShownWidth, kShownHeight, kShownWidth, QImage::Format_Indexed8);
    image_.setColorTable(ColorTableAt(*picture_, tick_));
    tmrCycle->start();
    if (FullScreen)
        ChangeDisplayMode();
    // Worked out in the screen's own pixels: on a scaled desktop a picture
    // sized in logical pixels would be stretched once more, and blur.
    ratio_ = DeviceRatio(this);
    const QSize device = DeviceSize(modeChanged() ? QSize(kShownWidth, kShownHeight) : screen_, ratio_);
    if (Shape == ScreenShape::Monitor4x3 && !modeChanged()) {
        const ScreenRect rect = LargestFourByThree(device.width(), device.height());
        at_ = QPoint(rect.left, rect.top);
        scaler_ = std::make_unique<SharpScaler>(rect.width, rect.height);
        scaled_ = QImage(scaler_->width(), scaler_->height(), QImage::Format_RGB32);
        PaintTick();
    } else {
        // The largest whole multiple of 640x400 the screen holds, each
        // stored pixel repeated, but never smaller than it is shown today
        // (640x400 logical pixels) where the screen holds no larger one.
        const int whole = std::max(1, std::min(device.width() / kShownWidth, device.height() / kShownHeight));
        const qreal factor = modeChanged() ? ratio_ : std::max<qreal>(whole, ratio_);
        const QSize size = DeviceSize(QSize(kShownWidth, kShownHeight), factor);
        if (size != image_.size()) {
            enlarged_ = NearestScaled(image_, size);
        }
        at_ = QPoint((device.width() - size.width()) / 2, (device.height() - size.height()) / 2);
    }
    XOffset = static_cast<int>(std::lround(at_.x() / ratio_));
    YOffset = static_cast<int>(std::lround(at_.y() / ratio_));
    return {};
}

void TPreviewForm::ChangeDisplayMode()
{
    // The handlers are in place before the mode changes, so no signal can
    // end the program while the display is at 640x400.
    relay_ = std::make_unique<SignalRelay>();
    signals_ = new QSocketNotifier(relay_->fd(), QSocketNotifier::Read, this);
    connect(signals_, &QSocketNotifier::activated, this, &TPreviewForm::SignalArrived);
    mode_ = std::make_unique<DisplayModeChange>();
    modeDidNotTake_ = mode_->outcome() == DisplayModeChange::DidNotTake;
    if (mode_->active()) {
        XOffset = 0;
        YOffset = 0;
        setGeometry(0, 0, kShownWidth, kShownHeight);
    } else {
        RestoreDisplayMode();
    }
}

void TPreviewForm::RestoreDisplayMode()
{
    mode_.reset();
    delete signals_;
    signals_ = nullptr;
    relay_.reset();
}

bool TPreviewForm::modeChanged() const { return mode_ && mode_->active(); }

void TPreviewForm::SignalArrived()
{
    const int signal = relay_ ? relay_->takeSignal() : 0;
    if (signal == 0)
        return;
    RestoreDisplayMode();
    SignalRelay::EndWith(signal);
}

void TPreviewForm::tmrCycleTimer()
{
    if (!picture_)
        return;
    ++tick_;
    PaintTick();
    // A rectangle in logical pixels may end within a screen pixel.
    update(pictureRect().adjusted(-1, -1, 1, 1));
}

void TPreviewForm::PaintTick()
{
    if (!scaler_) {
        image_.setColorTable(ColorTableAt(*picture_, tick_));
        if (!enlarged_.isNull())
            enlarged_.setColorTable(image_.colorTable());
        return;
    }
    // Format_RGB32 rows are whole 32-bit words, so the image is one span.
    auto* bits = reinterpret_cast<std::uint32_t*>(scaled_.bits());
    scaler_->paint(*picture_, ToRgb32(picture_->paletteAt(tick_)),
                   {bits, static_cast<std::size_t>(scaled_.width()) * static_cast<std::size_t>(scaled_.height())});
}

void TPreviewForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The image is made at the screen's pixels and goes to the screen one
    // to one: the painter is put back to screen pixels (its scale and ours
    // cancel out), so the picture is copied, never resampled.
    if (picture_) {
        painter.setTransform(QTransform::fromScale(1 / ratio_, 1 / ratio_));
        painter.drawImage(at_, shownImage());
    }
}

void TPreviewForm::keyPressEvent(QKeyEvent* event)
{
    keysDown_.insert(event->key());
    event->accept();
}

void TPreviewForm::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // The release of the key that opened the preview (Return on the
    // button) is not the user's wish to end it; a held key's repeats neither.
    if (event->isAutoRepeat() || keysDown_.count(event->key()) == 0)
        return;
    reject();
}

void TPreviewForm::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    reject();
}

void TPreviewForm::done(int result)
{
    tmrCycle->stop();
    RestoreDisplayMode();
    QDialog::done(result);
}

}  // namespace glimmerly
