// SPDX-License-Identifier: GPL-3.0-or-later
// What serving a disk image over FUSE needs of the system: a folder only
// we can enter for the socket and the mount point, the questions whether a
// socket is there yet, whether a file is a mounted one and whether a mount
// is dead, and whether a program or device is at hand.
#pragma once

#include <cstddef>
#include <string>

namespace glimmerly {

// Makes `<parent>/<prefix>XXXXXX` with mode 0700 and returns its path; ""
// with `error` set when it cannot be made.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix, int& error);
// mkdir with mode 0700; 0 or errno.
int MakeFolderOnly(const std::string& path);
// True when `path` is a real folder (not a link to one) that belongs to us.
bool IsFolderOfOurs(const std::string& path);
// Removes a file or an empty folder, quietly.
void RemoveQuietly(const std::string& path);

// The longest path a Unix socket's address can hold.
std::size_t UnixSocketPathMax();
bool IsSocket(const std::string& path);
// True when `file` is a regular file on another file system than `folder`:
// something is mounted between them.
bool IsMountedFileBelow(const std::string& file, const std::string& folder);
// True when reaching `path` fails as it does under a FUSE mount whose
// driver is gone (ENOTCONN).
bool IsDeadMount(const std::string& path);

// True when `program` is an executable in one of PATH's folders.
bool ProgramOnPath(const std::string& program);
// True when this process may read and write `path` (a device such as /dev/fuse).
bool CanReadAndWrite(const std::string& path);

}  // namespace glimmerly
