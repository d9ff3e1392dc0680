// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/artwork.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace glimmerly {
namespace {

// A colour of the cycling band, as a logo's rotating palette would show it.
QColor bandColor(int i, int count)
{
    // The hue is the fraction i / count of the colour wheel, wrapped at 1: colour 3 of 12 has hue
    // 0.25, and colour 15 is the same again.
    return QColor::fromHsvF(static_cast<float>(std::fmod(static_cast<double>(i) / count, 1.0)), 0.85f, 1.0f);
}

// A four-pane window, each pane striped like a palette in motion; the
// panes lean as if the flag were waving.
void drawPanes(QPainter& p, const QRectF& box)
{
    // Two panes and the gap fill the width exactly: a box 100 wide has a gap of 6 and panes of 47.
    const double gap = box.width() * 0.06;
    const double pane = (box.width() - gap) / 2;
    const int stripes = 6;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const double x = box.left() + col * (pane + gap);
            const double y = box.top() + row * (pane + gap);
            const double lean = pane * 0.12;
            QPainterPath path;
            // The left panes drop at their left edge and the right panes at their right edge, so
            // both columns stand highest where they meet.
            path.moveTo(x, y + (col == 0 ? lean : 0));
            path.lineTo(x + pane, y + (col == 0 ? 0 : lean));
            path.lineTo(x + pane, y + pane + (col == 0 ? 0 : lean));
            path.lineTo(x, y + pane + (col == 0 ? lean : 0));
            path.closeSubpath();
            p.save();
            // The stripes are plain rectangles, so the clip gives them the slanted outline. The
            // save and restore around it keep one pane's clip from cutting the next pane or the
            // outline.
            p.setClipPath(path, Qt::IntersectClip);
            for (int s = 0; s < stripes; ++s) {
                // The slanted pane reaches from y to y + pane + lean, so the stripes must cover
                // the lean too or its lowest corner would stay bare.
                const double h = (pane + lean) / stripes;
                // Each pane starts two colours after the one before: the first shows colours 0 to
                // 5, the last 6 to 11, out of 12. The extra half unit of height overlaps the next
                // stripe, so no seam shows between them.
                p.fillRect(QRectF(x, y + s * h, pane, h + 0.5), bandColor(s + (row * 2 + col) * 2, stripes + 6));
            }
            p.restore();
            // Drawn after the clip is lifted, which would otherwise cut away the outer half of the
            // line.
            p.setPen(QPen(QColor(20, 20, 40, 160), std::max(1.0, box.width() / 48)));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
    }
}

// A four-pointed glint.
void drawSparkle(QPainter& p, QPointF centre, double radius)
{
    QPainterPath star;
    // How far from the centre the curves between the points are pulled: a smaller share makes a
    // thinner star.
    const double waist = radius * 0.22;
    star.moveTo(centre.x(), centre.y() - radius);
    star.quadTo(centre.x() + waist, centre.y() - waist, centre.x() + radius, centre.y());
    star.quadTo(centre.x() + waist, centre.y() + waist, centre.x(), centre.y() + radius);
    star.quadTo(centre.x() - waist, centre.y() + waist, centre.x() - radius, centre.y());
    star.quadTo(centre.x() - waist, centre.y() - waist, centre.x(), centre.y() - radius);
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, QColor(255, 255, 255));
    glow.setColorAt(1, QColor(255, 240, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawPath(star);
}

}  // namespace

QImage DrawGlimmerlyIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the corners outside the rounded square must be
    // cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is a fraction of the size, so the picture keeps its proportions: at 100
    // pixels the panes' box starts at 18, 24 and is 58 wide.
    const double s = size;
    QLinearGradient sky(0, 0, 0, s);
    sky.setColorAt(0, QColor(24, 36, 110));
    sky.setColorAt(1, QColor(90, 30, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s * 0.18, s * 0.18);
    drawPanes(p, QRectF(s * 0.18, s * 0.24, s * 0.58, s * 0.58));
    drawSparkle(p, QPointF(s * 0.78, s * 0.2), s * 0.14);
    drawSparkle(p, QPointF(s * 0.86, s * 0.42), s * 0.06);
    return image;
}

QImage DrawAboutPicture(double ratio)
{
    const double s = 64;
    // A ratio of 1.5 gives 96 pixels a side; a tiny ratio still gives one.
    const int side = std::max(1, static_cast<int>(std::lround(s * ratio)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in the picture's own 64x64 units, at as many pixels as it covers.
    p.scale(side / s, side / s);
    // A monitor of the day, starting up with an animated logo.
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(214, 210, 196));
    p.drawRoundedRect(QRectF(4, 4, 56, 44), 4, 4);
    p.drawRect(QRectF(24, 48, 16, 5));
    p.drawRoundedRect(QRectF(14, 53, 36, 7), 2, 2);
    QLinearGradient sky(0, 9, 0, 43);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(150, 200, 255));
    p.setBrush(sky);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawRect(QRectF(9, 9, 46, 34));
    drawPanes(p, QRectF(20, 14, 22, 22));
    drawSparkle(p, QPointF(s * 0.73, s * 0.24), 5);
    return image;
}

}  // namespace glimmerly
