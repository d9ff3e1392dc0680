// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NumberBox.h"

#include <algorithm>

#include "rules/typed_number.h"
#include "ui/UpDown.h"

namespace glimmerly {

// Keeps one accepted integer, value_, in step with the edit's text and an optional up-down. Typed
// text reaches value_ only through commit, which Enter and loss of focus both call, while setValue
// and the up-down's steps write it directly. Both commit and those steps announce the number
// through committed.
TNumberBox::TNumberBox(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    value_ = typed().value_or(0);
    // Enter: the box takes the number before the dialog's default button
    // sees the key.
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

void TNumberBox::setUpDown(TUpDown* upDown)
{
    upDown_ = upDown;
    if (upDown_) {
        upDown_->setAssociate(this);
        upDown_->nameArrowsAfter(accessibleName());
        upDown_->setRange(min_, max_);
        upDown_->setPosition(value_);
        // Connected after the range and position are set, so nothing those calls report comes back
        // as a committed number.
        connect(upDown_, &TUpDown::changed, this, [this](int position) {
            value_ = position;
            emit committed(position);
        });
    }
}

void TNumberBox::setRange(int min, int max)
{
    min_ = min;
    // A reversed pair collapses to its minimum: 10 and 5 give 10 to 10. std::clamp needs min_ <=
    // max_.
    max_ = std::max(min, max);
    value_ = std::clamp(value_, min_, max_);
    if (upDown_)
        upDown_->setRange(min_, max_);
}

void TNumberBox::setValue(int value)
{
    value_ = std::clamp(value, min_, max_);
    setText(QString::number(value_));
    if (upDown_)
        upDown_->setPosition(value_);
}

std::optional<int> TNumberBox::typed() const
{
    bool ok = false;
    const int n = text().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

std::optional<std::string> TNumberBox::commit()
{
    const std::optional<int> n = typed();
    // A refusal leaves value_ and the up-down as they were and emits nothing.
    if (auto refused = TypedNumberRefusal(caption_, n, min_, max_))
        return refused;
    value_ = *n;
    if (upDown_)
        upDown_->setPosition(value_);
    emit committed(value_);
    return std::nullopt;
}

void TNumberBox::focusOutEvent(QFocusEvent* event)
{
    // The refusal is dropped here, and the text stays as typed.
    commit();
    QLineEdit::focusOutEvent(event);
}

}  // namespace glimmerly
