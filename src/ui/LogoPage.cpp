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

#include "classic/classic_logo.h"
#include "diskimage/disk_image_error.h"
#include "diskimage/install_logo.h"
#include "diskimage/install_question.h"
#include "import/import_rules.h"
#include "logo/logo_format.h"
#include "platform/file_status.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "logo/make_logo.h"
#include "plymouth/theme_export.h"
#include "preview/gif_export.h"
#include "preview/logo_picture.h"
#include "rules/display_server.h"
#include "rules/screen_shape_setting.h"
#include "rules/file_step_text.h"
#include "rules/install_choice.h"
#include "rules/save_name.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "ui/BitmapPage.h"
#include "ui/BusyCursor.h"
#include "ui/ClassicForm.h"
#include "ui/DM1.h"
#include "ui/ErrorBox.h"
#include "ui/ImportRoute.h"
#include "ui/LogoThumbnail.h"
#include "ui/MainForm.h"
#include "ui/PreviewForm.h"
#include "ui/SaveOperation.h"
#include "ui/page_widgets.h"

namespace glimmerly {

TLogoPage::TLogoPage(TMainForm& window, QTabWidget& tabs)
    : window_(window), sheet_(tabs, "tsLogo", "Logo &bitmap", THelpContext::LogoPage)
{
    QWidget* p = sheet_.widget();
    createButton_ = PageButton(p, "btnCreate", "&Create...", 4, 4, 97, 23, THelpContext::Create, false);
    detailsButton_ = PageButton(p, "btnLogoDetails", "&Details...", 4, 28, 97, 23, THelpContext::LogoDetails, false);
    loadButton_ = PageButton(p, "btnLoad", "&Load...", 4, 52, 97, 23, THelpContext::Load, true);
    // The classic look, a picture above a moving band, in one step.
    newFromPictureButton_ =
        PageButton(p, "btnNewFromPicture", "&New from picture...", 108, 52, 125, 23, THelpContext::ClassicWindow, true);
    previewButton_ = PageButton(p, "btnPreview", "&Preview", 4, 76, 97, 23, THelpContext::Preview, false);
    // In the page's free space: the animation as a GIF, and the logo
    // straight into an emulator's disk image. The thumbnail's context menu
    // offers the same.
    exportButton_ = PageButton(p, "btnExport", "E&xport GIF...", 4, 100, 97, 23, THelpContext::ExportGif, false);
    installButton_ = PageButton(p, "btnInstall", "&Install...", 108, 100, 97, 23, THelpContext::Install, false);
    fullScreenBox_ =
        PageCheckBox(p, "cbFullScreen", "Preview at &640x400", 4, 128, 133, 17, THelpContext::PreviewAt640x400, false);
    fourByThreeBox_ =
        PageCheckBox(p, "cbFourByThree", "As on a &4:3 monitor", 240, 110, 162, 17, THelpContext::FourByThree, false);
    nameLabel_ = PageLabel(p, "lblLogoName", "(none)", 108, 8);
    colorsLabel_ = PageLabel(p, "lblLogoColors", "", 108, 32);
    panel_ = ThumbnailPanel(p, "pnlLogo", THelpContext::LogoThumbnail, thumbnail_, "imgLogo");
    statusLine_ = StatusLine(p, "lblLogoStatus", 140, 128, 266);
    menu_ = new QMenu(panel_);
    menu_->setObjectName(QStringLiteral("mnuLogo"));
    exportAction_ = menu_->addAction(QStringLiteral("Export GIF..."));
    exportAction_->setObjectName(QStringLiteral("actExportAnimation"));
    exportAction_->setEnabled(false);
    installAction_ = menu_->addAction(QStringLiteral("Install into disk image..."));
    installAction_->setObjectName(QStringLiteral("actInstall"));
    installAction_->setEnabled(false);
    plymouthAction_ = menu_->addAction(QStringLiteral("Export Plymouth theme..."));
    plymouthAction_->setObjectName(QStringLiteral("actExportPlymouth"));
    plymouthAction_->setEnabled(false);
    panel_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(panel_, &QWidget::customContextMenuRequested, &window_, [this](const QPoint& at) {
        if (!menu_->actions().isEmpty())
            menu_->popup(panel_->mapToGlobal(at));
    });
}

void TLogoPage::Wire()
{
    TMainForm& w = window_;
    TFormServices& services = w.services();
    OnGuarded(createButton_, &QPushButton::clicked, services, [this] { btnCreateClick(); });
    OnGuarded(detailsButton_, &QPushButton::clicked, services, [&w] { w.btnDetailsClick(w.LogoStuff); });
    OnGuarded(loadButton_, &QPushButton::clicked, services, [this] { btnLoadClick(); });
    OnGuarded(newFromPictureButton_, &QPushButton::clicked, services, [this] { btnNewFromPictureClick(); });
    OnGuarded(installButton_, &QPushButton::clicked, services, [this] { btnInstallClick(); });
    OnGuarded(installAction_, &QAction::triggered, services, [this] { btnInstallClick(); });
    motion_ = new TLogoThumbnail(thumbnail_);
    OnGuarded(previewButton_, &QPushButton::clicked, services, [this] { PreviewClick(); });
    OnGuarded(exportButton_, &QPushButton::clicked, services, [this] { btnExportClick(); });
    OnGuarded(exportAction_, &QAction::triggered, services, [this] { btnExportClick(); });
    OnGuarded(plymouthAction_, &QAction::triggered, services, [this] { ExportPlymouthClick(); });
    const IniFile settings(services.iniFileName());
    fourByThreeBox_->setChecked(ReadScreenShape(settings) == ScreenShape::Monitor4x3);
    OnGuarded(fourByThreeBox_, &QCheckBox::clicked, services, [this] { cbFourByThreeClick(); });
}

void TLogoPage::cameToFront() { createButton_->setDefault(true); }

void TLogoPage::setCreateEnabled(bool enabled) { createButton_->setEnabled(enabled); }

void TLogoPage::setCreateReason(const std::optional<std::string>& reason)
{
    SetReasonTip(createButton_, reason);
    SetStatusLine(statusLine_, reason);
}

void TLogoPage::setFullScreenAllowed(bool allowed, const std::optional<std::string>& reason)
{
    fullScreenBox_->setEnabled(allowed);
    SetReasonTip(fullScreenBox_, allowed ? std::nullopt : reason);
}

ScreenShape TLogoPage::shape() const
{
    return fourByThreeBox_->isChecked() ? ScreenShape::Monitor4x3 : ScreenShape::Wide640x400;
}

void TLogoPage::cbFourByThreeClick()
{
    TMainForm& w = window_;
    try {
        IniFile settings(w.services().iniFileName());
        WriteScreenShape(settings, shape());
    } catch (const IniWriteError& e) {
        // The choice still holds for this session when it cannot be stored: the box stays as
        // clicked and the thumbnail below follows it.
        w.reportSettingsWriteError(e.what());
    }
    // Only the picture depends on the shape, so the last view is drawn again and the labels and
    // buttons are left alone. Without a logo there is nothing to draw.
    if (!w.LogoStuff.FileName.empty())
        ShowMovingLogo(shown_);
}

void TLogoPage::btnCreateClick()
{
    TMainForm& w = window_;
    MakeLogoResult made;
    TSaveOperation op{&TDM1::SaveLogoDialog, "Save Merged Files as Logo Bitmap",
                      [&](const std::string& target) {
                          made = MakeLogo(w.AnimStuff, w.StatStuff, w.bitmapPage(SlotRole::Animation).inForeground(),
                                          target, w.LogoStuff);
                      },
                      [&] {
                          ShowLogo(LogoPage(w.LogoStuff, made.colorsPresent));
                          if (made.notice)
                              w.services().information(*made.notice);
                      },
                      [&w] { return MakeLogoRefusal(w.AnimStuff, w.StatStuff); }};
    op.proposedName = ProposedSaveName(SaveNameFor::Create, w.AnimStuff.FileName);
    RunSaveOperation(w.dialogs(), w.services(), op);
}

void TLogoPage::btnNewFromPictureClick()
{
    TMainForm& w = window_;
    TDM1* dm = w.dialogs();
    if (dm == nullptr)
        return;
    if (openPictureDialog_.Title.empty()) {
        openPictureDialog_.Title = "Open Picture for a Classic Logo";
        openPictureDialog_.Filter = OtherPicturesFilterText();
        openPictureDialog_.fileMustExist = true;
        openPictureDialog_.pathMustExist = true;
    }
    if (!dm->Execute(openPictureDialog_, &w))
        return;
    const std::string picture = openPictureDialog_.FileName;

    if (classicForm_ == nullptr)
        classicForm_ = new TClassicForm(&w, w.services());
    ClassicOptions options = classicForm_->options();
    options.shape = shape();
    classicForm_->setOptions(options);
    classicForm_->setPicture(picture);
    classicForm_->setResult(QDialog::Rejected);
    w.deps().showModal(*classicForm_);
    if (classicForm_->result() != QDialog::Accepted)
        return;
    const ClassicOptions chosen = classicForm_->options();

    std::string target;
    if (!RunSaveOperation(dm, w.services(),
                          {&TDM1::SaveLogoDialog,
                           "Save Classic Logo as",
                           [&target](const std::string& name) { target = name; },
                           {},
                           {},
                           FileStep::Save,
                           ProposedSaveName(SaveNameFor::Create, picture)}))
        return;
    // The pages hold files, so the band and the picture are kept beside
    // the logo, as glimmerly-cli classic --keep keeps them.
    const ClassicFiles files = KeptClassicFiles(target);
    for (const std::string& file : {files.logo, files.picture, files.band})
        if (const auto problem = ImportTargetProblem(picture, file, "")) {
            w.ErrorBox(*problem);
            return;
        }
    // A folder that cannot take the files is told before the picture is read.
    if (const std::optional<std::string> problem = SaveTargetProblem(target)) {
        w.services().report(*problem);
        return;
    }
    if (FileExists(files.band) || FileExists(files.picture)) {
        const std::string question = BaseNameOf(files.band) + " or " + BaseNameOf(files.picture) +
                                     " already exists beside the logo. Replace them?";
        if (TMessageSink* messages = w.services().messages();
            messages == nullptr || !messages->confirm(&w, question, "Replace"))
            return;
    }

    // The picture is read as the import route reads it: off the GUI thread,
    // with Cancel once it takes a while.
    std::optional<IndexedPicture> still;
    try {
        still = ImportOffThread(w, picture, [&](const std::atomic<bool>* cancel) {
            return ClassicStillPictureFile(picture, chosen, cancel);
        });
    } catch (const ImportCancelled&) {
        return;
    } catch (const ImportRefused& e) {
        w.ErrorBox(e.what());
        return;
    } catch (const IoError& e) {
        w.services().report(FileStepFailure(FileStep::Read, picture, e));
        return;
    }
    if (!still)
        return;
    std::optional<ClassicLogo> made;
    std::optional<std::string> failed;
    try {
        const TBusyCursor busy;
        made = WriteClassicLogo(*still, chosen, files);
    } catch (const IoError& e) {
        failed = FileStepFailure(FileStep::Save, target, e);
    }
    if (failed) {
        w.services().report(*failed);
        return;
    }
    // The three slots as the steps by hand leave them: the band behind the
    // picture, which is in front, and the logo made of the two.
    w.AnimStuff = made->animStuff;
    w.StatStuff = made->statStuff;
    w.LogoStuff = made->logoStuff;
    w.ShowStuff(w.AnimStuff);
    w.ShowStuff(w.StatStuff);
    w.bitmapPage(SlotRole::Static).setForeground(true);
    ShowLogo(LogoPage(w.LogoStuff, made->merge.colorsPresent));
    if (made->merge.notice)
        w.services().information(*made->merge.notice);
}

void TLogoPage::btnLoadClick()
{
    // The open dialog keeps its own title. Reading has its own busy cursor,
    // which ends before any of its messages.
    std::string chosen;
    if (RunSaveOperation(
            window_.dialogs(), window_.services(),
            {&TDM1::OpenLogoDialog, "", [&chosen](const std::string& name) { chosen = name; }, {}, {}, FileStep::Read}))
        LoadLogoFile(chosen);
}

void TLogoPage::LoadLogoFile(const std::string& name)
{
    // The file is read into locals and LogoStuff is replaced only at the end, so an input/output
    // error or a refused logo leaves the page as it was. Both the Load button and a dropped file
    // come through here.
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
    // Must be tested before `check` is used: when CheckLogo itself throws, `check` is still empty.
    if (failed) {
        window_.services().report(*failed);
        return;
    }
    if (!check->accepted()) {
        for (const std::string& message : check->messages)
            window_.ErrorBox(message);
        return;
    }
    // Has to come before ShowLogo, which draws the thumbnail from LogoStuff's file name and not
    // from the view.
    window_.LogoStuff = logo;
    ShowLogo(LogoPage(window_.LogoStuff, window_.LogoStuff.ColorsPresent));
}

void TLogoPage::updateInstall()
{
    const bool offered = !InstallChoices(window_.LogoStuff, window_.StatStuff).empty();
    installButton_->setEnabled(offered);
    installAction_->setEnabled(offered);
}

void TLogoPage::btnInstallClick()
{
    TMainForm& w = window_;
    const std::vector<InstallChoice> choices = InstallChoices(w.LogoStuff, w.StatStuff);
    if (choices.empty())
        return;
    std::size_t chosen = 0;
    if (InstallAsksWhich(choices)) {
        TMessageSink* messages = w.services().messages();
        if (messages == nullptr)
            return;
        std::vector<std::string> buttons;
        for (const InstallChoice& c : choices)
            buttons.push_back(c.button);
        const std::optional<std::size_t> answer = messages->choose(&w, InstallWhichQuestion(choices), buttons);
        if (!answer)
            return;
        chosen = *answer;
    }
    InstallScreen(choices[chosen].file, choices[chosen].screenName);
}

void TLogoPage::InstallScreen(const std::string& file, const std::string& screenName)
{
    TMainForm& w = window_;
    // A still screen must be a 320x400 256-colour bitmap: told before any
    // dialog opens.
    if (screenName != kStartupLogoName) {
        const std::vector<std::string> refused = CheckScreenFile(file, screenName);
        for (const std::string& message : refused)
            w.ErrorBox(message);
        if (!refused.empty())
            return;
    }
    TMessageSink* messages = w.services().messages();
    TDM1* dialogs = w.dialogs();
    if (dialogs == nullptr || messages == nullptr)
        return;
    // The last image stays in the dialog: a new logo usually goes where the last one went.
    TFileDialog& dialog = dialogs->OpenDiskImageDialog;
    if (!dialogs->Execute(dialog, &w))
        return;
    try {
        // An image we cannot write into (another format, no FAT, a running
        // emulator's) is refused before the user is asked anything. The
        // image is held once for the question and let go while it is
        // asked; InstallLogo takes it again to write.
        const LogoInstallPlan plan = PlanLogoInstall(dialog.FileName, {0, screenName});
        if (!plan.undone.empty())
            messages->information(&w, plan.undone);
        // A second install replaces the first one's file: the question says what is kept of it.
        if (!messages->confirm(&w, InstallQuestion(plan.volume, screenName, plan.backupName), "Install"))
            return;
        LogoInstallResult installed;
        {
            const TBusyCursor busy;
            installed = InstallLogo(file, dialog.FileName, {plan.volume.partition, screenName});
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
    shown_ = view;
    SetPageLabel(nameLabel_, view.nameLabel);
    SetPageLabel(colorsLabel_, view.colorsLabel);
    ShowMovingLogo(view);
    detailsButton_->setEnabled(view.detailsEnabled);
    previewButton_->setEnabled(view.previewEnabled);
    exportButton_->setEnabled(view.exportEnabled);
    exportAction_->setEnabled(view.exportEnabled);
    plymouthAction_->setEnabled(view.exportEnabled);
    updateInstall();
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
        motion_->show(std::move(*load.picture), width, view.thumbnail.height, left);
    } else {
        motion_->clear();
        LoadThumbnail(thumbnail_, w.LogoStuff, view.thumbnail.width, view.thumbnail.height);
    }
}

void TLogoPage::PreviewClick()
{
    TMainForm& w = window_;
    TPreviewForm form(&w);
    form.FullScreen = fullScreenBox_->isChecked();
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
        motion_->timer()->stop();
        w.deps().showModal(form);
        motion_->updateRunning();
    }
    if (form.modeDidNotTake())
        ModeSwitchDidNotTake(form.screenSize());
    for (const std::string& message : refused)
        w.ErrorBox(message);
    w.update();
}

// A display that says yes to 640x400 and stays as it was is told so once:
// the box goes off for this run, and the stored test says "cannot" from
// now on, so that the next start does not offer it either.
void TLogoPage::ModeSwitchDidNotTake(QSize screen)
{
    TMainForm& w = window_;
    fullScreenBox_->setChecked(false);
    setFullScreenAllowed(false, ModeSwitchDidNotTakeReason());
    w.CanDo640x400 = false;
    try {
        StoreCanDo640x400(w.services().iniFileName(), false);
    } catch (const IniWriteError& e) {
        w.reportSettingsWriteError(e.what());
    }
    w.services().information(ModeSwitchDidNotTakeNotice(screen.width(), screen.height()));
}

void TLogoPage::btnExportClick()
{
    TMainForm& w = window_;
    // What the export met is told once the busy cursor is gone.
    std::vector<std::string> refused;
    std::optional<std::string> written;
    TSaveOperation op{&TDM1::SaveGifDialog,
                      "Export Animation as GIF",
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
                      {},
                      {}};
    op.proposedName = ProposedSaveName(SaveNameFor::ExportGif, w.LogoStuff.FileName);
    RunSaveOperation(w.dialogs(), w.services(), op);
    for (const std::string& message : refused)
        w.ErrorBox(message);
    if (written)
        w.services().information(*written);
}

void TLogoPage::ExportPlymouthClick()
{
    TMainForm& w = window_;
    TFileDialog& dialog = w.dialogs()->PlymouthFolderDialog;
    if (!w.dialogs()->Execute(dialog, w.services().owner()))
        return;
    const ThemeExport result = [&] {
        const TBusyCursor busy;
        return ExportThemeFolder(w.LogoStuff.FileName, dialog.FileName, shape());
    }();
    if (result.written)
        w.services().information(result.text);
    else
        w.ErrorBox(result.text);
}

void TLogoPage::Drop(const DropDecision& decision)
{
    // Acts on a Load decision only; with any other kind the page stays unchanged.
    if (decision.kind == DropDecision::Load)
        LoadLogoFile(decision.path);
}

}  // namespace glimmerly
