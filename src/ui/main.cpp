// SPDX-License-Identifier: GPL-3.0-or-later
// Glimmerly's entry: the application, the settings file's place, the main
// window (whose creation reads the settings, tests the display, installs
// help, wires the slots and places the window), then the dialogs module and
// the generator dialog, then the message loop until the main window closes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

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

namespace {

const char* const kUsage =
    "Usage: glimmerly [OPTION]... [LOGO.SYS | ANIMATION [STATIC]]\n"
    "Makes animated Windows 95 start-up logos.\n"
    "\n"
    "Files given open where they belong: a logo (.SYS) on the \"Logo bitmap\" page as\n"
    "Load opens it, the first picture on the \"Animation bitmap\" page and a second on\n"
    "the \"Static bitmap\" page, as Choose opens a 256-colour bitmap; any other picture\n"
    "(PNG, JPEG, GIF, WebP, other bitmaps) goes through the import dialog.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "  --             what follows are files, even when they start with \"-\"\n"
    "The toolkit's own options (-platform NAME, -display DISPLAY, -style NAME) are taken too.\n"
    "\n"
    "The file work without a display: glimmerly-cli --help.\n";

// --help and --version are answered before the toolkit starts, so they
// need no display.
bool AnswersAlone(int argc, char** argv, int& exitCode)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("glimmerly " GLIMMERLY_VERSION "\n", stdout);
            exitCode = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace glimmerly;
    if (int exitCode = 0; AnswersAlone(argc, argv, exitCode))
        return exitCode;
    // Without a session the toolkit would abort with a message about
    // reinstalling; say what is missing, and where the file work goes on.
    if (const auto missing = NoDesktopSessionMessage(CurrentSessionFacts(&DisplayCanBeOpened))) {
        std::fputs(missing->c_str(), stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmerly"));

    // What the toolkit left of the command line (it takes its own options).
    std::vector<std::string> files;
    bool optionsEnded = false;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const std::string arg = arguments[i].toStdString();
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "glimmerly: unknown option \"%s\"\n\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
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
    // Once the window is up, so that a refusal's message has it to stand on.
    if (!files.empty())
        QTimer::singleShot(0, &mainForm, [&mainForm, files] { mainForm.OpenFiles(files); });
    return QApplication::exec();
}
