// SPDX-License-Identifier: GPL-3.0-or-later
// TClassicForm: the "New Logo from Picture" dialog behind the logo page's
// "New from picture...": the picture's name, the band's height, colours
// and direction, and a live sample of the band as the logo will move it.
// OK only closes it; the logo page then asks for the logo's name and
// makes the three files.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "classic/classic_logo.h"
#include "ui/dialog_placement.h"

class QLabel;
class QPushButton;

namespace glimmerly {

class TBandSample;
class TFormServices;
class TNumberBox;
class TRadioGroup;
class TUpDown;

class TClassicForm : public QDialog {
    Q_OBJECT
public:
    TClassicForm(QWidget* owner, TFormServices& services);
    ~TClassicForm() override;

    // The picture the logo is made from, shown by its name.
    void setPicture(const std::string& path);
    const std::string& picture() const { return picture_; }

    // The choices as the controls hold them; what the dialog does not ask
    // (gradient, width, the three colours) is the generator's default, the
    // screen shape the one `setOptions` was given.
    ClassicOptions options() const;
    void setOptions(const ClassicOptions& options);

    // OK and Enter take the band height as typed; a text that is none keeps
    // the dialog open with the reason.
    void accept() override;
    // Every way out keeps the choices and the dialog's place in the
    // settings file ("ClassicForm": BandHeight, Colors, Direction).
    void done(int result) override;

    // The sample as it is shown now (TBandSample::image).
    const QImage& sampleImage() const;

    QLabel* lblPicture = nullptr;
    QLabel* lblBandHeight = nullptr;
    TNumberBox* edBandHeight = nullptr;
    TUpDown* udBandHeight = nullptr;
    TRadioGroup* rgDirection = nullptr;
    TRadioGroup* rgColors = nullptr;
    QLabel* lblShape = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void redrawSample();

    TFormServices& services_;
    TDialogPlacement placement_;
    std::unique_ptr<TBandSample> sample_;
    std::string picture_;
    ScreenShape shape_ = ScreenShape::Wide640x400;
};

}  // namespace glimmerly
