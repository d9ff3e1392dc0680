// SPDX-License-Identifier: GPL-3.0-or-later
// An up-down control: two small arrow buttons beside an edit box that step
// a whole number between its bounds (no wrap-around) and show it in the
// edit. Clicking starts from the number the edit shows, as typed.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace glimmerly {

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* edit) { associate_ = edit; }
    void setRange(int min, int max);
    void setPosition(int position);  // clamped to the bounds; the edit is not changed
    int min() const { return min_; }
    int max() const { return max_; }
    int position() const { return position_; }

    void stepBy(int steps);  // what one click on an arrow does

    // Names the arrows for screen readers after the number they step.
    void nameArrowsAfter(const QString& number);

signals:
    void changed(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* associate_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace glimmerly
