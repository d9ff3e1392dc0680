// SPDX-License-Identifier: GPL-3.0-or-later
// A record is a few lines of text, one thing a line:
//   owner PID START       the install that made it
//   folder PATH           its private folder (socket and mount point inside)
//   mount PATH            a FUSE mount point
//   process PID START     a helper it started
// Paths with a line break are never used (TemporaryFolder's fallback is /tmp).
#include "diskimage/server_records.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <sstream>

#include "diskimage/disk_image_error.h"
#include "diskimage/helper_environment.h"
#include "platform/durable_file.h"
#include "platform/folder_list.h"
#include "platform/io_error.h"
#include "platform/mount_folder.h"
#include "platform/paths.h"
#include "platform/private_folder.h"
#include "platform/process_identity.h"
#include "platform/record_file.h"
#include "platform/run_program.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

constexpr int kGraceMs = 3000;

std::string RecordsFolder(const std::string& imagePath)
{
    try {
        return PrivateStateFolder("servers");
    } catch (const IoError& e) {
        throw DiskImageError("Cannot keep the record of the programs that serve " + ShownName(imagePath) +
                             " in a private folder: " + e.what());
    }
}

std::string IdentityText(const ProcessIdentity& who)
{
    return std::to_string(who.pid) + " " + std::to_string(who.startTime);
}

std::optional<ProcessIdentity> ParseIdentity(std::istringstream& in)
{
    ProcessIdentity who;
    in >> who.pid >> who.startTime;
    if (!in || who.pid <= 0)
        return std::nullopt;
    return who;
}

// The owner a record's file name gives: "PID-START-N" (N counts the
// records one process makes), or that with ".new".
std::optional<ProcessIdentity> OwnerOfName(std::string name)
{
    if (name.ends_with(".new"))
        name.resize(name.size() - 4);
    if (name.empty() || name.find_first_not_of("0123456789-") != std::string::npos)
        return std::nullopt;
    std::replace(name.begin(), name.end(), '-', ' ');
    std::istringstream in(name);
    return ParseIdentity(in);
}

// Ends what one record names; true when all of it is gone.
bool EndRecorded(const std::string& text)
{
    std::vector<ProcessIdentity> processes;
    std::vector<std::string> mounts, folders;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string kind = line.substr(0, space), rest = line.substr(space + 1);
        if (kind == "process") {
            std::istringstream in(rest);
            if (const auto who = ParseIdentity(in))
                processes.push_back(*who);
        } else if (kind == "mount" && rest.starts_with('/')) {
            mounts.push_back(rest);
        } else if (kind == "folder" && rest.starts_with('/')) {
            folders.push_back(rest);
        }
    }
    bool allGone = true;
    // The FUSE driver first, which unmounts as it ends, then the server.
    for (auto who = processes.rbegin(); who != processes.rend(); ++who)
        allGone = EndIfStillIt(*who, kGraceMs) && allGone;
    if (!allGone)
        return false;
    for (const std::string& point : mounts) {
        const std::string file = point + "/image";
        if (IsDeadMount(file) || IsMountedFileBelow(file, FolderOf(point)))
            RunProgram({"fusermount3", "-u", "-z", point}, HelperEnvironment());
    }
    for (const std::string& folder : folders) {
        if (!IsFolderOfOurs(folder))
            continue;  // gone already, or not what we made
        for (const std::string& entry : FolderEntries(folder))
            RemoveQuietly(folder + "/" + entry);  // the socket, the empty mount point
        RemoveQuietly(folder);
        if (IsFolderOfOurs(folder))
            allGone = false;
    }
    return allGone;
}

}  // namespace

ServerRecord::ServerRecord(const std::string& imagePath) : imagePath_(imagePath)
{
    // A process may serve more than one image at a time.
    static std::atomic<unsigned> made{0};
    const ProcessIdentity us = ThisProcess();
    path_ = RecordsFolder(imagePath) + "/" + std::to_string(us.pid) + "-" + std::to_string(us.startTime) + "-" +
            std::to_string(made++);
    lines_.push_back("owner " + IdentityText(us));
    write();
}

ServerRecord::~ServerRecord()
{
    RemoveQuietly(path_ + ".new");
    RemoveQuietly(path_);
}

void ServerRecord::write()
{
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\n";
    try {
        ReplaceRecordFile(path_, text);
    } catch (const IoError& e) {
        throw DiskImageError("Cannot keep the record of the programs that serve " + ShownName(imagePath_) + ": " +
                             e.what());
    }
}

std::string ServerRecord::makeFolder(const std::string& parent, const std::string& prefix, int& error)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    const std::string base = (parent.empty() || parent.back() == '/' ? parent : parent + "/") + prefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string folder = base;
        for (int i = 0; i < 6; ++i)
            folder += kLetters[letter(pick)];
        lines_.push_back("folder " + folder);
        write();
        error = MakeFolderOnly(folder);
        if (error == 0)
            return folder;
        lines_.pop_back();
        if (error != EEXIST)
            break;
    }
    write();
    return "";
}

void ServerRecord::noteMount(const std::string& mountPoint)
{
    lines_.push_back("mount " + mountPoint);
    write();
}

std::function<void(int pid)> ServerRecord::processNoter()
{
    return [this](int pid) {
        const auto who = IdentityOf(pid);
        if (!who)
            throw DiskImageError("A program started to serve " + ShownName(imagePath_) + " vanished at once");
        lines_.push_back("process " + IdentityText(*who));
        write();
    };
}

void EndServersLeftBehind()
{
    const std::string folder = RecordsFolder("the image");
    for (const std::string& name : FolderEntries(folder)) {
        const auto owner = OwnerOfName(name);
        if (!owner || StillRuns(*owner))
            continue;  // not a record, or its install is running now
        const std::string path = folder + "/" + name;
        std::optional<std::vector<std::uint8_t>> bytes;
        try {
            bytes = ReadFileIfPresent(path);
        } catch (const IoError&) {
            continue;  // unreadable: left for a later look
        }
        if (!bytes)
            continue;
        if (EndRecorded(std::string(bytes->begin(), bytes->end())))
            RemoveQuietly(path);
    }
}

}  // namespace glimmerly
