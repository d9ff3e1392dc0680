// SPDX-License-Identifier: GPL-3.0-or-later
// TImportForm: the small modal "Import Picture" dialog that asks how a
// picture becomes a bitmap (colours, dithering, fitting to the logo). It
// is shown through TImportDialogRunner, which tests replace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QDialog>

#include "import/import_picture.h"
#include "ui/NumberBox.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace glimmerly {

class TFormServices;

class TUpDown;

// What the dialog is asked about: the picture, and what it proposes.
struct TImportRequest {
    std::string source;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ImportOptions proposed;
    // Why the colours are fewer than 256, and why Fit is needed; shown in
    // the dialog when set.
    std::optional<std::string> colorsReason = {};
    std::optional<std::string> fitReason = {};
};

class TImportForm : public QDialog {
    Q_OBJECT
public:
    // Help and refusals through the window's `services`.
    TImportForm(QWidget* owner, const TFormServices& services);
    ~TImportForm() override;

    // Shows the picture's name and size and the proposed options.
    void ShowRequest(const TImportRequest& request);
    // The options as the controls hold them now.
    ImportOptions Options() const;

    void accept() override;

    QLabel* lblPicture = nullptr;
    QLabel* lblColors = nullptr;
    TNumberBox* seColors = nullptr;
    TUpDown* udColors = nullptr;
    QCheckBox* cbDither = nullptr;
    QCheckBox* cbFit = nullptr;
    // Which screen shape Fit fits for: the window's "As on a 4:3 monitor".
    QLabel* lblFitShape = nullptr;
    // The reasons of the request, below the buttons; hidden when none.
    QLabel* lblReasons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    const TFormServices& services_;
    ScreenShape shape_ = ScreenShape::Wide640x400;
};

class TImportDialogRunner {
public:
    virtual ~TImportDialogRunner() = default;
    // Asks about `request`; the options the user accepted, or nothing.
    virtual std::optional<ImportOptions> run(QWidget* owner, const TFormServices& services,
                                             const TImportRequest& request) = 0;
};

// TImportForm, modal.
class TQtImportDialogRunner : public TImportDialogRunner {
public:
    std::optional<ImportOptions> run(QWidget* owner, const TFormServices& services,
                                     const TImportRequest& request) override;
};

}  // namespace glimmerly
