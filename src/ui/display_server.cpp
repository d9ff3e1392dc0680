// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/display_server.h"

#include <QGuiApplication>

#include "display/display_modes.h"

namespace glimmerly {

// Sorts Qt's platform name into a kind of display server. Names beginning with "wayland" count as
// Wayland, and only "xcb" leads to the XWayland question. WindowPositionsKnown skips that question
// and treats every other platform as X11.
DisplayServerKind CurrentDisplayServerKind()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QStringLiteral("wayland")))
        return DisplayServerKind::Wayland;
    if (platform == QStringLiteral("xcb"))
        return DisplayIsXWayland() ? DisplayServerKind::XWayland : DisplayServerKind::X11;
    return DisplayServerKind::Other;
}

bool WindowPositionsKnown()
{
    const bool wayland = QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    return ReportsWindowPositions(wayland ? DisplayServerKind::Wayland : DisplayServerKind::X11);
}

}  // namespace glimmerly
