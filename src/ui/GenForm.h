// SPDX-License-Identifier: GPL-3.0-or-later
// TGenForm: the "Glimmerly Animated Background Generator" dialog. Created
// once at start-up and kept; it remembers its choices in the "GenForm"
// section at every close, and OK writes the background to GenFileName.
// Beyond its groups it can show a live, cycling sample of what OK will make.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QDialog>
#include <QImage>

#include "rules/gen_form_rules.h"
#include "slots/bitmap_file.h"
#include "ui/dialog_placement.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace glimmerly {

class TColorBox;
class TFormServices;
class TRadioGroup;

class TGenForm : public QDialog {
    Q_OBJECT
public:
    TGenForm(QWidget* owner, TFormServices& services);
    ~TGenForm() override;

    // The file OK writes; the main window sets it before each showing.
    std::string GenFileName;

    // The colour dialog: the chosen colour word, or nothing when cancelled.
    // Tests answer it instead of a real dialog.
    std::function<std::optional<std::uint32_t>(std::uint32_t initial, QWidget* parent)> chooseColor;

    GenFormChoices choices() const;
    void setChoices(const GenFormChoices& choices);

    void btnOKClick();
    // A colour box double-clicked: the colour dialog for it.
    void pbColorDblClick(TColorBox* box);
    // Alt+1, Alt+2, Alt+3: the colour dialog for the first, second or third box.
    void actColorClick(QAction* item);

    // The sample beside the groups; showing it widens the dialog.
    void setSampleShown(bool shown);
    bool sampleShown() const;
    // The sample as it is shown now, 64x80, top row first.
    const QImage& sampleImage() const { return sampleImage_; }
    void sampleTick();

    void done(int result) override;

    QWidget* pnlClient = nullptr;
    TRadioGroup* rgShape = nullptr;
    TRadioGroup* rgDirection = nullptr;
    TColorBox* pb1 = nullptr;
    TColorBox* pb2 = nullptr;
    TColorBox* pb3 = nullptr;
    TRadioGroup* rgGradient = nullptr;
    TRadioGroup* rgColors = nullptr;
    TRadioGroup* rgWidth = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;
    QMenu* mnuColorKeys = nullptr;
    QAction* actColor1 = nullptr;
    QAction* actColor2 = nullptr;
    QAction* actColor3 = nullptr;

    QAction* actSample = nullptr;
    QGroupBox* gbSample = nullptr;
    QLabel* imgSample = nullptr;
    QTimer* SampleTimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateControls();
    void FormCreate();
    void FormClose();
    TColorBox* boxOf(const QAction* item) const;
    void redrawSample();
    void showSampleColors();

    TFormServices& services_;
    TDialogPlacement placement_;
    int firstCycled_ = 0;
    std::uint64_t tick_ = 0;
    ColorTable samplePalette_{};
    QImage sampleImage_;
    QImage sampleShownImage_;  // as shown: at the screen's pixels
    qreal sampleRatio_ = 1;
};

}  // namespace glimmerly
