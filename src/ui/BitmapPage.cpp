// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BitmapPage.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "diskimage/install_logo.h"
#include "logo/center.h"
#include "logo/tile_chop.h"
#include "palette/write_palette_back.h"
#include "platform/executable_path.h"
#include "platform/io_error.h"
#include "reduce/reduce_colors.h"
#include "rules/file_step_text.h"
#include "rules/save_name.h"
#include "import/import_rules.h"
#include "settings/settings.h"
#include "slots/same_file.h"
#include "ui/BusyCursor.h"
#include "ui/DM1.h"
#include "ui/GenForm.h"
#include "ui/ImportRoute.h"
#include "ui/LogoPage.h"
#include "ui/MainForm.h"
#include "ui/NumberBox.h"
#include "ui/PalForm.h"
#include "ui/SaveOperation.h"
#include "ui/UpDown.h"
#include "ui/form_layout.h"
#include "ui/page_widgets.h"

namespace glimmerly {

// A control of a bitmap page: its name and its help context.
struct TPageControl {
    const char* name;
    THelpContext context;
};

struct TBitmapPageRow {
    SlotRole role;
    const char* sheetName;
    const char* caption;
    THelpContext pageContext;
    TPageControl choose, details, resize, center, foreground;
    bool foregroundChecked;
    const char* nameLabel;
    const char* colorsLabel;
    const char* sizeLabel;
    TPageControl panel;
    const char* image;
    const char* statusLine;
    const char* menu;
    const char* emptyAction;
};

namespace {

const TBitmapPageRow kBitmapPages[] = {
    {SlotRole::Animation,
     "tsAnimation",
     "&Animation bitmap",
     THelpContext::AnimationPage,
     {"btnAnimChoose", THelpContext::AnimChoose},
     {"btnAnimDetails", THelpContext::AnimDetails},
     {"btnAnimResize", THelpContext::AnimTileChop},
     {"btnAnimCenter", THelpContext::Center},
     {"cbAnimForeground", THelpContext::AnimForeground},
     true,
     "lblAnimName",
     "lblAnimColors",
     "lblAnimSize",
     {"pnlAnim", THelpContext::AnimThumbnail},
     "imgAnim",
     "lblAnimStatus",
     "mnuAnim",
     "actAnimEmpty"},
    {SlotRole::Static,
     "tsStatic",
     "&Static bitmap",
     THelpContext::StaticPage,
     {"btnStatChoose", THelpContext::StatChoose},
     {"btnStatDetails", THelpContext::StatDetails},
     {"btnStatResize", THelpContext::StatTileChop},
     {"btnStatCenter", THelpContext::Center},
     {"cbStatForeground", THelpContext::StatForeground},
     false,
     "lblStatName",
     "lblStatColors",
     "lblStatSize",
     {"pnlStat", THelpContext::StatThumbnail},
     "imgStat",
     "lblStatStatus",
     "mnuStat",
     "actStatEmpty"},
};

const TBitmapPageRow& RowOf(SlotRole role) { return kBitmapPages[role == SlotRole::Animation ? 0 : 1]; }

// A null widget is passed over, so callers need no test of their own.
void enable(QWidget* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

}  // namespace

TBitmapPage::TBitmapPage(TMainForm& window, QTabWidget& tabs, SlotRole role)
    : window_(window), row_(RowOf(role)), sheet_(tabs, row_.sheetName, row_.caption, row_.pageContext)
{
    QWidget* p = sheet_.widget();
    const TBitmapPageRow& r = row_;
    auto button = [p](const TPageControl& c, const char* caption, int x, int y, bool enabled) {
        return PageButton(p, c.name, caption, x, y, 97, 23, c.context, enabled);
    };
    // Made in the order they stand, which is the order Tab walks them.
    chooseButton_ = button(r.choose, "&Choose...", 4, 4, true);
    detailsButton_ = button(r.details, "&Details...", 4, 28, false);
    resizeButton_ = button(r.resize, "&Tile/Chop...", 4, 52, false);
    centerButton_ = button(r.center, "Ce&nter...", 4, 76, false);
    if (r.role == SlotRole::Animation) {
        paletteButton_ = button({"btnPalette", THelpContext::Palette}, "&Palette...", 4, 100, false);
        generateButton_ = button({"btnGenerate", THelpContext::Generate}, "&Generate....", 108, 100, true);
    } else {
        fewerColorsButton_ = button({"btnFewerColors", THelpContext::FewerColors}, "&Fewer Colors...", 4, 100, false);
        colorsEdit_ =
            place(new TNumberBox(QStringLiteral("2"), p), "edColors", 108, 100, 41, 23, THelpContext::ColorsToKeep);
        colorsEdit_->setCaption("Number of colors");
        colorsEdit_->setRange(2, 2);
        colorsEdit_->setEnabled(false);
        colorsUpDown_ = place(new TUpDown(p), "udColors", 149, 100, 12, 23, THelpContext::ColorsUpDown);
        colorsEdit_->setUpDown(colorsUpDown_);
        colorsUpDown_->setEnabled(false);
    }
    foregroundBox_ =
        PageCheckBox(p, r.foreground.name, "F&oreground", 4, 128, 97, 17, r.foreground.context, r.foregroundChecked);
    nameLabel_ = PageLabel(p, r.nameLabel, "(none)", 108, 8);
    colorsLabel_ = PageLabel(p, r.colorsLabel, "", 108, 32);
    sizeLabel_ = PageLabel(p, r.sizeLabel, "", 108, 56);
    panel_ = ThumbnailPanel(p, r.panel.name, r.panel.context, thumbnail_, r.image);
    statusLine_ = StatusLine(p, r.statusLine, 108, 128, 298);

    // Emptying a slot on purpose: from the page's right-click menu, or
    // Delete anywhere in the window while the page is in front, also
    // straight after its tab was chosen (an edit box keeps Delete for its
    // text; only the page shown has its shortcut).
    // Held by the thumbnail panel, as the logo page holds its menu: a
    // popup is no control of the page.
    menu_ = new QMenu(panel_);
    menu_->setObjectName(QString::fromLatin1(r.menu));
    emptyAction_ = menu_->addAction(QStringLiteral("&Empty this slot"));
    emptyAction_->setObjectName(QString::fromLatin1(r.emptyAction));
    emptyAction_->setShortcut(QKeySequence(Qt::Key_Delete));
    emptyAction_->setShortcutContext(Qt::WindowShortcut);
    emptyAction_->setEnabled(false);
    p->addAction(emptyAction_);
    if (r.role == SlotRole::Static) {
        // A still 320x400 bitmap is also what Windows shows while it shuts
        // down ("please wait") and once it is safe to turn off.
        auto still = [this](const char* name, const char* caption) {
            QAction* a = menu_->addAction(QString::fromUtf8(caption));
            a->setObjectName(QString::fromLatin1(name));
            a->setEnabled(false);
            return a;
        };
        waitScreenAction_ = still("actStatInstallWait", "Install as &wait screen (LOGOW.SYS)...");
        shutdownScreenAction_ = still("actStatInstallShutdown", "Install as shut-&down screen (LOGOS.SYS)...");
    }
    p->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(p, &QWidget::customContextMenuRequested, p,
                     [this, p](const QPoint& at) { menu_->popup(p->mapToGlobal(at)); });
}

void TBitmapPage::Wire()
{
    TFormServices& services = window_.services();
    auto onClick = [this, &services](QPushButton* b, void (TBitmapPage::*handler)()) {
        if (b)
            OnGuarded(b, &QPushButton::clicked, services, [this, handler] { (this->*handler)(); });
    };
    onClick(chooseButton_, &TBitmapPage::btnChooseClick);
    OnGuarded(detailsButton_, &QPushButton::clicked, services, [this] { window_.btnDetailsClick(slot()); });
    onClick(resizeButton_, &TBitmapPage::btnResizeClick);
    onClick(centerButton_, &TBitmapPage::btnCenterClick);
    onClick(paletteButton_, &TBitmapPage::btnPaletteClick);
    onClick(generateButton_, &TBitmapPage::btnGenerateClick);
    onClick(fewerColorsButton_, &TBitmapPage::btnFewerColorsClick);
    OnGuarded(emptyAction_, &QAction::triggered, services, [this] { EmptySlot(); });
    if (waitScreenAction_ != nullptr) {
        OnGuarded(waitScreenAction_, &QAction::triggered, services,
                  [this] { window_.logoPage().InstallScreen(slot().FileName, kWaitScreenName); });
        OnGuarded(shutdownScreenAction_, &QAction::triggered, services,
                  [this] { window_.logoPage().InstallScreen(slot().FileName, kShutdownScreenName); });
    }
    // A box changed in code raises the same event, as a click does.
    OnGuarded(foregroundBox_, &QCheckBox::toggled, services, [this] { cbForegroundClick(); });
}

SlotRole TBitmapPage::role() const { return row_.role; }

TBitmapStuff& TBitmapPage::slot() const
{
    return row_.role == SlotRole::Animation ? window_.AnimStuff : window_.StatStuff;
}

TBitmapPage& TBitmapPage::otherPage() const
{
    return window_.bitmapPage(row_.role == SlotRole::Animation ? SlotRole::Static : SlotRole::Animation);
}

// The same file may not stand in both slots.
TBitmapStuff& TBitmapPage::otherSlot() const { return otherPage().slot(); }

void TBitmapPage::cameToFront() { chooseButton_->setDefault(true); }

bool TBitmapPage::inForeground() const { return foregroundBox_->isChecked(); }

void TBitmapPage::setForeground(bool inFront) { foregroundBox_->setChecked(inFront); }

void TBitmapPage::ApplyPage(const SlotPageView& page)
{
    SetPageLabel(nameLabel_, page.nameLabel);
    SetPageLabel(sizeLabel_, page.sizeLabel);
    SetPageLabel(colorsLabel_, page.colorsLabel);
    enable(detailsButton_, page.detailsEnabled);
    enable(resizeButton_, page.resizeEnabled);
    enable(centerButton_, page.centerEnabled);
    enable(paletteButton_, page.paletteEnabled);
    emptyAction_->setEnabled(page.emptyEnabled);
    for (QAction* still : {waitScreenAction_, shutdownScreenAction_})
        if (still != nullptr)
            still->setEnabled(page.stillInstallEnabled);
}

void TBitmapPage::ApplyReasons(const PageReasons& why)
{
    SetReasonTip(resizeButton_, why.tileChop);
    SetReasonTip(centerButton_, why.center);
    SetReasonTip(fewerColorsButton_, why.fewerColors);
    SetStatusLine(statusLine_, why.pageLine());
}

void TBitmapPage::EmptySlot()
{
    if (slot().FileName.empty())
        return;
    glimmerly::EmptySlot(slot());
    window_.ShowStuff(slot());
    // The colour box as the window starts it, until a check offers a number.
    if (colorsEdit_ != nullptr && !colorsEdit_->isEnabled()) {
        colorsEdit_->setRange(2, 2);
        colorsEdit_->setValue(2);
    }
}

void TBitmapPage::ApplyThumbnail(const SlotPageView& page)
{
    if (page.thumbnailShown)
        LoadThumbnail(thumbnail_, slot(), page.thumbnailWidth, page.thumbnailHeight);
    else {
        thumbnail_->clear();
        thumbnail_->setAccessibleName(QString());
    }
}

void TBitmapPage::ApplyColors(const ColorCheckView& colors)
{
    if (fewerColorsButton_ == nullptr)
        return;
    fewerColorsButton_->setEnabled(colors.fewerColorsEnabled);
    colorsEdit_->setEnabled(colors.fewerColorsEnabled);
    colorsUpDown_->setEnabled(colors.fewerColorsEnabled);
    colorsEdit_->setRange(colors.udMin, colors.udMax);
    colorsEdit_->setValue(colors.udPosition);
    colorsEdit_->setText(QString::fromStdString(colors.edColorsText));
    SetPageLabel(colorsLabel_, colors.statColorsLabel);
}

void TBitmapPage::btnChooseClick()
{
    TDM1* dm = window_.dialogs();
    if (dm == nullptr)
        return;
    // The dialog keeps the last name, but never offers the other page's
    // file, which Enter would only confirm into a refusal.
    dm->OpenBitmapDialog.FileName = ChooseDialogStartName(dm->OpenBitmapDialog.FileName, otherSlot().FileName);
    // Cancel, like any refusal below, changes nothing on the page.
    if (!dm->Execute(dm->OpenBitmapDialog, &window_))
        return;
    const std::string& name = dm->OpenBitmapDialog.FileName;
    switch (RouteChosenFile(dm->OpenBitmapDialog.FilterIndex, name)) {
    case ChooseRoute::RefuseExtension:
        window_.ErrorBox(ChooseExtensionRefusalText(name));
        return;
    case ChooseRoute::Choose:
        ChooseFile(name);
        return;
    case ChooseRoute::ChooseOrImport:
        if (SlotsTakeBitmap(name)) {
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
    if (const auto refused = SameFileRefusal(name, otherSlot().FileName)) {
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
    bool importable = false;  // refused, but the import reads it
    {
        const TBusyCursor busy;
        refused = ReadBitmap(name, read, &importable);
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
            window_.ErrorBox(importHint ? ChooseRefusalText(*refused, importable) : *refused);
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
    TSaveOperation op{&TDM1::SaveBitmapDialog, "Save tiled/chopped to 320x400",
                      [this](const std::string& target) { TileChopBitmap(slot(), target); },
                      [this] { window_.ShowStuff(slot()); }, [this] { return TileChopRefusal(slot()); }};
    op.proposedName = ProposedSaveName(SaveNameFor::TileChop, slot().FileName);
    RunSaveOperation(window_.dialogs(), window_.services(), op);
}

void TBitmapPage::btnCenterClick()
{
    TSaveOperation op{&TDM1::SaveBitmapDialog, "Save centered in 320x400",
                      [this](const std::string& target) { CenterBitmap(slot(), target); },
                      [this] { window_.ShowStuff(slot()); }, [this] { return CenterRefusal(slot()); }};
    op.proposedName = ProposedSaveName(SaveNameFor::Center, slot().FileName);
    RunSaveOperation(window_.dialogs(), window_.services(), op);
}

void TBitmapPage::btnFewerColorsClick()
{
    // The number as typed, even when neither Enter nor a change of focus
    // has taken it yet.
    if (const auto refused = colorsEdit_->commit()) {
        window_.ErrorBox(*refused);
        return;
    }
    const int colors = colorsEdit_->value();
    TSaveOperation op{&TDM1::SaveBitmapDialog, "Save using " + std::to_string(colors) + " colors",
                      [this, colors](const std::string& target) {
                          ReduceColors(slot(), target, colors, foregroundBox_->isChecked());
                      },
                      [this] { window_.ShowStuff(slot()); }, [this] { return ReduceColorsRefusal(slot()); }};
    op.proposedName = ProposedSaveName(SaveNameFor::FewerColors, slot().FileName, colors);
    RunSaveOperation(window_.dialogs(), window_.services(), op);
}

// The other page's box is always the opposite of this one.
void TBitmapPage::cbForegroundClick() { otherPage().setForeground(!inForeground()); }

void TBitmapPage::btnPaletteClick()
{
    // A reference, because the dialog's WriteBack must work on the window's slot and not on a
    // copy. The dialog is local and shown modally, so the reference outlives it.
    TBitmapStuff& anim = slot();
    // A second barrier behind the button's enabled state: below stFullSize there is no dialog.
    if (anim.Status < stFullSize)
        return;
    TPalForm dialog(&window_, window_.services());
    dialog.LoadPalette(anim.Palette, anim.PixelCounts, anim.ColorsPresent);
    // The file is written while the dialog is open, so that a failed write
    // leaves the user's edits in it.
    dialog.WriteBack = [&anim](const ColorTable& colors) -> std::optional<std::string> {
        // An IoError becomes a text handed back to the dialog, and no value means the write
        // succeeded. Other exceptions pass through.
        try {
            const TBusyCursor busy;
            WritePaletteBack(anim, colors);
        } catch (const IoError& e) {
            return FileStepFailure(FileStep::Change, anim.FileName, e);
        }
        return std::nullopt;
    };
    window_.deps().showModal(dialog);
    // After a confirmed change just the picture is reloaded, at a fixed 160 by 100; the labels and
    // buttons stay as they are. A cancelled dialog needs no redraw.
    if (dialog.confirmedPalette())
        LoadThumbnail(thumbnail_, anim, 160, 100);
}

// The generated file goes into the animation slot without the same-file
// test: it is the generator's own file, even when the static slot holds it.
void TBitmapPage::btnGenerateClick()
{
    TGenForm* gen = window_.genForm();
    if (gen == nullptr)
        return;
    const TMainFormDeps& deps = window_.deps();
    gen->GenFileName = deps.genFileName ? deps.genFileName() : ProgramFilePath(ExecutablePath(), "Glimmerly_gen.bmp");
    gen->setResult(QDialog::Rejected);
    deps.showModal(*gen);
    if (gen->result() != QDialog::Accepted)
        return;
    ReadIntoSlot(gen->GenFileName, false);
    otherPage().setForeground(true);
}

// A dropped file takes the same two ways as one from the dialog, including the same-file test in
// ChooseFile. With another kind of decision nothing happens here.
void TBitmapPage::Drop(const DropDecision& decision)
{
    if (decision.kind == DropDecision::Choose)
        ChooseFile(decision.path);
    else if (decision.kind == DropDecision::Import)
        ImportIntoSlot(window_, slot(), decision.path);
}

}  // namespace glimmerly
