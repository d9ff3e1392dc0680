// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UpDown.h"

#include <algorithm>

#include <QLineEdit>
#include <QToolButton>

namespace glimmerly {

// Steps a bounded whole number from two arrow buttons and shows it in an associated line edit.
// Each arrow click goes through stepBy, which takes over the number typed in the edit, moves it,
// writes the result back and emits changed. setRange and setPosition move the stored position
// only, without touching the edit or emitting.
TUpDown::TUpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void TUpDown::nameArrowsAfter(const QString& number)
{
    setAccessibleName(number);
    up_->setAccessibleName(QStringLiteral("Increase ") + number);
    down_->setAccessibleName(QStringLiteral("Decrease ") + number);
}

void TUpDown::setRange(int min, int max)
{
    min_ = min;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds:
    // setRange(5, 2) gives 5 to 5.
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::setPosition(int position) { position_ = std::clamp(position, min_, max_); }

void TUpDown::stepBy(int steps)
{
    // Text that is no whole number leaves the last position as the start. With bounds 0 to 100, a
    // typed 150 starts at 100, so one step down shows 99.
    if (associate_) {
        bool ok = false;
        const int typed = associate_->text().toInt(&ok);
        if (ok)
            position_ = std::clamp(typed, min_, max_);
    }
    position_ = std::clamp(position_ + steps, min_, max_);
    if (associate_)
        associate_->setText(QString::number(position_));
    emit changed(position_);
}

void TUpDown::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace glimmerly
