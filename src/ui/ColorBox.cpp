// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ColorBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "generator/gen_settings.h"
#include "rules/gen_form_rules.h"
#include "ui/accessibility.h"
#include "ui/form_layout.h"

namespace glimmerly {

TColorBox::TColorBox(int tag, QWidget* parent) : QWidget(parent), tag_(tag)
{
    InstallAccessibleInterfaces();
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(FormUnits(13));
    f.setBold(true);
    setFont(f);
    // Reached by Tab as well as by its Alt digit, so a keyboard alone can
    // change it; a screen reader hears its colour.
    setFocusPolicy(Qt::StrongFocus);
    setColor(color_);
}

void TColorBox::setColor(std::uint32_t color)
{
    color_ = color;
    setAccessibleName(QStringLiteral("Color %1: red %2, green %3, blue %4")
                          .arg(QChar(tag_))
                          .arg(RedOf(color_))
                          .arg(GreenOf(color_))
                          .arg(BlueOf(color_)));
    update();
}

void TColorBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            emit doubleClicked(this);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

QColor TColorBox::textColor() const { return BlackTextOn(color_) ? Qt::black : Qt::white; }

void TColorBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(QColor(RedOf(color_), GreenOf(color_), BlueOf(color_)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(textColor());
    p.setBrush(Qt::NoBrush);
    // "&" before the digit: shown underlined as the box's access key.
    const QString text = QStringLiteral("&") + QChar(tag_);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    if (hasFocus()) {
        // The focus mark, in the digit's colour so it shows on any box.
        QPen dotted(textColor(), 1, Qt::DotLine);
        p.setPen(dotted);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void TColorBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(this);
}

}  // namespace glimmerly
