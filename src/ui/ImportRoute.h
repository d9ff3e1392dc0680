// SPDX-License-Identifier: GPL-3.0-or-later
// The window's import route: a picture that Choose does not take (PNG,
// JPEG, GIF, WebP, bitmaps of other kinds) decoded with Qt's image readers,
// the import dialog, a save dialog for the new bitmap, the import itself,
// and the new bitmap chosen for the slot as Choose chooses any bitmap.
#pragma once

#include <string>

#include <QImage>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

class TMainForm;

// Decodes `path` with Qt's image readers into RGBA8888, an animation's
// first frame, turned as its EXIF orientation says. Throws ImportRefused,
// naming the file, for an empty file, one no reader takes, one of more than
// kMaxPictureSide pixels a side (refused from its header, before its pixels
// are decoded) and one whose pixels cannot be decoded.
QImage ReadPictureForImport(const std::string& path);

// The route for `source` into `slot`. Refusals (a picture that cannot be
// decoded or imported, a target that must not be written) are shown as
// error boxes; cancelling a dialog or any refusal leaves slot, page and
// files as they were. True when the slot now holds the new bitmap. An
// input/output error while writing reaches the handler's guard, the old
// target kept.
bool ImportIntoSlot(TMainForm& form, TBitmapStuff& slot, const std::string& source);

}  // namespace glimmerly
