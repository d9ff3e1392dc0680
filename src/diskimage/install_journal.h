// SPDX-License-Identifier: GPL-3.0-or-later
// The journal that makes a change to a FAT volume all or nothing. The change
// is made first on a shadow of the image (change_shadow.h); before the image
// is touched, the sectors of the volume's bookkeeping it rewrites are
// copied, with a sum of each as the change leaves it and a sum of the rest
// of the bookkeeping, into a journal in the user's private folder
// ($XDG_STATE_HOME/glimmerly/journals, 0700), named by the image's device
// and inode, and flushed to the disk. Then the image is written and
// flushed, and the journal goes. A journal still there means a change was
// cut short: when the image's bookkeeping still holds what the change left
// (every rewritten sector as it was or as the change makes it, the rest as
// it was), putting the copy back makes the image what it was before. When
// anything else has written into the image since, the journal is refused
// and kept, since putting it back would undo that writer's work too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diskimage/change_shadow.h"
#include "diskimage/fat_volume.h"
#include "platform/image_lock.h"
#include "platform/owned_file.h"

namespace glimmerly {

// The journal of the image whose identity is `image`, in the private
// folder. Throws DiskImageError when that folder cannot be had.
std::string JournalFileFor(const FileIdentity& image);
// The same for the image `imagePath` leads to; "" when it cannot be opened.
std::string JournalPathFor(const std::string& imagePath);
// IMAGE.glimmerly-journal in the image's folder, where earlier versions
// kept the journal (for a name too long to take the suffix, a shortened
// name with a hash of the whole one). Looked at, never written.
std::string OldJournalPathFor(const std::string& imagePath);

class InstallJournal {
public:
    // Journals the change made on `shadow` for the image the user named
    // `imagePath`, whose identity is `identity` and whose disk's sectors
    // `image` holds; `what` says what the change is, for the note that may
    // later say it was undone ("install of LOGO.SYS"). Throws
    // DiskImageError before any write: when the journal cannot be kept, or
    // when the image's bookkeeping is no longer what the shadow read.
    InstallJournal(ImageWriteLock& image, const std::string& imagePath, const FileIdentity& identity,
                   const std::string& what, const ChangeShadow& shadow);
    // A journal neither committed nor rolled back is left for the next run.
    ~InstallJournal() = default;
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    const std::string& path() const { return path_; }
    // Writes the change into the image: the clusters it filled, then the
    // bookkeeping. Throws IoError.
    void apply();
    // The change is complete: flush the image, then remove the journal.
    void commit();
    // The change failed: put the bookkeeping back, flush, remove the journal.
    void rollBack();

private:
    ImageWriteLock& image_;
    std::string path_;
    std::vector<ShadowWrite> bookkeeping_;
    std::vector<ShadowWrite> data_;
};

// Puts back what a journal left by an interrupted change holds, when the
// image still holds what that change left, and removes it; a file at the
// old name beside the image is played back only when it passes the same
// checks and belongs to the user, and is otherwise left alone and
// mentioned once. The note to tell the user ("An interrupted install ...
// was undone"), or "" when there was nothing to say. Throws DiskImageError,
// writing nothing, when a journal of the image's is there that cannot be
// trusted or does not fit the image (kept, the message says how to check
// the image and remove it).
std::string PlayBackLeftJournal(ImageWriteLock& image, const std::string& imagePath, const FileIdentity& identity);

}  // namespace glimmerly
