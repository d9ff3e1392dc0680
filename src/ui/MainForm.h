// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: the tabbed main window "Glimmerly - Windows 95 Animated Logo
// Maker" with its four pages, the three bitmap slots, start-up (FormCreate)
// and close (FormClose). What the pages show comes from the core's page
// decisions; the form only applies them to its widgets.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "slots/bitmap_stuff.h"
#include "rules/page_decisions.h"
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

class TDM1;
class TGenForm;
class TLogoThumbnail;
struct TFileDialog;
class THelpHook;
class TImportDialogRunner;
class TMessageSink;
class TUpDown;

// What the main window needs from outside, so that tests can supply it.
struct TMainFormDeps {
    std::string iniFileName;
    std::function<bool()> canSwitchTo640x400;  // the display test made once and stored
    std::function<bool()> isPaletteDevice;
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

// The controls that show one slot on its page; absent ones stay null.
struct TSlotControls {
    QLabel* NameLabel = nullptr;
    QLabel* SizeLabel = nullptr;
    QLabel* ColorsLabel = nullptr;
    QPushButton* DetailsButton = nullptr;
    QPushButton* ResizeButton = nullptr;
    QPushButton* CenterButton = nullptr;
    QCheckBox* ForegroundBox = nullptr;
    QCheckBox* OtherForegroundBox = nullptr;
    QLabel* Thumbnail = nullptr;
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
    bool PaletteDevice = false;
    bool CanDo640x400 = false;

    // Refused input: "Glimmerly Error", stop icon, OK.
    void ErrorBox(const std::string& text);
    // Runs a handler inside the general error report.
    void guarded(const std::function<void()>& handler);
    // Reports a settings file that cannot be written, once per run.
    void reportSettingsWriteError(const std::string& text);

    // Brings a slot's page and the colour controls up to date.
    void ShowStuff(TBitmapStuff& slot);
    void CheckColors();

    void btnChooseClick(TBitmapStuff& slot);
    // What Choose does with the chosen name: the same-file test, reading,
    // the page's refresh; true when the slot now holds the file. Dropping a
    // bitmap on a page goes through it too.
    bool ChooseFile(TBitmapStuff& slot, const std::string& name);
    void btnResizeClick(TBitmapStuff& slot);
    void btnAnimCenterClick(TBitmapStuff& slot);
    void btnFewerColorsClick();
    void btnCreateClick();
    void btnLoadClick();
    // The logo full-screen with its colours cycling (TPreviewForm).
    void PreviewClick();
    // The logo's animation as an animated GIF, through SaveDialogGif.
    void btnExportClick();
    // Load's checks and the logo page's refresh; a refused file leaves the
    // loaded logo and its page as they were.
    void LoadLogoFile(const std::string& name);
    // The logo as C:\LOGO.SYS in an emulator's disk image: the image chosen,
    // the file system found, the user asked, then written, keeping the old
    // LOGO.SYS as a backup.
    void btnInstallClick();
    void cbStatForegroundClick(TBitmapStuff& slot);
    void btnAnimClick(TBitmapStuff& slot);
    void btnPaletteClick();
    void btnHelpClick();
    void btnGenerateClick();
    void PageControl1Change();

    TSlotControls& controlsOf(TBitmapStuff& slot);
    const std::string& iniFileName() const { return deps_.iniFileName; }
    TMainFormDeps& deps() { return deps_; }

    TDM1* DM1 = nullptr;
    TGenForm* GenForm = nullptr;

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
    QAction* actExportAnimation = nullptr;  // mnuLogo's "Export animation..."
    // The thumbnail's cycling, while the logo page is in front.
    TLogoThumbnail* LogoMotion = nullptr;
    QCheckBox* cbFullScreen = nullptr;
    QLabel* lblLogoName = nullptr;
    QLabel* lblLogoColors = nullptr;
    QFrame* pnlLogo = nullptr;
    QLabel* imgLogo = nullptr;

    QFrame* bvlAbout = nullptr;
    QLabel* imgAbout = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* btnHelp = nullptr;

    TSlotControls AnimControls, StatControls, LogoControls;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void FormCreate();
    void FormClose();
    void WireSlots();
    void ApplyPage(TSlotControls& controls, const SlotPageView& page, bool animation);
    void ApplyThumbnail(TSlotControls& controls, const SlotPageView& page, const TBitmapStuff& slot);
    void ApplyColors(const ColorCheckView& colors);
    void LoadThumbnail(QLabel* thumbnail, const TBitmapStuff& slot, int width, int height);
    void ShowLogo(const LogoPageView& view);
    void ShowMovingLogo(const LogoPageView& view);
    void WirePreview();
    // Runs a save dialog with its name cleared and `title`; the chosen name,
    // or nothing when cancelled or refused for its extension.
    std::optional<std::string> AskSaveName(TFileDialog& dialog, const std::string& title);

    TMainFormDeps deps_;
    bool settingsErrorShown_ = false;
};

}  // namespace glimmerly
