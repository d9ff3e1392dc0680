// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop session check of the window program (see desktop_session.h).
#include "rules/desktop_session.h"

#include <vector>

#include "platform/environment.h"

namespace glimmerly {
namespace {

// Turns environment values into one platform choice, or into the text that explains why there is
// none. CurrentSessionFacts gathers the values, and ChooseDesktopSession builds a list of
// candidates and tests them in order. waylandProblem and x11Problem each return a reason or
// nothing; the first candidate without a reason wins, and the reasons gathered before it become
// the warning. If no candidate is left, they become the failure text. An empty variable counts as
// unset throughout.
bool setAndNotEmpty(const std::optional<std::string>& v) { return v && !v->empty(); }

const char* const kNeeds = "Glimmerly needs an X11 or Wayland desktop session: ";
const char* const kHowToGoOn = "Start it from a desktop session, or do the file work without one with glimmerly-cli "
                               "(see glimmerly-cli --help).\n";
const char* const kNoWaylandPlugin =
    "Qt's Wayland support is not installed (on Debian and Ubuntu the package qt6-wayland brings it)";

std::vector<std::string> splitPlatforms(const std::string& list)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    // Empty entries are dropped: "wayland;;xcb" gives 0 to 7, nothing at 8, then 9 to 12. After
    // the last entry `end` is the list's size, so `start` passes it and the loop ends.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (end > start)
            entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::string waylandName(const SessionFacts& facts)
{
    return setAndNotEmpty(facts.waylandDisplay) ? *facts.waylandDisplay : "wayland-0";
}

// Why the Wayland session cannot be had, or nothing when it can.
std::optional<std::string> waylandProblem(const SessionFacts& facts)
{
    // Tested first, because without the plugin neither a handed-over connection nor a listening
    // socket is of use.
    if (!facts.waylandPluginInstalled)
        return std::string(kNoWaylandPlugin);
    // A connection handed over by its number cannot be looked at before
    // the toolkit takes it.
    if (setAndNotEmpty(facts.waylandSocket))
        return std::nullopt;
    const std::string path = WaylandSocketPath(facts);
    // Empty only for a relative display name without a runtime folder; an absolute name needs
    // none.
    if (path.empty())
        return "the Wayland display \"" + waylandName(facts) + "\" cannot be found: XDG_RUNTIME_DIR is not set";
    // Without a probe function the display counts as reachable; x11Problem treats its own probe
    // the same way.
    if (facts.waylandSocketAccepts && !facts.waylandSocketAccepts(path))
        return "the Wayland display \"" + waylandName(facts) + "\" does not answer (no compositor listens on " + path +
               ")";
    return std::nullopt;
}

std::optional<std::string> x11Problem(const SessionFacts& facts)
{
    if (!setAndNotEmpty(facts.display))
        return std::string("DISPLAY is not set");
    if (facts.canOpenXDisplay && !facts.canOpenXDisplay())
        return "the X display \"" + *facts.display + "\" cannot be reached";
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& p : problems)
        text += (text.empty() ? "" : "; ") + p;
    return text;
}

std::string sessionName(const std::string& platform, const SessionFacts& facts)
{
    if (platform.starts_with("wayland"))
        return "the Wayland display \"" + waylandName(facts) + "\"";
    if (platform == "xcb")
        return "the X display \"" + facts.display.value_or("") + "\"";
    return "the platform \"" + platform + "\"";
}

}  // namespace

// "wayland-0" with the runtime folder "/run/user/1000" gives "/run/user/1000/wayland-0"; a slash
// already at the folder's end is not doubled.
std::string WaylandSocketPath(const SessionFacts& facts)
{
    const std::string name = waylandName(facts);
    if (name.starts_with('/'))
        return name;
    if (!setAndNotEmpty(facts.runtimeDir))
        return {};
    std::string dir = *facts.runtimeDir;
    if (!dir.ends_with('/'))
        dir += '/';
    return dir + name;
}

SessionChoice ChooseDesktopSession(const SessionFacts& facts)
{
    SessionChoice choice;
    std::vector<std::string> candidates;
    // An explicit platform list replaces the detection below entirely, so DISPLAY and
    // WAYLAND_DISPLAY add no candidates to it.
    if (setAndNotEmpty(facts.qpaPlatform)) {
        candidates = splitPlatforms(*facts.qpaPlatform);
    } else {
        // Wayland goes in before X11, and this order decides which is taken when both work. A
        // handed-over socket is enough without a display name.
        if (setAndNotEmpty(facts.waylandDisplay) || setAndNotEmpty(facts.waylandSocket))
            candidates.push_back("wayland");
        if (setAndNotEmpty(facts.display))
            candidates.push_back("xcb");
        if (candidates.empty()) {
            choice.failure = std::string(kNeeds) + "neither DISPLAY nor WAYLAND_DISPLAY is set.\n" + kHowToGoOn;
            return choice;
        }
    }
    std::vector<std::string> problems;
    bool pluginMissing = false;
    for (const std::string& candidate : candidates) {
        // The platform's name, without the options it may carry ("xcb:...").
        const std::string name = candidate.substr(0, candidate.find(':'));
        // Stays empty for a name that is neither Wayland nor xcb, so "offscreen" is accepted
        // without a check. The prefix test also covers variants such as "wayland-egl".
        std::optional<std::string> problem;
        if (name.starts_with("wayland")) {
            problem = waylandProblem(facts);
            // Remembered across candidates, since the advice to install the package belongs in the
            // failure text even if a later candidate failed for another reason.
            pluginMissing = pluginMissing || !facts.waylandPluginInstalled;
        } else if (name == "xcb") {
            problem = x11Problem(facts);
        }
        if (problem) {
            problems.push_back(*problem);
            continue;
        }
        // The whole candidate, options included, goes to the toolkit; the bare `name` serves only
        // the checks and the message.
        choice.platform = candidate;
        if (!problems.empty())
            choice.warning = "Glimmerly: " + joined(problems) + "; it uses " + sessionName(name, facts) + " instead.\n";
        return choice;
    }
    choice.failure = std::string(kNeeds) + joined(problems) + ".\n" +
                     (pluginMissing ? "Install qt6-wayland for Wayland, or start it on an X11 display.\n" : "") +
                     kHowToGoOn;
    return choice;
}

SessionFacts CurrentSessionFacts(bool (*canOpenXDisplay)(), bool (*waylandSocketAccepts)(const std::string&))
{
    SessionFacts facts;
    facts.qpaPlatform = EnvironmentValue("QT_QPA_PLATFORM");
    facts.display = EnvironmentValue("DISPLAY");
    facts.waylandDisplay = EnvironmentValue("WAYLAND_DISPLAY");
    facts.waylandSocket = EnvironmentValue("WAYLAND_SOCKET");
    facts.runtimeDir = EnvironmentValue("XDG_RUNTIME_DIR");
    // The probes are only stored here and run later, when a candidate needs them.
    // waylandPluginInstalled keeps its default of true, so the caller must set it before choosing
    // a session.
    facts.canOpenXDisplay = canOpenXDisplay;
    facts.waylandSocketAccepts = waylandSocketAccepts;
    return facts;
}

}  // namespace glimmerly
