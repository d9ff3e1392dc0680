// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of files replaced whole: its new content is written into a fresh
// hidden folder beside it, and only once every file is flushed does that
// folder take the target's name, in one rename (an exchange when the target
// is there already), so a reader finds the old folder or the new one.
#pragma once

#include <string>

namespace glimmerly {

// Creates a fresh, empty folder beside `target` (".NAME.XXXXXX" in the same
// parent, mode 0755) and returns its path. Throws IoError about `target`.
std::string MakeFolderBeside(const std::string& target);

// Gives the folder `fresh` (made by MakeFolderBeside) the name `target`:
// a rename when there is nothing of that name, else an atomic exchange after
// which the old folder, now under `fresh`'s name, is removed. The parent is
// flushed after the switch. Throws IoError; `target` is then as it was.
void PutFolderInPlace(const std::string& fresh, const std::string& target);

// Removes a folder that holds only files (a folder this program made); a
// folder inside it is refused with IoError and nothing further is removed.
// Nothing there is no error.
void RemoveFlatFolder(const std::string& path);

// True when anything at all has the name `path`: a file, a folder, a link
// (also one that leads nowhere).
bool NameTaken(const std::string& path);

// True when `path` is a folder (not a link to one).
bool IsRealFolder(const std::string& path);

// A folder held open by descriptor, for a helper program that must reach
// what is below it through /proc/self/fd/N rather than through a name of
// the user's, which its own scripts might split or read meaning into.
class HeldFolder {
public:
    explicit HeldFolder(const std::string& path);  // throws IoError
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// True when this process runs with the effective user id of root.
bool RunningAsRoot();

}  // namespace glimmerly
