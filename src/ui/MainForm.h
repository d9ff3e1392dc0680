// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: the tabbed main window "Glimmerly - Windows 95 Animated Logo
// Maker" with its four pages, the three bitmap slots, start-up (FormCreate)
// and close (FormClose). The two bitmap pages are TBitmapPage, the logo page
// TLogoPage; the window holds the slots and the controls by their names,
// and brings the pages up to date together when a slot changes. What the
// pages show comes from the core's page decisions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "slots/bitmap_stuff.h"
#include "ui/FormServices.h"
#include "ui/window_modality.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace glimmerly {

class TBitmapPage;
class TDM1;
class TGenForm;
class TLogoPage;
class TLogoThumbnail;
class THelpHook;
class TImportDialogRunner;
class TMessageSink;
class TUpDown;

// What the main window needs from outside, so that tests can supply it.
struct TMainFormDeps {
    std::string iniFileName;
    std::function<bool()> canSwitchTo640x400;  // the display test made once and stored
    TMessageSink* messages = nullptr;
    THelpHook* help = nullptr;
    // Shows a dialog modally (ExecWindowModal); tests record it instead.
    std::function<void(QDialog&)> showModal = [](QDialog& d) { ExecWindowModal(d); };
    // The path of the generated background, asked before each showing of
    // the generator; unset, "Glimmerly_gen.bmp" placed beside the executable
    // or in the settings folder.
    std::function<std::string()> genFileName;
    // The import dialog; null: the real TImportForm.
    TImportDialogRunner* importDialog = nullptr;
};

class TMainForm : public QDialog {
    Q_OBJECT
public:
    explicit TMainForm(TMainFormDeps deps, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The dialogs module is created after the main window.
    void setDialogs(TDM1* dm) { DM1 = dm; }
    // The generator dialog is created once, after the dialogs module.
    void setGenForm(TGenForm* form) { GenForm = form; }

    // The slots and what start-up found.
    TBitmapStuff AnimStuff, StatStuff, LogoStuff;
    bool CanDo640x400 = false;

    // Refused input: "Glimmerly Error", stop icon, OK.
    void ErrorBox(const std::string& text) { services_.ErrorBox(text); }
    // Runs a handler inside the general error report.
    void guarded(const std::function<void()>& handler) { services_.guarded(handler); }
    // Reports a settings file that cannot be written, once per run.
    void reportSettingsWriteError(const std::string& text) { services_.reportSettingsWriteError(text); }

    // Brings a slot's page and the colour controls up to date.
    void ShowStuff(TBitmapStuff& slot);
    // Choose's work on the slot's page (see TBitmapPage::ChooseFile).
    bool ChooseFile(TBitmapStuff& slot, const std::string& name);
    // Load's work on the logo page (see TLogoPage::LoadLogoFile).
    void LoadLogoFile(const std::string& name);
    // Files named on the command line, each on its page: a logo (.SYS) is
    // loaded as Load loads it; the first bitmap goes to the animation page,
    // the second to the static page, chosen as Choose chooses a bitmap it
    // takes and imported otherwise. Refusals show as ever; the page of the
    // last file ends in front.
    void OpenFiles(const std::vector<std::string>& files);
    // Details on any page: the slot's technical information.
    void btnAnimClick(TBitmapStuff& slot);
    void btnHelpClick();
    void PageControl1Change();

    const std::string& iniFileName() const { return services_.iniFileName(); }
    TMainFormDeps& deps() { return deps_; }
    // What the dialogs get from the window.
    TFormServices& services() { return services_; }

    TDM1* DM1 = nullptr;
    TGenForm* GenForm = nullptr;

    std::unique_ptr<TBitmapPage> AnimPage, StatPage;
    std::unique_ptr<TLogoPage> LogoPage;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tsAnimation = nullptr;
    QWidget* tsStatic = nullptr;
    QWidget* tsLogo = nullptr;
    QWidget* tsAbout = nullptr;

    QPushButton* btnAnimChoose = nullptr;
    QPushButton* btnAnimDetails = nullptr;
    QPushButton* btnAnimResize = nullptr;
    QPushButton* btnAnimCenter = nullptr;
    QPushButton* btnPalette = nullptr;
    QPushButton* btnGenerate = nullptr;
    QCheckBox* cbAnimForeground = nullptr;
    QLabel* lblAnimName = nullptr;
    QLabel* lblAnimColors = nullptr;
    QLabel* lblAnimSize = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* imgAnim = nullptr;

    QPushButton* btnStatChoose = nullptr;
    QPushButton* btnStatDetails = nullptr;
    QPushButton* btnStatResize = nullptr;
    QPushButton* btnStatCenter = nullptr;
    QPushButton* btnFewerColors = nullptr;
    QLineEdit* edColors = nullptr;
    TUpDown* udColors = nullptr;
    QCheckBox* cbStatForeground = nullptr;
    QLabel* lblStatName = nullptr;
    QLabel* lblStatColors = nullptr;
    QLabel* lblStatSize = nullptr;
    QFrame* pnlStat = nullptr;
    QLabel* imgStat = nullptr;

    QPushButton* btnCreate = nullptr;
    QPushButton* btnLogoDetails = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnPreview = nullptr;
    // Beyond the original page, in its free space: the animation as a GIF,
    // and the logo straight into an emulator's disk image. The thumbnail's
    // context menu offers the same.
    QPushButton* btnExport = nullptr;
    QPushButton* btnInstall = nullptr;
    QMenu* mnuLogo = nullptr;
    QAction* actInstall = nullptr;  // "Install into disk image..." in mnuLogo
    QAction* actExportAnimation = nullptr;  // mnuLogo's "Export GIF...", named as the button
    // The thumbnail's cycling, while the logo page is in front.
    TLogoThumbnail* LogoMotion = nullptr;
    QCheckBox* cbFullScreen = nullptr;
    // The remembered screen shape: the logo as on a 4:3 monitor.
    QCheckBox* cbFourByThree = nullptr;
    QLabel* lblLogoName = nullptr;
    QLabel* lblLogoColors = nullptr;
    QFrame* pnlLogo = nullptr;
    QLabel* imgLogo = nullptr;

    QFrame* bvlAbout = nullptr;
    QLabel* imgAbout = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void FormCreate();
    void FormClose();
    TBitmapPage& pageOf(const TBitmapStuff& slot);

    TMainFormDeps deps_;
    TFormServices services_;
};

}  // namespace glimmerly
