// SPDX-License-Identifier: GPL-3.0-or-later
// What Install on the logo page may write into a disk image: the loaded
// logo as the start-up screen, and a still bitmap chosen on the static page
// as either screen Windows shows while it shuts down; and the question that
// asks which, when there is more than the logo alone.
#pragma once

#include <string>
#include <vector>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

struct InstallChoice {
    std::string screenName;  // LOGO.SYS, LOGOW.SYS or LOGOS.SYS
    std::string file;        // what is written as it
    std::string button;      // its button in the question, with its Alt letter
};

// The loaded logo as LOGO.SYS; a 320x400 256-colour bitmap on the static
// page as LOGOW.SYS ("please wait while shutting down") and LOGOS.SYS
// ("safe to turn off"). Install is offered while this is not empty.
std::vector<InstallChoice> InstallChoices(const TBitmapStuff& logo, const TBitmapStuff& statStuff);

// True when Install asks which screen to write: with a still bitmap there
// is more than one answer. The logo alone is written without asking.
bool InstallAsksWhich(const std::vector<InstallChoice>& choices);

// The question, naming each choice's file: its buttons are the choices'
// buttons and Cancel.
std::string InstallWhichQuestion(const std::vector<InstallChoice>& choices);

}  // namespace glimmerly
