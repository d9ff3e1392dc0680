// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/page_widgets.h"

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "platform/paths.h"
#include "slots/bitmap_stuff.h"
#include "slots/thumbnail_pixels.h"
#include "ui/device_pixels.h"
#include "ui/form_layout.h"
#include "ui/qt_colors.h"

namespace glimmerly {
namespace {

// The left edge of the thumbnail panel, which the labels beside it must not reach.
constexpr int kPanelLeft = 240;
// Form units kept free before the panel: label text may run to 240 - 4 = 236.
constexpr int kLabelGap = 4;

}  // namespace

// The sheet is made without a parent; addTab gives it to the tab widget, which owns it from then
// on. Only a reference to the tab widget is kept, so it must outlive this object.
TPageSheet::TPageSheet(QTabWidget& tabs, const char* name, const char* caption, THelpContext context)
    : tabs_(tabs), sheet_(new QWidget)
{
    sheet_->setObjectName(QString::fromLatin1(name));
    SetHelpContext(sheet_, context);
    tabs_.addTab(sheet_, QString::fromUtf8(caption));
}

bool TPageSheet::inFront() const { return tabs_.currentWidget() == sheet_; }

void TPageSheet::bringToFront() { tabs_.setCurrentWidget(sheet_); }

QPushButton* PageButton(QWidget* page, const char* name, const char* caption, int x, int y, int w, int h,
                        THelpContext context, bool enabled)
{
    auto* b = place(new QPushButton(QString::fromUtf8(caption), page), name, x, y, w, h, context);
    b->setEnabled(enabled);
    return b;
}

QCheckBox* PageCheckBox(QWidget* page, const char* name, const char* caption, int x, int y, int w, int h,
                        THelpContext context, bool checked)
{
    auto* c = place(new QCheckBox(QString::fromUtf8(caption), page), name, x, y, w, h, context);
    c->setChecked(checked);
    return c;
}

// Only the position is scaled by FormUnits. The size comes from the text in the label's font, so
// there is no width or height to pass.
QLabel* PageLabel(QWidget* page, const char* name, const char* text, int x, int y)
{
    auto* l = new QLabel(QString::fromUtf8(text), page);
    l->setObjectName(QString::fromLatin1(name));
    l->move(FormUnits(x), FormUnits(y));
    l->adjustSize();
    return l;
}

// Returns the frame and hands the picture label, a child of that frame, back through `image`. The
// frame is two units larger each way than the 160x100 picture, which leaves one unit on every side
// for the bevel line.
QFrame* ThumbnailPanel(QWidget* page, const char* name, THelpContext context, QLabel*& image, const char* imageName)
{
    auto* frame = place(new QFrame(page), name, kPanelLeft, 4, 162, 102, context);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    // A lowered bevel draws its lower and right edges in the light colour,
    // which today's styles make the page's own: the mid tone keeps the
    // frame closed while its upper and left edges stay the darker.
    QPalette bevel = frame->palette();
    bevel.setColor(QPalette::Light, bevel.color(QPalette::Mid));
    frame->setPalette(bevel);
    // Not scaled by the label: its pixmap is made at the screen's pixels.
    image = place(new QLabel(frame), imageName, 1, 1, 160, 100, THelpContext::None);
    return frame;
}

void SetPageLabel(QLabel* l, const std::string& text)
{
    if (!l)
        return;
    const QString full = QString::fromStdString(text);
    // Measured from the label's present left edge, so the label must be in position before its
    // text is set. A label at x 10, with form units equal to pixels, has 236 - 10 = 226 pixels.
    const int room = FormUnits(kPanelLeft - kLabelGap) - l->x();
    const QFontMetrics metrics(l->font());
    const bool elided = metrics.horizontalAdvance(full) > room;
    // A file name keeps its end (the extension) in view; other texts their start.
    const Qt::TextElideMode mode = l->objectName().endsWith(QStringLiteral("Name")) ? Qt::ElideMiddle : Qt::ElideRight;
    l->setText(elided ? metrics.elidedText(full, mode, room) : full);
    // Cleared when the text fits, or the tooltip of an earlier, longer text would stay behind.
    l->setToolTip(elided ? full : QString());
    l->adjustSize();
    // The label's size hint can be wider than the measured text, so the width is capped as well.
    if (l->width() > room)
        l->resize(room, l->height());
}

// The width is fixed here and does not follow the text: SetStatusLine reads it back to decide
// where to cut.
QLabel* StatusLine(QWidget* page, const char* name, int x, int y, int width)
{
    auto* line = new QLabel(page);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(FormRect(x, y, width, 17));
    return line;
}

void SetReasonTip(QWidget* command, const std::optional<std::string>& reason)
{
    if (command != nullptr)
        command->setToolTip(reason ? QString::fromStdString(*reason) : QString());
}

// An absent reason clears the text, the tooltip and the accessible description together. The last
// two get the whole text whether or not the line cuts it, so a screen reader is not given the
// shortened form.
void SetStatusLine(QLabel* line, const std::optional<std::string>& reason)
{
    if (line == nullptr)
        return;
    const QString full = reason ? QString::fromStdString(*reason) : QString();
    const QFontMetrics metrics(line->font());
    line->setText(metrics.elidedText(full, Qt::ElideRight, line->width()));
    line->setToolTip(full);
    line->setAccessibleDescription(full);
}

void LoadThumbnail(QLabel* thumbnail, const TBitmapStuff& slot, int width, int height)
{
    // Set before the sampling, because the number of pixels to read is taken from the label's new
    // size.
    thumbnail->setGeometry(FormRect(1, 1, width, height));
    // Sampled from the file straight at the screen's pixels.
    const qreal ratio = DeviceRatio(thumbnail);
    const QSize shown = DeviceSize(thumbnail->size(), ratio);
    // One palette index per pixel, rows packed without padding; the copy below relies on width
    // times height entries being there.
    const std::vector<std::uint8_t> pixels =
        ThumbnailPixels(slot.FileName, slot.FileHeader, slot.InfoHeader, shown.width(), shown.height());
    QImage image(shown, QImage::Format_Indexed8);
    image.setColorTable(QtColorTable(slot.Palette));
    // Copied row by row because QImage pads each scan line to a multiple of four bytes: at a width
    // of 158 the rows lie 158 bytes apart in the vector but 160 in the image.
    for (int y = 0; y < shown.height(); ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * shown.width(), shown.width(), image.scanLine(y));
    thumbnail->setPixmap(DevicePixmap(image, ratio));
    thumbnail->setAccessibleName(QString::fromStdString(BaseNameOf(slot.FileName)));
}

}  // namespace glimmerly
