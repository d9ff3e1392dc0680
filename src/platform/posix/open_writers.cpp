// SPDX-License-Identifier: GPL-3.0-or-later
// OtherWritersOf: a walk over /proc that reads what the kernel tells of
// each descriptor and its mount, and asks another process's file itself at
// most for the attributes the kernel already holds. NoOtherOpenerNow: a
// write lease taken and given up at once; the kernel grants it only when
// the file has no other open description. A process that opens the file in
// that moment waits in open() until the lease is given up, and the lease
// break's signal is one that is ignored unless caught (SIGURG), not SIGIO,
// whose default would end us.
#include "platform/open_writers.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/folder_list.h"
#include "platform/process_identity.h"

namespace glimmerly {
namespace {

bool IsNumber(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

bool DescendsFrom(int pid, int ancestor)
{
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == ancestor)
            return true;
        pid = ParentOf(pid);
    }
    return pid == ancestor;
}

// A descriptor as its fdinfo tells it: the open mode, the mount and the
// inode. Read so, another process's file need not be reached: a stat
// through /proc/PID/fd/N waits for ever on a FUSE mount whose server is
// stopped, and would stall an install over a file it has nothing to do with.
struct FdInfo {
    bool forWriting = false;
    long long mountId = -1;
    unsigned long long inode = 0;
    bool hasInode = false;
};

std::optional<FdInfo> ReadFdInfo(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    FdInfo info;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("flags:", 0) == 0) {
            info.forWriting = (std::strtol(line.c_str() + 6, nullptr, 8) & O_ACCMODE) != O_RDONLY;
        } else if (line.rfind("mnt_id:", 0) == 0) {
            info.mountId = std::strtoll(line.c_str() + 7, nullptr, 10);
        } else if (line.rfind("ino:", 0) == 0) {
            info.inode = std::strtoull(line.c_str() + 4, nullptr, 10);
            info.hasInode = true;
        }
    }
    return info;
}

using MountTable = std::map<long long, dev_t>;

// Each mount's device, by its id, from a process's mount table.
MountTable MountDevices(const std::string& mountinfo)
{
    MountTable devices;
    std::ifstream in(mountinfo);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        long long id = 0, parent = 0;
        std::string device;
        fields >> id >> parent >> device;
        const std::size_t colon = device.find(':');
        if (!fields || colon == std::string::npos)
            continue;
        devices[id] = ::makedev(static_cast<unsigned>(std::strtoul(device.substr(0, colon).c_str(), nullptr, 10)),
                                static_cast<unsigned>(std::strtoul(device.substr(colon + 1).c_str(), nullptr, 10)));
    }
    return devices;
}

// The device of a process's mount: from our own table, else from that
// process's, where a mount of another namespace (a sandboxed emulator's) is
// listed under its own id. Nothing for a mount neither lists (one detached
// while a file on it stays open).
class MountDevice {
public:
    MountDevice(const MountTable& ours, const std::string& procFolder) : ours_(ours), procFolder_(procFolder) {}

    std::optional<dev_t> of(long long mountId)
    {
        if (const auto mount = ours_.find(mountId); mount != ours_.end())
            return mount->second;
        if (!theirs_)
            theirs_ = MountDevices(procFolder_ + "/mountinfo");
        if (const auto mount = theirs_->find(mountId); mount != theirs_->end())
            return mount->second;
        return std::nullopt;
    }

private:
    const MountTable& ours_;
    const std::string& procFolder_;
    std::optional<MountTable> theirs_;
};

// The device and inode the kernel holds of an open file, asked without a
// sync: a FUSE server (or a network file system's) is not asked, so a
// stopped one cannot stall us.
bool CachedIdentityIs(const std::string& procLink, const struct stat& file)
{
    struct statx st {};
    if (::statx(AT_FDCWD, procLink.c_str(), AT_STATX_DONT_SYNC, STATX_INO, &st) != 0 || (st.stx_mask & STATX_INO) == 0)
        return false;
    return ::makedev(st.stx_dev_major, st.stx_dev_minor) == file.st_dev && st.stx_ino == file.st_ino;
}

bool HoldsForWriting(const std::string& procFolder, const struct stat& file, const MountTable& ourMounts)
{
    MountDevice mountDevice(ourMounts, procFolder);
    for (const std::string& fd : FolderEntries(procFolder + "/fd")) {
        if (!IsNumber(fd))
            continue;
        const auto info = ReadFdInfo(procFolder + "/fdinfo/" + fd);
        if (!info || !info->forWriting)
            continue;
        if (info->hasInode && info->inode != file.st_ino)
            continue;
        if (const std::optional<dev_t> device = mountDevice.of(info->mountId)) {
            if (*device != file.st_dev)
                continue;
            if (info->hasInode)
                return true;
        }
        // A kernel older than the inode in fdinfo, or a mount no table
        // lists: only the file's own attributes can tell.
        if (CachedIdentityIs(procFolder + "/fd/" + fd, file))
            return true;
    }
    return false;
}

// A shared writable mapping of the file: "rw-s" with its device and inode.
bool MapsForWriting(const std::string& procFolder, const struct stat& file)
{
    std::ifstream in(procFolder + "/maps");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device;
        unsigned long long inode = 0;
        fields >> range >> perms >> offset >> device >> inode;
        if (perms.size() < 4 || perms[1] != 'w' || perms[3] != 's' || inode != file.st_ino)
            continue;
        const std::size_t colon = device.find(':');
        if (colon == std::string::npos)
            continue;
        const unsigned major = static_cast<unsigned>(std::strtoul(device.substr(0, colon).c_str(), nullptr, 16));
        const unsigned minor = static_cast<unsigned>(std::strtoul(device.substr(colon + 1).c_str(), nullptr, 16));
        if (::makedev(major, minor) == file.st_dev)
            return true;
    }
    return false;
}

}  // namespace

std::vector<OpenWriter> OtherWritersOf(int fd)
{
    std::vector<OpenWriter> writers;
    struct stat file {};
    if (::fstat(fd, &file) != 0)
        return writers;
    const int us = static_cast<int>(::getpid());
    const MountTable mounts = MountDevices("/proc/self/mountinfo");
    for (const std::string& entry : FolderEntries("/proc")) {
        if (!IsNumber(entry))
            continue;
        const int pid = std::atoi(entry.c_str());
        if (pid == us)
            continue;
        const std::string folder = "/proc/" + entry;
        if (!HoldsForWriting(folder, file, mounts) && !MapsForWriting(folder, file))
            continue;
        if (DescendsFrom(pid, us))
            continue;
        writers.push_back({pid, ProcessName(pid)});
    }
    return writers;
}

bool NoOtherOpenerNow(int fd)
{
    const int oldSignal = ::fcntl(fd, F_GETSIG);
    if (oldSignal < 0 || ::fcntl(fd, F_SETSIG, SIGURG) != 0)
        return false;
    const bool granted = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    if (granted)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::fcntl(fd, F_SETSIG, oldSignal);
    return granted;
}

}  // namespace glimmerly
