// SPDX-License-Identifier: GPL-3.0-or-later
// Glimmerly's entry: the application, the settings file's place, the main
// window (whose creation reads the settings, tests the display, installs
// help, wires the slots and places the window), then the dialogs module and
// the generator dialog, then the message loop until the main window closes.
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include "display/display_modes.h"
#include "platform/executable_path.h"
#include "platform/unix_socket.h"
#include "ui/DM1.h"
#include "ui/ErrorBox.h"
#include "ui/GenForm.h"
#include "ui/HelpHook.h"
#include "ui/HelpViewer.h"
#include "ui/MainForm.h"
#include "ui/artwork.h"
#include "ui/command_line.h"
#include "ui/display_server.h"
#include "ui/platform_plugins.h"
#include "ui/readable_palette.h"
#include "rules/desktop_session.h"
#include "helpfile/help_file.h"
#include "settings/settings.h"

namespace {

// --help and --version are answered before the toolkit starts, so they
// need no display.
bool AnswersAlone(const glimmerly::GlimmerlyCommandLine& line)
{
    if (line.action == glimmerly::GlimmerlyCommandLine::Help)
        std::fputs(glimmerly::kGlimmerlyUsage, stdout);
    else if (line.action == glimmerly::GlimmerlyCommandLine::Version)
        std::fputs("glimmerly " GLIMMERLY_VERSION "\n", stdout);
    else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace glimmerly;
    if (AnswersAlone(ReadGlimmerlyCommandLine(std::vector<std::string>(argv + 1, argv + argc))))
        return 0;
    // Without a session (a dead display, or no plugin for it) the toolkit
    // would abort with a message about reinstalling; say what is missing,
    // and where the file work goes on, or start on the session that works.
    SessionFacts facts = CurrentSessionFacts(&DisplayCanBeOpened, &UnixSocketAccepts);
    facts.waylandPluginInstalled = WaylandPluginInstalled();
    const SessionChoice session = ChooseDesktopSession(facts);
    if (session.failure) {
        std::fputs(session.failure->c_str(), stderr);
        return 1;
    }
    if (session.warning)
        std::fputs(session.warning->c_str(), stderr);
    if (session.platform)
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*session.platform));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmerly"));
    KeepDisabledTextReadable(app);

    // What the toolkit left of the command line (it takes its own options),
    // in the bytes the system gave.
    std::vector<std::string> args;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(QFile::encodeName(arguments[i]).toStdString());
    const GlimmerlyCommandLine line = ReadGlimmerlyCommandLine(args);
    if (line.action == GlimmerlyCommandLine::UnknownOption) {
        // What was wrong and where the help is; the whole help would bury that line.
        std::fprintf(stderr, "glimmerly: unknown option %s\nTry 'glimmerly --help' for more information.\n",
                     line.unknown.c_str());
        return 2;
    }
    const std::vector<std::string>& files = line.files;
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(DrawGlimmerlyIcon(64))));

    std::string exe = ExecutablePath();
    if (exe.empty())
        exe = QApplication::applicationFilePath().toStdString();
    const std::string iniFileName = IniFileName(exe);

    TQtMessageSink messages;
    TQtHelpViewer viewer(HelpFileName(exe), messages);
    THelpHook help(viewer);

    // Only an X server of its own can answer the display test; XWayland,
    // Wayland and offscreen are answered by their kind.
    TMainFormDeps deps;
    deps.iniFileName = iniFileName;
    deps.displayServer = CurrentDisplayServerKind();
    deps.canSwitchTo640x400 = [] { return DisplayCanSwitchTo640x400(); };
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
    // Once the window is up, so that a refusal's message has it to stand on.
    if (!files.empty())
        QTimer::singleShot(0, &mainForm, [&mainForm, files] { mainForm.OpenFiles(files); });
    return QApplication::exec();
}
