// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of bitmaps drawn at the screen's own pixels: on a scaled desktop
// (150%, 200%) a picture made at the widget's logical size would be
// stretched again by the window system and blur. Each picture is instead
// sampled, nearest neighbour, straight to the device pixels it covers and
// handed to Qt with that ratio, so every pixel shown is one of its colours.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

class QWidget;

namespace glimmerly {

// How many screen pixels a logical pixel of `widget` covers (1 on an
// unscaled desktop; the primary screen's ratio before the widget is shown).
qreal DeviceRatio(const QWidget* widget);

// The size in screen pixels of `logical` at `ratio`, rounded, at least 1x1.
QSize DeviceSize(QSize logical, qreal ratio);

// `indexed` (an 8-bit indexed image) enlarged or reduced to `size` by
// nearest-neighbour sampling; the colour table goes with it.
QImage NearestScaled(const QImage& indexed, QSize size);

// A pixmap of `image` whose pixels are screen pixels at `ratio`.
QPixmap DevicePixmap(const QImage& image, qreal ratio);

}  // namespace glimmerly
