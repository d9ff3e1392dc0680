// SPDX-License-Identifier: GPL-3.0-or-later
// TLogoPage: the main window's "Logo bitmap" page. Create merges the two
// bitmaps into a logo, Load takes one made before; Preview shows it
// full-screen, Export writes its animation as a GIF, Install puts it into an
// emulator's disk image, and the thumbnail's menu offers the last two as
// well. The page makes its controls on its own sheet and keeps them; the
// window asks it for what it needs.
#pragma once

#include <string>

#include "preview/logo_picture.h"
#include "rules/drop_rules.h"
#include "rules/page_decisions.h"
#include "ui/DM1.h"
#include "ui/page_widgets.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace glimmerly {

class TClassicForm;
class TLogoThumbnail;
class TMainForm;

class TLogoPage {
public:
    // Builds the page as a new tab of `tabs`.
    TLogoPage(TMainForm& window, QTabWidget& tabs);
    // Connects the page's controls and menu to their handlers, each inside
    // the window's error guard.
    void Wire();

    bool inFront() const { return sheet_.inFront(); }
    void bringToFront() { sheet_.bringToFront(); }
    // The page has come to the front: Enter presses its Create.
    void cameToFront();

    // Create is offered when the two bitmaps can be merged (the colour check's answer).
    void setCreateEnabled(bool enabled);
    // Install's route for `file` written as `screenName` (LOGO.SYS, or a
    // still screen: LOGOW.SYS, LOGOS.SYS): the image dialog, the question,
    // the install with its backup.
    void InstallScreen(const std::string& file, const std::string& screenName);
    // Why Create is unavailable, on the page's status line and its tooltip.
    void setCreateReason(const std::optional<std::string>& reason);
    // "Preview at 640x400" is offered only where the display can switch to 640x400.
    // "Preview at 640x400" enabled or not; where the display cannot have
    // it, the box says why in its tooltip.
    void setFullScreenAllowed(bool allowed, const std::optional<std::string>& reason = std::nullopt);

    void btnCreateClick();
    // "New from picture...": a picture, the classic dialog (TClassicForm),
    // the logo's name; then the band, the picture and the logo written
    // beside it and the three pages holding them, as if made step by step.
    void btnNewFromPictureClick();
    void btnLoadClick();
    // Load's checks and the page's refresh; a refused file leaves the
    // loaded logo and its page as they were.
    void LoadLogoFile(const std::string& name);
    // The logo full-screen with its colours cycling (TPreviewForm).
    void PreviewClick();
    // The logo's animation as an animated GIF, through SaveGifDialog.
    void btnExportClick();
    // The logo as C:\LOGO.SYS in an emulator's disk image, or the static
    // page's still bitmap as LOGOW.SYS or LOGOS.SYS (asked which when there
    // is a still bitmap): then InstallScreen.
    void btnInstallClick();
    // The logo as a Plymouth boot theme in a folder the user chooses, and
    // the commands that install it.
    void ExportPlymouthClick();
    // Install is offered while there is a logo or a still bitmap to write.
    void updateInstall();
    // A logo dropped on the page is loaded.
    void Drop(const DropDecision& decision);

    // The screen shape the check box "As on a 4:3 monitor" chooses, for the
    // preview, the thumbnail and the export; remembered in the settings file.
    ScreenShape shape() const;
    void cbFourByThreeClick();

private:
    void ModeSwitchDidNotTake(QSize screen);
    void ShowLogo(const LogoPageView& view);
    void ShowMovingLogo(const LogoPageView& view);

    TMainForm& window_;
    TPageSheet sheet_;
    QPushButton* createButton_ = nullptr;
    QPushButton* newFromPictureButton_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QPushButton* detailsButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* installButton_ = nullptr;
    QCheckBox* fullScreenBox_ = nullptr;
    // The remembered screen shape: the logo as on a 4:3 monitor.
    QCheckBox* fourByThreeBox_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* colorsLabel_ = nullptr;
    QFrame* panel_ = nullptr;
    QLabel* thumbnail_ = nullptr;
    // The thumbnail's menu: Export GIF... (named as the button) and Install into disk image...
    QMenu* menu_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* installAction_ = nullptr;
    QAction* plymouthAction_ = nullptr;
    // The thumbnail's cycling, while the page is in front.
    TLogoThumbnail* motion_ = nullptr;
    LogoPageView shown_;  // what the page shows now, for the thumbnail's shape to change
    // The picture's open dialog of "New from picture...", and its dialog,
    // kept so that both remember the last choices for the run.
    TFileDialog openPictureDialog_;
    TClassicForm* classicForm_ = nullptr;
};

}  // namespace glimmerly
