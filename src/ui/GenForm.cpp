// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GenForm.h"

#include <optional>
#include <string>

#include <QAction>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "generator/generate_file.h"
#include "generator/random_below.h"
#include "platform/io_error.h"
#include "preview/palette_cycle.h"
#include "rules/file_step_text.h"
#include "settings/ini_file.h"
#include "ui/BandSample.h"
#include "ui/BusyCursor.h"
#include "ui/ColorBox.h"
#include "ui/FormServices.h"
#include "ui/device_pixels.h"
#include "ui/form_layout.h"
#include "ui/qt_colors.h"
#include "ui/RadioGroup.h"

namespace glimmerly {
namespace {

// Runs the dialog in which the user picks shape, direction, gradient, colour count, width and
// three colours for a generated background. The controls themselves hold the state: choices()
// reads them into one struct, setChoices() writes them back, and SettingsOf() turns that struct
// into what both the sample and GenerateFile() use. Construction builds the controls first, then
// fills them from the settings file. OK writes the generated file and closes the dialog if that
// worked; any way of closing goes through done(), which saves the choices, the position and
// whether the sample is shown.
constexpr int kClientWidth = 488;
constexpr int kClientHeight = 199;
// The sample's strip to the right of the groups, when it is shown.
constexpr int kSampleStripWidth = 152;

std::vector<QString> Texts(auto names)
{
    std::vector<QString> texts;
    for (std::string_view n : names)
        texts.push_back(QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size())));
    return texts;
}

// Numbers(4, 2, 3) gives "4", "6" and "8".
std::vector<QString> Numbers(int first, int step, int count)
{
    std::vector<QString> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(QString::number(first + i * step));
    return texts;
}

TRadioGroup* group(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h,
                   THelpContext context, const std::vector<QString>& items, int columns)
{
    auto* g = place(new TRadioGroup(QString::fromUtf8(caption), parent), name, x, y, w, h, context);
    g->setItems(items, columns);
    return g;
}

// Nothing is returned when the user cancels. This is the starting value of chooseColor, which the
// form calls in its place, so another chooser can be set there.
std::optional<std::uint32_t> AskColor(std::uint32_t initial, QWidget* parent)
{
    QColorDialog dialog(QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor c = dialog.selectedColor();
    return ColorWord(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                     static_cast<std::uint8_t>(c.blue()));
}

}  // namespace

TGenForm::TGenForm(QWidget* owner, TFormServices& services)
    : QDialog(owner), chooseColor(AskColor), services_(services), placement_(*this, services, "TGenForm")
{
    // The order matters: FormCreate() reads the boxes' tags and sets the controls, so they must
    // exist by then.
    CreateControls();
    services_.watch(this);
    FormCreate();
}

TGenForm::~TGenForm() = default;

void TGenForm::CreateControls()
{
    MakeFixedDialog(*this, "GenForm", "Glimmerly Animated Background Generator", kClientWidth, kClientHeight,
                    THelpContext::GeneratorWindow);

    pnlClient = place(new QWidget(this), "pnlClient", 0, 0, kClientWidth, kClientHeight, THelpContext::GeneratorWindow);
    QWidget* p = pnlClient;
    rgShape = group(p, "rgShape", "&Shape", 8, 8, 193, 185, THelpContext::GenShape, Texts(kShapeNames), 2);
    rgDirection =
        group(p, "rgDirection", "&Direction", 208, 8, 121, 65, THelpContext::GenDirection, Texts(kDirectionNames), 1);
    pb1 = place(new TColorBox('1', p), "pb1", 209, 80, 33, 25, THelpContext::None);
    pb2 = place(new TColorBox('2', p), "pb2", 252, 80, 33, 25, THelpContext::None);
    pb3 = place(new TColorBox('3', p), "pb3", 295, 80, 33, 25, THelpContext::None);
    // These colours last until FormCreate() puts in the ones read from the settings.
    pb1->setColor(kDefaultColor1);
    pb2->setColor(kDefaultColor2);
    pb3->setColor(kDefaultColor3);
    rgGradient =
        group(p, "rgGradient", "&Gradient", 208, 112, 121, 81, THelpContext::GenGradient, Texts(kGradientNames), 1);
    rgColors = group(p, "rgColors", "&Colors", 336, 8, 89, 153, THelpContext::GenColors,
                     Numbers(kMinColors, kColorsStep, kColorsItemCount), 2);
    rgWidth = group(p, "rgWidth", "&Width", 432, 8, 49, 153, THelpContext::GenWidth,
                    Numbers(kMinWidth, 1, kWidthItemCount), 1);
    btnCancel =
        place(new QPushButton(QStringLiteral("Ca&ncel"), p), "btnCancel", 336, 168, 73, 25, THelpContext::GenCancel);
    btnOK = place(new QPushButton(QStringLiteral("&OK"), p), "btnOK", 412, 168, 69, 25, THelpContext::GenOK);
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // btnOKClick() deals with IoError itself; guarded() reports other exceptions, which must not
    // escape into Qt's event loop.
    connect(btnOK, &QPushButton::clicked, this, [this] { services_.guarded([this] { btnOKClick(); }); });

    // The menu never pops up; it is there for its short cuts.
    mnuColorKeys = new QMenu(this);
    mnuColorKeys->setObjectName(QStringLiteral("mnuColorKeys"));
    auto item = [this](QAction*& a, const char* name, const char* text, Qt::Key key) {
        a = mnuColorKeys->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(Qt::ALT | key));
        // Adding the action to the dialog as well makes its short cut work while the menu stays
        // hidden.
        addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { services_.guarded([this, a] { actColorClick(a); }); });
    };
    item(actColor1, "actColor1", "A", Qt::Key_1);
    item(actColor2, "actColor2", "B", Qt::Key_2);
    item(actColor3, "actColor3", "C", Qt::Key_3);
    for (TColorBox* box : {pb1, pb2, pb3})
        connect(box, &TColorBox::doubleClicked, this,
                [this](TColorBox* b) { services_.guarded([this, b] { pbColorDblClick(b); }); });

    // The sample has no room among the groups: it lives in a strip to their
    // right that the dialog widens to show, from the panel's context menu or Alt+M.
    actSample = new QAction(QStringLiteral("Sa&mple"), this);
    actSample->setObjectName(QStringLiteral("actSample"));
    actSample->setCheckable(true);
    actSample->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    addAction(actSample);
    // The same action sits on the dialog for Alt+M and on the panel for the context menu, so both
    // share one check mark.
    pnlClient->addAction(actSample);
    pnlClient->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actSample, &QAction::toggled, this, [this](bool on) { setSampleShown(on); });
    // The group starts where the narrow dialog ends, at 488, and is 152 - 8 = 144 wide. It ends at
    // 632, which leaves a margin of 8 in the widened 640.
    gbSample = place(new QGroupBox(QStringLiteral("Sample"), p), "gbSample", kClientWidth, 8, kSampleStripWidth - 8,
                     105, THelpContext::GeneratorWindow);
    gbSample->ensurePolished();
    sample_ = std::make_unique<TBandSample>(gbSample, "imgSample");
    imgSample = sample_->label();
    SampleTimer = sample_->timer();
    gbSample->hide();
    // The colour boxes are not connected here; pbColorDblClick() redraws the sample after a
    // change.
    for (TRadioGroup* g : {rgShape, rgDirection, rgGradient, rgColors, rgWidth})
        connect(g, &TRadioGroup::itemChosen, this, [this] { redrawSample(); });
}

void TGenForm::FormCreate()
{
    // Each action carries the tag of its colour box, which boxOf() later uses to find the box.
    for (QAction* a : {actColor1, actColor2, actColor3})
        a->setData(a == actColor1 ? pb1->tag() : a == actColor2 ? pb2->tag() : pb3->tag());
    SeedRandomState();
    // Placed once, before its first showing: it is kept for the whole run.
    placement_.place(false);
    const IniFile ini(services_.iniFileName());
    setChoices(ReadGenFormChoices(ini));
    // Comes after setChoices(), so that a sample shown from the start is drawn with the stored
    // choices. The animation waits for showEvent(), as the dialog is not visible yet.
    setSampleShown(ReadGenFormSample(ini));
}

void TGenForm::FormClose()
{
    // The choices and the position reach the file in one save.
    placement_.save([this](IniFile& ini) {
        SetGenFormChoices(ini, choices());
        SetGenFormSample(ini, sampleShown());
    });
}

// Cancelled choices are saved too. Saving comes first because QDialog::done() hides the window
// whose position is being kept.
void TGenForm::done(int result)
{
    // Every way out (OK, Cancel, Escape, the close box) passes here.
    FormClose();
    QDialog::done(result);
}

// The five group fields are item indexes, not the numbers on the buttons; SettingsOf() does the
// conversion.
GenFormChoices TGenForm::choices() const
{
    GenFormChoices c;
    c.shape = rgShape->itemIndex();
    c.direction = rgDirection->itemIndex();
    c.gradient = rgGradient->itemIndex();
    c.colors = rgColors->itemIndex();
    c.width = rgWidth->itemIndex();
    c.color1 = pb1->color();
    c.color2 = pb2->color();
    c.color3 = pb3->color();
    return c;
}

void TGenForm::setChoices(const GenFormChoices& c)
{
    // With the groups' signals blocked, no sample is drawn from a mix of old and new choices; the
    // one redraw follows when everything is set.
    const QSignalBlocker b1(rgShape), b2(rgDirection), b3(rgGradient), b4(rgColors), b5(rgWidth);
    rgShape->setItemIndex(c.shape);
    rgDirection->setItemIndex(c.direction);
    rgGradient->setItemIndex(c.gradient);
    rgColors->setItemIndex(c.colors);
    rgWidth->setItemIndex(c.width);
    pb1->setColor(c.color1);
    pb2->setColor(c.color2);
    pb3->setColor(c.color3);
    redrawSample();
}

void TGenForm::btnOKClick()
{
    // The file lives in the settings folder, which the user never chose:
    // a failure names the file and what is wrong with that folder.
    std::optional<std::string> failed;
    try {
        // `busy` ends with the try block, before the report's message box opens.
        const TBusyCursor busy;
        GenerateFile(GenFileName, SettingsOf(choices()));
    } catch (const IoError& e) {
        failed = FileStepFailure(FileStep::Save, GenFileName, e);
    }
    if (failed) {
        // The dialog stays open after a failure, with the choices intact, so the user can try
        // again or cancel.
        services_.report(*failed);
        return;
    }
    accept();
}

// Serves both a double click and Alt+1 to Alt+3. A cancelled chooser leaves the colour and the
// sample as they were.
void TGenForm::pbColorDblClick(TColorBox* box)
{
    if (const std::optional<std::uint32_t> chosen = chooseColor(box->color(), this)) {
        box->setColor(*chosen);
        redrawSample();
    }
}

TColorBox* TGenForm::boxOf(const QAction* item) const
{
    const int tag = item->data().toInt();
    for (TColorBox* box : {pb1, pb2, pb3})
        if (box->tag() == tag)
            return box;
    // An action whose data matches no box has no effect, since actColorClick() tests for null.
    return nullptr;
}

void TGenForm::actColorClick(QAction* item)
{
    if (TColorBox* box = boxOf(item))
        pbColorDblClick(box);
}

// The action's check mark is the state, and the layout follows it. With the mark off, a call with
// true checks the action, toggled calls this method again, and that inner call does the work
// before the outer one returns. When the mark already agrees, the layout is still applied, which
// gives the dialog its first size.
void TGenForm::setSampleShown(bool shown)
{
    if (actSample->isChecked() != shown) {
        actSample->setChecked(shown);  // comes back here through toggled
        return;
    }
    // 488 without the sample, 488 + 152 = 640 with it, both in form units that FormUnits()
    // converts.
    const int width = kClientWidth + (shown ? kSampleStripWidth : 0);
    setFixedSize(FormUnits(width), FormUnits(kClientHeight));
    pnlClient->resize(FormUnits(width), FormUnits(kClientHeight));
    gbSample->setVisible(shown);
    redrawSample();
    // A hidden dialog does not start the animation; showEvent() does so once it appears.
    if (shown && isVisible())
        sample_->start();
    else
        sample_->stop();
}

bool TGenForm::sampleShown() const { return actSample->isChecked(); }

// Only a shown sample is rendered: it costs a little on every change.
void TGenForm::redrawSample()
{
    if (sampleShown())
        sample_->draw(SettingsOf(choices()));
}

void TGenForm::sampleTick() { sample_->tick(); }

const QImage& TGenForm::sampleImage() const { return sample_->image(); }

// Starts the animation that setSampleShown() held back while the dialog was hidden, as it is
// during construction.
void TGenForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (sampleShown())
        sample_->start();
}

void TGenForm::hideEvent(QHideEvent* event)
{
    // Keeps the sample from running behind a hidden dialog. This is also reached when the sample
    // was never started, so stop() has to accept that.
    sample_->stop();
    QDialog::hideEvent(event);
}

}  // namespace glimmerly
