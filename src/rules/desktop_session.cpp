// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop session check of the window program (see desktop_session.h).
#include "rules/desktop_session.h"

#include "platform/environment.h"

namespace glimmerly {
namespace {

bool setAndNotEmpty(const std::optional<std::string>& v) { return v && !v->empty(); }

const char* const kHowToGoOn = "Start it from a desktop session, or do the file work without one with glimmerly-cli "
                               "(see glimmerly-cli --help).\n";

}  // namespace

std::optional<std::string> NoDesktopSessionMessage(const SessionFacts& facts)
{
    if (setAndNotEmpty(facts.qpaPlatform) || setAndNotEmpty(facts.waylandDisplay))
        return std::nullopt;
    if (!setAndNotEmpty(facts.display))
        return std::string("Glimmerly needs an X11 or Wayland desktop session: neither DISPLAY nor WAYLAND_DISPLAY "
                           "is set.\n") +
               kHowToGoOn;
    if (facts.canOpenXDisplay && !facts.canOpenXDisplay())
        return "Glimmerly needs an X11 or Wayland desktop session: the X display \"" + *facts.display +
               "\" cannot be reached.\n" + kHowToGoOn;
    return std::nullopt;
}

SessionFacts CurrentSessionFacts(bool (*canOpenXDisplay)())
{
    SessionFacts facts;
    facts.qpaPlatform = EnvironmentValue("QT_QPA_PLATFORM");
    facts.display = EnvironmentValue("DISPLAY");
    facts.waylandDisplay = EnvironmentValue("WAYLAND_DISPLAY");
    facts.canOpenXDisplay = canOpenXDisplay;
    return facts;
}

}  // namespace glimmerly
