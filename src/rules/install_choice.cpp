// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/install_choice.h"

#include "diskimage/install_logo.h"
#include "platform/paths.h"
#include "rules/page_decisions.h"

namespace glimmerly {

// Turns the loaded logo and the static bitmap into an ordered list of screens, from which the
// other functions decide whether to ask and how to word the question. The logo comes first when it
// has a file name, and a still bitmap adds two entries that share one file, so the list holds zero
// to three entries.
std::vector<InstallChoice> InstallChoices(const TBitmapStuff& logo, const TBitmapStuff& statStuff)
{
    std::vector<InstallChoice> choices;
    if (!logo.FileName.empty())
        choices.push_back({kStartupLogoName, logo.FileName, "&Start-up logo (LOGO.SYS)"});
    if (IsStillScreen(statStuff)) {
        // The same words as the static page's own menu entries.
        choices.push_back({kWaitScreenName, statStuff.FileName, "&Wait screen (LOGOW.SYS)"});
        choices.push_back({kShutdownScreenName, statStuff.FileName, "Shut-&down screen (LOGOS.SYS)"});
    }
    return choices;
}

// A still bitmap without a logo already gives two entries, so it asks too.
bool InstallAsksWhich(const std::vector<InstallChoice>& choices) { return choices.size() > 1; }

std::string InstallWhichQuestion(const std::vector<InstallChoice>& choices)
{
    std::string text = "Which screen should be written into the disk image?\n";
    for (const InstallChoice& c : choices) {
        // Any name other than the first two gets the last wording, so a new screen needs its own
        // case here.
        const std::string what = c.screenName == kStartupLogoName ? "the start-up logo"
                                 : c.screenName == kWaitScreenName
                                     ? "the screen while Windows shuts down (\"please wait\")"
                                     : "the screen once it is safe to turn off";
        text += "\n" + c.screenName + ": " + what + ", from " + BaseNameOf(c.file);
    }
    return text;
}

}  // namespace glimmerly
