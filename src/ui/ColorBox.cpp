// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ColorBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "generator/gen_settings.h"
#include "rules/gen_form_rules.h"

namespace glimmerly {

// Draws a small square filled with a colour word and a digit on top of it, and reports a left
// double click with the box itself as the argument. Setting the colour only stores it and
// schedules a repaint, and the digit's colour is worked out afresh from the fill each time.
TColorBox::TColorBox(int tag, QWidget* parent) : QWidget(parent), tag_(tag)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
}

void TColorBox::setColor(std::uint32_t color)
{
    color_ = color;
    update();
}

QColor TColorBox::textColor() const { return BlackTextOn(color_) ? Qt::black : Qt::white; }

void TColorBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(QColor(RedOf(color_), GreenOf(color_), BlueOf(color_)));
    // A one-pixel pen outlines one pixel beyond a rectangle's width and height, so the right and
    // bottom edges would be cut off without this.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(textColor());
    p.setBrush(Qt::NoBrush);
    // "&" before the digit: shown underlined as the box's access key.
    const QString text = QStringLiteral("&") + QChar(tag_);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
}

void TColorBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(this);
}

}  // namespace glimmerly
