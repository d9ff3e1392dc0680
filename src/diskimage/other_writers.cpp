// SPDX-License-Identifier: GPL-3.0-or-later
// A write lease first, which when it can be had proves that no descriptor
// of the image is open anywhere but ours; else the look through /proc,
// which spares us and the helpers we started.
#include "diskimage/other_writers.h"

#include "diskimage/disk_image_error.h"
#include "platform/open_writers.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

std::string WhoWrites(const std::vector<OpenWriter>& writers)
{
    std::string text;
    constexpr std::size_t kNamed = 5;
    for (std::size_t i = 0; i < writers.size() && i < kNamed; ++i)
        text += (i == 0 ? "" : ", ") + std::string("process ") + std::to_string(writers[i].pid) +
                (writers[i].name.empty() ? "" : " (" + ShownName(writers[i].name) + ")");
    if (writers.size() > kNamed)
        text += " and " + std::to_string(writers.size() - kNamed) + " more";
    return text;
}

}  // namespace

void RefuseBesideOtherWriters(const HeldImage& held, WriterCheck when)
{
    const int fd = held.imageFileFd();
    if (NoOtherOpenerNow(fd))
        return;
    const std::vector<OpenWriter> writers = OtherWritersOf(fd);
    if (writers.empty())
        return;
    const std::string who = WhoWrites(writers);
    if (when == WriterCheck::BeforeChange)
        throw DiskImageError(ShownName(held.path()) + " is open for writing in another program (" + who +
                             "), which takes no lock on it; writing beside it would spoil the volume. "
                             "Let it finish, then try again. Nothing was written.");
    throw DiskImageError("While the change was made, another program opened " + ShownName(held.path()) +
                         " for writing (" + who +
                         ") without a lock; the change is undone. Once that program "
                         "has finished, check the volume (fsck.fat -n) before using it");
}

}  // namespace glimmerly
