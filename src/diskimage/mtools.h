// SPDX-License-Identifier: GPL-3.0-or-later
// The root folder of one FAT volume, worked on by GNU mtools (mdir, mcopy,
// mren, mdel on IMAGE@@OFFSET). We never write FAT structures ourselves.
#pragma once

#include <string>
#include <vector>

#include "diskimage/fat_volume.h"

namespace glimmerly {

class FatRootFolder {
public:
    explicit FatRootFolder(FatVolume volume) : volume_(std::move(volume)) {}

    // The names in the root folder (long names where there are any), folders included.
    std::vector<std::string> names() const;

    void copyIn(const std::string& localFile, const std::string& name) const;
    void rename(const std::string& from, const std::string& to) const;
    void remove(const std::string& name) const;

    const FatVolume& volume() const { return volume_; }

private:
    // Runs one mtools program on the volume; throws DiskImageError with
    // `failure` and mtools' own words when it fails.
    std::string run(const std::string& program, const std::vector<std::string>& args, const std::string& failure) const;

    FatVolume volume_;
};

// The environment mtools runs in: no user or system configuration that
// could redirect the drive or change how names are written, the FAT sanity
// check off (images made by other tools carry odd but valid values), and
// messages in plain English so they can be shown as they are.
std::vector<std::string> MtoolsEnvironment();

}  // namespace glimmerly
