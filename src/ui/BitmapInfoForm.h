// SPDX-License-Identifier: GPL-3.0-or-later
// TBitmapInfoForm: the modal "Glimmerly Bitmap Technical Information"
// dialog for one slot's bitmap. Its texts come from DescribeBitmap and
// ShortenPath; it remembers where the user left it.
#pragma once

#include <cstdint>
#include <string>

#include "slots/bitmap_file.h"
#include "ui/dialog_placement.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace glimmerly {

class TFormServices;

class TBitmapInfoForm : public TPlacedDialog {
    Q_OBJECT
public:
    TBitmapInfoForm(QWidget* owner, TFormServices& services);
    ~TBitmapInfoForm() override;

    void ShowBitmapInfo(const std::string& fileName, const BitmapFileHeader& fileHeader,
                        const BitmapInfoHeader& infoHeader, std::int32_t colorsPresent);

    QLabel* lblFileName = nullptr;
    QGroupBox* gbInfoHeader = nullptr;
    QGroupBox* gbFileHeader = nullptr;
    QGroupBox* gbSizeAdjust = nullptr;
    QLabel* lblBiWidth = nullptr;
    QLabel* lblBiHeight = nullptr;
    QLabel* lblBiSizeImage = nullptr;
    QLabel* lblBiClrUsed = nullptr;
    QLabel* lblBiClrImportant = nullptr;
    QLabel* lblColorPresent = nullptr;
    QLabel* lblBfSize = nullptr;
    QLabel* lblBfOffBits = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnOK = nullptr;
};

}  // namespace glimmerly
