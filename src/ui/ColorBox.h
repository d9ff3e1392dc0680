// SPDX-License-Identifier: GPL-3.0-or-later
// A colour box of the generator dialog: a paint box filled with its colour,
// outlined in black, with its access-key digit underlined in the middle in
// whichever of black or white stands out; a double click (or Space or Enter
// when it has the focus) asks for a new colour.
#pragma once

#include <cstdint>

#include <QWidget>

namespace glimmerly {

class TColorBox : public QWidget {
    Q_OBJECT
public:
    // `tag` is the character code of the box's digit ('1', '2', '3').
    TColorBox(int tag, QWidget* parent);

    int tag() const { return tag_; }
    std::uint32_t color() const { return color_; }  // a colour word, red in the low byte
    void setColor(std::uint32_t color);

    // The colour of the digit as last painted (for tests and the sample's caption).
    QColor textColor() const;

signals:
    void doubleClicked(TColorBox* box);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Space or Enter on the focused box asks for its colour, as a double click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int tag_;
    std::uint32_t color_ = 0;
};

}  // namespace glimmerly
