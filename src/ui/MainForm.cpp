// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "diskimage/disk_image_error.h"
#include "diskimage/fat_volume.h"
#include "diskimage/held_image.h"
#include "diskimage/install_logo.h"
#include "diskimage/install_question.h"
#include "logo/center.h"
#include "logo/logo_format.h"
#include "logo/merge.h"
#include "logo/resize.h"
#include "platform/executable_path.h"
#include "preview/gif_export.h"
#include "preview/logo_picture.h"
#include "reduce/reduce_colors.h"
#include "rules/drop_rules.h"
#include "rules/help_routing.h"
#include "rules/import_rules.h"
#include "rules/ini_file.h"
#include "rules/placement.h"
#include "rules/settings.h"
#include "slots/same_file.h"
#include "slots/thumbnail_pixels.h"
#include "ui/BitmapInfoForm.h"
#include "ui/BusyCursor.h"
#include "ui/DM1.h"
#include "ui/ErrorBox.h"
#include "ui/GenForm.h"
#include "ui/HelpHook.h"
#include "ui/form_layout.h"
#include "ui/qt_colors.h"
#include "ui/HelpViewer.h"
#include "ui/LogoThumbnail.h"
#include "ui/PreviewForm.h"
#include "ui/ImportRoute.h"
#include "ui/UpDown.h"
#include "ui/artwork.h"
#include "ui/PalForm.h"
#include "palette/write_palette.h"
#include "ui/window_placement.h"

namespace glimmerly {
namespace {

QPushButton* button(QWidget* page, const char* name, const char* caption, int x, int y, int w, int h,
                    std::uint32_t context, bool enabled)
{
    auto* b = place(new QPushButton(QString::fromUtf8(caption), page), name, x, y, w, h, context);
    b->setEnabled(enabled);
    return b;
}

QCheckBox* checkBox(QWidget* page, const char* name, const char* caption, int x, int y, int w, int h,
                    std::uint32_t context, bool checked)
{
    auto* c = place(new QCheckBox(QString::fromUtf8(caption), page), name, x, y, w, h, context);
    c->setChecked(checked);
    return c;
}

// A label that sizes itself to its text, as the page's name and size labels do.
QLabel* label(QWidget* page, const char* name, const char* text, int x, int y)
{
    auto* l = new QLabel(QString::fromUtf8(text), page);
    l->setObjectName(QString::fromLatin1(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The left edge of the thumbnail panel, which the labels beside it must not reach.
constexpr int kPanelLeft = 240;
constexpr int kLabelGap = 4;

// Sets a page label's text, elided where it would run under the thumbnail
// panel; the whole text is then its tooltip.
void setLabel(QLabel* l, const std::string& text)
{
    if (!l)
        return;
    const QString full = QString::fromStdString(text);
    const int room = kPanelLeft - kLabelGap - l->x();
    const QFontMetrics metrics(l->font());
    const bool elided = metrics.horizontalAdvance(full) > room;
    // A file name keeps its end (the extension) in view; other texts their start.
    const Qt::TextElideMode mode = l->objectName().endsWith(QStringLiteral("Name")) ? Qt::ElideMiddle : Qt::ElideRight;
    l->setText(elided ? metrics.elidedText(full, mode, room) : full);
    l->setToolTip(elided ? full : QString());
    l->adjustSize();
    if (l->width() > room)
        l->resize(room, l->height());
}

void enable(QWidget* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

// A 162x102 panel with a lowered bevel and its 160x100 picture at 1,1.
QFrame* panel(QWidget* page, const char* name, std::uint32_t context, QLabel*& image, const char* imageName)
{
    auto* frame = place(new QFrame(page), name, 240, 4, 162, 102, context);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    image = place(new QLabel(frame), imageName, 1, 1, 160, 100, 0);
    image->setScaledContents(true);
    return frame;
}

}  // namespace

TMainForm::TMainForm(TMainFormDeps deps, QWidget* parent) : QDialog(parent), deps_(std::move(deps))
{
    CreateControls();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateControls()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Glimmerly - Windows 95 Animated Logo Maker"));
    // A normal top-level window, listed by the taskbar and Alt+Tab, that
    // can be minimised as a main window is; fixed in size, so neither
    // maximised nor resized. It stays a QDialog for its default buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(FormFont());
    setFixedSize(414, 180);
    setWindowIcon(QIcon(QPixmap::fromImage(DrawGlimmerlyIcon(32))));
    SetHelpContext(this, 33);

    PageControl1 = place(new QTabWidget(this), "PageControl1", 0, 0, 414, 180, 33);
    auto page = [this](QWidget*& sheet, const char* name, const char* caption, std::uint32_t context) {
        sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        SetHelpContext(sheet, context);
        PageControl1->addTab(sheet, QString::fromUtf8(caption));
    };
    page(tsAnimation, "tsAnimation", "Animation bitmap", 33);
    page(tsStatic, "tsStatic", "Static bitmap", 34);
    page(tsLogo, "tsLogo", "Logo bitmap", 35);
    page(tsAbout, "tsAbout", "Help", 36);

    // Page "Animation bitmap".
    QWidget* p = tsAnimation;
    btnAnimChoose = button(p, "btnAnimChoose", "&Choose...", 4, 4, 97, 23, 1, true);
    btnAnimDetails = button(p, "btnAnimDetails", "&Details...", 4, 28, 97, 23, 2, false);
    btnAnimResize = button(p, "btnAnimResize", "&Tile/Chop...", 4, 52, 97, 23, 3, false);
    btnAnimCenter = button(p, "btnAnimCenter", "Ce&nter...", 4, 76, 97, 23, 47, false);
    btnPalette = button(p, "btnPalette", "&Palette...", 4, 100, 97, 23, 4, false);
    btnGenerate = button(p, "btnGenerate", "&Generate....", 108, 100, 97, 23, 48, true);
    cbAnimForeground = checkBox(p, "cbAnimForeground", "Fore&ground", 4, 128, 97, 17, 5, true);
    lblAnimName = label(p, "lblAnimName", "(none)", 108, 8);
    lblAnimColors = label(p, "lblAnimColors", "", 108, 32);
    lblAnimSize = label(p, "lblAnimSize", "", 108, 56);
    Panel1 = panel(p, "Panel1", 6, imgAnim, "imgAnim");

    // Page "Static bitmap".
    p = tsStatic;
    btnStatChoose = button(p, "btnStatChoose", "&Choose...", 4, 4, 97, 23, 7, true);
    btnStatDetails = button(p, "btnStatDetails", "&Details...", 4, 28, 97, 23, 8, false);
    btnStatResize = button(p, "btnStatResize", "&Tile/Chop...", 4, 52, 97, 23, 9, false);
    btnStatCenter = button(p, "btnStatCenter", "Ce&nter...", 4, 76, 97, 23, 47, false);
    btnFewerColors = button(p, "btnFewerColors", "&Fewer Colors...", 4, 100, 97, 23, 10, false);
    edColors = place(new QLineEdit(QStringLiteral("2"), p), "edColors", 108, 100, 41, 23, 12);
    edColors->setEnabled(false);
    udColors = place(new TUpDown(p), "udColors", 149, 100, 12, 23, 13);
    udColors->setAssociate(edColors);
    udColors->setRange(2, 2);
    udColors->setPosition(2);
    udColors->setEnabled(false);
    cbStatForeground = checkBox(p, "cbStatForeground", "Fore&ground", 4, 128, 97, 17, 11, false);
    lblStatName = label(p, "lblStatName", "(none)", 108, 8);
    lblStatColors = label(p, "lblStatColors", "", 108, 32);
    lblStatSize = label(p, "lblStatSize", "", 108, 56);
    pnlStat = panel(p, "pnlStat", 14, imgStat, "imgStat");

    // Page "Logo bitmap".
    p = tsLogo;
    btnCreate = button(p, "btnCreate", "&Create...", 4, 4, 97, 23, 15, false);
    btnLogoDetails = button(p, "btnLogoDetails", "&Details...", 4, 28, 97, 23, 50, false);
    btnLoad = button(p, "btnLoad", "&Load...", 4, 52, 97, 23, 16, true);
    btnPreview = button(p, "btnPreview", "&Preview", 4, 76, 97, 23, 17, false);
    btnExport = button(p, "btnExport", "E&xport GIF...", 4, 100, 97, 23, 51, false);
    btnInstall = button(p, "btnInstall", "&Install...", 108, 100, 97, 23, 52, false);
    cbFullScreen = checkBox(p, "cbFullScreen", "Preview at 640x400", 4, 128, 133, 17, 18, false);
    lblLogoName = label(p, "lblLogoName", "(none)", 108, 8);
    lblLogoColors = label(p, "lblLogoColors", "", 108, 32);
    pnlLogo = panel(p, "pnlLogo", 19, imgLogo, "imgLogo");
    mnuLogo = new QMenu(pnlLogo);
    mnuLogo->setObjectName(QStringLiteral("mnuLogo"));
    actExportAnimation = mnuLogo->addAction(QStringLiteral("Export animation..."));
    actExportAnimation->setObjectName(QStringLiteral("actExportAnimation"));
    actExportAnimation->setEnabled(false);
    actInstall = mnuLogo->addAction(QStringLiteral("Install into disk image..."));
    actInstall->setObjectName(QStringLiteral("actInstall"));
    actInstall->setEnabled(false);
    pnlLogo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlLogo, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!mnuLogo->actions().isEmpty())
            mnuLogo->popup(pnlLogo->mapToGlobal(at));
    });

    // Page "Help".
    p = tsAbout;
    bvlAbout = place(new QFrame(p), "bvlAbout", 4, 8, 68, 68, 0);
    bvlAbout->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bvlAbout->setLineWidth(1);
    imgAbout = place(new QLabel(p), "imgAbout", 6, 10, 64, 64, 0);
    imgAbout->setPixmap(QPixmap::fromImage(DrawAboutPicture()));
    lblVersion = label(p, "lblVersion", "Glimmerly, version 1.0", 88, 16);
    btnHelp = button(p, "btnHelp", "&Help", 4, 124, 68, 23, 20, true);

}

void TMainForm::FormCreate()
{
    const DisplayTestOutcome display = ResolveCanDo640x400(deps_.iniFileName, deps_.canSwitchTo640x400);
    CanDo640x400 = display.canDo640x400;
    if (display.writeError) {
        // Start-up goes on; the message waits until the window is there.
        const std::string text = *display.writeError;
        QTimer::singleShot(0, this, [this, text] { reportSettingsWriteError(text); });
    }

    // Kept for the logo page, but today's displays have no palette, and the
    // preview cycles colours itself: "Preview at 640x400" asks only whether
    // the display can switch.
    PaletteDevice = deps_.isPaletteDevice && deps_.isPaletteDevice();
    cbFullScreen->setEnabled(CanDo640x400);

    if (deps_.help)
        deps_.help->watch(this);

    PageControl1->setCurrentWidget(tsAnimation);
    PageControl1Change();
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { guarded([this] { PageControl1Change(); }); });

    WireSlots();

    PlaceWindow(*this, deps_.iniFileName, PlacementSection("TMainForm"));
}

void TMainForm::WireSlots()
{
    AnimControls = {lblAnimName, lblAnimSize, lblAnimColors, btnAnimDetails, btnAnimResize, btnAnimCenter,
                    cbAnimForeground, cbStatForeground, imgAnim};
    StatControls = {lblStatName, lblStatSize, lblStatColors, btnStatDetails, btnStatResize, btnStatCenter,
                    cbStatForeground, cbAnimForeground, imgStat};
    LogoControls = {nullptr, nullptr, lblLogoColors, btnLogoDetails, nullptr, nullptr, nullptr, nullptr, nullptr};

    // One handler per operation serves both pages, bound here to its slot.
    auto onClick = [this](QPushButton* b, void (TMainForm::*handler)(TBitmapStuff&), TBitmapStuff& slot) {
        connect(b, &QPushButton::clicked, this, [this, handler, &slot] { guarded([&] { (this->*handler)(slot); }); });
    };
    onClick(btnAnimChoose, &TMainForm::btnChooseClick, AnimStuff);
    onClick(btnStatChoose, &TMainForm::btnChooseClick, StatStuff);
    onClick(btnAnimDetails, &TMainForm::btnAnimClick, AnimStuff);
    onClick(btnStatDetails, &TMainForm::btnAnimClick, StatStuff);
    onClick(btnLogoDetails, &TMainForm::btnAnimClick, LogoStuff);
    // A box changed in code raises the same event, as a click does.
    connect(cbAnimForeground, &QCheckBox::toggled, this,
            [this] { guarded([this] { cbStatForegroundClick(AnimStuff); }); });
    connect(cbStatForeground, &QCheckBox::toggled, this,
            [this] { guarded([this] { cbStatForegroundClick(StatStuff); }); });
    onClick(btnAnimResize, &TMainForm::btnResizeClick, AnimStuff);
    onClick(btnStatResize, &TMainForm::btnResizeClick, StatStuff);
    onClick(btnAnimCenter, &TMainForm::btnAnimCenterClick, AnimStuff);
    onClick(btnStatCenter, &TMainForm::btnAnimCenterClick, StatStuff);
    auto onPlainClick = [this](QPushButton* b, void (TMainForm::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    onPlainClick(btnFewerColors, &TMainForm::btnFewerColorsClick);
    onPlainClick(btnCreate, &TMainForm::btnCreateClick);
    onPlainClick(btnLoad, &TMainForm::btnLoadClick);
    onPlainClick(btnHelp, &TMainForm::btnHelpClick);
    onPlainClick(btnInstall, &TMainForm::btnInstallClick);
    connect(actInstall, &QAction::triggered, this, [this] { guarded([this] { btnInstallClick(); }); });
    onPlainClick(btnGenerate, &TMainForm::btnGenerateClick);
    WirePreview();
    setAcceptDrops(true);
    onPlainClick(btnPalette, &TMainForm::btnPaletteClick);
}

TSlotControls& TMainForm::controlsOf(TBitmapStuff& slot)
{
    if (&slot == &AnimStuff)
        return AnimControls;
    if (&slot == &StatStuff)
        return StatControls;
    return LogoControls;
}

void TMainForm::ErrorBox(const std::string& text)
{
    if (deps_.messages)
        deps_.messages->errorBox(this, text);
}

void TMainForm::guarded(const std::function<void()>& handler)
{
    if (deps_.messages)
        RunGuarded(*deps_.messages, this, handler);
    else
        handler();
}

void TMainForm::reportSettingsWriteError(const std::string& text)
{
    if (settingsErrorShown_)
        return;
    settingsErrorShown_ = true;
    if (deps_.messages)
        deps_.messages->errorReport(this, text);
}

void TMainForm::LoadThumbnail(QLabel* thumbnail, const TBitmapStuff& slot, int width, int height)
{
    thumbnail->setGeometry(1, 1, width, height);
    const std::vector<std::uint8_t> pixels =
        ThumbnailPixels(slot.FileName, slot.FileHeader, slot.InfoHeader, width, height);
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(QtColorTable(slot.Palette));
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, image.scanLine(y));
    thumbnail->setPixmap(QPixmap::fromImage(image));
}

void TMainForm::ApplyPage(TSlotControls& c, const SlotPageView& page, bool animation)
{
    setLabel(c.NameLabel, page.nameLabel);
    setLabel(c.SizeLabel, page.sizeLabel);
    setLabel(c.ColorsLabel, page.colorsLabel);
    enable(c.DetailsButton, page.detailsEnabled);
    enable(c.ResizeButton, page.resizeEnabled);
    enable(c.CenterButton, page.centerEnabled);
    if (animation)
        btnPalette->setEnabled(page.paletteEnabled);
}

void TMainForm::ApplyThumbnail(TSlotControls& c, const SlotPageView& page, const TBitmapStuff& slot)
{
    if (!c.Thumbnail)
        return;
    if (page.thumbnailShown)
        LoadThumbnail(c.Thumbnail, slot, page.thumbnailWidth, page.thumbnailHeight);
    else
        c.Thumbnail->clear();
}

void TMainForm::ApplyColors(const ColorCheckView& colors)
{
    btnCreate->setEnabled(colors.createEnabled);
    btnFewerColors->setEnabled(colors.fewerColorsEnabled);
    edColors->setEnabled(colors.fewerColorsEnabled);
    udColors->setEnabled(colors.fewerColorsEnabled);
    udColors->setRange(colors.udMin, colors.udMax);
    udColors->setPosition(colors.udPosition);
    edColors->setText(QString::fromStdString(colors.edColorsText));
    setLabel(lblStatColors, colors.statColorsLabel);
}

void TMainForm::ShowStuff(TBitmapStuff& slot)
{
    const bool animation = &slot == &AnimStuff;
    const PageUpdate update =
        glimmerly::ShowStuff(animation ? SlotRole::Animation : SlotRole::Static, AnimStuff, StatStuff);
    TSlotControls& controls = controlsOf(slot);
    ApplyPage(controls, update.page, animation);
    // lblStatColors is also the static page's colours label: what the
    // colour check says of it goes last.
    ApplyColors(update.colors);
    if (update.error && deps_.messages)
        deps_.messages->errorReport(this, *update.error);
    ApplyThumbnail(controls, update.page, slot);
}

void TMainForm::CheckColors() { ApplyColors(glimmerly::CheckColors(AnimStuff, StatStuff)); }

void TMainForm::btnChooseClick(TBitmapStuff& slot)
{
    bool chosen = false;
    if (DM1 && DM1->Execute(DM1->OpenDialog1, this)) {
        const std::string& name = DM1->OpenDialog1.FileName;
        switch (RouteChosenFile(DM1->OpenDialog1.FilterIndex, name)) {
        case ChooseRoute::RefuseExtension:
            ErrorBox("Extension must be .BMP");
            break;
        case ChooseRoute::Choose:
            chosen = ChooseFile(slot, name);
            break;
        case ChooseRoute::ChooseOrImport:
            if (TBitmapStuff probe; !ReadBitmap(name, probe)) {
                chosen = ChooseFile(slot, name);
                break;
            }
            [[fallthrough]];
        case ChooseRoute::Import:
            // The import route keeps the slot as it was unless it fills it.
            ImportIntoSlot(*this, slot, name);
            return;
        }
    }
    if (!chosen) {
        // A cancelled or refused choice is how the user takes a bitmap out of its slot.
        slot.FileName.clear();
        ShowStuff(slot);
    }
}

bool TMainForm::ChooseFile(TBitmapStuff& slot, const std::string& name)
{
    const std::string& otherName = &slot == &AnimStuff ? StatStuff.FileName : AnimStuff.FileName;
    if (SameFile(name, otherName)) {
        ErrorBox("You cannot use the same file for the animation bitmap and the static bitmap");
        return false;
    }
    const TBusyCursor busy;
    if (const std::optional<std::string> refused = ReadBitmap(name, slot))
        ErrorBox(*refused);
    ShowStuff(slot);
    return slot.Status != stEmpty;
}

std::optional<std::string> TMainForm::AskSaveName(TFileDialog& dialog, const std::string& title)
{
    dialog.FileName.clear();
    dialog.Title = title;
    if (DM1 == nullptr || !DM1->Execute(dialog, this))
        return std::nullopt;
    if (dialog.ExtensionDifferent) {
        ErrorBox("Extension must be ." + dialog.DefaultExt);
        return std::nullopt;
    }
    return dialog.FileName;
}

// The file operations change a slot only once its new file is in place;
// an input/output error leaves slot, page and the old target as they were
// and reaches the general error report through the handler's guard.
void TMainForm::btnResizeClick(TBitmapStuff& slot)
{
    const auto target = DM1 ? AskSaveName(DM1->SaveDialog1, "Save tiled/chopped to 320x400") : std::nullopt;
    if (!target)
        return;
    {
        const TBusyCursor busy;
        ResizeBitmap(slot, *target);
    }
    ShowStuff(slot);
}

void TMainForm::btnAnimCenterClick(TBitmapStuff& slot)
{
    const auto target = DM1 ? AskSaveName(DM1->SaveDialog1, "Save centered in 320x400") : std::nullopt;
    if (!target)
        return;
    {
        const TBusyCursor busy;
        CenterBitmap(slot, *target);
    }
    ShowStuff(slot);
}

void TMainForm::btnFewerColorsClick()
{
    const int colors = udColors->position();
    const auto target =
        DM1 ? AskSaveName(DM1->SaveDialog1, "Save using " + std::to_string(colors) + " colors") : std::nullopt;
    if (!target)
        return;
    {
        const TBusyCursor busy;
        ReduceColors(StatStuff, *target, colors, cbStatForeground->isChecked());
    }
    ShowStuff(StatStuff);
}

void TMainForm::btnCreateClick()
{
    const auto target = DM1 ? AskSaveName(DM1->SaveDialog2, "Save Merged Files as Logo Bitmap") : std::nullopt;
    if (!target)
        return;
    MakeLogoResult made;
    {
        const TBusyCursor busy;
        made = MakeLogo(AnimStuff, StatStuff, cbAnimForeground->isChecked(), *target, LogoStuff);
    }
    ShowLogo(LogoPage(LogoStuff, made.colorsPresent));
    if (made.notice && deps_.messages)
        deps_.messages->information(this, *made.notice);
}

void TMainForm::btnLoadClick()
{
    if (DM1 == nullptr)
        return;
    DM1->OpenDialog2.FileName.clear();
    if (!DM1->Execute(DM1->OpenDialog2, this))
        return;
    if (DM1->OpenDialog2.ExtensionDifferent) {
        ErrorBox("Extension must be .SYS");
        return;
    }
    LoadLogoFile(DM1->OpenDialog2.FileName);
}

void TMainForm::LoadLogoFile(const std::string& name)
{
    const TBusyCursor busy;
    const LogoCheck check = CheckLogo(name, LogoCheckLevel::Load);
    if (!check.accepted()) {
        for (const std::string& message : check.messages)
            ErrorBox(message);
        return;
    }
    TBitmapStuff logo = *check.slot;
    CountColors(logo);  // a file too short for its pixels stops here, the old logo kept
    LogoStuff = logo;
    ShowLogo(LogoPage(LogoStuff, LogoStuff.ColorsPresent));
}

void TMainForm::btnInstallClick()
{
    if (DM1 == nullptr || deps_.messages == nullptr)
        return;
    // The last image stays in the dialog: a new logo usually goes where the last one went.
    TFileDialog& dialog = DM1->OpenDiskImageDialog;
    if (!DM1->Execute(dialog, this))
        return;
    try {
        // An image we cannot write into (another format, no FAT, a running
        // emulator's) is refused before the user is asked anything.
        const FatVolume volume = FindFatVolume(dialog.FileName, 0);
        {
            const HeldImage probe(dialog.FileName);  // let go at once: InstallLogo takes it again to write
            if (!probe.undone().empty())
                deps_.messages->information(this, probe.undone());
        }
        if (!deps_.messages->confirm(this, InstallQuestion(volume, kStartupLogoName)))
            return;
        LogoInstallResult installed;
        {
            const TBusyCursor busy;
            installed = InstallLogo(LogoStuff.FileName, dialog.FileName, {volume.partition, kStartupLogoName});
        }
        deps_.messages->information(this, installed.message());
    } catch (const DiskImageError& refused) {
        ErrorBox(refused.what());
    }
}

void TMainForm::ShowLogo(const LogoPageView& view)
{
    setLabel(lblLogoName, view.nameLabel);
    setLabel(lblLogoColors, view.colorsLabel);
    ShowMovingLogo(view);
    btnLogoDetails->setEnabled(view.detailsEnabled);
    btnPreview->setEnabled(view.previewEnabled);
    btnExport->setEnabled(view.exportEnabled);
    actExportAnimation->setEnabled(view.exportEnabled);
    btnInstall->setEnabled(view.installEnabled);
    actInstall->setEnabled(view.installEnabled);
}

void TMainForm::WirePreview()
{
    LogoMotion = new TLogoThumbnail(imgLogo);
    connect(btnPreview, &QPushButton::clicked, this, [this] { guarded([this] { PreviewClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { guarded([this] { btnExportClick(); }); });
    connect(actExportAnimation, &QAction::triggered, this, [this] { guarded([this] { btnExportClick(); }); });
}

// The thumbnail moves as the preview does. A logo the preview would refuse
// still has its still thumbnail: Load accepts what the preview may not.
void TMainForm::ShowMovingLogo(const LogoPageView& view)
{
    LogoPictureLoad load = LoadLogoPicture(LogoStuff.FileName);
    if (load.accepted()) {
        LogoMotion->show(std::move(*load.picture), view.thumbnail.width, view.thumbnail.height);
    } else {
        LogoMotion->clear();
        LoadThumbnail(imgLogo, LogoStuff, view.thumbnail.width, view.thumbnail.height);
    }
}

void TMainForm::PreviewClick()
{
    TPreviewForm form(this);
    form.FullScreen = cbFullScreen->isChecked();
    const std::vector<std::string> refused = form.LoadLogo(LogoStuff.FileName);
    if (refused.empty()) {
        // The thumbnail rests while the preview has the screen.
        LogoMotion->timer()->stop();
        deps_.showModal(form);
        LogoMotion->updateRunning();
    }
    for (const std::string& message : refused)
        ErrorBox(message);
    update();
}

void TMainForm::btnExportClick()
{
    const auto target = DM1 ? AskSaveName(DM1->SaveDialogGif, "Export Animation as GIF") : std::nullopt;
    if (!target)
        return;
    const TBusyCursor busy;
    const LogoPictureLoad load = LoadLogoPicture(LogoStuff.FileName);
    for (const std::string& message : load.messages)
        ErrorBox(message);
    if (load.accepted())
        WriteAnimationGif(*load.picture, *target);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files;
    int others = 0;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
        else
            ++others;
    }
    QWidget* page = PageControl1->currentWidget();
    const DropPage where = page == tsAnimation ? DropPage::Animation
                           : page == tsStatic  ? DropPage::Static
                           : page == tsLogo    ? DropPage::Logo
                                               : DropPage::Help;
    const DropDecision decision = DecideDrop(where, files, others);
    // A refused drop is not taken, so the file manager does not report it done.
    if (decision.kind == DropDecision::Refuse)
        event->ignore();
    else
        event->acceptProposedAction();
    guarded([&] {
        switch (decision.kind) {
        case DropDecision::Choose:
            ChooseFile(where == DropPage::Animation ? AnimStuff : StatStuff, decision.path);
            break;
        case DropDecision::Import:
            ImportIntoSlot(*this, where == DropPage::Animation ? AnimStuff : StatStuff, decision.path);
            break;
        case DropDecision::Load:
            LoadLogoFile(decision.path);
            break;
        case DropDecision::Refuse:
            ErrorBox(decision.message);
            break;
        }
    });
}

void TMainForm::cbStatForegroundClick(TBitmapStuff& slot)
{
    const TSlotControls& c = controlsOf(slot);
    c.OtherForegroundBox->setChecked(!c.ForegroundBox->isChecked());
}

void TMainForm::btnAnimClick(TBitmapStuff& slot)
{
    TBitmapInfoForm dialog(*this);
    dialog.ShowBitmapInfo(slot.FileName, slot.FileHeader, slot.InfoHeader, slot.ColorsPresent);
    deps_.showModal(dialog);
}

void TMainForm::btnPaletteClick()
{
    if (AnimStuff.Status < stFullSize)
        return;
    // The dialog goes with this scope, also when the write-back fails.
    TPalForm dialog(*this);
    dialog.LoadPalette(AnimStuff.Palette, AnimStuff.PixelCounts, AnimStuff.ColorsPresent);
    deps_.showModal(dialog);
    if (const std::optional<ColorTable>& confirmed = dialog.confirmedPalette()) {
        WritePaletteBack(AnimStuff, *confirmed);
        LoadThumbnail(imgAnim, AnimStuff, 160, 100);
    }
}

void TMainForm::btnHelpClick()
{
    if (deps_.help)
        deps_.help->command(HELP_FINDER, 0, this);
}

// The generated file goes into the animation slot without the same-file
// test: it is the generator's own file, even when the static slot holds it.
void TMainForm::btnGenerateClick()
{
    if (GenForm == nullptr)
        return;
    GenForm->GenFileName =
        deps_.genFileName ? deps_.genFileName() : ProgramFilePath(ExecutablePath(), "Glimmerly_gen.bmp");
    GenForm->setResult(QDialog::Rejected);
    deps_.showModal(*GenForm);
    if (GenForm->result() != QDialog::Accepted)
        return;
    {
        const TBusyCursor busy;
        if (const std::optional<std::string> refused = ReadBitmap(GenForm->GenFileName, AnimStuff))
            ErrorBox(*refused);
    }
    ShowStuff(AnimStuff);
    cbStatForeground->setChecked(true);
}

void TMainForm::PageControl1Change()
{
    const std::uint32_t context = HelpContextOf(PageControl1->currentWidget());
    SetHelpContext(this, context);
    SetHelpContext(PageControl1, context);
    // Enter presses the default button of the page in front; a dialog has
    // only one default button at a time.
    QWidget* page = PageControl1->currentWidget();
    if (QPushButton* def = page == tsAnimation ? btnAnimChoose
                           : page == tsStatic  ? btnStatChoose
                           : page == tsLogo    ? btnCreate
                                               : nullptr)
        def->setDefault(true);
}

void TMainForm::FormClose()
{
    if (deps_.help)
        deps_.help->command(HELP_QUIT, 0, this);
    try {
        SaveWindowPlacement(*this, deps_.iniFileName, PlacementSection("TMainForm"));
    } catch (const IniWriteError& e) {
        // The window closes all the same.
        reportSettingsWriteError(e.what());
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    guarded([this] { FormClose(); });
    event->accept();
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // The main window has no Cancel button: Escape does not close it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace glimmerly
