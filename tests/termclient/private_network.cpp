// SPDX-License-Identifier: GPL-3.0-or-later
// Private network namespace (and mount namespace for the hosts and services files) for the
// dunrik tests.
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

// An empty string means the thing is available. The starting text makes all three count as missing
// until EnterPrivateNetwork has run.
std::string networkMissing = "not set up";
std::string bothNameMissing = "not set up";
std::string serviceMissing = "not set up";

// Reads errno, so it has to be called before another call can change it.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Writes in a single call, as the kernel requires for the ID map files, and does not create a
// missing file.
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
    // Kept now because the second unshare overwrites errno; if both fail, the result names both
    // reasons.
    const std::string asRoot = Reason("unshare(CLONE_NEWNET)");
    // Read before entering the user namespace, where the IDs show as the overflow ID until they
    // are mapped.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) {
        return asRoot + "; " + Reason("unshare(CLONE_NEWUSER)");
    }
    // The kernel refuses an unprivileged gid_map write until setgroups is denied, so this comes
    // first.
    WriteText("/proc/self/setgroups", "deny");
    // For user 1000 the line is "0 1000 1": ID 0 inside stands for 1000 outside, for a range of
    // one.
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

// Puts a file holding `text` over `target`, for this mount namespace only.
std::string MountOver(const char* target, const std::string& text)
{
    // An array, not a pointer to a literal, because mkstemp writes the chosen name into it.
    char path[] = "/tmp/dunrik-etc-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return Reason("mkstemp");
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::string failure;
    if (!written) {
        failure = Reason("writing the file for ") + target;
    } else if (mount(path, target, nullptr, MS_BIND, nullptr) != 0) {
        failure = Reason((std::string("bind-mounting ") + target).c_str());
    }
    // The bind mount keeps the file alive without its name, so nothing stays behind in /tmp.
    unlink(path);
    return failure;
}

std::string MountHostsAndServices()
{
    // With shared mounts, the bind mounts below would spread to the namespace we came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        const std::string failure = Reason("making mounts private");
        serviceMissing = failure;
        return failure;
    }
    // Stored here while the hosts result is returned, so either file can fail without the other.
    serviceMissing = MountOver("/etc/services", std::string("telnet 23/tcp\n") + kTestServiceName + " " +
                                                    std::to_string(kTestServicePort) + "/tcp\n");
    return MountOver("/etc/hosts", std::string("127.0.0.1 localhost\n::1 ") + kBothFamiliesName + "\n127.0.0.1 " +
                                       kBothFamiliesName + "\n");
}

}  // namespace

std::string EnterPrivateNetwork()
{
    networkMissing = Unshare();
    if (networkMissing.empty())
        networkMissing = BringLoopbackUp();
    if (networkMissing.empty()) {
        bothNameMissing = MountHostsAndServices();
    } else {
        bothNameMissing = networkMissing;
        serviceMissing = networkMissing;
    }
    // A failure to mount either file is not reported here, only through its own accessor.
    return networkMissing;
}

const std::string& PrivateNetworkMissing() { return networkMissing; }

const std::string& BothFamiliesNameMissing() { return bothNameMissing; }

const std::string& TestServiceMissing() { return serviceMissing; }
