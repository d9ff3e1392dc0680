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

// The byte ranges of the image a change of the root folder may write, in
// order. Throws DiskImageError when FAT32's root folder chain is broken, or
// longer than a FAT folder can be.
std::vector<JournalRange> VolumeBookkeeping(const ImageWriteLock& image, const FatVolume& volume);

// One run of sectors the change writes: `before` empty for free clusters
// the change fills (nothing needs them back).
struct ShadowWrite {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// What the change made on a shadow writes into the image.
struct ShadowChanges {
    std::vector<ShadowWrite> bookkeeping;  // the sectors of the bookkeeping that differ, in order
    std::vector<ShadowWrite> data;         // the free clusters it filled
    std::uint64_t restSum = 0;             // BookkeepingSum of the bookkeeping outside `bookkeeping`
    std::uint64_t imageSum = 0;            // of all of the image's bookkeeping as it is now
};

class ChangeShadow {
public:
    // Reads the volume's bookkeeping from `image` into a new shadow.
    // Throws DiskImageError or IoError; writes nothing.
    ChangeShadow(const ImageWriteLock& image, const FatVolume& volume);

    // The descriptor mtools is given in place of the image's.
    int fd() const { return file_.fd(); }
    const FatVolume& volume() const { return volume_; }
    const std::vector<JournalRange>& bookkeeping() const { return bookkeeping_; }
    // A sum of the image's bookkeeping as it was read.
    std::uint64_t bookkeepingSum() const { return sum_; }

    // What the change made on the shadow writes into `image`, whose
    // bookkeeping is read again for what it was (`imageSum` says whether
    // anything wrote into it meanwhile). Throws DiskImageError when the
    // shadow was written anywhere else (a cluster in use, outside the
    // volume): the change would need bytes the shadow does not hold, and is
    // refused.
    ShadowChanges changes(const ImageWriteLock& image) const;

private:
    std::vector<ShadowWrite> dataWrites(const ImageWriteLock& image) const;

    FatVolume volume_;
    std::vector<JournalRange> bookkeeping_;
    std::uint64_t sum_ = 0;
    MemoryFile file_;
};

}  // namespace glimmerly
