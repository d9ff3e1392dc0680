// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the servers an install starts (qemu-nbd, nbdfuse), their
// mount and their private folder, kept in the user's private state folder
// (servers/) for as long as they may exist. An install that is killed
// cannot end them; its helpers die with it by the signal the kernel sends
// them, and the next install ends what is left by these records alone
// (never by looking for names): a process only while its id and start time
// are still the recorded ones, a mount and a folder only where the record
// says, and only once the install that made them is gone.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace glimmerly {

// This install's record, named by our process id and start time. Each
// thing is noted before it exists, so a kill at any moment leaves nothing
// the record does not name. The record goes with the object: destroy it
// only once everything it names is gone.
class ServerRecord {
public:
    // Throws DiskImageError when the private folder cannot be had.
    explicit ServerRecord(const std::string& imagePath);
    ~ServerRecord();
    ServerRecord(const ServerRecord&) = delete;
    ServerRecord& operator=(const ServerRecord&) = delete;

    // A fresh folder `<parent>/<prefix>XXXXXX` (mode 0700), noted before it
    // is made; "" with `error` set when it cannot be made.
    std::string makeFolder(const std::string& parent, const std::string& prefix, int& error);
    // The mount point a FUSE driver is about to mount on.
    void noteMount(const std::string& mountPoint);
    // What a SupervisedProcess runs between fork and exec: notes the child.
    std::function<void(int pid)> processNoter();

private:
    void write();
    std::string imagePath_;
    std::string path_;
    std::vector<std::string> lines_;
};

// Ends the servers, mounts and folders of every earlier install that is no
// longer running, and forgets their records. Throws DiskImageError when the
// private folder cannot be had.
void EndServersLeftBehind();

}  // namespace glimmerly
