// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogoPage.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "diskimage/disk_image_error.h"
#include "diskimage/install_logo.h"
#include "diskimage/install_question.h"
#include "logo/logo_format.h"
#include "platform/io_error.h"
#include "logo/make_logo.h"
#include "preview/gif_export.h"
#include "preview/logo_picture.h"
#include "rules/screen_shape_setting.h"
#include "rules/file_step_text.h"
#include "settings/ini_file.h"
#include "ui/BusyCursor.h"
#include "ui/DM1.h"
#include "ui/ErrorBox.h"
#include "ui/LogoThumbnail.h"
#include "ui/MainForm.h"
#include "ui/PreviewForm.h"
#include "ui/SaveOperation.h"
#include "ui/page_widgets.h"

namespace glimmerly {
namespace {

constexpr std::uint32_t kFourByThreeHelp = 59;

}  // namespace

TLogoPage::TLogoPage(TMainForm& window, QWidget* p) : window_(window)
{
    TMainForm& w = window_;
    w.btnCreate = PageButton(p, "btnCreate", "&Create...", 4, 4, 97, 23, 15, false);
    w.btnLogoDetails = PageButton(p, "btnLogoDetails", "&Details...", 4, 28, 97, 23, 50, false);
    w.btnLoad = PageButton(p, "btnLoad", "&Load...", 4, 52, 97, 23, 16, true);
    w.btnPreview = PageButton(p, "btnPreview", "&Preview", 4, 76, 97, 23, 17, false);
    w.btnExport = PageButton(p, "btnExport", "E&xport GIF...", 4, 100, 97, 23, 51, false);
    w.btnInstall = PageButton(p, "btnInstall", "&Install...", 108, 100, 97, 23, 52, false);
    w.cbFullScreen = PageCheckBox(p, "cbFullScreen", "Preview at 640x400", 4, 128, 133, 17, 18, false);
    w.cbFourByThree = PageCheckBox(p, "cbFourByThree", "As on a &4:3 monitor", 240, 110, 162, 17, kFourByThreeHelp, false);
    w.lblLogoName = PageLabel(p, "lblLogoName", "(none)", 108, 8);
    w.lblLogoColors = PageLabel(p, "lblLogoColors", "", 108, 32);
    w.pnlLogo = ThumbnailPanel(p, "pnlLogo", 19, w.imgLogo, "imgLogo");
    w.mnuLogo = new QMenu(w.pnlLogo);
    w.mnuLogo->setObjectName(QStringLiteral("mnuLogo"));
    w.actExportAnimation = w.mnuLogo->addAction(QStringLiteral("Export GIF..."));
    w.actExportAnimation->setObjectName(QStringLiteral("actExportAnimation"));
    w.actExportAnimation->setEnabled(false);
    w.actInstall = w.mnuLogo->addAction(QStringLiteral("Install into disk image..."));
    w.actInstall->setObjectName(QStringLiteral("actInstall"));
    w.actInstall->setEnabled(false);
    w.pnlLogo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w.pnlLogo, &QWidget::customContextMenuRequested, &w, [&w](const QPoint& at) {
        if (!w.mnuLogo->actions().isEmpty())
            w.mnuLogo->popup(w.pnlLogo->mapToGlobal(at));
    });
}

void TLogoPage::Wire()
{
    TMainForm& w = window_;
    TFormServices& services = w.services();
    OnGuarded(w.btnCreate, &QPushButton::clicked, services, [this] { btnCreateClick(); });
    OnGuarded(w.btnLogoDetails, &QPushButton::clicked, services, [&w] { w.btnAnimClick(w.LogoStuff); });
    OnGuarded(w.btnLoad, &QPushButton::clicked, services, [this] { btnLoadClick(); });
    OnGuarded(w.btnInstall, &QPushButton::clicked, services, [this] { btnInstallClick(); });
    OnGuarded(w.actInstall, &QAction::triggered, services, [this] { btnInstallClick(); });
    w.LogoMotion = new TLogoThumbnail(w.imgLogo);
    OnGuarded(w.btnPreview, &QPushButton::clicked, services, [this] { PreviewClick(); });
    OnGuarded(w.btnExport, &QPushButton::clicked, services, [this] { btnExportClick(); });
    OnGuarded(w.actExportAnimation, &QAction::triggered, services, [this] { btnExportClick(); });
    const IniFile settings(services.iniFileName());
    w.cbFourByThree->setChecked(ReadScreenShape(settings) == ScreenShape::Monitor4x3);
    OnGuarded(w.cbFourByThree, &QCheckBox::clicked, services, [this] { cbFourByThreeClick(); });
}

ScreenShape TLogoPage::shape() const
{
    return window_.cbFourByThree->isChecked() ? ScreenShape::Monitor4x3 : ScreenShape::Wide640x400;
}

void TLogoPage::cbFourByThreeClick()
{
    TMainForm& w = window_;
    try {
        IniFile settings(w.services().iniFileName());
        WriteScreenShape(settings, shape());
    } catch (const IniWriteError& e) {
        w.reportSettingsWriteError(e.what());
    }
    if (!w.LogoStuff.FileName.empty())
        ShowMovingLogo(shown_);
}

void TLogoPage::btnCreateClick()
{
    TMainForm& w = window_;
    MakeLogoResult made;
    RunSaveOperation(w.DM1, w.services(),
                     {&TDM1::SaveDialog2, "Save Merged Files as Logo Bitmap",
                      [&](const std::string& target) {
                          made = MakeLogo(w.AnimStuff, w.StatStuff, w.cbAnimForeground->isChecked(), target,
                                          w.LogoStuff);
                      },
                      [&] {
                          ShowLogo(LogoPage(w.LogoStuff, made.colorsPresent));
                          if (made.notice)
                              w.services().information(*made.notice);
                      },
                      [&w] { return MakeLogoRefusal(w.AnimStuff, w.StatStuff); }});
}

void TLogoPage::btnLoadClick()
{
    // The open dialog keeps its own title. Reading has its own busy cursor,
    // which ends before any of its messages.
    std::string chosen;
    if (RunSaveOperation(window_.DM1, window_.services(),
                         {&TDM1::OpenDialog2, "", [&chosen](const std::string& name) { chosen = name; }, {}, {},
                          FileStep::Read}))
        LoadLogoFile(chosen);
}

void TLogoPage::LoadLogoFile(const std::string& name)
{
    std::optional<LogoCheck> check;
    TBitmapStuff logo;
    std::optional<std::string> failed;
    {
        // The busy cursor is gone before any message opens.
        const TBusyCursor busy;
        try {
            check = CheckLogo(name, LogoCheckLevel::Load);
            if (check->accepted()) {
                logo = *check->slot;
                CountColors(logo);  // a file too short for its pixels stops here, the old logo kept
            }
        } catch (const IoError& e) {
            failed = FileStepFailure(FileStep::Read, name, e);
        }
    }
    if (failed) {
        window_.services().report(*failed);
        return;
    }
    if (!check->accepted()) {
        for (const std::string& message : check->messages)
            window_.ErrorBox(message);
        return;
    }
    window_.LogoStuff = logo;
    ShowLogo(LogoPage(window_.LogoStuff, window_.LogoStuff.ColorsPresent));
}

void TLogoPage::btnInstallClick()
{
    TMainForm& w = window_;
    TMessageSink* messages = w.services().messages();
    if (w.DM1 == nullptr || messages == nullptr)
        return;
    // The last image stays in the dialog: a new logo usually goes where the last one went.
    TFileDialog& dialog = w.DM1->OpenDiskImageDialog;
    if (!w.DM1->Execute(dialog, &w))
        return;
    try {
        // An image we cannot write into (another format, no FAT, a running
        // emulator's) is refused before the user is asked anything. The
        // image is held once for the question and let go while it is
        // asked; InstallLogo takes it again to write.
        const LogoInstallPlan plan = PlanLogoInstall(dialog.FileName, {0, kStartupLogoName});
        if (!plan.undone.empty())
            messages->information(&w, plan.undone);
        // A second install replaces the first one's file: the question says what is kept of it.
        if (!messages->confirm(&w, InstallQuestion(plan.volume, kStartupLogoName, plan.backupName), "Install"))
            return;
        LogoInstallResult installed;
        {
            const TBusyCursor busy;
            installed = InstallLogo(w.LogoStuff.FileName, dialog.FileName, {plan.volume.partition, kStartupLogoName});
        }
        messages->information(&w, installed.message());
    } catch (const DiskImageError& refused) {
        w.ErrorBox(refused.what());
    } catch (const IoError& e) {
        // The logo is read, the image written into: the error says which.
        w.services().report(FileStepFailure(FileStep::WriteInto, dialog.FileName, e));
    }
}

void TLogoPage::ShowLogo(const LogoPageView& view)
{
    TMainForm& w = window_;
    shown_ = view;
    SetPageLabel(w.lblLogoName, view.nameLabel);
    SetPageLabel(w.lblLogoColors, view.colorsLabel);
    ShowMovingLogo(view);
    w.btnLogoDetails->setEnabled(view.detailsEnabled);
    w.btnPreview->setEnabled(view.previewEnabled);
    w.btnExport->setEnabled(view.exportEnabled);
    w.actExportAnimation->setEnabled(view.exportEnabled);
    w.btnInstall->setEnabled(view.installEnabled);
    w.actInstall->setEnabled(view.installEnabled);
}

// The thumbnail moves as the preview does. A logo the preview would refuse
// still has its still thumbnail: Load accepts what the preview may not.
void TLogoPage::ShowMovingLogo(const LogoPageView& view)
{
    TMainForm& w = window_;
    LogoPictureLoad load = LoadLogoPicture(w.LogoStuff.FileName, shape());
    if (load.accepted()) {
        // As on a 4:3 monitor the thumbnail keeps its height and narrows to
        // 4:3, in the middle of its frame.
        int width = view.thumbnail.width;
        int left = 1;
        if (shape() == ScreenShape::Monitor4x3) {
            width = view.thumbnail.height * 4 / 3;
            left += (view.thumbnail.width - width) / 2;
        }
        w.LogoMotion->show(std::move(*load.picture), width, view.thumbnail.height, left);
    } else {
        w.LogoMotion->clear();
        LoadThumbnail(w.imgLogo, w.LogoStuff, view.thumbnail.width, view.thumbnail.height);
    }
}

void TLogoPage::PreviewClick()
{
    TMainForm& w = window_;
    TPreviewForm form(&w);
    form.FullScreen = w.cbFullScreen->isChecked();
    form.Shape = shape();
    std::vector<std::string> refused;
    try {
        refused = form.LoadLogo(w.LogoStuff.FileName);
    } catch (const IoError& e) {
        w.services().report(FileStepFailure(FileStep::Read, w.LogoStuff.FileName, e));
        return;
    }
    if (refused.empty()) {
        // The thumbnail rests while the preview has the screen.
        w.LogoMotion->timer()->stop();
        w.deps().showModal(form);
        w.LogoMotion->updateRunning();
    }
    for (const std::string& message : refused)
        w.ErrorBox(message);
    w.update();
}

void TLogoPage::btnExportClick()
{
    TMainForm& w = window_;
    // What the export met is told once the busy cursor is gone.
    std::vector<std::string> refused;
    std::optional<std::string> written;
    RunSaveOperation(w.DM1, w.services(),
                     {&TDM1::SaveDialogGif, "Export Animation as GIF",
                      [&](const std::string& target) {
                          const LogoPictureLoad load = LoadLogoPicture(w.LogoStuff.FileName, shape());
                          refused = load.messages;
                          if (load.accepted()) {
                              WriteAnimationGif(*load.picture, target);
                              written = GifExportNotice(target, load.picture->cycleLength(), load.picture->width,
                                                        load.picture->height,
                                                        QFileInfo(QString::fromStdString(target)).size());
                          }
                      },
                      {}, {}});
    for (const std::string& message : refused)
        w.ErrorBox(message);
    if (written)
        w.services().information(*written);
}

void TLogoPage::Drop(const DropDecision& decision)
{
    if (decision.kind == DropDecision::Load)
        LoadLogoFile(decision.path);
}

}  // namespace glimmerly
