// SPDX-License-Identifier: GPL-3.0-or-later
// Installing and uninstalling a theme. plymouth-set-default-theme is a
// shell script that splits its paths on spaces, so a root other than "/"
// reaches it only as /proc/self/fd/3, the root folder we hold open.
#include "plymouth/theme_install.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/durable_file.h"
#include "platform/file_status.h"
#include "platform/folder_list.h"
#include "platform/folder_swap.h"
#include "platform/io_error.h"
#include "platform/make_folders.h"
#include "platform/paths.h"
#include "platform/run_program.h"
#include "platform/text.h"
#include "plymouth/theme_name.h"
#include "plymouth/theme_writer.h"

namespace glimmerly {
namespace {

// Installs a theme folder under a root, makes it the default through plymouth-set-default-theme,
// and undoes both. InstallTheme notes the current default, builds a complete copy under a
// temporary name, puts it in place and only then runs the chooser. The noted default travels in
// the copy's record file, which UninstallTheme reads to choose what to put back before it deletes
// the folder. Names read from the chooser or from a record pass PlausibleThemeName first, and an
// unusable one is treated as no name.
bool IsSystemRoot(const std::string& root) { return root.empty() || root == "/"; }

std::string Under(const std::string& root, const std::string& path)
{
    if (IsSystemRoot(root))
        return path;
    // One closing slash is dropped, since each path brings its own: "/mnt/" and "/etc" give
    // "/mnt/etc".
    return (root.back() == '/' ? root.substr(0, root.size() - 1) : root) + path;
}

// A name another program wrote into the configuration, let through only
// when it could do no harm as an argument of the theme chooser.
bool PlausibleThemeName(const std::string& name)
{
    // The chooser would read a leading hyphen as an option and "default" as --reset. The rule is
    // otherwise wider than ThemeNameProblem's, because other programs' themes may use capitals,
    // "_" and ".".
    if (name.empty() || name.front() == '-' || name == "default")
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok)
            return false;
    }
    // The name also becomes a folder under the themes folder, where "." and ".." would lead
    // elsewhere.
    return name != "." && name != "..";
}

// The theme chooser run on `root` with `arguments`.
ProgramRun RunThemeChooser(const std::string& root, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"plymouth-set-default-theme"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (IsSystemRoot(root))
        return RunProgram(argv, EnvironmentWith({"PLYMOUTH_"}, {}));
    // Must stay alive until RunProgram returns, because the chooser's three paths lead through
    // this descriptor.
    const HeldFolder held(root);
    const std::string via = "/proc/self/fd/3";
    return RunProgram(argv,
                      EnvironmentWith({"PLYMOUTH_"}, {"PLYMOUTH_DATADIR=" + via + "/usr/share",
                                                      "PLYMOUTH_CONFDIR=" + via + "/etc/plymouth/",
                                                      "PLYMOUTH_POLICYDIR=" + via + "/usr/share/plymouth/"}),
                      {held.fd()});
}

void RunChooserOrThrow(const std::string& root, const std::vector<std::string>& arguments)
{
    const ProgramRun run = RunThemeChooser(root, arguments);
    if (!run.started)
        throw ThemeInstallError("plymouth-set-default-theme could not be started: install the package plymouth");
    if (run.exitStatus != 0)
        throw ThemeInstallError("plymouth-set-default-theme failed: " +
                                Trim(run.err.empty() ? run.out : run.err, " \t\r\n"));
}

std::string CurrentDefault(const std::string& root)
{
    // Without arguments the chooser prints the current default. A failed run or an implausible
    // name gives "", while a chooser that cannot be started throws.
    const ProgramRun run = RunThemeChooser(root, {});
    if (!run.started)
        throw ThemeInstallError("plymouth-set-default-theme could not be started: install the package plymouth");
    const std::string name = Trim(run.out, " \t\r\n");
    return run.exitStatus == 0 && PlausibleThemeName(name) ? name : std::string();
}

std::string RecordedDefault(const std::string& folder)
{
    // A missing record, an empty one and an implausible name all come back as "", which
    // uninstalling answers with --reset.
    const auto bytes = ReadFileIfPresent(folder + "/" + kPreviousDefaultFile);
    if (!bytes)
        return {};
    const std::string name = Trim(std::string(bytes->begin(), bytes->end()), " \t\r\n");
    return PlausibleThemeName(name) ? name : std::string();
}

bool LabelPluginMissing()
{
    const ProgramRun run = RunProgram({"plymouth", "--get-splash-plugin-path"}, EnvironmentWith({}, {}));
    if (!run.succeeded())
        return true;
    // The file name is joined on without a slash, so the printed path has to end in one.
    return !FileExists(Trim(run.out, " \t\r\n") + "label.so");
}

}  // namespace

std::string ThemesFolderIn(const std::string& root) { return Under(root, "/usr/share/plymouth/themes"); }

std::string PlymouthConfigIn(const std::string& root) { return Under(root, "/etc/plymouth/plymouthd.conf"); }

ThemeInstalled InstallTheme(const std::string& themeFolder, const std::string& root)
{
    // Closing slashes go first so that the last part is the theme's name: "out/logo//" becomes
    // "out/logo". A lone "/" is kept.
    std::string source = themeFolder;
    while (source.size() > 1 && source.back() == '/')
        source.pop_back();
    const std::string name = BaseNameOf(source);
    if (ThemeNameProblem(name) || !IsRealFolder(source) || !IsOurThemeFolder(source, name))
        throw ThemeInstallError(ShownName(source) + " is no theme folder made by Glimmerly");
    if (!IsSystemRoot(root) && !IsRealFolder(root))
        throw ThemeInstallError("The root " + ShownName(root) + " is no folder");

    const std::string themes = ThemesFolderIn(root);
    const std::string target = themes + "/" + name;
    // Settled before anything is written: a taken name is replaced only when it is a real folder
    // holding our descriptor.
    if (NameTaken(target) && !(IsRealFolder(target) && IsOurThemeFolder(target, name)))
        throw ThemeInstallError(ShownName(target) + " is there already and is no theme made by Glimmerly");

    ThemeInstalled installed;
    // Read before the swap, which replaces the old record. When "logo" is reinstalled while it is
    // the default, the name recorded earlier, say "spinner", is carried over; otherwise the theme
    // would be recorded as its own predecessor.
    installed.previousDefault = CurrentDefault(root);
    if (installed.previousDefault == name)
        installed.previousDefault = RecordedDefault(target);

    if (!MakeFolders(themes))
        throw IoError::fromErrno(ENOENT, themes);
    // The copy is filled under another name, so a failure while copying leaves an earlier install
    // of the theme as it was.
    const std::string fresh = MakeFolderBeside(target);
    try {
        for (const std::string& entry : FolderEntries(source)) {
            // A source that was itself installed carries a record of its own; this install writes
            // a new one under the same name below.
            if (entry == kPreviousDefaultFile)
                continue;
            const auto bytes = ReadFileIfPresent(source + "/" + entry);
            if (!bytes)
                throw IoError::fromErrno(ENOENT, source + "/" + entry);
            WriteNewFile(fresh + "/" + entry, *bytes, 0644);
        }
        // With no previous default the file holds just a newline, which RecordedDefault trims to
        // "".
        const std::string record = installed.previousDefault + "\n";
        WriteNewFile(fresh + "/" + kPreviousDefaultFile,
                     std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()),
                     0644);
        // One flush for all the files before the folder takes its name.
        SyncFileSystemOf(fresh);
        PutFolderInPlace(fresh, target);
    } catch (...) {
        // A failed clean-up is swallowed here so that the throw below still reports the error that
        // stopped the install.
        try {
            RemoveFlatFolder(fresh);
        } catch (const IoError&) {
        }
        throw;
    }
    // The chooser has to find the theme in the root, so the folder takes its name first. This lies
    // outside the try block: if the chooser fails, the installed folder stays.
    RunChooserOrThrow(root, {name});
    installed.folder = target;
    installed.labelPluginMissing = LabelPluginMissing();
    return installed;
}

ThemeUninstalled UninstallTheme(const std::string& name, const std::string& root)
{
    // Checked before the name becomes part of a path whose folder is deleted below.
    if (const auto problem = ThemeNameProblem(name))
        throw ThemeInstallError(*problem);
    const std::string folder = ThemesFolderIn(root) + "/" + name;
    if (!IsRealFolder(folder) || !IsOurThemeFolder(folder, name))
        throw ThemeInstallError("No theme " + name + " made by Glimmerly is installed in " +
                                ShownName(ThemesFolderIn(root)));
    ThemeUninstalled done;
    // If another theme has become the default since, it is left alone and restoredDefault stays
    // "".
    if (CurrentDefault(root) == name) {
        const std::string previous = RecordedDefault(folder);
        const std::string previousFolder = ThemesFolderIn(root) + "/" + previous;
        // The recorded theme may have been removed meanwhile, so its descriptor must still exist.
        // If "spinner" was recorded but spinner/spinner.plymouth is gone, the chooser resets to
        // its own default instead.
        if (!previous.empty() && previous != name && FileExists(previousFolder + "/" + previous + ".plymouth")) {
            RunChooserOrThrow(root, {previous});
            done.restoredDefault = previous;
        } else {
            RunChooserOrThrow(root, {"--reset"});
            // The chooser picks the theme on a reset, so it is asked which one it took.
            done.restoredDefault = CurrentDefault(root);
        }
    }
    // Comes last: if the chooser throws above, the folder and its record are still there for
    // another try, and the default does not point at a deleted theme.
    RemoveFlatFolder(folder);
    return done;
}

void UpdateInitramfs()
{
    const ProgramRun run = RunProgram({"update-initramfs", "-u"}, EnvironmentWith({}, {}));
    if (!run.started)
        throw ThemeInstallError("update-initramfs could not be started: install the package initramfs-tools");
    if (run.exitStatus != 0)
        throw ThemeInstallError("update-initramfs -u failed: " + Trim(run.err.empty() ? run.out : run.err, " \t\r\n"));
}

}  // namespace glimmerly
