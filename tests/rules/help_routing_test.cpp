// SPDX-License-Identifier: GPL-3.0-or-later
// The help hook's routing: which requests show a control's pop-up and
// which open a window's or page's topic, and what F1 is.
#include <gtest/gtest.h>

#include "rules/help_routing.h"

namespace glimmerly {
namespace {

TEST(HelpRouting, HandleHelpCases)
{
    struct Case {
        std::uint16_t command;
        std::uint32_t data;
        bool f1;
        std::uint32_t window;
        HelpRouting expected;
        bool f1After;
    };
    const Case cases[] = {
        // Commands other than pop-ups go on unchanged.
        {HELP_FINDER, 0, false, 33, {true, std::nullopt}, false},
        {HELP_QUIT, 0, true, 33, {true, std::nullopt}, true},
        {HELP_CONTEXT, 34, false, 33, {true, std::nullopt}, false},
        // F1: the focused window's (page's) topic, whatever the control.
        {HELP_CONTEXTPOPUP, 7, true, 34, {false, 34u}, false},
        {HELP_CONTEXTPOPUP, 21, true, 37, {false, 37u}, false},
        // The help button on a control: its pop-up.
        {HELP_CONTEXTPOPUP, 7, false, 34, {true, std::nullopt}, false},
        {HELP_CONTEXTPOPUP, 1, false, 33, {true, std::nullopt}, false},
        {HELP_CONTEXTPOPUP, 32, false, 38, {true, std::nullopt}, false},
        {HELP_CONTEXTPOPUP, 40, false, 39, {true, std::nullopt}, false},
        {HELP_CONTEXTPOPUP, 50, false, 35, {true, std::nullopt}, false},
        // ... on a page or window background: its full topic.
        {HELP_CONTEXTPOPUP, 34, false, 34, {false, 34u}, false},
        {HELP_CONTEXTPOPUP, 33, false, 33, {false, 33u}, false},
        {HELP_CONTEXTPOPUP, 39, false, 39, {false, 39u}, false},
    };
    for (const Case& c : cases) {
        bool f1 = c.f1;
        EXPECT_EQ(HandleHelp(c.command, c.data, f1, c.window), c.expected) << c.command << "/" << c.data;
        EXPECT_EQ(f1, c.f1After) << c.command << "/" << c.data;
    }
}

TEST(HelpRouting, F1PressedOnlyForPlainF1)
{
    EXPECT_TRUE(F1PressedAfterKey(true, false, false, false));
    EXPECT_FALSE(F1PressedAfterKey(true, true, false, false));
    EXPECT_FALSE(F1PressedAfterKey(true, false, true, false));
    EXPECT_FALSE(F1PressedAfterKey(true, false, false, true));
    EXPECT_FALSE(F1PressedAfterKey(false, false, false, false));
}

}  // namespace
}  // namespace glimmerly
