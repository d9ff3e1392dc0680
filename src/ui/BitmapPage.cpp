// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BitmapPage.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "logo/center.h"
#include "logo/tile_chop.h"
#include "palette/write_palette_back.h"
#include "platform/executable_path.h"
#include "platform/io_error.h"
#include "reduce/reduce_colors.h"
#include "rules/file_step_text.h"
#include "import/import_rules.h"
#include "settings/settings.h"
#include "slots/same_file.h"
#include "ui/BusyCursor.h"
#include "ui/DM1.h"
#include "ui/GenForm.h"
#include "ui/ImportRoute.h"
#include "ui/MainForm.h"
#include "ui/PalForm.h"
#include "ui/SaveOperation.h"
#include "ui/UpDown.h"
#include "ui/form_layout.h"
#include "ui/page_widgets.h"

namespace glimmerly {

// A control of a bitmap page: the window's field that holds it, its name
// and its help context.
template <class W>
struct TPageField {
    W* TMainForm::*field;
    const char* name;
    std::uint32_t context;
};

// A button below Center, at x on the fifth row, and its handler.
struct TPageTool {
    TPageField<QPushButton> button;
    const char* caption;
    int x;
    bool enabled;
    void (TBitmapPage::*click)();
};

struct TBitmapPageRow {
    SlotRole role;
    TBitmapStuff TMainForm::*slot;
    TBitmapStuff TMainForm::*other;  // the same file may not stand in both
    TPageField<QPushButton> choose, details, resize, center;
    TPageTool tools[2];  // an absent one has no field
    TPageField<QCheckBox> foreground;
    bool foregroundChecked;
    QCheckBox* TMainForm::*otherForeground;  // always the opposite of this page's
    TPageField<QLabel> name, colors, size;
    TPageField<QFrame> panel;
    TPageField<QLabel> image;
};

namespace {

const TBitmapPageRow kBitmapPages[] = {
    {SlotRole::Animation, &TMainForm::AnimStuff, &TMainForm::StatStuff,
     {&TMainForm::btnAnimChoose, "btnAnimChoose", 1},
     {&TMainForm::btnAnimDetails, "btnAnimDetails", 2},
     {&TMainForm::btnAnimResize, "btnAnimResize", 3},
     {&TMainForm::btnAnimCenter, "btnAnimCenter", 47},
     {{{&TMainForm::btnPalette, "btnPalette", 4}, "&Palette...", 4, false, &TBitmapPage::btnPaletteClick},
      {{&TMainForm::btnGenerate, "btnGenerate", 48}, "&Generate....", 108, true, &TBitmapPage::btnGenerateClick}},
     {&TMainForm::cbAnimForeground, "cbAnimForeground", 5}, true, &TMainForm::cbStatForeground,
     {&TMainForm::lblAnimName, "lblAnimName", 0},
     {&TMainForm::lblAnimColors, "lblAnimColors", 0},
     {&TMainForm::lblAnimSize, "lblAnimSize", 0},
     {&TMainForm::Panel1, "Panel1", 6},
     {&TMainForm::imgAnim, "imgAnim", 0}},
    {SlotRole::Static, &TMainForm::StatStuff, &TMainForm::AnimStuff,
     {&TMainForm::btnStatChoose, "btnStatChoose", 7},
     {&TMainForm::btnStatDetails, "btnStatDetails", 8},
     {&TMainForm::btnStatResize, "btnStatResize", 9},
     {&TMainForm::btnStatCenter, "btnStatCenter", 47},
     {{{&TMainForm::btnFewerColors, "btnFewerColors", 10}, "&Fewer Colors...", 4, false,
       &TBitmapPage::btnFewerColorsClick},
      {{nullptr, nullptr, 0}, nullptr, 0, false, nullptr}},
     {&TMainForm::cbStatForeground, "cbStatForeground", 11}, false, &TMainForm::cbAnimForeground,
     {&TMainForm::lblStatName, "lblStatName", 0},
     {&TMainForm::lblStatColors, "lblStatColors", 0},
     {&TMainForm::lblStatSize, "lblStatSize", 0},
     {&TMainForm::pnlStat, "pnlStat", 14},
     {&TMainForm::imgStat, "imgStat", 0}},
};

void enable(QWidget* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

}  // namespace

TBitmapPage::TBitmapPage(TMainForm& window, QWidget* p, SlotRole role)
    : window_(window), row_(kBitmapPages[role == SlotRole::Animation ? 0 : 1])
{
    TMainForm& w = window_;
    const TBitmapPageRow& r = row_;
    auto button = [&](const TPageField<QPushButton>& f, const char* caption, int x, int y, bool enabled) {
        return w.*f.field = PageButton(p, f.name, caption, x, y, 97, 23, f.context, enabled);
    };
    button(r.choose, "&Choose...", 4, 4, true);
    detailsButton_ = button(r.details, "&Details...", 4, 28, false);
    resizeButton_ = button(r.resize, "&Tile/Chop...", 4, 52, false);
    centerButton_ = button(r.center, "Ce&nter...", 4, 76, false);
    for (const TPageTool& tool : r.tools)
        if (tool.button.field)
            button(tool.button, tool.caption, tool.x, 100, tool.enabled);
    if (r.role == SlotRole::Static) {
        w.edColors = place(new QLineEdit(QStringLiteral("2"), p), "edColors", 108, 100, 41, 23, 12);
        w.edColors->setEnabled(false);
        w.udColors = place(new TUpDown(p), "udColors", 149, 100, 12, 23, 13);
        w.udColors->setAssociate(w.edColors);
        w.udColors->setRange(2, 2);
        w.udColors->setPosition(2);
        w.udColors->setEnabled(false);
    }
    foregroundBox_ = w.*r.foreground.field = PageCheckBox(p, r.foreground.name, "F&oreground", 4, 128, 97, 17,
                                                          r.foreground.context, r.foregroundChecked);
    nameLabel_ = w.*r.name.field = PageLabel(p, r.name.name, "(none)", 108, 8);
    colorsLabel_ = w.*r.colors.field = PageLabel(p, r.colors.name, "", 108, 32);
    sizeLabel_ = w.*r.size.field = PageLabel(p, r.size.name, "", 108, 56);
    w.*r.panel.field = ThumbnailPanel(p, r.panel.name, r.panel.context, thumbnail_, r.image.name);
    w.*r.image.field = thumbnail_;
}

void TBitmapPage::Wire()
{
    TFormServices& services = window_.services();
    auto onClick = [this, &services](QPushButton* b, void (TBitmapPage::*handler)()) {
        OnGuarded(b, &QPushButton::clicked, services, [this, handler] { (this->*handler)(); });
    };
    onClick(window_.*row_.choose.field, &TBitmapPage::btnChooseClick);
    OnGuarded(detailsButton_, &QPushButton::clicked, services, [this] { window_.btnAnimClick(slot()); });
    onClick(resizeButton_, &TBitmapPage::btnResizeClick);
    onClick(centerButton_, &TBitmapPage::btnAnimCenterClick);
    for (const TPageTool& tool : row_.tools)
        if (tool.button.field)
            onClick(window_.*tool.button.field, tool.click);
    // A box changed in code raises the same event, as a click does.
    OnGuarded(foregroundBox_, &QCheckBox::toggled, services, [this] { cbStatForegroundClick(); });
}

SlotRole TBitmapPage::role() const { return row_.role; }

TBitmapStuff& TBitmapPage::slot() const { return window_.*row_.slot; }

void TBitmapPage::ApplyPage(const SlotPageView& page)
{
    SetPageLabel(nameLabel_, page.nameLabel);
    SetPageLabel(sizeLabel_, page.sizeLabel);
    SetPageLabel(colorsLabel_, page.colorsLabel);
    enable(detailsButton_, page.detailsEnabled);
    enable(resizeButton_, page.resizeEnabled);
    enable(centerButton_, page.centerEnabled);
    if (row_.role == SlotRole::Animation)
        window_.btnPalette->setEnabled(page.paletteEnabled);
}

void TBitmapPage::ApplyThumbnail(const SlotPageView& page)
{
    if (page.thumbnailShown)
        LoadThumbnail(thumbnail_, slot(), page.thumbnailWidth, page.thumbnailHeight);
    else
        thumbnail_->clear();
}

void TBitmapPage::ApplyColors(const ColorCheckView& colors)
{
    TMainForm& w = window_;
    w.btnFewerColors->setEnabled(colors.fewerColorsEnabled);
    w.edColors->setEnabled(colors.fewerColorsEnabled);
    w.udColors->setEnabled(colors.fewerColorsEnabled);
    w.udColors->setRange(colors.udMin, colors.udMax);
    w.udColors->setPosition(colors.udPosition);
    w.edColors->setText(QString::fromStdString(colors.edColorsText));
    SetPageLabel(colorsLabel_, colors.statColorsLabel);
}

void TBitmapPage::btnChooseClick()
{
    TDM1* dm = window_.DM1;
    if (dm == nullptr)
        return;
    // The dialog keeps the last name, but never offers the other page's
    // file, which Enter would only confirm into a refusal.
    dm->OpenDialog1.FileName = ChooseDialogStartName(dm->OpenDialog1.FileName, (window_.*row_.other).FileName);
    // Cancel, like any refusal below, changes nothing on the page.
    if (!dm->Execute(dm->OpenDialog1, &window_))
        return;
    const std::string& name = dm->OpenDialog1.FileName;
    switch (RouteChosenFile(dm->OpenDialog1.FilterIndex, name)) {
    case ChooseRoute::RefuseExtension:
        window_.ErrorBox(ChooseExtensionRefusalText(name));
        return;
    case ChooseRoute::Choose:
        ChooseFile(name);
        return;
    case ChooseRoute::ChooseOrImport:
        if (TBitmapStuff probe; !ReadBitmap(name, probe)) {
            ChooseFile(name);
            return;
        }
        [[fallthrough]];
    case ChooseRoute::Import:
        // The import route keeps the slot as it was unless it fills it.
        ImportIntoSlot(window_, slot(), name);
        return;
    }
}

bool TBitmapPage::ChooseFile(const std::string& name)
{
    if (const auto refused = SameFileRefusal(name, (window_.*row_.other).FileName)) {
        window_.ErrorBox(*refused);
        return false;
    }
    return ReadIntoSlot(name, true);
}

// The file is read and counted aside: the slot, and so the page, changes
// only once the whole file has been read.
bool TBitmapPage::ReadIntoSlot(const std::string& name, bool importHint)
{
    TBitmapStuff read;
    std::optional<std::string> refused;
    bool unreadable = false;  // read, but its pixels could not be
    {
        const TBusyCursor busy;
        refused = ReadBitmap(name, read);
        if (!refused && read.Status >= stFullSize) {
            try {
                CountColors(read);
            } catch (const IoError& e) {
                refused = FileStepFailure(FileStep::Read, name, e);
                unreadable = true;
            }
        }
    }
    if (refused) {
        if (unreadable)
            window_.services().report(*refused);
        else
            window_.ErrorBox(importHint ? ChooseRefusalText(*refused, read) : *refused);
        return false;
    }
    slot() = read;
    window_.ShowStuff(slot());
    return slot().Status != stEmpty;
}

// The file operations change a slot only once its new file is in place;
// an input/output error leaves slot, page and the old target as they were
// and reaches the general error report through the handler's guard.
void TBitmapPage::btnResizeClick()
{
    RunSaveOperation(window_.DM1, window_.services(),
                     {&TDM1::SaveDialog1, "Save tiled/chopped to 320x400",
                      [this](const std::string& target) { TileChopBitmap(slot(), target); },
                      [this] { window_.ShowStuff(slot()); }, [this] { return TileChopRefusal(slot()); }});
}

void TBitmapPage::btnAnimCenterClick()
{
    RunSaveOperation(window_.DM1, window_.services(),
                     {&TDM1::SaveDialog1, "Save centered in 320x400",
                      [this](const std::string& target) { CenterBitmap(slot(), target); },
                      [this] { window_.ShowStuff(slot()); }, [this] { return CenterRefusal(slot()); }});
}

void TBitmapPage::btnFewerColorsClick()
{
    const int colors = window_.udColors->position();
    RunSaveOperation(window_.DM1, window_.services(),
                     {&TDM1::SaveDialog1, "Save using " + std::to_string(colors) + " colors",
                      [this, colors](const std::string& target) {
                          ReduceColors(slot(), target, colors, foregroundBox_->isChecked());
                      },
                      [this] { window_.ShowStuff(slot()); }, [this] { return ReduceColorsRefusal(slot()); }});
}

void TBitmapPage::cbStatForegroundClick()
{
    (window_.*row_.otherForeground)->setChecked(!foregroundBox_->isChecked());
}

void TBitmapPage::btnPaletteClick()
{
    TBitmapStuff& anim = slot();
    if (anim.Status < stFullSize)
        return;
    TPalForm dialog(&window_, window_.services());
    dialog.LoadPalette(anim.Palette, anim.PixelCounts, anim.ColorsPresent);
    // The file is written while the dialog is open, so that a failed write
    // leaves the user's edits in it.
    dialog.WriteBack = [&anim](const ColorTable& colors) -> std::optional<std::string> {
        try {
            const TBusyCursor busy;
            WritePaletteBack(anim, colors);
        } catch (const IoError& e) {
            return FileStepFailure(FileStep::Change, anim.FileName, e);
        }
        return std::nullopt;
    };
    window_.deps().showModal(dialog);
    if (dialog.confirmedPalette())
        LoadThumbnail(thumbnail_, anim, 160, 100);
}

// The generated file goes into the animation slot without the same-file
// test: it is the generator's own file, even when the static slot holds it.
void TBitmapPage::btnGenerateClick()
{
    TGenForm* gen = window_.GenForm;
    if (gen == nullptr)
        return;
    const TMainFormDeps& deps = window_.deps();
    gen->GenFileName = deps.genFileName ? deps.genFileName() : ProgramFilePath(ExecutablePath(), "Glimmerly_gen.bmp");
    gen->setResult(QDialog::Rejected);
    deps.showModal(*gen);
    if (gen->result() != QDialog::Accepted)
        return;
    ReadIntoSlot(gen->GenFileName, false);
    (window_.*row_.otherForeground)->setChecked(true);
}

void TBitmapPage::Drop(const DropDecision& decision)
{
    if (decision.kind == DropDecision::Choose)
        ChooseFile(decision.path);
    else if (decision.kind == DropDecision::Import)
        ImportIntoSlot(window_, slot(), decision.path);
}

}  // namespace glimmerly
