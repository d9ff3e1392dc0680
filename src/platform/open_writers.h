// SPDX-License-Identifier: GPL-3.0-or-later
// Who else has a file open for writing: the programs that write into a disk
// image without taking any lock (mtools, dd, a hex editor) are seen only so.
// Each process's descriptors (/proc/PID/fd, their modes in /proc/PID/fdinfo)
// and shared writable mappings (/proc/PID/maps) are looked at; and where a
// write lease can be had (F_SETLEASE, F_WRLCK, taken and given up at once)
// no other open descriptor of the file exists anywhere, not even in a
// process /proc does not show us. A program that opens and closes the file
// between two looks cannot be seen: only mandatory locks could keep it out.
#pragma once

#include <string>
#include <vector>

namespace glimmerly {

struct OpenWriter {
    int pid = 0;
    std::string name;  // the kernel's short name of the process, raw
};

// The processes other than this one and its descendants (the helpers it
// started, and theirs) that have the file open through `fd` for writing or
// mapped shared and writable. Processes of other users are seen only when
// we may read their /proc entries.
std::vector<OpenWriter> OtherWritersOf(int fd);

// True when a write lease could be taken on `fd` this moment: no other
// descriptor of the file is open anywhere (this process's own others
// included). False when one is, or when leases cannot be had here (another
// user's file without CAP_LEASE, a file system without leases).
bool NoOtherOpenerNow(int fd);

}  // namespace glimmerly
