// SPDX-License-Identifier: GPL-3.0-or-later
// TLogoPage: the main window's "Logo bitmap" page. Create merges the two
// bitmaps into a logo, Load takes one made before; Preview shows it
// full-screen, Export writes its animation as a GIF, Install puts it into an
// emulator's disk image, and the thumbnail's menu offers the last two as
// well. The controls are the window's own fields, by their names; the page
// builds and wires them and carries their handlers.
#pragma once

#include <string>

#include "preview/logo_picture.h"
#include "rules/drop_rules.h"
#include "rules/page_decisions.h"

class QWidget;

namespace glimmerly {

class TMainForm;

class TLogoPage {
public:
    TLogoPage(TMainForm& window, QWidget* sheet);
    // Connects the page's controls and menu to their handlers, each inside
    // the window's error guard.
    void Wire();

    void btnCreateClick();
    void btnLoadClick();
    // Load's checks and the page's refresh; a refused file leaves the
    // loaded logo and its page as they were.
    void LoadLogoFile(const std::string& name);
    // The logo full-screen with its colours cycling (TPreviewForm).
    void PreviewClick();
    // The logo's animation as an animated GIF, through SaveDialogGif.
    void btnExportClick();
    // The logo as C:\LOGO.SYS in an emulator's disk image: the image chosen,
    // the file system found, the user asked, then written, keeping the old
    // LOGO.SYS as a backup.
    void btnInstallClick();
    // A logo dropped on the page is loaded.
    void Drop(const DropDecision& decision);

    // The screen shape the check box "As on a 4:3 monitor" chooses, for the
    // preview, the thumbnail and the export; remembered in the settings file.
    ScreenShape shape() const;
    void cbFourByThreeClick();

private:
    void ShowLogo(const LogoPageView& view);
    void ShowMovingLogo(const LogoPageView& view);

    TMainForm& window_;
    LogoPageView shown_;  // what the page shows now, for the thumbnail's shape to change
};

}  // namespace glimmerly
