// SPDX-License-Identifier: GPL-3.0-or-later
// No change beside another writer: a program that writes into the image
// without a lock (mcopy, dd) is looked for before a change starts and
// again once it is made, before its journal goes. Seen before, the change
// is refused; seen after, it is undone (the journal puts the image back)
// and the user is told to check the volume. A program that opens and
// closes the image between the two looks cannot be seen.
#pragma once

#include "diskimage/held_image.h"

namespace glimmerly {

enum class WriterCheck {
    BeforeChange,  // nothing written yet: refused
    AfterChange,   // the change is made, its journal still there: undone by the caller
};

// Throws DiskImageError naming the image and the other writers, if any.
void RefuseBesideOtherWriters(const HeldImage& held, WriterCheck when);

}  // namespace glimmerly
