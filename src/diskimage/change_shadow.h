// SPDX-License-Identifier: GPL-3.0-or-later
// A change to a FAT volume made first on a shadow of the image: a memory
// file of the disk's size that holds the volume's bookkeeping (boot and
// reserved sectors, FATs, root folder) and holes elsewhere. mtools works on
// the shadow as it would on the image; what it wrote is then read off the
// shadow, so before the image is touched we know every sector the change
// rewrites, what it was and what it will be. Only those sectors are
// journalled, and the image is written once, by us, from the shadow.
#pragma once

#include <cstdint>
#include <vector>

#include "diskimage/fat_volume.h"
#include "diskimage/journal_format.h"
#include "platform/durable_file.h"
#include "platform/image_lock.h"

namespace glimmerly {

struct JournalRegion {
    std::int64_t offset = 0;  // in the image
    std::vector<std::uint8_t> bytes;
};

// The byte ranges of the image a change of the root folder may write, read
// as they are now. Throws DiskImageError when FAT32's root folder chain is
// broken, or longer than a FAT folder can be.
std::vector<JournalRegion> VolumeBookkeeping(const ImageWriteLock& image, const FatVolume& volume);

// One run of sectors the change writes: `before` empty for free clusters
// the change fills (nothing needs them back).
struct ShadowWrite {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

class ChangeShadow {
public:
    // Reads the volume's bookkeeping from `image` into a new shadow.
    // Throws DiskImageError or IoError; writes nothing.
    ChangeShadow(const ImageWriteLock& image, const FatVolume& volume);

    // The descriptor mtools is given in place of the image's.
    int fd() const { return file_.fd(); }
    const FatVolume& volume() const { return volume_; }
    // The bookkeeping as it was read.
    const std::vector<JournalRegion>& bookkeeping() const { return bookkeeping_; }
    // A sum of all of it, as it was read.
    std::uint64_t bookkeepingSum() const { return sum_; }

    // What the change made on the shadow writes into the image: the
    // bookkeeping sectors that differ, then the free clusters it filled.
    // Throws DiskImageError when the shadow was written anywhere else (a
    // cluster in use, outside the volume): the change would need bytes the
    // shadow does not hold, and is refused.
    std::vector<ShadowWrite> bookkeepingWrites() const;
    std::vector<ShadowWrite> dataWrites() const;

private:
    FatVolume volume_;
    std::vector<JournalRegion> bookkeeping_;
    std::uint64_t sum_ = 0;
    MemoryFile file_;
};

// A sum, as ChangeShadow::bookkeepingSum gives, of `regions` read from `image` now.
std::uint64_t BookkeepingSumNow(const ImageWriteLock& image, const std::vector<JournalRegion>& regions);

}  // namespace glimmerly
