// SPDX-License-Identifier: GPL-3.0-or-later
// The root folder of one FAT volume, worked on by GNU mtools (mdir, mcopy,
// mren, mdel). We never write FAT structures ourselves. mtools never sees a
// name of the user's: it reaches the image we hold through the descriptor
// it inherits (/proc/self/fd/3), described in a drive file of our own that
// lives only in memory, and the file to copy in through another one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diskimage/fat_volume.h"
#include "platform/image_lock.h"

namespace glimmerly {

class FatRootFolder {
public:
    FatRootFolder(FatVolume volume, const ImageWriteLock& image) : volume_(std::move(volume)), fd_(image.fd()) {}
    // The volume's sectors read and written through `imageFd` (a change's shadow).
    FatRootFolder(FatVolume volume, int imageFd) : volume_(std::move(volume)), fd_(imageFd) {}

    // The names in the root folder (long names where there are any), folders included.
    std::vector<std::string> names() const;

    // Writes `bytes` as `name`; a failure is told about `shownName`, the name the file is meant to take.
    void copyIn(const std::vector<std::uint8_t>& bytes, const std::string& name, const std::string& shownName) const;
    void rename(const std::string& from, const std::string& to) const;
    void remove(const std::string& name) const;

    const FatVolume& volume() const { return volume_; }

private:
    // Runs one mtools program on the volume; throws DiskImageError with
    // `failure` in our words, mtools' own last line only as a detail.
    std::string run(const std::string& program, const std::vector<std::string>& args, const std::string& failure,
                    const std::vector<int>& moreFds = {}) const;

    FatVolume volume_;
    int fd_;
};

// The environment mtools runs in: no user or system configuration that
// could redirect the drive or change how names are written, the FAT sanity
// check off (images made by other tools carry odd but valid values; our own
// checks of the boot sector come first), and messages in plain English.
std::vector<std::string> MtoolsEnvironment();

// The words of the refusal for what mtools said when it failed, naming the
// image: a full file system, a full root folder, a volume it cannot read;
// "" when its words say nothing we can put better.
std::string MtoolsFailureInOurWords(const std::string& mtoolsSaid, const FatVolume& volume);

}  // namespace glimmerly
