// SPDX-License-Identifier: GPL-3.0-or-later
// The window's import route: a picture that Choose does not take (PNG,
// JPEG, GIF, WebP, bitmaps of other kinds, TGA, PSD, PNM) sized by the
// importer's decoder, the import dialog, a save dialog for the new bitmap,
// the import itself (decoded and quantized off the GUI thread, with a
// progress dialog and Cancel when it takes a while), and the new bitmap
// chosen for the slot as Choose chooses any bitmap.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "import/quantize_picture.h"
#include "slots/bitmap_stuff.h"

class QProgressDialog;

namespace glimmerly {

class TMainForm;

// How the route waits for the work (reading the picture before the
// dialogs, importing it after them): the progress dialog appears once the
// work has run `delayMs`; tests set `shown` to act on the dialog (press
// Cancel), and `working`, run on the work's thread before the work, to hold
// the work until the dialog is there.
struct TImportProgress {
    int delayMs = 333;
    std::function<void(QProgressDialog&)> shown;
    std::function<void()> working;
};
TImportProgress& ImportProgress();

// The route for `source` into `slot`. The whole picture is decoded before
// the first dialog opens, so a damaged, truncated or oversized one is
// refused first. Refusals (a picture that cannot be decoded or imported, a
// target that must not be written) are shown as error boxes, in the
// window's words; cancelling a dialog or the progress, or any refusal, leaves
// slot, page and files as they were. True when the slot now holds the new
// bitmap. A target whose folder is missing or cannot be written is reported
// before the picture is imported; an input/output error reading the picture
// or writing the bitmap is reported naming the step and the file, the old
// target kept.
bool ImportIntoSlot(TMainForm& form, TBitmapStuff& slot, const std::string& source);

// The import's work for `source` (decoding and quantizing) on a thread of
// its own while the window's event loop goes on (so it repaints), with a
// progress dialog and Cancel once it has taken ImportProgress().delayMs.
// Nothing when cancelled; the work's refusal or error is thrown here, on
// the GUI thread.
std::optional<IndexedPicture> ImportOffThread(TMainForm& form, const std::string& source,
                                              const std::function<IndexedPicture(const std::atomic<bool>*)>& work);

}  // namespace glimmerly
