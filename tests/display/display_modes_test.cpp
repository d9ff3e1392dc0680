// SPDX-License-Identifier: GPL-3.0-or-later
// Without an X display the display questions answer "cannot" and no mode
// change is made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "display/display_modes.h"

namespace glimmerly {
namespace {

TEST(DisplayModes, NoDisplayMeansCannot)
{
    const char* old = std::getenv("DISPLAY");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("DISPLAY", ":4711", 1);  // no server answers there
    EXPECT_FALSE(DisplayCanSwitchTo640x400());
    {
        DisplayModeChange change;
        EXPECT_FALSE(change.active());
    }
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace
}  // namespace glimmerly
