// SPDX-License-Identifier: GPL-3.0-or-later
// TLogoThumbnail: the logo page's thumbnail as a moving picture. It shows the
// core's picture scaled to the thumbnail, its colours turning at the
// preview's pace, and its timer runs only while the thumbnail can be seen.
#pragma once

#include <cstdint>
#include <optional>

#include <QImage>
#include <QObject>

#include "preview/logo_picture.h"

class QLabel;
class QTimer;

namespace glimmerly {

class TLogoThumbnail : public QObject {
    Q_OBJECT
public:
    // Animates `image`, whose page and window are watched for being shown,
    // hidden and minimised.
    explicit TLogoThumbnail(QLabel* image);

    // Starts showing `picture` at tick 0, `width` x `height` pixels, `left`
    // pixels from its frame's left edge (all in the forms' drawn layout).
    void show(LogoPicture picture, int width, int height, int left = 1);
    // Nothing moves any more; the label keeps what it showed.
    void clear();

    void tmrCycleTimer();
    std::uint64_t tick() const { return tick_; }
    bool running() const;
    QTimer* timer() const { return timer_; }

    // Starts or stops the timer as the thumbnail is visible or not.
    void updateRunning();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paint();

    QLabel* image_;
    QTimer* timer_;
    std::optional<LogoPicture> picture_;
    QImage small_;  // at the screen's pixels
    qreal ratio_ = 1;
    std::uint64_t tick_ = 0;
};

}  // namespace glimmerly
