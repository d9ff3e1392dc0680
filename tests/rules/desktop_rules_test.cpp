// SPDX-License-Identifier: GPL-3.0-or-later
// The rules behind the window as a Linux desktop shows it: the help window
// beside the main window, open names on a file system that tells case
// apart, the file dialogs' size, and the start without a desktop session.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fixtures/bmp_builder.h"
#include "rules/desktop_session.h"
#include "rules/file_dialog_rules.h"
#include "rules/placement.h"
#include "settings/ini_file.h"

namespace glimmerly {
namespace {

using test::TempDir;

// Feeds tables of made-up screens, window lists, directory listings and session facts to the
// desktop rules and compares the positions, names, sizes and messages that come back. No window is
// opened: geometry goes in as plain numbers, and the session tests put stub functions in place of
// the X and Wayland probes. Where a setting is saved, it goes through one IniFile and is read
// through a new one on the same path, which also proves that the save reached the disk. The tests
// share no state, so their order does not matter.
TEST(HelpWindowPlacement, BesideTheOwnerThenWhereTheUserLeftIt)
{
    // Rectangles are left, top, width, height. The window goes 8 pixels right of the owner if it
    // fits: 100 + 416 + 8 = 524, and 524 + 460 = 984 is within 1024. Otherwise it goes left, 560 -
    // 8 - 460 = 92, and if that would be negative it sits at the screen's right edge, 800 - 460 =
    // 340. The top follows the owner's, but is pulled up to 768 - 360 = 408 when the window would
    // hang out below.
    const struct {
        const char* what;
        WindowRect owner;
        int w, h, screenW, screenH;
        WindowPos expected;
    } cases[] = {
        {"room on the right", {100, 283, 416, 202}, 460, 360, 1024, 768, {524, 283}},
        {"no room right: left", {560, 100, 416, 202}, 460, 360, 1024, 768, {92, 100}},
        {"room on neither side: at the right edge", {200, 100, 416, 202}, 460, 360, 800, 600, {340, 100}},
        {"room on neither side, centred owner", {304, 283, 416, 202}, 460, 360, 1024, 768, {564, 283}},
        {"kept on the screen from below", {100, 600, 416, 202}, 460, 360, 1024, 768, {524, 408}},
        {"screen smaller than the window", {0, 0, 416, 202}, 460, 360, 400, 300, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BesideWindow(c.owner, c.w, c.h, c.screenW, c.screenH), c.expected) << c.what;

    TempDir dir;
    IniFile ini(dir.file("g.INI"));
    const std::vector<WindowRect> owner{{100, 283, 416, 202}};
    // Nothing is stored yet, so the answer is the plain beside-the-owner place with the default
    // size passed in.
    EXPECT_EQ(RestoreBesidePlacement(ini, "HelpWindow", owner, 460, 360, 1024, 768), (WindowRect{524, 283, 460, 360}));
    // Top 500 lies below the owner's bottom edge, 283 + 202 = 485, so this place covers nothing
    // and must come back unchanged.
    SaveWindowRect(ini, "HelpWindow", {10, 500, 500, 260});
    const IniFile again(dir.file("g.INI"));
    EXPECT_EQ(RestoreBesidePlacement(again, "HelpWindow", owner, 460, 360, 1024, 768), (WindowRect{10, 500, 500, 260}));
    // A remembered place that would cover the main window gives way, its size kept.
    SaveWindowRect(ini, "HelpWindow", {10, 20, 500, 400});
    const IniFile covering(dir.file("g.INI"));
    // The stored rectangle spans 10 to 510 across and 20 to 420 down, which overlaps the owner.
    // The kept width of 500 just fits on the right: 524 + 500 = 1024.
    EXPECT_EQ(RestoreBesidePlacement(covering, "HelpWindow", owner, 460, 360, 1024, 768),
              (WindowRect{524, 283, 500, 400}));
    // A remembered place off the screen is pulled back, as every window's is;
    // with no room beside the main window it stays there.
    EXPECT_EQ(RestoreBesidePlacement(covering, "HelpWindow", owner, 460, 360, 400, 300),
              (WindowRect{-1, -1, 400, 300}));
    // The frame counts: a window that fits below only without its frame goes elsewhere.
    const std::vector<WindowRect> tall{{0, 0, 700, 400}};
    // Nothing is stored under "Fresh". On the right 708 + 460 = 1168 exceeds 1160 and on the left
    // there is no room, so the window goes below at 400 + 8 = 408, where 408 + 360 ends exactly at
    // 768.
    EXPECT_EQ(RestoreBesidePlacement(ini, "Fresh", tall, 460, 360, 1160, 768), (WindowRect{0, 408, 460, 360}));
    // The last two arguments are the frame's extra width and height, so the window needs 464 by
    // 384. Below, 408 + 384 = 792 passes 768, which leaves the right edge at 1160 - 464 = 696. The
    // returned size still excludes the frame.
    EXPECT_EQ(RestoreBesidePlacement(ini, "Fresh", tall, 460, 360, 1160, 768, 4, 24), (WindowRect{696, 0, 460, 360}))
        << "no room below for 384: at the screen's right edge";
}

TEST(HelpWindowPlacement, BesideTheMainWindowAndTheDialogThatAsked)
{
    const WindowRect main{100, 100, 416, 202};
    // The listed windows are cleared as a group: right of the furthest right edge (450 + 300 + 8 =
    // 758), left of the furthest left one (700 - 8 - 460 = 232), or below the lowest bottom (50 +
    // 300 + 8 = 358). The first entry is special. It gives the top, 100 and not the dialog's 120,
    // and it alone is avoided when the group cannot be, so the main window has to come first.
    const struct {
        const char* what;
        std::vector<WindowRect> avoid;
        int screenW, screenH;
        WindowPos expected;
    } cases[] = {
        {"right of both", {main, {150, 150, 300, 300}}, 1280, 1024, {524, 100}},
        {"a dialog further right: right of it", {main, {450, 120, 300, 300}}, 1280, 1024, {758, 100}},
        {"no room on the right: left of both", {{700, 100, 416, 202}, {750, 150, 300, 300}}, 1280, 1024, {232, 100}},
        {"no room on either side: below", {{200, 0, 600, 202}, {250, 50, 400, 300}}, 1000, 1024, {200, 358}},
        {"no room at all: beside the main window", {{0, 0, 416, 202}, {0, 0, 1000, 700}}, 1000, 700, {424, 0}},
    };
    for (const auto& c : cases) {
        const WindowPos at = BesideWindows(c.avoid, 460, 360, c.screenW, c.screenH);
        EXPECT_EQ(at, c.expected) << c.what;
    }
    for (const auto& c : cases) {
        // In this case the dialog fills the whole screen, so an overlap is unavoidable. The skip
        // goes by the start of the case's label, so rewording that label would make the loop below
        // fail.
        if (std::string(c.what).starts_with("no room at all"))
            continue;
        const WindowPos at = BesideWindows(c.avoid, 460, 360, c.screenW, c.screenH);
        for (const WindowRect& r : c.avoid)
            EXPECT_FALSE(Overlaps(r, {at.left, at.top, 460, 360})) << c.what;
    }
}

TEST(OpenNames, TheExtensionsCaseIsFoundOnDisk)
{
    // The directory listing is passed in as data, so these cases need no files. An exact match
    // wins even when another spelling is present.
    const struct {
        const char* typed;
        std::vector<std::string> entries;
        const char* expected;
    } cases[] = {
        {"photo.BMP", {"photo.bmp", "other.BMP"}, "photo.bmp"},
        {"photo.BMP", {"photo.Bmp"}, "photo.Bmp"},
        {"photo.BMP", {"photo.BMP", "photo.bmp"}, "photo.BMP"},
        {"photo.BMP", {"photo.bmp", "photo.bMp"}, ""},  // two candidates: neither is taken
        {"photo.BMP", {"Photo.bmp"}, ""},               // the name itself differs in case
        {"photo.BMP", {"photo.bmp.txt", "photo"}, ""},
        {"photo", {"photo.bmp"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtensionCaseVariant(c.typed, c.entries), c.expected) << c.typed;

    TempDir dir;
    test::WriteBytes(dir.file("photo.bmp"), {1});
    test::WriteBytes(dir.file("LOGO.SYS"), {1});
    // This file and the next must be two separate ones, so the test needs a file system that tells
    // case apart. LOGO.SYS is no candidate for logo.SYS, because the part before the extension
    // differs too.
    test::WriteBytes(dir.file("logo.sys"), {1});
    test::WriteBytes(dir.file("logo.Sys"), {1});
    EXPECT_EQ(ResolveOpenName(dir.file("photo.BMP")), dir.file("photo.bmp"));
    EXPECT_EQ(ResolveOpenName(dir.file("LOGO.SYS")), dir.file("LOGO.SYS"));
    EXPECT_EQ(ResolveOpenName(dir.file("logo.SYS")), dir.file("logo.SYS"));  // two files: the name stays
    // With no match the typed path comes back, not the empty string that ExtensionCaseVariant
    // gives.
    EXPECT_EQ(ResolveOpenName(dir.file("gone.BMP")), dir.file("gone.BMP"));
}

TEST(FileDialogSize, ShowsTheColumnsAndRemembersTheUsersSize)
{
    TempDir dir;
    IniFile ini(dir.file("g.INI"));
    // With nothing stored the size is 760 by 480, cut down to the screen when that is smaller, as
    // in the next check.
    EXPECT_EQ(FileDialogSize(ini, 1024, 768), (DialogSize{760, 480}));
    EXPECT_EQ(FileDialogSize(ini, 640, 400), (DialogSize{640, 400}));
    SaveFileDialogSize(ini, {900, 600});
    EXPECT_EQ(FileDialogSize(IniFile(dir.file("g.INI")), 1024, 768), (DialogSize{900, 600}));
    // A stored size below the minimum is raised when it is read: 10 by 10 becomes 400 by 300.
    SaveFileDialogSize(ini, {10, 10});
    EXPECT_EQ(FileDialogSize(IniFile(dir.file("g.INI")), 1024, 768), (DialogSize{400, 300}));
}

bool reachable() { return true; }
bool unreachable() { return false; }
bool socketAnswers(const std::string&) { return true; }
bool socketDead(const std::string&) { return false; }

// An empty optional means the variable is unset, while "" means it is set but empty. The runtime
// folder is filled in here, so a case that must do without one resets it afterwards.
SessionFacts Facts(std::optional<std::string> qpa, std::optional<std::string> display,
                   std::optional<std::string> wayland, bool (*x)(), bool (*socket)(const std::string&),
                   bool plugin = true)
{
    SessionFacts facts;
    facts.qpaPlatform = std::move(qpa);
    facts.display = std::move(display);
    facts.waylandDisplay = std::move(wayland);
    facts.runtimeDir = "/run/user/1000";
    facts.canOpenXDisplay = x;
    facts.waylandSocketAccepts = socket;
    facts.waylandPluginInstalled = plugin;
    return facts;
}

TEST(DesktopSession, WithoutOneTheProgramSaysWhatIsMissing)
{
    // In the first two cases both probes would answer, so the failure must come from the missing
    // names alone. Where Wayland is asked for by hand, the X display is reachable and the start
    // still fails: a platform named explicitly is not swapped for one that was not named.
    const struct {
        const char* what;
        SessionFacts facts;
        std::vector<const char*> says;
    } cases[] = {
        {"no display at all",
         Facts(std::nullopt, std::nullopt, std::nullopt, &reachable, &socketAnswers),
         {"neither DISPLAY nor WAYLAND_DISPLAY"}},
        {"empty variables count as none", Facts(std::nullopt, "", "", &reachable, &socketAnswers), {"neither DISPLAY"}},
        {"an X display that does not answer",
         Facts(std::nullopt, ":99", std::nullopt, &unreachable, &socketAnswers),
         {"\":99\" cannot be reached"}},
        {"a Wayland socket nobody listens on, and no X display",
         Facts(std::nullopt, std::nullopt, "wayland-7", &reachable, &socketDead),
         {"\"wayland-7\" does not answer", "/run/user/1000/wayland-7"}},
        {"a dead Wayland socket and a dead X display",
         Facts(std::nullopt, ":99", "wayland-7", &unreachable, &socketDead),
         {"\"wayland-7\" does not answer", "\":99\" cannot be reached"}},
        {"no Wayland plugin, and no X display",
         Facts(std::nullopt, std::nullopt, "wayland-0", &reachable, &socketAnswers, false),
         {"qt6-wayland"}},
        {"Wayland asked for by hand, its socket dead",
         Facts("wayland", ":0", "wayland-0", &reachable, &socketDead),
         {"\"wayland-0\" does not answer"}},
        {"a relative Wayland name without a runtime folder",
         [] {
             // The socket stub would accept, but a relative name without a runtime folder gives no
             // path to try.
             SessionFacts f = Facts(std::nullopt, std::nullopt, "wayland-0", &reachable, &socketAnswers);
             f.runtimeDir.reset();
             return f;
         }(),
         {"XDG_RUNTIME_DIR is not set"}},
    };
    for (const auto& c : cases) {
        const SessionChoice choice = ChooseDesktopSession(c.facts);
        // This has to be an ASSERT, since the checks below dereference the optional.
        ASSERT_TRUE(choice.failure) << c.what;
        EXPECT_FALSE(choice.platform) << c.what;
        for (const char* text : c.says)
            EXPECT_NE(choice.failure->find(text), std::string::npos) << c.what << ": " << *choice.failure;
        EXPECT_NE(choice.failure->find("X11 or Wayland"), std::string::npos) << *choice.failure;
        EXPECT_NE(choice.failure->find("glimmerly-cli --help"), std::string::npos) << *choice.failure;
    }
}

TEST(DesktopSession, StartsOnTheSessionThatAnswersAndSaysWhatItPassedOver)
{
    // The offscreen case has two failing probes and no display, yet it is accepted without a
    // warning: a platform that needs neither is taken as named. A list such as "wayland;xcb" does
    // allow the fallback that a single "wayland" does not.
    const struct {
        const char* what;
        SessionFacts facts;
        const char* platform;
        const char* warns;  // nullptr: no warning
    } cases[] = {
        {"an X display", Facts(std::nullopt, ":0", std::nullopt, &reachable, &socketDead), "xcb", nullptr},
        {"a Wayland session, taken before X11", Facts(std::nullopt, ":0", "wayland-0", &unreachable, &socketAnswers),
         "wayland", nullptr},
        {"a dead Wayland socket falls back to X11", Facts(std::nullopt, ":0", "wayland-0", &reachable, &socketDead),
         "xcb", "\"wayland-0\" does not answer"},
        {"no Wayland plugin falls back to X11",
         Facts(std::nullopt, ":0", "wayland-0", &reachable, &socketAnswers, false), "xcb", "qt6-wayland"},
        {"a platform chosen by hand", Facts("offscreen", std::nullopt, std::nullopt, &unreachable, &socketDead),
         "offscreen", nullptr},
        {"a chosen list, tried in its order", Facts("wayland;xcb", ":0", "wayland-0", &reachable, &socketDead), "xcb",
         "does not answer"},
        {"an absolute Wayland socket needs no runtime folder",
         [] {
             SessionFacts f = Facts(std::nullopt, std::nullopt, "/tmp/w/socket", &reachable, &socketAnswers);
             f.runtimeDir.reset();
             return f;
         }(),
         "wayland", nullptr},
    };
    for (const auto& c : cases) {
        const SessionChoice choice = ChooseDesktopSession(c.facts);
        EXPECT_FALSE(choice.failure) << c.what << ": " << choice.failure.value_or("");
        EXPECT_EQ(choice.platform.value_or(""), c.platform) << c.what;
        if (!c.warns) {
            EXPECT_FALSE(choice.warning) << c.what << ": " << choice.warning.value_or("");
            continue;
        }
        ASSERT_TRUE(choice.warning) << c.what;
        EXPECT_NE(choice.warning->find(c.warns), std::string::npos) << c.what << ": " << *choice.warning;
        // This runs for each case that warns, so a new one has to fall back to the display ":0" or
        // this check needs its own column.
        EXPECT_NE(choice.warning->find("the X display \":0\" instead"), std::string::npos) << *choice.warning;
    }
}

TEST(DesktopSession, TheWaylandSocketIsFoundAsTheClientLibraryFindsIt)
{
    // The same facts are changed step by step, so the order of the checks matters. An unset name
    // means wayland-0, the folder's trailing slash is not doubled, an absolute name ignores the
    // folder, and a relative one without a folder gives an empty path.
    SessionFacts facts;
    facts.runtimeDir = "/run/user/7/";
    EXPECT_EQ(WaylandSocketPath(facts), "/run/user/7/wayland-0");
    facts.waylandDisplay = "w-1";
    EXPECT_EQ(WaylandSocketPath(facts), "/run/user/7/w-1");
    facts.waylandDisplay = "/elsewhere/w";
    EXPECT_EQ(WaylandSocketPath(facts), "/elsewhere/w");
    facts.runtimeDir.reset();
    facts.waylandDisplay = "w-1";
    EXPECT_EQ(WaylandSocketPath(facts), "");
}

}  // namespace
}  // namespace glimmerly
