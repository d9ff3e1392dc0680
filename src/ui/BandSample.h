// SPDX-License-Identifier: GPL-3.0-or-later
// TBandSample: a live sample of a generated background, 64x80 shown at
// 128x80 (doubled in width, as the logo is shown), its colours cycling as
// the logo made from it will cycle them, one step per tick of the preview.
// The generator dialog shows one beside its groups, the classic dialog one
// of its band.
#pragma once

#include <cstdint>

#include <QImage>

#include "generator/gen_settings.h"
#include "slots/bitmap_file.h"

class QLabel;
class QTimer;
class QWidget;

namespace glimmerly {

class TBandSample {
public:
    // The picture is a label of 128x80 form units centred in the contents
    // of `parent` (a group box, polished), named `name`.
    TBandSample(QWidget* parent, const char* name);

    // Renders the sample of `settings` (the very pixels the generator
    // writes, without drawing from RandomState) and shows it at the current
    // tick; only its bottom `rows` logo rows, the rest black and still.
    void draw(const GenSettings& settings, int rows = kFullHeight);
    // One step on.
    void tick();
    // Cycling while shown; the dialogs start and stop it with themselves.
    void start();
    void stop();

    QLabel* label() const { return label_; }
    QTimer* timer() const { return timer_; }
    // The sample as it is shown now, 64x80, top row first; null before the first draw.
    const QImage& image() const { return image_; }

    static constexpr int kShownWidth = 128;
    static constexpr int kShownHeight = 80;

private:
    void showColors();

    QLabel* label_ = nullptr;
    QTimer* timer_ = nullptr;
    int firstCycled_ = 0;
    std::uint64_t tick_ = 0;
    ColorTable palette_{};
    QImage image_;
    QImage shown_;  // as shown: at the screen's pixels
    qreal ratio_ = 1;
};

}  // namespace glimmerly
