// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BitmapInfoForm.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "ui/FormServices.h"
#include "ui/form_layout.h"
#include "ui/help_context.h"
#include "rules/bitmap_info_text.h"

namespace glimmerly {
namespace {

// A right-aligned label in a header group: x and w in the drawn layout,
// y and h from the rows the font makes.
QLabel* fixedLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* l = new QLabel(text, parent);
    // Captions come with a null name and stay without an object name; only the value labels get
    // one.
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    // Only x and w are scaled here: y and h come from RowsOf already in pixels, and scaling them
    // again would move the rows apart.
    l->setGeometry(FormUnits(x), y, FormUnits(w), h);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The rows of a header group: a caption and its value in one line box,
// tall enough for the font's descenders, so both share a baseline; the
// first line clear of the group's frame line under its title.
struct HeaderRows {
    // Pixels from the group's upper edge to the first row; row i starts at top + step * i.
    int top;
    int height;
    int step;
};

HeaderRows RowsOf(QGroupBox* group)
{
    // The style may change the font and the contents margins, so it has to be applied before
    // either is measured.
    group->ensurePolished();
    const QFontMetrics metrics(group->font());
    const int least = FormUnits(16);
    const int height = std::max(least, metrics.height() + 2);
    // The style puts the frame's top line where the contents begin.
    const int top = std::max(least, group->contentsRect().top() + 2);
    // With a least of 16, a font 20 high and contents starting at 18, this gives top 20, height 22
    // and step 22: the second row starts at 42, right where the first ends. A font 12 high keeps
    // the height and step of 16.
    return {top, height, std::max(least, height)};
}

void showValue(QLabel* l, const std::string& text, bool bold)
{
    // The bold flag is set both ways on every call, so a value that was bold for one bitmap turns
    // plain again for the next. The font is changed in a copy and takes effect only through
    // setFont.
    l->setText(QString::fromStdString(text));
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
}

}  // namespace

TBitmapInfoForm::TBitmapInfoForm(QWidget* owner, TFormServices& services)
    : TPlacedDialog(owner, services, "TBitmapInfoForm")
{
    MakeFixedDialog(*this, "BitmapInfoForm", "Glimmerly Bitmap Technical Information", 448, 193,
                    THelpContext::BitmapInfoWindow);

    // As large as the dialog itself, so the positions below count from the dialog's upper left
    // corner.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlClient"));
    panel->setGeometry(FormRect(0, 0, 448, 193));
    SetHelpContext(panel, THelpContext::BitmapInfoWindow);

    lblFileName = new QLabel(panel);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileName->move(FormUnits(8), FormUnits(8));

    gbInfoHeader = new QGroupBox(QStringLiteral("Bitmap Info Header Data"), panel);
    gbInfoHeader->setObjectName(QStringLiteral("gbInfoHeader"));
    gbInfoHeader->setGeometry(FormRect(8, 32, 225, 121));
    SetHelpContext(gbInfoHeader, THelpContext::InfoHeader);
    // The three arrays run in parallel: entry i of each is the caption, the object name and the
    // member of the same row, so a row is added or moved in all three, and the loop's count
    // follows.
    const char* infoCaptions[] = {
        "Width:", "Height:", "Image Size:", "Colors Used (0 OK):", "Colors Important:", "Colors Present:"};
    const char* infoNames[] = {"lblBiWidth",   "lblBiHeight",       "lblBiSizeImage",
                               "lblBiClrUsed", "lblBiClrImportant", "lblColorPresent"};
    QLabel** infoValues[] = {&lblBiWidth,   &lblBiHeight,       &lblBiSizeImage,
                             &lblBiClrUsed, &lblBiClrImportant, &lblColorPresent};
    const HeaderRows info = RowsOf(gbInfoHeader);
    for (int i = 0; i < 6; ++i) {
        const int y = info.top + info.step * i;
        // The caption's pointer is not kept, as its text never changes; the group owns the label
        // and deletes it.
        fixedLabel(gbInfoHeader, nullptr, QString::fromLatin1(infoCaptions[i]), 8, y, 129, info.height);
        *infoValues[i] = fixedLabel(gbInfoHeader, infoNames[i], QString(), 144, y, 73, info.height);
    }

    gbFileHeader = new QGroupBox(QStringLiteral("Bitmap File Header Data"), panel);
    gbFileHeader->setObjectName(QStringLiteral("gbFileHeader"));
    gbFileHeader->setGeometry(FormRect(240, 32, 201, 55));
    SetHelpContext(gbFileHeader, THelpContext::FileHeader);
    const HeaderRows file = RowsOf(gbFileHeader);
    fixedLabel(gbFileHeader, nullptr, QStringLiteral("File Size:"), 8, file.top, 105, file.height);
    fixedLabel(gbFileHeader, nullptr, QStringLiteral("Pixel Data Offset:"), 8, file.top + file.step, 105, file.height);
    lblBfSize = fixedLabel(gbFileHeader, "lblBfSize", QString(), 120, file.top, 73, file.height);
    lblBfOffBits = fixedLabel(gbFileHeader, "lblBfOffBits", QString(), 120, file.top + file.step, 73, file.height);

    gbSizeAdjust = new QGroupBox(QStringLiteral("Size Adjustment"), panel);
    gbSizeAdjust->setObjectName(QStringLiteral("gbSizeAdjust"));
    gbSizeAdjust->setGeometry(FormRect(240, 90, 201, 95));
    SetHelpContext(gbSizeAdjust, THelpContext::SizeAdjustment);
    // The text stands in until ShowBitmapInfo sets the real one.
    lblStatus = new QLabel(QStringLiteral("lblStatus"), gbSizeAdjust);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(FormRect(4, 16, 193, 77));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);

    btnOK = new QPushButton(QStringLiteral("&OK"), panel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(FormRect(8, 160, 75, 25));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

TBitmapInfoForm::~TBitmapInfoForm() = default;

// Fills in the texts only; opening the dialog is left to the caller. Each value label is set anew,
// so a further call leaves nothing of the bitmap before.
void TBitmapInfoForm::ShowBitmapInfo(const std::string& fileName, const BitmapFileHeader& fileHeader,
                                     const BitmapInfoHeader& infoHeader, std::int32_t colorsPresent)
{
    const QFontMetrics metrics(font());
    // The 16 units are the label's left margin of 8 and as much on the right: at one pixel per
    // unit, a frame 448 wide leaves 432 for the name.
    const std::string shown = ShortenPath(fileName, frameGeometry().width() - FormUnits(16), [&](const std::string& s) {
        return metrics.horizontalAdvance(QString::fromStdString(s));
    });
    lblFileName->setText(QString::fromStdString(shown));
    // The label was only moved, never given a size, so it must grow or shrink to each new name.
    lblFileName->adjustSize();

    // Digits are grouped with the separator of the user's locale.
    const BitmapInfoTexts t =
        DescribeBitmap(fileHeader, infoHeader, colorsPresent, QLocale().groupSeparator().toStdString());
    showValue(lblBfSize, t.bfSize, t.boldBfSize);
    showValue(lblBfOffBits, t.bfOffBits, t.boldBfOffBits);
    showValue(lblBiWidth, t.biWidth, t.boldBiWidth);
    showValue(lblBiHeight, t.biHeight, t.boldBiHeight);
    showValue(lblBiSizeImage, t.biSizeImage, t.boldBiSizeImage);
    showValue(lblBiClrUsed, t.biClrUsed, t.boldBiClrUsed);
    // These two are plain whatever the bitmap holds.
    showValue(lblBiClrImportant, t.biClrImportant, false);
    showValue(lblColorPresent, t.colorsPresent, false);
    lblStatus->setText(QString::fromStdString(t.status));
}

}  // namespace glimmerly
