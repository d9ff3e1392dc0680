// SPDX-License-Identifier: GPL-3.0-or-later
// Glimmerly's entry: the application, the settings file's place, the main
// window (whose creation reads the settings, tests the display, installs
// help, wires the slots and places the window), then the dialogs module and
// the generator dialog, then the message loop until the main window closes.
#include <cstdio>

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "display/display_modes.h"
#include "platform/executable_path.h"
#include "ui/DM1.h"
#include "ui/ErrorBox.h"
#include "ui/GenForm.h"
#include "ui/HelpHook.h"
#include "ui/HelpViewer.h"
#include "ui/MainForm.h"
#include "ui/artwork.h"
#include "rules/desktop_session.h"
#include "helpfile/help_file.h"
#include "settings/settings.h"

int main(int argc, char** argv)
{
    using namespace glimmerly;
    // Without a session the toolkit would abort with a message about
    // reinstalling; say what is missing, and where the file work goes on.
    if (const auto missing = NoDesktopSessionMessage(CurrentSessionFacts(&DisplayCanBeOpened))) {
        std::fputs(missing->c_str(), stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmerly"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(DrawGlimmerlyIcon(64))));

    std::string exe = ExecutablePath();
    if (exe.empty())
        exe = QApplication::applicationFilePath().toStdString();
    const std::string iniFileName = IniFileName(exe);

    TQtMessageSink messages;
    TQtHelpViewer viewer(HelpFileName(exe), messages);
    THelpHook help(viewer);

    // Only an X server can answer the display questions; elsewhere (Wayland,
    // offscreen) the answer is "cannot".
    const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
    TMainFormDeps deps;
    deps.iniFileName = iniFileName;
    deps.canSwitchTo640x400 = [x11] { return x11 && DisplayCanSwitchTo640x400(); };
    deps.messages = &messages;
    deps.help = &help;
    deps.genFileName = [exe] { return ProgramFilePath(exe, "Glimmerly_gen.bmp"); };
    TMainForm mainForm(deps);
    viewer.setPlacement(iniFileName, &mainForm);

    TQtFileDialogRunner dialogRunner(iniFileName);
    TDM1 dm1(dialogRunner);
    mainForm.setDialogs(&dm1);

    // Hidden until Generate; it keeps its choices for the whole run.
    TGenForm genForm(&mainForm, mainForm.services());
    mainForm.setGenForm(&genForm);

    mainForm.show();
    return QApplication::exec();
}
