// SPDX-License-Identifier: GPL-3.0-or-later
// Help contexts carried by widgets, as every window and most controls have
// one: what F1, Shift+F1 and the help button ask the help file for.
#pragma once

#include <cstdint>

class QWidget;

namespace glimmerly {

void SetHelpContext(QWidget* widget, std::uint32_t context);
std::uint32_t HelpContextOf(const QWidget* widget);  // 0: none of its own
// The context of the widget or of its nearest enclosing widget that has one.
std::uint32_t NearestHelpContext(const QWidget* widget);

}  // namespace glimmerly
