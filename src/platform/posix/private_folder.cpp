// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/private_folder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/io_error.h"
#include "platform/make_folders.h"

namespace glimmerly {
namespace {

// Makes `path` (whose parent exists) a folder of ours that no one else can
// enter: created 0700, or, when it exists, checked without following a link.
void MakePrivate(const std::string& path)
{
    // EEXIST is no failure yet: the checks below decide whether what is there will do.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw IoError::openFailed(errno, path);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        throw IoError::openFailed(errno, path);
    if (!S_ISDIR(st.st_mode))
        throw IoError(S_ISLNK(st.st_mode) ? "is a symbolic link, not a folder" : "is not a folder", path,
                      IoError::Kind::NotRegular);
    // Ownership is settled before the chmod, so another user's folder is never altered.
    if (st.st_uid != geteuid())
        throw IoError("belongs to another user", path, IoError::Kind::OpenFailed, EACCES);
    // Mode 0755 leaves 055 after the mask and is tightened to 0700; a mode with no group or other
    // bits is left as it is.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        throw IoError::fromErrno(errno, path);
}

}  // namespace

std::string StateHome()
{
    // A relative XDG_STATE_HOME is passed over in favour of HOME.
    if (const auto xdg = EnvironmentValue("XDG_STATE_HOME"); xdg && xdg->starts_with('/'))
        return *xdg;
    return EnvironmentValue("HOME").value_or(".") + "/.local/state";
}

// MakePrivate creates one level at a time, so the shared folder must come before the named one
// inside it. The state home above them is created if needed but not checked for privacy.
std::string PrivateStateFolder(const std::string& name)
{
    const std::string home = StateHome();
    if (!MakeFolders(home))
        throw IoError::openFailed(errno != 0 ? errno : ENOENT, home);
    const std::string ours = home + "/glimmerly";
    MakePrivate(ours);
    const std::string folder = ours + "/" + name;
    MakePrivate(folder);
    return folder;
}

}  // namespace glimmerly
