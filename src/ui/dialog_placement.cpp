// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialog_placement.h"

#include "settings/ini_file.h"
#include "rules/placement.h"
#include "ui/FormServices.h"
#include "ui/display_server.h"
#include "ui/window_placement.h"

namespace glimmerly {

// Restores a dialog's position from its section of the settings file and writes it back when the
// dialog ends. TPlacedDialog drives it: FormCreate places the window, and done saves through
// FormClose before QDialog ends the dialog. The constructor does not call FormCreate, which must
// wait until the size is set, because the placement uses that size.
TDialogPlacement::TDialogPlacement(QWidget& dialog, TFormServices& services, const char* formName)
    : dialog_(dialog), services_(services), section_(PlacementSection(formName))
{
}

void TDialogPlacement::place(bool againWhenFramed)
{
    PlaceWindow(dialog_, services_.iniFileName(), section_, againWhenFramed);
}

void TDialogPlacement::save(const std::function<void(IniFile&)>& more)
{
    try {
        IniFile ini(services_.iniFileName());
        if (more)
            more(ini);
        // Where the system cannot say where the dialog is, the remembered
        // place stays as it was; the dialog's own settings are still saved.
        if (WindowPositionsKnown()) {
            const WindowRect frame = OuterFrame(dialog_);
            SavePlacement(ini, section_, {frame.left, frame.top});
        } else if (more) {
            ini.save();
        }
    } catch (const IniWriteError& e) {
        services_.reportSettingsWriteError(e.what());
    }
}

void TDialogPlacement::saveOnce()
{
    if (saved_)
        return;
    // Set before save() runs, so a second call that arrives while the first is still running
    // returns at once.
    saved_ = true;
    save();
}

TPlacedDialog::TPlacedDialog(QWidget* owner, TFormServices& services, const char* formName)
    : QDialog(owner), services_(services), placement_(*this, services, formName)
{
}

void TPlacedDialog::FormCreate()
{
    services_.watch(this);
    placement_.place();
}

void TPlacedDialog::FormClose() { placement_.saveOnce(); }

void TPlacedDialog::done(int result)
{
    // Every way out (OK, Cancel, Escape, the close box) passes here.
    FormClose();
    QDialog::done(result);
}

}  // namespace glimmerly
