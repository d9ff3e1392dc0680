// SPDX-License-Identifier: GPL-3.0-or-later
// A radio group: a captioned frame whose items are radio buttons laid out in
// columns, filled column by column, and one chosen item number (-1: none).
#pragma once

#include <string_view>
#include <vector>

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace glimmerly {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, QWidget* parent);

    // Replaces the items; the buttons fill the frame below its caption.
    void setItems(const std::vector<QString>& items, int columns = 1);
    int count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* button(int item) const { return buttons_.at(static_cast<std::size_t>(item)); }

    int itemIndex() const;
    // Out-of-range numbers choose no item.
    void setItemIndex(int item);

signals:
    void itemChosen(int item);

private:
    void arrange(int columns);

    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

}  // namespace glimmerly
