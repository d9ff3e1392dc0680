// SPDX-License-Identifier: GPL-3.0-or-later
// The journal that makes a change to a FAT volume all or nothing. Before
// the first write, everything the change may touch in the volume's
// bookkeeping (boot sector and reserved sectors with FSInfo, both FATs, the
// root folder) is copied into IMAGE.glimmerly-journal beside the image and
// flushed to the disk. Once the change is made and the image flushed, the
// journal goes. A journal still there means a change was cut short: putting
// its copy back makes the image what it was before, the clusters the change
// had taken free again. A journal cut short itself (no intact end mark)
// means the image was not written yet, and it is only removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diskimage/fat_volume.h"
#include "platform/image_lock.h"

namespace glimmerly {

// IMAGE.glimmerly-journal in the image's folder; for a name too long to
// take the suffix, a shortened name with a hash of the whole one.
std::string JournalPathFor(const std::string& imagePath);

struct JournalRegion {
    std::int64_t offset = 0;  // in the image
    std::vector<std::uint8_t> bytes;
};

// The byte ranges of the image a change of the root folder may write, read
// as they are now. Throws DiskImageError when FAT32's root folder chain is
// broken.
std::vector<JournalRegion> VolumeBookkeeping(const ImageWriteLock& image, const FatVolume& volume);

class InstallJournal {
public:
    // Writes and flushes the journal of `regions`; `what` says what the change
    // is, for the note that may later say it was undone ("the install of LOGO.SYS").
    // Throws DiskImageError when the journal cannot be kept, before any write.
    InstallJournal(ImageWriteLock& image, const std::string& what, std::vector<JournalRegion> regions);
    // A journal neither committed nor rolled back is left for the next run.
    ~InstallJournal() = default;
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    // The change is complete: flush the image, then remove the journal.
    void commit();
    // The change failed: put the bookkeeping back, flush, remove the journal.
    void rollBack();

private:
    ImageWriteLock& image_;
    std::string path_;
    std::vector<JournalRegion> regions_;
};

// Puts back what a journal left beside the image holds and removes it. The
// note to tell the user once ("An interrupted install ... was undone"), or
// "" when there was nothing to undo. Throws DiskImageError when a journal
// is there that does not fit the image.
std::string PlayBackLeftJournal(ImageWriteLock& image);

}  // namespace glimmerly
