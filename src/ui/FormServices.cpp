// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FormServices.h"

#include "ui/ErrorBox.h"
#include "ui/HelpHook.h"

namespace glimmerly {

// Passes messages, help registration and guarded handlers on to a sink and hook that may each be
// null; nothing is then shown, but a guarded handler still runs.
void TFormServices::watch(QWidget* window) const
{
    if (help_)
        help_->watch(window);
}

void TFormServices::ErrorBox(const std::string& text) const
{
    if (messages_)
        messages_->errorBox(owner_, text);
}

void TFormServices::report(const std::string& text) const
{
    if (messages_)
        messages_->errorReport(owner_, text);
}

void TFormServices::information(const std::string& text) const
{
    if (messages_)
        messages_->information(owner_, text);
}

void TFormServices::guarded(const std::function<void()>& handler) const
{
    // Without a sink, an exception from the handler goes on to the caller.
    if (messages_)
        RunGuarded(*messages_, owner_, handler);
    else
        handler();
}

void TFormServices::reportSettingsWriteError(const std::string& text)
{
    if (settingsErrorShown_)
        return;
    // Set before the sink is tested, so a missing sink uses up the one report too.
    settingsErrorShown_ = true;
    if (messages_)
        messages_->errorReport(owner_, text);
}

}  // namespace glimmerly
