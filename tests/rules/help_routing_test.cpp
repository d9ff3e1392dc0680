// SPDX-License-Identifier: GPL-3.0-or-later
// The help hook's routing: which requests show a control's pop-up and
// which open a window's or page's topic, and what F1 is.
#include <gtest/gtest.h>

#include "rules/help_routing.h"

namespace glimmerly {

// A help context in a failure message: its number, as the help file has it.
void PrintTo(THelpContext context, std::ostream* os) { *os << ContextNumber(context); }

namespace {

TEST(HelpRouting, HandleHelpCases)
{
    struct Case {
        std::uint16_t command;
        std::uint32_t data;
        bool f1;
        THelpContext window;
        HelpRouting expected;
        bool f1After;
    };
    const Case cases[] = {
        // Commands other than pop-ups go on unchanged.
        {HELP_FINDER, 0, false, THelpContext::AnimationPage, {true, std::nullopt}, false},
        {HELP_QUIT, 0, true, THelpContext::AnimationPage, {true, std::nullopt}, true},
        {HELP_CONTEXT,
         ContextNumber(THelpContext::StaticPage),
         false,
         THelpContext::AnimationPage,
         {true, std::nullopt},
         false},
        // F1: the focused window's (page's) topic, whatever the control.
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::StatChoose),
         true,
         THelpContext::StaticPage,
         {false, THelpContext::StaticPage},
         false},
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::InfoHeader),
         true,
         THelpContext::BitmapInfoWindow,
         {false, THelpContext::BitmapInfoWindow},
         false},
        // The help button on a control: its pop-up.
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::StatChoose),
         false,
         THelpContext::StaticPage,
         {true, std::nullopt},
         false},
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::AnimChoose),
         false,
         THelpContext::AnimationPage,
         {true, std::nullopt},
         false},
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::PaletteCancel),
         false,
         THelpContext::PaletteWindow,
         {true, std::nullopt},
         false},
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::GenShape),
         false,
         THelpContext::GeneratorWindow,
         {true, std::nullopt},
         false},
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::LogoDetails),
         false,
         THelpContext::LogoPage,
         {true, std::nullopt},
         false},
        // ... on a page or window background: its full topic.
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::StaticPage),
         false,
         THelpContext::StaticPage,
         {false, THelpContext::StaticPage},
         false},
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::AnimationPage),
         false,
         THelpContext::AnimationPage,
         {false, THelpContext::AnimationPage},
         false},
        {HELP_CONTEXTPOPUP,
         ContextNumber(THelpContext::GeneratorWindow),
         false,
         THelpContext::GeneratorWindow,
         {false, THelpContext::GeneratorWindow},
         false},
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
