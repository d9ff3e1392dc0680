// SPDX-License-Identifier: GPL-3.0-or-later
// TNumberBox: the edit box of a whole number between bounds, with the
// up-down beside it. What the user typed is taken when Enter is pressed,
// when the focus leaves the box, and (through commit) before anything that
// uses the number; the up-down then steps from it. A text that is no
// number, or lies outside the bounds, is not taken: commit says why,
// naming the box by its caption.
#pragma once

#include <optional>
#include <string>

#include <QLineEdit>

namespace glimmerly {

class TUpDown;

class TNumberBox : public QLineEdit {
    Q_OBJECT
public:
    TNumberBox(const QString& text, QWidget* parent);

    // The name the refusal gives the box ("Number of colors"), which is
    // also its name for screen readers.
    void setCaption(std::string caption)
    {
        caption_ = std::move(caption);
        setAccessibleName(QString::fromStdString(caption_));
    }
    const std::string& caption() const { return caption_; }
    // The up-down that steps the number; it takes its bounds from the box,
    // and its arrows are named after the box's accessible name.
    void setUpDown(TUpDown* upDown);
    void setRange(int min, int max);
    int minimum() const { return min_; }
    int maximum() const { return max_; }

    // The number last taken (from typing, the up-down or setValue).
    int value() const { return value_; }
    // Shows `value`, held within the bounds, and takes it.
    void setValue(int value);

    // The typed text read as a whole number, if it is one.
    std::optional<int> typed() const;
    // Takes the typed number when it is one within the bounds and says
    // nothing; else keeps the number taken before and returns why not.
    std::optional<std::string> commit();

signals:
    void committed(int value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::string caption_;
    TUpDown* upDown_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
};

}  // namespace glimmerly
