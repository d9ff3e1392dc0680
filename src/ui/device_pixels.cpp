// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/device_pixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace glimmerly {

// Turns logical sizes and 8-bit indexed bitmaps into pixmaps measured in screen pixels. The steps
// fit together in order: a ratio from DeviceRatio, a pixel size from DeviceSize, the sampled image
// from NearestScaled, and DevicePixmap to tag it with the same ratio. None of them keeps state.
qreal DeviceRatio(const QWidget* widget)
{
    if (widget != nullptr)
        return widget->devicePixelRatioF();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

QSize DeviceSize(QSize logical, qreal ratio)
{
    return QSize(std::max(1, static_cast<int>(std::lround(logical.width() * ratio))),
                 std::max(1, static_cast<int>(std::lround(logical.height() * ratio))));
}

QImage NearestScaled(const QImage& indexed, QSize size)
{
    QImage out(size, QImage::Format_Indexed8);
    out.setColorTable(indexed.colorTable());
    const int sw = indexed.width();
    const int sh = indexed.height();
    // Each column's source once, not once a row.
    std::vector<int> across(static_cast<std::size_t>(size.width()));
    for (int x = 0; x < size.width(); ++x)
        across[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * sw / size.width());
    for (int y = 0; y < size.height(); ++y) {
        const uchar* from = indexed.constScanLine(static_cast<int>(static_cast<long long>(y) * sh / size.height()));
        uchar* to = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[across[static_cast<std::size_t>(x)]];
    }
    return out;
}

QPixmap DevicePixmap(const QImage& image, qreal ratio)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // Changes no pixel: 150 pixels at ratio 1.5 are laid out as 100 logical ones.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace glimmerly
