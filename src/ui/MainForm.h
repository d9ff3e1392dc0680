// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: the tabbed main window "Glimmerly - Windows 95 Animated Logo
// Maker" with its four pages, the three bitmap slots, start-up (FormCreate)
// and close (FormClose). The two bitmap pages are TBitmapPage, the logo page
// TLogoPage, the help page THelpPage; each page keeps its own controls. The
// window holds the slots and the pages, and brings the pages up to date
// together when a slot changes. What the pages show comes from the core's
// page decisions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "rules/display_server.h"
#include "rules/page_decisions.h"
#include "slots/bitmap_stuff.h"
#include "ui/FormServices.h"
#include "ui/window_modality.h"

class QTabWidget;

namespace glimmerly {

class TBitmapPage;
class TDM1;
class TGenForm;
class THelpHook;
class THelpPage;
class TImportDialogRunner;
class TLogoPage;
class TMessageSink;

// What the main window needs from outside, so that tests can supply it.
struct TMainFormDeps {
    std::string iniFileName;
    std::function<bool()> canSwitchTo640x400;  // the display test made once and stored
    // The kind of display server; only on X11 is the display test made.
    DisplayServerKind displayServer = DisplayServerKind::X11;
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
    void setDialogs(TDM1* dm) { dialogs_ = dm; }
    TDM1* dialogs() const { return dialogs_; }
    // The generator dialog is created once, after the dialogs module.
    void setGenForm(TGenForm* form) { genForm_ = form; }
    TGenForm* genForm() const { return genForm_; }

    // The slots and what start-up found.
    TBitmapStuff AnimStuff, StatStuff, LogoStuff;
    bool CanDo640x400 = false;

    // The pages, for what one page asks of another.
    TBitmapPage& bitmapPage(SlotRole role) const;
    TLogoPage& logoPage() const { return *logoPage_; }

    // Refused input: "Glimmerly Error", stop icon, OK.
    void ErrorBox(const std::string& text) { services_.ErrorBox(text); }
    // Runs a handler inside the general error report.
    void guarded(const std::function<void()>& handler) { services_.guarded(handler); }
    // Reports a settings file that cannot be written, once per run.
    void reportSettingsWriteError(const std::string& text) { services_.reportSettingsWriteError(text); }

    // Brings a slot's page and the colour controls up to date.
    void ShowStuff(TBitmapStuff& slot);
    // Each page's reasons for the commands it cannot offer now.
    void ShowReasons();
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
    void btnDetailsClick(const TBitmapStuff& slot);

    const std::string& iniFileName() const { return services_.iniFileName(); }
    TMainFormDeps& deps() { return deps_; }
    // What the dialogs get from the window.
    TFormServices& services() { return services_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void FormCreate();
    void FormClose();
    // Another page in front: the window's help context and default button are its.
    void tabPagesChange(QTabWidget& tabPages);
    TBitmapPage& pageOf(const TBitmapStuff& slot) const;

    TMainFormDeps deps_;
    TFormServices services_;
    TDM1* dialogs_ = nullptr;
    TGenForm* genForm_ = nullptr;

    // The pages, which own their controls.
    std::unique_ptr<TBitmapPage> animPage_, statPage_;
    std::unique_ptr<TLogoPage> logoPage_;
    std::unique_ptr<THelpPage> helpPage_;
};

}  // namespace glimmerly
