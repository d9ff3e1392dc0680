// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog's controls at their pixel positions, with their help
// contexts (53 to 57, the dialog's own topic 60).
#include "ui/ImportForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "platform/paths.h"
#include "ui/ErrorBox.h"
#include "ui/FormServices.h"
#include "ui/HelpHook.h"
#include "ui/form_layout.h"
#include "ui/HelpViewer.h"
#include "ui/NumberBox.h"
#include "ui/UpDown.h"

namespace glimmerly {

// Shows the import dialog for one picture and turns its controls into ImportOptions. The
// constructor only places the controls; ShowRequest must then fill them, since Options reads them
// back together with shape_, which the user sees but cannot change. TQtImportDialogRunner::run
// keeps that order and reads the options only after OK. accept stands in between and lets the
// dialog close only once the number box has taken its text.
TImportForm::TImportForm(QWidget* owner, const TFormServices& services) : QDialog(owner), services_(services)
{
    MakeFixedDialog(*this, "ImportForm", "Import Picture", 257, 137, THelpContext::ImportWindow);

    lblPicture = place(new QLabel(this), "lblPicture", 8, 8, 241, 15, THelpContext::ImportWindow);
    lblColors = place(new QLabel(QStringLiteral("Number of &colors:"), this), "lblColors", 8, 36, 105, 15,
                      THelpContext::ImportColors);
    // The highest count is just the starting text; ShowRequest replaces it with the proposed one.
    seColors = place(new TNumberBox(QString::number(kMaxImportColors), this), "seColors", 120, 32, 45, 23,
                     THelpContext::ImportColors);
    seColors->setCaption("Number of colors");
    seColors->setRange(kMinImportColors, kMaxImportColors);
    udColors = place(new TUpDown(this), "udColors", 165, 32, 12, 23, THelpContext::ImportColors);
    seColors->setUpDown(udColors);
    lblColors->setBuddy(seColors);
    cbDither =
        place(new QCheckBox(QStringLiteral("&Dither"), this), "cbDither", 8, 64, 161, 17, THelpContext::ImportDither);
    cbFit = place(new QCheckBox(QStringLiteral("&Fit to the logo"), this), "cbFit", 8, 84, 161, 17,
                  THelpContext::ImportFit);
    lblFitShape = place(new QLabel(this), "lblFitShape", 172, 85, 80, 15, THelpContext::ImportFit);

    btnOK = place(new QPushButton(QStringLiteral("&OK"), this), "btnOK", 8, 108, 75, 25, THelpContext::ImportOK);
    btnOK->setDefault(true);
    btnCancel = place(new QPushButton(QStringLiteral("Ca&ncel"), this), "btnCancel", 90, 108, 75, 25,
                      THelpContext::ImportCancel);
    // Starts hidden, with no height and below the dialog's 137 units; ShowRequest makes room for
    // it when there are reasons.
    lblReasons = place(new QLabel(this), "lblReasons", 8, 140, 241, 0, THelpContext::ImportWindow);
    lblReasons->setWordWrap(true);
    lblReasons->hide();
    // accept is virtual, so this connection reaches TImportForm::accept and its check of the
    // number.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    services.watch(this);
}

TImportForm::~TImportForm() = default;

void TImportForm::accept()
{
    // OK and Enter take the number as typed; a text that is none keeps the
    // dialog open with the reason, in the window's error box over the dialog.
    if (const auto refused = seColors->commit()) {
        if (TMessageSink* messages = services_.messages())
            messages->errorBox(this, *refused);
        seColors->setFocus();
        return;
    }
    QDialog::accept();
}

void TImportForm::ShowRequest(const TImportRequest& request)
{
    // Reads like "logo.bmp, 320x200": the file's name without its folder, then the picture's size.
    lblPicture->setText(QString::fromStdString(BaseNameOf(request.source) + ", " + std::to_string(request.width) + "x" +
                                               std::to_string(request.height)));
    seColors->setValue(request.proposed.colors);
    cbDither->setChecked(request.proposed.dither);
    cbFit->setChecked(request.proposed.fit);
    shape_ = request.proposed.shape;
    lblFitShape->setText(shape_ == ScreenShape::Monitor4x3 ? QStringLiteral("(4:3 monitor)")
                                                           : QStringLiteral("(640x400)"));
    QStringList reasons;
    // The fit reason comes before the colors reason, one to a line; a reason that is not set
    // leaves no empty line.
    for (const auto* reason : {&request.fitReason, &request.colorsReason})
        if (*reason)
            reasons << QString::fromStdString(**reason);
    lblReasons->setText(reasons.join(QStringLiteral("\n")));
    lblReasons->setVisible(!reasons.isEmpty());
    if (!reasons.isEmpty()) {
        // The dialog grows by the reasons, so they are read before OK.
        const int height = lblReasons->heightForWidth(lblReasons->width());
        lblReasons->resize(lblReasons->width(), height);
        // The dialog only grows here; a second request without reasons would keep the height, so
        // run makes a new form each time.
        setFixedSize(FormUnits(257), FormUnits(137 + 8) + height);
    }
}

ImportOptions TImportForm::Options() const
{
    ImportOptions options;
    options.colors = seColors->value();
    options.dither = cbDither->isChecked();
    options.fit = cbFit->isChecked();
    options.shape = shape_;
    return options;
}

std::optional<ImportOptions> TQtImportDialogRunner::run(QWidget* owner, const TFormServices& services,
                                                        const TImportRequest& request)
{
    TImportForm form(owner, services);
    form.ShowRequest(request);
    // Cancel, Escape and closing the window all end here, with nothing returned.
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Options();
}

}  // namespace glimmerly
