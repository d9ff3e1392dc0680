// SPDX-License-Identifier: GPL-3.0-or-later
// How a picture file reaches a slot: which chosen or dropped files are
// imported rather than taken as they are, the colour count, fit and name an
// import is proposed with, and which names the imported bitmap may not take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

// The file filters a bitmap is chosen through, numbered from 1.
constexpr int kBitmapFilter = 1;         // "Bitmap (*.BMP)", first as it always was
constexpr int kOtherPicturesFilter = 2;  // "Other pictures (...)"

// The second filter, in the "description|patterns"
// form: every extension the picture decoder reads.
std::string OtherPicturesFilterText();

enum class ChooseRoute {
    Choose,           // the file goes to the slot as it is
    Import,           // imported into a new bitmap, which then goes to the slot
    ChooseOrImport,   // a .BMP through "Other pictures": chosen when Choose takes it, else imported
    RefuseExtension,  // "Extension must be .BMP"
};

// Where a chosen file goes, by the filter it was chosen through.
// Through the bitmap filter nothing changes: a .BMP is chosen and any
// other name refused. Through "Other pictures" every other name is
// imported and the decoder judges it.
ChooseRoute RouteChosenFile(int filterIndex, const std::string& path);

// True for the extensions a dropped file is imported by: every extension the
// picture decoder reads but .BMP, in any case. A dropped .BMP is chosen as ever.
bool IsImportPictureName(const std::string& path);

// The colour count an import is proposed with: what leaves the other slot's
// colours room in the logo's 256 entries when that slot holds a full-size
// bitmap (so the logo can be made), else all 256; never below 2.
int DefaultImportColors(const TBitmapStuff& otherSlot);

// Fitting is proposed unless the picture is the logo's own 320x400
// already: fitting that one would halve its width.
bool DefaultImportFit(std::int32_t width, std::int32_t height);

// Why `target` cannot receive the picture imported from `source` for a slot
// whose other slot holds `otherSlotFile`, or nothing. The source is never
// changed, and the other slot's file is never written behind its back.
std::optional<std::string> ImportTargetProblem(const std::string& source, const std::string& target,
                                               const std::string& otherSlotFile);

// The name an imported bitmap is proposed to be saved as: the picture's own beside it, with
// ".BMP", or with "-8bit.BMP" when the picture is a bitmap itself.
std::string ProposedImportName(const std::string& source);

}  // namespace glimmerly
