// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BandSample.h"

#include <algorithm>

#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "generator/random_below.h"
#include "generator/render_picture.h"
#include "preview/palette_cycle.h"
#include "rules/gen_form_rules.h"
#include "ui/device_pixels.h"
#include "ui/form_layout.h"
#include "ui/qt_colors.h"

namespace glimmerly {

TBandSample::TBandSample(QWidget* parent, const char* name)
{
    const QRect inside = parent->contentsRect();
    const QSize size(FormUnits(kShownWidth), FormUnits(kShownHeight));
    label_ = new QLabel(parent);
    label_->setObjectName(QString::fromLatin1(name));
    label_->setGeometry(inside.left() + (inside.width() - size.width()) / 2,
                        inside.top() + (inside.height() - size.height()) / 2, size.width(), size.height());
    timer_ = new QTimer(parent);
    timer_->setInterval(kTickMilliseconds);
    QObject::connect(timer_, &QTimer::timeout, label_, [this] { tick(); });
}

void TBandSample::draw(const GenSettings& settings, int rows)
{
    // The band the logo will cycle depends on the colours the whole picture
    // uses, so the whole picture is rendered (on all cores) to count them.
    std::uint32_t state = RandomState;
    const LogoBandSample sample = SampleAsLogo(RenderSample(settings, RandomState), RenderPicture(settings, state));
    palette_ = sample.palette;
    firstCycled_ = sample.firstCycled;
    image_ = QImage(kSampleWidth, kSampleHeight, QImage::Format_Indexed8);
    for (int j = 0; j < kSampleHeight; ++j) {
        std::uint8_t* line = image_.scanLine(kSampleHeight - 1 - j);
        // Entry 0 lies below the band the merge fills from 255 down: black.
        if (j * kSampleStep >= rows)
            std::fill_n(line, kSampleWidth, std::uint8_t{0});
        else
            std::copy_n(sample.pixels.begin() + static_cast<std::ptrdiff_t>(j) * kSampleWidth, kSampleWidth, line);
    }
    // Doubled in width as the logo is shown, and enlarged to the screen's
    // pixels by repeating them, so the sample stays as sharp as the logo.
    ratio_ = DeviceRatio(label_);
    shown_ = NearestScaled(image_, DeviceSize(label_->size(), ratio_));
    showColors();
}

void TBandSample::showColors()
{
    if (image_.isNull())
        return;
    image_.setColorTable(QtColorTable(PaletteAtTick(palette_, firstCycled_, tick_)));
    shown_.setColorTable(image_.colorTable());
    label_->setPixmap(DevicePixmap(shown_, ratio_));
}

void TBandSample::tick()
{
    ++tick_;
    showColors();
}

void TBandSample::start() { timer_->start(); }

void TBandSample::stop() { timer_->stop(); }

}  // namespace glimmerly
