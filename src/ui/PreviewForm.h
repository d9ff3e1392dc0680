// SPDX-License-Identifier: GPL-3.0-or-later
// TPreviewForm: the logo full-screen on black, its colours cycling ten times
// a second, optionally at 640x400 for real, or as on a 4:3 monitor (the
// largest 4:3 rectangle of the screen, sharply scaled); closed by the
// release of a key or a mouse button. The display is back at its own size on every way out,
// a termination signal included.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "preview/logo_picture.h"

class QSocketNotifier;
class QTimer;

namespace glimmerly {

class DisplayModeChange;
class SharpScaler;
class SignalRelay;

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    // `screen` is the screen's size in pixels; by default the primary
    // screen's as the system reports it now.
    explicit TPreviewForm(QWidget* parent, std::optional<QSize> screen = std::nullopt);
    ~TPreviewForm() override;

    // Switch the display to 640x400 while previewing; set before LoadLogo.
    bool FullScreen = true;
    // The screen shape the logo is seen in; set before LoadLogo. A display
    // switched to 640x400 shows the 640x400 picture whatever the shape: the
    // monitor does the stretching there.
    ScreenShape Shape = ScreenShape::Wide640x400;
    int XOffset = 0;
    int YOffset = 0;
    QTimer* tmrCycle = nullptr;

    // Reads the logo and starts the cycling. A logo the preview cannot show
    // returns its messages (nothing is changed); a file that cannot be read
    // throws IoError. With FullScreen the display then changes to 640x400.
    std::vector<std::string> LoadLogo(const std::string& fileName);

    // One step of the cycling (the timer's tick).
    void tmrCycleTimer();
    std::uint64_t tick() const { return tick_; }
    // Where the picture lies on the screen, and its size.
    QRect pictureRect() const;
    // True while the display is at 640x400 for this preview.
    bool modeChanged() const;
    // True when the display accepted the switch but stayed as it was (the
    // mode was put back, and the picture is shown as without the switch).
    bool modeDidNotTake() const { return modeDidNotTake_; }
    // The screen's size the picture is placed on.
    QSize screenSize() const { return screen_; }

    // Every way the modal show ends comes here: the timer stops and the
    // display goes back to its size.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ChangeDisplayMode();
    void RestoreDisplayMode();
    void SignalArrived();
    void PaintTick();
    const QImage& shownImage() const;

    QSize screen_;
    std::optional<LogoPicture> picture_;
    QImage image_;
    QImage enlarged_;                      // image_ repeated to a larger whole multiple, when the screen has room
    qreal ratio_ = 1;                      // screen pixels to a logical pixel
    QPoint at_;                            // the picture's top left, in screen pixels
    std::unique_ptr<SharpScaler> scaler_;  // set while the 4:3 picture is shown
    QImage scaled_;                        // its pixels at the tick
    std::uint64_t tick_ = 0;
    std::set<int> keysDown_;
    std::unique_ptr<SignalRelay> relay_;
    QSocketNotifier* signals_ = nullptr;
    std::unique_ptr<DisplayModeChange> mode_;
    bool modeDidNotTake_ = false;
};

}  // namespace glimmerly
