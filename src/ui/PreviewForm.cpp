// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window: the core's 640x400 picture wrapped once in an indexed
// image whose colour table the timer turns; painting is one drawImage. As
// on a 4:3 monitor the core scales the picture at each tick into a 32-bit
// image of the rectangle's size, drawn as it is.
#include "ui/PreviewForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include "display/display_modes.h"
#include "platform/binary_file.h"
#include "platform/signal_relay.h"
#include "preview/palette_cycle.h"
#include "preview/rgb32.h"
#include "preview/sharp_scale.h"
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

QRect TPreviewForm::pictureRect() const
{
    if (scaler_)
        return QRect(XOffset, YOffset, scaler_->width(), scaler_->height());
    return QRect(XOffset, YOffset, kShownWidth, kShownHeight);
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
    if (Shape == ScreenShape::Monitor4x3 && !modeChanged()) {
        const ScreenRect rect = LargestFourByThree(screen_.width(), screen_.height());
        XOffset = rect.left;
        YOffset = rect.top;
        scaler_ = std::make_unique<SharpScaler>(rect.width, rect.height);
        scaled_ = QImage(scaler_->width(), scaler_->height(), QImage::Format_RGB32);
        PaintTick();
    }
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
    update(pictureRect());
}

void TPreviewForm::PaintTick()
{
    if (!scaler_) {
        image_.setColorTable(ColorTableAt(*picture_, tick_));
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
    if (picture_)
        painter.drawImage(XOffset, YOffset, scaler_ ? scaled_ : image_);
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
