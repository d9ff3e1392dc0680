// SPDX-License-Identifier: GPL-3.0-or-later
// The two text files of a Plymouth theme: the descriptor that names the
// script plugin, and the script that shows the pictures the theme writer
// made: on black, centred, at the largest whole multiple that fits (or
// filling the largest 4:3 rectangle), one tick every 100 ms, with Plymouth's
// messages and password prompts written below the picture.
#pragma once

#include <string>
#include <vector>

#include "slots/screen_shape.h"

namespace glimmerly {

// One picture of a theme (the logo, or a shutdown screen) as its files lie:
// KEY-K.png, the whole picture at tick 0 enlarged K times (written only when
// only part of it moves), and KEY-K-T.png, the band of rows that moves at
// tick T, for K from 1 to maxMultiple and T from 0 to ticks - 1.
struct ThemePicture {
    std::string key;  // "logo", "wait", "shutdown"
    int width = 640;  // of the picture at K = 1
    int height = 400;
    int ticks = 1;    // ticks in one cycle; 1 for a picture that never changes
    int bandTop = 0;  // the rows that change, at K = 1
    int bandRows = 400;
    int maxMultiple = 1;                              // the largest K written
    bool still() const { return bandRows < height; }  // whether KEY-K.png is written
    // For the 4:3 fill, which Plymouth scales itself: the largest area in
    // screen pixels the scaled picture may take within the memory bound.
    long long largestArea = 0;
};

// NAME.plymouth for the theme `name` installed in /usr/share/plymouth/themes/NAME.
std::string ThemeDescriptor(const std::string& name, const std::string& logoName);

// The first line of every descriptor this program writes; a theme folder
// whose descriptor starts otherwise is not one of ours to replace or remove.
constexpr const char* kDescriptorMark = "# Made by Glimmerly";

// NAME.script: `logo` at boot; in shutdown and reboot mode `wait` when it
// has a key (else the logo), and `shutdown`, when it has one, once Plymouth
// is told to quit.
std::string ThemeScript(const ThemePicture& logo, const ThemePicture& wait, const ThemePicture& shutdown,
                        ScreenShape shape);

}  // namespace glimmerly
