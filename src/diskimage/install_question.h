// SPDX-License-Identifier: GPL-3.0-or-later
// The question asked before a logo is written into a disk image:
// which file goes to which file system of which image.
#pragma once

#include <string>

#include "diskimage/fat_volume.h"

namespace glimmerly {

// "Write LOGO.SYS to partition 1 (FAT16) of win95.img?": the image by its
// name alone, as the user has just picked it.
std::string InstallQuestion(const FatVolume& volume, const std::string& fileName);
// The same, adding what becomes of the file already there when
// `backupName` is not empty: "The LOGO.SYS already there will be kept as LOGO.BAK."
std::string InstallQuestion(const FatVolume& volume, const std::string& fileName, const std::string& backupName);

}  // namespace glimmerly
