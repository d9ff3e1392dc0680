// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform_plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace glimmerly {

bool WaylandPluginInstalled()
{
    // The folders the toolkit looks in: the one QT_QPA_PLATFORM_PLUGIN_PATH
    // names, and "platforms" below each library path (its own plugin folder
    // and QT_PLUGIN_PATH's).
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << own;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    return false;
}

}  // namespace glimmerly
