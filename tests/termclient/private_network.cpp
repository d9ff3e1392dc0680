// SPDX-License-Identifier: GPL-3.0-or-later
// Private network namespace (and mount namespace for the hosts file) for the dunrik tests.
#include "private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string networkMissing = "not set up";
std::string bothNameMissing = "not set up";

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteText(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// Without root, a user namespace gives us the rights inside new namespaces of our own.
std::string Unshare()
{
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) == 0)
        return {};
    const std::string asRoot = Reason("unshare(CLONE_NEWNET)");
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) {
        return asRoot + "; " + Reason("unshare(CLONE_NEWUSER)");
    }
    WriteText("/proc/self/setgroups", "deny");
    if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return Reason("mapping the user namespace");
    }
    return {};
}

std::string BringLoopbackUp()
{
    const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return Reason("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string failure;
    if (ioctl(sock, SIOCGIFFLAGS, &request) != 0) {
        failure = Reason("SIOCGIFFLAGS lo");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (ioctl(sock, SIOCSIFFLAGS, &request) != 0)
            failure = Reason("SIOCSIFFLAGS lo");
    }
    close(sock);
    return failure;
}

std::string MountHostsFile()
{
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Reason("making mounts private");
    }
    char path[] = "/tmp/dunrik-hosts-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return Reason("mkstemp");
    const std::string hosts =
        std::string("127.0.0.1 localhost\n::1 ") + kBothFamiliesName + "\n127.0.0.1 " + kBothFamiliesName + "\n";
    const bool written = write(fd, hosts.data(), hosts.size()) == static_cast<ssize_t>(hosts.size());
    close(fd);
    std::string failure;
    if (!written) {
        failure = Reason("writing the hosts file");
    } else if (mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        failure = Reason("bind-mounting /etc/hosts");
    }
    unlink(path);
    return failure;
}

}  // namespace

std::string EnterPrivateNetwork()
{
    networkMissing = Unshare();
    if (networkMissing.empty())
        networkMissing = BringLoopbackUp();
    if (networkMissing.empty()) {
        bothNameMissing = MountHostsFile();
    } else {
        bothNameMissing = networkMissing;
    }
    return networkMissing;
}

const std::string& PrivateNetworkMissing() { return networkMissing; }

const std::string& BothFamiliesNameMissing() { return bothNameMissing; }
