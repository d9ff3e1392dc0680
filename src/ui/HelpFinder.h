// SPDX-License-Identifier: GPL-3.0-or-later
// The help file's "Help Topics" window: its contents (each window's and
// page's topic with its controls' topics under it), its index of keywords
// and its search for words; each entry opens its topic.
#pragma once

#include <cstdint>
#include <functional>

#include "helpfile/help_file.h"

class QWidget;

namespace glimmerly {

// A new top-level window, deleted when closed, not shown yet; `open` shows
// a topic by its context. `file` must outlive the window.
QWidget* MakeHelpFinder(const HelpFile& file, const std::function<void(std::uint32_t)>& open);

}  // namespace glimmerly
