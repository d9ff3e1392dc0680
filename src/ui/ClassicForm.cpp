// SPDX-License-Identifier: GPL-3.0-or-later
// The classic dialog's controls at their pixel positions; its topic is
// the one help context of all of them.
#include "ui/ClassicForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/paths.h"
#include "rules/gen_form_rules.h"
#include "settings/ini_file.h"
#include "ui/BandSample.h"
#include "ui/FormServices.h"
#include "ui/NumberBox.h"
#include "ui/RadioGroup.h"
#include "ui/UpDown.h"
#include "ui/form_layout.h"

namespace glimmerly {
namespace {

constexpr int kClientWidth = 432;
constexpr int kClientHeight = 199;
constexpr THelpContext kTopic = THelpContext::ClassicWindow;
// StoredChoices and done both use this section; renaming it leaves choices already kept unread,
// and the defaults come back.
constexpr const char* kSection = "ClassicForm";

// The choices last kept; a value outside its range is the default.
ClassicOptions StoredChoices(const IniFile& ini)
{
    ClassicOptions options;
    // The default stands in for a missing key here, and the range checks below replace a number
    // that was read but does not fit.
    const int rows = ini.readInteger(kSection, "BandHeight", kDefaultBandRows);
    const int colors = ini.readInteger(kSection, "Colors", kDefaultColors);
    options.bandRows = BandRowsInRange(rows) ? rows : kDefaultBandRows;
    options.band.colors = ColorsInRange(colors) ? colors : kDefaultColors;
    // Only a stored 1 gives 1; any other number, such as 7 or -1, gives 0, so the value is always
    // one of the two direction items.
    options.band.direction = ini.readInteger(kSection, "Direction", kDefaultDirection) == 1 ? 1 : 0;
    return options;
}

}  // namespace

TClassicForm::TClassicForm(QWidget* owner, TFormServices& services)
    : QDialog(owner), services_(services), placement_(*this, services, "TClassicForm")
{
    MakeFixedDialog(*this, "ClassicForm", "New Logo from Picture", kClientWidth, kClientHeight, kTopic);

    lblPicture = place(new QLabel(this), "lblPicture", 8, 8, kClientWidth - 16, 15, kTopic);
    lblBandHeight =
        place(new QLabel(QStringLiteral("Band &height (rows):"), this), "lblBandHeight", 8, 36, 113, 15, kTopic);
    edBandHeight =
        place(new TNumberBox(QString::number(kDefaultBandRows), this), "edBandHeight", 124, 32, 41, 23, kTopic);
    edBandHeight->setCaption("Band height");
    edBandHeight->setRange(kMinBandRows, kMaxBandRows);
    // Sits flush against the number box, whose right edge is at 124 + 41 = 165.
    udBandHeight = place(new TUpDown(this), "udBandHeight", 165, 32, 12, 23, kTopic);
    edBandHeight->setUpDown(udBandHeight);
    // A label takes no focus itself, so Alt+H goes to its buddy, the number box.
    lblBandHeight->setBuddy(edBandHeight);

    rgDirection = place(new TRadioGroup(QStringLiteral("&Direction"), this), "rgDirection", 8, 64, 169, 65, kTopic);
    // The order matters: the item's index is used directly as band.direction, so Out / Right is 0
    // and In / Left is 1.
    rgDirection->setItems({QStringLiteral("Out / Right"), QStringLiteral("In / Left")});
    lblShape = place(new QLabel(this), "lblShape", 8, 140, 169, 30, kTopic);
    lblShape->setWordWrap(true);

    std::vector<QString> colors;
    for (int item = 0; item < kColorsItemCount; ++item)
        colors.push_back(QString::number(ColorsOfItem(item)));
    rgColors = place(new TRadioGroup(QStringLiteral("&Colors"), this), "rgColors", 184, 32, 89, 153, kTopic);
    rgColors->setItems(colors, 2);

    auto* gbSample = place(new QGroupBox(QStringLiteral("Sample"), this), "gbSample", 280, 32, 144, 105, kTopic);
    // Applies the box's style and font now instead of at its first showing, so the sample is built
    // on a box already in its final look.
    gbSample->ensurePolished();
    sample_ = std::make_unique<TBandSample>(gbSample, "imgSample");

    btnCancel = place(new QPushButton(QStringLiteral("Ca&ncel"), this), "btnCancel", 280, 168, 70, 25, kTopic);
    btnOK = place(new QPushButton(QStringLiteral("&OK"), this), "btnOK", 354, 168, 70, 25, kTopic);
    btnOK->setDefault(true);
    // QDialog::accept is virtual, so this click runs the override below, with its check of the
    // band height.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (TRadioGroup* g : {rgDirection, rgColors})
        connect(g, &TRadioGroup::itemChosen, this, [this] { redrawSample(); });
    connect(edBandHeight, &TNumberBox::committed, this, [this] { redrawSample(); });

    services_.watch(this);
    // Placed once, before its first showing: the page keeps it for the run.
    placement_.place(false);
    // Comes last because setOptions fills the controls and draws through sample_, which must all
    // exist by then.
    setOptions(StoredChoices(IniFile(services_.iniFileName())));
}

// Defined here, where TBandSample is a complete type; the header only declares it, and unique_ptr
// could not delete it there.
TClassicForm::~TClassicForm() = default;

void TClassicForm::setPicture(const std::string& path)
{
    picture_ = path;
    lblPicture->setText(QStringLiteral("Picture: ") + QString::fromStdString(BaseNameOf(path)));
}

ClassicOptions TClassicForm::options() const
{
    ClassicOptions options;
    options.bandRows = edBandHeight->value();
    options.band.colors = ColorsOfItem(rgColors->itemIndex());
    options.band.direction = rgDirection->itemIndex();
    options.shape = shape_;
    return options;
}

void TClassicForm::setOptions(const ClassicOptions& options)
{
    {
        // Until the closing brace, no signal from these controls can redraw the sample while some
        // hold new values and others old ones.
        const QSignalBlocker b1(rgDirection), b2(rgColors), b3(edBandHeight);
        edBandHeight->setValue(options.bandRows);
        rgColors->setItemIndex(ColorsItemOf(options.band.colors));
        rgDirection->setItemIndex(options.band.direction == 0 ? 0 : 1);
    }
    // No control holds the shape, so it is kept here for options() to hand back.
    shape_ = options.shape;
    lblShape->setText(shape_ == ScreenShape::Monitor4x3 ? QStringLiteral("Fitted as on a 4:3 monitor")
                                                        : QStringLiteral("Fitted for 640x400"));
    redrawSample();
}

void TClassicForm::accept()
{
    // A refusal returns before QDialog::accept, so done does not run and nothing is saved.
    if (const auto refused = edBandHeight->commit()) {
        services_.ErrorBox(*refused);
        edBandHeight->setFocus();
        return;
    }
    QDialog::accept();
}

void TClassicForm::done(int result)
{
    // QDialog's accept and reject both end in done, so Cancel saves the choices as well as OK.
    const ClassicOptions chosen = options();
    placement_.save([&chosen](IniFile& ini) {
        ini.setInteger(kSection, "BandHeight", chosen.bandRows);
        // Saved as the number of colors, not the item's index, which is what StoredChoices checks
        // against its range.
        ini.setInteger(kSection, "Colors", chosen.band.colors);
        ini.setInteger(kSection, "Direction", chosen.band.direction);
    });
    QDialog::done(result);
}

const QImage& TClassicForm::sampleImage() const { return sample_->image(); }

void TClassicForm::redrawSample()
{
    const ClassicOptions chosen = options();
    sample_->draw(ClassicBandSettings(chosen), chosen.bandRows);
}

void TClassicForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Paired with the stop in hideEvent, so the sample runs only while the dialog is shown,
    // however often it is opened again.
    sample_->start();
}

void TClassicForm::hideEvent(QHideEvent* event)
{
    sample_->stop();
    QDialog::hideEvent(event);
}

}  // namespace glimmerly
