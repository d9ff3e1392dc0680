// SPDX-License-Identifier: GPL-3.0-or-later
// What a file dropped on the main window does: a bitmap dropped on the
// animation or static page is chosen for that slot, another picture (PNG,
// JPEG, GIF, WebP) dropped there is imported for it, a logo dropped on the
// logo page is loaded; a logo dropped on a bitmap page goes to the logo
// page, and a bitmap dropped on the logo page to the animation page, as
// Load and Choose would take them there; a folder goes the same way, so that the reader says
// what it is; anything else is refused with a message and changes nothing.
#pragma once

#include <string>
#include <vector>

namespace glimmerly {

enum class DropPage { Animation, Static, Logo, Help };

struct DropDecision {
    enum Kind { Choose, Import, Load, Refuse } kind = Refuse;
    std::string path;     // Choose, Import, Load: the file
    std::string message;  // Refuse: what to tell the user, naming the file
    // The page that takes the file: the one it was dropped on, or the
    // logo page for a logo, the animation page for a bitmap on the logo page.
    DropPage target = DropPage::Help;
    // Set when the file goes to another page: what to tell the user once
    // that page has taken it.
    std::string notice;
};

// `localFiles` are the dropped items that are local files; `otherItems`
// counts the rest (web addresses, text).
DropDecision DecideDrop(DropPage page, const std::vector<std::string>& localFiles, int otherItems);

}  // namespace glimmerly
