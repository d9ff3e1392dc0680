// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RadioGroup.h"
#include "ui/form_layout.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace glimmerly {

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit itemChosen(id);
    });
}

void TRadioGroup::setItems(const std::vector<QString>& items, int columns)
{
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    int id = 0;
    for (const QString& text : items) {
        auto* b = new QRadioButton(text, this);
        group_->addButton(b, id++);
        buttons_.push_back(b);
    }
    arrange(columns < 1 ? 1 : columns);
}

// Rows share the height inside the frame evenly, the spare pixels split
// above and below, so a group looks the same at any item count.
void TRadioGroup::arrange(int columns)
{
    if (buttons_.empty())
        return;
    ensurePolished();
    const QRect inside = contentsRect();
    const int perColumn = (count() + columns - 1) / columns;
    const int indent = FormUnits(4);
    const int columnWidth = (inside.width() - indent) / columns;
    const int rowHeight = inside.height() / perColumn;
    const int top = inside.top() + (inside.height() % perColumn) / 2;
    for (int i = 0; i < count(); ++i)
        buttons_[static_cast<std::size_t>(i)]->setGeometry(inside.left() + indent + (i / perColumn) * columnWidth,
                                                           top + (i % perColumn) * rowHeight, columnWidth, rowHeight);
}

int TRadioGroup::itemIndex() const { return group_->checkedId(); }

void TRadioGroup::setItemIndex(int item)
{
    if (item >= 0 && item < count()) {
        button(item)->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; none takes a moment without.
    if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

}  // namespace glimmerly
